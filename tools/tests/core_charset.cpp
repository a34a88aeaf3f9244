/*
 * Converts one short mixed text between GBK, UTF-8 and UTF-16 and checks the results against three
 * constants that spell the same text. A converter gets its source from the constructor or Reset,
 * and the getters hand out the other forms. Further tests cover the empty state, a changed process
 * locale and two-byte characters that contain ASCII values.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "CharsetConvert.h"

using ZYNS::CCharsetConvert;

namespace {

const char kGbk[] = "中文ABC";                   // GBK at run time
// The literal is split because A, B and C are hex digits and would otherwise be read as part of
// the \x87 escape.
const char kUtf8[] = "\xE4\xB8\xAD\xE6\x96\x87" "ABC";  // the same text in UTF-8
const char16_t kWide[] = u"中文ABC";

}  // namespace

TEST(CharsetConvert, FromAnsi) {
  CCharsetConvert c(kGbk, CCharsetConvert::TYPE_ANSI);
  ASSERT_NE(c.Utf8(), nullptr);
  EXPECT_STREQ(c.Utf8(), kUtf8);
  const WCHAR* w = c.Unicode();  // made on the way to UTF-8 and kept
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(std::u16string(w), kWide);
  EXPECT_EQ(c.Unicode(), w);
  EXPECT_STREQ(c.Ansi(), kGbk);
  // Compares addresses, not texts: both calls must hand out the same storage.
  EXPECT_EQ(c.Ansi(), c.Ansi());
}

TEST(CharsetConvert, FromUtf8AndWide) {
  CCharsetConvert u(kUtf8, CCharsetConvert::TYPE_UTF8);
  EXPECT_STREQ(u.Ansi(), kGbk);
  EXPECT_EQ(std::u16string(u.Unicode()), kWide);
  EXPECT_STREQ(u.Utf8(), kUtf8);

  CCharsetConvert w(kWide, CCharsetConvert::TYPE_UTF8);  // the type of a wide text is not consulted
  EXPECT_STREQ(w.Ansi(), kGbk);
  EXPECT_STREQ(w.Utf8(), kUtf8);

  CCharsetConvert empty("", CCharsetConvert::TYPE_UTF8);
  ASSERT_NE(empty.Ansi(), nullptr);
  EXPECT_STREQ(empty.Ansi(), "");
}

TEST(CharsetConvert, EmptyHolderAndReset) {
  CCharsetConvert c;
  EXPECT_EQ(c.Ansi(), nullptr);
  EXPECT_EQ(c.Utf8(), nullptr);
  EXPECT_EQ(c.Unicode(), nullptr);
  c.Reset("abc", CCharsetConvert::TYPE_UNICODE);  // a narrow text of type 1: empty
  EXPECT_EQ(c.Ansi(), nullptr);
  EXPECT_EQ(c.Utf8(), nullptr);
  EXPECT_EQ(c.Unicode(), nullptr);
  c.Reset(kGbk, CCharsetConvert::TYPE_ANSI);
  EXPECT_STREQ(c.Utf8(), kUtf8);
  c.Reset("x", CCharsetConvert::TYPE_UTF8);  // the old forms are gone
  EXPECT_STREQ(c.Ansi(), "x");
  EXPECT_EQ(std::u16string(c.Unicode()), u"x");
  // The cast makes this a narrow text; a null one leaves the converter empty.
  c.Reset((const char*)nullptr, CCharsetConvert::TYPE_ANSI);
  EXPECT_EQ(c.Utf8(), nullptr);
  CCharsetConvert::Test();
}

TEST(CharsetConvert, IndependentOfTheProcessLocale) {
  const char* old = setlocale(LC_ALL, nullptr);
  // Copied at once, because a later setlocale call may overwrite the string that old points to.
  std::string saved = old ? old : "C";
  setlocale(LC_ALL, "C");
  CCharsetConvert a(kGbk, CCharsetConvert::TYPE_ANSI);
  EXPECT_STREQ(a.Utf8(), kUtf8);
  // The system may lack this locale; setlocale then returns null and this half is skipped.
  if (setlocale(LC_ALL, "C.UTF-8")) {
    CCharsetConvert b(kUtf8, CCharsetConvert::TYPE_UTF8);
    EXPECT_STREQ(b.Ansi(), kGbk);
  }
  // The locale is process-wide and would leak into later tests. EXPECT does not leave the
  // function, so this line is reached even after a failed check.
  setlocale(LC_ALL, saved.c_str());
}

TEST(CharsetConvert, GbkPairsWithAsciiTrailBytes) {
  // two-byte characters whose trail bytes are a backslash, "|" and "@"
  const char gbk[] = "\x81\x5C\x81\x7C\x81\x40";
  CCharsetConvert c(gbk, CCharsetConvert::TYPE_ANSI);
  ASSERT_NE(c.Unicode(), nullptr);
  // Six bytes must give three units, one per pair; reading the trail bytes as ASCII would break
  // the pairs apart.
  EXPECT_EQ(std::u16string(c.Unicode()).size(), 3u);
  CCharsetConvert back(c.Utf8(), CCharsetConvert::TYPE_UTF8);
  EXPECT_STREQ(back.Ansi(), gbk);
}
