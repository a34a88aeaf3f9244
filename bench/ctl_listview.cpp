// A full repaint of a custom-drawn report list: 40 visible rows, 12 columns, colours per
// row and per cell from NM_CUSTOMDRAW (what every trading list does on each push).
#include <benchmark/benchmark.h>

#include <string>

#include "plat/commctrl.h"
#include "plat/userheadless.h"
#include "plat/winuser.h"

namespace {

// Custom draw goes down one level per answer: CDRF_NOTIFYITEMDRAW at the list stage asks for a
// call per row, and CDRF_NOTIFYSUBITEMDRAW at the row stage asks for a call per cell. Leaving out
// either answer would skip the colour work below it.
LRESULT CALLBACK parent_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NOTIFY && ((NMHDR*)lp)->code == NM_CUSTOMDRAW) {
    auto* c = (NMLVCUSTOMDRAW*)lp;
    switch (c->nmcd.dwDrawStage) {
      case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
      case CDDS_ITEMPREPAINT:
        c->clrTextBk = (c->nmcd.dwItemSpec & 1) ? RGB(255, 255, 255) : RGB(239, 242, 248);
        return CDRF_NOTIFYSUBITEMDRAW;
      case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
        // Columns 1, 4, 7 and 10 are red. Black is set explicitly, so a red left in the structure
        // by the cell before cannot carry over.
        c->clrText = (c->iSubItem % 3 == 1) ? RGB(200, 0, 0) : RGB(0, 0, 0);
        return CDRF_DODEFAULT;
    }
    return CDRF_DODEFAULT;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

struct Report {
  HWND parent = nullptr, list = nullptr;
  Report() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = parent_proc;
    wc.lpszClassName = "BenchLvParent";
    RegisterClassA(&wc);
    parent = CreateWindowExA(0, "BenchLvParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 1300, 900, nullptr, nullptr, nullptr,
                             nullptr);
    // For a child window the menu argument is the control id, here 1. The height of 100 is
    // provisional, as the row height can be asked for only once there are items.
    list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 0, 1280, 100,
                           parent, (HMENU)1, nullptr, nullptr);
    // A mask of 0 in wParam applies every style given in lParam.
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER);
    for (int c = 0; c < 12; ++c) {
      std::string t = "列" + std::to_string(c);
      LVCOLUMNA col{};
      col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
      col.pszText = t.data();
      col.cx = 100;
      col.fmt = c ? LVCFMT_RIGHT : LVCFMT_LEFT;
      SendMessageA(list, LVM_INSERTCOLUMNA, (WPARAM)c, (LPARAM)&col);
    }
    for (int r = 0; r < 200; ++r) {
      std::string t = "Au(T+D) " + std::to_string(r);
      LVITEMA it{};
      it.mask = LVIF_TEXT;
      it.iItem = r;
      it.pszText = t.data();
      SendMessageA(list, LVM_INSERTITEMA, 0, (LPARAM)&it);
      for (int c = 1; c < 12; ++c) {
        // Row 10, column 3 gives 385 + 3 and 30, so "388.30".
        std::string v = std::to_string(385 + r % 7) + "." + std::to_string((r * c) % 100);
        LVITEMA si{};
        si.iSubItem = c;
        si.pszText = v.data();
        SendMessageA(list, LVM_SETITEMTEXTA, (WPARAM)r, (LPARAM)&si);
      }
    }
    // size the list so that exactly 40 rows are visible under the header
    RECT hr, ir{LVIR_BOUNDS};
    GetWindowRect((HWND)SendMessageA(list, LVM_GETHEADER, 0, 0), &hr);
    // The message reads the wanted part from the rectangle's left field, which is why ir starts
    // out as LVIR_BOUNDS.
    SendMessageA(list, LVM_GETITEMRECT, 0, (LPARAM)&ir);
    // With a header of 24, rows of 18 and a scroll bar of 17 this gives 24 + 720 + 17 = 761.
    int height = (hr.bottom - hr.top) + 40 * (ir.bottom - ir.top) + GetSystemMetrics(SM_CYHSCROLL);
    SetWindowPos(list, nullptr, 0, 0, 1280, height, SWP_NOMOVE | SWP_NOZORDER);
    LVITEMA st{};
    st.stateMask = st.state = LVIS_SELECTED;
    // wParam is the row, so row 5 is painted as selected in each pass.
    SendMessageA(list, LVM_SETITEMSTATE, 5, (LPARAM)&st);
    plat::headless::pump();
  }
  // Destroying the parent destroys the list with it, as a child window.
  ~Report() { DestroyWindow(parent); }
};

void BM_ListViewRepaint40x12(benchmark::State& state) {
  Report r;
  // Reports how many rows really fit, so a wrong height shows up in the results.
  state.counters["visible_rows"] = (double)SendMessageA(r.list, LVM_GETCOUNTPERPAGE, 0, 0);
  for (auto _ : state) {
    InvalidateRect(r.list, nullptr, TRUE);
    UpdateWindow(r.list);
  }
}
BENCHMARK(BM_ListViewRepaint40x12)->Unit(benchmark::kMillisecond);

}  // namespace

