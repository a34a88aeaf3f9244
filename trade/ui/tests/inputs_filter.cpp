// The filter edits: the character table by mode and limits, the eaten Ctrl+V and context menu,
// the clipboard control characters of the derived edit, the change notice.
#include "FilterEdit.h"
#include "inputs_fixture.h"

namespace inputs_test {
namespace {

// Two live edits share the fixture's parent, the base class in plain and the derived class in
// mine, so that a test can give both the same input and compare.
class FilterEdits : public InputsFolder {
 protected:
  void SetUp() override {
    InputsFolder::SetUp();
    ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(10, 10, 200, 34), &parent, 101));
    ASSERT_TRUE(mine.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(10, 50, 200, 74), &parent, 102));
  }
  // The children go before the parent: InputsFolder::TearDown destroys the parent window, and
  // Windows takes any remaining child windows down with it.
  void TearDown() override {
    plain.DestroyWindow();
    mine.DestroyWindow();
    InputsFolder::TearDown();
  }
  CFilterEdit plain;
  CMyFilterEdit mine;
};

TEST_F(FilterEdits, CharacterTable) {
  const std::string thirteen = "1234567890123";
  // start and end are the selection, equal for a bare caret. intDigits and decimals reach the edit
  // only in modes 1 and 2; the 100s of the other rows are not passed on. A selection makes room
  // for an integer digit or under the length limit, but not for a decimal: 5 typed over the 4 of
  // 12.34 is refused. A point is judged by the digits it would cut off: in 1234 it is refused at 1
  // (1.234) and allowed at 2 (12.34).
  const struct {
    const char* name;
    int mode, intDigits, decimals, maxLength;
    std::string text;
    int start, end;
    UINT ch;
    bool allowed;
  } cases[] = {
      {"a fourteenth integer digit", 2, 13, 2, -1, thirteen, 13, 13, '4', false},
      {"a fourteenth over a selection", 2, 13, 2, -1, thirteen, 0, 1, '4', true},
      {"a third decimal", 2, 13, 2, -1, "12.34", 5, 5, '5', false},
      {"a third decimal over a selection", 2, 13, 2, -1, "12.34", 4, 5, '5', false},
      {"a decimal", 2, 13, 2, -1, "12.3", 4, 4, '5', true},
      {"a point first", 2, 13, 2, -1, "12", 0, 0, '.', false},
      {"a point leaving three decimals", 2, 13, 2, -1, "1234", 1, 1, '.', false},
      {"a point leaving two decimals", 2, 13, 2, -1, "1234", 2, 2, '.', true},
      {"a second point", 2, 13, 2, -1, "1.2", 1, 1, '.', false},
      {"a digit after a leading zero", 2, 13, 2, -1, "0", 1, 1, '5', false},
      {"a digit before the zero", 2, 13, 2, -1, "0", 0, 0, '5', true},
      {"minus first", 2, 13, 2, -1, "5", 0, 0, '-', true},
      {"minus later", 2, 13, 2, -1, "5", 1, 1, '-', false},
      {"a second minus", 2, 13, 2, -1, "-5", 0, 0, '-', false},
      {"a letter in decimal mode", 2, 13, 2, -1, "5", 1, 1, 'a', false},
      {"integer: a digit after zero", 1, 5, 0, -1, "0", 1, 1, '1', false},
      {"integer: at the limit", 1, 3, 0, -1, "123", 3, 3, '4', false},
      {"integer: a point", 1, 5, 0, -1, "12", 2, 2, '.', false},
      {"digits: a digit", 0, 100, 100, -1, "0", 1, 1, '0', true},
      {"digits: a letter", 0, 100, 100, -1, "", 0, 0, 'x', false},
      {"letters and digits", 4, 100, 100, -1, "a", 1, 1, 'Z', true},
      {"letters and digits: a sign", 4, 100, 100, -1, "a", 1, 1, '+', false},
      {"anything", 3, 100, 100, -1, "a", 1, 1, '#', true},
      {"anything at the length limit", 3, 100, 100, 2, "ab", 2, 2, 'c', false},
      {"at the limit over a selection", 3, 100, 100, 2, "ab", 0, 1, 'c', true},
      {"backspace at the length limit", 0, 100, 100, 2, "12", 2, 2, VK_BACK, true},
      {"an unknown mode", 9, 100, 100, -1, "", 0, 0, '1', false},
      {"Ctrl+C in a plain edit", 2, 13, 2, -1, "1", 1, 1, 3, false},
  };
  for (const auto& c : cases) {
    // One edit serves all the rows, so mode and length are set again for each before its text goes
    // in.
    plain.SetFilterMode(c.mode);
    if (c.mode == 2) plain.SetNumberLimit(c.intDigits, c.decimals, false);
    plain.SetMaxLength(c.maxLength);
    if (c.mode == 1) {
      plain.SetNumberLimit(c.intDigits, c.decimals, false);
      // Mode 1 is chosen again after SetNumberLimit, so the row runs in mode 1 whatever mode that
      // call leaves.
      plain.SetFilterMode(1);
    }
    plain.SetWindowText(c.text.c_str());
    plain.SetSel(c.start, c.end);
    EXPECT_EQ(plain.IsCharAllowed(c.ch), c.allowed) << c.name;
    // Through the window: an allowed character is inserted, a refused one changes nothing.
    const std::string before = Text(plain.m_hWnd);
    plain.SendMessage(WM_CHAR, c.ch, 1);
    // Backspace, code 8, lies below the space, so of its row only the IsCharAllowed answer is
    // checked.
    if (!c.allowed) EXPECT_EQ(Text(plain.m_hWnd), before) << c.name;
    else if (c.ch >= ' ') EXPECT_NE(Text(plain.m_hWnd), before) << c.name;
  }
}

