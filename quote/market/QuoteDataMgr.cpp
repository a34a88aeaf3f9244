#include "QuoteDataMgr.h"

#include "RspHandleData.h"

namespace {
// The key of a code string of at most six characters (up to its first NUL).
uint64_t CodeKey(const char* s, size_t n) {
  uint64_t k = 0;
  for (size_t i = 0; i < 6; ++i) k = k << 8 | (i < n ? (BYTE)s[i] : 0);
  return k;
}
}  // namespace

CQuoteDataMgr::~CQuoteDataMgr() { Clear(); }

void CQuoteDataMgr::SetDataList(BYTE* body, int len) {
  std::vector<ASK_DATA_EX> records;
  DataParsing::ParsingRealTimeBody(body, len, records);
  for (const ASK_DATA_EX& r : records) SetData(r);
}

void CQuoteDataMgr::SetData(const ASK_DATA_EX& record) {
  if (!record.pData || record.nLen < st_code_info::SIZE) return;
  const char* code = (const char*)record.pData + 2;
  st_realtime_entry& e = m_map[CodeKey(code, strnlen(code, 6))];
  if (e.nLen != record.nLen) {  // a copy of the same length is overwritten in place
    delete[] e.pData;
    e.pData = new BYTE[record.nLen];
    e.nLen = record.nLen;
  }
  memcpy(e.pData, record.pData, record.nLen);
  // The market store takes the previous close or settlement from here once it exists.
}

const st_realtime_entry* CQuoteDataMgr::GetData(const std::string& code) const {
  if (code.size() > 6 || code.find('\0') != std::string::npos) return nullptr;
  auto it = m_map.find(CodeKey(code.data(), code.size()));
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
  auto [it, added] = m_map.try_emplace(code.GetCode());
  if (added) it->second.code = code;
  ++it->second.wnds[wnd];
}

void CPushWndRoute::Unsubscribe(const std::string& code, HWND wnd) {
  ZYNS::CAutoLock lock(Get());
  auto it = m_map.find(code);
  if (it == m_map.end()) return;
  auto w = it->second.wnds.find(wnd);
  if (w != it->second.wnds.end() && --w->second == 0) it->second.wnds.erase(w);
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
