// The numeric rule, the price edit (typed characters, zero-fill backspace, paste, formatting)
// and the scroll edit (relay, stepping, spin clicks, quotation prices), and the price-edit set-up.
#include <cstring>

#include "GlobalFunc.h"
#include "PriceEdit.h"
#include "inputs_fixture.h"
#include "packed_quote.h"

namespace inputs_test {
namespace {

using MT = CNumCommn::MinMaxType;

// The table tests share one pattern: set the limits, place text and caret with Prepare, send one
// message, then read the outcome through Text, Caret and Posts.
class PriceEdits : public InputsFolder {
 protected:
  void SetUp() override {
    InputsFolder::SetUp();
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(10, 10, 200, 34), &parent, 100));
  }
  void TearDown() override {
    edit.DestroyWindow();
    InputsFolder::TearDown();
  }
  // The wParams of the change notices posted to the parent since the last call.
  std::vector<WPARAM> Posts() {
    // The notices are taken from the queue itself before they are dispatched, so parent.seen does
    // not get them. A pump between the tested action and this call would deliver them and leave
    // nothing to find here.
    std::vector<WPARAM> out;
    MSG m;
    while (PeekMessageA(&m, parent.m_hWnd, 0x0300, 0x0300, PM_REMOVE)) out.push_back(m.wParam);
    return out;
  }
  void Prepare(const char* text, int start, int end) {
    edit.SetWindowText(text);
    edit.SetSel(start, end);
    // Setting the text can post a change notice of its own; it is dropped here so that only the
    // tested action counts.
    Posts();
  }
  int Caret() {
    int s = 0, e = 0;
    edit.GetSel(s, e);
    return e;
  }
  // A null text leaves the clipboard empty. After SetClipboardData the system owns the memory
  // block, so it must not be freed here.
  static void SetClipboard(const char* text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    if (text) {
      HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
      std::memcpy(GlobalLock(h), text, std::strlen(text) + 1);
      GlobalUnlock(h);
      SetClipboardData(CF_TEXT, h);
    }
    CloseClipboard();
  }
  CPriceEdit edit;
};

struct CharCase {
  const char* name;
  bool integer;
  short decimals;
  MT rule;
  double minimum, maximum;
  const char* text;
  int start, end;
  UINT ch;
  const char* result;
  int caret;  // -1: not checked
  bool posted;
};

TEST_F(PriceEdits, TypedCharacterTable) {
  // When the decimals are full or an insertion would pass the maximum, a digit overwrites the one
  // after the caret: 5 typed at 4 in 12.34 gives 12.35, and 0 typed at 1 in 99 gives 90, since 909
  // is over 100. At the end there is nothing to overwrite, and a point is not overwritten, so
  // those digits are refused. A value below the minimum is accepted while typing: 5, then 50, in a
  // range of 10 to 100.
  const CharCase cases[] = {
      {"integer refuses the point", true, 0, MT::NO_LIMIT, 0, 0, "12", 2, 2, '.', "12", -1, false},
      {"a second decimal", false, 2, MT::MIN_MAX, 0, 1000, "12.3", 4, 4, '4', "12.34", 5, true},
      {"a third decimal at the end", false, 2, MT::MIN_MAX, 0, 1000, "12.34", 5, 5, '5', "12.34", -1, false},
      {"overtype before the last decimal", false, 2, MT::MIN_MAX, 0, 1000, "12.34", 4, 4, '5', "12.35", 5, true},
      {"a digit after a leading zero", false, 2, MT::MIN_MAX, 0, 1000, "0", 1, 1, '5', "0", -1, false},
      {"a point after a leading zero", false, 2, MT::MIN_MAX, 0, 1000, "0", 1, 1, '.', "0.", 2, true},
      {"a point first", false, 2, MT::MIN_MAX, 0, 1000, "", 0, 0, '.', "", -1, false},
      {"a second point", false, 2, MT::MIN_MAX, 0, 1000, "1.2", 3, 3, '.', "1.2", -1, false},
      {"minus at 0 without limits", false, 2, MT::NO_LIMIT, 0, 0, "5", 0, 0, '-', "-5", 1, true},
      {"minus after the start", false, 2, MT::NO_LIMIT, 0, 0, "5", 1, 1, '-', "5", -1, false},
      {"a second minus", false, 2, MT::NO_LIMIT, 0, 0, "-5", 0, 0, '-', "-5", -1, false},
      {"minus under a minimum of 0", false, 2, MT::MIN_MAX, 0, 100, "5", 0, 0, '-', "5", -1, false},
      {"minus under a negative minimum", false, 2, MT::MIN_ONLY, -10, 0, "5", 0, 0, '-', "-5", 1, true},
      {"overtype under the maximum", true, 0, MT::MAX_ONLY, 0, 100, "99", 1, 1, '0', "90", 2, true},
      {"out of range takes digits", true, 0, MT::MIN_MAX, 10, 100, "", 0, 0, '5', "5", 1, true},
      {"then gets into range", true, 0, MT::MIN_MAX, 10, 100, "5", 1, 1, '0', "50", 2, true},
      {"no overtype past a final point", false, 2, MT::MAX_ONLY, 0, 100, "12.", 2, 2, '5', "12.", -1, false},
      {"a control character", false, 2, MT::NO_LIMIT, 0, 0, "12", 2, 2, 1, "12", -1, false},
      {"a letter", false, 2, MT::NO_LIMIT, 0, 0, "12", 2, 2, 'a', "12", -1, false},
      {"a selection replaced", false, 2, MT::MIN_MAX, 0, 1000, "12.34", 0, 5, '7', "7", 1, true},
  };
  for (const CharCase& c : cases) {
    if (c.integer) edit.IniInt(c.rule, 1, c.minimum, c.maximum);
    else edit.IniFloat(c.rule, c.decimals, 0, c.minimum, c.maximum);
    Prepare(c.text, c.start, c.end);
    edit.SendMessage(WM_CHAR, c.ch, 1);
    EXPECT_EQ(Text(edit.m_hWnd), c.result) << c.name;
    if (c.caret >= 0) EXPECT_EQ(Caret(), c.caret) << c.name;
    std::vector<WPARAM> posts = Posts();
    // An accepted character posts two notices, wParam 0 and then 1; a refused one posts none.
    if (c.posted) EXPECT_EQ(posts, (std::vector<WPARAM>{0, 1})) << c.name;
    else EXPECT_TRUE(posts.empty()) << c.name;
  }
}

