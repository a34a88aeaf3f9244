// The dialog templates of the option pages and the per-instrument stop editor.
#include "ModifyInstStopPLDlg.h"
#include "OptionBaseDlg.h"
#include "OptionEntryFlowDlg.h"
#include "OptionQuotationDlg.h"
#include "OptionStopPLSettingDlg.h"
#include "OptionSystemDlg.h"
#include "OptionTipsAndFeedBackDlg.h"
#include "OptionTradeDlg.h"
#include "UiKit.h"

namespace {

// There is no WS_VISIBLE, so a page is created hidden and its host has to show it. DS_CONTROL
// makes it work as a child of another dialog, with the Tab key moving through its controls.
const DWORD kPage = WS_CHILD | DS_CONTROL | DS_SETFONT | WS_CLIPCHILDREN;
const DWORD kChild = WS_CHILD | WS_VISIBLE;
const DWORD kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
const DWORD kLabel = kChild;
// For a drop-down combo the template height covers the opened list, which is why the combos below
// are 60 or 80 units high; the closed height follows from the font.
const DWORD kList = kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
const DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
const DWORD kGroup = kChild | BS_GROUPBOX;
// This is the usual -1 id of static controls cut to a WORD. Several controls of a page share it,
// so a label that code has to find needs an id of its own, as IDC_LOCK_LABEL has.
const WORD kStatic = 0xFFFF;

// The id has to be the IDD that the dialog class hands to its base constructor, because the
// template is looked up by that number.
void Add(UINT id, const plat::DialogTemplate& t) {
  plat::resource_add(trade_ui::TemplateModule(), RT_DIALOG, MAKEINTRESOURCEA(id), t.bytes());
}

// The order of the rows is only visual. COptionTradeDlg binds the boxes by id through kBoxes,
// which is sorted differently: the IDC_OPPCOV_CONFIRM box is fifth here and eighth there.
plat::DialogTemplate TradePage() {
  using D = COptionTradeDlg;
  plat::DialogTemplate t(kPage, 0, 0, 0, 406, 233, "");
  struct Row {
    UINT id;
    const char* text;
  } rows[] = {{D::IDC_ASK_CONFIRM, "下单前确认"},
              {D::IDC_CANCEL_CONFIRM, "撤单前确认"},
              {D::IDC_MODIFY_CONFIRM, "改单前确认"},
              {D::IDC_COVPOSI_CONFIRM, "平仓、卖出库存确认"},
              {D::IDC_OPPCOV_CONFIRM, "市价反手平仓确认"},
              {D::IDC_POSIOF_CONFIRM, "报单超过现有持仓或者库存提醒"},
              {D::IDC_SHOW_DEFER, "显示延期方式行"},
              {D::IDC_CLICK_UPDATE, "单击持仓、库存在下单面板填入反向信息"},
              {D::IDC_DCLICK_SEND, "双击持仓、库存在下单面板填入反向信息并报单"},
              {D::IDC_PREORDER_CONFIRM, "手动发送预埋单确认"},
              {D::IDC_ASK_PREORDER, "生成本地预埋单提醒"}};
  // Eleven rows in steps of 16 run from 10 to 170 and leave y at 186, so the combo lands at 188
  // and its label at 190. A further row moves both down by itself. The last two rows, at 154 and
  // 170, are hidden by the dialog, which leaves a gap above the combo.
  short y = 10;
  for (const Row& r : rows) {
    t.add("Button", r.text, static_cast<WORD>(r.id), kCheck, 12, y, 250, 10);
    y += 16;
  }
  t.add("Static", "合约代码显示：", kStatic, kLabel, 12, y + 4, 60, 10)
      .add("ComboBox", "", D::IDC_INST_RANGE, kList, 74, y + 2, 90, 60);
  return t;
}

// Rows 5 and 6 must remain the hidden ones, since the dialog hides their sound labels by the
// offsets 5 and 6. The order also has to match kSoundIds, so that label i stands beside combo i.
plat::DialogTemplate TipsPage() {
  using D = COptionTipsAndFeedBackDlg;
  plat::DialogTemplate t(kPage, 0, 0, 0, 339, 239, "");
  struct Row {
    UINT label;
    const char* text;
    UINT popup;  // 0: none
    UINT combo;
    bool hidden;
  } rows[] = {{D::IDC_ORDER_SUCCEED, "下单成功", D::IDC_POPUP_ORDER_SUCCEED, D::IDC_SOUND_ORDER_SUCCEED, false},
              {D::IDC_ORDER_FAIL, "下单失败", D::IDC_POPUP_ORDER_FAIL, D::IDC_SOUND_ORDER_FAIL, false},
              {D::IDC_DEAL_SUCCEED, "挂单成交", D::IDC_POPUP_DEAL_SUCCEED, D::IDC_SOUND_DEAL_SUCCEED, false},
              {D::IDC_CANCEL_SUCCEED, "撤单成功", D::IDC_POPUP_CANCEL_SUCCEED, D::IDC_SOUND_CANCEL_SUCCEED, false},
              {D::IDC_CANCEL_FAIL, "撤单失败", D::IDC_POPUP_CANCEL_FAIL, D::IDC_SOUND_CANCEL_FAIL, false},
              {D::IDC_OPEN_CLOSE_REST, "开盘收盘及小结休息", 0, D::IDC_SOUND_OPEN_CLOSE_REST, true},
              {D::IDC_BEFORE_DEAL, "有持仓的合约交易结束前", 0, D::IDC_SOUND_BEFORE_DEAL, true}};
  // One top per entry of rows, so both arrays and the loop limit change together. Rows are 24
  // units apart inside a group and 38 across a group border: 18, 42 and 66 lie in the frame from 4
  // to 86, 104 and 128 in the one from 90 to 148, 166 and 190 in the one from 152 to 210.
  const short tops[] = {18, 42, 66, 104, 128, 166, 190};
  for (int i = 0; i < 7; ++i) {
    const Row& r = rows[i];
    const short y = tops[i];
    const DWORD vis = r.hidden ? WS_CHILD : kChild;
    t.add("Static", r.text, static_cast<WORD>(r.label), vis, 14, y + 2, 90, 10);
    // A popup id of 0 marks a row without a check box and leaves the space at x 108 free; the lead
    // time edit uses it in the last row.
    if (r.popup) t.add("Button", "弹出提示框", static_cast<WORD>(r.popup), kCheck, 108, y + 1, 64, 10);
    t.add("Static", "声音提示", static_cast<WORD>(D::IDC_SOUND_LABEL_FIRST + i), vis, 176, y + 2, 36, 10)
        .add("ComboBox", "", static_cast<WORD>(r.combo), (r.hidden ? WS_CHILD : kChild) | WS_TABSTOP | WS_VSCROLL |
                                                             CBS_DROPDOWNLIST, 214, y, 112, 80);
  }
  // The edit belongs to the last row, whose top is 190. ScrollEditEx is not a system window class,
  // so it must be registered before the dialog is created, or the creation fails.
  t.add("ScrollEditEx", "", D::IDC_LEAD_TIME, WS_CHILD | WS_TABSTOP, 108, 189, 50, 12)
      .add("Static", "秒", D::IDC_LEAD_UNIT, WS_CHILD, 160, 191, 12, 10);
  // the frames last, below the rows
  t.add("Button", "下单反馈", D::IDC_ORDER_GROUP, kGroup, 6, 4, 327, 82)
      .add("Button", "撤单反馈", D::IDC_CANCEL_GROUP, kGroup, 6, 90, 327, 58)
      .add("Button", "系统", D::IDC_SYSTEM_GROUP, WS_CHILD | BS_GROUPBOX, 6, 152, 327, 58);
  return t;
}

plat::DialogTemplate SystemPage() {
  using D = COptionSystemDlg;
  plat::DialogTemplate t(kPage, 0, 0, 0, 369, 227, "");
  // This label text is a placeholder that COptionSystemDlg::OnInitDialog replaces with the
  // configured one. ES_NUMBER filters typed characters only, not pasted text.
  t.add("Static", "锁屏等待时间", D::IDC_LOCK_LABEL, kLabel, 12, 14, 90, 10)
      .add("Edit", "", D::IDC_LOCK_TIME, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_NUMBER, 104, 12, 40, 12)
      .add("Static", "(0表示不锁屏)", D::IDC_LOCK_NOTE, kLabel, 150, 14, 80, 10);
  return t;
}

plat::DialogTemplate QuotationPage() {
  using D = COptionQuotationDlg;
  plat::DialogTemplate t(kPage, 0, 0, 0, 365, 192, "");
  // Both check boxes and the combo carry ids of their own, while the caption beside the combo
  // shares the common static id because it keeps its template text.
  t.add("Button", "单击填充下单面板", D::IDC_CLICK_UPDATE, kCheck, 12, 10, 200, 10)
      .add("Button", "双击填充下单面板并发送报单", D::IDC_DBCLICK_UPDATE, kCheck, 12, 26, 200, 10)
      .add("Static", "多档行情显示：", kStatic, kLabel, 12, 46, 60, 10)
      .add("ComboBox", "", D::IDC_LEVELS, kList, 74, 44, 80, 60);
  return t;
}

plat::DialogTemplate EntryFlowPage() {
  using D = COptionEntryFlowDlg;
  plat::DialogTemplate t(kPage, 0, 0, 0, 375, 231, "");
  // The two hints differ on purpose of meaning: for partial fills -1 stands for no blinking and 0
  // for endless blinking, whereas for full fills 0 stands for no blinking. The value 0 therefore
  // cannot be treated alike in both fields.
  t.add("Button", "活跃报单角标提示", D::IDC_ACTIVE_ORDER, kCheck, 12, 10, 200, 10)
      .add("Static", "部分成交闪烁时间", kStatic, kLabel, 12, 32, 70, 10)
      .add("ScrollEditEx", "", D::IDC_PART_TIME, kChild | WS_TABSTOP, 84, 30, 50, 12)
      .add("Static", "s", kStatic, kLabel, 138, 32, 8, 10)
      .add("Static", "(-1表示不闪烁，0表示一直闪烁)", kStatic, kLabel, 150, 32, 150, 10)
      .add("Static", "全部成交闪烁时间", kStatic, kLabel, 12, 52, 70, 10)
      .add("ScrollEditEx", "", D::IDC_ALL_TIME, kChild | WS_TABSTOP, 84, 50, 50, 12)
      .add("Static", "s", kStatic, kLabel, 138, 52, 8, 10)
      .add("Static", "(0表示不闪烁)", kStatic, kLabel, 150, 52, 150, 10);
  return t;
}

plat::DialogTemplate StopPage() {
  using D = COptionStopPLSettingDlg;
  // Control ids need to be unique within one dialog only: 1034 is the modify button here and a
  // check box on the trade page. The alias D picks the right set.
  plat::DialogTemplate t(kPage, 0, 0, 0, 332, 237, "");
  // The controls form one running sentence, so their positions depend on each other: the first
  // text ends at 158, the combo spans 160 to 240 and the next word starts at 244. The order of the
  // calls is also the tab order. A template cannot describe list columns or rows, so the dialog
  // has to add them.
  t.add("Static", "以下指定品种或合约开仓委托成交时，将以", D::IDC_SENTENCE1, kLabel, 8, 10, 150, 10)
      .add("ComboBox", "", D::IDC_BASIS, kList, 160, 8, 80, 60)
      .add("Static", "调整", D::IDC_ADJUST, kLabel, 244, 10, 20, 10)
      .add("Static", "指定个价位作为触发价自动生成平仓条件单，平仓报单价为：", D::IDC_SENTENCE2, kLabel, 8, 26, 220, 10)
      .add("ComboBox", "", D::IDC_PRICE_TYPE, kList, 8, 40, 60, 60)
      .add("Static", "调整", kStatic, kLabel, 72, 42, 20, 10)
      .add("ScrollEditEx", "", D::IDC_TICKS, kChild | WS_TABSTOP, 94, 40, 50, 12)
      .add("Static", "个价位", kStatic, kLabel, 148, 42, 30, 10)
      .add("Static", "注：以上设置对所有止盈止损的品种有效", kStatic, kLabel, 8, 58, 300, 10)
      .add("Static",
           "调整价位提示：1个调整价位对应该品种的价格最小变动单位。如，白银延期的\n1个调整价位为1元，黄金延期的1个调整价位为0.01元。",
           kStatic, kLabel, 8, 72, 316, 20)
      .add("Button", "使用服务器条件单止损止盈（若选择此项，追踪止损设置将失效）", D::IDC_SERVER, kCheck, 8, 96, 300, 10)
      .add("SysListView32", "", D::IDC_LIST, kChild | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL,
           8, 110, 260, 120)
      .add("Button", "增加", D::IDC_ADD, kButton, 276, 110, 50, 14)
      .add("Button", "修改", D::IDC_MODIFY, kButton, 276, 130, 50, 14)
      .add("Button", "删除", D::IDC_DELETE, kButton, 276, 150, 50, 14);
  return t;
}

plat::DialogTemplate StopEditor() {
  using D = CModifyInstStopPLDlg;
  // Unlike the pages this is a popup with its own caption and frame, meant to run modally instead
  // of being embedded.
  const DWORD modal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  plat::DialogTemplate t(modal, 0, 0, 0, 207, 113, "添加品种止盈止损");
  // The edits follow the cell order of the settings list: stop-loss, stop-profit, trailing. The
  // trailing label alone has its own id, so code can address it. IDOK and IDCANCEL let Enter and
  // Esc reach the standard dialog handlers.
  t.add("Static", "合约", kStatic, kLabel, 14, 12, 70, 10)
      .add("ComboBox", "", D::IDC_INST, kList, 88, 10, 100, 80)
      .add("Static", "止损调整价位", kStatic, kLabel, 14, 30, 70, 10)
      .add("ScrollEditEx", "", D::IDC_STOP_LOSS, kChild | WS_TABSTOP, 88, 28, 100, 12)
      .add("Static", "止盈调整价位", kStatic, kLabel, 14, 48, 70, 10)
      .add("ScrollEditEx", "", D::IDC_STOP_PROFIT, kChild | WS_TABSTOP, 88, 46, 100, 12)
      .add("Static", "追踪止损调整价位", D::IDC_TRAILING_LABEL, kLabel, 14, 66, 70, 10)
      .add("ScrollEditEx", "", D::IDC_TRAILING, kChild | WS_TABSTOP, 88, 64, 100, 12)
      .add("Button", "确定", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 46, 90, 50, 14)
      .add("Button", "取消", IDCANCEL, kButton, 110, 90, 50, 14);
  return t;
}

}  // namespace

// Has to run before one of these dialogs is created, since their templates do not exist in the
// module until then. Callers can use the returned module for the lookup.
HMODULE trade_options::AddOptionTemplates() {
  // The initializer of a local static runs once, even with concurrent first calls, so repeated
  // calls register nothing twice and just return the module.
  static const bool done = [] {
    Add(CModifyInstStopPLDlg::IDD, StopEditor());
    Add(COptionTradeDlg::IDD, TradePage());
    Add(COptionTipsAndFeedBackDlg::IDD, TipsPage());
    Add(COptionSystemDlg::IDD, SystemPage());
    Add(COptionStopPLSettingDlg::IDD, StopPage());
    Add(COptionQuotationDlg::IDD, QuotationPage());
    Add(COptionEntryFlowDlg::IDD, EntryFlowPage());
    return true;
  }();
  (void)done;
  return trade_ui::TemplateModule();
}
