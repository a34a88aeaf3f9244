// The template-driven query dialog: condition controls built from a query definition of
// QueryFrame.ini (label and input in pairs, each input bound to a request field), the paged
// query 600200 under the definition's name, a date-range check and fixed presets by query name.
// CModeDialogInfo is the registry entry that makes one such dialog for a query-menu entry.
// UI thread only.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CustomButton.h"
#include "InstMgr.h"
#include "PageQueryDlg.h"
#include "QueryModeMgr.h"
#include "WndInfo.h"

class CModeQueryDlg : public CPageQueryGessDlg {
 public:
  enum : UINT { IDD = 529, IDC_DETAIL = 1010, IDC_FIRST_INPUT = 100 };

  // A created label or input with the definition entry it was made from; owns the window object.
  struct CtrlBinding {
    std::unique_ptr<CWnd> wnd;
    QueryModeItem item;
    ~CtrlBinding();
  };

  CModeQueryDlg(const std::string& queryName, CWnd* parent);
  // Without a query name (no definition); what the registry's generic entry makes.
  explicit CModeQueryDlg(CWnd* parent) : CModeQueryDlg(std::string(), parent) {}
  ~CModeQueryDlg() override;

  // Template 529 in the module's resource table (once).
  static void RegisterTemplate();

  virtual void ModeQueryReserved() {}
  // The detail of a list row; nothing here.
  virtual void ShowDetail(int row) { (void)row; }

  void InitQueryDlg() override;
  bool CheckCondition() override;
  Conditions GetConditions() override;
  std::string GetListName() override;

  // The binding of the field's input (field names as the definition spells them), or null.
  CtrlBinding* FindControl(const std::string& field);
  // The value of the field's input; "" when the field has no control.
  std::string GetFieldValue(const std::string& field);
  // True when the query definition was found.
  bool BuildControls();
  void SetDefaultDates();
  void InitProductCombo(EMarketType market);
  void LinkFeeCodes();
  // The detail button (1010) with the caption, or the "Details" text; once.
  void AddDetailButton(const char* caption);

  const std::vector<std::unique_ptr<CtrlBinding>>& GetBindings() const { return m_vecBindings; }
  ZYNS::CTextBtn& GetDetailButton() { return m_btnDetail; }
  const std::map<HWND, std::pair<std::string, std::string>>& GetLinks() const { return m_mapLinkedCtrl; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnBnClickedDetail();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  // Empties the sub-fee combo and fills it for the fee combo's selected code.
  void FillSubFeeCodes(CWnd* feeCombo);
  void FreeBindings();

  std::map<std::string, CtrlBinding*> m_mapFieldCtrl;
  std::vector<std::unique_ptr<CtrlBinding>> m_vecBindings;
  std::map<HWND, std::pair<std::string, std::string>> m_mapLinkedCtrl;
  ZYNS::CTextBtn m_btnDetail;
};

// One control of a definition entry at (0, 0) with its creation size, child of the dialog; a
// label always gets the static id. Null (and a "sys" error line) for an unknown control type.
CWnd* CreateImpControl(CWnd* dlg, UINT id, const std::string& caption, const std::string& type,
                       const std::string& field);
// The input's value as text by the entry's control type; "" (and a "sys" error line) for an
// unknown type.
std::string GetImpControlValue(const CModeQueryDlg::CtrlBinding& binding);

// The registry entry of a template query: one CModeQueryDlg of the query name, made on the
// first GetWnd.
class CModeDialogInfo : public CDialogWndInfo<CModeQueryDlg> {
 public:
  CModeDialogInfo(int id, const std::string& queryName, CModeQueryDlg* wnd = nullptr)
      : CDialogWndInfo<CModeQueryDlg>(id, CModeQueryDlg::IDD, wnd), m_strQueryName(queryName) {}
  CDialog* GetWnd() override;
  const std::string& GetQueryName() const { return m_strQueryName; }

 protected:
  CModeQueryDlg* Make() override { return new CModeQueryDlg(m_strQueryName, nullptr); }

 private:
  std::string m_strQueryName;
};

// The member bulletin query (803101); a row opens its detail.
class CQueryMemberNoticeDlg : public CModeQueryDlg {
 public:
  explicit CQueryMemberNoticeDlg(CWnd* parent) : CModeQueryDlg("MemberNotice", parent) {}
  void DoQuery() override;
  void OnListDblClk(int index) override { ShowDetail(index); }
  void ShowDetail(int row) override;
  bool HasPaging() override { return false; }
};

// The forced-close order query (306901); each row's values by position.
class CQueryForceCosOrderDlg : public CModeQueryDlg {
 public:
  explicit CQueryForceCosOrderDlg(CWnd* parent);
  void DoQuery() override;
  bool HasPaging() override { return false; }
  const std::map<std::string, int>& GetFieldPositions() const { return m_mapFieldPos; }

 protected:
  std::map<std::string, int> m_mapFieldPos;  // column id -> position in a 306901 row
};
