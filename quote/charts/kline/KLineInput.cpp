// The K-line view's keys, mouse, dragging, zoom, context menu and registered messages.
#include <GDIMgr.h>
#include <Guards.h>
#include <MenuMgr.h>
#include <PageMgr.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "JSFXShowView.h"
#include "KLineView.h"
#include "TechParamDlg.h"
#include "ViewSetting.h"
#include "ZYQuote.h"

namespace {

// Command ids from 1000 encode a position: OnMenuShow gives tab entry i the id 1000 + i, so entry
// 3 becomes 1003. The range ends at 1029, which leaves room for 30 entries; the state and command
// handlers ignore higher ids.
enum : UINT {
  em_menu_context = 4,
  em_menu_tech = 2,
  em_cmd_add_pane = 105,
  em_cmd_delete_pane = 106,
  em_cmd_params = 107,
  em_cmd_tech_first = 1000,
  em_cmd_tech_last = 1029,
};

// A null on either side counts as a mismatch, so a pane without a code matches nothing.
bool SameCode(const char* a, const char* b) { return a && b && strcmp(a, b) == 0; }

// The first indicator pane that matches, -1 for none.
template <class Match>
int FindPane(const std::vector<CTechCanvas*>& panes, Match match) {
  for (int i = 0; i < (int)panes.size(); ++i)
    if (match(panes[i])) return i;
  return -1;
}
// Tests the whole pane rectangle, whereas HitPane tests the drawing area inside it.
int PaneAt(const std::vector<CTechCanvas*>& panes, CPoint p) {
  return FindPane(panes, [p](CTechCanvas* pane) { return pane->GetRect().PtInRect(p) != FALSE; });
}
// The sender is compared as a plain number and not dereferenced, so the address of a pane that is
// already gone just yields -1.
int PaneOf(const std::vector<CTechCanvas*>& panes, WPARAM sender) {
  return FindPane(panes, [sender](CTechCanvas* pane) { return (WPARAM)pane == sender; });
}

void SetArrowCursor() { ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW)); }

void SetDragCursor() {
  const ZYNS::CCursorProperty* c = ZYNS::gdi_mgr.GetCursorProperty(0);
  if (c && c->GetCursor()) ::SetCursor(c->GetCursor());
}

}  // namespace

// ---- hit tests and bars ----

bool CKLineView::HitPane(CPoint point) const {
  // Without bars there is nothing for a cursor to point at, so no position counts as a hit.
  if (m_nBarCount == 0) return false;
  CRect d;
  if (m_pMainPane) {
    m_pMainPane->GetDrawRect(d);
    if (d.PtInRect(point)) return true;
  }
  for (CTechCanvas* p : m_panes) {
    p->GetDrawRect(d);
    if (d.PtInRect(point)) return true;
  }
  return false;
}

// Only the upper half of the axis counts, the same half to which SetDragging confines the mouse.
bool CKLineView::HitTimeAxis(CPoint point) const {
  if (!m_pTimeAxes) return false;
  CRect r = m_pTimeAxes->GetRect();
  r.bottom = r.top + r.Height() / 2;
  return r.PtInRect(point) != FALSE;
}

// Binary search over the visible bars for the first whose x is not left of the given one, then a
// comparison with its left neighbour. It relies on x rising with the index. With bars 0, 1, 2 at
// 10, 20, 30 and x = 24, the search stops at bar 2, and bar 1 wins by 4 pixels to 6. A tie goes to
// the older bar, and an x beyond either end gives the end bar. Returns -1 without bars.
int CKLineView::FindBarAt(int x) {
  if (m_nBarCount == 0) return -1;
  int f = std::clamp(GetFirstVisible(), 0, m_nBarCount - 1);
  int l = std::clamp(f + GetVisibleCount() - 1, f, m_nBarCount - 1);
  int lo = f, hi = l;
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (m_times.SecondAt(mid) >= x)
      hi = mid;
    else
      lo = mid + 1;
  }
  int i = lo;
  if (m_times.SecondAt(i) == x) return i;
  int a = x < m_times.SecondAt(i) ? i - 1 : i, b = a + 1;
  // within the drawn bars: the others keep the x of an older layout
  a = std::clamp(a, f, l);
  b = std::clamp(b, f, l);
  return std::abs(x - m_times.SecondAt(b)) < std::abs(x - m_times.SecondAt(a)) ? b : a;
}

// ---- panes ----

void CKLineView::SelectPaneAt(CPoint point) {
  // A click outside the indicator panes, or on the active one, changes nothing and sends no
  // notification.
  int i = PaneAt(m_panes, point);
  if (i < 0 || i == m_nActivePane) return;
  m_nActivePane = i;
  NotifyActivePane();
}

