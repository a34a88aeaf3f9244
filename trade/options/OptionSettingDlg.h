// The options window: a tree of pages on the left and, in the frame on the right, the one
// option page on screen. Pages are made the first time their id is shown and live until the
// window goes; OK saves every page made, Apply the page on screen. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <map>
#include <string>

#include "BaseDialog.h"
#include "CJTreeCtrl.h"
#include "CustomButton.h"
#include "GroupBox.h"
#include "OptionBaseDlg.h"

class COptionSettingDlg : public ZYNS::CBaseDialog {
 public:
  enum { IDD = 510 };
  enum : UINT { IDC_TREE = 1510, IDC_FRAME = 1511, IDC_APPLY = 1512 };
  enum { kPageCount = 38 };  // ids 0 to 37

  // One row of the page table.
  struct PageRow {
    int id;
    int parent;           // -1: root; -2: no tree item
    int source;           // 0 fixed, 1 section OptionSetting, 2 menu text
    const char* key;      // key of the section, or null for a fixed text
    const char* text;     // default or fixed text
    int privilege;        // 0: none
    const char* list;     // the list name of a column page, or null
  };
  static const PageRow* PageTable();
  static const PageRow* FindRow(int id);
  // The page's template and notification id; 0 for an id without a page.
  static UINT TemplateOf(int id);
  static int NotifyOf(int id);

  explicit COptionSettingDlg(CWnd* pParent = nullptr);
  ~COptionSettingDlg() override;

  // Shows the page of id; 0 when the page on screen refused to be left or no tree item
  // carries the id, else the result of selecting its tree item.
  int ShowPage(int id);

  COptionBaseDlg* GetCurrentPage() const { return m_pCurPage; }
  COptionBaseDlg* GetPage(int id) const;
  const std::map<int, COptionBaseDlg*>& GetPages() const { return m_pages; }
  CCJTreeCtrl& GetTree() { return m_tree; }
  void DoUpdateGDI() override;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg LRESULT OnPageModified(WPARAM, LPARAM);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 protected:
  // Constructs the page object of id (a column page with its list name), or null.
  virtual COptionBaseDlg* NewPage(int id);

 private:
  void BuildTree();
  COptionBaseDlg* CreatePage(int id);
  HTREEITEM FindItem(HTREEITEM from, int id);
  void OnApply();
  void DestroyPages();

  CCJTreeCtrl m_tree;
  ZYNS::CTextBtn m_btnApply, m_btnOK, m_btnCancel;
  ZYNS::CGroupBox m_frame;
  std::map<int, COptionBaseDlg*> m_pages;
  COptionBaseDlg* m_pCurPage = nullptr;
};

namespace trade_options {
// Registers the templates of the options window and its column and favourites pages once.
HMODULE AddOptionWindowTemplates();
}  // namespace trade_options
