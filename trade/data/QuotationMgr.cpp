#include "QuotationMgr.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "BroadcastPacket.h"
#include "CustomInfo.h"
#include "GlobalMsg.h"
#include "PreOrderMgr.h"
#include "SeqNumHander.h"
#include "SettingMgr.h"
#include "StringUtil.h"
#include "TradeContext.h"
#include "ZYControlsApp.h"


namespace {
const double kTolerance = 0.001;

bool Text(const CPairPacket& p, const char* key, std::string& out) { return p.GetValue(key, out) == 0; }

void ReadDouble(const CPairPacket& p, const char* key, double& field) {
  std::string t;
  if (Text(p, key, t)) field = strtod(t.c_str(), nullptr);
}
void ReadInt(const CPairPacket& p, const char* key, int& field) {
  std::string t;
  if (Text(p, key, t)) field = static_cast<int>(strtol(t.c_str(), nullptr, 10));
}

void Send(UINT msg, const void* record, LPARAM lp) {
  ZYNS::clibc_mgr.Broadcast(msg, reinterpret_cast<WPARAM>(record), lp, false);
}
}  // namespace

void CQuotationMgr::UpdateQuotation(const CPairPacket& packet) {
  std::string code;
  if (!Text(packet, "instID", code) || code.empty()) return;
  const InsInfo key(code, 1);
  QtCommon copy;
  {
    std::lock_guard<std::mutex> lock(m_quoteMutex);
    auto it = m_quotes.find(key);
    if (it == m_quotes.end()) {
      it = m_quotes.emplace(key, QtCommon()).first;
      it->second.insInfo = key;
    }
    std::string zip;
    if (Text(packet, "sZipBuff", zip))
      DecodeZipQuotation(it->second, packet);
    else
      ParseNamedQuotation(it->second, packet);
    copy = it->second;
  }
  gCustomInfo.OnQuotation(copy);
  gPreOrderMgr.HandleRevQuotation(copy);
  Send(global_msg::rev_quotation, &copy, 0);
}

int CQuotationMgr::DecodeZipQuotation(QtCommon& qt, const CPairPacket& packet) {
  ReadInt(packet, "quoteDate", qt.quoteDate);
  std::string zip;
  Text(packet, "sZipBuff", zip);
  const std::string bytes = ZYNS::base64Decode(ZYNS::stripNewLines(zip));
  const size_t size = bytes.size();
  for (size_t pos = 0; pos < size;) {
    const unsigned char head = static_cast<unsigned char>(bytes[pos]);
    const int id = head >> 2;
    const size_t length = (head & 3) + 3;
    if (pos + length >= size) return -1;
    unsigned long long v = 0;
    for (size_t i = 1; i <= length; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[pos + i]);
    pos += length + 1;
    // a field is up to 6 bytes (below 2^48): exact as a double; whole numbers beyond int stop
    // at INT_MAX
    const double price = static_cast<double>(v) / 1000.0;
    const int count = static_cast<int>(std::min<unsigned long long>(v / 1000, INT_MAX));
    const int plain = static_cast<int>(std::min<unsigned long long>(v, INT_MAX));
    switch (id) {
      case 0: qt.lastSettle = price; break;
      case 1: qt.lastClose = price; break;
      case 2: qt.open = price; break;
      case 3: qt.high = price; break;
      case 4: qt.low = price; break;
      case 5: qt.last = price; break;
      case 6: qt.close = price; break;
      case 7: qt.settle = price; break;
      case 28: qt.volume = price; break;
      case 29: qt.weight = price; break;
      case 30: qt.highLimit = price; break;
      case 31: qt.lowLimit = price; break;
      case 32: qt.Posi = price; break;
      case 34: qt.turnOver = price; break;
      case 35: qt.average = price; break;
      case 36: qt.sequenceNo = count; break;
      case 37: qt.quoteTime = plain; break;
      case 59: qt.quoteDate = plain; break;
      default:
        if (id >= 8 && id <= 17) {  // bid1..5 and their volumes
          if (id % 2 == 0) qt.bid[(id - 8) / 2] = price; else qt.bidLot[(id - 9) / 2] = count;
        } else if (id >= 18 && id <= 27) {
          if (id % 2 == 0) qt.ask[(id - 18) / 2] = price; else qt.askLot[(id - 19) / 2] = count;
        } else if (id >= 39 && id <= 48) {  // bid6..10
          if (id % 2 == 1) qt.bid[5 + (id - 39) / 2] = price; else qt.bidLot[5 + (id - 40) / 2] = count;
        } else if (id >= 49 && id <= 58) {
          if (id % 2 == 1) qt.ask[5 + (id - 49) / 2] = price; else qt.askLot[5 + (id - 50) / 2] = count;
        }
        break;  // 33, 38 and 60 to 63 are skipped
    }
  }
  CalcUpDown(qt);
  return 0;
}

