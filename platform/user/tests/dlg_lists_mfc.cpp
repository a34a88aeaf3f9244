// The MFC list and combo box wrappers: owner-draw virtuals through reflection, the check
// list box, list/combo data exchange and PreTranslateMessage in modal and modeless dialogs.

#include <functional>

#include "msgrec.h"
#include "plat/afxwin.h"

namespace hl = plat::headless;

namespace {

// MFC code reaches the running program through a global CWinApp, so this object has to exist
// before a dialog is created. The modeless test also depends on it, because there the
// application's pump offers each key to PreTranslateMessage.
CWinApp g_app("列表测试");

// Control IDs count up from 401, which makes ID_LB 406 and ID_EDIT 407, and dialog IDs restart at
// 600. A name inserted in the middle shifts the ones after it.
enum { ID_CHECKS = 401, ID_ODLIST, ID_ODCOMBO, ID_IDX, ID_STR, ID_LB, ID_EDIT, IDD_LISTS = 600, IDD_KEYS };

// The order of the add calls is also the tab order: the edit comes right before the OK button,
// which the modeless Tab test counts on. ID_ODLIST has no LBS_HASSTRINGS, so its items hold just
// the value given to AddString, and LBS_SORT then has to order them through CompareItem.
std::vector<uint8_t> lists_template() {
  plat::DialogTemplate t(WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME, 0, 20, 20, 260, 130, "清单");
  t.add("ListBox", "", ID_CHECKS,
        WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
            LBS_NOINTEGRALHEIGHT,
        8, 8, 80, 60)
      .add("ListBox", "", ID_ODLIST, WS_VISIBLE | WS_TABSTOP | WS_BORDER | LBS_OWNERDRAWVARIABLE | LBS_SORT, 96, 8, 60,
           60)
      .add("ComboBox", "", ID_ODCOMBO, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
           164, 8, 80, 60)
      .add("ComboBox", "", ID_IDX, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 164, 30, 80, 60)
      .add("ComboBox", "", ID_STR, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, 164, 50, 80, 60)
      .add("ListBox", "", ID_LB, WS_VISIBLE | WS_TABSTOP | WS_BORDER | LBS_NOTIFY, 96, 74, 60, 40)
      .add("Edit", "", ID_EDIT, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 8, 74, 80, 12)
      .add("Button", "确定", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 164, 110, 40, 14)
      .add("Button", "取消", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 210, 110, 40, 14);
  return t.bytes();
}

// An owner-drawn list box counting what reflection brings it.
class CCountList : public CListBox {
 public:
  // Counts run for the life of the dialog object and are not reset, so a test has to read them
  // before doing something else that would raise them.
  int draws = 0, measures = 0, compares = 0, deletes = 0;
  std::vector<UINT> draw_states;
  void DrawItem(LPDRAWITEMSTRUCT d) override {
    ++draws;
    draw_states.push_back(d->itemState);
    ::FillRect(d->hDC, &d->rcItem, ::GetSysColorBrush((d->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  }
  // Without strings, itemData is the value given to AddString, so adding 30 asks for a height of
  // 12 + 30 = 42. The list is LBS_OWNERDRAWVARIABLE, hence one call for each item instead of one
  // for the whole list.
  void MeasureItem(LPMEASUREITEMSTRUCT m) override {
    ++measures;
    m->itemHeight = 12 + (UINT)m->itemData;
  }
  // Compares instead of subtracting, because itemData is unsigned and pointer-sized and a
  // difference would not fit the int result. For 10 against 30 it returns -1, which puts 10 first.
  int CompareItem(LPCOMPAREITEMSTRUCT c) override {
    ++compares;
    return c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0;
  }
  // Items carry plain numbers, so there is nothing to free here and counting is enough.
  void DeleteItem(LPDELETEITEMSTRUCT) override { ++deletes; }
};

// Keeps whole structures instead of a count, since the test tells the closed face from the items
// of the dropped list by itemState and itemID. The copied hDC is good only during the call; later
// reads must keep to the plain fields.
class CCountCombo : public CComboBox {
 public:
  std::vector<DRAWITEMSTRUCT> draws;
  void DrawItem(LPDRAWITEMSTRUCT d) override {
    draws.push_back(*d);
    ::FillRect(d->hDC, &d->rcItem, ::GetSysColorBrush(COLOR_WINDOW));
  }
};

// Serves both ways of opening a dialog: tests call Create and drive the controls directly, or set
// a script and call DoModal, where timer ticks do the driving from inside the modal loop.
class CListsDlg : public CDialog {
 public:
  CListsDlg() : CDialog(IDD_LISTS) {}
  // The three wrapper members have no window until DDX_Control attaches them during the first data
  // exchange, so they are usable only after Create or from the script.
  CCheckListBox m_checks;
  CCountList m_odlist;
  CCountCombo m_odcombo;
  // Starting values that the first exchange can find in the lists: index 2 is "mAu(T+D)", while
  // m_str and m_lb each name the entry at index 1.
  int m_idx = 2;
  CString m_str = "Ag(T+D)";
  CString m_lb = "白银";
  int chk_changes = 0;
  // Has to be set before the dialog is opened, because OnInitDialog looks at it once to decide
  // whether to start the timer.
  std::function<void(CListsDlg*)> script;
  int step = 0;

  // Runs in both directions: members to controls when the dialog opens, controls to members on OK
  // or UpdateData(TRUE). DDX_Control attaches on the first pass, and the last three lines need the
  // lists to be filled already.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Control(pDX, ID_CHECKS, m_checks);
    DDX_Control(pDX, ID_ODLIST, m_odlist);
    DDX_Control(pDX, ID_ODCOMBO, m_odcombo);
    DDX_CBIndex(pDX, ID_IDX, m_idx);
    DDX_CBString(pDX, ID_STR, m_str);
    DDX_LBString(pDX, ID_LB, m_lb);
  }
  BOOL OnInitDialog() override {
    for (const char* s : {"Au(T+D)", "Ag(T+D)", "mAu(T+D)", "Au99.99"}) {
      ::SendDlgItemMessageA(m_hWnd, ID_IDX, CB_ADDSTRING, 0, (LPARAM)s);
      ::SendDlgItemMessageA(m_hWnd, ID_STR, CB_ADDSTRING, 0, (LPARAM)s);
    }
    for (const char* s : {"黄金", "白银", "铂金"}) ::SendDlgItemMessageA(m_hWnd, ID_LB, LB_ADDSTRING, 0, (LPARAM)s);
    // The base call performs the first data exchange, so it must follow the filling loops. With
    // empty lists, index 2 and the two strings would find nothing to select.
    CDialog::OnInitDialog();
    if (script) SetTimer(9, 1, nullptr);
    return TRUE;
  }
  // The timer is not stopped, so the script runs again on each tick until the dialog closes and
  // has to keep its own place in step.
  void OnTimer(UINT_PTR id) {
    if (id == 9 && script) script(this);
  }
  void OnCheckChange() { ++chk_changes; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CListsDlg, CDialog)
  ON_WM_TIMER()
  ON_CONTROL(CLBN_CHKCHANGE, ID_CHECKS, OnCheckChange)
END_MESSAGE_MAP()

void add_template() { plat::resource_add(nullptr, RT_DIALOG, MAKEINTRESOURCEA(IDD_LISTS), lists_template()); }

// Gives the screen point dx pixels from the left edge of item i, halfway down its row. Injected
// clicks use screen coordinates while GetItemRect answers in client ones. In the tests a dx of 7
// lands on the check box and 50 on the text.
POINT item_point(CListBox& lb, int i, int dx) {
  RECT r;
  lb.GetItemRect(i, &r);
  POINT p{r.left + dx, (r.top + r.bottom) / 2};
  ::ClientToScreen(lb.GetSafeHwnd(), &p);
  return p;
}

}  // namespace

TEST(ListsMfc, CheckListBoxTogglesByClickOnTheBoxAndSpace) {
  add_template();
  CListsDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_LISTS));
  CCheckListBox& c = dlg.m_checks;
  for (const char* s : {"成交回报", "委托回报", "持仓变化", "资金变化"}) c.AddString(s);
  EXPECT_GE(c.GetItemHeight(0), 15);  // room for the box
  hl::pump();
  // a click on the box toggles it and tells the parent; a click on the text only selects
  POINT box = item_point(c, 1, 7);
  hl::click(box.x, box.y);
  hl::pump();
  EXPECT_EQ(c.GetCheck(1), 1);
  EXPECT_EQ(dlg.chk_changes, 1);
  EXPECT_EQ(c.GetCurSel(), 1);
  POINT text = item_point(c, 2, 50);
  // Moves the selection to item 2, which is the item the Space presses below act on.
  hl::click(text.x, text.y);
  hl::pump();
  EXPECT_EQ(c.GetCheck(2), 0);
  EXPECT_EQ(c.GetCurSel(), 2);
  EXPECT_EQ(dlg.chk_changes, 1);
  // Space toggles the selected item
  hl::press(VK_SPACE);
  hl::pump();
  EXPECT_EQ(c.GetCheck(2), 1);
  EXPECT_EQ(dlg.chk_changes, 2);
  hl::press(VK_SPACE);
  hl::pump();
  EXPECT_EQ(c.GetCheck(2), 0);
  // three states cycle; a disabled item takes no click
  c.SetCheckStyle(BS_AUTO3STATE);
  // The second Space left the item at 0, so three more presses pass through 1 and 2 and come back
  // to 0.
  for (int want : {1, 2, 0}) {
    hl::press(VK_SPACE);
    hl::pump();
    EXPECT_EQ(c.GetCheck(2), want);
  }
  // A disabled item refuses the selection as well as the check, which is why the current selection
  // is still 2 after the click.
  c.Enable(3, FALSE);
  EXPECT_FALSE(c.IsEnabled(3));
  POINT box3 = item_point(c, 3, 7);
  hl::click(box3.x, box3.y);
  hl::pump();
  EXPECT_EQ(c.GetCheck(3), 0);
  EXPECT_EQ(c.GetCurSel(), 2);
  // checks follow their items through inserts and deletes
  c.SetCheck(0, 1);
  // The checks were 1, 1, 0, 0 with the last item disabled. Inserting at the top gives 0, 1, 1, 0,
  // 0, and deleting index 1 gives 0, 1, 0, 0, which brings the disabled item back to index 3.
  c.InsertString(0, "新增");
  EXPECT_EQ(c.GetCheck(0), 0);
  EXPECT_EQ(c.GetCheck(1), 1);
  EXPECT_EQ(c.GetCheck(2), 1);
  c.DeleteString(1);
  EXPECT_EQ(c.GetCheck(0), 0);
  EXPECT_EQ(c.GetCheck(1), 1);
  EXPECT_FALSE(c.IsEnabled(3));
  // An index past the end reads as unchecked instead of as an error.
  EXPECT_EQ(c.GetCheck(99), 0);
  c.SetCheckStyle(BS_AUTOCHECKBOX);
  c.SetCheck(2, 2);  // no third state for a two-state box
  EXPECT_EQ(c.GetCheck(2), 1);
  hl::pump();
  EXPECT_TRUE(hl::capture_window(dlg.GetSafeHwnd(), shots_dir() + "/lists_mfc_checklist.png"));
  // the box is drawn: dark pixels of the check mark inside the box of a checked item
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(hl::window_pixels(c.GetSafeHwnd(), &px, &w, &h));
  RECT ir;
  c.GetItemRect(1, &ir);
  RECT wr;
  ::GetWindowRect(c.GetSafeHwnd(), &wr);
  POINT o{0, 0};
  ::ClientToScreen(c.GetSafeHwnd(), &o);
  int dark = 0;
  for (int y = ir.top; y < ir.bottom; ++y)
    for (int x = 2; x < 14; ++x) {
      // Item rectangles are relative to the client area, but the pixel array starts at the
      // window's outer corner. Adding the offset of the client origin bridges the border: with a
      // border of 1, client point (2, 0) is column 3 of row 1.
      uint32_t p = px[(size_t)(y + o.y - wr.top) * w + (x + o.x - wr.left)];
      dark += ((p >> 16) & 0xFF) < 60 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60;
    }
  EXPECT_GT(dark, 5);
  c.ResetContent();
  EXPECT_EQ(c.GetCheck(0), 0);
  dlg.DestroyWindow();
}

TEST(ListsMfc, OwnerDrawVirtualsThroughReflection) {
  add_template();
  CListsDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_LISTS));
  CCountList& l = dlg.m_odlist;
  // no strings, sorted: CompareItem orders them, MeasureItem sizes each
  for (DWORD_PTR d : {30u, 10u, 20u}) l.AddString((LPCTSTR)d);
  EXPECT_GT(l.compares, 0);
  EXPECT_EQ(l.measures, 3);
  // The values went in as 30, 10, 20 and must come out as 10, 20, 30, with heights of 22, 32 and
  // 42. Each height therefore moved together with its item.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(l.GetItemData(i), (DWORD_PTR)(10 * (i + 1)));
    EXPECT_EQ(l.GetItemHeight(i), 12 + 10 * (i + 1));
  }
  l.SetCurSel(1);
  ::UpdateWindow(dlg.GetSafeHwnd());
  hl::pump();
  // A lower bound only, since a repaint may draw an item more than once.
  EXPECT_GE(l.draws, 3);
  bool selected = false;
  for (UINT s : l.draw_states) selected |= (s & ODS_SELECTED) != 0;
  EXPECT_TRUE(selected);
  l.DeleteString(0);
  EXPECT_EQ(l.deletes, 1);
  // the owner-drawn combo box draws its face through CComboBox::DrawItem
  CCountCombo& cb = dlg.m_odcombo;
  cb.AddString("伦敦金");
  cb.AddString("伦敦银");
  cb.SetCurSel(1);
  // Forgets the draws caused by adding and selecting, so that what follows comes from the
  // requested repaint.
  cb.draws.clear();
  cb.Invalidate();
  hl::pump();
  ASSERT_FALSE(cb.draws.empty());
  EXPECT_EQ(cb.draws.back().CtlType, (UINT)ODT_COMBOBOX);
  EXPECT_EQ(cb.draws.back().hwndItem, cb.GetSafeHwnd());
  EXPECT_EQ(cb.draws.back().itemID, 1u);
  EXPECT_TRUE(cb.draws.back().itemState & ODS_COMBOBOXEDIT);
  // and its dropped list's items too, with the combo box as the item window
  cb.draws.clear();
  cb.ShowDropDown(TRUE);
  hl::pump();
  bool list_item = false;
  // Item 1 is the selected one, so a draw of item 0 without ODS_COMBOBOXEDIT can come only from
  // the dropped list and not from the face.
  for (auto& d : cb.draws) list_item |= !(d.itemState & ODS_COMBOBOXEDIT) && d.itemID == 0;
  EXPECT_TRUE(list_item);
  cb.ShowDropDown(FALSE);
  CString t;
  cb.GetLBText(0, t);
  EXPECT_STREQ((const char*)t, "伦敦金");
  // Lengths count bytes: three Chinese characters at two bytes each.
  EXPECT_EQ(cb.GetLBTextLen(1), 6);
  COMBOBOXINFO ci{};
  ci.cbSize = sizeof ci;
  ASSERT_TRUE(cb.GetComboBoxInfo(&ci));
  EXPECT_EQ(ci.hwndCombo, cb.GetSafeHwnd());
  dlg.DestroyWindow();
}

