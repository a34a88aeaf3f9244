// The remaining input helpers: limited-input and scroll edits, instrument lists, pre-order
// texts, the city and warehouse boxes, the date control's colours, the centred static text and
// the spreadsheet variants.
#include <gtest/gtest.h>
#include <plat/afxcmn_tree.h>
#include <plat/oleauto.h>

#include "BaseComboBox.h"
#include "BaseEdit.h"
#include "GlobalFunc.h"
#include "PreOrderMgr.h"
#include "PriceEdit.h"
#include "StorInfoMgr.h"
#include "inputs_fixture.h"

using inputs_test::InputsFolder;
using MT = CNumCommn::MinMaxType;

namespace {

// Applies global_func helpers to real child controls and reads the result back from the control,
// and checks list, text and variant helpers directly. A control test makes a window with Child,
// attaches the project's class to it with SubclassWindow, runs the helper and then inspects rules,
// items, colours or styles. The windows hang on the fixture's parent, so the base setup must have
// run first. Boxes adds a combo box along with warehouse and city tables, which are global and are
// cleared again at teardown.
class Helpers : public InputsFolder {
 protected:
  HWND Child(const char* cls, DWORD style, int id) {
    // For a child window the menu argument carries the control id; the cast through INT_PTR widens
    // the int to pointer size first.
    return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, 20, 20, 200, 120, parent.m_hWnd,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), AfxGetInstanceHandle(), nullptr);
  }
};

TEST_F(Helpers, ScrollEditsTakeTheirIntegerFields) {
  const struct {
    const char* what;
    double step, min, max;
  } cases[] = {{"amount", 5, 0, 2000000}, {"range", 10, 100, 900}};
  // For "amount" only the step is passed in, so the range 0 to 2000000 must come from the helper
  // itself. For "range" all three values are passed, with the step last although the table lists
  // it first.
  for (const auto& c : cases) {
    CScrollEditEx e;
    ASSERT_TRUE(e.SubclassWindow(Child("ScrollEditEx", 0, 301)));
    if (std::string(c.what) == "amount")
      global_func::InitAmountEdit(e, c.step);
    else
      global_func::InitScrollEditInt(e, c.min, c.max, c.step);
    const CPriceEdit& p = e.GetEdit();
    EXPECT_TRUE(p.IsIntMode()) << c.what;
    EXPECT_EQ(p.GetRule(), MT::MIN_MAX) << c.what;
    EXPECT_DOUBLE_EQ(p.GetStep(), c.step) << c.what;
    EXPECT_DOUBLE_EQ(p.GetMin(), c.min) << c.what;
    EXPECT_DOUBLE_EQ(p.GetMax(), c.max) << c.what;
    EXPECT_EQ(p.GetDefaultSelCount(), 0) << c.what;  // the whole text
    EXPECT_FALSE(p.GetZeroFill()) << c.what;
    // Destroyed while e still exists, because the window's messages go through e until then.
    e.DestroyWindow();
  }
}

TEST_F(Helpers, LimitedInputEditsTakeTheirRules) {
  using E = ZYNS::CLimitInputEdit;
  // The fill character is one the mode accepts, so a refusal of the overlong text can only be due
  // to its length: 14 letters 'a' pass and 15 fail.
  const struct {
    void (*init)(E&);
    UINT mode;
    int maxLen;
    char fill;
    const char *ok, *bad;
  } cases[] = {
      {global_func::InitEnNumEdit14, E::MODE_NUM | E::MODE_UPPER | E::MODE_LOWER, 14, 'a', "ab12CD", "ab-1"},
      {global_func::InitEnNumEdit16, E::MODE_NUM | E::MODE_UPPER | E::MODE_LOWER, 16, 'Z', "Z9", "a b"},
      {global_func::InitDigitEdit6, E::MODE_NUM | E::MODE_NO_ACCEL, 6, '0', "012345", "12a"},
      {global_func::InitIntEdit12, E::MODE_INT, 12, '7', "+12", "-5"},  // interval 1: no minus
  };
  for (const auto& c : cases) {
    E e;
    ASSERT_TRUE(e.SubclassWindow(Child("EDIT", ES_AUTOHSCROLL, 302)));
    c.init(e);
    // Compares only the low byte and MODE_NO_ACCEL; other bits in the mode are ignored.
    EXPECT_EQ(e.GetMode() & (0xFFu | E::MODE_NO_ACCEL), c.mode) << c.maxLen;
    EXPECT_TRUE(e.IsInputValid(std::string(c.maxLen, c.fill).c_str())) << c.maxLen;
    EXPECT_FALSE(e.IsInputValid(std::string(c.maxLen + 1, c.fill).c_str())) << c.maxLen;
    EXPECT_TRUE(e.IsInputValid(c.ok)) << c.ok;
    EXPECT_FALSE(e.IsInputValid(c.bad)) << c.bad;
    e.DestroyWindow();
  }
}