void CQuotationMgr::ParseNamedQuotation(QtCommon& qt, const CPairPacket& p) {
  ReadInt(p, "sequenceNo", qt.sequenceNo);
  ReadInt(p, "quoteDate", qt.quoteDate);
  std::string time;
  if (Text(p, "quoteTime", time)) {
    const std::vector<std::string> parts = ZYNS::explode(":", time);
    if (parts.size() == 3)
      qt.quoteTime = atoi(parts[0].c_str()) * 10000 + atoi(parts[1].c_str()) * 100 + atoi(parts[2].c_str());
  }
  const struct {
    const char* key;
    double QtCommon::*field;
  } doubles[] = {{"open", &QtCommon::open},         {"high", &QtCommon::high},       {"low", &QtCommon::low},
                 {"lastClose", &QtCommon::lastClose}, {"last", &QtCommon::last},     {"volume", &QtCommon::volume},
                 {"close", &QtCommon::close},       {"turnOver", &QtCommon::turnOver}, {"highLimit", &QtCommon::highLimit},
                 {"lowLimit", &QtCommon::lowLimit}, {"average", &QtCommon::average}, {"weight", &QtCommon::weight},
                 {"Posi", &QtCommon::Posi},         {"settle", &QtCommon::settle},   {"lastSettle", &QtCommon::lastSettle}};
  for (const auto& d : doubles) ReadDouble(p, d.key, qt.*d.field);
  for (int i = 0; i < 10; ++i) {
    const std::string n = std::to_string(i + 1);
    ReadDouble(p, ("ask" + n).c_str(), qt.ask[i]);
    ReadInt(p, ("askLot" + n).c_str(), qt.askLot[i]);
    ReadDouble(p, ("bid" + n).c_str(), qt.bid[i]);
    ReadInt(p, ("bidLot" + n).c_str(), qt.bidLot[i]);
  }
  CalcUpDown(qt);
}

void CQuotationMgr::CalcUpDown(QtCommon& qt) {
  if (qt.last < 1.0) {
    qt.upDown = qt.upDownRate = 0;
    return;
  }
  const double ref = qt.lastSettle < 1.0 ? qt.lastClose : qt.lastSettle;
  qt.upDown = qt.last - ref;
  qt.upDownRate = ref != 0 ? qt.upDown / ref * 100.0 : 0;
}

bool CQuotationMgr::GetQuotation(QtCommon& qt) const {
  std::lock_guard<std::mutex> lock(m_quoteMutex);
  auto it = m_quotes.find(qt.insInfo);
  if (it == m_quotes.end()) return false;
  qt = it->second;
  return true;
}

bool CQuotationMgr::GetPrice(double& out, int kind, const InsInfo& ins) const {
  QtCommon qt;
  qt.insInfo = ins;
  if (!GetQuotation(qt)) return false;
  out = qt.GetValue(kind);
  return true;
}

int CQuotationMgr::CheckLimitPrice(double price, const InsInfo& ins) const {
  QtCommon qt;
  qt.insInfo = ins;
  if (!GetQuotation(qt)) return 1;
  if (!(qt.lowLimit - 1.0 > kTolerance && qt.highLimit - qt.lowLimit > kTolerance)) return 1;
  return price - qt.highLimit > kTolerance || qt.lowLimit - price > kTolerance ? -1 : 0;
}

void CQuotationMgr::UpdateInstState(const InstStateInfo& state) {
  if (state.instID.empty() || state.tradeState.empty()) return;
  {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_states[state.instID] = state.tradeState;
  }
  const std::string sound = gSettingMgr.GetSystemText("TipsAndFeedBackOpenCloseRestSoundFile");
  const std::string& s = state.tradeState;
  if (!sound.empty() && (s == "2" || s == "6" || s == "B")) {
    const time_t day = static_cast<time_t>(DateStringToCTime(gTradeContext.GetExchDate()).GetTime());
    if (m_lastSoundDate == 0 || m_lastSoundDate < day) {
      m_lastSoundDate = day;
      gTradeContext.PlaySound(sound);
    }
  }
  Send(global_msg::inst_state_change, &state, 1);
}

void CQuotationMgr::UpdateDeferDeliveryQuotation(const DeferDeliveryQuote& quote) {
  {
    std::lock_guard<std::mutex> lock(m_deferMutex);
    m_defer[quote.instID] = quote;
  }
  Send(global_msg::rev_defer_delivery_quotation, &quote, 0);
}

std::string CQuotationMgr::GetInstState(const std::string& instId) const {
  std::lock_guard<std::mutex> lock(m_stateMutex);
  auto it = m_states.find(instId);
  return it == m_states.end() ? std::string() : it->second;
}

std::map<std::string, DeferDeliveryQuote> CQuotationMgr::GetDeferDeliveryQuotations() const {
  std::lock_guard<std::mutex> lock(m_deferMutex);
  return m_defer;
}

void CQuotationMgr::Clear() {
  {
    std::lock_guard<std::mutex> lock(m_quoteMutex);
    m_quotes.clear();
  }
  {
    std::lock_guard<std::mutex> lock(m_deferMutex);
    m_defer.clear();
  }
  {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_states.clear();
  }
  m_lastSoundDate = 0;
}
