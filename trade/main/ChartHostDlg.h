// The trade window's chart hosts: empty panels into which the main program puts a quote
// module chart window (get_fenshi_wnd with the request block below), keeping it sized,
// shown and following the traded instrument; and the tick-detail panel, which shows its
// template only. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <string>

#include "BaseDialog.h"
#include "FenShiWndReq.h"
#include "TradeSplitter.h"
#include "ZYTradeDef.h"

// Base of the two chart hosts (template 139, option flags 3); kind and control id by class.
class ZYTRADE_API CChartHostDlg : public ZYNS::CBaseDialog, public CCfgWnd {
 public:
  enum { IDD = 139 };
  enum { em_action_open = 0, em_action_switch = 1 };
  // Codes this long or longer do not fit the block and are not sent.
  enum { em_max_code = 11 };

  CChartHostDlg(int kind, int ctrlId, CWnd* pParent);

  // Asks the main program for the chart of the code (steps in the .cpp); nothing for an empty
  // code, the code already asked for, or one that does not fit.
  void SetInst(const std::string& code, int action);
  // The chart window over the client rectangle, without repainting; nothing without one.
  void MoveCtrl();
  const st_fenshi_wnd_req& GetRequest() const { return m_req; }
  // The chart window when the block holds an existing one, else null.
  HWND GetChartWnd() const;

 protected:
  BOOL OnInitDialog() override;
  void DoPaint(CDC*) override {}
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnUpdateTrade(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  const int m_nKind;
  const int m_nCtrlId;
  st_fenshi_wnd_req m_req;
};

// Child 7: the time-share chart host.
class ZYTRADE_API CFenShiQtDlg : public CChartHostDlg {
 public:
  explicit CFenShiQtDlg(CWnd* pParent) : CChartHostDlg(0, 1001, pParent) {}
};

// Child 45: the K-line chart host.
class ZYTRADE_API CKLineQtDlg : public CChartHostDlg {
 public:
  explicit CKLineQtDlg(CWnd* pParent) : CChartHostDlg(1, 1002, pParent) {}
};

// Child 5: the tick-detail panel (template 104, the static text "明细行情").
class ZYTRADE_API CDetailQtDlg : public ZYNS::CBaseDialog, public CCfgWnd {
 public:
  enum { IDD = 104 };
  explicit CDetailQtDlg(CWnd* pParent);

 protected:
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy) { CBaseDialog::OnSize(nType, cx, cy); }
  afx_msg void OnDestroy() { CBaseDialog::OnDestroy(); }
  DECLARE_MESSAGE_MAP()
};

namespace trade_main {
// Templates 139 and 104 in the module's resource table, once.
ZYTRADE_API void AddChartHostTemplates();
}  // namespace trade_main
