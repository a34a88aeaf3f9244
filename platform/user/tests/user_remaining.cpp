// The remaining calls: the process list, clipboard format names, 3-D
// edges and frame controls, cursors from .cur and .ani files.
#include <gtest/gtest.h>
#include <windows.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plat/gdi_internal.h"

namespace {

// Turns an absolute host path into one on drive Z:, so /tmp/a.cur becomes Z:\tmp\a.cur. The
// leading slash matters: without it the result would be relative to the current directory of that
// drive.
std::string win_path(const std::string& host) {
  std::string s = "Z:" + host;
  for (auto& c : s)
    if (c == '/') c = '\\';
  return s;
}

TEST(Remaining, EnumProcessesListsThisOne) {
  std::vector<DWORD> ids(4096);
  DWORD needed = 0;
  ASSERT_TRUE(EnumProcesses(ids.data(), (DWORD)(ids.size() * sizeof(DWORD)), &needed));
  // The count comes back in bytes: 40 bytes mean 10 ids. Cutting the vector keeps the search below
  // off the unused tail.
  ids.resize(needed / sizeof(DWORD));
  EXPECT_NE(std::find(ids.begin(), ids.end(), (DWORD)getpid()), ids.end());
  DWORD one = 0;
  ASSERT_TRUE(EnumProcesses(&one, sizeof one, &needed));  // a short buffer is filled and cut
  // With room for one id the call reports the 4 bytes it stored, not the size of the full list.
  EXPECT_EQ(needed, sizeof one);
}

TEST(Remaining, ClipboardFormatNames) {
  UINT f = RegisterClipboardFormatA("Rich Text Format");
  EXPECT_GE(f, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormatA("RICH TEXT FORMAT"), f);  // names ignore case
  char name[64];
  // The returned length leaves out the terminator, and the spelling of the first registration is
  // the one kept.
  EXPECT_EQ(GetClipboardFormatNameA(f, name, sizeof name), 16);
  EXPECT_STREQ(name, "Rich Text Format");
  EXPECT_EQ(GetClipboardFormatNameA(f, name, 5), 4);  // cut to the buffer
  EXPECT_STREQ(name, "Rich");
  EXPECT_EQ(GetClipboardFormatNameA(CF_TEXT, name, sizeof name), 0);  // predefined: no name
  EXPECT_EQ(RegisterClipboardFormatA(""), 0u);
}

// Pixels of a 20 x 20 memory bitmap after a drawing call.
struct Canvas {
  // These initialisers run in declaration order, and the third needs the first two, so the members
  // must not be reordered.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = plat::gdi_create_dib32(20, 20, true, nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  // Fills the bitmap with RGB(1, 2, 3), the marker for pixels that a drawing call left alone.
  Canvas() {
    RECT r{0, 0, 20, 20};
    HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  // The old bitmap goes back in first, because GDI does not delete a bitmap that is still selected
  // into a DC.
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  COLORREF at(int x, int y) { return GetPixel(dc, x, y) & 0xFFFFFF; }
};

// The rectangle runs from 2 to 18 with the far side excluded, so the outer ring lies at 2 and 17
// and the inner ring at 3 and 16. BF_ADJUST then moves each side in by the two rings: left 2
// becomes 4, bottom 18 becomes 16.
TEST(Remaining, DrawEdgeColoursAndAdjust) {
  struct Case {
    UINT edge;
    int outer_tl, outer_br, inner_tl, inner_br;  // COLOR_ indexes
  } cases[] = {
      {EDGE_RAISED, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_3DHILIGHT, COLOR_3DSHADOW},
      {EDGE_SUNKEN, COLOR_3DSHADOW, COLOR_3DHILIGHT, COLOR_3DDKSHADOW, COLOR_3DLIGHT},
      {EDGE_ETCHED, COLOR_3DSHADOW, COLOR_3DHILIGHT, COLOR_3DHILIGHT, COLOR_3DSHADOW},
  };
  for (auto& c : cases) {
    Canvas cv;
    RECT r{2, 2, 18, 18};
    ASSERT_TRUE(DrawEdge(cv.dc, &r, c.edge, BF_RECT | BF_ADJUST | BF_MIDDLE));
    EXPECT_EQ(cv.at(2, 10), GetSysColor(c.outer_tl)) << c.edge;
    EXPECT_EQ(cv.at(17, 10), GetSysColor(c.outer_br)) << c.edge;
    EXPECT_EQ(cv.at(3, 10), GetSysColor(c.inner_tl)) << c.edge;
    EXPECT_EQ(cv.at(16, 10), GetSysColor(c.inner_br)) << c.edge;
    EXPECT_EQ(cv.at(10, 10), GetSysColor(COLOR_3DFACE)) << c.edge;
    EXPECT_EQ(cv.at(1, 1), RGB(1, 2, 3)) << c.edge;  // nothing outside
    EXPECT_EQ(r.left, 4);
    EXPECT_EQ(r.bottom, 16);
  }
  Canvas cv;
  RECT r{2, 2, 18, 18};
  DrawEdge(cv.dc, &r, EDGE_RAISED, BF_TOP);  // one side only
  EXPECT_EQ(cv.at(10, 2), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(cv.at(2, 10), RGB(1, 2, 3));
  EXPECT_FALSE(DrawEdge(nullptr, &r, EDGE_RAISED, BF_RECT));
}

TEST(Remaining, FrameControlsDrawTheirState) {
  // Counts the pixels that have exactly the button text colour, the colour the state marks are
  // expected in.
  auto ink_pixels = [](Canvas& cv) {
    int n = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) n += cv.at(x, y) == GetSysColor(COLOR_BTNTEXT);
    return n;
  };
  struct Case {
    UINT type, state;
    bool ink;
  } cases[] = {
      {DFC_BUTTON, DFCS_BUTTONCHECK, false},
      {DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED, true},
      {DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED, true},
      {DFC_BUTTON, DFCS_BUTTONPUSH, false},
      {DFC_CAPTION, DFCS_CAPTIONCLOSE, true},
      {DFC_SCROLL, DFCS_SCROLLDOWN, true},
      {DFC_MENU, DFCS_MENUCHECK, true},
  };
  for (auto& c : cases) {
    Canvas cv;
    RECT r{2, 2, 18, 18};
    ASSERT_TRUE(DrawFrameControl(cv.dc, &r, c.type, c.state));
    // Only the presence of a mark is checked, not its shape or place.
    EXPECT_EQ(ink_pixels(cv) > 0, c.ink) << c.type << " " << c.state;
  }
  Canvas cv;
  RECT r{2, 2, 18, 18};
  DrawFrameControl(cv.dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
  EXPECT_EQ(cv.at(2, 10), GetSysColor(COLOR_3DSHADOW));  // pushed: sunken
  EXPECT_FALSE(DrawFrameControl(cv.dc, &r, 99, 0));
}

// Reads a whole file as raw bytes. A file that can't be opened gives an empty string, so the
// caller has to check for that.
std::string file_bytes(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Low byte first, as RIFF sizes are stored: 36 becomes the bytes 24 00 00 00 in hex.
std::string le32(uint32_t v) { return std::string{(char)v, (char)(v >> 8), (char)(v >> 16), (char)(v >> 24)}; }

TEST(Remaining, CursorsFromCurAndAniFiles) {
  std::string cur = file_bytes(std::string(ZY_SOURCE_DIR) + "/platform/gdi/tests/data/half16.ico");
  ASSERT_FALSE(cur.empty());
  // Byte 2 is the type, 1 for an icon and 2 for a cursor. The first directory entry starts at byte
  // 6, and a cursor keeps its hot spot in the words at 10 and 12, where an icon has planes and bit
  // depth.
  cur[2] = 2;  // a cursor with hot spot (5, 7)
  cur[10] = 5;
  cur[12] = 7;
  char dir[] = "/tmp/cursors_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string cur_path = std::string(dir) + "/arrow.cur", ani_path = std::string(dir) + "/busy.ani";
  std::ofstream(cur_path, std::ios::binary) << cur;
  // RIFF "ACON": an "anih" header chunk, then LIST "fram" with two icon frames
  std::string anih = "anih" + le32(36) + std::string(36, '\0');
  std::string frames = "fram";
  // RIFF chunks start at even offsets, so an odd-sized frame gets a pad byte that its size field
  // does not count.
  for (int i = 0; i < 2; ++i) frames += "icon" + le32((uint32_t)cur.size()) + cur + (cur.size() & 1 ? std::string(1, '\0') : "");
  std::string list = "LIST" + le32((uint32_t)frames.size()) + frames;
  std::string body = "ACON" + anih + list;
  std::ofstream(ani_path, std::ios::binary) << ("RIFF" + le32((uint32_t)body.size()) + body);
  // Both files must give the same hot spot, since each animation frame is a copy of the cursor
  // file.
  for (const std::string& p : {cur_path, ani_path}) {
    HCURSOR c = LoadCursorFromFileA(win_path(p).c_str());
    ASSERT_NE(c, nullptr) << p;
    ICONINFO ii;
    ASSERT_TRUE(GetIconInfo(c, &ii));
    EXPECT_FALSE(ii.fIcon);
    EXPECT_EQ(ii.xHotspot, 5u) << p;
    EXPECT_EQ(ii.yHotspot, 7u) << p;
    // GetIconInfo creates new bitmaps that belong to the caller, so they are deleted apart from
    // the cursor.
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    DestroyCursor(c);
  }
  std::ofstream(ani_path, std::ios::binary) << "RIFF\x04\0\0\0ACON";  // no frame
  EXPECT_EQ(LoadCursorFromFileA(win_path(ani_path).c_str()), nullptr);
  EXPECT_EQ(LoadCursorFromFileA(win_path(std::string(dir) + "/missing.cur").c_str()), nullptr);
  // Read straight after the failing load, as a later call could replace the error code.
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
}

}  // namespace
