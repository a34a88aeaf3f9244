// The dialog templates of the options window and its column page.
#include "OptionSelInstDlg.h"
#include "OptionSettingDlg.h"
#include "SetColumnDlg.h"
#include "UiKit.h"

namespace {

const DWORD kChild = WS_CHILD | WS_VISIBLE;
const DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;

// Stands in an unnamed namespace, so it does not clash with the helper of the same name used for
// the option pages.
void Add(UINT id, const plat::DialogTemplate& t) {
  plat::resource_add(trade_ui::TemplateModule(), RT_DIALOG, MAKEINTRESOURCEA(id), t.bytes());
}

plat::DialogTemplate OptionWindow() {
  using D = COptionSettingDlg;
  // The tree takes x 7 to 118 and the empty group box 129 to 433, marking the area for the pages.
  // The buttons start at 249, below the frame's lower edge at 245.
  plat::DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME, 0, 0, 0, 440, 270, "设置");
  t.add("Button", "", D::IDC_FRAME, kChild | BS_GROUPBOX, 129, 3, 304, 242)
      .add("SysTreeView32", "", D::IDC_TREE,
           kChild | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 7, 7,
           111, 239)
      .add("Button", "确定", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 227, 249, 50, 14)
      .add("Button", "取消", IDCANCEL, kButton, 304, 249, 50, 14)
      .add("Button", "应用", D::IDC_APPLY, kButton, 383, 249, 50, 14);
  return t;
}

plat::DialogTemplate ColumnPage() {
  using D = CSetColumnDlg;
  plat::DialogTemplate t(WS_CHILD | DS_CONTROL | DS_SETFONT | WS_CLIPCHILDREN, 0, 0, 0, 260, 259, "");
  // The list box is owner-drawn but keeps the strings itself, so item texts can still be read from
  // it. LBS_NOINTEGRALHEIGHT holds the height at 200 units instead of cutting it to whole rows.
  // The save and cancel buttons lack WS_VISIBLE and stay hidden until code shows them.
  t.add("ListBox", "", D::IDC_COLUMNS,
        kChild | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY |
            LBS_NOINTEGRALHEIGHT,
        10, 10, 150, 200)
      .add("Button", "上移", D::IDC_UP, kButton, 172, 10, 60, 14)
      .add("Button", "下移", D::IDC_DOWN, kButton, 172, 30, 60, 14)
      .add("Button", "全部选择", D::IDC_SELECT_ALL, kButton, 172, 56, 60, 14)
      .add("Button", "全部不选", D::IDC_SELECT_NONE, kButton, 172, 76, 60, 14)
      .add("Button", "恢复默认", D::IDC_DEFAULT, kButton, 172, 102, 60, 14)
      .add("Button", "保存", D::IDC_SAVE, WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 172, 196, 60, 14)
      .add("Button", "取消", IDCANCEL, WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 172, 214, 60, 14);
  return t;
}

plat::DialogTemplate FavouritesPage() {
  using D = COptionSelInstDlg;
  // Without LVS_SINGLESEL both lists accept several selected rows, so code that moves entries has
  // to expect more than one.
  const DWORD list = kChild | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS;
  // The rightmost controls end at 292, within the 304 units of the window's frame, although the
  // template itself is 338 wide. Widening a list means shifting everything to its right and
  // checking that limit again.
  plat::DialogTemplate t(WS_CHILD | DS_CONTROL | DS_SETFONT | WS_CLIPCHILDREN, 0, 0, 0, 338, 222, "");
  // laid out to fit the options window's frame, into which the page is sized
  t.add("SysListView32", "", D::IDC_LEFT, list, 6, 8, 112, 200)
      .add("Button", ">", D::IDC_ADD, kButton, 124, 80, 24, 14)
      .add("Button", "<", D::IDC_REMOVE, kButton, 124, 104, 24, 14)
      .add("SysListView32", "", D::IDC_RIGHT, list, 154, 8, 112, 200)
      .add("Button", "上移", D::IDC_UP, kButton, 270, 80, 22, 28)
      .add("Button", "下移", D::IDC_DOWN, kButton, 270, 114, 22, 28);
  return t;
}

}  // namespace

// Registers the window, column and favourites templates on the first call only. It must run before
// these dialogs are created; the remaining option pages come from AddOptionTemplates, which puts
// them into the same module.
HMODULE trade_options::AddOptionWindowTemplates() {
  static const bool done = [] {
    Add(COptionSettingDlg::IDD, OptionWindow());
    Add(CSetColumnDlg::IDD, ColumnPage());
    Add(COptionSelInstDlg::IDD, FavouritesPage());
    return true;
  }();
  (void)done;
  return trade_ui::TemplateModule();
}
