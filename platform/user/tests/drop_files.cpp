// File drops through the headless display: the receiving window, the DROPFILES block as
// DragQueryFile/DragQueryPoint read it, cut-short buffers and malformed blocks.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plat/userheadless.h"
#include "shellapi.h"
#include "windows.h"

using namespace std::string_literals;
namespace hl = plat::headless;

namespace {

// What a WM_DROPFILES handler read from its block before DragFinish.
struct Drop {
  HWND hwnd;
  UINT count;
  std::vector<UINT> lengths;
  std::vector<std::string> names;
  std::vector<std::u16string> wide;
  POINT pt;
  BOOL in_client;
};
std::vector<Drop> g_drops;

LRESULT CALLBACK proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DROPFILES) {
    HDROP d = (HDROP)wp;
    Drop r{h};
    r.count = DragQueryFileA(d, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < r.count; ++i) {
      UINT n = DragQueryFileA(d, i, nullptr, 0);
      r.lengths.push_back(n);
      std::string s(n + 1, '\0');
      EXPECT_EQ(DragQueryFileA(d, i, s.data(), n + 1), n);
      s.resize(n);
      r.names.push_back(s);
      UINT wn = DragQueryFileW(d, i, nullptr, 0);
      std::u16string w(wn + 1, u'\0');
      EXPECT_EQ(DragQueryFileW(d, i, (LPWSTR)w.data(), wn + 1), wn);
      w.resize(wn);
      r.wide.push_back(w);
    }
    r.in_client = DragQueryPoint(d, &r.pt);
    DragFinish(d);
    g_drops.push_back(r);
    return 0;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

void register_once() {
  static bool done = false;
  if (done) return;
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = "ZyDropTest";
  RegisterClassA(&wc);
  done = true;
}

HWND make(HWND parent, DWORD style, int x, int y, int w, int h) {
  register_once();
  return CreateWindowExA(0, "ZyDropTest", "", style | WS_VISIBLE, x, y, w, h, parent, nullptr, nullptr, nullptr);
}

// A block as another program would build it (e.g. on the clipboard as CF_HDROP).
HDROP make_block(const std::string& list, bool wide, DWORD offset = sizeof(DROPFILES)) {
  std::string body = list;
  if (wide) {
    std::u16string u;
    for (char c : list) u.push_back((char16_t)(unsigned char)c);
    body.assign((const char*)u.data(), u.size() * 2);
  }
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + body.size());
  auto* p = (unsigned char*)GlobalLock(g);
  DROPFILES d{offset, {7, 9}, FALSE, wide ? TRUE : FALSE};
  memcpy(p, &d, sizeof d);
  memcpy(p + sizeof d, body.data(), body.size());
  GlobalUnlock(g);
  return (HDROP)g;
}

const std::string kFirst = "Z:\\数据\\行情日志.zip";
const std::string kSecond = "Z:\\tmp\\报表 2026.txt";

}  // namespace

