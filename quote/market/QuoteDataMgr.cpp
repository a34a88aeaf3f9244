/*
 * Keeps an owned copy of the latest realtime record per contract code, and tracks which windows
 * want pushes for which contract. SetData stores a record and then passes the stored copy on to
 * the market data. The push routes count subscriptions per window, and their methods lock because
 * they are used apart from the unlocked record store.
 */
#include "QuoteDataMgr.h"

#include "MarketData.h"
#include "RspHandleData.h"

CQuoteDataMgr::~CQuoteDataMgr() { Clear(); }

void CQuoteDataMgr::SetDataList(BYTE* body, int len) {
  std::vector<ASK_DATA_EX> records;
  DataParsing::ParsingRealTimeBody(body, len, records);
  for (const ASK_DATA_EX& r : records) SetData(r);
}

void CQuoteDataMgr::SetData(const ASK_DATA_EX& record) {
  if (!record.pData || record.nLen < st_code_info::SIZE) return;
  const char* code = (const char*)record.pData + 2;
  uint64_t key = 0;
  // The result needs no test: strnlen stops at six characters or the first NUL, the two cases
  // QCodeKey refuses.
  QCodeKey(code, strnlen(code, 6), key);
  // A new entry starts with length 0, which no accepted record has, so the first record always
  // allocates.
  st_realtime_entry& e = m_map[key];
  if (e.nLen != record.nLen) {  // a copy of the same length is overwritten in place
    delete[] e.pData;
    e.pData = new BYTE[record.nLen];
    e.nLen = record.nLen;
  }
  memcpy(e.pData, record.pData, record.nLen);
  GetMarketData()->UpdateNowData(e.pData, e.nLen);
}

const st_realtime_entry* CQuoteDataMgr::GetData(const std::string& code) const {
  uint64_t key = 0;
  if (!QCodeKey(code, key)) return nullptr;
  auto it = m_map.find(key);
  return it == m_map.end() ? nullptr : &it->second;
}

void CQuoteDataMgr::Clear() {
  for (auto& kv : m_map) delete[] kv.second.pData;
  m_map.clear();
}

CQuoteDataMgr* GetQuoteDataMgr() {
  static CQuoteDataMgr mgr;
  return &mgr;
}

void CPushWndRoute::Subscribe(const st_code_info& code, HWND wnd) {
  ZYNS::CAutoLock lock(Get());
  // For a code already present the entry is kept, including the market number given by its first
  // subscriber.
  auto [it, added] = m_map.try_emplace(code.GetCode());
  if (added) it->second.code = code;
  ++it->second.wnds[wnd];
}

void CPushWndRoute::Unsubscribe(const std::string& code, HWND wnd) {
  ZYNS::CAutoLock lock(Get());
  auto it = m_map.find(code);
  if (it == m_map.end()) return;
  auto w = it->second.wnds.find(wnd);
  // Two subscriptions of a window need two cancellations; an unknown window is ignored.
  if (w != it->second.wnds.end() && --w->second == 0) it->second.wnds.erase(w);
  // Dropping an entry without windows keeps IsEmpty and GetAllCodes true to what is still wanted.
  if (it->second.wnds.empty()) m_map.erase(it);
}

void CPushWndRoute::GetWnds(const std::string& code, std::map<HWND, UINT>& out) {
  ZYNS::CAutoLock lock(Get());
  auto it = m_map.find(code);
  if (it == m_map.end())
    out.clear();
  else
    out = it->second.wnds;
}

void CPushWndRoute::GetAllCodes(std::vector<st_code_info>& out) {
  ZYNS::CAutoLock lock(Get());
  out.clear();
  for (auto& kv : m_map) out.push_back(kv.second.code);
}

bool CPushWndRoute::IsEmpty() {
  ZYNS::CAutoLock lock(Get());
  return m_map.empty();
}

CPushWndRoute* GetPushWndRoute(WORD type) {
  static CPushWndRoute full, brief;
  if (type == QT_PUSH) return &full;
  if (type == QT_SHORT_PUSH) return &brief;
  return nullptr;
}