TEST(ListsMfc, ComboAndListDataExchangeRoundTrip) {
  add_template();
  CListsDlg dlg;
  dlg.script = [](CListsDlg* d) {
    HWND h = d->GetSafeHwnd();
    // One step for each timer tick. Injected input is handled by the modal loop between ticks, so
    // its effect is visible only to a later step.
    switch (d->step++) {
      case 0: {
        // the members reached the controls
        EXPECT_EQ(::SendDlgItemMessageA(h, ID_IDX, CB_GETCURSEL, 0, 0), 2);
        char buf[64];
        ::GetDlgItemTextA(h, ID_STR, buf, sizeof buf);
        EXPECT_STREQ(buf, "Ag(T+D)");
        EXPECT_EQ(::SendDlgItemMessageA(h, ID_STR, CB_GETCURSEL, 0, 0), 1);
        EXPECT_EQ(::SendDlgItemMessageA(h, ID_LB, LB_GETCURSEL, 0, 0), 1);
        // the user changes them
        ::SetFocus(::GetDlgItem(h, ID_IDX));
        // Moves from index 2 to 3, the value m_idx must hold after OK.
        hl::press(VK_DOWN);
        break;
      }
      case 1:
        ::SetFocus(::GetDlgItem(h, ID_STR));
        ::SendDlgItemMessageA(h, ID_STR, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
        // The whole edit text was just selected, so typing replaces "Ag(T+D)" instead of adding to
        // it.
        hl::type_text("Pt");
        break;
      case 2:
        ::SetFocus(::GetDlgItem(h, ID_LB));
        hl::press(VK_END);
        break;
      // Enter presses the default button. Its IDOK handling runs the data exchange that stores the
      // controls into the members checked after DoModal.
      case 3: hl::press(VK_RETURN); break;
      default:
        // Ends a dialog that did not close by itself, so that a failure shows as a result of -7
        // instead of a test that hangs.
        if (d->step > 200) d->EndDialog(-7);
    }
  };
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_idx, 3);
  EXPECT_STREQ((const char*)dlg.m_str, "Pt");
  EXPECT_STREQ((const char*)dlg.m_lb, "铂金");
}

