// The pre-orders list in its tab: only the drawn scroll bars show, the list view's own take no
// room.
#include "preorders_fixture.h"

namespace preorders_test {
namespace {

class PreOrderScrollBars : public PreOrdersFolder {};

CRect In(CWnd& w, CWnd& in) {
  CRect r;
  w.GetWindowRect(&r);
  in.ScreenToClient(&r);
  return r;
}

TEST_F(PreOrderScrollBars, OnlyTheDrawnBarsShowBelowAndBesideTheRows) {
  ShowListTab();
  CPreOrderFlowDlg* dlg = List();
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(dlg->IsWindowVisible());
  for (int i = 0; i < 30; ++i) gPreOrderMgr.Add(Manual());
  hl::pump();
  auto& list = dlg->List();
  ASSERT_EQ(list.GetItemCount(), 30);
  list.SetColumnWidth(0, 900);
  list.Invalidate(TRUE);
  hl::pump();
  ASSERT_TRUE(list.GetStyle() & WS_HSCROLL);
  ASSERT_TRUE(list.GetStyle() & WS_VSCROLL);
  ASSERT_TRUE(list.GetHScrollBar().IsWindowVisible());
  ASSERT_TRUE(list.GetVScrollBar().IsWindowVisible());
  CRect inner;
  list.GetClientRect(&inner);
  list.ClientToScreen(&inner);
  dlg->ScreenToClient(&inner);
  const CRect window = In(list, *dlg), h = In(list.GetHScrollBar(), *dlg), v = In(list.GetVScrollBar(), *dlg);
  EXPECT_EQ(window.bottom - inner.bottom, inner.top - window.top);
  EXPECT_EQ(window.right - inner.right, inner.left - window.left);
  EXPECT_EQ(h.bottom, inner.bottom);
  EXPECT_EQ(v.right, inner.right);
  hl::capture_window(dlg->m_hWnd, ShotsDir() + "/trade_preorders_scrollbars.png");
}

}  // namespace
}  // namespace preorders_test
