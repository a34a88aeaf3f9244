// The quote-list page's test hosts: a main window that records the tab-change and open-page
// posts and hands the market initialisation to the panes (and the connection's messages to
// the connection), and a pane window that hosts one page as the main program's panes do.
#pragma once
#include <PageMgr.h>
#include <QuoteShowView.h>
#include <plat/userheadless.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "host_fixture.h"
#include "list_util.h"
#include "pane_paint.h"

namespace page_test {

struct Pane;

// The latest-price text of a list row ("" without the cell).
inline std::string LatestText(CQuoteList* list, int row) {
  ZYNS::CCell* cell = list ? list->GetCell(list->GetColIndex(8), row) : nullptr;
  return cell ? cell->GetText() : "";
}

// Every value text of a panel, in order.
inline std::string PanelTexts(const CQuotePanelCanvas* panel) {
  std::string all;
  for (int g = 0; g < 64; ++g)
    if (CGroupText* group = panel->GetGroup(g))
      for (int v = 0; v < group->GetValueCount(); ++v) all += group->GetValueAt(v)->GetText() + "|";
  return all;
}

inline std::string TickBytes(int i) {
  std::string t(24, '\0');
  QPutU16((BYTE*)&t[0], (WORD)i);
  QPutU32((BYTE*)&t[4], (UINT)(39000 + i));
  QPutU32((BYTE*)&t[8], (UINT)(100 * (i + 1)));
  QPutU32((BYTE*)&t[12], (UINT)(38999 + i));
  QPutU32((BYTE*)&t[16], (UINT)(39001 + i));
  QPutU32((BYTE*)&t[20], 1000);
  return t;
}

// A 0x0603 reply body claiming count ticks and holding held of them.
inline std::string TickReply(int count, int held) {
  std::string b = qtest::body(0x0603, 1, 0);
  QPutU32((BYTE*)&b[16], (UINT)count);
  for (int i = 0; i < held; ++i) b += TickBytes(i);
  return b;
}

struct MainState {
  static MainState& get() {
    static MainState s;
    return s;
  }
  std::vector<std::pair<WPARAM, LPARAM>> tabs;  // set_main_tab_changer posts
  int opened = 0;                               // open_page posts
};

inline std::vector<Pane*>& LivePanes() {
  static std::vector<Pane*> live;
  return live;
}

// A pane of the main program hosting one quote page.
struct Pane {
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = (Pane*)::GetWindowLongPtrA(h, GWLP_USERDATA);
    CDataShowViewInterface* page = self ? self->page : nullptr;
    if (page) {
      LRESULT r = 0;
      if (page->DoWindowMessage(m, w, l, &r)) return r;
      if (rsp_data && m == rsp_data) return page->DoRspData(w, l), 0;
      if (req_data && m == req_data) return page->DoReqData(w, l), 0;
      if (update_stock && m == update_stock) return page->DoUpdateStock(), 0;
      if (m == WM_SIZE) return self->Fit(), 0;
      if (m == WM_PAINT) return qtest::PaintPage(h, page), 0;
    }
    return ::DefWindowProcA(h, m, w, l);
  }
  // A page of the tab item (and code; empty: the list's first contract).
  explicit Pane(int tab_item, const char* code = "", int w = 1100, int h = 640) {
    MakeWindow(w, h);
    ZYNS::st_quote_list_page_info rec;
    rec.kind = 0;
    rec.window = hwnd;
    rec.tab_item_id = tab_item;
    rec.code = code;
    Open(CreateQuoteShowView(&rec));
  }
  // A page of this context.
  explicit Pane(const st_show_view_info& info, int w = 1100, int h = 640) {
    MakeWindow(w, h);
    auto* made = new CQuoteShowView;
    made->Create(info, hwnd);
    Open(made);
  }
  void MakeWindow(int w, int h) {
    static bool registered = false;
    if (!registered) {
      WNDCLASSA wc{};
      wc.style = CS_DBLCLKS;
      wc.lpfnWndProc = &Proc;
      wc.lpszClassName = "quote_page_pane";
      ::RegisterClassA(&wc);
      registered = true;
    }
    hwnd = ::CreateWindowExA(0, "quote_page_pane", "", WS_POPUP, 0, 0, w, h, nullptr, nullptr, nullptr, nullptr);
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, (LONG_PTR)this);
  }
  // The host contract: sized, refreshed, asked for its data, shown.
  void Open(CDataShowViewInterface* made) {
    page = made;
    LivePanes().push_back(this);
    Fit();
    requested = page ? page->RequestData() : 0;
    ::ShowWindow(hwnd, SW_SHOWNA);
    ::UpdateWindow(hwnd);
  }
  ~Pane() {
    LivePanes().erase(std::find(LivePanes().begin(), LivePanes().end(), this));
    DestroyDataShowView(page);
    page = nullptr;
    ::DestroyWindow(hwnd);
  }
  Pane(const Pane&) = delete;
  Pane& operator=(const Pane&) = delete;
  void Fit() {
    RECT rc;
    ::GetClientRect(hwnd, &rc);
    if (!page || ::IsRectEmpty(&rc)) return;
    page->SetRect(CRect(rc));
    page->Refresh();
  }
  // What the pane does on init_market.
  void InitMarket() {
    if (!page) return;
    page->DoInitMarket();
    Fit();
  }
  CQuoteShowView* Page() const { return dynamic_cast<CQuoteShowView*>(page); }
  CQuoteList* List() const { return Page() && Page()->GetListView() ? Page()->GetListView()->GetQuoteList() : nullptr; }
  CRightView* Right() const { return Page() ? Page()->GetRightView() : nullptr; }
  // A point of the page in screen coordinates.
  POINT Screen(CPoint p) const {
    POINT s{p.x, p.y};
    ::ClientToScreen(hwnd, &s);
    return s;
  }
  HWND hwnd;
  CDataShowViewInterface* page;
  int requested = 0;
};

