// The remaining calls: threads, settings, edges and frame controls, clipboard format
// names, cursors from files, flat scroll bars, processes, software exceptions.
#include <gtest/gtest.h>
#include <afxwin.h>
#include <psapi.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "plat/gdi_png.h"
#include "print_util.h"

namespace {

COLORREF px(HDC dc, int x, int y) { return GetPixel(dc, x, y); }

// A white off-screen surface of w by h pixels for the drawing tests, freed with its scope. The
// destructor selects the old bitmap back before it deletes this one, because a bitmap can't be
// deleted while a DC still has it selected.
struct Mem {
  HDC dc;
  HBITMAP bmp;
  HGDIOBJ old;
  Mem(int w, int h) {
    dc = CreateCompatibleDC(nullptr);
    bmp = CreateCompatibleBitmap(dc, w, h);
    old = SelectObject(dc, bmp);
    RECT r{0, 0, w, h};
    FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
  }
  ~Mem() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
};

// Maps a host path to the form the file calls take here: /tmp/a.cur becomes Z:\tmp\a.cur. The path
// has to start with a slash, as the result would otherwise depend on the current directory of
// drive Z.
std::string host_to_win(std::string p) {
  for (auto& c : p)
    if (c == '/') c = '\\';
  return "Z:" + p;
}

// Appends the value low byte first whatever the host's byte order, as the cursor and RIFF formats
// want it: 22 becomes the bytes 16 00 00 00 in hex.
void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += (char)((v >> (8 * i)) & 0xFF);
}
void put16(std::string& s, uint16_t v) {
  s += (char)(v & 0xFF);
  s += (char)(v >> 8);
}

