/*
 * Measures groups of windows, works out where they belong in wrapped rows, and moves them by the
 * difference from their recorded place. CCtrlAutoLayout feeds two independent managers with theme
 * sizes; each starts at its own top margin and knows nothing of the other's rows. Pairs are sized
 * as they are added, so sizes have to be set before that, while moving into rows waits for
 * Relayout.
 */
#include "CtrlAutoLayout.h"

#include <strings.h>

#include <cstdarg>
#include <cstdlib>

#include "GDIMgr.h"

namespace ZYNS {

namespace {
// The window's rectangle in its parent's client coordinates.
CRect RectInParent(HWND wnd) {
  CRect r;
  ::GetWindowRect(wnd, &r);
  ::MapWindowPoints(nullptr, ::GetParent(wnd), reinterpret_cast<LPPOINT>(&r), 2);
  return r;
}
}  // namespace

void CControlAutoLayoutMgr::AddGroup(int count, ...) {
  std::vector<HWND> wnds;
  va_list args;
  va_start(args, count);
  for (int i = 0; i < count; ++i) {
    HWND wnd = va_arg(args, HWND);
    // A null handle ends the list, so AddPair with a null edit makes a group of the label alone.
    if (!wnd) break;
    if (::IsWindow(wnd)) wnds.push_back(wnd);
  }
  va_end(args);
  AddGroup(wnds);
}

void CControlAutoLayoutMgr::AddGroup(const std::vector<HWND>& wnds) {
  auto group = std::make_unique<LayoutGroup>();
  group->wnds = wnds;
  for (HWND wnd : wnds) {
    CRect r = RectInParent(wnd);
    // UnionRect ignores an empty rectangle, so the first window simply replaces the initial empty
    // one.
    group->rect.UnionRect(&group->rect, &r);
  }
  m_groups.push_back(std::move(group));
}

void CControlAutoLayoutMgr::Layout(int width, int, CSize* out) {
  // x and y are the next free place, h the height of the current row, f the furthest x reached and
  // n the number of groups in the row.
  int x = m_nLeftMargin, y = m_nTopMargin, h = 0, f = 0, n = 0, count = 0;
  std::vector<CPoint> offsets(m_groups.size(), CPoint(0, 0));
  for (size_t i = 0; i < m_groups.size(); ++i) {
    const LayoutGroup& g = *m_groups[i];
    count += (int)g.wnds.size();
    // Tests the window's own WS_VISIBLE bit, which does not depend on its parents, so a layout can
    // be computed while the dialog is still hidden.
    bool visible =
        g.wnds.empty() || (::IsWindow(g.wnds[0]) && (::GetWindowLongA(g.wnds[0], GWL_STYLE) & WS_VISIBLE));
    if (!visible) continue;
    int w = g.rect.Width(), gh = g.rect.Height();
    // With a width of 600, margins and gap of 10 and groups 285 wide, the second group starts at
    // 305 and ends at 590, which just fits. A third would start at 600 and wraps. The test on n
    // keeps an overwide group from wrapping forward out of an empty row.
    if (n > 0 && width - m_nRightMargin < x + w) {
      y += m_nVertGap + h;
      h = n = 0;
      x = m_nLeftMargin;
    }
    offsets[i] = CPoint(x - g.rect.left, y - g.rect.top);
    x += w + m_nHorzGap;
    h = std::max(h, gh);
    f = std::max(f, x);
    ++n;
  }
  if (out) *out = CSize(m_nRightMargin + f, y + h + m_nBottomMargin);
  HDWP batch = ::BeginDeferWindowPos(count > 0 ? count : 1);
  for (size_t i = 0; i < m_groups.size(); ++i) {
    if (offsets[i] == CPoint(0, 0)) continue;
    LayoutGroup& g = *m_groups[i];
    for (HWND wnd : g.wnds) {
      if (!::IsWindow(wnd)) continue;
      CRect r = RectInParent(wnd);
      if (batch)
        batch = ::DeferWindowPos(batch, wnd, nullptr, r.left + offsets[i].x, r.top + offsets[i].y, 0, 0,
                                 SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOSIZE);
    }
    // The recorded rectangle has to move with its windows, since the next layout takes its offsets
    // from it; otherwise the same shift would be applied twice.
    g.rect.OffsetRect(offsets[i]);
  }
  if (batch) ::EndDeferWindowPos(batch);
}

void CMateLayoutMgr::AddPair(HWND label, HWND edit) {
  if (!::IsWindow(label)) return;
  POINT at{0, 0};
  ::ClientToScreen(label, &at);
  ::ScreenToClient(::GetParent(label), &at);
  ::SetWindowPos(label, nullptr, at.x, at.y, m_nLabelWidth, m_nRowHeight, SWP_NOZORDER);
  ::InvalidateRect(label, nullptr, TRUE);
  if (::IsWindow(edit)) {
    char cls[32] = {};
    ::GetClassNameA(edit, cls, sizeof cls);
    // For a combo box the height passed to SetWindowPos includes the dropped list, hence a
    // separate value.
    int height = strcasecmp(cls, "ComboBox") == 0 ? m_nComboHeight : m_nRowHeight;
    ::SetWindowPos(edit, nullptr, at.x + m_nLabelWidth + m_nGap, at.y, m_nEditWidth, height, SWP_NOZORDER);
    ::InvalidateRect(edit, nullptr, TRUE);
  }
  // Added after sizing, because AddGroup records the rectangles as they are now.
  AddGroup(2, label, edit);
}

void CCtrlAutoLayout::Init(HWND dlg) {
  if (m_hDlg) return;
  m_hDlg = dlg;
  const CFrameProperty* cfg = gdi_mgr.GetFrameCfgInfo(4);
  // Reads an entry by position and falls back to the default when the record or the entry is
  // missing. A present entry without a number gives 0, not the default.
  auto value = [&](int pos, int def) {
    if (!cfg || pos >= (int)cfg->Get().size()) return def;
    return atoi((LPCTSTR)cfg->Get()[pos]);
  };
  struct Widths {
    int label, edit;
  } widths[2] = {{value(4, 100), value(5, 180)}, {value(6, 100), value(7, 180)}};
  std::unique_ptr<CMateLayoutMgr>* mgrs[2] = {&m_pFirst, &m_pSecond};
  for (int i = 0; i < 2; ++i) {
    std::unique_ptr<CMateLayoutMgr>& mgr = *mgrs[i];
    if (!mgr) mgr = std::make_unique<CMateLayoutMgr>(dlg, widths[i].label, widths[i].edit, value(10, 5));
    mgr->SetGap(value(0, 10), value(1, 5));
    mgr->SetLeftMargin(value(2, 10));
    mgr->SetRightMargin(value(3, 10));
    mgr->SetRowHeight(value(8, 30));
    mgr->SetComboHeight(value(9, 200));
  }
  // Comes last: the pairs added here are sized at once with the values set above.
  AddLayoutItems(m_pFirst.get(), m_pSecond.get());
}

int CCtrlAutoLayout::ControlTop(int id) const {
  HWND ctl = ::GetDlgItem(m_hDlg, id);
  if (!ctl) return 0;
  CRect r;
  ::GetWindowRect(ctl, &r);
  ::MapWindowPoints(nullptr, m_hDlg, reinterpret_cast<LPPOINT>(&r), 2);
  return r.top;
}

void CCtrlAutoLayout::SetFirstTop(int id) {
  if (m_pFirst) m_pFirst->SetTopMargin(ControlTop(id));
}

void CCtrlAutoLayout::SetSecondTop(int id) {
  if (m_pSecond) m_pSecond->SetTopMargin(ControlTop(id));
}

void CCtrlAutoLayout::AddFirstPair(int labelId, int editId) {
  if (m_pFirst) m_pFirst->AddPair(::GetDlgItem(m_hDlg, labelId), ::GetDlgItem(m_hDlg, editId));
}

void CCtrlAutoLayout::AddSecondPair(int labelId, int editId) {
  if (m_pSecond) m_pSecond->AddPair(::GetDlgItem(m_hDlg, labelId), ::GetDlgItem(m_hDlg, editId));
}

void CCtrlAutoLayout::Relayout(int width, int height) {
  if (m_pFirst) m_pFirst->Layout(width, height);
  if (m_pSecond) m_pSecond->Layout(width, height);
}

}  // namespace ZYNS
