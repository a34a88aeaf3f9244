/*
 * Checks the string class of plat/afxbase.h, its formatting, its resource loading and its
 * conversions between GBK and UTF-16. Lengths and positions count bytes, but searching, trimming,
 * case changes and reversal step by whole characters, so many cases use two-byte pairs whose
 * second byte looks like ASCII. Other cases pass text that lies inside the string being changed,
 * or indexes and counts outside its range. Most tests change one string step by step, so their
 * expectations depend on the order of the statements.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "plat/afxbase.h"

namespace {

// GBK pairs whose trail byte is an ASCII character: 0x81 0x5C ('\\') and 0x81 0x7C ('|').
const char kPairBackslash[] = "\x81\x5C";
const char kPairBar[] = "\x81\x7C";

// Copies by length, so the comparison covers the stored bytes and not only those before the first
// zero.
std::string S(const CString& s) { return std::string(s.GetString(), s.GetLength()); }

TEST(CString, ConstructAssignConcat) {
  CString e;
  EXPECT_TRUE(e.IsEmpty());
  EXPECT_STREQ(e, "");
  // The cast picks the constructor for narrow text; a null pointer there makes an empty string.
  CString n((const char*)nullptr);
  EXPECT_TRUE(n.IsEmpty());
  CString a("abc"), b("abcdef", 4), c('x', 3);
  EXPECT_EQ(S(b), "abcd");
  EXPECT_EQ(S(c), "xxx");
  CString d = a + "-" + b + '!';
  EXPECT_EQ(S(d), "abc-abcd!");
  EXPECT_EQ(S("<" + a), "<abc");
  d += a;
  d += 'z';
  EXPECT_EQ(S(d), "abc-abcd!abcz");
  EXPECT_EQ(d.GetLength(), 13);
  CString moved(std::move(d));
  // The moved-from string is expected to be empty, which is a stronger promise than merely being
  // valid.
  EXPECT_TRUE(d.IsEmpty());
  EXPECT_EQ(S(moved), "abc-abcd!abcz");
  // from UTF-16 through code page 936
  CString w(u"\u4E2D\u6587");
  EXPECT_EQ(S(w), "中文");
  EXPECT_EQ(w.ToUtf16(), u"\u4E2D\u6587");
}

TEST(CString, SelfAliasing) {
  CString s("0123456789");
  s = (const char*)s + 4;  // the source lies inside the target's buffer
  EXPECT_EQ(S(s), "456789");
  s += s;
  EXPECT_EQ(S(s), "456789456789");
  // Offset 10 of the 12 characters points at "89". Appending may move the buffer, so these bytes
  // must be read before the old one is released.
  s += (const char*)s + 10;
  EXPECT_EQ(S(s), "45678945678989");
  s = s;
  EXPECT_EQ(S(s), "45678945678989");
}

TEST(CString, Comparisons) {
  CString a("abc");
  EXPECT_TRUE(a == "abc");
  EXPECT_TRUE("abc" == a);
  EXPECT_TRUE(a != "abd");
  EXPECT_TRUE(a < "abd");
  // When one text is a prefix of the other, the longer one is greater.
  EXPECT_TRUE(a > "ab");
  EXPECT_EQ(a.Compare("abc"), 0);
  EXPECT_LT(a.Compare("b"), 0);
  EXPECT_GT(a.Compare(""), 0);
  EXPECT_EQ(a.CompareNoCase("ABC"), 0);
  EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
  // bytes compare unsigned: GBK text sorts after ASCII
  EXPECT_GT(CString("中").Compare("z"), 0);
  // a GBK trail byte that is a letter is not folded
  EXPECT_NE(CString("\x81\x61").CompareNoCase("\x81\x41"), 0);
}

TEST(CString, MidLeftRight) {
  CString s("hello");
  // Out-of-range arguments are clipped and do not fail. Mid(-2, 2) moves the start to 0 but keeps
  // the count, giving "he"; Mid(3, 99) stops at the end; negative counts give an empty string.
  struct Case {
    CString got;
    const char* want;
  } cases[] = {
      {s.Mid(1), "ello"},  {s.Mid(1, 3), "ell"}, {s.Mid(-2, 2), "he"}, {s.Mid(3, 99), "lo"},
      {s.Mid(5), ""},      {s.Mid(9, 2), ""},    {s.Mid(2, -1), ""},   {s.Left(2), "he"},
      {s.Left(-1), ""},    {s.Left(99), "hello"}, {s.Right(3), "llo"}, {s.Right(-3), ""},
      {s.Right(99), "hello"},
  };
  for (const auto& c : cases) EXPECT_EQ(S(c.got), c.want);
}

// MBCS rules: searching steps by characters, so the trail byte of a GBK pair is never a
// match on its own, even when it equals the character searched for.
TEST(CString, FindSkipsTrailBytes) {
  CString s = CString("a") + kPairBackslash + "\\b" + kPairBar + "|";
  // bytes: a 81 5C 5C b 81 7C 7C
  EXPECT_EQ(s.GetLength(), 8);
  // The 5C at index 2 belongs to the pair that starts at 1, so the first real backslash is at 3.
  EXPECT_EQ(s.Find('\\'), 3);
  EXPECT_EQ(s.Find("\\"), 3);
  EXPECT_EQ(s.Find('|'), 7);
  // Stepping backwards byte by byte cannot tell a trail byte from a single character, so the
  // answer depends on character boundaries found from the front.
  EXPECT_EQ(s.ReverseFind('\\'), 3);
  EXPECT_EQ(s.ReverseFind('|'), 7);
  // The result is the earliest position of either character: the backslash at 3 comes before the
  // bar at 7.
  EXPECT_EQ(s.FindOneOf("|\\"), 3);
  EXPECT_EQ(s.Find(kPairBar), 5);
  EXPECT_EQ(s.Find('b', 4), 4);
  EXPECT_EQ(s.Find('a', 1), -1);
  EXPECT_EQ(s.Find('a', 8), -1);   // start beyond the last character
  EXPECT_EQ(s.Find("", 8), 8);     // an empty text is found at any start up to the length
  EXPECT_EQ(s.Find("b", 9), -1);
  // The bytes at 2 and 3 are both 5C, but index 2 is the middle of a character.
  EXPECT_EQ(s.Find("\x5C\x5C"), -1);  // would start inside the pair
  EXPECT_EQ(CString("xyz").ReverseFind('q'), -1);
}

TEST(CString, ReplaceAndRemoveKeepPairs) {
  CString path = CString("C:") + kPairBackslash + "\\dir\\" + kPairBackslash;
  // Only the two separate backslashes count. Changing a trail byte would turn the pair into
  // another character.
  EXPECT_EQ(path.Replace('\\', '/'), 2);
  EXPECT_EQ(S(path), std::string("C:") + kPairBackslash + "/dir/" + kPairBackslash);

  CString t = CString(kPairBackslash) + "\\";
  // The string is 81 5C 5C, and only the last byte is a match.
  EXPECT_EQ(t.Replace("\\", "\\\\"), 1);
  EXPECT_EQ(S(t), std::string(kPairBackslash) + "\\\\");

  CString u = CString("a|") + kPairBar + "|b";
  EXPECT_EQ(u.Remove('|'), 2);
  EXPECT_EQ(S(u), std::string("a") + kPairBar + "b");

  // replaced text is not searched again; a null new text removes
  CString v("aaa");
  EXPECT_EQ(v.Replace("a", "aa"), 3);
  EXPECT_EQ(S(v), "aaaaaa");
  // Matches do not overlap, so six characters hold three of them.
  EXPECT_EQ(v.Replace("aa", nullptr), 3);
  EXPECT_TRUE(v.IsEmpty());
  EXPECT_EQ(v.Replace("", "x"), 0);
  CString w("abc");
  EXPECT_EQ(w.Replace("zz", "y"), 0);
  EXPECT_EQ(S(w), "abc");
  // Replacing a character with itself reports no replacements.
  EXPECT_EQ(w.Replace('a', 'a'), 0);
}

TEST(CString, InsertDelete) {
  CString s("helo");
  // Insert returns the new length. A position past the end appends and a negative one goes to the
  // front, so the text grows through "hello" and "hello!!" to ">hello!!".
  EXPECT_EQ(s.Insert(3, 'l'), 5);
  EXPECT_EQ(s.Insert(99, "!!"), 7);
  EXPECT_EQ(s.Insert(-5, ">"), 8);
  EXPECT_EQ(S(s), ">hello!!");
  EXPECT_EQ(s.Delete(0), 7);
  // The count is clipped to the two characters left after index 5. The next two calls, with a
  // start past the end and a negative count, change nothing.
  EXPECT_EQ(s.Delete(5, 99), 5);
  EXPECT_EQ(s.Delete(9, 1), 5);
  EXPECT_EQ(s.Delete(1, -1), 5);
  EXPECT_EQ(S(s), "hello");
}

TEST(CString, CaseAndReverseLeavePairsAlone) {
  CString s = CString("ab") + "\x81\x61" + "Z";
  // 0x61 is also the letter a. Raising it to 0x41 would make a different GBK character.
  s.MakeUpper();
  EXPECT_EQ(S(s), "AB\x81\x61Z");
  s.MakeLower();
  EXPECT_EQ(S(s), "ab\x81\x61z");
  CString r = CString("a") + "中" + "b";
  // The characters swap places, but the two bytes of the pair keep their own order.
  r.MakeReverse();
  EXPECT_EQ(S(r), std::string("b") + "中" + "a");
}

TEST(CString, TrimForms) {
  struct Case {
    const char* in;
    int form;  // 0 Trim, 1 TrimLeft, 2 TrimRight, 3 Trim('x'), 4 Trim("xy"), 5 TrimLeft("xy"), 6 TrimRight('\\')
    std::string want;
  } cases[] = {
      {" \t a b \r\n", 0, "a b"},
      {" \t a b \r\n", 1, "a b \r\n"},
      {" \t a b \r\n", 2, " \t a b"},
      {"   ", 0, ""},
      {"", 0, ""},
      {"xxaxx", 3, "a"},
      {"xyaxyx", 4, "a"},
      {"yxaxy", 5, "axy"},
      {"\x81\x5C\\\\", 6, "\x81\x5C"},  // the pair's trail byte stays
      {"\x81\x5C", 6, "\x81\x5C"},
  };
  // In form 6 the input 81 5C 5C 5C loses only its last two bytes, because the first 5C completes
  // the pair.
  for (const auto& c : cases) {
    CString s(c.in);
    switch (c.form) {
      case 0: s.Trim(); break;
      case 1: s.TrimLeft(); break;
      case 2: s.TrimRight(); break;
      case 3: s.Trim('x'); break;
      case 4: s.Trim("xy"); break;
      case 5: s.TrimLeft("xy"); break;
      case 6: s.TrimRight('\\'); break;
    }
    EXPECT_EQ(S(s), c.want) << c.in << " form " << c.form;
  }
}

TEST(CString, Tokenize) {
  CString s(",,a,bc;;d;");
  std::vector<std::string> got;
  int pos = 0;
  // pos carries the scan between calls and becomes -1 only on the call that finds no token, so the
  // last token "d" is still stored. Runs of separators are skipped and give no empty tokens.
  for (CString tok = s.Tokenize(",;", pos); pos != -1; tok = s.Tokenize(",;", pos)) got.push_back(S(tok));
  EXPECT_EQ(got, (std::vector<std::string>{"a", "bc", "d"}));
  EXPECT_EQ(pos, -1);
  // a GBK separator is one character; its trail byte does not split
  CString g = CString("a") + kPairBar + "b|c";
  pos = 0;
  EXPECT_EQ(S(g.Tokenize("|", pos)), std::string("a") + kPairBar + "b");
  EXPECT_EQ(S(g.Tokenize("|", pos)), "c");
  EXPECT_TRUE(g.Tokenize("|", pos).IsEmpty());
  EXPECT_EQ(pos, -1);
  // no separators: the rest is one token, then the end
  pos = 1;
  // The two calls use separate temporary strings, which works because the scan state lives in pos
  // alone.
  EXPECT_EQ(S(CString("abc").Tokenize("", pos)), "bc");
  EXPECT_TRUE(CString("abc").Tokenize("", pos).IsEmpty());
  EXPECT_EQ(pos, -1);
  // A negative start counts as a finished scan.
  pos = -3;
  EXPECT_TRUE(CString("abc").Tokenize(",", pos).IsEmpty());
  EXPECT_EQ(pos, -1);
}

TEST(CString, SpanIncludingExcluding) {
  CString s("123abc");
  EXPECT_EQ(S(s.SpanIncluding("0123456789")), "123");
  // The set is unordered: the span ends at the first b or c, which is index 4.
  EXPECT_EQ(S(s.SpanExcluding("cb")), "123a");
  // An empty set includes nothing, so the span is empty; in the line below it excludes nothing, so
  // the whole text remains.
  EXPECT_EQ(S(s.SpanIncluding("")), "");
  EXPECT_EQ(S(s.SpanExcluding("")), "123abc");
  CString g = CString(kPairBackslash) + "\\x";
  EXPECT_EQ(S(g.SpanExcluding("\\")), kPairBackslash);
}

TEST(CString, FormatPassesCStringArgumentsAsText) {
  CString name("中文");
  const CString cname("const");
  CString s;
  // CString objects go in directly for %s and must arrive as text. The temporary from name + "!"
  // lives until the call is complete.
  s.Format("[%s|%s|%s|%5s]", name, cname, name + "!", CString("ab"));
  EXPECT_EQ(S(s), "[中文|const|中文!|   ab]");
  s.AppendFormat(" %d", 7);
  EXPECT_EQ(S(s), "[中文|const|中文!|   ab] 7");
  // formatting a string into itself
  s.Format("<%s>", s);
  EXPECT_EQ(S(s), "<[中文|const|中文!|   ab] 7>");
  // longer than any fixed buffer
  CString big('x', 5000);
  s.Format("%s%s", big, big);
  EXPECT_EQ(s.GetLength(), 10000);
}

TEST(CString, FormatFollowsWindowsPrintf) {
  CString s;
  // Read as a 64-bit long, this value would print as 2147483648 and not as the negative number.
  s.Format("%ld", (DWORD)0x80000000u);  // long is 32 bits
  EXPECT_EQ(S(s), "-2147483648");
  s.Format("%lu %lx", 0xFFFFFFFFu, (ULONG)255);
  EXPECT_EQ(S(s), "4294967295 ff");
  s.Format("%I64d %I64u %lld", (int64_t)-5, (uint64_t)1 << 40, (long long)9);
  EXPECT_EQ(S(s), "-5 1099511627776 9");
  // These forms take UTF-16 arguments in a narrow format and convert them to GBK.
  s.Format("%S|%ls|%C", u"\u4E2D", u"ab", (int)u'\u6587');
  EXPECT_EQ(S(s), "中|ab|文");
  // The * takes its width, 4, from the arguments before the value 7. The precision is applied
  // before the zero padding: 2.25 gives 2.2, then 002.2.
  s.Format("%-4c|%3c|%%|%.2f|%05.1f|%*d", 'a', 'b', 3.14159, 2.25, 4, 7);
  EXPECT_EQ(S(s), "a   |  b|%|3.14|002.2|   7");
  s.Format("%hs %.1s", "narrow", "xyz");
  EXPECT_EQ(S(s), "narrow x");
  s.Format("%s", (const char*)nullptr);
  EXPECT_EQ(S(s), "(null)");
  int n = 5;
  s.Format("a%nb", &n);  // %n is refused
  EXPECT_EQ(S(s), "ab");
  EXPECT_EQ(n, 5);
  s.Format("%p", (void*)0xAB);
  // Pointers print in upper case, zero-filled to their full width: 14 zeros and AB when a pointer
  // has 8 bytes.
  EXPECT_EQ(S(s), std::string(2 * sizeof(void*) - 2, '0') + "AB");
}

TEST(CString, GetBufferReleaseBuffer) {
  CString s;
  // Writing through p does not update the stored length; ReleaseBuffer has to do that before the
  // string is used again.
  char* p = s.GetBuffer(16);
  ASSERT_NE(p, nullptr);
  strcpy(p, "hello");
  s.ReleaseBuffer();  // -1: up to the terminator
  EXPECT_EQ(s.GetLength(), 5);
  EXPECT_EQ(S(s), "hello");

  p = s.GetBuffer(3);  // never shrinks below the current text
  EXPECT_STREQ(p, "hello");
  p[1] = 'a';
  // An explicit length cuts the edited "hallo" to "hal".
  s.ReleaseBuffer(3);
  EXPECT_EQ(S(s), "hal");

  // Unlike GetBuffer, this sets the length at once, before the bytes are filled in.
  p = s.GetBufferSetLength(6);
  EXPECT_EQ(s.GetLength(), 6);
  memcpy(p, "abcdef", 6);
  s.ReleaseBuffer();
  EXPECT_EQ(S(s), "abcdef");

  // an unterminated buffer: the length stops at the buffer's end
  p = s.GetBuffer(8);
  // All eight requested bytes are overwritten with no terminator, so the search for one must be
  // bounded by the allocation.
  memset(p, 'z', 8);
  s.ReleaseBuffer(-1);
  EXPECT_LE(s.GetLength(), s.GetAllocLength());
  EXPECT_EQ(s.GetString()[s.GetLength()], '\0');

  CString e;
  e.ReleaseBuffer();  // nothing to release
  EXPECT_TRUE(e.IsEmpty());
  // Even a request for 0 characters must give a writable byte for the terminator.
  char* q = e.GetBuffer(0);
  q[0] = 0;
  e.ReleaseBuffer();
  EXPECT_TRUE(e.IsEmpty());
  e.ReleaseBufferSetLength(0);
  EXPECT_TRUE(e.IsEmpty());
}

TEST(CString, CopiesAreIndependentAcrossThreads) {
  const CString shared("shared text that every thread copies");
  std::vector<std::thread> threads;
  // The threads only count mismatches; the check itself runs after they have all been joined.
  std::atomic<int> bad{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        CString c(shared);
        // Changes the copy's first character, which must not reach shared or the other threads'
        // copies, even if the copies start out on common storage.
        c.SetAt(0, 'S');
        if (c.Compare("Shared text that every thread copies") != 0) ++bad;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(S(shared), "shared text that every thread copies");
}

// Stands in for a resource table with the single entry 101. For other ids it returns false and
// leaves out untouched.
bool test_strings(HINSTANCE, UINT id, std::string& out) {
  if (id != 101) return false;
  out = "资源";
  return true;
}

TEST(CString, LoadStringUsesTheResourceHook) {
  // The hook is global, so it is put back at the end to keep this test from affecting others.
  auto saved = plat::load_string_hook;
  plat::load_string_hook = nullptr;
  CString s("keep");
  // Without a hook the load fails, and the earlier text stays.
  EXPECT_FALSE(s.LoadString(101));
  EXPECT_EQ(S(s), "keep");
  plat::load_string_hook = test_strings;
  EXPECT_TRUE(s.LoadString(101));
  EXPECT_EQ(S(s), "资源");
  EXPECT_FALSE(s.LoadString(102));
  // The argument is a number in pointer form. The constructor must recognise it and load resource
  // 101 instead of reading from that address.
  CString r(MAKEINTRESOURCE(101));
  EXPECT_EQ(S(r), "资源");
  plat::load_string_hook = saved;
}

TEST(CString, ConversionHelpers) {
  // Sets up what the A2W and W2A macros need in this function.
  USES_CONVERSION;
  const WCHAR* w = A2W("中文\\");
  const char* a = W2A(u"\u4E2D|");
  EXPECT_EQ(std::u16string(w), u"\u4E2D\u6587\\");  // both stay valid until the function ends
  EXPECT_STREQ(a, "中|");
  // The two GBK bytes form one character, which is one UTF-16 unit.
  EXPECT_EQ(std::u16string(CA2W(kPairBackslash)).size(), 1u);
  // Both converters are temporaries that own their text, and they last until the whole comparison
  // is done.
  EXPECT_STREQ(CW2A(CA2W(kPairBar)), kPairBar);
  // 65001 is the code page number of UTF-8, in which this character takes two bytes.
  EXPECT_STREQ(CW2A(u"\u00E9", 65001), "\xC3\xA9");
  CStringW ws("中文");
  // Lengths and positions in the wide string count UTF-16 units, not GBK bytes.
  EXPECT_EQ(ws.GetLength(), 2);
  EXPECT_EQ(S(ws.ToGbk()), "中文");
  EXPECT_EQ(ws.Find(u'\u6587'), 1);
}

}  // namespace