TEST_F(PriceEdits, ZeroFillBackspaceTable) {
  // With zero fill on, backspace writes 0 over digits and keeps the point. At 3 in 12.34 it steps
  // over the point and turns the 2 into 0, which gives 10.34 with the caret at 1. The selection 1
  // to 4 covers 2.3 and becomes 0.0, which gives 10.04. 2000 lies above the maximum of 1000, so
  // there the backspace deletes as usual.
  const struct {
    const char* name;
    bool zeroFill;
    const char* text;
    int start, end;
    const char* result;
    int caret;
    bool posted;
  } cases[] = {
      {"the digit before the point", true, "12.34", 3, 3, "10.34", 1, true},
      {"a selection over the point", true, "12.34", 1, 4, "10.04", 1, true},
      {"the caret at 0", true, "12.34", 0, 0, "12.34", -1, false},
      {"a point first has nothing before it", true, ".5", 1, 1, ".5", -1, false},
      {"an out-of-range value deletes", true, "2000", 4, 4, "200", 3, true},
      {"zero fill off deletes", false, "12.34", 5, 5, "12.3", 4, true},
  };
  for (const auto& c : cases) {
    edit.IniFloat(MT::MIN_MAX, 2, 0, 0, 1000);
    edit.SetZeroFill(c.zeroFill);
    Prepare(c.text, c.start, c.end);
    edit.SendMessage(WM_CHAR, VK_BACK, 1);
    EXPECT_EQ(Text(edit.m_hWnd), c.result) << c.name;
    if (c.caret >= 0) EXPECT_EQ(Caret(), c.caret) << c.name;
    EXPECT_EQ(!Posts().empty(), c.posted) << c.name;
  }
}

