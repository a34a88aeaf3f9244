// TOOL's free functions and older members, in tables.
#include <gtest/gtest.h>
#include <windows.h>

#include <list>
#include <string>
#include <vector>

#include "ToolFunc.h"

namespace {

// Copies the strings out of the shared handles, so that the tables compare text and not pointers.
std::vector<std::string> split_char(char sep, const char* text, int& count) {
  std::list<TOOL::has_ptr<std::string>> pieces;
  count = TOOL::GetForamtString(sep, text, pieces);
  std::vector<std::string> out;
  for (auto& p : pieces) out.push_back(*p);
  return out;
}

std::vector<std::string> split_text(const char* sep, const char* text) {
  std::vector<::CString> pieces;
  TOOL::GetForamtString(sep, ::CString(text), pieces);
  std::vector<std::string> out;
  for (auto& p : pieces) out.push_back((const char*)p);
  return out;
}

int g_minimise = 0;
LRESULT CALLBACK CountingProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // Windows uses the low four bits of a WM_SYSCOMMAND wParam itself, so they are masked off before
  // the comparison.
  if (msg == WM_SYSCOMMAND && (wp & 0xFFF0) == SC_MINIMIZE) ++g_minimise;
  return DefWindowProcA(h, msg, wp, lp);
}

HWND top_window(const char* title, bool visible) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = CountingProc;
  wc.lpszClassName = "ToolFuncTest";
  // From the second call on, this fails because the class exists already; the result is ignored
  // and the window uses the first registration.
  RegisterClassA(&wc);
  return CreateWindowExA(0, "ToolFuncTest", title, WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), 0, 0, 200, 100,
                         nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

TEST(ToolFunc, SplitAtACharacter) {
  // A separator at the very start or end adds no empty piece, but doubled ones do: ",,a" gives an
  // empty piece and "a", while "," gives nothing.
  struct Case {
    const char* text;
    std::vector<std::string> want;
  } cases[] = {
      {",a,,b,", {"a", "", "b"}}, {",", {}}, {"", {}}, {"a,b", {"a", "b"}}, {",,a", {"", "a"}}, {"ab", {"ab"}},
  };
  for (auto& c : cases) {
    int count = -1;
    EXPECT_EQ(split_char(',', c.text, count), c.want) << c.text;
    EXPECT_EQ(count, (int)c.want.size()) << c.text;
  }
  // the list is not emptied first
  std::list<TOOL::has_ptr<std::string>> pieces;
  pieces.push_back(TOOL::has_ptr<std::string>(new std::string("old")));
  // The return value is the list's size, not the number of pieces added: one old and two new make
  // 3.
  EXPECT_EQ(TOOL::GetForamtString(',', "x,y", pieces), 3);
  TOOL::has_ptr<std::string> shared = pieces.front();
  // Copying a handle shares the string: one count for the list's handle, one for this copy.
  EXPECT_EQ(shared.use_count(), 2);
  // Null text adds nothing, and the size is still returned.
  EXPECT_EQ(TOOL::GetForamtString(',', nullptr, pieces), 3);
}

TEST(ToolFunc, SplitAtAText) {
  EXPECT_EQ(split_text("#@", "x#@#@y"), (std::vector<std::string>{"x", "", "y"}));
  // Here a leading separator does give an empty piece, unlike in the character form; a trailing
  // one still adds none.
  EXPECT_EQ(split_text("#@", "#@x"), (std::vector<std::string>{"", "x"}));
  EXPECT_EQ(split_text("#@", "x#@"), (std::vector<std::string>{"x"}));
  EXPECT_TRUE(split_text("#@", "").empty());
  TOOL::Test_GetFormatString();
}

