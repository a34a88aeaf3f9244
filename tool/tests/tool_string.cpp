/*
 * Checks the text class CString from outside: where it keeps its characters, how its constructors
 * and operators treat null and over-long input, and how comparing, cutting, searching, replacing
 * and formatting behave at their limits. Each test builds its own strings, so none depends on
 * another having run first. Byte escapes stand for double-byte text in code page 936, where a
 * trail byte can equal an ASCII letter.
 */
#include <gtest/gtest.h>

#include <string>

#include "String.h"

using TOOL::CString;

namespace {
// The text is stored inside the object when its data pointer falls within the object's own
// sizeof(CString) bytes; otherwise it lives in a separate block.
bool inline_storage(const CString& s) {
  const char* p = s.GetData();
  const char* o = reinterpret_cast<const char*>(&s);
  return p >= o && p < o + sizeof(CString);
}
}  // namespace

TEST(ToolString, StorageRule) {
  std::string t62(62, 'x');
  CString s(t62.c_str());
  EXPECT_TRUE(inline_storage(s));
  // The 63rd character is the first that no longer fits inside the object, so the text has to move
  // to a block.
  s += 'y';
  EXPECT_FALSE(inline_storage(s));
  EXPECT_EQ(std::string(s), t62 + "y");

  CString big(std::string(100, 'b').c_str());
  ASSERT_FALSE(inline_storage(big));
  // A short text goes back into the object even though a block was in use.
  big = "0123456789";
  EXPECT_TRUE(inline_storage(big));
  EXPECT_STREQ(big, "0123456789");

  // a heap block is kept for a shorter long text and grown for a longer one
  CString h(std::string(200, 'h').c_str());
  const char* block = h.GetData();
  h.Assign(std::string(80, 'k').c_str(), -1);
  EXPECT_EQ(h.GetData(), block);
  EXPECT_EQ(h.GetLength(), 80);
  // An explicit length cuts the source: 120 of the 300 characters are taken.
  h.Assign(std::string(300, 'm').c_str(), 120);
  EXPECT_EQ(h.GetLength(), 120);

  // appending a string to itself, inline and on the heap
  CString a("abc");
  a += a;
  EXPECT_STREQ(a, "abcabc");
  CString b(std::string(70, 'q').c_str());
  // The source is b's own tail: 70 - 60 = 10 characters, giving 80. It must still be read
  // correctly if the append moves the block.
  b.Append(b.GetData() + 60);
  EXPECT_EQ(b.GetLength(), 80);
  // assigning part of itself
  b.Assign(b.GetData() + 75, -1);
  // 80 - 75 leaves five characters, copied from the very buffer being overwritten.
  EXPECT_STREQ(b, "qqqqq");
  b.Empty();
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_TRUE(inline_storage(b));
}

TEST(ToolString, ConstructorsAndOperators) {
  EXPECT_STREQ(CString('z'), "z");
  EXPECT_STREQ(CString("hello", 3), "hel");
  // A length beyond the terminator does not read past it.
  EXPECT_STREQ(CString("hi", 10), "hi");
  EXPECT_STREQ(CString(nullptr), "");
  CString s;
  // The cast selects the narrow overload, since a bare nullptr would suit a wide pointer as well.
  s = (const char*)nullptr;
  EXPECT_TRUE(s.IsEmpty());
  s = 'c';
  s += "d";
  s += (const char*)nullptr;
  s += CString("e");
  EXPECT_STREQ(s, "cde");
  EXPECT_STREQ(s + "f", "cdef");
  EXPECT_STREQ(s + (const char*)nullptr, "cde");
  EXPECT_STREQ(s + CString("g"), "cdeg");
  s.SetAt(0, 'C');
  EXPECT_EQ(s.GetAt(0), 'C');
  EXPECT_EQ(s[2], 'e');
  // wide text through code page 936
  s = u"价格";
  EXPECT_STREQ(s, "\xBC\xDB\xB8\xF1");
  s += u"A";
  // The literal is split because "\xF1A" would be read as one longer hex escape.
  EXPECT_STREQ(s, "\xBC\xDB\xB8\xF1" "A");
  s = (const WCHAR*)nullptr;
  EXPECT_TRUE(s.IsEmpty());
}