TEST_F(PriceEdits, LimitsStepsAndFormats) {
  // Magnitude rounding widens the range to the leading digit: the minimum 35.5 drops to 30 and the
  // maximum 123.4 rises to 199.999999. A minimum of 0.05 in integer mode drops to 0.
  edit.SetMagnitudeRounding(true);
  edit.IniInt(MT::MIN_MAX, 1, 0.05, 9.5);
  EXPECT_DOUBLE_EQ(edit.GetMin(), 0);
  EXPECT_DOUBLE_EQ(edit.GetMax(), 9.999999);
  edit.IniFloat(MT::MIN_MAX, 2, 0.5, 35.5, 123.4);
  EXPECT_DOUBLE_EQ(edit.GetMin(), 30);
  EXPECT_DOUBLE_EQ(edit.GetMax(), 199.999999);
  EXPECT_DOUBLE_EQ(edit.GetStep(), 0.5);
  edit.SetMagnitudeRounding(false);
  edit.IniFloat(MT::MIN_MAX, 3, 0, 35.5, 123.4);
  EXPECT_DOUBLE_EQ(edit.GetMin(), 35.5);
  // A step given as 0 becomes one unit of the last decimal, here the third.
  EXPECT_NEAR(edit.GetStep(), 0.001, 1e-15);
  EXPECT_EQ(std::string(edit.GetFormatValue(1.23456)), "1.235");
  edit.IniInt(MT::NO_LIMIT, 1, 0, 0);
  // Integer mode cuts toward zero where decimal mode rounds, and a value as large as 1e300 comes
  // out as 0.
  EXPECT_EQ(std::string(edit.GetFormatValue(-7.9)), "-7");
  EXPECT_EQ(std::string(edit.GetFormatValue(1e300)), "0");
  // SetText tells only of the text change.
  Posts();
  edit.SetText(42);
  EXPECT_EQ(Text(edit.m_hWnd), "42");
  EXPECT_EQ(Posts(), (std::vector<WPARAM>{0}));
  double v = 0;
  // The second argument of IsValidate is the direction of the step. With 42 in the edit and a step
  // of 5, -1 yields 37, while 1 would yield 47, over the maximum of 45, and is refused.
  edit.IniInt(MT::MIN_MAX, 5, 0, 45);
  EXPECT_TRUE(edit.IsValidate(v, -1));
  EXPECT_DOUBLE_EQ(v, 37);
  EXPECT_FALSE(edit.IsValidate(v, 1));
}

TEST_F(PriceEdits, PasteTable) {
  const struct {
    const char* clip;
    const char* result;
  } cases[] = {{"12abc", "12.00"}, {"1", "5.00"}, {nullptr, "5.00"}, {"1e400", "5.00"}, {"99.999", "100.00"}};
  // A paste replaces the whole text by the clipboard's number, formatted and brought into the
  // range 5 to 100. 12abc keeps its leading 12, 1 is raised to 5.00 and 99.999 rounds to 100.00.
  // An empty clipboard and the overflowing 1e400 both end at the minimum.
  edit.IniFloat(MT::MIN_MAX, 2, 0, 5, 100);
  for (const auto& c : cases) {
    SetClipboard(c.clip);
    Prepare("7", 1, 1);
    edit.SendMessage(WM_PASTE, 0, 0);
    EXPECT_EQ(Text(edit.m_hWnd), c.result) << (c.clip ? c.clip : "(empty)");
    std::vector<WPARAM> posts = Posts();
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ(posts.back(), 1u);
  }
}

TEST_F(PriceEdits, DefaultSelection) {
  edit.IniFloat(MT::NO_LIMIT, 2, 0, 0, 0);
  edit.SetWindowText("123.45");
  // The count runs from the end of the text: 3 of the 6 characters of 123.45 select 3 to 6, the
  // .45. A count of 0 selects the whole text, just as one that is too long does.
  edit.SetDefaultSelCount(3);
  edit.SetDefaultSel();
  int s = 0, e = 0;
  edit.GetSel(s, e);
  EXPECT_EQ(s, 3);
  EXPECT_EQ(e, 6);
  edit.SetDefaultSelCount(9);  // longer than the text: all of it
  edit.SetDefaultSel();
  edit.GetSel(s, e);
  EXPECT_EQ(s, 0);
  edit.SetDefaultSelCount(0);
  edit.SetDefaultSel();
  edit.GetSel(s, e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 6);
  EXPECT_EQ(GetFocus(), edit.m_hWnd);
}

// ---- CScrollEditEx -------------------------------------------------------------------------

class ScrollEdits : public InputsFolder {
 protected:
  void SetUp() override {
    InputsFolder::SetUp();
    // The window is created from its class first and the object attached afterwards. ctl is a
    // fixture member and so is constructed before this call, which needs the class to be
    // registered.
    HWND h = CreateWindowExA(0, "ScrollEditEx", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 20, 20, 160, 26, parent.m_hWnd,
                             reinterpret_cast<HMENU>(300), AfxGetInstanceHandle(), nullptr);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(ctl.SubclassWindow(h));
  }
  void TearDown() override {
    ctl.DestroyWindow();
    InputsFolder::TearDown();
  }
  // Delivers what is queued, returns the 0x0300 notices and forgets all recorded messages, so a
  // call reports only what came after the previous one.
  std::vector<Notice> Notices() {
    hl::pump();
    std::vector<Notice> out = parent.Of(0x0300);
    parent.seen.clear();
    return out;
  }
  // The control's notices carry the address of its own object in lParam, which lets a parent with
  // several of them tell the sender.
  LPARAM Self() { return reinterpret_cast<LPARAM>(&ctl); }
  CScrollEditEx ctl;
};