TEST(ToolFunc, Radix) {
  // Empty text and a bare "0x" count as 0, while a wrong digit gives kRadixInvalid. Nine hex
  // digits keep their low 32 bits, so the leading 1 of 123456789 is shifted out and 0x23456789
  // remains.
  struct Case {
    const char* name;
    unsigned got, want;
  } cases[] = {
      {"2:1010", TOOL::_2__10("1010"), 10},          {"2:102", TOOL::_2__10("102"), TOOL::kRadixInvalid},
      {"2:empty", TOOL::_2__10(""), 0},              {"16:0x1F", TOOL::_16__10("0x1F"), 31},
      {"16:1f", TOOL::_16__10("1f"), 31},            {"16:G", TOOL::_16__10("G"), TOOL::kRadixInvalid},
      {"16:0x", TOOL::_16__10("0x"), 0},             {"16:empty", TOOL::_16__10(""), 0},
      {"16:123456789", TOOL::_16__10("123456789"), 0x23456789}, {"bti:a", TOOL::_16__10BTI('a'), 10},
      {"bti:F", TOOL::_16__10BTI('F'), 15},          {"bti:g", TOOL::_16__10BTI('g'), TOOL::kRadixInvalid},
  };
  for (auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
  // The longest result is 32 binary digits and the terminator.
  char out[40];
  EXPECT_STREQ(TOOL::_10__2_8_16(10, 2, out), "1010");
  EXPECT_STREQ(TOOL::_10__2_8_16(255, 16, out), "FF");
  EXPECT_STREQ(TOOL::_10__2_8_16(0, 10, out), "0");
  EXPECT_STREQ(TOOL::_10__2_8_16(8, 8, out), "10");
  EXPECT_EQ(std::string(TOOL::_10__2_8_16(0xFFFFFFFFu, 2, out)), std::string(32, '1'));
}

TEST(ToolFunc, MessageNames) {
  // The system picks this number at run time, so the table takes it from the variable. 0xFFFE lies
  // in the same range but is expected to have no name, and so comes out as plain hex.
  UINT registered = RegisterWindowMessageA("ToolFuncTest::sm_uMsg");
  struct Case {
    UINT id;
    const char* want;
  } cases[] = {
      {0x0401, "WM_USER+0x0001"}, {0x001A, "WM_WININICHANGE"}, {0x0019, "0x19"},  {0x0001, "WM_CREATE"},
      {0x0109, "WM_KEYLAST"},     {0x0365, "WM_COMMANDHELP"},  {0x03E8, "WM_DDE_EXECUTE"}, {0x7FFF, "WM_USER+0x7BFF"},
      {registered, "ToolFuncTest::sm_uMsg"},                    {0xFFFE, "0xFFFE"},
  };
  for (auto& c : cases) {
    char out[64] = {};
    TOOL::MyTraceMsg(out, c.id);
    EXPECT_STREQ(out, c.want) << std::hex << c.id;
  }
}

TEST(ToolFunc, ErrorString) {
  char sys[1024] = {};
  // Fetches the system's own text for code 0, so the expected string holds in whatever language
  // Windows answers.
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, 0, 0, sys, sizeof sys, nullptr);
  char out[1024] = {};
  // Set directly before the call, because GetErrorString reads the thread's last error and other
  // API calls in between could change it.
  SetLastError(0);
  TOOL::GetErrorString(nullptr, FALSE, out);
  EXPECT_EQ(std::string(out), std::string("空, 错误信息:\r\n[") + sys + "]");
  SetLastError(ERROR_FILE_NOT_FOUND);
  TOOL::GetErrorString("打开文件", FALSE, out);
  EXPECT_EQ(std::string(out).rfind("打开文件, 错误信息:\r\n[", 0), 0u);
  // Longer than the same text with empty brackets, which proves a system message was put between
  // them without fixing its wording.
  EXPECT_GT(std::string(out).size(), std::string("打开文件, 错误信息:\r\n[]").size());
  TOOL::GetErrorString("x", FALSE, nullptr);  // no buffer: nothing copied
}

TEST(ToolFunc, ProcessWindows) {
  HWND a = top_window("行情窗口", true), b = top_window("交易窗口", true);
  ASSERT_TRUE(a && b);
  DWORD pid = GetCurrentProcessId();
  // the first of the process in the system's order, whatever its title
  HWND first = nullptr;
  // Walks the top-level windows from the top of the Z order, giving an independent answer for the
  // call without a title.
  for (HWND h = GetTopWindow(nullptr); h && !first; h = GetWindow(h, GW_HWNDNEXT)) {
    DWORD p = 0;
    GetWindowThreadProcessId(h, &p);
    if (p == pid) first = h;
  }
  EXPECT_EQ(TOOL::ProcessToHwnd(pid, nullptr), first);
  EXPECT_EQ(TOOL::ProcessToHwnd(pid, "交易窗口"), b);
  EXPECT_EQ(TOOL::ProcessToHwnd(pid, "交易"), nullptr);  // exact titles only
  EXPECT_EQ(TOOL::ProcessToHwnd(pid + 1000, nullptr), nullptr);
  TOOL::st_enum_window rec;
  rec.dwProcessId = pid;
  EXPECT_TRUE(TOOL::EnumProcessWnd(rec));
  std::vector<HWND> found(rec.pHwnds, rec.pHwnds + rec.nCount);
  // Looks for membership only, since the process may own other top-level windows.
  EXPECT_NE(std::find(found.begin(), found.end(), a), found.end());
  EXPECT_NE(std::find(found.begin(), found.end(), b), found.end());
  // children, depth first, each after its own
  HWND c1 = CreateWindowExA(0, "ToolFuncTest", "", WS_CHILD, 0, 0, 10, 10, a, nullptr, nullptr, nullptr);
  HWND g1 = CreateWindowExA(0, "ToolFuncTest", "", WS_CHILD, 0, 0, 5, 5, c1, nullptr, nullptr, nullptr);
  std::list<HWND> kids;
  TOOL::TraversalChildWnd(a, kids);
  // The grandchild g1 comes before its parent c1, and the starting window a is not listed.
  EXPECT_EQ(kids, (std::list<HWND>{g1, c1}));
  // minimised every time, then switched to
  g_minimise = 0;
  TOOL::SwitchToThisWindow(b);
  EXPECT_EQ(g_minimise, 1);
  HWND hidden = top_window("隐藏", false);
  // A window that is not visible is not minimised, so the count stays at 1.
  TOOL::SwitchToThisWindow(hidden);
  EXPECT_EQ(g_minimise, 1);
  // Destroying a also destroys its descendants c1 and g1, so only the top-level windows are
  // listed.
  for (HWND h : {a, b, hidden}) DestroyWindow(h);
}

