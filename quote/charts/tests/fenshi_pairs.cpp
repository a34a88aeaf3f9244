// The series container and the axis-mark texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AxisTime.h"
#include "PairArray.h"

namespace {

// An emptied array hands out a null pointer with a count of 0, and null plus 0 is a valid empty
// range, so this works for it too.
std::vector<int> Values(const CPairArray<int, int>& a) {
  return std::vector<int>(a.GetValues(), a.GetValues() + a.GetCount());
}
std::vector<int> Seconds(const CPairArray<int, int>& a) {
  return std::vector<int>(a.GetSeconds(), a.GetSeconds() + a.GetCount());
}
// Each companion is ten times its value, so a test can tell from the value alone that a pair
// stayed together; the zero pairs that growing adds obey the same rule.
void Fill(CPairArray<int, int>& a, int n) {
  a.SetSize(n);
  for (int i = 0; i < n; ++i) {
    a.ValueAt(i) = i + 1;
    a.SecondAt(i) = 10 * (i + 1);
  }
}

TEST(FenShiPairs, SetSizeZeroesAndNonPositiveEmpties) {
  CPairArray<int, int> a;
  // Filled first, so the four zeros expected next show that SetSize drops the old contents instead
  // of extending them.
  Fill(a, 3);
  a.SetSize(4);
  EXPECT_EQ(Values(a), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(Seconds(a), (std::vector<int>{0, 0, 0, 0}));
  for (int n : {0, -5}) {
    a.SetSize(n);
    EXPECT_EQ(a.GetCount(), 0) << n;
    EXPECT_EQ(a.GetValues(), nullptr) << n;
  }
}

TEST(FenShiPairs, GrowFrontAndBack) {
  // Growing 1, 2 by 3 at the front gives 0, 0, 0, 1, 2; without keep the count still grows, 2 + 1
  // = 3, but the old items are zeroed.
  struct Case {
    const char* name;
    int start;
    bool front;
    int n;
    bool keep;
    std::vector<int> values;
  } cases[] = {
      {"front keep", 2, true, 3, true, {0, 0, 0, 1, 2}},
      {"front drop", 2, true, 1, false, {0, 0, 0}},
      {"back keep", 2, false, 2, true, {1, 2, 0, 0}},
      {"empty is SetSize", 0, true, 2, true, {0, 0}},
      {"zero changes nothing", 2, true, 0, true, {1, 2}},
      {"negative changes nothing", 2, false, -1, true, {1, 2}},
  };
  for (const Case& c : cases) {
    CPairArray<int, int> a;
    Fill(a, c.start);
    if (c.front)
      a.GrowFront(c.n, c.keep);
    else
      a.GrowBack(c.n, c.keep);
    EXPECT_EQ(Values(a), c.values) << c.name;
    // Fatal, because the loop below indexes the expected values by the array's own count.
    ASSERT_EQ(a.GetCount(), (int)c.values.size()) << c.name;
    for (int i = 0; i < a.GetCount(); ++i) EXPECT_EQ(a.SecondAt(i), c.values[i] * 10) << c.name << " " << i;
  }
}

TEST(FenShiPairs, RemoveFront) {
  // Asking for more than the 4 held, or for less than 1, changes nothing, while exactly 4 empties
  // the array.
  struct Case {
    int n;
    std::vector<int> values;
  } cases[] = {{0, {1, 2, 3, 4}}, {-1, {1, 2, 3, 4}}, {5, {1, 2, 3, 4}}, {1, {2, 3, 4}}, {3, {4}}, {4, {}}};
  for (const Case& c : cases) {
    CPairArray<int, int> a;
    Fill(a, 4);
    a.RemoveFront(c.n);
    EXPECT_EQ(Values(a), c.values) << c.n;
    ASSERT_EQ(a.GetCount(), (int)c.values.size());
    for (int i = 0; i < a.GetCount(); ++i) EXPECT_EQ(a.SecondAt(i), c.values[i] * 10) << c.n;
  }
}

TEST(FenShiPairs, TextItemsMoveWithTheirCompanions) {
  CPairArray<CString, CString> t;
  t.SetSize(3);
  for (int i = 0; i < 3; ++i) {
    t.ValueAt(i).Format("v%d", i);
    t.SecondAt(i).Format("s%d", i);
  }
  t.GrowFront(1);
  EXPECT_STREQ(t.ValueAt(0), "");
  EXPECT_STREQ(t.ValueAt(1), "v0");
  // The values are now an empty text, v0, v1, v2; dropping two leaves v1, v2 with s1, s2.
  t.RemoveFront(2, false);
  ASSERT_EQ(t.GetCount(), 2);
  EXPECT_STREQ(t.ValueAt(0), "v1");
  EXPECT_STREQ(t.SecondAt(1), "s2");
  t.Clear();
  EXPECT_EQ(t.GetCount(), 0);
  EXPECT_EQ(t.GetSeconds(), nullptr);
}

TEST(FenShiPairs, AxisTimeTexts) {
  // With kind 1, 570 is 9 * 60 + 30 minutes, 1440 wraps to midnight, and the ten-digit time shows
  // its last four digits. The kinds outside 1 to 4 give an empty text.
  struct Case {
    UINT time;
    int kind;
    const char* text;
  } cases[] = {
      {570, 1, "09:30"},       {0, 1, "00:00"},        {1440, 1, "00:00"},   {3612171035u, 1, "10:35"},
      {20261217, 2, "12/17"},  {20260105, 2, "01/05"}, {20261217, 3, "2026/12"}, {20261217, 4, "2026"},
      {20261217, 0, ""},       {570, 5, ""},           {570, -1, ""},
  };
  for (const Case& c : cases) {
    st_axis_time t;
    t.time = c.time;
    t.kind = c.kind;
    EXPECT_STREQ(t.ToString(), c.text) << c.time << " kind " << c.kind;
  }
}

}  // namespace