TEST_F(ScrollEdits, CreationAndClass) {
  WNDCLASSA wc{};
  ASSERT_TRUE(GetClassInfoA(AfxGetInstanceHandle(), "ScrollEditEx", &wc));
  EXPECT_EQ(wc.style & CS_DBLCLKS, UINT(CS_DBLCLKS));
  CScrollEditEx second;  // a second object finds the class registered
  ctl.IniFloat(MT::MIN_MAX, 2, 0, 4, 0, 1000, false);
  HWND inner = GetDlgItem(ctl.m_hWnd, 1234), spin = GetDlgItem(ctl.m_hWnd, 235799);
  ASSERT_NE(inner, nullptr);
  ASSERT_NE(spin, nullptr);
  EXPECT_TRUE(IsWindowVisible(spin));
  EXPECT_TRUE(GetWindowLongA(inner, GWL_STYLE) & ES_RIGHT);
  EXPECT_EQ(ctl.GetEdit().GetDefaultSelCount(), 5);  // 4 > 2 decimals: the point too
  int lower = 0, upper = 0;
  ctl.GetSpin().GetRange(lower, upper);
  // The spin only gives a direction, -1 or 1; the price itself is kept in the edit.
  EXPECT_EQ(lower, -1);
  EXPECT_EQ(upper, 1);
  LOGFONTA lf{};
  ASSERT_TRUE(GetObjectA(reinterpret_cast<HFONT>(SendMessageA(inner, WM_GETFONT, 0, 0)), sizeof lf, &lf));
  EXPECT_STREQ(lf.lfFaceName, "Arial");
  EXPECT_EQ(lf.lfWeight, 900);
  EXPECT_EQ(ctl.GetTextColor(), Theme(1));
  EXPECT_EQ(ctl.GetBkgndColor(), Theme(0));
  EXPECT_EQ(ctl.GetSpin().GetStyle() & (UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS),
            DWORD(UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS));
  ctl.Enable(false);
  EXPECT_EQ(ctl.IsEnable(), 0);
  EXPECT_FALSE(IsWindowEnabled(spin));
  ctl.Enable(true);
  // true formats the text by the limits, false writes it as given. Text that is no number reads as
  // the value 0.
  ctl.SetText(CString("3.14159"), true);
  EXPECT_EQ(std::string(ctl.GetText()), "3.14");
  ctl.SetText(CString("abc"), false);
  EXPECT_EQ(std::string(ctl.GetText()), "abc");
  EXPECT_DOUBLE_EQ(ctl.GetValue(), 0);
}

