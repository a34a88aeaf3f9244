// The per-instrument stop editor run modally: what it offers in add and edit mode, the
// refused all-zero entry, the summary box, the hidden trailing field, nothing to offer.
#include <string>
#include <vector>

#include "ModifyInstStopPLDlg.h"
#include "options_fixture.h"

namespace options_test {
namespace {

// Runs the stop editor through DoModal while a Script's timer steps act as the user. SetUp fills
// the shared instrument table with three deferred instruments and one spot instrument. A test sets
// the editor's mode, builds the Script and only then calls DoModal, which blocks until a step
// closes the editor. Fill types the values and clicks OK, Answer reads and closes the box that
// follows, and the checks after DoModal read the editor's result and the texts the steps stored.
class Editor : public OptionsFolder {
 public:
  void SetUp() override {
    OptionsFolder::SetUp();
    UseUserFile("[system]\r\n");
    for (const char* code : {"Ag(T+D)", "Au(T+D)", "mAu(T+D)"}) AddDeferInst(code);
    // A spot instrument sits in the table as well, so a list that fails to filter by market would
    // show a fourth code.
    ProdCodeInfo spot;
    spot.insInfo = InsInfo("Au99.99", 1);
    spot.nMarket = MARKET_SPOT;
    gInstMgr.AddInst(spot);
  }
  void TearDown() override {
    // The setting manager is shared by all tests, so the trailing switch that one test turns off
    // is turned on again here, even when that test fails.
    gSettingMgr.SetStopPLDys(true);
    OptionsFolder::TearDown();
  }
  static std::vector<std::string> Items(CComboBox& c) {
    std::vector<std::string> out;
    for (int i = 0; i < c.GetCount(); ++i) {
      CString t;
      c.GetLBText(i, t);
      out.push_back(t.GetString());
    }
    return out;
  }
  // The inner edit of a spin field of the editor.
  static HWND Inner(HWND dlg, UINT id) { return GetDlgItem(GetDlgItem(dlg, id), CScrollEditEx::IDC_INNER_EDIT); }
  // A step that types the three values into the open editor and clicks OK.
  std::function<bool()> Fill(CModifyInstStopPLDlg& dlg, const char* loss, const char* profit, const char* trailing) {
    // The step holds a reference to the editor and the bare text pointers, so both must live until
    // the Script has ended. The tests pass string literals and a local dialog declared before the
    // Script.
    return [&dlg, loss, profit, trailing] {
      HWND h = dlg.GetSafeHwnd();
      // Returning false makes the Script try the same step again on its next 20 ms tick, so this
      // waits until the editor is on screen and takes input.
      if (!h || !IsWindowVisible(h) || !IsWindowEnabled(h)) return false;
      TypeInto(Inner(h, CModifyInstStopPLDlg::IDC_STOP_LOSS), loss);
      TypeInto(Inner(h, CModifyInstStopPLDlg::IDC_STOP_PROFIT), profit);
      // An empty trailing text leaves the field as it is, while an empty loss or profit clears its
      // field. This lets a case keep a loaded trailing value or run with the field hidden.
      if (*trailing) TypeInto(Inner(h, CModifyInstStopPLDlg::IDC_TRAILING), trailing);
      // Click only queues the input. The step can therefore return before OK opens a message box
      // with its own modal loop, and the next step can run inside that loop.
      Click(GetDlgItem(h, IDOK));
      return true;
    };
  }
  // A step that keeps the text of the next box besides the editor and closes it with Enter.
  static std::function<bool()> Answer(CModifyInstStopPLDlg& dlg, std::string* text) {
    // The text goes through a pointer because the step runs during DoModal and the test reads it
    // afterwards; the string must outlive the Script.
    return [&dlg, text] {
      HWND box = ShownDialog(dlg.GetSafeHwnd());
      // No other enabled dialog yet means the box has not opened, so the step is tried again.
      if (!box || box == dlg.GetSafeHwnd()) return false;
      *text = ChildTexts(box);
      hl::press(VK_RETURN);
      return true;
    };
  }
};

TEST_F(Editor, AddOffersTheFreeDeferredInstrumentsAndSummarises) {
  CModifyInstStopPLDlg dlg(&host);
  // Ag(T+D) is passed as already taken and must be missing from the offered list.
  dlg.SetMode(true, std::vector<InsInfo>{InsInfo("Ag(T+D)", 1)});
  std::vector<std::string> offered;
  std::string caption, okText, summary;
  Script script({[&] {
                   HWND h = dlg.GetSafeHwnd();
                   if (!h || !IsWindowVisible(h)) return false;
                   offered = Items(dlg.GetInstCombo());
                   caption = WindowText(h);
                   okText = WindowText(GetDlgItem(h, IDOK));
                   EXPECT_EQ(dlg.GetInstCombo().GetCurSel(), 0);
                   EXPECT_TRUE(Shot(h, "options_stop_editor_add"));
                   return true;
                 },
                 Fill(dlg, "5", "10", "0"), Answer(dlg, &summary)});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  // Of the four instruments, Ag(T+D) is taken and Au99.99 is spot, which leaves two.
  EXPECT_EQ(offered, (std::vector<std::string>{"Au(T+D)", "mAu(T+D)"}));
  EXPECT_EQ(caption, "添加品种止盈止损");
  EXPECT_EQ(okText, "添加");
  EXPECT_NE(summary.find("品种Au(T+D)\r\n设置了止损，调整价位为5\r\n设置了止盈，调整价位为10\r\n"), std::string::npos)
      << summary;
  // A trailing value of 0 counts as not set, so the summary has no line for it.
  EXPECT_EQ(summary.find("追踪止损"), std::string::npos);
  EXPECT_EQ(dlg.GetInst(), InsInfo("Au(T+D)", 1));
  EXPECT_EQ(dlg.GetEntry().nStopLossAjust, 5);
  EXPECT_EQ(dlg.GetEntry().nStopProfitAjust, 10);
  EXPECT_EQ(dlg.GetEntry().nDysAjust, 0);
}

TEST_F(Editor, AllZeroIsRefusedAndTheEditorStays) {
  CModifyInstStopPLDlg dlg(&host);
  dlg.SetMode(true, std::vector<InsInfo>{});
  std::string refusal;
  HWND focusAfter = nullptr, stopLoss = nullptr;
  // Profit is cleared, not typed as 0, so the refusal also covers an empty field. The last step
  // waits until the refusal box is gone, looks at the focus and leaves with Esc, since the editor
  // would otherwise stay in DoModal.
  Script script({Fill(dlg, "0", "", "0"), Answer(dlg, &refusal), [&] {
                   if (ShownDialog(dlg.GetSafeHwnd()) && ShownDialog(dlg.GetSafeHwnd()) != dlg.GetSafeHwnd())
                     return false;
                   // The queued messages are handled first, so that a focus change still under way
                   // is finished before it is read.
                   hl::pump();
                   focusAfter = GetFocus();
                   stopLoss = Inner(dlg.GetSafeHwnd(), CModifyInstStopPLDlg::IDC_STOP_LOSS);
                   EXPECT_TRUE(IsWindowVisible(dlg.GetSafeHwnd()));
                   hl::press(VK_ESCAPE);
                   return true;
                 }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_NE(refusal.find("调整价位不能全部为0"), std::string::npos) << refusal;
  EXPECT_EQ(focusAfter, stopLoss);
}

TEST_F(Editor, EditModeShowsTheEntryAndKeepsAMissingCode) {
  struct Case {
    const char* code;
    // The expected combo index among Ag(T+D), Au(T+D) and mAu(T+D): mAu(T+D) is third, so 2.
    // Pt(T+D) is not in the table and gives -1, yet the editor must still return it.
    int selected;
  } cases[] = {{"mAu(T+D)", 2}, {"Pt(T+D)", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    CModifyInstStopPLDlg dlg(&host);
    StopPLInstSetting entry;
    entry.nStopLossAjust = 3;
    entry.nStopProfitAjust = 4;
    entry.nDysAjust = 6;
    dlg.SetMode(false, InsInfo(c.code, 1), entry);
    std::string summary;
    Script script({[&] {
                     HWND h = dlg.GetSafeHwnd();
                     if (!h || !IsWindowVisible(h)) return false;
                     EXPECT_EQ(dlg.GetInstCombo().GetCurSel(), c.selected);
                     EXPECT_FALSE(dlg.GetInstCombo().IsWindowEnabled());
                     EXPECT_EQ(WindowText(h), "修改品种止盈止损");
                     EXPECT_EQ(WindowText(GetDlgItem(h, IDOK)), "修改");
                     EXPECT_EQ(dlg.GetEdit(CModifyInstStopPLDlg::IDC_TRAILING).GetText(), CString("6"));
                     return true;
                   },
                   Fill(dlg, "9", "4", ""), Answer(dlg, &summary)});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetInst(), InsInfo(c.code, 1));
    EXPECT_EQ(dlg.GetEntry().nStopLossAjust, 9);
    // Fill left the trailing field alone, so the 6 from the entry comes back unchanged while the
    // stop loss goes from 3 to 9.
    EXPECT_EQ(dlg.GetEntry().nDysAjust, 6);
    EXPECT_NE(summary.find("设置了追踪止损，调整价位为6"), std::string::npos) << summary;
  }
}

TEST_F(Editor, TrailingSwitchOffHidesTheFieldAndGivesZero) {
  gSettingMgr.SetStopPLDys(false);
  CModifyInstStopPLDlg dlg(&host);
  StopPLInstSetting entry;
  entry.nStopLossAjust = 2;
  // A stored trailing value of 8 goes in and 0 must come out, so the hidden field's old value is
  // not carried over.
  entry.nDysAjust = 8;
  dlg.SetMode(false, InsInfo("Au(T+D)", 1), entry);
  std::string summary;
  Script script({[&] {
                   HWND h = dlg.GetSafeHwnd();
                   if (!h || !IsWindowVisible(h)) return false;
                   EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, CModifyInstStopPLDlg::IDC_TRAILING)));
                   EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, CModifyInstStopPLDlg::IDC_TRAILING_LABEL)));
                   return true;
                 },
                 Fill(dlg, "2", "", ""), Answer(dlg, &summary)});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetEntry().nDysAjust, 0);
  EXPECT_EQ(summary.find("追踪止损"), std::string::npos);
}

