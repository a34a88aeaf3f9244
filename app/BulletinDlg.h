// The bulletin dialogs: the list (template 131) of the last list reply, with a query and a view
// button on layout 8, and the content dialog (template 132) that shows one bulletin through
// setting\bulletin_template.dat in the web-browser control. Modal, UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include "Explorer1.h"
#include "ListCanvas.h"
#include "PrimitiveHandle.h"

namespace ZYNS {
class CLayoutCfgInfo;
class CNormListView;
}  // namespace ZYNS
class CBulletinMgr;

// A dialog whose content is a tree of windowless elements placed by a layout (null until a
// derived dialog sets it).
class CClientBaseDlg : public CDialog, public ZYNS::CPrimitiveHandle {
 public:
  CClientBaseDlg(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

  const CRect& DoGetRect() override;
  void DoSetRect(const CRect& rect) override;
  int DoRecalcSize(CSize& size) override;
  int DoIsShow() override;
  // Re-lays out the layout, then invalidates the window without erasing.
  void UpdateRect() override;
  HWND GetWnd() override { return m_hWnd; }

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

  ZYNS::CLayoutCfgInfo* m_pLayout = nullptr;
  CRect m_rcClient{0, 0, 0, 0};
};

class CBulletinDlg : public CClientBaseDlg, public ZYNS::IListEvent {
 public:
  enum : UINT { IDD = 131 };
  enum { kLayout = 8, kListCfg = 1, BTN_QUERY = 0, BTN_VIEW = 1 };
  enum { MODE_ALL = 0, MODE_UNREAD = 1 };

  CBulletinDlg(CWnd* parent, CBulletinMgr* mgr, int mode);
  ~CBulletinDlg() override;
  static void RegisterTemplate();

  int DoIsShow() override { return ::IsWindow(m_hWnd) ? 1 : 0; }
  void DoListDblclkRow(ZYNS::CListCanvas* list, int row) override;

  // Rows of the manager's last reply (in mode 1 only the unread ones).
  void FillList();
  // The detail query of the row's bulletin, its content dialog, then the unread-to-read move.
  void OpenRow(int row);
  ZYNS::CNormListView* GetListView() const { return m_pListView; }
  int GetMode() const { return m_nMode; }

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnDestroy();
  afx_msg LRESULT OnButtonClick(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  void InitElements();
  void OnQuery();
  void OnView();

 private:
  ZYNS::CNormListView* m_pListView = nullptr;
  CBulletinMgr* m_pMgr;
  int m_nMode;
  DWORD_PTR m_nNextRowKey = 1;
};

class CBulletinContentDlg : public CDialog {
 public:
  enum : UINT { IDD = 132, IDC_EXPLORER = 2220 };

  explicit CBulletinContentDlg(CWnd* parent = nullptr);
  static void RegisterTemplate();

  CString m_strTitle;
  CString m_strDate;
  CString m_strContent;

  // The page written for the last bulletin shown (cache\bulletin.html).
  static CString PagePath();
  // The template with every "%title%", "%date%" and "%content%" replaced, in this order.
  static CString FillTemplate(const CString& tmpl, const CString& title, const CString& date, const CString& content);
  CExplorer1& GetExplorer() { return m_explorer; }

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

  // Writes the page and navigates to it; false after its message box.
  bool BuildPage();

 private:
  CExplorer1 m_explorer;
};
