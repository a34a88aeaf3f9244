// CDialog with data exchange and the control wrappers, run modally through injected keys.
#include <functional>

#include "msgrec.h"
#include "plat/afxwin.h"

namespace hl = plat::headless;

namespace {

// ID_BUY and ID_SELL must stay adjacent, because CheckRadioButton is given them as a range.
enum { ID_NAME = 201, ID_QTY, ID_PRICE, ID_BUY, ID_SELL, ID_CONFIRM, IDD_ORDER = 500 };

// The order of the controls is the tab order. WS_GROUP on Buy opens the radio group and WS_GROUP
// on Confirm closes it, so the group holds just Buy and Sell.
std::vector<uint8_t> order_template() {
  plat::DialogTemplate t(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER, 0, 0, 0, 180, 110, "下单");
  t.add("Edit", "", ID_NAME, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 10, 8, 100, 13)
      .add("Edit", "", ID_QTY, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 10, 26, 60, 13)
      .add("Edit", "", ID_PRICE, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 80, 26, 60, 13)
      .add("Button", "买入", ID_BUY, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 10, 46, 40, 10)
      .add("Button", "卖出", ID_SELL, WS_VISIBLE | BS_AUTORADIOBUTTON, 60, 46, 40, 10)
      .add("Button", "确认", ID_CONFIRM, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 10, 62, 60, 10)
      .add("Button", "确定", IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 30, 88, 50, 14)
      .add("Button", "取消", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 100, 88, 50, 14);
  return t.bytes();
}

// Order dialog driven from inside: DoModal blocks its caller, so a timer started in OnInitDialog
// calls the test's script on each tick until the dialog ends.
class COrderDlg : public CDialogEx {
 public:
  COrderDlg() : CDialogEx(IDD_ORDER) {}
  CString m_name = "黄金T+D";
  int m_qty = 5;
  double m_price = 385.5;
  // Zero-based position in the radio group: 0 is Buy, 1 is Sell.
  int m_side = 1;
  int m_confirm = 0;
  CEdit m_edName;
  CButton m_btnConfirm;
  int init_calls = 0;
  std::function<void(COrderDlg*)> script;
  // Advanced by the scripts themselves, not by OnTimer.
  int step = 0;

  // One routine serves both directions: members to controls during OnInitDialog, controls to
  // members on OK. A value that fails to convert stops the exchange there and keeps the dialog
  // open.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Control(pDX, ID_NAME, m_edName);
    DDX_Control(pDX, ID_CONFIRM, m_btnConfirm);
    DDX_Text(pDX, ID_NAME, m_name);
    // Must directly follow the DDX_Text for the same control, since a failed check puts the focus
    // on the control exchanged last.
    DDV_MaxChars(pDX, m_name, 12);
    DDX_Text(pDX, ID_QTY, m_qty);
    DDX_Text(pDX, ID_PRICE, m_price);
    // Takes the first button of the group, the one with WS_GROUP, and counts from it.
    DDX_Radio(pDX, ID_BUY, m_side);
    DDX_Check(pDX, ID_CONFIRM, m_confirm);
  }
  BOOL OnInitDialog() override {
    ++init_calls;
    // The base call runs the first data exchange, so the controls are attached and filled before
    // any tick reaches the script.
    CDialogEx::OnInitDialog();
    SetTimer(9, 1, nullptr);
    return TRUE;
  }
  void OnTimer(UINT_PTR id) {
    // The script is empty in the modeless test, and calling an empty std::function would throw.
    if (id == 9 && script) script(this);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COrderDlg, CDialogEx)
  ON_WM_TIMER()
END_MESSAGE_MAP()

HMODULE test_module() { return plat::resource_module_for((const void*)&order_template); }

std::string text_of(CWnd* dlg, int id) {
  char buf[64];
  ::GetDlgItemTextA(dlg->GetSafeHwnd(), id, buf, sizeof buf);
  return buf;
}

}  // namespace

TEST(DlgMfc, DoModalExchangesDataBothWays) {
  plat::resource_add(nullptr, RT_DIALOG, MAKEINTRESOURCEA(IDD_ORDER), order_template());
  COrderDlg dlg;
  dlg.script = [](COrderDlg* d) {
    // Each tick runs one step. Keys injected in step 0 are judged in step 1, after the dialog's
    // loop has had a turn to handle them.
    switch (d->step++) {
      case 0:
        // the members reached the controls
        EXPECT_EQ(text_of(d, ID_NAME), "黄金T+D");
        EXPECT_EQ(text_of(d, ID_QTY), "5");
        EXPECT_EQ(text_of(d, ID_PRICE), "385.5");
        EXPECT_EQ(::IsDlgButtonChecked(d->GetSafeHwnd(), ID_SELL), (UINT)BST_CHECKED);
        EXPECT_TRUE(d->m_edName.GetSafeHwnd());
        EXPECT_EQ(d->m_edName.GetSafeHwnd(), ::GetDlgItem(d->GetSafeHwnd(), ID_NAME));
        // Selects the whole text so that typing replaces the name and does not add to it.
        d->m_edName.SetSel(0, -1);
        hl::type_text("白银");
        hl::press(VK_TAB);  // to the quantity, all selected
        hl::type_text("12");
        hl::press(VK_TAB);
        hl::type_text("4.25");
        // Shift+Tab twice walks back from price through quantity to name, the focus that step 1
        // expects.
        hl::key_down(VK_SHIFT);
        hl::press(VK_TAB);
        hl::press(VK_TAB);
        hl::key_up(VK_SHIFT);
        break;
      case 1:
        EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), ID_NAME);
        d->m_btnConfirm.SetCheck(BST_CHECKED);
        ::CheckRadioButton(d->GetSafeHwnd(), ID_BUY, ID_SELL, ID_BUY);
        // Return presses the default button, OK, which copies the controls into the members and
        // closes the dialog.
        hl::press(VK_RETURN);
        break;
      default:
        // Ends a stuck dialog with a result that fails the IDOK check, so the test cannot hang.
        if (d->step > 100) d->EndDialog(-7);
    }
  };
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.init_calls, 1);
  EXPECT_STREQ((const char*)dlg.m_name, "白银");
  EXPECT_EQ(dlg.m_qty, 12);
  EXPECT_DOUBLE_EQ(dlg.m_price, 4.25);
  EXPECT_EQ(dlg.m_side, 0);
  EXPECT_EQ(dlg.m_confirm, 1);
  EXPECT_FALSE(dlg.GetSafeHwnd() && ::IsWindow(dlg.GetSafeHwnd()));
}