TEST_F(Helpers, RemoveInstOfKindWalksTheWholeList) {
  // Deferred (kind 1) at the start, in the middle and at the end.
  std::vector<InsInfo> list = {InsInfo("Au(T+D)"), InsInfo("Au99.99"), InsInfo("Ag(T+D)"),
                               InsInfo("Pt99.95"), InsInfo("XX"),      InsInfo("mAu(T+D)")};
  global_func::RemoveInstOfKind(1, list);
  EXPECT_EQ(list, (std::vector<InsInfo>{InsInfo("Au99.99"), InsInfo("Pt99.95"), InsInfo("XX")}));
  global_func::RemoveInstOfKind(6, list);  // unknown instruments
  EXPECT_EQ(list, (std::vector<InsInfo>{InsInfo("Au99.99"), InsInfo("Pt99.95")}));
  // The two entries left are neighbours of the same kind, so a loop that skipped the element after
  // an erase would leave Pt99.95 behind.
  global_func::RemoveInstOfKind(0, list);
  EXPECT_TRUE(list.empty());
  // An already empty list is accepted.
  global_func::RemoveInstOfKind(0, list);
}

TEST(HelpersTexts, PreOrderTypeText) {
  const char* kinds[] = {"条件单", "止损单", "止盈单", "手动预埋单", "自动预埋单"};
  // nKind picks the text and bServer the suffix, so kind 1 on the server reads 止损单（服务器）.
  for (int k = 0; k < 5; ++k)
    for (int server = 0; server < 2; ++server) {
      PreOrderInfo info;
      info.nKind = k;
      info.bServer = static_cast<unsigned char>(server);
      EXPECT_EQ(global_func::GetPreOrderTypeText(info), std::string(kinds[k]) + (server ? "（服务器）" : "（本地）"));
    }
  PreOrderInfo other;
  // An unknown kind gives an empty text, without even the server suffix.
  other.nKind = 7;
  other.bServer = 1;
  EXPECT_EQ(global_func::GetPreOrderTypeText(other), "");
}

