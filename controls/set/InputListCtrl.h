// A report list whose cells are edited in place: a double click opens an edit box or a
// drop-down list over the cell, Enter stores the text and moves to the next cell (appending
// rows at the end), a click elsewhere or a loss of focus stores and closes. UI thread only;
// one editor is open in the process at a time.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/afxcmn_listview.h>
#include <plat/afx_lists.h>

#include "ZYControlsDef.h"

namespace ZYNS {

// A column's editor description, kept in its header item's application value.
struct ZYCONTROLS_API COL_EDIT_INFO {
  int nType = -1;   // 0 edit box, 1 drop-down list, other: not editable
  int nWidth = 0;   // applied to the header when set
  CString strTitle; // applied to the header when set
  int nOrder = 0;   // display position, filled in when read
};

class CInputListCtrl;

// Editors supplied by the owner. CreateEditCtrl makes a child of the list (a CEdit for
// kind 0, a CComboBox for kind 1, else it is refused); DestroyEditCtrl frees one it made.
class IColEditCtrlFactory {
 public:
  virtual void CreateEditCtrl(CInputListCtrl* list, int column, int row, int kind, CWnd** editor, CRect rect,
                              UINT id) = 0;
  virtual void DestroyEditCtrl(CInputListCtrl* list, int column, int row, int kind, CWnd** editor) = 0;

 protected:
  ~IColEditCtrlFactory() = default;
};

class ZYCONTROLS_API CInputListCtrl : public CListCtrl {
  DECLARE_DYNAMIC(CInputListCtrl)

 public:
  enum { EDIT_CTRL_ID = 1001, DROPDOWN_HEIGHT = 200 };
  static UINT sm_uMsgEditCtrlClose;

  CInputListCtrl() = default;
  ~CInputListCtrl() override;

  void SetColEditCtrlFactory(IColEditCtrlFactory* factory) { m_pFactory = factory; }
  // Nothing for a column beyond the header's items.
  void SetColEditInfo(int column, const COL_EDIT_INFO& info);
  // Null for a column beyond the header's items or without description.
  COL_EDIT_INFO* GetColEditInfo(int column);
  void DeleteColEditInfo(int column);
  BOOL DeleteColumn(int column);
  void InitStyle();
  // Row and column (by index, not display order) under a client point.
  BOOL HitTest(CPoint point, int& row, int& column);
  using CListCtrl::HitTest;
  // Selects a row as a click would, with its NM_CLICK to the parent; TRUE when it is the selection mark.
  BOOL ListSelectItem(int row);
  virtual LRESULT DoEditCtrlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  BOOL PreTranslateMessage(MSG* pMsg) override;

  CWnd* GetEditCtrl() const { return m_pEditCtrl; }
  int GetEditRow() const { return m_nRow; }
  int GetEditColumn() const { return m_nCol; }

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL ShowEditCtrl();
  void CloseEditCtrl(BOOL post);
  void SaveEditInput();
  void GetCellRect(int column, int row, CRect& rect);

  afx_msg void OnNMDblclk(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg LRESULT OnEditCtrlClose(WPARAM wParam, LPARAM lParam);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point) { Default(); }
  afx_msg void OnMouseMove(UINT nFlags, CPoint point) { Default(); }
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point) { Default(); }
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  static LRESULT CALLBACK EditCtrlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  CWnd* CreateOwnEditor(int kind, const CRect& rect);
  CWnd* AskFactory(int kind, const CRect& rect);
  // Frees an editor: handed back to the factory that made it, else destroyed and deleted.
  void FreeEditor(CWnd*& editor, bool fromFactory, int kind);
  void AppendRow();
  void FreeAllColEditInfo();

  CWnd* m_pEditCtrl = nullptr;
  int m_nRow = -1;
  int m_nCol = -1;
  IColEditCtrlFactory* m_pFactory = nullptr;
  int m_nNextRow = 0;
  int m_nEditKind = -1;           // the kind the open editor was made for
  bool m_bFactoryEditor = false;  // the open editor came from the factory

  static WNDPROC sm_pfnEditProc;  // the open editor's own procedure
};

}  // namespace ZYNS
