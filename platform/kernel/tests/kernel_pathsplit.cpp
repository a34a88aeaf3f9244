// Splitting paths into components on GBK character boundaries, and the path functions on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pathsplit.h"
#include "plat/winbase.h"
#include "plat/paths.h"

namespace {
// "誠" is the GBK pair D5 5C: its trail byte has the value of a backslash.
const std::string kTrail5C = "\xD5" "\x5C";

bool back_or_slash(char c) { return c == '\\' || c == '/'; }

std::vector<std::string> runs(const std::string& text) {
  std::vector<std::string> out;
  plat::split_path_components(text.c_str(), back_or_slash, [&](std::string_view c) { out.emplace_back(c); });
  return out;
}
}  // namespace

TEST(PathSplit, RunsBetweenSeparators) {
  using V = std::vector<std::string>;
  struct Case {
    std::string text;
    V expected;
  } cases[] = {
      {"", {""}},
      {"a", {"a"}},
      {"a\\b/c", {"a", "b", "c"}},
      {"\\a\\\\b\\", {"", "a", "", "b", ""}},
      {"x" + kTrail5C + "\\y", {"x" + kTrail5C, "y"}},  // the trail byte is no separator
      {kTrail5C, {kTrail5C}},
      {"a\\\xD5", {"a", "\xD5"}},  // a lead byte at the end stands alone
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, runs(c.text)) << c.text;
}

TEST(PathSplit, CollapseDropsDotsAndClimbs) {
  using V = std::vector<std::string>;
  struct Case {
    std::string text;
    V expected;
    bool trailing;
  } cases[] = {
      {"a\\.\\b\\..\\c", {"a", "c"}, false},
      {"..\\..\\a", {"a"}, false},
      {"a\\\\b\\", {"a", "b"}, true},
      {"\\", {}, true},
      {"", {}, false},
      {"d\\" + kTrail5C, {"d", kTrail5C}, false},  // ends in a character, not a separator
      {"d\\" + kTrail5C + "\\", {"d", kTrail5C}, true},
  };
  for (const Case& c : cases) {
    bool trailing = !c.trailing;
    EXPECT_EQ(c.expected, plat::collapse_path_components(c.text.c_str(), back_or_slash, &trailing)) << c.text;
    EXPECT_EQ(c.trailing, trailing) << c.text;
  }
}

TEST(PathSplit, PathFunctionsKeepTrailBytes) {
  char buf[MAX_PATH];
  // a name ending in a character with a 5C trail byte gains no separator
  ASSERT_GT(GetFullPathNameA(("C:\\dir\\.\\" + kTrail5C).c_str(), sizeof buf, buf, nullptr), 0u);
  EXPECT_EQ("C:\\dir\\" + kTrail5C, std::string(buf));
  ASSERT_GT(GetFullPathNameA(("C:\\dir\\" + kTrail5C + "\\..\\x").c_str(), sizeof buf, buf, nullptr), 0u);
  EXPECT_EQ("C:\\dir\\x", std::string(buf));
  ASSERT_NE(nullptr, PathCombineA(buf, ("C:\\" + kTrail5C).c_str(), "a\\..\\b"));
  EXPECT_EQ("C:\\" + kTrail5C + "\\b", std::string(buf));
  EXPECT_EQ("/tmp/" + std::string(reinterpret_cast<const char*>(u8"誠")) + "/f", plat::to_host_path("Z:\\tmp\\" + kTrail5C + "\\.\\f"));
}