void CKLineView::NotifyActivePane() {
  // The active pane's frame is drawn on the technical-analysis page only; that page also
  // shows the pane's indicator in its tabs.
  if (auto* page = dynamic_cast<CJSFXShowView*>(GetParentPrimitive()))
    page->OnActivePaneChanged();
  else if (m_bInJSFXPage)
    Refresh();
}

// ---- dragging ----

void CKLineView::SetDragging(int on) {
  m_nDragging = on;
  HWND owner = GetOwnerWnd();
  if (on) {
    HideCursor();
    ShowDataBox(false);
    Refresh();
    // Capture keeps mouse messages coming to the owner window during the drag, and the clip keeps
    // the pointer on the draggable part of the axis.
    if (m_pTimeAxes && owner) {
      ::SetCapture(owner);
      CRect r = m_pTimeAxes->GetRect();
      POINT tl{r.left, r.top}, br{r.right, r.bottom - r.Height() / 2};
      ::ClientToScreen(owner, &tl);
      ::ClientToScreen(owner, &br);
      // ClipCursor works in screen coordinates, hence the conversion of both corners from the
      // owner's client area.
      RECT clip{tl.x, tl.y, br.x, br.y};
      ::ClipCursor(&clip);
    }
  } else {
    // Capture is given back only if the owner still holds it, but the clip is lifted in any case,
    // since it restricts the pointer for the whole desktop.
    if (owner && ::GetCapture() == owner) ::ReleaseCapture();
    ::ClipCursor(nullptr);
  }
}

// ---- keys ----

void CKLineView::MoveCursorByKey(bool left) {
  m_moveCheck.Mark();
  if (m_nBarCount == 0) return;
  int f = GetFirstVisible(), V = GetVisibleCount();
  bool locked = m_pCursor && m_pCursor->GetState() == CCrossCursorCanvas::em_cross;
  bool relayout = false;
  // A cursor that is not locked yet starts at an edge instead of moving: left goes to the last
  // visible bar, right to the first. With f = 100, V = 50 and 130 bars, left gives 100 + min(49,
  // 29) = 129.
  if (left && !locked) {
    m_nCursorIndex = f + std::min(V - 1, m_nBarCount - f - 1);
  } else if (left) {
    // While older bars may still exist, a left move from index 5 or below asks for them instead of
    // stepping. The flag m_nReplayLeftMove records the move that was not made, and a request
    // already pending makes the key do nothing.
    if (m_nNoMoreData) {
      if (m_nCursorIndex == 0) return;
    } else if (m_nCursorIndex <= 5) {
      if (m_nRequestPending) return;
      m_nReplayLeftMove = 1;
      PostRequest();
      return;
    }
    // At the left edge the view shifts by one bar along with the cursor: with both at 40, both
    // become 39.
    if (m_nCursorIndex <= f) {
      m_nFirstVisible = std::max(0, m_nCursorIndex - 1);
      relayout = true;
    }
    --m_nCursorIndex;
  } else if (!locked) {
    m_nCursorIndex = f;
  } else {
    if (m_nCursorIndex >= m_nBarCount - 1) return;
    if (m_nCursorIndex >= f + V - 1) {
      // Brings exactly one new bar in on the right. With V = 50 and the cursor on 89, the first
      // visible bar becomes 41, so bars 41 to 90 show and the cursor lands on 90.
      m_nFirstVisible = m_nCursorIndex - V + 2;
      relayout = true;
    }
    ++m_nCursorIndex;
  }
  // A completed move cancels a left move still waiting for older bars.
  m_nReplayLeftMove = 0;
  if (relayout) Recalc();
  ShowDataBox(true);
  LockCursor();
  SnapCursor();
  UpdateTexts();
}