// A 16x16 cursor (hot spot 3,4) holding a PNG picture.
std::string make_cur(const std::string& dir) {
  Mem m(16, 16);
  RECT r{4, 4, 12, 12};
  FillRect(m.dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
  std::string png_path = dir + "/c.png";
  plat::save_bitmap_png(m.bmp, png_path.c_str());
  std::ifstream f(png_path, std::ios::binary);
  std::string png((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::string cur;
  // The six-byte file header: a zero word, type 2 for a cursor (1 would be an icon), and one
  // picture.
  put16(cur, 0);
  put16(cur, 2);
  put16(cur, 1);
  cur += (char)16;
  cur += (char)16;
  cur += (char)0;
  cur += (char)0;
  put16(cur, 3);
  put16(cur, 4);
  put32(cur, (uint32_t)png.size());
  // The picture starts after the headers: 6 bytes for the file header and 16 for the single entry
  // (four single bytes, two words, two 32-bit values) make 22.
  put32(cur, 22);
  return cur + png;
}

}  // namespace

TEST(Calls, DrawEdgeAndFrameControl) {
  Mem m(40, 40);
  RECT r{0, 0, 20, 20};
  ASSERT_TRUE(DrawEdge(m.dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST));
  // The edge is two pixels wide and the rectangle's right and bottom are exclusive, so for 0 to 20
  // the outer ring runs through (0,0) and (19,19) and the inner one through (1,1) and (18,18).
  EXPECT_EQ(px(m.dc, 0, 0), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(px(m.dc, 19, 19), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(px(m.dc, 1, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(px(m.dc, 18, 18), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.bottom, 18);
  RECT s{20, 0, 40, 20};
  DrawEdge(m.dc, &s, EDGE_SUNKEN, BF_RECT);
  EXPECT_EQ(px(m.dc, 20, 0), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(px(m.dc, 39, 19), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_FALSE(DrawEdge(nullptr, &s, EDGE_SUNKEN, BF_RECT));

  RECT b{0, 20, 14, 34};
  ASSERT_TRUE(DrawFrameControl(m.dc, &b, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED));
  int dark = 0;
  // Counts the check mark's pixels inside the 14-pixel box, leaving out two pixels on each side
  // for its edge. A lower bound is enough, so the exact shape of the mark may change.
  for (int y = 22; y < 32; ++y)
    for (int x = 2; x < 12; ++x) dark += px(m.dc, x, y) == GetSysColor(COLOR_BTNTEXT);
  EXPECT_GT(dark, 5);
  RECT c{20, 20, 36, 36};
  EXPECT_TRUE(DrawFrameControl(m.dc, &c, DFC_CAPTION, DFCS_CAPTIONCLOSE));
  EXPECT_EQ(px(m.dc, 20, 20), GetSysColor(COLOR_3DLIGHT));
  EXPECT_FALSE(DrawFrameControl(m.dc, &c, 9, 0));
}

TEST(Calls, ClipboardFormatNames) {
  UINT f = RegisterClipboardFormatA("ZY Rich Format");
  EXPECT_GE(f, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormatA("zy rich format"), f);  // names ignore case
  EXPECT_EQ(RegisterWindowMessageA("ZY RICH FORMAT"), f);   // one table with the messages
  char name[64];
  // The returned length leaves out the terminator, and the spelling is that of the first
  // registration, though two others came after it.
  EXPECT_EQ(GetClipboardFormatNameA(f, name, sizeof name), 14);
  EXPECT_STREQ(name, "ZY Rich Format");
  EXPECT_EQ(GetClipboardFormatNameA(f, name, 5), 4);
  EXPECT_STREQ(name, "ZY R");
  EXPECT_EQ(GetClipboardFormatNameA(CF_TEXT, name, sizeof name), 0);  // predefined: no name
  EXPECT_EQ(RegisterClipboardFormatA(""), 0u);
}

TEST(Calls, CursorsFromFiles) {
  printtest::Env env;
  std::string cur = make_cur(env.root);
  std::ofstream(env.root + "/a.cur", std::ios::binary) << cur;
  // an animated cursor: RIFF "ACON", LIST "fram" with the frames as "icon" chunks
  std::string icon_chunk = "icon";
  // A chunk's size field counts only its data, not the 8 bytes of name and size before it.
  put32(icon_chunk, (uint32_t)cur.size());
  icon_chunk += cur;
  // Chunks start on even offsets, so odd data gets a padding byte, which the size above leaves out
  // but the enclosing sizes include.
  if (cur.size() & 1) icon_chunk += '\0';
  std::string list = "LIST";
  put32(list, (uint32_t)(4 + icon_chunk.size()));
  list += "fram" + icon_chunk;
  std::string ani = "RIFF";
  put32(ani, (uint32_t)(4 + list.size()));
  ani += "ACON" + list;
  std::ofstream(env.root + "/a.ani", std::ios::binary) << ani;
  std::ofstream(env.root + "/bad.ani", std::ios::binary) << "RIFF\x04\0\0\0ACON";
  for (const char* name : {"a.cur", "a.ani"}) {
    HCURSOR h = LoadCursorFromFileA(host_to_win(env.root + "/" + name).c_str());
    ASSERT_NE(h, nullptr) << name;
    ICONINFO ii{};
    ASSERT_TRUE(GetIconInfo((HICON)h, &ii));
    EXPECT_FALSE(ii.fIcon);
    EXPECT_EQ(ii.xHotspot, 3u);
    EXPECT_EQ(ii.yHotspot, 4u);
    if (ii.hbmColor) DeleteObject(ii.hbmColor);
    if (ii.hbmMask) DeleteObject(ii.hbmMask);
    DestroyCursor(h);
  }
  SetLastError(0);
  EXPECT_EQ(LoadCursorFromFileA(host_to_win(env.root + "/none.cur").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(LoadCursorFromFileA(host_to_win(env.root + "/bad.ani").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_DATA);
}

TEST(Calls, FlatScrollBars) {
  HWND w = CreateWindowExA(0, "Static", "w", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                           nullptr, nullptr, nullptr);
  EXPECT_TRUE(InitializeFlatSB(w));
  EXPECT_FALSE(InitializeFlatSB(nullptr));
  EXPECT_TRUE(FlatSB_SetScrollRange(w, SB_VERT, 0, 50, TRUE));
  FlatSB_SetScrollPos(w, SB_VERT, 20, TRUE);
  EXPECT_EQ(FlatSB_GetScrollPos(w, SB_VERT), 20);
  int lo, hi;
  FlatSB_GetScrollRange(w, SB_VERT, &lo, &hi);
  EXPECT_EQ(hi, 50);
  EXPECT_TRUE(FlatSB_EnableScrollBar(w, SB_VERT, ESB_DISABLE_BOTH));
  EXPECT_EQ(UninitializeFlatSB(w), S_OK);
  DestroyWindow(w);
}

TEST(Calls, EnumProcessesListsThisOne) {
  std::vector<DWORD> ids(4096);
  DWORD needed = 0;
  ASSERT_TRUE(EnumProcesses(ids.data(), (DWORD)(ids.size() * sizeof(DWORD)), &needed));
  ids.resize(needed / sizeof(DWORD));
  EXPECT_NE(std::find(ids.begin(), ids.end(), (DWORD)getpid()), ids.end());
  DWORD two[2];
  ASSERT_TRUE(EnumProcesses(two, sizeof two, &needed));
  EXPECT_EQ(needed, sizeof two);  // a full buffer: ask again with more room
  EXPECT_FALSE(EnumProcesses(nullptr, 0, &needed));
}

// The filter is a plain function pointer, so its lambda can't capture and hands the results to the
// test through these statics.
static DWORD g_seen_code;
static ULONG_PTR g_seen_arg;
TEST(Calls, RaiseExceptionReachesTheFilter) {
  auto old = SetUnhandledExceptionFilter([](EXCEPTION_POINTERS* p) -> LONG {
    g_seen_code = p->ExceptionRecord->ExceptionCode;
    g_seen_arg = p->ExceptionRecord->NumberParameters ? p->ExceptionRecord->ExceptionInformation[0] : 0;
    return EXCEPTION_CONTINUE_EXECUTION;
  });
  ULONG_PTR arg = 77;
  RaiseException(0xE0000042, 0, 1, &arg);  // the filter lets it continue
  EXPECT_EQ(g_seen_code, 0xE0000042u);
  EXPECT_EQ(g_seen_arg, 77u);
  // non-continuable, or no filter: the process ends with the code
  EXPECT_EXIT(RaiseException(0xE0000043, EXCEPTION_NONCONTINUABLE, 0, nullptr), testing::ExitedWithCode(0x43), "");
  // Without a filter even a continuable exception ends the process. EXPECT_EXIT runs the call in a
  // child process, and the expected exit status is the code's low byte: 0xE0000044 gives 0x44.
  SetUnhandledExceptionFilter(nullptr);
  EXPECT_EXIT(RaiseException(0xE0000044, 0, 0, nullptr), testing::ExitedWithCode(0x44), "");
  SetUnhandledExceptionFilter(old);
}

namespace {
// Filled by the UI thread and read by the test after it has waited for that thread's end, which is
// why no lock is needed.
std::vector<std::string> g_ui_log;
// Thread with a message loop, created by AfxBeginThread through its runtime class, hence the
// DYNCREATE macros. InitInstance posts a message to its own thread, PreTranslateMessage answers it
// by ending the loop, and ExitInstance supplies the exit code.
class UiThread : public CWinThread {
  DECLARE_DYNCREATE(UiThread)
 public:
  BOOL InitInstance() override {
    g_ui_log.push_back(AfxGetThread() == this ? "init on own thread" : "init elsewhere");
    ::PostThreadMessageA(::GetCurrentThreadId(), WM_USER + 5, 0, 0);
    return TRUE;
  }
  BOOL PreTranslateMessage(MSG* m) override {
    // A thread message has no window, so dispatching it would reach no handler; it has to be
    // caught here.
    if (m->message == WM_USER + 5) {
      g_ui_log.push_back("message");
      ::PostQuitMessage(0);
      return TRUE;
    }
    return CWinThread::PreTranslateMessage(m);
  }
  int ExitInstance() override {
    g_ui_log.push_back("exit");
    CWinThread::ExitInstance();
    return 7;
  }
};
IMPLEMENT_DYNCREATE(UiThread, CWinThread)
}  // namespace

TEST(Calls, AfxBeginThreadWorkerAndUserInterface) {
  CWinThread* t = AfxBeginThread([](LPVOID p) -> UINT { return *(UINT*)p + 1; }, new UINT(41),
                                 THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(t, nullptr);
  // Set while the thread is still suspended: with auto-delete on, the object would delete itself
  // when the thread ends, and the handle read below would go with it.
  t->m_bAutoDelete = FALSE;
  t->ResumeThread();
  ASSERT_EQ(WaitForSingleObject(t->m_hThread, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(t->m_hThread, &code);
  EXPECT_EQ(code, 42u);
  CloseHandle(t->m_hThread);
  // Cleared because the destructor closes a handle it still finds, which would close this one
  // twice.
  t->m_hThread = nullptr;
  delete t;

  g_ui_log.clear();
  CWinThread* ui = AfxBeginThread(RUNTIME_CLASS(UiThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(ui, nullptr);
  ui->m_bAutoDelete = FALSE;
  ui->ResumeThread();
  ASSERT_EQ(WaitForSingleObject(ui->m_hThread, 10000), WAIT_OBJECT_0);
  GetExitCodeThread(ui->m_hThread, &code);
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(g_ui_log, (std::vector<std::string>{"init on own thread", "message", "exit"}));
  CloseHandle(ui->m_hThread);
  ui->m_hThread = nullptr;
  delete ui;
  EXPECT_EQ(AfxBeginThread((AFX_THREADPROC) nullptr, nullptr), nullptr);
  EXPECT_EQ(AfxBeginThread(RUNTIME_CLASS(CWnd)), nullptr);  // not a thread class
}

TEST(Calls, ProfileInTheRegistryAfterSetRegistryKey) {
  printtest::Env env;
  CWinApp app("ZyProfileTest");
  // From here on the profile calls use HKEY_CURRENT_USER\Software\ZyVendor\ZyProfileTest with one
  // key per section, instead of an INI file.
  app.SetRegistryKey("ZyVendor");
  EXPECT_STREQ(app.m_pszProfileName, "ZyProfileTest");
  EXPECT_TRUE(app.WriteProfileInt("设置", "Count", 12));
  EXPECT_TRUE(app.WriteProfileString("设置", "Name", "黄金"));
  EXPECT_EQ(app.GetProfileInt("设置", "Count", -1), 12u);
  EXPECT_EQ(app.GetProfileString("设置", "Name"), CString("黄金"));
  EXPECT_EQ(app.GetProfileInt("设置", "Name", -1), (UINT)-1);  // a string is no number
  EXPECT_EQ(app.GetProfileString("设置", "Missing", "dflt"), CString("dflt"));
  // the same value through the registry itself
  HKEY k;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\ZyVendor\\ZyProfileTest\\设置", 0, KEY_READ, &k),
            ERROR_SUCCESS);
  DWORD v = 0, size = sizeof v, type = 0;
  EXPECT_EQ(RegQueryValueExA(k, "Count", nullptr, &type, (LPBYTE)&v, &size), ERROR_SUCCESS);
  EXPECT_EQ(v, 12u);
  RegCloseKey(k);
  EXPECT_TRUE(app.WriteProfileString("设置", "Name", nullptr));  // deletes the value
  EXPECT_EQ(app.GetProfileString("设置", "Name", "gone"), CString("gone"));
  EXPECT_TRUE(app.WriteProfileString("设置", nullptr, nullptr));  // deletes the section
  EXPECT_EQ(app.GetProfileInt("设置", "Count", -1), (UINT)-1);
}