TEST(ToolFunc, ConversionsFileTimeAndTreeNodes) {
  WCHAR* w = nullptr;
  // Length -1 means zero-terminated input, and the count then includes the terminator: two
  // characters and one make 3.
  EXPECT_EQ(TOOL::AnsiToUnicode("\xBC\xDB\xB8\xF1", w, -1), 3);  // 价格 and the terminator
  ASSERT_TRUE(w);
  EXPECT_EQ(std::u16string(w), u"价格");
  char* u = nullptr;
  // Two characters of three UTF-8 bytes each, plus the terminator.
  EXPECT_EQ(TOOL::UnicodeToUtf8(w, u, -1), 7);
  EXPECT_STREQ(u, "\xE4\xBB\xB7\xE6\xA0\xBC");
  WCHAR* back = nullptr;
  // With an explicit length of 6 bytes the terminator is not counted, hence 2 and not 3.
  EXPECT_EQ(TOOL::Utf8ToUnicode(u, back, 6), 2);
  char* a = nullptr;
  EXPECT_EQ(TOOL::UnicodeToAnsi(back, a, 2), 4);
  EXPECT_EQ(std::string(a), "\xBC\xDB\xB8\xF1");
  // The conversions allocate their output and the caller releases it with free.
  free(w), free(u), free(back), free(a);
  // Starts as a non-null dummy, to prove that a refused conversion sets the output pointer to null
  // itself.
  char* none = (char*)1;
  EXPECT_EQ(TOOL::UnicodeToAnsi(nullptr, none, -1), 0);
  EXPECT_EQ(none, nullptr);
  WCHAR* wnone = (WCHAR*)1;
  EXPECT_EQ(TOOL::MultiByteToUnicode(wnone, nullptr, -1, 936), 0);
  EXPECT_EQ(wnone, nullptr);

  SYSTEMTIME st{};
  st.wYear = 2024, st.wMonth = 3, st.wDay = 5, st.wHour = 0, st.wMinute = 15, st.wSecond = 2;  // UTC
  FILETIME ft;
  ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
  char text[30];
  // 00:15:02 UTC plus eight hours gives 08:15:02.
  EXPECT_EQ(TOOL::CFileManage::FormatFileTime(ft, text), 1);
  EXPECT_STREQ(text, "2024-03-05 08:15:02");  // China time

  // The nodes are local variables, so SplitChild and DeleteChild may unlink and clear them but
  // must not free them.
  TOOL::CTreeNode root, c1, c2, g1, g2;
  root.AddBackChild(&c1);
  root.AddBackChild(&c2);
  c1.AddBackChild(&g1);
  c2.AddBackChild(&g2);
  EXPECT_EQ(root.GetFirstChild(), &c1);
  root.SplitChild(&c1);  // only unlinked: keeps its child
  EXPECT_EQ(c1.GetParent(), nullptr);
  EXPECT_EQ(c1.GetChildCount(), 1);
  EXPECT_EQ(root.GetFirstChild(), &c2);
  root.DeleteChild(&c2);  // unlinked and cleared
  EXPECT_EQ(c2.GetParent(), nullptr);
  EXPECT_EQ(c2.GetChildCount(), 0);
  EXPECT_EQ(c2.GetNext(), nullptr);
  EXPECT_EQ(c2.GetLast(), nullptr);
  EXPECT_EQ(root.GetFirstChild(), nullptr);
}
