// A dialog from a template that places the price field, the trade selectors and the picker by
// class name beside a trade-kind combo, a filter edit and a tips combo box: what a user does
// with them, and pictures in both themes.
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/afxdlg.h>
#include <plat/winuser_dlg.h>

#include <cstring>

#include "CmbProcode.h"
#include "FilterEdit.h"
#include "PriceEdit.h"
#include "TipsCombox.h"
#include "TradeTypeCtrl.h"
#include "inputs_fixture.h"
#include "packed_quote.h"

namespace inputs_test {
namespace {

enum { IDC_PRICE = 2001, IDC_PICKER, IDC_KIND, IDC_KP, IDC_BS, IDC_KIND_COMBO, IDC_FILTER, IDC_TIPS };

std::vector<uint8_t> InputsTemplate() {
  plat::DialogTemplate t(WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 0, 260, 120, "输入控件", 9, "宋体");
  t.add("ComboBox", "", IDC_PICKER, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL,
        8, 8, 70, 14);
  t.add("ScrollEditEx", "", IDC_PRICE, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 86, 8, 70, 14);
  t.add("TradeTypeCtrl", "", IDC_KIND, WS_CHILD | WS_VISIBLE, 8, 30, 150, 14);
  t.add("KPCtrl", "", IDC_KP, WS_CHILD | WS_VISIBLE, 8, 50, 150, 14);
  t.add("BSCtrl", "", IDC_BS, WS_CHILD | WS_VISIBLE, 8, 70, 150, 14);
  t.add("ComboBox", "", IDC_KIND_COMBO, WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 166, 8, 86, 80);
  t.add("Edit", "", IDC_FILTER, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 166, 30, 86, 14);
  t.add("ComboBox", "", IDC_TIPS, WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 166, 50, 86, 80);
  return t.bytes();
}

class CInputsDlg : public CDialog {
 public:
  CScrollEditEx price;
  CCmbProcode picker;
  CMyTradeTypeCtrl kind;
  CMyKPCtrl kp;
  CMyBSCtrl bs;
  CCmbTradeType kindCombo;
  CMyFilterEdit filter;
  CTipsCombox tips;
  std::vector<Notice> seen;

  std::vector<Notice> Of(UINT msg) const { return NoticesOf(seen, msg); }

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    price.SubclassDlgItem(IDC_PRICE, this);
    picker.SubclassDlgItem(IDC_PICKER, this);
    kind.SubclassDlgItem(IDC_KIND, this);
    kp.SubclassDlgItem(IDC_KP, this);
    bs.SubclassDlgItem(IDC_BS, this);
    kindCombo.SubclassDlgItem(IDC_KIND_COMBO, this);
    filter.SubclassDlgItem(IDC_FILTER, this);
    tips.SubclassDlgItem(IDC_TIPS, this);
    price.IniFloat(CNumCommn::MIN_MAX, 2, 0.01, 0, 0, 100000, false);
    picker.InitCtrl(picker.m_hWnd);
    picker.Init(1, MARKET_NONE, false, LOAD_ALL_INST, nullptr, &kp, true);
    picker.Reload(true);
    kindCombo.SetMarketFilter(MARKET_SPOT);
    kindCombo.SetShowEmptyItem(false);
    kindCombo.InitCtrl(kindCombo.m_hWnd);
    kindCombo.SetCurSel(0);
    filter.InitCtrl(filter.m_hWnd);
    filter.SetNumberLimit(13, 2, true);
    tips.InitCtrl(tips.m_hWnd);
    for (const char* t : {"声音一", "系统提示音（默认）", "无"}) tips.AddString(t);
    tips.SetCurSel(1);
    kind.SetTradeFlag(3);
    return TRUE;
  }
  void OnOK() override {}
  void OnCancel() override {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == 0x0300 || message == 2025 || message == 2026 || message == 2027)
      seen.push_back({message, wParam, lParam});
    return CDialog::WindowProc(message, wParam, lParam);
  }
};