class Boxes : public Helpers {
 protected:
  void SetUp() override {
    Helpers::SetUp();
    // S3 serves two cities in one comma-separated field, so it has to turn up under SH and under
    // SZ. No warehouse names BJ, which gives the tests a city without a match.
    CStorInfoMgr::GetInstance().ParseTable(zytrade::Table({"stor_id", "stor_name", "city_code"},
                                                          {{"S1", "上海一号库", "SH"},
                                                           {"S2", "深圳库", "SZ"},
                                                           {"S3", "上海二号库", "SH,SZ"}}));
    CCityInfoMgr::GetInstance().ParseTable(zytrade::Table({"city_code", "city_name"},
                                                          {{"SH", "上海"}, {"SZ", "深圳"}, {"BJ", "北京"}}));
    ASSERT_TRUE(box.SubclassWindow(Child("COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL, 303)));
  }
  void TearDown() override {
    // The box goes before the base teardown, while its parent window and the fixture are still in
    // place.
    box.DestroyWindow();
    CCityInfoMgr::GetInstance().Clear();
    CStorInfoMgr::GetInstance().Clear();
    Helpers::TearDown();
  }
  std::vector<std::pair<std::string, std::string>> Items() {
    std::vector<std::pair<std::string, std::string>> out;
    for (int i = 0; i < box.GetCount(); ++i) {
      CString t;
      box.GetLBText(i, t);
      // Pairs the visible text with the string stored behind the entry, so a label attached to the
      // wrong code is caught.
      out.emplace_back(t.GetString(), box.GetItemDataString(i).GetString());
    }
    return out;
  }
  ZYNS::CDataComb box;
};

TEST_F(Boxes, CitiesStartWithTheEmptyEntrySelected) {
  // The leftover entry shows that filling clears the box first; index -1 appends it.
  box.InsertString(-1, "old", "old");
  global_func::FillCityCombo(&box);
  using P = std::pair<std::string, std::string>;
  EXPECT_EQ(Items(), (std::vector<P>{{"", ""}, {"上海", "SH"}, {"深圳", "SZ"}}));  // BJ has no warehouse
  EXPECT_EQ(box.GetCurSel(), 0);
  ZYNS::CDataComb none;
  global_func::FillCityCombo(&none);  // no window
  global_func::FillCityCombo(nullptr);
}

TEST_F(Boxes, WarehousesByCityFilter) {
  using P = std::pair<std::string, std::string>;
  global_func::FillStorCombo(&box, "SZ");
  EXPECT_EQ(Items(), (std::vector<P>{{"", ""}, {"深圳库", "S2"}, {"上海二号库", "S3"}}));
  EXPECT_EQ(box.GetCurSel(), 0);
  // An empty filter takes all warehouses: three plus the blank entry make 4.
  global_func::FillStorCombo(&box, "");
  EXPECT_EQ(Items().size(), 4u);
  // With no match the blank entry remains, and the rows of the previous fill are gone.
  global_func::FillStorCombo(&box, "BJ");
  EXPECT_EQ(Items(), (std::vector<P>{{"", ""}}));
}

TEST_F(Helpers, DateControlTakesTheThemeCalendarColours) {
  CDateTimeCtrl dt;
  ASSERT_TRUE(dt.Create(WS_CHILD | WS_VISIBLE, CRect(20, 20, 200, 46), &parent, 304));
  global_func::SetDateTimeCtrlColor(&dt);
  EXPECT_EQ(dt.GetMonthCalColor(MCSC_TEXT), Theme(1));
  EXPECT_EQ(dt.GetMonthCalColor(MCSC_TITLETEXT), Theme(1));
  EXPECT_EQ(dt.GetMonthCalColor(MCSC_TITLEBK), Theme(28));
  EXPECT_EQ(dt.GetMonthCalColor(MCSC_MONTHBK), Theme(0));
  // If these two theme colours were equal, the checks above could not tell a swapped title and
  // month background.
  EXPECT_NE(Theme(28), Theme(0));
  dt.DestroyWindow();
  global_func::SetDateTimeCtrlColor(nullptr);
}

TEST_F(Helpers, CenterStaticTextAddsTheVerticalCentring) {
  HWND label = Child("STATIC", SS_LEFT, 305);
  ASSERT_NE(label, nullptr);
  global_func::CenterStaticText(&parent, 305);
  // SS_LEFT is 0 and adds nothing to the mask; the check is that SS_CENTERIMAGE was added and
  // WS_CHILD survived.
  EXPECT_EQ(GetWindowLongA(label, GWL_STYLE) & (SS_CENTERIMAGE | WS_CHILD | SS_LEFT), LONG(SS_CENTERIMAGE | WS_CHILD));
  global_func::CenterStaticText(&parent, 999);  // no such control
  DestroyWindow(label);
}

TEST(HelpersVariants, BstrRoundTripsAGbkText) {
  const std::string text = "黄金 Au99.99";  // GBK at run time
  VARIANT v{};
  MakeBstrVariant(v, text);
  ASSERT_EQ(v.vt, VT_BSTR);
  ASSERT_NE(v.bstrVal, nullptr);
  // Counts UTF-16 units, not bytes: two Chinese characters, a space and the seven of Au99.99 make
  // 10, where the GBK text has 12 bytes.
  EXPECT_EQ(SysStringLen(v.bstrVal), 10u);
  EXPECT_EQ(v.bstrVal[0], u'\u9EC4');
  char back[64] = {};
  // Length -1 reads up to the terminating zero, which a BSTR from the system allocator has, and
  // copies that zero into back as well.
  WideCharToMultiByte(CP_ACP, 0, v.bstrVal, -1, back, sizeof back, nullptr, nullptr);
  EXPECT_EQ(std::string(back), text);
  // Frees the string and resets the type. It has to come before v is filled again, since
  // overwriting bstrVal would lose the only pointer to the old string.
  ClearVariant(v);
  EXPECT_EQ(v.vt, VT_EMPTY);
  MakeBstrVariant(v, "");
  // An empty text still makes a string variant of length 0, not an empty variant.
  EXPECT_EQ(v.vt, VT_BSTR);
  EXPECT_EQ(SysStringLen(v.bstrVal), 0u);
  ClearVariant(v);
  MakeIntVariant(v, -42);
  EXPECT_EQ(v.vt, VT_INT);
  EXPECT_EQ(v.intVal, -42);
  ClearVariant(v);
  EXPECT_EQ(v.vt, VT_EMPTY);
}

}  // namespace
