// Splitter grid: a tree of cells dividing one area of a parent window, resized by dragging
// the 2-pixel bars between neighbouring cells. The manager owns the tree, lays it out, runs
// the bar drag, paints the bars and reports changed cells with sm_uMsgSplitterUpdate.
// UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <vector>

#include "TreeList.h"
#include "ZYControlsDef.h"

namespace ZYNS {

class CSplitterMgr;
class CSplitterGrid;

// wParam of sm_uMsgSplitterUpdate (lParam 0); valid only during the send.
struct MSGSplitterUpdate {
  CSplitterGrid** pGrids = nullptr;
  int nCount = 0;
  CSplitterGrid** pGrids2 = nullptr;
  int nCount2 = 0;
  int nHide = 0;  // 1 when sent by HideGrid
};

class ZYCONTROLS_API CSplitterBar : public CRect {
 public:
  enum E_BAR_STYLE { E_BAR_HORZ = 0, E_BAR_VERT = 1 };
  void SetStyle(int style) { m_nStyle = style; }
  int GetStyle() const { return m_nStyle; }
  BOOL IsHorizontal() const { return m_nStyle == E_BAR_HORZ; }
  BOOL IsVertical() const { return m_nStyle == E_BAR_VERT; }
  void SetHide(int hide) { m_nHide = hide; }
  BOOL IsHide() const { return m_nHide != 0; }
  void SetMgr(CSplitterMgr* mgr) { m_pMgr = mgr; }
  // Fills the bar in the manager's bar colour.
  virtual void Draw(HDC dc);
  virtual ~CSplitterBar() = default;

 private:
  int m_nStyle = E_BAR_HORZ;
  CSplitterMgr* m_pMgr = nullptr;
  int m_nHide = 0;
};

class ZYCONTROLS_API CSplitterGrid : public CTreeNode {
  friend class CSplitterMgr;

 public:
  // 0: children side by side (columns); 1: one above the other (rows); -1: not split yet.
  enum E_GRID_STYLE { E_GRID_NONE = -1, E_GRID_HORZ = 0, E_GRID_VERT = 1 };
  // How a size change is shared among the visible children.
  enum E_RECALC_TYPE { E_RECALC_LAST = 0, E_RECALC_KEEP = 1, E_RECALC_FIXED = 2, E_RECALC_SCALE = 3 };

  CSplitterGrid() = default;
  ~CSplitterGrid() override;

  virtual void GetMinSize(CSize& size) { size = CSize(0, 0); }
  virtual void Draw(HDC dc, HRGN rgn);
  virtual void ChildGridChange() {}
  virtual void Init() {}

  void SetType(int type) { m_nType = static_cast<E_GRID_STYLE>(type); }
  int GetType() const { return m_nType; }
  void SwitchType() { m_nType = m_nType == E_GRID_VERT ? E_GRID_HORZ : E_GRID_VERT; }
  BOOL IsHorizontal() const { return m_nType == E_GRID_HORZ; }
  BOOL IsVertical() const { return m_nType == E_GRID_VERT; }
  void SetHide(int hide) { m_nHide = hide; }
  BOOL IsHide() const { return m_nHide != 0; }
  void SetZoomMode(int mode) { m_nZoomMode = static_cast<E_RECALC_TYPE>(mode); }
  int GetZoomMode() const { return m_nZoomMode; }
  void SetMgr(CSplitterMgr* mgr) { m_pMgr = mgr; }
  CSplitterMgr* GetMgr() const { return m_pMgr; }
  float GetScale() const { return m_fScale; }

  void GetRect(CRect& rect) const { rect = m_rect; }
  const CRect& Rect() const { return m_rect; }
  void SetRect(const CRect& rect) { m_rect = rect; }
  int GetWidth() const { return m_rect.Width(); }
  int GetHeight() const { return m_rect.Height(); }
  void SetWidth(int w) { m_rect.right = m_rect.left + w; }
  void SetHeight(int h) { m_rect.bottom = m_rect.top + h; }

  CSplitterGrid* GetChild(int index) const;
  int GetChildIndex(const CSplitterGrid* grid) const;
  int GetChildShowCount() const;
  CSplitterGrid* GetParentGrid() const { return static_cast<CSplitterGrid*>(GetParent()); }
  CSplitterGrid* GetNextGrid() const { return static_cast<CSplitterGrid*>(GetNext()); }
  int GetBarCount() const { return static_cast<int>(m_vBar.size()); }
  CSplitterBar* GetBar(int index) const {
    return index >= 0 && index < GetBarCount() ? m_vBar[index] : nullptr;
  }

  // Without sibling: at the front (flag 0) or the back; the child takes the opposite type.
  void InsertChildGrid(CSplitterGrid* sibling, CSplitterGrid* child, E_INSERT_FLAG flag);
  void SplitChildGrid(CSplitterGrid* child);
  void CalcChildScale();
  // The cell's minimum with the margin; a hidden grid leaves size untouched.
  void GetGridMinSize(CSize& size);
  void GetShowRect(CRect& rect) const;
  // Shares the grid's size among its children (mode -1: its own zoom mode), then down the tree.
  void RecalcChildGridSize(int mode, CSplitterGrid* keep);
  // Places the children in rect; an empty rect is ignored.
  void RecalcRect(const CRect& rect);
  void HideGrid(CSplitterGrid* child, BOOL hide);
  // Drag of the bar under point, children first; 1 when a bar took the press.
  int HandDownBarEx(HWND parent, const CPoint& point);
  int HandDownBar(HWND parent, const CPoint& point);
  // The deepest visible grid holding point, with the bar under it (null in a margin or a leaf).
  BOOL HitTestPoint(const CPoint& point, CSplitterGrid*& grid, CSplitterBar*& bar);
  void MoveBar(CSplitterBar* bar, int offset);
  void ForwardRecalc(const CRect& rect);