void CKLineView::Zoom(bool next) {
  // Changes the column width while holding one bar in place. With the data box open that is the
  // cursor bar, otherwise the right end of the drawn bars. The position is measured in pixels
  // before the width changes and turned back into a first visible index afterwards.
  if (m_nBarCount == 0) return;
  int V = GetVisibleCount(), f = GetFirstVisible(), step = GetBarStep();
  bool box = IsDataBoxVisible();
  int d = 0, e = -1, end = 0;
  if (box) {
    d = (m_nCursorIndex - f) * step;
    m_sel.Set(m_nCursorIndex, d);
    // e names a bar to pin to the last visible slot, -1 for none. Here the cursor bar already sits
    // in that slot of a full view, so it stays at the right edge.
    if (f + V <= m_nBarCount && m_nCursorIndex == f + V - 1) e = f + V - 1;
  } else {
    m_sel.Reset();
    // With blank slots on the right, the width of the drawn bars is kept. For f = 100, V = 50, 130
    // bars and step 10, d is 300; at step 20 the view starts at 130 - 15 = 115.
    end = std::min(f + V, m_nBarCount);
    d = (end - f) * step;
    if (f + V <= m_nBarCount) e = f + V - 1;
  }
  // A null result keeps the present width.
  if (st_kline_col_width* w = next ? GetViewSettingMgr()->NextColWidth() : GetViewSettingMgr()->PrevColWidth())
    m_pColWidth = w;
  // Must come before the visible count and step are read again, because both depend on the new
  // column width.
  LayoutPanes();
  int V2 = GetVisibleCount(), s2 = GetBarStep();
  if (s2 <= 0) s2 = 1;
  if (e != -1) {
    // With e = 149 and 25 visible bars the view starts at 125, which puts bar 149 in the last
    // slot.
    m_nFirstVisible = e - V2 + 1;
    if (box) m_nCursorIndex = e;
  } else if (box) {
    // The offset in m_sel is used if it belongs to the cursor bar, otherwise the one just
    // measured. Bar 120 at offset 200 with a new step of 20 gives a first bar of 110, so the
    // cursor bar stays 200 pixels in.
    int m = m_sel.index == m_nCursorIndex ? m_sel.offset : d;
    m_nFirstVisible = m_nCursorIndex - m / s2;
  } else {
    m_nFirstVisible = end - d / s2;
  }
  // Zooming out near the oldest bar can ask for bars before index 0: e = 20 with 50 visible gives
  // -29, which becomes 0.
  m_nFirstVisible = std::max(0, m_nFirstVisible);
  m_nKeptLow = m_nKeptHigh = -1;
  Recalc();
  Refresh();
  // Older bars are fetched once the view starts within the first six, unless a request is already
  // running.
  if (!m_nNoMoreData && m_nFirstVisible <= 5 && !m_nRequestPending) PostRequest();
}

int CKLineView::DoKeyMessage(UINT message, UINT vk, UINT flags, LRESULT* result) {
  // Returns 1 for a key that was used and 0 for one left to others.
  if (message != WM_KEYDOWN) return 0;
  switch (vk) {
    case VK_LEFT: MoveCursorByKey(true); return 1;
    case VK_RIGHT: MoveCursorByKey(false); return 1;
    case VK_UP: Zoom(true); return 1;
    case VK_DOWN: Zoom(false); return 1;
    case VK_ESCAPE:
      HideCursor();
      ShowDataBox(false);
      Refresh();
      return 1;
    case VK_RETURN: {
      // Enter needs an open data box and a valid cursor bar, and works for period type 6 alone.
      // There the record time is a YYYYMMDD number, which can be passed on directly as the date
      // text.
      if (!m_pPeriod || m_pPeriod->type != 6 || !IsDataBoxVisible() || !m_records.IsIndex(m_nCursorIndex)) return 0;
      auto* page = ZYNS::st_fenshi_page_info::New();
      page->kind = 4;
      page->window = nullptr;
      // The newest bar opens the page without a date; an older one passes its own, such as
      // 20240105.
      if (m_nCursorIndex != m_nBarCount - 1) {
        char date[16];
        snprintf(date, sizeof date, "%d", (int)m_records.ValueAt(m_nCursorIndex).time);
        page->param = date;
      }
      page->code = GetCodeString(&m_code);
      page->market_id = m_pInfo ? m_pInfo->market_id : 0;
      ZYNS::page_mgr.AddPage(page);
      ZYNS::page_mgr.OpenEndPage();
      return 1;
    }
  }
  return 0;
}

// ---- mouse ----