TEST_F(ScrollEdits, RelayAndSteps) {
  RecordingWnd related;
  ASSERT_TRUE(related.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  related.watch = {0x0300};
  // The step is 5 and the range 0 to 12. The step is the third argument here but the second in
  // CPriceEdit::IniInt.
  ctl.IniInt(MT::MIN_MAX, 0, 5, 0, 12, false);
  ctl.SetRelatedWnd(&related);
  ctl.SetText(10);
  EXPECT_EQ(Notices(), (std::vector<Notice>{{0x0300, 0, Self()}}));
  ASSERT_EQ(related.seen.size(), 1u);
  EXPECT_EQ(related.seen[0].wParam, 10u);  // the value
  related.seen.clear();
  // A step down and a step that would leave the range: both tell the parent.
  ctl.SendMessage(WM_VSCROLL, 0xFFFF0001, 0);
  // In the WM_VSCROLL just sent, the low word 1 is SB_LINEDOWN and the high word 0xFFFF is -1 as a
  // short. Both mean down, so 10 becomes 5.
  EXPECT_EQ(std::string(ctl.GetText()), "5");
  std::vector<Notice> n = Notices();
  EXPECT_NE(std::find(n.begin(), n.end(), Notice{0x0300, 1, Self()}), n.end());
  ctl.SetText(10);
  Notices();
  // The low word 0 is SB_LINEUP, with 1 in the high word. 10 + 5 = 15 passes the maximum of 12, so
  // the text stays 10, yet the parent still gets the step notice.
  ctl.SendMessage(WM_VSCROLL, 0x00010000, 0);
  EXPECT_EQ(std::string(ctl.GetText()), "10");
  EXPECT_EQ(Notices(), (std::vector<Notice>{{0x0300, 1, Self()}}));
  ctl.SendMessage(WM_VSCROLL, SB_ENDSCROLL, 0);
  EXPECT_TRUE(Notices().empty());
  hl::pump();
  bool relatedSawStep = false;
  for (const Notice& r : related.seen) relatedSawStep |= r.wParam == 10 && r.lParam == 0;
  EXPECT_TRUE(relatedSawStep);
  related.DestroyWindow();
}

TEST_F(ScrollEdits, TypedKeysAndSpinClick) {
  ctl.IniFloat(MT::MIN_MAX, 2, 0.01, 0, 0, 1000, false);
  hl::pump();
  ctl.SetFocus();
  Notices();
  hl::type_text("12.34");
  std::vector<Notice> n = Notices();
  EXPECT_EQ(std::string(ctl.GetText()), "12.34");
  // Five characters with two notices each, 0 and 1 in turn, make 10.
  ASSERT_EQ(n.size(), 10u);
  for (size_t i = 0; i < n.size(); ++i) EXPECT_EQ(n[i], (Notice{0x0300, i % 2, Self()})) << i;
  // Both decimals are taken and the caret is at the end, so this digit is refused without a
  // notice.
  hl::type_text("5");
  EXPECT_EQ(std::string(ctl.GetText()), "12.34");
  EXPECT_TRUE(Notices().empty());
  // A click on the lower half of the spin steps down once.
  RECT r;
  GetWindowRect(ctl.GetSpin().m_hWnd, &r);
  hl::click((r.left + r.right) / 2, r.bottom - 2);
  n = Notices();
  EXPECT_EQ(std::string(ctl.GetText()), "12.33");
  EXPECT_NE(std::find(n.begin(), n.end(), Notice{0x0300, 1, Self()}), n.end());
  hl::click((r.left + r.right) / 2, r.top + 1);
  hl::pump();
  EXPECT_EQ(std::string(ctl.GetText()), "12.34");
}

TEST_F(ScrollEdits, QuotationPrices) {
  ctl.IniFloat(MT::MIN_MAX, 2, 0, 0, 0, 100000, false);
  // The quotation has to be there before SetInstQuotePrice reads it. Ask, bid and last all differ,
  // so the text shows which price was used: 1 takes ask1 and 2 takes bid1.
  gQuotationMgr.UpdateQuotation(zytrade::MakePacket({{"instID", "Au(T+D)"}, {"ask1", "420.5"}, {"bid1", "420.25"},
                                                     {"last", "420.3"}}));
  ctl.SetInstQuotePrice(InsInfo("Au(T+D)"), 1);
  EXPECT_EQ(std::string(ctl.GetText()), "420.50");
  ctl.SetInstQuotePrice(InsInfo("Au(T+D)"), 2);
  EXPECT_EQ(std::string(ctl.GetText()), "420.25");
  ctl.SetInstQuotePrice(InsInfo("Nope"), 1);  // no quotation: all zero
  EXPECT_EQ(std::string(ctl.GetText()), "0.00");
  ctl.SetValue(7.5);
  EXPECT_EQ(std::string(ctl.GetText()), "7.50");
}

TEST_F(ScrollEdits, PriceEditSetUpTable) {
  // The expected steps are the ticks from LoadReferenceData: 5 and 1 are whole and give integer
  // mode, 0.05 and 0.01 give two decimals. A code without an instrument falls back to two decimals
  // and 0.01.
  const struct {
    const char* code;
    bool integer;
    short decimals;
    double step;
  } cases[] = {{"Pt99.95", true, 0, 5}, {"Au99.95", false, 2, 0.05}, {"Au(T+D)", false, 2, 0.01},
               {"Unknown", false, 2, 0.01}, {"Ag(T+D)", true, 0, 1}};
  for (const auto& c : cases) {
    CScrollEditEx e;
    HWND h = CreateWindowExA(0, "ScrollEditEx", "", WS_CHILD | WS_VISIBLE, 20, 60, 160, 26, parent.m_hWnd, nullptr,
                             AfxGetInstanceHandle(), nullptr);
    ASSERT_TRUE(e.SubclassWindow(h));
    e.InitPriceFormat(InsInfo(c.code));
    const CPriceEdit& p = e.GetEdit();
    EXPECT_EQ(p.IsIntMode() != 0, c.integer) << c.code;
    if (!c.integer) EXPECT_EQ(p.GetDecimals(), c.decimals) << c.code;
    EXPECT_NEAR(p.GetStep(), c.step, 1e-12) << c.code;
    EXPECT_EQ(p.GetRule(), MT::MIN_MAX) << c.code;
    EXPECT_DOUBLE_EQ(p.GetMin(), 0) << c.code;
    EXPECT_GE(p.GetMax(), 100000000) << c.code;
    // e ends with this pass of the loop, so its window is destroyed while the object still exists.
    e.DestroyWindow();
  }
}

}  // namespace
}  // namespace inputs_test