TEST(ListsMfc, ComboStringNotInTheListGoesToTheEdit) {
  add_template();
  CListsDlg dlg;
  dlg.m_str = "自定义";
  dlg.m_lb = "无此项";
  dlg.m_idx = -1;
  ASSERT_TRUE(dlg.Create(IDD_LISTS));
  char buf[64];
  ::GetDlgItemTextA(dlg.GetSafeHwnd(), ID_STR, buf, sizeof buf);
  EXPECT_STREQ(buf, "自定义");
  EXPECT_EQ(::SendDlgItemMessageA(dlg.GetSafeHwnd(), ID_STR, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(::SendDlgItemMessageA(dlg.GetSafeHwnd(), ID_IDX, CB_GETCURSEL, 0, 0), CB_ERR);
  ASSERT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_EQ(dlg.m_idx, -1);
  EXPECT_STREQ((const char*)dlg.m_str, "自定义");
  // Nothing is selected in the list box, so reading it back replaces the unmatched text in the
  // member with an empty string.
  EXPECT_STREQ((const char*)dlg.m_lb, "");
  // an exact match is required by DDX_CBStringExact
  CDataExchange dx(&dlg, FALSE);
  // "Au" is the beginning of two entries, so a prefix search would select one of them. The exact
  // variant has to leave the box without a selection.
  CString v = "Au";
  DDX_CBStringExact(&dx, ID_IDX, v);
  EXPECT_EQ(::SendDlgItemMessageA(dlg.GetSafeHwnd(), ID_IDX, CB_GETCURSEL, 0, 0), CB_ERR);
  // Differs from the entry at index 3 only in the case of its letters, and the exact search still
  // finds it.
  v = "au99.99";
  DDX_CBStringExact(&dx, ID_IDX, v);
  EXPECT_EQ(::SendDlgItemMessageA(dlg.GetSafeHwnd(), ID_IDX, CB_GETCURSEL, 0, 0), 3);
  int idx = 1;
  DDX_LBIndex(&dx, ID_LB, idx);
  EXPECT_EQ(::SendDlgItemMessageA(dlg.GetSafeHwnd(), ID_LB, LB_GETCURSEL, 0, 0), 1);
  dlg.DestroyWindow();
}

// ---- PreTranslateMessage ---------------------------------------------------------------------
namespace {

// An edit that keeps the X key for itself.
class CNoXEdit : public CEdit {
 public:
  int seen = 0;
  // Returning TRUE ends the handling of the message: it is neither translated nor dispatched, so
  // no character reaches the edit, and the parent dialog is not asked either. The count goes up
  // first and so includes the swallowed X.
  BOOL PreTranslateMessage(MSG* m) override {
    if (m->message == WM_KEYDOWN) ++seen;
    if (m->message == WM_KEYDOWN && m->wParam == 'X') return TRUE;
    return CEdit::PreTranslateMessage(m);
  }
};

class CKeyDlg : public CDialog {
 public:
  CKeyDlg() : CDialog(IDD_LISTS) {}
  CNoXEdit m_edit;
  std::vector<WPARAM> keys;  // WM_KEYDOWN seen by the dialog's PreTranslateMessage
  std::function<void(CKeyDlg*)> script;
  int step = 0;
  void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, ID_EDIT, m_edit); }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    if (script) SetTimer(9, 1, nullptr);
    return TRUE;
  }
  // Records the key before calling the base class, because the dialog's own key handling may
  // consume it there.
  BOOL PreTranslateMessage(MSG* m) override {
    if (m->message == WM_KEYDOWN) keys.push_back(m->wParam);
    return CDialog::PreTranslateMessage(m);
  }
  void OnTimer(UINT_PTR id) {
    if (id == 9 && script) script(this);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CKeyDlg, CDialog)
  ON_WM_TIMER()
END_MESSAGE_MAP()

bool has(const std::vector<WPARAM>& v, WPARAM k) { return std::find(v.begin(), v.end(), k) != v.end(); }

}  // namespace