class InputsDialog : public InputsFolder {
 protected:
  void SetUp() override {
    InputsFolder::SetUp();
    bytes = InputsTemplate();
    ASSERT_TRUE(dlg.CreateIndirect(reinterpret_cast<LPCDLGTEMPLATE>(bytes.data()), nullptr));
    dlg.ShowWindow(SW_SHOW);
    SetForegroundWindow(dlg.m_hWnd);
    hl::pump();
  }
  void TearDown() override {
    dlg.DestroyWindow();
    hl::pump();
    InputsFolder::TearDown();
  }
  void Click(HWND wnd) {
    POINT c = Centre(wnd);
    hl::click(c.x, c.y);
    hl::pump();
  }
  HWND PickerEdit() {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    GetComboBoxInfo(dlg.picker.m_hWnd, &info);
    return info.hwndItem;
  }
  std::vector<uint8_t> bytes;
  CInputsDlg dlg;
};

TEST_F(InputsDialog, PriceFieldTypedSteppedPastedAndQuoted) {
  const LPARAM self = reinterpret_cast<LPARAM>(&dlg.price);
  dlg.price.SetFocus();
  hl::pump();
  dlg.seen.clear();
  hl::type_text("12.34");
  hl::pump();
  EXPECT_EQ(std::string(dlg.price.GetText()), "12.34");
  std::vector<Notice> n = dlg.Of(0x0300);
  ASSERT_EQ(n.size(), 10u);
  for (size_t i = 0; i < n.size(); ++i) EXPECT_EQ(n[i], (Notice{0x0300, i % 2, self})) << i;
  dlg.seen.clear();
  hl::type_text("5");
  hl::pump();
  EXPECT_EQ(std::string(dlg.price.GetText()), "12.34");
  EXPECT_TRUE(dlg.Of(0x0300).empty());
  RECT spin;
  GetWindowRect(dlg.price.GetSpin().m_hWnd, &spin);
  hl::click((spin.left + spin.right) / 2, spin.bottom - 2);
  hl::pump();
  EXPECT_EQ(std::string(dlg.price.GetText()), "12.33");
  n = dlg.Of(0x0300);
  EXPECT_NE(std::find(n.begin(), n.end(), Notice{0x0300, 1, self}), n.end());
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 6);
  std::memcpy(GlobalLock(h), "12abc", 6);
  GlobalUnlock(h);
  SetClipboardData(CF_TEXT, h);
  CloseClipboard();
  dlg.price.GetEdit().SendMessage(WM_PASTE, 0, 0);
  EXPECT_EQ(std::string(dlg.price.GetText()), "12.00");
  gQuotationMgr.UpdateQuotation(zytrade::MakePacket({{"instID", "Au(T+D)"}, {"ask1", "421.5"}, {"bid1", "421.25"}}));
  dlg.price.SetInstQuotePrice(InsInfo("Au(T+D)"), 1);
  EXPECT_EQ(std::string(dlg.price.GetText()), "421.50");
}