int CKLineView::DoMouseMessage(UINT message, CPoint point, LRESULT* result) {
  CDrawView::DoMouseMessage(message, point, result);
  switch (message) {
    case WM_MOUSEMOVE:
      // Focus follows the mouse, so the arrow keys reach the view without a click.
      if (!IsFocus()) SetFocus();
      if (m_nDragging) {
        SetDragCursor();
        int unit = m_pColWidth->cap / 2 + m_pColWidth->width;
        // Scrolls by whole columns. With a unit of 8, a drag of 20 pixels to the right calls
        // Scroll(-2), and the anchor then moves to the present x. An anchor of -1 means no drag is
        // being measured.
        if (m_nDragAnchor != -1 && unit > 0 && std::abs(point.x - m_nDragAnchor) >= unit) {
          Scroll(-((point.x - m_nDragAnchor) / unit));
          m_nDragAnchor = point.x;
        }
        return 1;
      }
      if (m_moveCheck.IsMoved() && HitPane(point)) {
        m_nCursorIndex = FindBarAt(point.x);
        FollowCursor();
        SetCursorPoint(point);
        UpdateTexts();
        return 1;
      }
      if (HitTimeAxis(point)) {
        SetDragCursor();
        return 1;
      }
      SetArrowCursor();
      // An open data box keeps its bar when the mouse leaves the panes; without one the cursor is
      // cleared.
      if (!IsDataBoxVisible()) {
        m_nCursorIndex = -1;
        HideCursor();
        Refresh();
      }
      return 1;
    case WM_MOUSELEAVE:
      // Leaving ends a drag as well, otherwise the capture and the pointer clip would stay in
      // force.
      if (m_nDragging) {
        SetDragging(0);
        SetArrowCursor();
      }
      m_moveCheck.Reset();
      if (!IsDataBoxVisible()) {
        m_nCursorIndex = -1;
        HideCursor();
        Refresh();
      }
      return 1;
    case WM_LBUTTONDOWN:
      m_moveCheck.Reset();
      SetFocus(TRUE);
      // SetDragging sets m_nDragging, so the test below sees the new state: a press on the axis
      // starts a drag, and any other press selects a pane.
      if (HitTimeAxis(point)) SetDragging(1);
      if (m_nDragging)
        m_nDragAnchor = point.x;
      else
        SelectPaneAt(point);
      return 1;
    case WM_LBUTTONUP:
      if (m_nDragging) {
        m_nDragAnchor = -1;
        SetDragging(0);
      }
      return 1;
    case WM_LBUTTONDBLCLK:
      m_moveCheck.Reset();
      // The box needs a bar to show, so a double click without a valid cursor index does nothing.
      if (m_nDragging || !m_records.IsIndex(m_nCursorIndex)) return 1;
      if (IsDataBoxVisible()) {
        ShowDataBox(false);
        HideCursor();
      } else {
        ShowDataBox(true);
        LockCursor();
      }
      UpdateTexts();
      return 1;
  }
  return 1;
}

void CKLineView::DoChildMouseMessageNotify(ZYNS::CPrimitive* child, UINT message, CPoint point) {
  LRESULT r = 0;
  // Messages from child elements take the same path as the view's own, with the point used
  // unchanged.
  DoMouseMessage(message, point, &r);
}

void CKLineView::DoShowWindow(BOOL shown) {
  // Hiding clears the box and cursor, so the view does not come back with an old selection.
  if (shown) return;
  ShowDataBox(false);
  HideCursor();
  Refresh();
}

// ---- registered messages ----

void CKLineView::OpenParamDialog(int pane) {
  // -1 stands for the main pane; an index without a pane opens no dialog.
  CTechCanvas* canvas = pane == -1 ? m_pMainPane : GetTechPane(pane);
  if (!canvas) return;
  // Declared before the dialog, so it is in place while the dialog is constructed and is destroyed
  // after it.
  ZYNS::CModuleState state(CTechParamSettingDlg::Module());
  CTechParamSettingDlg dlg(canvas->GetTechCode(), CWnd::FromHandle(GetOwnerWnd()));
  dlg.SetTargetWnd(GetOwnerWnd());
  dlg.DoModal();
}

int CKLineView::DoOtherMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // wParam holds the address of the sending pane. The message counts as handled even if no pane
  // here matches.
  if (message == sm_uMsgTechParamSetting) {
    if (wParam == (WPARAM)m_pMainPane)
      OpenParamDialog(-1);
    else if (int i = PaneOf(m_panes, wParam); i >= 0)
      OpenParamDialog(i);
    return 1;
  }
  if (message == sm_uMsgTechVasDel) {
    // At least one indicator pane must remain, so the last one brings up a notice instead.
    if (m_panes.size() < 2)
      ::MessageBoxA(GetOwnerWnd(), "最后一个指标图不可删除.", "提示", MB_OK);
    else if (int i = PaneOf(m_panes, wParam); i >= 0)
      DeleteTechPane(i);
    return 1;
  }
  if (message == sm_uMsgTechUpdate) {
    const char* code = (const char*)wParam;
    if (!code) return 0;
    std::string c = code;  // the sender's text may go with the pane it names
    if (m_pMainPane && SameCode(m_pMainPane->GetTechCode(), c.c_str())) {
      SetTech(c.c_str(), -1);
      return 0;
    }
    // Several panes can show the same indicator, so the loop goes on after a match.
    for (int i = 0; i < (int)m_panes.size(); ++i)
      if (SameCode(m_panes[i]->GetTechCode(), c.c_str())) SetTech(c.c_str(), i);
    return 0;
  }
  if (message == ::hide_info_box) {
    if (IsDataBoxVisible()) {
      ShowDataBox(false);
      HideCursor();
      UpdateTexts();
    }
    return 0;
  }
  return 0;
}

