// Window splitters: a splitter grid whose cells each may hold one child window, kept in the
// cell's visible rectangle whenever the layout changes. The owner passes every message of
// its window to WindowProc. UI thread only.
#pragma once
#include "SplitterMgr.h"

namespace ZYNS {

class ZYCONTROLS_API CWndSplitterGrid : public CSplitterGrid {
 public:
  static CWndSplitterGrid* New() { return new CWndSplitterGrid; }
  virtual void Delete() { delete this; }

  // A new cell with window (not owned): size is its width for style 1, else its height.
  CWndSplitterGrid* InsertChildGrid(CWndSplitterGrid* sibling, E_INSERT_FLAG flag, E_GRID_STYLE style, int size,
                                    HWND window);
  using CSplitterGrid::InsertChildGrid;
  void SetWnd(HWND window) { m_hWnd = window; }
  HWND GetWnd() const { return m_hWnd; }

 private:
  HWND m_hWnd = nullptr;
};

class ZYCONTROLS_API CWndSplitterMgr : public CSplitterMgr {
 public:
  ~CWndSplitterMgr() override;
  CSplitterGrid* CreateGrid() override;
  void DestroyGrid(CSplitterGrid* grid) override;

  CWndSplitterGrid* Init(RECT* area, HWND parent, CSplitterGrid::E_GRID_STYLE style);
  // Bar colour from theme colour 60, grid colour from 0; a missing colour leaves its setting.
  void SetGdi();
  void WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  void PlaceWindow(CSplitterGrid* grid);
};

}  // namespace ZYNS
