// The normal list: the list canvas made interactive and themed. A click selects a row, a
// double click reports it, a header click sorts (when sorting is on) and reports it, the
// header's resize zones resize columns, and a long press picks up a row (by a fixed cell) or
// a column (by a non-fixed header cell) to drag it elsewhere under a translucent image.
// Columns come from a list record and its field records; cells draw with the field's style,
// else the list's default theme style. UI thread, except OnDragTimer.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "ListCanvas.h"
#include "ListCfg.h"
#include "Timer.h"
#include "ZYControlsDef.h"

namespace ZYNS {

class CNormList;

class ZYCONTROLS_API CNormCellProperty : public CCellProperty {
 public:
  static CNormCellProperty* New() { return new CNormCellProperty; }
  void Delete() override { delete this; }

  st_list_field_cfg_info* m_pFieldCfg = nullptr;  // not owned
  CNormList* m_pList = nullptr;
  int m_nWidth = 100;
};

class ZYCONTROLS_API CNormCell : public CCell {
 public:
  static CNormCell* New() { return new CNormCell; }
  void Delete() override { delete this; }
  void Draw(st_cell_draw& info) override;
  // By the user's collation of the texts (never numerically).
  int Compare(CCell* other) override;
  void SetFieldCfg(st_list_field_cfg_info* field) { m_pFieldCfg = field; }
  st_list_field_cfg_info* GetFieldCfg() const { return m_pFieldCfg; }

 private:
  st_list_field_cfg_info* m_pFieldCfg = nullptr;
};

class ZYCONTROLS_API CNormHeadCell : public CHeadCell {
 public:
  explicit CNormHeadCell(CCellProperty* property) : CHeadCell(property) {}
  static CNormHeadCell* New(CCellProperty* property) { return new CNormHeadCell(property); }
  void Delete() override { delete this; }
  void Draw(st_cell_draw& info) override;
  void SetFieldCfg(st_list_field_cfg_info* field) { m_pFieldCfg = field; }
  st_list_field_cfg_info* GetFieldCfg() const { return m_pFieldCfg; }

 private:
  st_list_field_cfg_info* m_pFieldCfg = nullptr;
};

// Makes normal cells as children of the property's list; null for other properties.
class ZYCONTROLS_API CNormCellFactory : public ICellFactory {
 public:
  virtual ~CNormCellFactory() {}
  CHeadCell* CreateHeadCell(CCellProperty* property) override;
  CCell* CreateDataCell(CCellProperty* property) override;
  void DeleteCell(CCell* cell) override;
};

// Collation of two GBK texts by the user's locale, leaving the process locale alone; byte
// order when the user's locale is not installed. -1, 0 or 1.
ZYCONTROLS_API int CollateText(const char* a, const char* b);

class ZYCONTROLS_API CNormList : public CListCanvas {
 public:
  CNormList(ICellFactory* factory, IListEvent* sink);
  ~CNormList() override;

  void Draw(CDC* pDC) override;
  HWND GetOwnerWnd() const override;
  void InitData() override {}
  int DoMouseMessage(UINT message, CPoint point, LRESULT* result) override;

  virtual void DoClickHeadCol(int col);
  virtual void DoDblclkRow(int row);
  virtual void ChangeColWidth(int col, int width);
  virtual void MoveColOrder(int from, int to);
  virtual void MoveRowOrder(int from, int to) {}

  // Rebuilds the columns from the record and its field records (list_mgr); 1.
  int InitCol(st_list_cfg_info* record);
  void SetSort(BOOL on) { m_bSort = on; }
  BOOL IsSort() const { return m_bSort; }
  st_list_cfg_info* GetListCfg() const { return m_pListCfg; }
  void SetListCfg(st_list_cfg_info* record) { m_pListCfg = record; }

