/*
 * Ties child windows to the cells of a splitter grid. WindowProc hands each message to the base
 * manager, then places the windows of the cells named in an update message, or passes a new client
 * size on as the layout area. The grids are made by CreateGrid and freed by DestroyGrid, which
 * lets the code treat them as window cells; the windows themselves are not destroyed here.
 */
#include "WndSplitterMgr.h"

#include "GDIMgr.h"
#include "ProcessHelper.h"

namespace ZYNS {

CWndSplitterGrid* CWndSplitterGrid::InsertChildGrid(CWndSplitterGrid* sibling, E_INSERT_FLAG flag,
                                                    E_GRID_STYLE style, int size, HWND window) {
  CWndSplitterGrid* cell = New();
  cell->SetMgr(GetMgr());
  if (style == E_GRID_VERT)
    cell->SetWidth(size);
  else
    cell->SetHeight(size);
  cell->SetType(style);
  cell->SetWnd(window);
  // The cell gets its manager, size, style and window before it is linked in, so the base class
  // receives it complete.
  CSplitterGrid::InsertChildGrid(sibling, cell, flag);
  return cell;
}

// Destroy must run here: once the base destructor runs, virtual calls no longer reach this class's
// DestroyGrid.
CWndSplitterMgr::~CWndSplitterMgr() { Destroy(); }

CSplitterGrid* CWndSplitterMgr::CreateGrid() {
  CWndSplitterGrid* grid = CWndSplitterGrid::New();
  grid->SetMgr(this);
  return grid;
}

void CWndSplitterMgr::DestroyGrid(CSplitterGrid* grid) {
  if (grid) static_cast<CWndSplitterGrid*>(grid)->Delete();
}

CWndSplitterGrid* CWndSplitterMgr::Init(RECT* area, HWND parent, CSplitterGrid::E_GRID_STYLE style) {
  CSplitterGrid* root = CSplitterMgr::Init(area, parent);
  if (!root) return nullptr;
  root->SetType(style);
  return static_cast<CWndSplitterGrid*>(root);
}

void CWndSplitterMgr::SetGdi() {
  if (const CColorProperty* bar = gdi_mgr.GetColorProperty(60)) SetBarColor(bar->GetColor());
  if (const CColorProperty* grid = gdi_mgr.GetColorProperty(0)) SetGridColor(grid->GetColor());
}

void CWndSplitterMgr::PlaceWindow(CSplitterGrid* grid) {
  auto* cell = dynamic_cast<CWndSplitterGrid*>(grid);
  // The cast also yields null for a null grid, and a cell without a window needs no placing.
  if (!cell || !cell->GetWnd()) return;
  HWND wnd = cell->GetWnd();
  CRect show;
  cell->GetShowRect(show);
  if (cell->IsHide() || cell->IsChild() || show.IsRectEmpty()) {
    ::ShowWindow(wnd, SW_HIDE);
    return;
  }
  RECT now{};
  // Fetches the rectangle relative to the parent so that it compares with the cell's; on failure
  // the window is left as it is.
  if (!GetWindowRectEx(wnd, ::GetParent(wnd), now)) return;
  if (!::IsWindowVisible(wnd)) ::ShowWindow(wnd, SW_SHOW);
  // An unchanged window is not moved again, which spares it needless positioning messages.
  if (!::EqualRect(&now, &show))
    ::SetWindowPos(wnd, nullptr, show.left, show.top, show.Width(), show.Height(), SWP_NOZORDER);
}

void CWndSplitterMgr::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  WindowMSG(0, GetParentWnd(), message, wParam, lParam);
  if (message == sm_uMsgSplitterUpdate && wParam) {
    const auto* update = reinterpret_cast<const MSGSplitterUpdate*>(wParam);
    for (int i = 0; i < update->nCount; ++i) PlaceWindow(update->pGrids[i]);
    for (int i = 0; i < update->nCount2; ++i) PlaceWindow(update->pGrids2[i]);
  } else if (message == WM_SIZE) {
    // WM_SIZE packs the client width in the low word and the height in the high word, so 800 by
    // 600 gives (0, 0, 800, 600).
    UpdateRect(CRect(0, 0, LOWORD(lParam), HIWORD(lParam)));
  }
}

}  // namespace ZYNS
