// The page history: records describing quote pages, newest on top, and the request to the
// main window to open the newest one. Records are told apart by run-time class.
#pragma once
#include <windows.h>
#include <plat/afxstr.h>

#include <vector>

#include "LockSection.h"
#include "ZYControlsDef.h"

namespace ZYNS {

struct ZYCONTROLS_API st_page_info {
  static st_page_info* New() { return new st_page_info; }
  virtual void Delete() { delete this; }
  st_page_info() = default;
  st_page_info(const st_page_info&) = default;
  st_page_info& operator=(const st_page_info&) = default;

  virtual ~st_page_info();

  int kind = 0;            // the kind of page (set by the creator)
  HWND window = nullptr;   // the pane that shows the page
};

// Kind 0: a quote list.
struct ZYCONTROLS_API st_quote_list_page_info : st_page_info {
  static st_quote_list_page_info* New() { return new st_quote_list_page_info; }
  void Delete() override { delete this; }
  int tab_item_id = -1;  // tab strip item, -1 for none
  int flag = 0;
  CString code;     // empty: the list's first instrument
  int reserved = 0;
  ~st_quote_list_page_info() override;
};

// Kinds 1 to 3: a technical-analysis page.
struct ZYCONTROLS_API st_quote_jsfx_page_info : st_page_info {
  static st_quote_jsfx_page_info* New() { return new st_quote_jsfx_page_info; }
  void Delete() override { delete this; }
  CString code;
  int market_id = 0;
  int param1 = 0;
  int param2 = 0;
  int param3 = 0;
  ~st_quote_jsfx_page_info() override;
};

// Kind 4: a time-share chart.
struct ZYCONTROLS_API st_fenshi_page_info : st_page_info {
  static st_fenshi_page_info* New() { return new st_fenshi_page_info; }
  void Delete() override { delete this; }
  CString param;  // a decimal number or empty
  CString code;
  int market_id = 0;
  ~st_fenshi_page_info() override;
};

// Kind 4: a K-line chart (the layout of st_quote_jsfx_page_info).
struct ZYCONTROLS_API st_kline_page_info : st_page_info {
  static st_kline_page_info* New() { return new st_kline_page_info; }
  void Delete() override { delete this; }
  CString code;
  int market_id = 0;
  int param1 = 0;
  int param2 = 0;
  int param3 = 0;
  ~st_kline_page_info() override;
};

// Any thread may add and read; the open request is posted, so pages open on the UI thread.
class ZYCONTROLS_API COpenPageMgr {
 public:
  // Registers "global_msg::open_page" into `open_page`.
  COpenPageMgr();
  virtual ~COpenPageMgr();

  // Takes ownership of the record and puts it on top.
  void AddPage(st_page_info* page);
  // The top record (still owned here), or null.
  st_page_info* GetBackPage();
  void DeleteCurPage();
  // True when a previous page exists (more than one record).
  bool IsGoBack();
  // Posts `open_page` (0, 0) to the main window; nothing before SetMainWindow.
  void OpenEndPage();
  void Clear();

 private:
  COpenPageMgr(const COpenPageMgr&) = delete;
  COpenPageMgr& operator=(const COpenPageMgr&) = delete;

  std::vector<st_page_info*> m_pages;
  CLockSection m_lock;
};

ZYCONTROLS_API extern COpenPageMgr page_mgr;

}  // namespace ZYNS
