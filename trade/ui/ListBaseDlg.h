// The bases of the trade window's list panels: CListBaseDlg holds list 1100 (a CMulLanListCtl)
// with its column file, theme look, right-click menu and column-settings messages;
// CAutoAdjustScrollCtrlBaseDlg adds a control strip under the list. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afx_menu.h>
#include <plat/afxwin.h>

#include <string>

#include "BaseDialog.h"
#include "CustomListCtrl.h"

class ZYTRADE_API CListBaseDlg : public ZYNS::CBaseDialog {
 public:
  enum : UINT {
    IDC_LIST = 1100,
    ID_SET_COLUMN = 2051,          // the menu item "设置显示列"
    WM_LIST_COLUMNS_CHANGED = 2045,  // a list's column settings changed; wParam the list id
  };
  CListBaseDlg(UINT templateId, CWnd* parent);

  // Look, font and columns of the list, then its bars placed.
  virtual void InitList();
  virtual void AddContextMenuItems(CMenu* menu);
  virtual void ApplyListStyle();
  // Every column and row removed, the columns read from the list's column file, then the rows.
  virtual void LoadListColumns();
  virtual void RefreshList() = 0;
  // Theme font 12 (null when the theme lacks it).
  virtual HFONT GetListFont();
  virtual void ResizeList();

  ZYNS::CMulLanListCtl& GetList() { return m_list; }
  void SetListName(const std::string& name) { m_strListName = name; }
  const std::string& GetListName() const { return m_strListName; }
  void SetListId(int id) { m_nListId = id; }
  int GetListId() const { return m_nListId; }
  void DoUpdateGDI() override;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg LRESULT OnListColumnsChanged(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnRClickList(NMHDR* nm, LRESULT* result);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  ZYNS::CMulLanListCtl m_list;
  std::string m_strListName;
  int m_nListId = 38;
};

class ZYTRADE_API CAutoAdjustScrollCtrlBaseDlg : public CListBaseDlg {
 public:
  CAutoAdjustScrollCtrlBaseDlg(UINT templateId, CWnd* parent) : CListBaseDlg(templateId, parent) {}
  // The list above a band of the horizontal bar's height; the bottom control in that band
  // while the list has no horizontal bar.
  virtual void AdjustScrollCtrl();
  void SetBottomCtrl(CWnd* wnd) { m_pBottomCtrl = wnd; }
  // The list and the band end this far left of the client's right edge.
  void SetRightReserve(int px) { m_nRightReserve = px; }

 protected:
  afx_msg LRESULT OnCornerPlaced(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  CWnd* m_pBottomCtrl = nullptr;
  int m_nRightReserve = 0;
};