TEST_F(FilterEdits, ClipboardKeysMenuAndNotice) {
  for (CFilterEdit* e : {static_cast<CFilterEdit*>(&plain), static_cast<CFilterEdit*>(&mine)}) {
    e->SetNumberLimit(13, 2, true);
    MSG v{e->m_hWnd, WM_KEYDOWN, 'V', 0};
    MSG r{e->m_hWnd, WM_RBUTTONDOWN, 0, 0};
    MSG a{e->m_hWnd, WM_KEYDOWN, 'A', 0};
    // The hand-made messages hold no Ctrl state, so Ctrl is pressed on the headless keyboard and
    // released again before V is tried alone.
    hl::key_down(VK_CONTROL);
    hl::pump();
    EXPECT_TRUE(e->PreTranslateMessage(&v));
    EXPECT_FALSE(e->PreTranslateMessage(&a));
    hl::key_up(VK_CONTROL);
    hl::pump();
    EXPECT_FALSE(e->PreTranslateMessage(&v));  // V alone is a character
    EXPECT_TRUE(e->PreTranslateMessage(&r));
  }
  // Ctrl+C and Ctrl+X reach the derived edit's default processing: the selection is cut.
  mine.SetFilterMode(2);
  mine.SetWindowText("12.5");
  mine.SetSel(0, 2);
  // 24 is the character Ctrl+X produces, X being the 24th letter. Cutting 12 from 12.5 leaves .5;
  // the base edit below refuses the same character and keeps its text.
  mine.SendMessage(WM_CHAR, 24, 1);
  EXPECT_EQ(Text(mine.m_hWnd), ".5");
  plain.SetWindowText("12.5");
  plain.SetSel(0, 2);
  plain.SendMessage(WM_CHAR, 24, 1);
  EXPECT_EQ(Text(plain.m_hWnd), "12.5");
  parent.seen.clear();
  mine.SetWindowText("7");
  hl::pump();
  std::vector<Notice> n = parent.Of(0x0300);
  ASSERT_FALSE(n.empty());
  EXPECT_EQ(n.back(), (Notice{0x0300, 0, 0}));
}

}  // namespace
}  // namespace inputs_test