  // The default style (theme records; null while the theme has none).
  const CColorProperty* GetBackColor() const { return m_pBackColor; }
  const CColorProperty* GetHeadBackColor() const { return m_pHeadBackColor; }
  const CColorProperty* GetHeadTextColor() const { return m_pHeadTextColor; }
  const CColorProperty* GetSortArrowColor() const { return m_pSortArrowColor; }
  const CLineProperty* GetHeadLineY() const { return m_pHeadLineY; }
  const CLineProperty* GetHeadLineX() const { return m_pHeadLineX; }
  const CFontProperty* GetHeadFont() const { return m_pHeadFont; }
  const CColorProperty* GetCellBackColor() const { return m_pCellBackColor; }
  const CColorProperty* GetSelBackColor() const { return m_pSelBackColor; }
  const CColorProperty* GetCellTextColor() const { return m_pCellTextColor; }
  const CLineProperty* GetCellLineY() const { return m_pCellLineY; }
  const CLineProperty* GetCellLineX() const { return m_pCellLineX; }
  const CFontProperty* GetCellFont() const { return m_pCellFont; }

  // A drag: the dragged and drop positions (-1 none), the drop line's x or y (-1 none) and
  // the press point's offset from the pressed cell.
  struct st_drag_data {
    int nDrag = -1;
    int nDrop = -1;
    int nMark = -1;
    CSize offset{0, 0};
  };
  const st_drag_data& GetColDrag() const { return m_colDrag; }
  const st_drag_data& GetRowDrag() const { return m_rowDrag; }
  bool IsDragging() const { return m_colDrag.nDrag >= 0 || m_rowDrag.nDrag >= 0; }

  // The long-press loop's thread messages.
  static constexpr UINT kMsgPickUp = WM_USER + 1;
  static constexpr UINT kMsgMoved = WM_USER + 2;
  static constexpr UINT kLongPressMs = 500;

 protected:
  void InitDefaultStyle();
  // The long-press loop (modal, inside the button-down handling).
  void StartDragTimer();
  void StopDragTimer();
  void OnDragTimer(UINT timer_id);
  void InitDrag();
  void ClearDrag();
  void ClearDragData();
  void DrawDragRow(CDC* pDC);
  void DrawDragHeadCol(CDC* pDC);

  const CColorProperty* m_pBackColor = nullptr;
  const CColorProperty* m_pHeadBackColor = nullptr;
  const CColorProperty* m_pHeadTextColor = nullptr;
  const CColorProperty* m_pSortArrowColor = nullptr;
  const CLineProperty* m_pHeadLineY = nullptr;
  const CLineProperty* m_pHeadLineX = nullptr;
  const CFontProperty* m_pHeadFont = nullptr;
  const CColorProperty* m_pCellBackColor = nullptr;
  const CColorProperty* m_pSelBackColor = nullptr;
  const CColorProperty* m_pCellTextColor = nullptr;
  const CLineProperty* m_pCellLineY = nullptr;
  const CLineProperty* m_pCellLineX = nullptr;
  const CFontProperty* m_pCellFont = nullptr;
  st_list_cfg_info* m_pListCfg = nullptr;  // not owned
  BOOL m_bSort = FALSE;
  int m_nPressHeadCol = -1;
  int m_nPressRow = -1;
  st_drag_data m_colDrag;
  st_drag_data m_rowDrag;

 private:
  // Points shared with the timer thread, packed x and y.
  static int64_t Pack(const CPoint& pt) { return (int64_t)(uint32_t)pt.x << 32 | (uint32_t)pt.y; }
  static CPoint Unpack(int64_t v) { return CPoint((int)(int32_t)(v >> 32), (int)(int32_t)(uint32_t)v); }
  void UpdateDrop();
  void SetOwnerCursor(LPCSTR id) const;

  std::atomic<int64_t> m_ptPress;
  std::atomic<int64_t> m_ptCurrent;
  timer<CNormList> m_dragTimer;
};

}  // namespace ZYNS
