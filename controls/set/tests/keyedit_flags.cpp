// The keyboard edit's defaults and the character classes of its three flags: a sign, a
// letter, a digit and Backspace typed with each flag set, and with Ctrl held; the key,
// header, held-character and tab-notification records' field order.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/userheadless.h>

#include <cstddef>
#include <string>

#include "HookMgr.h"
#include "Label.h"
#include "OskEdit.h"
#include "OskScramble.h"
#include "dlgbase_theme.h"

namespace hl = plat::headless;

namespace {

struct Edit : ZYNS::COskEdit {
  using COskEdit::IsDisableKey;
  using COskEdit::IsDisableLetter;
  using COskEdit::IsDisableSign;
};

class KeyEditFlags : public dlgbase_test::ThemedFrame {
 protected:
  void SetUp() override {
    dlgbase_test::ThemedFrame::SetUp();
    ZYNS::CWndMsgPassHandle::Init();
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(10, 10, 210, 34), &frame, 5));
    ASSERT_EQ(edit.InitCtrl(0), 1);
  }
  void TearDown() override {
    edit.DestroyWindow();
    dlgbase_test::ThemedFrame::TearDown();
  }
  std::string Text() {
    std::string s;
    edit.GetText(s);
    return s;
  }
  Edit edit;
};

TEST_F(KeyEditFlags, DefaultsAndTheFlagTable) {
  EXPECT_EQ(edit.GetMaxTextLength(), 18);
  EXPECT_EQ(edit.IsDisableKey(), 0);
  EXPECT_EQ(edit.IsDisableSign(), 0);
  EXPECT_EQ(edit.IsDisableLetter(), 0);
  struct Case {
    const char* flag;  // which flag is set
    bool ctrl;
    const char* typed;  // then Backspace
    const char* before_back;
    const char* after_back;
  } cases[] = {
      {"none", false, "-a1", "-a1", "-a"},
      {"key", false, "-a1", "", ""},
      {"sign", false, "-a1", "a1", "a"},
      {"letter", false, "-a1", "-1", "-"},
      {"none", true, "-a1", "", ""},
      // the sign ranges' edges; space and GBK are no class
      {"sign", false, "!/:@[`{~ 0", "0", ""},
      {"letter", false, "AZaz09 ", "09", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.flag) + (c.ctrl ? " with Ctrl" : "") + " " + c.typed);
    edit.Clear();
    const std::string f = c.flag;
    edit.DisableKey(f == "key");
    edit.DisableSign(f == "sign");
    edit.DisableLetter(f == "letter");
    edit.SetFocus();
    if (c.ctrl) {
      // characters that arrive while Ctrl is held
      hl::key_down(VK_CONTROL);
      hl::pump();
      for (const char* p = c.typed; *p; ++p) edit.SendMessage(WM_CHAR, (BYTE)*p, 0);
    } else {
      hl::type_text(c.typed);
      hl::pump();
    }
    EXPECT_EQ(Text(), c.before_back);
    hl::press(VK_BACK);
    hl::pump();
    if (c.ctrl) {
      hl::key_up(VK_CONTROL);
      hl::pump();
    }
    EXPECT_EQ(Text(), c.ctrl ? c.before_back : c.after_back);
  }
}

TEST(KeyEditRecords, FieldOrder) {
  EXPECT_LT(offsetof(ZYNS::st_osk_key, pLabel), offsetof(ZYNS::st_osk_key, cNormal));
  EXPECT_LT(offsetof(ZYNS::st_osk_key, cNormal), offsetof(ZYNS::st_osk_key, cShift));
  EXPECT_LT(offsetof(ZYNS::st_osk_key, cShift), offsetof(ZYNS::st_osk_key, rect));
  EXPECT_LT(offsetof(ZYNS::st_osk_key, rect), offsetof(ZYNS::st_osk_key, nState));
  EXPECT_LT(offsetof(ZYNS::st_osk_key, nState), offsetof(ZYNS::st_osk_key, eType));
  ZYNS::st_osk_key key;
  EXPECT_EQ(key.pLabel, nullptr);
  EXPECT_EQ(key.nState, 0);
  EXPECT_LT(offsetof(ZYNS::_PDVALUE, nKey), offsetof(ZYNS::_PDVALUE, nLen));
  EXPECT_LT(offsetof(ZYNS::_PDVALUE, nLen), offsetof(ZYNS::_PDVALUE, pText));
  ZYNS::st_random_header drawn;
  BYTE bytes[16];
  drawn.cKeep5 = 'x';
  drawn.nLen8 = 24;
  drawn.ToBytes(bytes);
  EXPECT_EQ(bytes[5], 'x');
  EXPECT_EQ(bytes[8], 24);
  EXPECT_EQ(bytes[6] | bytes[7], 0);  // not drawn
  // the tab notification: code, strip, element, a size-like pair, flag; all zero at first
  EXPECT_LT(offsetof(ZYNS::LABEL_MSG, code), offsetof(ZYNS::LABEL_MSG, strip));
  EXPECT_LT(offsetof(ZYNS::LABEL_MSG, strip), offsetof(ZYNS::LABEL_MSG, element));
  EXPECT_LT(offsetof(ZYNS::LABEL_MSG, element), offsetof(ZYNS::LABEL_MSG, point));
  EXPECT_LT(offsetof(ZYNS::LABEL_MSG, point), offsetof(ZYNS::LABEL_MSG, param));
  ZYNS::LABEL_MSG msg;
  EXPECT_EQ(msg.code | msg.param | msg.point.x | msg.point.y, 0);
  EXPECT_EQ(msg.strip, nullptr);
  EXPECT_EQ(msg.element, nullptr);
}

}  // namespace