TEST(ListsMfc, PreTranslateMessageInTheModalLoop) {
  add_template();
  CKeyDlg dlg;
  std::string text;
  dlg.script = [&](CKeyDlg* d) {
    switch (d->step++) {
      case 0:
        d->GotoDlgCtrl(&d->m_edit);
        // WM_KEYDOWN carries virtual-key codes, so typing a lower-case "a" is recorded as 'A'. F5
        // adds a key that produces no character.
        hl::type_text("aXb");
        hl::press(VK_F5);
        break;
      case 1: {
        char buf[32];
        ::GetDlgItemTextA(d->GetSafeHwnd(), ID_EDIT, buf, sizeof buf);
        // Read while the dialog is still open, because the edit window is gone once DoModal
        // returns.
        text = buf;
        hl::press(VK_ESCAPE);  // through CDialog::PreTranslateMessage and IsDialogMessage
        break;
      }
      default:
        if (d->step > 200) d->EndDialog(-7);
    }
  };
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(text, "ab");  // the edit's own PreTranslateMessage ate the X, first
  EXPECT_TRUE(has(dlg.keys, 'A'));
  EXPECT_TRUE(has(dlg.keys, VK_F5));
  EXPECT_TRUE(has(dlg.keys, VK_ESCAPE));
  EXPECT_FALSE(has(dlg.keys, 'X'));
  EXPECT_GE(dlg.m_edit.seen, 4);
}

