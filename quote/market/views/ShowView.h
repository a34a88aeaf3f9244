// The page interface that the main program holds for every quote page, the common page base
// on an element host, and the contract context each page keeps.
#pragma once
#include <windows.h>
#include <plat/afxbase.h>
#include <plat/afxgdi.h>
#include <plat/afxwin.h>

#include "PrimitiveHandle.h"
#include "ZYQuoteDef.h"

class market_cfg_info;
class stock_cfg_info;
class st_market_info;

class ZYQUOTE_API CDataShowViewInterface {
 public:
  CDataShowViewInterface();
  CDataShowViewInterface& operator=(const CDataShowViewInterface&);
  virtual ~CDataShowViewInterface();

  virtual void UpdateStockInfo() = 0;
  virtual int RequestData() = 0;
  virtual void DoInitMarket() = 0;
  virtual void DoUpdateStock();
  virtual void DoRspData(WPARAM wParam, LPARAM lParam) = 0;
  virtual void DoReqData(WPARAM wParam, LPARAM lParam) = 0;
  virtual int DoHookKey(UINT message, UINT vk, LPARAM lParam) = 0;
  virtual CString GetTitle() = 0;
  virtual void DrawView(CDC* pDC) = 0;
  virtual void SetRect(const CRect& rect) = 0;
  virtual void Refresh() = 0;
  virtual void SetOwnerWnd(HWND hwnd) = 0;
  virtual BOOL DoWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;
  virtual BOOL PreTranslateMessage(MSG* msg) = 0;
};

class ZYQUOTE_API CWorkEventHandle {
 public:
  virtual ~CWorkEventHandle() = default;
  virtual void DoWorkEvent() {}
};

class ZYQUOTE_API CDataShowViewBase : public CDataShowViewInterface,
                                      public CWorkEventHandle,
                                      public ZYNS::CPrimitiveHandle {
 public:
  CDataShowViewBase() = default;
  ~CDataShowViewBase() override = default;

  void Refresh() override;
  void SetOwnerWnd(HWND hwnd) override;
  BOOL DoWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL PreTranslateMessage(MSG* msg) override;

  // The element-host and page operations of the same names stay apart.
  using ZYNS::CPrimitiveHandle::DrawView;
  using CDataShowViewInterface::DrawView;
};

enum { SHOW_STOCK_RECORD_SIZE = 52 };

struct ZYQUOTE_API st_show_view_info {
  st_show_view_info() = default;

  // The stock record copy, whose first 8 bytes are the contract code.
  const BYTE* GetCode() const { return stock; }
  st_market_info* GetMarketInfo() const { return market; }
  market_cfg_info* GetMarketCfg() const { return market_cfg; }
  // Resolves the configuration records, the market and the stock record of the contract.
  void UpdateStockInfo();

  int page_kind = -1;
  int param1 = -1;  // period type
  int param2 = 0;   // custom unit
  int param3 = 0;   // custom count
  int market_id = 0;
  CString code;
  market_cfg_info* market_cfg = nullptr;
  stock_cfg_info* stock_cfg = nullptr;
  st_market_info* market = nullptr;
  BYTE stock[SHOW_STOCK_RECORD_SIZE] = {};
};

namespace ZYNS {
struct st_page_info;
struct st_quote_list_page_info;
}

// The context of a page record as every creation export builds it: the record's kind, code,
// market id and (technical analysis, K-line) its three page parameters, or for a quote-list
// record the given list id (the first contract of that market configuration when the record
// has no code); then resolved. False for a null record.
ZYQUOTE_API bool MakeShowViewInfo(const ZYNS::st_page_info* record, int list_id, st_show_view_info& info);
// A quote-list record's list id: the value of its item in the theme's tab strip 1, the id of
// a market configuration; false without the strip or the item. Item id -1 that the strip does
// not hold is the main program's own list, the favourites (-1).
ZYQUOTE_API bool GetQuoteListId(const ZYNS::st_quote_list_page_info* record, int& list_id);
// Hands the context's owner window to the page being created (the page's creation step follows).
ZYQUOTE_API void AttachShowView(CDataShowViewInterface* page, const ZYNS::st_page_info* record);

// Destroys a page made by one of the creation exports; null is ignored.
extern "C" ZYQUOTE_API void DestroyDataShowView(CDataShowViewInterface* view);