// Every deferred instrument taken, or none in the table: OK stays disabled.
TEST_F(Editor, NothingToOfferDisablesOk) {
  // The first pass has all three instruments taken, the second an empty table. The order matters
  // because Clear empties the shared table for the rest of the test.
  for (bool emptyTable : {false, true}) {
    SCOPED_TRACE(emptyTable);
    if (emptyTable) gInstMgr.Clear();
    CModifyInstStopPLDlg dlg(&host);
    dlg.SetMode(true, std::vector<InsInfo>{InsInfo("Ag(T+D)", 1), InsInfo("Au(T+D)", 1), InsInfo("mAu(T+D)", 1)});
    bool okEnabled = true;
    Script script({[&] {
      HWND h = dlg.GetSafeHwnd();
      if (!h || !IsWindowVisible(h)) return false;
      okEnabled = IsWindowEnabled(GetDlgItem(h, IDOK)) != FALSE;
      EXPECT_EQ(dlg.GetInstCombo().GetCount(), 0);
      // Focus goes to an edit, so Enter takes the dialog's default-button path instead of pressing
      // a focused button.
      SetFocus(GetDlgItem(h, CModifyInstStopPLDlg::IDC_STOP_LOSS));
      hl::press(VK_RETURN);  // nothing happens
      hl::pump();
      EXPECT_TRUE(IsWindowVisible(h));
      hl::press(VK_ESCAPE);
      return true;
    }});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(okEnabled);
  }
}

}  // namespace
}  // namespace options_test