TEST_F(InputsDialog, PickerDrivesTheOpenCloseSelector) {
  EXPECT_EQ(dlg.kindCombo.GetCount(), 2);  // market filter 0: the two spot codes
  // The first favourite, a deferred instrument, was picked at the reload.
  EXPECT_EQ(dlg.picker.GetCurInst(), InsInfo("Ag(T+D)", 1));
  EXPECT_TRUE(dlg.kp.IsWindowVisible());
  EXPECT_EQ(dlg.kp.GetKPFlag(), 0);
  EXPECT_TRUE(IsWindowVisible(dlg.kp.GetButton(0).m_hWnd));
  EXPECT_TRUE(IsWindowVisible(dlg.kp.GetButton(1).m_hWnd));
  EXPECT_FALSE(IsWindowVisible(dlg.kp.GetButton(2).m_hWnd));
  ::SetFocus(PickerEdit());
  hl::pump();
  dlg.picker.SetWindowText("");
  hl::type_text("au");
  hl::pump();
  std::vector<std::string> items;
  for (int i = 0; i < dlg.picker.GetCount(); ++i) {
    CString t;
    dlg.picker.GetLBText(i, t);
    items.push_back(t.GetString());
  }
  EXPECT_EQ(items, (std::vector<std::string>{"Au99.99", "mAu(T+D)", "Au(T+D)", "Au99.95"}));
  hl::capture_window(dlg.m_hWnd, ShotsDir() + "/inputs_dialog_typing.png");
  hl::press(VK_RETURN);  // Au99.99, a spot instrument: the selector hides
  hl::pump();
  EXPECT_EQ(dlg.picker.GetCurInst(), InsInfo("Au99.99", 1));
  EXPECT_FALSE(dlg.kp.IsWindowVisible());
  dlg.picker.SetCurInst(CString("Au(T+D)"));
  dlg.picker.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PICKER, CBN_SELCHANGE), reinterpret_cast<LPARAM>(dlg.picker.m_hWnd));
  hl::pump();
  EXPECT_TRUE(dlg.kp.IsWindowVisible());
  EXPECT_EQ(dlg.kp.GetKPFlag(), 0);
}

TEST_F(InputsDialog, BuySellTipsFilterAndPictures) {
  Click(dlg.bs.GetButton(1).m_hWnd);
  std::vector<Notice> bs = dlg.Of(2025);
  ASSERT_EQ(bs.size(), 1u);
  EXPECT_EQ(bs[0].lParam, 2);
  EXPECT_EQ(dlg.bs.GetButton(1).GetCheck(), 1);
  EXPECT_EQ(GetFocus(), dlg.bs.GetButton(1).m_hWnd);
  dlg.seen.clear();
  dlg.bs.SendMessage(2025, 0, 2);
  hl::pump();
  EXPECT_EQ(dlg.bs.GetBSFlag(), 1);
  EXPECT_TRUE(dlg.Of(2025).empty());
  hl::press(VK_RIGHT);
  hl::pump();
  EXPECT_EQ(GetFocus(), dlg.bs.GetButton(1).m_hWnd);
  EXPECT_EQ(dlg.bs.GetBSFlag(), 1);

  dlg.filter.SetWindowText("12.34");
  dlg.filter.SetSel(5, 5);
  dlg.filter.SendMessage(WM_CHAR, '5', 1);
  EXPECT_EQ(Text(dlg.filter.m_hWnd), "12.34");

  dlg.tips.SendMessage(WM_MOUSEHOVER, 0, MAKELPARAM(5, 5));
  HWND tip = CTipsCombox::GetTipWnd();
  EXPECT_TRUE(IsWindowVisible(tip));
  EXPECT_EQ(Text(tip), "系统提示音（默认）");
  RECT box, t;
  dlg.tips.GetWindowRect(&box);
  GetWindowRect(tip, &t);
  EXPECT_GE(t.top, box.bottom - 2);
  SendMessageA(tip, WM_TIMER, CTipsCombox::TIP_TIMER, 0);

  for (int theme : {1, 0}) {
    SwitchTheme(theme);
    dlg.price.SetText(421.5);
    dlg.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    hl::pump();
    EXPECT_EQ(dlg.price.GetBkgndColor(), Theme(0));
    EXPECT_EQ(dlg.bs.GetBackColor(), Theme(0));
    EXPECT_EQ(WindowPixel(dlg.price.GetEdit().m_hWnd, 2, 2), Theme(0)) << theme;
    ASSERT_TRUE(hl::capture_window(dlg.m_hWnd, ShotsDir() + (theme ? "/inputs_dialog_light.png" : "/inputs_dialog_dark.png")));
  }
}

}  // namespace
}  // namespace inputs_test