TEST(ToolString, Comparisons) {
  CString a("Apple");
  // 'A' is 0x41 and sorts before 0xB0; as a signed char 0xB0 would be negative and the order would
  // flip.
  EXPECT_TRUE(a < "\xB0\xA1");  // bytes compare unsigned
  EXPECT_TRUE(a == "Apple");
  EXPECT_TRUE(a != "apple");
  EXPECT_TRUE(a <= "Apple" && a >= "Apple" && a > "A");
  EXPECT_EQ(a.Compare("Apple"), 0);
  EXPECT_EQ(a.Compare("B"), -1);
  EXPECT_EQ(a.Compare("A"), 1);
  EXPECT_EQ(a.CompareNoCase("aPPLE"), 0);
  EXPECT_LT(a.CompareNoCase("apples"), 0);
  // "\xB0\x61" and "\xB0\x41" are two GBK characters whose trail bytes look like letters
  CString g("\xB0\x61x");
  // Folding case byte by byte would turn 0x61 into 0x41 and make these two different characters
  // equal.
  EXPECT_NE(g.CompareNoCase("\xB0\x41X"), 0);
  EXPECT_EQ(g.CompareNoCase("\xB0\x61X"), 0);
  g.MakeUpper();
  EXPECT_STREQ(g, "\xB0\x61X");
  CString m("MiXeD\xB0\x41");
  m.MakeLower();
  EXPECT_STREQ(m, "mixed\xB0\x41");
}

TEST(ToolString, SubStrings) {
  CString s("abcdef");
  // The rows cover the clipping rules: a count of -1 in Mid means the rest, a start outside the
  // text gives an empty string, and too large a count stops at the end.
  struct Case {
    const char* name;
    CString got;
    const char* want;
  } cases[] = {
      {"Mid(2,-1)", s.Mid(2, -1), "cdef"}, {"Mid(10,2)", s.Mid(10, 2), ""},   {"Mid(1,2)", s.Mid(1, 2), "bc"},
      {"Mid(4,10)", s.Mid(4, 10), "ef"},   {"Mid(-1,2)", s.Mid(-1, 2), ""},   {"Left(-5)", s.Left(-5), ""},
      {"Left(2)", s.Left(2), "ab"},        {"Left(99)", s.Left(99), "abcdef"}, {"Right(100)", s.Right(100), "abcdef"},
      {"Right(2)", s.Right(2), "ef"},      {"Right(-1)", s.Right(-1), ""},
  };
  for (auto& c : cases) EXPECT_STREQ(c.got, c.want) << c.name;
}

TEST(ToolString, Find) {
  CString s("abcabc");
  EXPECT_EQ(s.Find('b'), 1);
  EXPECT_EQ(s.Find('b', 2), 4);
  EXPECT_EQ(s.Find('a', 6), -1);  // from the length
  EXPECT_EQ(s.Find('z'), -1);
  EXPECT_EQ(s.Find('a', -1), -1);
  // Unlike a character, an empty text is found at the length itself.
  EXPECT_EQ(s.Find("", 6), 6);
  EXPECT_EQ(s.Find("ca", 0), 2);
  EXPECT_EQ(s.Find("bc", 3), 4);
  EXPECT_EQ(s.Find("a", 7), -1);
  EXPECT_EQ(s.ReverseFind('a'), 3);
  EXPECT_EQ(s.ReverseFind('z'), -1);
  EXPECT_EQ(CString().Find('a', 0), -1);
}

TEST(ToolString, Replace) {
  CString s("aaa");
  // Inserted text is not searched again: three matches become six letters, whereas rescanning
  // would keep finding new ones.
  EXPECT_EQ(s.Replace("a", "aa"), 3);
  EXPECT_STREQ(s, "aaaaaa");
  EXPECT_EQ(s.Replace("", "x"), 0);
  EXPECT_EQ(s.Replace("z", "x"), 0);
  EXPECT_STREQ(s, "aaaaaa");
  CString t("one two two");
  // A null replacement deletes the matches; both spaces around the first "two" remain.
  EXPECT_EQ(t.Replace("two", nullptr), 2);
  EXPECT_STREQ(t, "one  ");
  // growing past the inline buffer
  CString u(std::string(40, 'x').c_str());
  EXPECT_EQ(u.Replace("x", "yz"), 40);
  EXPECT_EQ(u.GetLength(), 80);
}

TEST(ToolString, Format) {
  std::string hundred(100, 'f');
  CString s;
  // Text that does not fit returns -1, but its first 63 characters are kept.
  EXPECT_EQ(s.SmallFormat("%s", hundred.c_str()), -1);
  EXPECT_EQ(std::string(s), hundred.substr(0, 63));
  EXPECT_EQ(s.Format("%s", hundred.c_str()), 100);
  EXPECT_EQ(std::string(s), hundred);
  std::string s63(63, 'e');
  EXPECT_EQ(s.SmallFormat("%s", s63.c_str()), 63);
  EXPECT_EQ(s.SmallFormat("%d-%s", 7, "x"), 3);
  EXPECT_STREQ(s, "7-x");
  // past the first 512 bytes, and exactly at them
  std::string big(5000, 'g');
  EXPECT_EQ(s.Format("<%s>", big.c_str()), 5002);
  EXPECT_EQ(std::string(s), "<" + big + ">");
  std::string b512(512, 'h');
  // With its terminator this text needs 513 bytes, one more than 512.
  EXPECT_EQ(s.Format("%s", b512.c_str()), 512);
  EXPECT_EQ(std::string(s), b512);
}
