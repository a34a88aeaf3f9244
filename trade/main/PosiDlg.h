// The positions list of the trade main window (child 8, template 115): one row per open side of
// the account cache's deferred and forward positions; closing, reversing and the close trial
// from the button bar in the list's corner (template 116). UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <map>
#include <string>
#include <vector>

#include "CustomInfo.h"
#include "GuiColorButton.h"
#include "InsInfo.h"
#include "ListBaseDlg.h"
#include "TradeSplitter.h"
#include "TradeType.h"
#include "ZYTradeDef.h"

// The item data of a positions row: the instrument and the side (1 long, 0 short).
struct PosiRowKey {
  InsInfo insInfo;
  unsigned char bLong = 1;
};

ZYTRADE_API void DeletePosiRowKey(DWORD_PTR data);

class CPosiDlg;

// The button bar: close trial (1106), close (1105) and reverse (1104), each sending its message
// (2033, 2034, 2035) to the target.
class ZYTRADE_API CPosiCtrlDlg : public ZYNS::CBaseDialog {
 public:
  enum { IDD = 116 };
  enum : UINT { IDC_TRIAL = 1106, IDC_CLOSE = 1105, IDC_REVERSE = 1104 };
  enum { em_btn_width = 60, em_margin = 5, em_trial_extra = 30, em_trial_extra_en = 50 };

  explicit CPosiCtrlDlg(CWnd* pParent);
  void SetTarget(CWnd* target) { m_pTarget = target; }
  CWnd* GetTarget() const { return m_pTarget; }
  bool IsTrialShown() const { return m_bShowTrial; }
  CListToolbarBtn& GetButton(UINT id);
  void SetLanguage() override;
  // The buttons' rectangles in the order 1106 (empty when hidden), 1105, 1104.
  static std::vector<CRect> LayoutButtons(const CRect& client, bool trial, bool chinese);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  void Layout();

  CListToolbarBtn m_btnTrial, m_btnClose, m_btnReverse;
  CWnd* m_pTarget = nullptr;
  bool m_bShowTrial = true;
};

class ZYTRADE_API CPosiDlg : public CAutoAdjustScrollCtrlBaseDlg, public CCfgWnd {
  DECLARE_DYNAMIC(CPosiDlg)

 public:
  enum { IDD = 115 };
  enum : UINT {
    WM_POSI_TRIAL = 2033,
    WM_POSI_CLOSE = 2034,
    WM_POSI_REVERSE = 2035,
    ID_MENU_REFRESH = 2036,
    COLUMN_PAGE = 12,
  };
  enum { em_corner_width = 250 };

  explicit CPosiDlg(CWnd* pParent);

  void AddContextMenuItems(CMenu* menu) override;
  // Every row deleted, then UpdateRows.
  void RefreshList() override;
  // Stale rows removed, then each side of the deferred and then the forward map.
  void UpdateRows();
  void UpdateRow(const PosiSide& side, bool isLong);
  void FillRowCells(int row, const PosiSide& side);
  // false for a row without a key or a position the cache no longer holds.
  bool GetOrderFromRow(int row, OrderCommon& order);
  void ClosePosition(int row);
  void ShowOrderResultTip(const OrderCommon& order, const std::string& msg, int result);
  static std::string GetNoPriceText(int direction);
  // The posi_pl cells rewritten from the cache (change_surplus).
  void UpdateSurplus();
  // Close trial, close and reverse of the selection mark.
  void Trial();
  void CloseSelected();
  void Reverse();
  // Click and double click handling of a row index.
  void OnRowClick(int row, bool dbl);

  PosiRowKey* GetRowKey(int row);
  CPosiCtrlDlg& GetCtrlBar() { return m_ctrlDlg; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg LRESULT OnUpdatePosi(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnChangeSurplus(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTrialMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCloseMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnReverseMsg(WPARAM wParam, LPARAM lParam);
  afx_msg void OnClickList(NMHDR* nm, LRESULT* result);
  afx_msg void OnDblClkList(NMHDR* nm, LRESULT* result);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  // A confirmation whose not-remind-again state is written back to the setting; true for OK.
  static bool Confirm(const char* setting, const std::string& caption, const std::string& text);
  int FindRow(const InsInfo& ins, bool isLong, int* lastOfInst);

  CPosiCtrlDlg m_ctrlDlg;
  bool m_bSubscribed = false;
  // The last P/L text made per instrument code and side (0 long, 1 short) with the value and
  // price tick it was made of: an unchanged figure is not formatted again.
  struct PlText {
    double value = 0, tick = 0;
    std::string text;
    bool made = false;
  };
  std::map<std::string, PlText[2]> m_plTexts;
  // The code, trimmed side and P/L texts of each row as last read or written, good while the
  // list's content stamp and columns are the ones noted with them.
  struct SeenRow {
    std::string code, side, pl;
  };
  std::vector<SeenRow> m_seenRows;
  unsigned m_seenStamp = 0;
  int m_seenColumns[3] = {-1, -1, -1};
  bool m_bSeen = false;
};

namespace trade_main {
// Templates 102, 115 to 117, 120, 128 and 533 of the account panels, once.
ZYTRADE_API void AddAccountTemplates();
// The Tips text of key, else def.
std::string AccountTips(const char* key, const char* def);
// A warning box over the trade main window.
void AccountWarn(const std::string& text);
}  // namespace trade_main