 protected:
  virtual void RecalcChildGridSize(int mode, const CSize& size, CSplitterGrid* keep);

  void AddBar();
  void DeleteBar(int index);
  void CreateBar();
  void ClearBar();
  CSplitterBar* GetPointBar(const CPoint& point) const;
  int BarIndex(const CSplitterBar* bar) const;
  void RecalcBarRect();
  // Visible children before and after bar `index`.
  void GetBarBorderGrid(int index, std::vector<CSplitterGrid*>& before, std::vector<CSplitterGrid*>& after,
                        bool skipHidden) const;
  // The range a bar may be dragged in, with the children before and after it.
  CRect DragRange(const CSplitterBar* bar, bool older, std::vector<CSplitterGrid*>& before,
                  std::vector<CSplitterGrid*>& after) const;
  std::vector<CSplitterGrid*> Children() const;
  std::vector<CSplitterGrid*> ShownChildren() const;
  int BarThickness() const;
  int AxisLength(const CSplitterGrid* g) const { return IsHorizontal() ? g->GetWidth() : g->GetHeight(); }
  void SetAxisLength(CSplitterGrid* g, int len) const {
    if (IsHorizontal()) g->SetWidth(len); else g->SetHeight(len);
  }
  int AxisMin(CSplitterGrid* g) const;

  CRect m_rect;
  std::vector<CSplitterBar*> m_vBar;
  E_GRID_STYLE m_nType = E_GRID_NONE;
  CSplitterMgr* m_pMgr = nullptr;
  int m_nHide = 0;
  float m_fScale = 0.f;
  E_RECALC_TYPE m_nZoomMode = E_RECALC_LAST;
};

class ZYCONTROLS_API CSplitterMgr {
  friend class CSplitterGrid;

 public:
  enum E_INSERT_TYPE { E_INSERT_TOP = 0, E_INSERT_BOTTOM = 1, E_INSERT_LEFT = 2, E_INSERT_RIGHT = 3 };
  static UINT sm_uMsgSplitterUpdate;

  CSplitterMgr() = default;
  virtual ~CSplitterMgr();
  CSplitterMgr(const CSplitterMgr&) = delete;
  CSplitterMgr& operator=(const CSplitterMgr&) = delete;

  virtual void Destroy();
  virtual CSplitterGrid* CreateGrid();
  virtual void DestroyGrid(CSplitterGrid* grid);

  // The root for area; null when a root exists, area is null or smaller than the bars.
  CSplitterGrid* Init(RECT* area, HWND parent);
  void UpdateRect(const CRect& area);
  void UpdateRect(CSplitterGrid* grid, RECT* rect);
  int HideGrid(CSplitterGrid* grid, BOOL hide);
  // To be called with every message of the parent window; always 0.
  LRESULT WindowMSG(int, HWND parent, UINT message, WPARAM wParam, LPARAM lParam);
  CSplitterGrid* InsertGrid(CSplitterGrid* grid, CSplitterGrid* target, E_INSERT_TYPE where);
  CSplitterGrid* SplitGrid(CSplitterGrid* grid);
  CSplitterGrid* DeleteGrid(CSplitterGrid* grid);
  void ReleaseRedundancyGrid();
  void InitData(CSplitterGrid* grid);

  CSplitterGrid* GetRootGrid() const { return static_cast<CSplitterGrid*>(m_tree.GetRootNode()); }
  HWND GetParentWnd() const { return m_hParent; }
  void GetRect(RECT* rect) const { if (rect) *rect = m_rcArea; }
  void SetBarColor(COLORREF c) { m_crBar = c; }
  COLORREF GetBarColor() const { return m_crBar; }
  void SetGridColor(COLORREF c) { m_crGrid = c; }
  COLORREF GetGridColor() const { return m_crGrid; }
  int GetBarWidth() const { return m_nBarWidth; }
  int GetBarHeight() const { return m_nBarHeight; }
  int GetMinMargin() const { return 10; }

 protected:
  void SetRootGrid(CSplitterGrid* grid) { m_tree.SetRootNode(grid); }
  void SetParentWnd(HWND wnd) { m_hParent = wnd; }
  void ChildGridChange(CSplitterGrid* grid);
  void GetChildGrid(CSplitterGrid* grid, std::vector<CSplitterGrid*>& out);
  void Traverse(std::vector<CSplitterGrid*>& out, CSplitterGrid* grid);
  void NotifySplitterUpdate(CSplitterGrid* grid);

 private:
  void ClearGrid(CSplitterGrid* grid);
  void Draw(CSplitterGrid* grid);
  void Send(std::vector<CSplitterGrid*>& grids, int hide);
  void ReleaseRedundancy(CSplitterGrid* grid);
  CSplitterGrid* NewGrid();

  CTree m_tree;
  HWND m_hParent = nullptr;
  int m_nBarWidth = 2;
  int m_nBarHeight = 2;
  int m_nReserved1 = 3;
  COLORREF m_crBar = 0;
  COLORREF m_crGrid = 0xEEEEEE;
  int m_nReserved2 = 1;
  int m_bTrackLeave = 0;
  CRect m_rcArea;
};

// The sizing cursor for a bar style (0 up-down, 1 left-right), or the arrow for -1.
ZYCONTROLS_API void SetBarCursor(HWND wnd, int barStyle);

}  // namespace ZYNS