TEST(DlgMfc, InvalidNumberKeepsDialogOpenAndFocusesField) {
  plat::resource_add(nullptr, RT_DIALOG, MAKEINTRESOURCEA(IDD_ORDER), order_template());
  COrderDlg dlg;
  int boxes = 0;
  HWND answered = nullptr;  // the box Return was pressed for (the timer ticks on until it goes)
  dlg.script = [&](COrderDlg* d) {
    ++d->step;
    if (d->step == 1) {
      ::SetDlgItemTextA(d->GetSafeHwnd(), ID_QTY, "12x");
      // Posted, not sent: a sent command would run the message box's modal loop inside this timer
      // call.
      d->PostMessage(WM_COMMAND, IDOK, 0);  // OK: the message box comes up from inside OnOK
    }
    // the box is this dialog's popup (FindWindow would also see other processes' dialogs)
    HWND box = ::GetLastActivePopup(d->GetSafeHwnd());
    // GetLastActivePopup returns the dialog itself when it has no active popup, hence the
    // comparison.
    if (box && box != d->GetSafeHwnd() && ::IsWindowVisible(box)) {
      if (box != answered) {
        answered = box;
        ++boxes;
        hl::press(VK_RETURN);
      }
      return;
    }
    // Waits until the box is gone and the failed exchange has put the focus back on the quantity.
    if (boxes == 1 && d->step > 2 && ::GetDlgCtrlID(::GetFocus()) == ID_QTY) {
      ::SetDlgItemTextA(d->GetSafeHwnd(), ID_QTY, "7");
      // Keeps the retry from running twice. A second message box would raise the count to 3 and
      // fail the check after DoModal.
      boxes = 2;
      d->PostMessage(WM_COMMAND, IDOK, 0);
    }
    if (d->step > 400) d->EndDialog(-7);
  };
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(boxes, 2);
  EXPECT_EQ(dlg.m_qty, 7);
}

TEST(DlgMfc, CancelLeavesMembersAndEscWorks) {
  plat::resource_add(nullptr, RT_DIALOG, MAKEINTRESOURCEA(IDD_ORDER), order_template());
  COrderDlg dlg;
  dlg.script = [](COrderDlg* d) {
    if (d->step++ == 0) {
      ::SetDlgItemTextA(d->GetSafeHwnd(), ID_QTY, "99");
      // Escape arrives as IDCANCEL, which closes without copying the controls back, so the typed
      // 99 is dropped and m_qty stays 5.
      hl::press(VK_ESCAPE);
    }
    if (d->step > 100) d->EndDialog(-7);
  };
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.m_qty, 5);
  (void)test_module;
}

TEST(DlgMfc, ModelessCreateGotoAndDefId) {
  plat::resource_add(nullptr, RT_DIALOG, MAKEINTRESOURCEA(IDD_ORDER), order_template());
  COrderDlg dlg;
  // Create runs OnInitDialog before it returns, so the controls can be read without pumping
  // messages.
  ASSERT_TRUE(dlg.Create(IDD_ORDER));
  EXPECT_EQ(dlg.init_calls, 1);
  EXPECT_EQ(text_of(&dlg, ID_QTY), "5");
  dlg.GotoDlgCtrl(dlg.GetDlgItem(ID_PRICE));
  EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), ID_PRICE);
  dlg.NextDlgCtrl();
  EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), ID_SELL);  // the checked radio is the group's stop
  dlg.PrevDlgCtrl();
  EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), ID_PRICE);
  dlg.SetDefID(IDCANCEL);
  // The low word holds the id; the high word only flags that a default button exists.
  EXPECT_EQ(LOWORD(dlg.GetDefID()), IDCANCEL);
  EXPECT_TRUE(::SendMessageA(::GetDlgItem(dlg.GetSafeHwnd(), IDCANCEL), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
  // A modeless dialog has no modal loop for EndDialog to stop, so the window is destroyed directly
  // while dlg is still alive.
  dlg.DestroyWindow();
}