inline LRESULT CALLBACK MainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  MainState& s = MainState::get();
  if (set_main_tab_changer && m == set_main_tab_changer) {
    s.tabs.push_back({w, l});
    return 0;
  }
  if (open_page && m == open_page) {
    ++s.opened;
    return 0;
  }
  if (init_market && m == init_market) {
    std::vector<Pane*> panes = LivePanes();
    for (Pane* p : panes) p->InitMarket();
  }
  return qtest::host_proc(h, m, w, l);  // the connection's messages, init_market recorded
}

// One message through the loop, offered to the pages' pre-translation first.
inline bool PumpOne() {
  MSG msg;
  if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  for (Pane* p : LivePanes())
    if (msg.hwnd == p->hwnd && p->page && p->page->PreTranslateMessage(&msg)) return true;
  ::TranslateMessage(&msg);
  ::DispatchMessageA(&msg);
  return true;
}

// The shipped program folder with a main window of the system; page history empty.
class PageFolder : public ltest::ShippedQuoteFolder {
 protected:
  void SetUp() override {
    ShippedQuoteFolder::SetUp();
    plat::headless::set_pump_one(&PumpOne);
    MainState::get() = MainState();
    ZYNS::page_mgr.Clear();
    main = qtest::make_window(&MainProc, "quote_page_main");
    made.push_back(main);
    ::SetMainWindow(main);
  }
  void TearDown() override {
    ZYNS::page_mgr.Clear();
    ::SetMainWindow(nullptr);
    plat::headless::set_pump_one(plat::headless::default_pump_one());
    ShippedQuoteFolder::TearDown();
  }
  // The page's record in the history, or null.
  static const ZYNS::st_quote_jsfx_page_info* TopRecord() {
    return dynamic_cast<const ZYNS::st_quote_jsfx_page_info*>(ZYNS::page_mgr.GetBackPage());
  }
  // The windows holding a contract in the 0x0A01 route.
  static std::map<HWND, UINT> Holders(const char* code) {
    std::map<HWND, UINT> out;
    GetPushWndRoute(QT_PUSH)->GetWnds(code, out);
    return out;
  }
  HWND main = nullptr;
};

}  // namespace page_test
