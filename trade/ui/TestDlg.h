// The developer test dialog of the trade window (only with DebugWindow on): log lines, the
// connection-state broadcasts and the broadcast test tool. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include "BaseComboBox.h"
#include "BaseDialog.h"
#include "CustomButton.h"

class CTestDlg : public ZYNS::CBaseDialog {
 public:
  enum : UINT {
    IDD = 122,
    IDC_PRICE_ALERT_ON = 1023,  // "开启价格预警": ten log lines
    IDC_DISCONNECTED = 1024,    // "连接断开": sys_stat_change 0
    IDC_CONNECTED = 1025,       // "连接成功": sys_stat_change 2
    IDC_BROADCAST = 1117,       // "广播发送": the broadcast test tool
    IDC_NEWS = 1170,            // "资讯"
    IDC_PERSONAL = 1173,        // "个人中心"
    IDC_COMBO = 1113,
    IDC_DATA_COMBO = 1115,
    IDC_RADIO1 = 1168,
    IDC_RADIO2 = 1169,
  };
  explicit CTestDlg(CWnd* parent);
  // Template 122 in the module's resource table; once.
  static void RegisterTemplate();
  // The counter of the log lines written so far by the module.
  static int LogCounter();

  ZYNS::CRadioBtn& Radio1() { return m_radio1; }
  ZYNS::CDataComb& DataCombo() { return m_dataCombo; }

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnBnClickedButton1();
  afx_msg void OnDisconnected();
  afx_msg void OnConnected();
  afx_msg void OnBroadcast();
  DECLARE_MESSAGE_MAP()

  CComboBox m_combo;
  ZYNS::CDataComb m_dataCombo;
  ZYNS::CRadioBtn m_radio1;
  ZYNS::CRadioBtn m_radio2;
};