TEST(ListsMfc, ModelessDialogNavigatesThroughTheApplicationPump) {
  add_template();
  CKeyDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_LISTS));
  dlg.GotoDlgCtrl(&dlg.m_edit);
  hl::pump();
  hl::press(VK_TAB);  // the pump goes through CWinApp's PreTranslateMessage
  hl::pump();
  EXPECT_TRUE(has(dlg.keys, VK_TAB));
  EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), IDOK);
  // Shift has to stay down around the Tab press to walk backwards, from the OK button to the edit.
  hl::key_down(VK_SHIFT);
  hl::press(VK_TAB);
  hl::key_up(VK_SHIFT);
  hl::pump();
  EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), ID_EDIT);
  dlg.DestroyWindow();
}

TEST(ListsMfc, CheckListBoxAttachedToAComboBoxList) {
  add_template();
  CListsDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_LISTS));
  CComboBox combo;
  // The height of a drop-down combo box includes its opened list, hence 150 pixels for a control
  // that looks one row high.
  CRect rc(10, 150, 160, 300);
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, rc, &dlg, 950));
  COMBOBOXINFO ci{};
  ci.cbSize = sizeof ci;
  ASSERT_TRUE(combo.GetComboBoxInfo(&ci));
  ASSERT_TRUE(::IsWindow(ci.hwndList));
  // owner-drawn fixed and variable, has strings: the check list box draws the list
  ::SetWindowLongA(ci.hwndList, GWL_STYLE, ::GetWindowLongA(ci.hwndList, GWL_STYLE) | 0x70);
  CCheckListBox checks;
  ASSERT_TRUE(checks.SubclassWindow(ci.hwndList));
  // Added through the combo box but stored in the list window that checks now wraps, so both
  // objects see the same two items.
  combo.AddString("成交回报");
  combo.AddString("撤单回报");
  EXPECT_EQ(checks.GetCount(), 2);
  checks.SetCheck(1, 1);
  combo.ShowDropDown(TRUE);
  hl::pump();
  ASSERT_TRUE(::IsWindowVisible(ci.hwndList));
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(hl::window_pixels(ci.hwndList, &px, &w, &h));
  // Counts nearly black pixels at the left end of row i, with the same shift from client to window
  // coordinates as in the first test. It reads the pixels captured above, so a later change on
  // screen does not show.
  auto dark_in = [&](int i) {
    RECT ir;
    checks.GetItemRect(i, &ir);
    RECT wr;
    ::GetWindowRect(ci.hwndList, &wr);
    POINT o{0, 0};
    ::ClientToScreen(ci.hwndList, &o);
    int dark = 0;
    for (int y = ir.top; y < ir.bottom; ++y)
      for (int x = 3; x < 13; ++x) {
        uint32_t p = px[(size_t)(y + o.y - wr.top) * w + (x + o.x - wr.left)];
        dark += ((p >> 16) & 0xFF) < 60 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60;
      }
    return dark;
  };
  EXPECT_GT(dark_in(1), 5);  // the check mark of the checked item
  // Zero for the unchecked item shows that neither the empty box nor the text puts dark pixels
  // into this strip, so the count for item 1 comes from the mark alone.
  EXPECT_EQ(dark_in(0), 0);
  EXPECT_TRUE(hl::capture_screen(shots_dir() + "/lists_mfc_check_combo.png"));
  combo.ShowDropDown(FALSE);
  dlg.DestroyWindow();
}
