// The orders list in its tab: only the drawn scroll bars show, the list view's own take no room.
#include "orders_fixture.h"

#include "TabDlg.h"

namespace orders_test {
namespace {

class OrdersScrollBars : public OrdersFolder {};

// Where a window lies in another's client coordinates.
CRect In(CWnd& w, CWnd& in) {
  CRect r;
  w.GetWindowRect(&r);
  in.ScreenToClient(&r);
  return r;
}

TEST_F(OrdersScrollBars, OnlyTheDrawnBarsShowBelowAndBesideTheRows) {
  CEntryFlowDlg* dlg = Orders();
  ASSERT_NE(dlg, nullptr);
  auto* tab = dynamic_cast<CTabDlg*>(CWnd::FromHandlePermanent(::GetParent(dlg->m_hWnd)));
  ASSERT_NE(tab, nullptr);
  for (int i = 0; i < tab->GetPageCount(); ++i) {
    auto* p = dynamic_cast<CMyTabPage*>(tab->Strip().GetPage(i));
    if (p && reinterpret_cast<CWnd*>(p->GetData()) == dlg) tab->SelectPage(i);
  }
  ASSERT_TRUE(dlg->IsWindowVisible());
  dlg->SendMessage(CEntryFlowDlg::WM_FILTER_CHANGED, 0, 0);
  for (int i = 0; i < 40; ++i) Push(OrderPush("S" + std::to_string(100 + i), "o"));
  auto& list = dlg->GetList();
  ASSERT_EQ(list.GetItemCount(), 40);
  list.SetColumnWidth(0, 900);
  list.Invalidate(TRUE);
  hl::pump();
  ASSERT_TRUE(list.GetStyle() & WS_HSCROLL);
  ASSERT_TRUE(list.GetStyle() & WS_VSCROLL);
  CWnd& hbar = list.GetHScrollBar();
  CWnd& vbar = list.GetVScrollBar();
  ASSERT_TRUE(hbar.IsWindowVisible());
  ASSERT_TRUE(vbar.IsWindowVisible());
  // the drawn bars reach the inner edges of the list's frame: no room is left for the list
  // view's own bars below or beside them
  CRect inner;
  list.GetClientRect(&inner);
  list.ClientToScreen(&inner);
  dlg->ScreenToClient(&inner);
  const CRect window = In(list, *dlg), h = In(hbar, *dlg), v = In(vbar, *dlg);
  EXPECT_EQ(window.bottom - inner.bottom, inner.top - window.top);
  EXPECT_EQ(window.right - inner.right, inner.left - window.left);
  EXPECT_EQ(h.left, inner.left);
  EXPECT_EQ(h.bottom, inner.bottom);
  EXPECT_EQ(v.right, inner.right);
  EXPECT_EQ(v.bottom, inner.bottom - list.GetBarThickness());
  hl::capture_window(dlg->m_hWnd, ShotsDir() + "/trade_orders_scrollbars.png");
}

}  // namespace
}  // namespace orders_test