// ---- context menu ----

void CKLineView::ShowContextMenu(int x, int y) {
  CPoint p(x, y);
  int pane = PaneAt(m_panes, p);
  // -1 is the main pane, 0 and up an indicator pane, -2 neither. This must be set before the popup
  // opens, because the menu handlers below read it to learn their target.
  m_nContextPane = m_pMainPane && m_pMainPane->GetRect().PtInRect(p) ? -1 : pane >= 0 ? pane : -2;
  ZYNS::CMenuEx* menu = ZYNS::menu_mgr.GetMenu((UINT)em_menu_context);
  HWND owner = GetOwnerWnd();
  if (!menu || !owner) return;
  POINT s{x, y};
  ::ClientToScreen(owner, &s);
  menu->TrackPopupMenu(2, CRect(s.x, s.y, s.x, s.y), owner);
}

void CKLineView::OnMenuShow(ZYNS::CMenuEx* menu) {
  if (!menu || menu->GetMenuId() != em_menu_tech) return;
  // Deleting from the end keeps the indexes of the remaining items valid.
  for (int i = menu->GetItemCount() - 1; i >= 0; --i) menu->DeleteItem(i);
  const ZYNS::CLabelCfgInfo* tabs = nullptr;
  if (m_nContextPane == -1)
    tabs = ZYNS::gdi_mgr.GetLabelInfo(4);
  else if (GetTechPane(m_nContextPane))
    tabs = ZYNS::gdi_mgr.GetLabelInfo(5);
  // The label name serves as both the menu text and the indicator code, since OnMenuCommand passes
  // the item's text to SetTech.
  for (int i = 0; tabs && i < tabs->GetItemCount(); ++i)
    if (const ZYNS::CLabelItemCfgInfo* item = tabs->GetLabelItemCfgInfoEx(i))
      menu->InsertMenuA(ZYNS::CMenuItem::New(item->get_name().c_str(), em_cmd_tech_first + i, -1), -1);
  if (menu->GetItemCount() == 0) {
    // Also reached when the click hit no pane. Id 0 matches no command, and the item is disabled.
    ZYNS::CMenuItem* empty = ZYNS::CMenuItem::New("空", 0, -1);
    empty->Disable(1);
    menu->InsertMenuA(empty, -1);
  }
}

int CKLineView::OnMenuItemState(ZYNS::CMenuItem* item) {
  if (!item) return 0;
  unsigned long id = item->GetID();
  int n = (int)m_panes.size();
  switch (id) {
    // The menu allows adding up to a fourth indicator pane.
    case em_cmd_add_pane: item->Disable(n > 3); return 1;
    case em_cmd_delete_pane: item->Disable(m_nContextPane < 0 || n < 2); return 1;
    case em_cmd_params: item->Disable(m_nContextPane == -2); return 1;
  }
  if (id >= em_cmd_tech_first && id <= em_cmd_tech_last) {
    CTechCanvas* pane = m_nContextPane == -1 ? m_pMainPane : GetTechPane(m_nContextPane);
    // Ticks the indicator that the clicked pane shows at present.
    item->SetOk(pane && SameCode(pane->GetTechCode(), item->GetText()));
  }
  return 0;
}

int CKLineView::OnMenuCommand(ZYNS::CMenuItem* item) {
  if (!item) return 0;
  unsigned long id = item->GetID();
  switch (id) {
    case em_cmd_add_pane: {
      AddTechPane("MACD", true);
      // The new pane is taken to be the last entry, so only that one is calculated and then made
      // active.
      CalcTechs((int)m_panes.size() - 1);
      m_nActivePane = (int)m_panes.size() - 1;
      NotifyActivePane();
      UpdateRect();
      Refresh();
      return 1;
    }
    case em_cmd_delete_pane:
      // Repeats the target check, so the command does not depend on the menu item having been
      // disabled.
      if (m_nContextPane >= 0) DeleteTechPane(m_nContextPane);
      return 1;
    case em_cmd_params:
      if (m_nContextPane == -1 || GetTechPane(m_nContextPane)) OpenParamDialog(m_nContextPane);
      return 1;
  }
  if (id >= em_cmd_tech_first && id <= em_cmd_tech_last) {
    if (m_nContextPane == -1 || GetTechPane(m_nContextPane)) SetTech(item->GetText(), m_nContextPane);
    return 1;
  }
  return 0;
}
