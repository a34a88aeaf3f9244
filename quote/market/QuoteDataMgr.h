// The last realtime record of every contract seen, and the two push routes (which
// windows want full 0x0A01 or short 0x0A02 pushes for which contract).
#pragma once
#include <LockSection.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "QuoteStruct.h"

struct st_realtime_entry {
  BYTE* pData = nullptr;  // owned copy of the record
  int nLen = 0;
};

// UI thread only; no lock.
class ZYQUOTE_API CQuoteDataMgr {
 public:
  CQuoteDataMgr() = default;
  virtual ~CQuoteDataMgr();

  // Stores every realtime record of a 0x0201 or 0x0A01 body.
  void SetDataList(BYTE* body, int len);
  // Replaces the contract's copy with this record.
  void SetData(const ASK_DATA_EX& record);
  // The stored entry of a code string, or null.
  const st_realtime_entry* GetData(const std::string& code) const;
  void Clear();

 private:
  CQuoteDataMgr(const CQuoteDataMgr&) = delete;
  CQuoteDataMgr& operator=(const CQuoteDataMgr&) = delete;

  // Key: the code string's up to six characters packed big-endian, so that the order is
  // the strings' order.
  std::map<uint64_t, st_realtime_entry> m_map;
};

ZYQUOTE_API CQuoteDataMgr* GetQuoteDataMgr();

// Windows registered per contract with a reference count; every operation takes the lock
// and readers get copies, so no lock is held while messages are sent.
class ZYQUOTE_API CPushWndRoute : public ZYNS::CLockSection {
 public:
  CPushWndRoute() = default;

  void Subscribe(const st_code_info& code, HWND wnd);
  void Unsubscribe(const std::string& code, HWND wnd);
  void GetWnds(const std::string& code, std::map<HWND, UINT>& out);
  // The code of every entry, in key order.
  void GetAllCodes(std::vector<st_code_info>& out);
  bool IsEmpty();

 private:
  struct st_route_entry {
    std::map<HWND, UINT> wnds;
    st_code_info code;
  };
  std::map<std::string, st_route_entry> m_map;
};

// The route of 0x0A01 or of 0x0A02; null for any other type.
ZYQUOTE_API CPushWndRoute* GetPushWndRoute(WORD type);
