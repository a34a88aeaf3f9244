/*
 * Builds a test dialog from a template made in memory and ties its buttons to log output and
 * broadcasts. The constructor registers the template, OnInitDialog attaches the control objects,
 * and the message map leads clicks to the handlers. The log counter belongs to the module, so it
 * outlives each dialog.
 */
#include "TestDlg.h"

#include <plat/winuser_dlg.h>

#include <atomic>

#include "BroadcastTestDlg.h"
#include "GlobalMsg.h"
#include "ZYControlsApp.h"
#include "scribex.h"

namespace {
// The function's own address picks the module containing this code, so the template is stored
// there even when that is not the executable.
HMODULE Module() { return plat::resource_module_for(reinterpret_cast<const void*>(&Module)); }

std::atomic<int> g_logCounter{0};

constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
}  // namespace

void CTestDlg::RegisterTemplate() {
  static const bool done = [] {
    plat::DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT, 0, 0, 0, 363, 175, "测试",
                           9, "宋体");
    // three rows of buttons, then the combo boxes and the radio buttons
    const struct {
      WORD id;
      const char* text;
    } buttons[] = {
        {IDC_PRICE_ALERT_ON, "开启价格预警"}, {1022, "停止价格预警"},     {1043, "日志测试"},
        {1054, "更新界面颜色"},               {1058, "更新价格报表颜色"}, {1060, "更新其他列表颜色"},
        {1064, "更新界面字体"},               {1103, "按钮效果测试"},     {1111, "QueryModeDlg"},
        {IDC_DISCONNECTED, "连接断开"},       {IDC_CONNECTED, "连接成功"}, {IDC_BROADCAST, "广播发送"},
        {1126, "执行功能"},                   {IDC_NEWS, "资讯"},         {IDC_PERSONAL, "个人中心"},
    };
    // Five buttons to a row, in dialog units. Index 7 is column 2, row 1, so x is 7 + 2 * 70 = 147
    // and y is 7 + 22 = 29. Fifteen entries fill rows at y 7, 29 and 51; a fourth row at 73 would
    // run into the combo boxes at 80.
    for (size_t i = 0; i < sizeof buttons / sizeof buttons[0]; ++i)
      t.add("Button", buttons[i].text, buttons[i].id, kButton, (short)(7 + (i % 5) * 70), (short)(7 + (i / 5) * 22),
            66, 16);
    t.add("ComboBox", "", IDC_COMBO, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 7, 80, 110,
          80);
    t.add("ComboBox", "", IDC_DATA_COMBO, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 125, 80,
          110, 80);
    // WS_GROUP starts the group and the next button joins it by not having the style, so checking
    // one clears the other.
    t.add("Button", "单选1", IDC_RADIO1, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON | WS_GROUP, 7, 104, 60,
          14);
    t.add("Button", "单选1", IDC_RADIO2, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON, 75, 104, 60, 14);
    plat::resource_add(Module(), RT_DIALOG, MAKEINTRESOURCEA(IDD), t.bytes());
    return true;
  }();
  (void)done;
}

int CTestDlg::LogCounter() { return g_logCounter.load(); }

BEGIN_MESSAGE_MAP(CTestDlg, ZYNS::CBaseDialog)
ON_BN_CLICKED(IDC_PRICE_ALERT_ON, OnBnClickedButton1)
ON_BN_CLICKED(IDC_DISCONNECTED, OnDisconnected)
ON_BN_CLICKED(IDC_CONNECTED, OnConnected)
ON_BN_CLICKED(IDC_BROADCAST, OnBroadcast)
END_MESSAGE_MAP()

CTestDlg::CTestDlg(CWnd* parent) : CBaseDialog(IDD, parent, em_option_esc | em_option_enter) { RegisterTemplate(); }

BOOL CTestDlg::OnInitDialog() {
  // the framework objects first, so that the base skins only the other children
  m_combo.SubclassDlgItem(IDC_COMBO, this);
  m_dataCombo.SubclassDlgItem(IDC_DATA_COMBO, this);
  m_radio1.SubclassDlgItem(IDC_RADIO1, this);
  m_radio2.SubclassDlgItem(IDC_RADIO2, this);
  CBaseDialog::OnInitDialog();
  // Gives the dialog its own taskbar button although it has a parent.
  ModifyStyleEx(0, WS_EX_APPWINDOW);
  m_radio1.InitButton();
  m_radio2.InitButton();
  return TRUE;
}

void CTestDlg::OnBnClickedButton1() {
  (void)m_radio1.GetCheck();  // read, as the price alert would
  // The number runs on from the previous press, also after the dialog was closed and opened again.
  for (int i = 0; i < 10; ++i)
    SXL_LOG("sys", 4, "测试日志%d,line:%d,func:%s", g_logCounter++, 73, "CTestDlg::OnBnClickedButton1");
}

void CTestDlg::OnDisconnected() { ZYNS::clibc_mgr.Broadcast(global_msg::sys_stat_change, 0, 0, false); }

// Differs from OnDisconnected only in the first value, 2 instead of 0.
void CTestDlg::OnConnected() { ZYNS::clibc_mgr.Broadcast(global_msg::sys_stat_change, 2, 0, false); }

void CTestDlg::OnBroadcast() { CBroadcastTestDlg::Open(this); }