TEST(FileDrop, TwoGbkNamesReachTheAcceptingChild) {
  HWND top = make(nullptr, WS_POPUP, 100, 100, 400, 300);
  HWND child = make(top, WS_CHILD, 50, 40, 200, 150);
  HWND inner = make(child, WS_CHILD, 10, 10, 50, 50);  // accepts nothing itself
  DragAcceptFiles(child, TRUE);
  EXPECT_TRUE(GetWindowLongA(child, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  g_drops.clear();
  // over the child itself, then over its child: the nearest accepting ancestor takes it
  ASSERT_TRUE(hl::drop_files(100 + 50 + 30, 100 + 40 + 100, {kFirst, kSecond}));
  ASSERT_TRUE(hl::drop_files(100 + 50 + 20, 100 + 40 + 20, {kSecond}));
  hl::pump();
  ASSERT_EQ(g_drops.size(), 2u);
  const Drop& d = g_drops[0];
  EXPECT_EQ(d.hwnd, child);
  EXPECT_EQ(d.count, 2u);
  ASSERT_EQ(d.names.size(), 2u);
  EXPECT_EQ(d.names[0], kFirst);
  EXPECT_EQ(d.names[1], kSecond);
  EXPECT_EQ(d.lengths[0], kFirst.size());
  EXPECT_EQ(d.lengths[1], kSecond.size());
  // the wide form counts characters, not bytes
  EXPECT_EQ(d.wide[0], std::u16string(u"Z:\\数据\\行情日志.zip"));
  EXPECT_EQ(d.lengths[0] - d.wide[0].size(), 6u);  // six double-byte characters
  EXPECT_EQ(d.pt.x, 30);
  EXPECT_EQ(d.pt.y, 100);
  EXPECT_TRUE(d.in_client);
  EXPECT_EQ(g_drops[1].hwnd, child);
  EXPECT_EQ(g_drops[1].pt.x, 20);
  EXPECT_EQ(g_drops[1].pt.y, 20);
  ASSERT_EQ(g_drops[1].names.size(), 1u);
  EXPECT_EQ(g_drops[1].names[0], kSecond);
  (void)inner;
  DestroyWindow(top);
}

TEST(FileDrop, WindowsThatDoNotAcceptGetNothing) {
  HWND top = make(nullptr, WS_POPUP, 600, 100, 300, 200);
  HWND child = make(top, WS_CHILD, 0, 0, 100, 100);
  g_drops.clear();
  EXPECT_FALSE(hl::drop_files(620, 120, {kFirst}));
  EXPECT_FALSE(hl::drop_files(child, POINT{5, 5}, {kFirst}));
  // accepted, then withdrawn
  DragAcceptFiles(top, TRUE);
  EXPECT_TRUE(hl::drop_files(child, POINT{5, 5}, {kFirst}));
  DragAcceptFiles(top, FALSE);
  EXPECT_FALSE(GetWindowLongA(top, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  EXPECT_FALSE(hl::drop_files(620, 120, {kFirst}));
  // a disabled window (a modal dialog is up) takes nothing
  DragAcceptFiles(top, TRUE);
  EnableWindow(top, FALSE);
  EXPECT_FALSE(hl::drop_files(620, 120, {kFirst}));
  EnableWindow(top, TRUE);
  // off every window; no files
  EXPECT_FALSE(hl::drop_files(5, 5, {kFirst}));
  EXPECT_FALSE(hl::drop_files(620, 120, {}));
  hl::pump();
  ASSERT_EQ(g_drops.size(), 1u);
  EXPECT_EQ(g_drops[0].hwnd, top);  // the drop on the child went to its accepting parent
  EXPECT_EQ(g_drops[0].pt.x, 5);
  DestroyWindow(top);
}

TEST(FileDrop, NonClientDropPointIsReported) {
  HWND top = make(nullptr, WS_OVERLAPPEDWINDOW, 300, 500, 300, 200);
  DragAcceptFiles(top, TRUE);
  RECT wr;
  GetWindowRect(top, &wr);
  g_drops.clear();
  ASSERT_TRUE(hl::drop_files(wr.left + 40, wr.top + 5, {kFirst}));  // on the caption
  hl::pump();
  ASSERT_EQ(g_drops.size(), 1u);
  EXPECT_FALSE(g_drops[0].in_client);
  EXPECT_LT(g_drops[0].pt.y, 0);
  DestroyWindow(top);
}

TEST(FileDrop, CutShortBuffersKeepATerminatorAndWholeCharacters) {
  // "ab数c": a, b, then the two bytes of 数, then c
  HDROP d = make_block("ab数c\0z\0\0"s.substr(0, 9), false);
  ASSERT_EQ(DragQueryFileA(d, 0xFFFFFFFF, nullptr, 0), 2u);
  struct Case {
    UINT size;
    UINT ret;
    std::string got;
  } cases[] = {
      {1, 0, ""}, {2, 1, "a"}, {3, 2, "ab"}, {4, 2, "ab"},  // half of 数 is not copied
      {5, 4, "ab数"}, {6, 5, "ab数c"}, {50, 5, "ab数c"},
  };
  for (auto& c : cases) {
    char buf[64];
    memset(buf, 'X', sizeof buf);
    EXPECT_EQ(DragQueryFileA(d, 0, buf, c.size), c.ret) << c.size;
    EXPECT_EQ(std::string(buf), c.got) << c.size;
  }
  char buf[8] = "keep";
  EXPECT_EQ(DragQueryFileA(d, 0, buf, 0), 0u);
  EXPECT_STREQ(buf, "keep");
  EXPECT_EQ(DragQueryFileA(d, 2, buf, sizeof buf), 0u);  // past the last file
  char16_t w[3];
  EXPECT_EQ(DragQueryFileW(d, 0, (LPWSTR)w, 3), 2u);
  EXPECT_EQ(std::u16string(w), u"ab");
  POINT pt{};
  EXPECT_TRUE(DragQueryPoint(d, &pt));
  EXPECT_EQ(pt.x, 7);
  EXPECT_EQ(pt.y, 9);
  DragFinish(d);
}

TEST(FileDrop, WideAndMalformedBlocks) {
  // a wide block from another program reads in both forms
  HDROP w = make_block("C:\\a.txt\0D:\\bb\0\0"s.substr(0, 16), true);
  EXPECT_EQ(DragQueryFileA(w, 0xFFFFFFFF, nullptr, 0), 2u);
  char buf[32];
  EXPECT_EQ(DragQueryFileA(w, 1, buf, sizeof buf), 5u);
  EXPECT_STREQ(buf, "D:\\bb");
  DragFinish(w);
  // the list offset points past the block: no files, no read outside it
  HDROP bad = make_block("x\0\0"s.substr(0, 3), false, 4096);
  EXPECT_EQ(DragQueryFileA(bad, 0xFFFFFFFF, nullptr, 0), 0u);
  EXPECT_EQ(DragQueryFileA(bad, 0, buf, sizeof buf), 0u);
  POINT pt;
  EXPECT_FALSE(DragQueryPoint(bad, &pt));
  DragFinish(bad);
  // a list without its final terminators ends at the block's end
  HDROP cut = make_block("abc"s, false);
  EXPECT_EQ(DragQueryFileA(cut, 0xFFFFFFFF, nullptr, 0), 1u);
  EXPECT_EQ(DragQueryFileA(cut, 0, nullptr, 0), 3u);
  DragFinish(cut);
  EXPECT_EQ(DragQueryFileA(nullptr, 0xFFFFFFFF, nullptr, 0), 0u);
  EXPECT_FALSE(DragQueryPoint(nullptr, &pt));
  DragFinish(nullptr);
}
