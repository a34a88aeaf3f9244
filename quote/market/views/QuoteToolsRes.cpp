// The quote tools' dialog templates and menus, registered with the module's resources when
// the library loads.
#include <commctrl.h>

#include "MsgDataDlg.h"
#include "QuoteTestDlg.h"

HINSTANCE QuoteToolsModule() { return plat::resource_module_for((const void*)&QuoteToolsModule); }

namespace {

void AddDialog(HMODULE mod, WORD id, const plat::DialogTemplate& t) {
  plat::resource_add(mod, RT_DIALOG, MAKEINTRESOURCEA(id), t.bytes());
}

void AddMenu(HMODULE mod, WORD id, const plat::MenuTemplate& t) {
  plat::resource_add(mod, RT_MENU, MAKEINTRESOURCEA(id), t.bytes());
}

struct Registrar {
  Registrar() {
    HMODULE mod = QuoteToolsModule();
    AddDialog(mod, IDD_QUOTE_TEST,
              plat::DialogTemplate(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
                                   0, 0, 0, 416, 255, "行情测试"));
    AddDialog(mod, IDD_MSG_DATA,
              plat::DialogTemplate(WS_CHILD, WS_EX_ACCEPTFILES, 0, 0, 549, 304, "")
                  .add(WC_LISTVIEWA, "", IDC_MSG_LIST, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT, 7, 7,
                       535, 290));
    AddDialog(mod, IDD_INPUT,
              plat::DialogTemplate(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 215, 48, "输入窗口")
                  .add("Edit", "", IDC_INPUT_EDIT, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 7,
                       201, 14)
                  .add("Button", "确定", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 100, 25, 50, 14)
                  .add("Button", "取消", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 153, 26, 50, 14));
    AddMenu(mod, IDR_QUOTE_TEST_MENU,
            plat::MenuTemplate().popup("数据查看").item("行情数据查看", ID_MSG_DATA_VIEW).end());
    AddMenu(mod, IDR_MSG_DATA_MENU,
            plat::MenuTemplate()
                .popup("消息数据窗口右键菜单")
                .item("分析全部项", ID_ANALYSE_ALL)
                .item("搜索交易码(Ctrl+F、F3)", ID_FIND_TYPE)
                .item("发送到展示", ID_SEND_TO_MAIN)
                .end());
  }
} registrar;

}  // namespace
