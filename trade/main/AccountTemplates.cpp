// Dialog templates of the account panels: summary (102), positions (115) with its button bar
// (116), storage (117), funds (120), tips list (128) and risk notice (533).
#include "CustomListCtrl.h"
#include "DialogTemplates.h"
#include "ListBaseDlg.h"
#include "PosiDlg.h"
#include "ScrollPanelDlg.h"
#include "UiKit.h"

void trade_main::AddAccountTemplates() {
  const DWORD vis = WS_CHILD | WS_VISIBLE;
  const DWORD panel = WS_CHILD | DS_SETFONT | DS_CONTROL | WS_CLIPCHILDREN;
  const DWORD list = vis | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED;
  CScrollPanelDlg::RegisterTemplate();  // 118, the storage list's corner panel
  trade_ui::AddTemplateOnce(102, [panel] { return plat::DialogTemplate(panel, 0, 0, 0, 140, 260, "", 9, "宋体"); });
  // one lambda each: a template's registration runs once per lambda type
  auto listPanel = [panel, list] {
    plat::DialogTemplate t(panel, 0, 0, 0, 400, 150, "", 9, "宋体");
    t.add("SysListView32", "", CListBaseDlg::IDC_LIST, list | LVS_SINGLESEL, 0, 0, 400, 150);
    return t;
  };
  trade_ui::AddTemplateOnce(115, [&] { return listPanel(); });
  trade_ui::AddTemplateOnce(117, [&] { return listPanel(); });
  trade_ui::AddTemplateOnce(120, [&] { return listPanel(); });
  trade_ui::AddTemplateOnce(CPosiCtrlDlg::IDD, [vis] {
    plat::DialogTemplate t(WS_CHILD | DS_SETFONT | DS_CONTROL, 0, 0, 0, 166, 12, "", 9, "宋体");
    t.add("Button", "平仓试算", CPosiCtrlDlg::IDC_TRIAL, vis | WS_TABSTOP | BS_PUSHBUTTON, 2, 1, 60, 10)
        .add("Button", "平仓", CPosiCtrlDlg::IDC_CLOSE, vis | WS_TABSTOP | BS_PUSHBUTTON, 64, 1, 40, 10)
        .add("Button", "反手", CPosiCtrlDlg::IDC_REVERSE, vis | WS_TABSTOP | BS_PUSHBUTTON, 106, 1, 40, 10);
    return t;
  });
  trade_ui::AddTemplateOnce(128, [vis, list] {
    plat::DialogTemplate t(WS_CHILD | WS_SYSMENU | DS_SETFONT, 0, 0, 0, 486, 218, "提示信息", 8, "MS Shell Dlg");
    t.add("Button", "全部", 1079, vis | WS_TABSTOP | BS_AUTORADIOBUTTON | WS_GROUP, 6, 8, 32, 10)
        .add("Button", "已读", 1131, vis | BS_AUTORADIOBUTTON, 55, 8, 32, 10)
        .add("Button", "未读", 1132, vis | BS_AUTORADIOBUTTON, 104, 8, 32, 10)
        .add("SysListView32", "", CListBaseDlg::IDC_LIST, list | WS_GROUP, 0, 25, 485, 192);
    return t;
  });
  trade_ui::AddTemplateOnce(533, [vis] {
    plat::DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME, 0, 0, 0, 346, 155,
                           "风险通知", 9, "宋体");
    const DWORD edit = vis | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP;
    t.add("Static", "风险通知标题", 1000, vis, 9, 10, 58, 10)
        .add("Edit", "", 1501, edit, 69, 7, 269, 14)
        .add("Static", "相关交易编码", 1001, vis, 9, 33, 58, 10)
        .add("Edit", "", 1361, edit, 69, 30, 82, 14)
        .add("Static", "客户风险度", 1002, vis, 207, 33, 48, 10)
        .add("Edit", "", 1362, edit, 257, 30, 82, 14)
        .add("Static", "追保金额", 1003, vis, 25, 55, 42, 10)
        .add("Edit", "", 1363, edit, 69, 52, 82, 14)
        .add("Static", "交易日期", 1004, vis, 215, 55, 40, 10)
        .add("Edit", "", 1364, edit, 257, 52, 82, 14)
        .add("Static", "风险通知内容", 1005, vis, 7, 74, 60, 10)
        .add("Edit", "", 1529, vis | WS_BORDER | ES_READONLY | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, 69, 74, 269,
             74);
    return t;
  });
}
