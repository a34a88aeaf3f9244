// Painting on window surfaces: update regions, erase and paint, compositing of children,
// scrolling, captures.
#include <sys/stat.h>

#include "msgrec.h"
#include "plat/gdi_internal.h"

using namespace msgrec;
namespace hl = plat::headless;

namespace {

uint32_t bgr(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

uint32_t pixel(HWND h, int x, int y) {
  std::vector<uint32_t> px;
  int w = 0, hh = 0;
  if (!hl::window_pixels(h, &px, &w, &hh) || x >= w || y >= hh) return 0xDEADBEEF;
  return px[(size_t)y * w + x] & 0xFFFFFF;
}

RECT g_painted;
LRESULT CALLBACK paint_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  ++depth();
  record(h, m, wp, lp);
  LRESULT r = 0;
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    g_painted = ps.rcPaint;
    RECT box{10, 10, 30, 30};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &box, red);
    DeleteObject(red);
    EndPaint(h, &ps);
  } else {
    r = DefWindowProcA(h, m, wp, lp);
  }
  --depth();
  return r;
}

HWND make(const char* cls, WNDPROC p, int color, DWORD style, HWND parent, int x, int y, int w, int hgt) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = p;
  wc.hbrBackground = (HBRUSH)(uintptr_t)(color + 1);
  wc.lpszClassName = cls;
  RegisterClassA(&wc);
  return CreateWindowExA(0, cls, "", style, x, y, w, hgt, parent, nullptr, nullptr, nullptr);
}

}  // namespace

TEST(UserPaint, EraseThenPaintAndChildrenComposite) {
  HWND top = make("PaintTop", paint_proc, COLOR_WINDOW, WS_POPUP | WS_VISIBLE, nullptr, 50, 50, 200, 150);
  HWND child = make("PaintChild", proc, COLOR_HIGHLIGHT, WS_CHILD | WS_VISIBLE, top, 100, 50, 40, 40);
  ASSERT_TRUE(child);
  flush();
  pump();
  std::vector<Seen> seq;
  for (auto& s : take())
    if (s.hwnd == top && (s.msg == WM_PAINT || s.msg == WM_ERASEBKGND || s.msg == WM_NCPAINT)) seq.push_back(s);
  EXPECT_TRUE(matches(seq, {{WM_PAINT, posted}, {WM_NCPAINT, sent}, {WM_ERASEBKGND, sent}}));
  EXPECT_EQ(g_painted.right, 200);
  EXPECT_EQ(pixel(top, 15, 15), bgr(RGB(255, 0, 0)));
  EXPECT_EQ(pixel(top, 50, 100), bgr(GetSysColor(COLOR_WINDOW)));
  EXPECT_EQ(pixel(top, 110, 60), bgr(GetSysColor(COLOR_HIGHLIGHT)));  // the child on top
  // nothing more to paint: the queue is empty
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  // a partial invalidation paints only that part
  RECT part{0, 0, 20, 20};
  InvalidateRect(top, &part, FALSE);
  RECT upd;
  EXPECT_TRUE(GetUpdateRect(top, &upd, FALSE));
  EXPECT_EQ(upd.right, 20);
  UpdateWindow(top);
  EXPECT_EQ(g_painted.right, 20);
  EXPECT_FALSE(GetUpdateRect(top, &upd, FALSE));
  ValidateRect(top, nullptr);
  // capture to a PNG file
  char tmpl[] = "/tmp/zy-paint-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  std::string png = std::string(tmpl) + "/top.png";
  ASSERT_TRUE(hl::capture_window(top, png));
  struct stat st;
  ASSERT_EQ(stat(png.c_str(), &st), 0);
  EXPECT_GT(st.st_size, 100);
  ASSERT_TRUE(hl::capture_screen(std::string(tmpl) + "/screen.png"));
  std::vector<uint32_t> scr;
  int sw, sh;
  ASSERT_TRUE(hl::screen_pixels(&scr, &sw, &sh));
  EXPECT_EQ(sw, 1920);
  EXPECT_EQ(scr[(size_t)(50 + 15) * sw + 50 + 15] & 0xFFFFFF, bgr(RGB(255, 0, 0)));
  unlink(png.c_str());
  unlink((std::string(tmpl) + "/screen.png").c_str());
  rmdir(tmpl);
  DestroyWindow(top);
}

// ValidateRect(NULL) and ValidateRgn(NULL) take everything pending, the frame paint of
// creation included: a validated borderless popup gets no WM_PAINT.
TEST(UserPaint, ValidatedPopupGetsNoPaint) {
  for (bool rgn : {false, true}) {
    SCOPED_TRACE(rgn ? "ValidateRgn" : "ValidateRect");
    HWND h = make("PaintValidated", paint_proc, COLOR_WINDOW, WS_POPUP | WS_VISIBLE, nullptr, 10, 10, 60, 40);
    ASSERT_TRUE(h);
    if (rgn) ValidateRgn(h, nullptr);
    else ValidateRect(h, nullptr);
    MSG m;
    EXPECT_FALSE(PeekMessageA(&m, h, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    RECT upd;
    EXPECT_FALSE(GetUpdateRect(h, &upd, FALSE));
    // a later invalidation paints again
    InvalidateRect(h, nullptr, FALSE);
    EXPECT_TRUE(PeekMessageA(&m, h, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    DestroyWindow(h);
  }
}

TEST(UserPaint, ScrollWindowMovesPixelsAndChildren) {
  HWND top = make("ScrollTop", paint_proc, COLOR_WINDOW, WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 200, 150);
  HWND child = make("ScrollChild", proc, COLOR_HIGHLIGHT, WS_CHILD | WS_VISIBLE, top, 100, 50, 20, 20);
  pump();
  ASSERT_EQ(pixel(top, 15, 15), bgr(RGB(255, 0, 0)));
  ASSERT_TRUE(ScrollWindow(top, 0, 40, nullptr, nullptr));
  // the red box moved down; the strip at the top waits for a paint
  EXPECT_EQ(pixel(top, 15, 55), bgr(RGB(255, 0, 0)));
  RECT upd;
  ASSERT_TRUE(GetUpdateRect(top, &upd, FALSE));
  EXPECT_EQ(upd.top, 0);
  EXPECT_EQ(upd.bottom, 40);
  RECT cr;
  GetWindowRect(child, &cr);
  EXPECT_EQ(cr.top, 90);
  DestroyWindow(top);
}

// DCs from GetDC and GetWindowDC may be kept: they follow the window's surface and client
// area through resizes, frame changes and paints.
TEST(UserPaint, KeptDcsFollowResizesAndFrameChanges) {
  HWND h = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE | WS_BORDER, 10, 10, 100, 80, nullptr, nullptr,
                           nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  HDC client = GetDC(h), whole = GetWindowDC(h);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
  SetWindowPos(h, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
  hl::pump();
  RECT edge{250, 150, 260, 160};
  FillRect(client, &edge, red);
  EXPECT_EQ(pixel(h, 251 + 1, 151 + 1), bgr(RGB(255, 0, 0)));  // client (250, 150) is window (251, 151)
  RECT corner{0, 0, 1, 1};
  FillRect(whole, &corner, blue);
  EXPECT_EQ(pixel(h, 0, 0), bgr(RGB(0, 0, 255)));
  // Without the border the client area starts at the window's corner.
  SetWindowLongA(h, GWL_STYLE, GetWindowLongA(h, GWL_STYLE) & ~WS_BORDER);
  SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  InvalidateRect(h, nullptr, TRUE);
  hl::pump();
  RECT origin{0, 0, 2, 2};
  FillRect(client, &origin, red);
  EXPECT_EQ(pixel(h, 0, 0), bgr(RGB(255, 0, 0)));
  ReleaseDC(h, client);
  ReleaseDC(h, whole);
  DeleteObject(red);
  DeleteObject(blue);
  DestroyWindow(h);
}

// A paint's memory picture handed over to the window instead of copied: the window shows
// exactly what BitBlt gives, and only a whole-surface, unclipped transfer exchanges pixels
// (any other leaves the source as it was).
namespace {

struct HandoverCase {
  const char* name;
  DWORD style;
  RECT invalid;  // empty: the whole client
  int extra_w;   // memory bitmap wider than the client by this
  int dx;        // destination x
  bool dib_source;
  bool handed;
};

// The surface before the transfer: horizontal bands; the memory picture: vertical ones.
void fill_bands(HDC dc, int w, int h, bool vertical, COLORREF a, COLORREF b) {
  for (int i = 0; i * 7 < (vertical ? w : h); ++i) {
    RECT r = vertical ? RECT{i * 7, 0, i * 7 + 7, h} : RECT{0, i * 7, w, i * 7 + 7};
    HBRUSH br = CreateSolidBrush(i % 2 ? a : b);
    FillRect(dc, &r, br);
    DeleteObject(br);
  }
}

// Paints `h` once through BeginPaint, from a memory picture, with the handover or BitBlt.
bool paint_from_memory(HWND h, const HandoverCase& c, bool handover, bool* source_intact) {
  RECT cl;
  GetClientRect(h, &cl);
  HDC kept = GetDC(h);
  fill_bands(kept, cl.right, cl.bottom, false, RGB(10, 20, 30), RGB(200, 100, 0));
  if (c.invalid.right > c.invalid.left) {
    ValidateRect(h, nullptr);
    InvalidateRect(h, &c.invalid, FALSE);
  } else {
    InvalidateRect(h, nullptr, FALSE);
  }
  int mw = cl.right + c.extra_w, mh = cl.bottom;
  HDC mem = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP bmp = c.dib_source ? plat::gdi_create_dib32(mw, mh, true, &bits) : CreateCompatibleBitmap(kept, mw, mh);
  HGDIOBJ old = SelectObject(mem, bmp);
  fill_bands(mem, mw, mh, true, RGB(0, 160, 80), RGB(90, 0, 200));
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  bool handed = false;
  if (handover) plat::gdi_blt_handover(dc, c.dx, 0, mw, mh, mem, 0, 0, &handed);
  else BitBlt(dc, c.dx, 0, mw, mh, mem, 0, 0, SRCCOPY);
  EndPaint(h, &ps);
  *source_intact = GetPixel(mem, 3, 3) == RGB(90, 0, 200) && GetPixel(mem, 10, 3) == RGB(0, 160, 80);
  // a DC kept across the paint draws on what the window now shows
  RECT dot{0, 0, 1, 1};
  FillRect(kept, &dot, (HBRUSH)GetStockObject(WHITE_BRUSH));
  POINT p{0, 0};
  ClientToScreen(h, &p);
  RECT wr;
  GetWindowRect(h, &wr);
  EXPECT_EQ(pixel(h, p.x - wr.left, p.y - wr.top), 0xFFFFFFu);
  FillRect(kept, &dot, (HBRUSH)GetStockObject(BLACK_BRUSH));
  ReleaseDC(h, kept);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  return handed;
}

}  // namespace

TEST(UserPaint, HandedOverPicturesMatchBitBlt) {
  const HandoverCase cases[] = {
      {"whole popup", WS_POPUP | WS_VISIBLE, {}, 0, 0, false, true},
      {"part invalid", WS_POPUP | WS_VISIBLE, {5, 5, 40, 30}, 0, 0, false, false},
      {"wider picture", WS_POPUP | WS_VISIBLE, {}, 1, 0, false, false},
      {"moved right", WS_POPUP | WS_VISIBLE, {}, 0, 1, false, false},
      {"bordered window", WS_POPUP | WS_VISIBLE | WS_BORDER, {}, 0, 0, false, false},
      {"DIB section", WS_POPUP | WS_VISIBLE, {}, 0, 0, true, false},
  };
  for (const HandoverCase& c : cases) {
    SCOPED_TRACE(c.name);
    HWND a = CreateWindowExA(0, "Static", "", c.style, 10, 10, 90, 60, nullptr, nullptr, nullptr, nullptr);
    HWND b = CreateWindowExA(0, "Static", "", c.style, 10, 10, 90, 60, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(a && b);
    hl::pump();
    bool intact_a = false, intact_b = false;
    EXPECT_EQ(paint_from_memory(a, c, true, &intact_a), c.handed);
    paint_from_memory(b, c, false, &intact_b);
    EXPECT_TRUE(intact_b);
    EXPECT_EQ(intact_a, !c.handed);  // only an exchange leaves the source changed
    std::vector<uint32_t> pa, pb, shown;
    int wa = 0, ha = 0, wb = 0, hb = 0, ws = 0, hs = 0;
    ASSERT_TRUE(hl::window_pixels(a, &pa, &wa, &ha));
    ASSERT_TRUE(hl::window_pixels(b, &pb, &wb, &hb));
    EXPECT_EQ(pa, pb);
    // what the display presented after EndPaint is the same picture
    ASSERT_TRUE(hl::presented(a, &shown, &ws, &hs, nullptr));
    ASSERT_EQ(shown.size(), pa.size());
    for (size_t i = 0; i < pa.size(); ++i) ASSERT_EQ(shown[i], pa[i] | 0xFF000000u) << i;
    DestroyWindow(a);
    DestroyWindow(b);
  }
}

// A picture that is the window's own surface is presented without a copy and held as the
// surface's pixels: what the display shows is still exactly the picture of the last
// EndPaint, whatever writes the pixels afterwards, wherever they were handed.
namespace {

std::vector<uint32_t> composed(HWND h) {  // straight from the surfaces, made opaque
  std::vector<uint32_t> px;
  int w = 0, hh = 0;
  EXPECT_TRUE(hl::window_pixels(h, &px, &w, &hh));
  for (uint32_t& p : px) p |= 0xFF000000u;
  return px;
}

std::vector<uint32_t> shown(HWND h, std::vector<RECT>* rects = nullptr) {
  std::vector<uint32_t> px;
  int w = 0, hh = 0;
  EXPECT_TRUE(hl::presented(h, &px, &w, &hh, rects));
  return px;
}

// A memory picture of the client's size in one colour with a mark at (n, n).
struct Picture {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp;
  HGDIOBJ old;
  int w, h;
  Picture(int w_, int h_) : w(w_), h(h_) {
    bmp = CreateCompatibleBitmap(dc, w, h);
    old = SelectObject(dc, bmp);
  }
  ~Picture() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  void Draw(COLORREF c, int n) {
    fill_bands(dc, w, h, true, c, RGB(255, 255, 255));
    RECT mark{n, n, n + 3, n + 3};
    FillRect(dc, &mark, (HBRUSH)GetStockObject(BLACK_BRUSH));
  }
  // The picture Draw gives, made opaque (from a picture of its own).
  static std::vector<uint32_t> Expected(int w, int h, COLORREF c, int n) {
    Picture p(w, h);
    p.Draw(c, n);
    std::vector<uint32_t> px((size_t)w * h);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
    GetDIBits(p.dc, p.bmp, 0, h, px.data(), &bi, DIB_RGB_COLORS);
    for (uint32_t& v : px) v |= 0xFF000000u;
    return px;
  }
};

}  // namespace

TEST(UserPaint, HeldPicturesShowTheLastEndPaint) {
  HWND a = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 20, 20, 80, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(a, nullptr);
  hl::pump();
  shown(a);  // what the first paint presented
  Picture pic(80, 50);
  auto paint = [&](COLORREF c, int n, const std::function<void()>& before_end) {
    InvalidateRect(a, nullptr, FALSE);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(a, &ps);
    pic.Draw(c, n);
    bool handed = false;
    plat::gdi_blt_handover(dc, 0, 0, 80, 50, pic.dc, 0, 0, &handed);
    EXPECT_TRUE(handed);
    if (before_end) before_end();
    EndPaint(a, &ps);
  };
  paint(RGB(0, 120, 0), 1, nullptr);
  std::vector<RECT> rects;
  std::vector<uint32_t> first = composed(a);
  EXPECT_EQ(shown(a, &rects), first);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].right * rects[0].bottom, 80 * 50);
  // a second picture handed over: until its EndPaint the first is shown, even once the
  // memory that held it (now the memory DC's) is drawn over
  auto expected = [](COLORREF c, int n) { return Picture::Expected(80, 50, c, n); };
  EXPECT_EQ(first, expected(RGB(0, 120, 0), 1));
  std::vector<uint32_t> second = expected(RGB(0, 0, 160), 7);
  ASSERT_NE(second, first);
  paint(RGB(0, 0, 160), 7, nullptr);
  paint(RGB(150, 0, 0), 12, [&] {
    pic.Draw(RGB(1, 2, 3), 20);
    EXPECT_EQ(shown(a), second);
  });
  std::vector<uint32_t> third = composed(a);
  EXPECT_NE(third, second);
  paint(RGB(150, 0, 60), 14, [&] { EXPECT_EQ(shown(a), third); });  // asked before the memory is drawn
  EXPECT_EQ(shown(a), composed(a));
  // drawn over through a DC kept across paints, part repainted, resized
  HDC kept = GetDC(a);
  RECT dot{2, 2, 6, 6};
  FillRect(kept, &dot, (HBRUSH)GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(shown(a), composed(a));
  ReleaseDC(a, kept);
  EXPECT_EQ(shown(a), composed(a));
  RECT part{10, 10, 30, 20};
  InvalidateRect(a, &part, FALSE);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(a, &ps);
  pic.Draw(RGB(90, 90, 0), 3);
  BitBlt(dc, 0, 0, 80, 50, pic.dc, 0, 0, SRCCOPY);
  EndPaint(a, &ps);
  rects.clear();
  EXPECT_EQ(shown(a, &rects), composed(a));
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].left, 10);
  EXPECT_EQ(rects[0].bottom, 20);
  SetWindowPos(a, nullptr, 0, 0, 90, 60, SWP_NOMOVE | SWP_NOZORDER);
  hl::pump();
  Picture big(90, 60);
  InvalidateRect(a, nullptr, FALSE);
  dc = BeginPaint(a, &ps);
  big.Draw(RGB(0, 60, 60), 30);
  bool handed = false;
  plat::gdi_blt_handover(dc, 0, 0, 90, 60, big.dc, 0, 0, &handed);
  EndPaint(a, &ps);
  EXPECT_TRUE(handed);
  EXPECT_EQ(shown(a).size(), 90u * 60u);
  EXPECT_EQ(shown(a), composed(a));
  DestroyWindow(a);
  big.Draw(RGB(5, 5, 5), 1);  // the memory that held the last picture, written after the window went
}

TEST(UserPaint, HeldPicturesOfOverlappingWindowsAndOfAWindowWithAChild) {
  HWND a = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 20, 20, 60, 40, nullptr, nullptr, nullptr, nullptr);
  HWND b = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 50, 30, 60, 40, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(a && b);
  hl::pump();
  Picture pa(60, 40), pb(60, 40);
  auto paint = [](HWND h, Picture& p, COLORREF c) {
    InvalidateRect(h, nullptr, FALSE);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    p.Draw(c, 4);
    plat::gdi_blt_handover(dc, 0, 0, 60, 40, p.dc, 0, 0);
    EndPaint(h, &ps);
  };
  paint(a, pa, RGB(200, 0, 0));
  paint(b, pb, RGB(0, 0, 200));
  std::vector<uint32_t> sa = shown(a), sb = shown(b);
  EXPECT_EQ(sa, composed(a));  // each shows its own picture, not what covers it
  EXPECT_EQ(sb, composed(b));
  std::vector<uint32_t> screen;
  int sw = 0, sh = 0;
  ASSERT_TRUE(hl::screen_pixels(&screen, &sw, &sh));
  EXPECT_EQ(screen[(size_t)35 * sw + 55], sb[(size_t)5 * 60 + 5]);   // b above a where they overlap
  EXPECT_EQ(screen[(size_t)25 * sw + 25], sa[(size_t)5 * 60 + 5]);   // a alone
  // a shown child is part of the picture: composed, not held
  HWND child = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 5, 5, 20, 10, a, nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  hl::pump();
  paint(a, pa, RGB(0, 150, 0));
  EXPECT_EQ(shown(a), composed(a));
  EXPECT_NE(shown(a), sa);
  DestroyWindow(child);
  DestroyWindow(b);
  DestroyWindow(a);
}

// One memory picture handed to two windows of one size in turn, the second inside the
// first's paint: the first window's held picture is copied before the second takes that
// memory as its own.
TEST(UserPaint, HeldPictureHandedOnToAnotherWindowKeepsItsCopy) {
  HWND a = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 10, 10, 60, 40, nullptr, nullptr, nullptr, nullptr);
  HWND b = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 100, 10, 60, 40, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(a && b);
  hl::pump();
  Picture pic(60, 40);
  PAINTSTRUCT pa, pb;
  InvalidateRect(a, nullptr, FALSE);
  HDC da = BeginPaint(a, &pa);
  pic.Draw(RGB(0, 120, 0), 2);
  plat::gdi_blt_handover(da, 0, 0, 60, 40, pic.dc, 0, 0);
  EndPaint(a, &pa);
  const std::vector<uint32_t> first = Picture::Expected(60, 40, RGB(0, 120, 0), 2);  // (a left untouched)
  InvalidateRect(a, nullptr, FALSE);
  da = BeginPaint(a, &pa);
  pic.Draw(RGB(0, 0, 150), 9);
  plat::gdi_blt_handover(da, 0, 0, 60, 40, pic.dc, 0, 0);  // the memory of `first` is the picture's now
  InvalidateRect(b, nullptr, FALSE);
  HDC db = BeginPaint(b, &pb);
  bool handed = false;
  plat::gdi_blt_handover(db, 0, 0, 60, 40, pic.dc, 0, 0, &handed);  // and then b's
  EXPECT_TRUE(handed);
  EndPaint(b, &pb);
  pic.Draw(RGB(9, 9, 9), 20);
  EXPECT_EQ(shown(b), first);
  EXPECT_EQ(shown(a), first);  // a's EndPaint has not come yet
  EndPaint(a, &pa);
  EXPECT_EQ(shown(a), composed(a));
  EXPECT_NE(shown(a), first);
  DestroyWindow(b);
  DestroyWindow(a);
}

// A memory picture filled whole in one colour before each drawing and handed to a window
// gets the window's earlier memory back: each fill leaves nothing of any earlier drawing.
TEST(UserPaint, FillsOfHandedMemoryLeaveNothingOfEarlierDrawings) {
  HWND a = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 10, 10, 60, 40, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(a, nullptr);
  hl::pump();
  const COLORREF kBack = RGB(10, 20, 30);
  auto draw = [&](HDC dc, int n) {
    SetBkColor(dc, kBack);
    RECT all{0, 0, 60, 40};
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &all, "", 0, nullptr);
    RECT mark{n, n / 2, n + 5, n / 2 + 3};
    FillRect(dc, &mark, (HBRUSH)GetStockObject(WHITE_BRUSH));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 0));
    TextOutA(dc, 40 - n, 22, "Ag", 2);
  };
  auto expected = [&](int n) {
    Picture p(60, 40);
    draw(p.dc, n);
    std::vector<uint32_t> px((size_t)60 * 40);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 60, -40, 1, 32, BI_RGB};
    GetDIBits(p.dc, p.bmp, 0, 40, px.data(), &bi, DIB_RGB_COLORS);
    for (uint32_t& v : px) v |= 0xFF000000u;
    return px;
  };
  Picture pic(60, 40);
  auto paint = [&](int n) {
    InvalidateRect(a, nullptr, FALSE);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(a, &ps);
    draw(pic.dc, n);
    bool handed = false;
    plat::gdi_blt_handover(dc, 0, 0, 60, 40, pic.dc, 0, 0, &handed);
    EXPECT_TRUE(handed);
    EndPaint(a, &ps);
  };
  // (reading the window's pixels makes its memory forget what it held: read at the end only)
  for (int n : {1, 5, 9, 13}) paint(n);
  EXPECT_EQ(composed(a), expected(13));
  for (int n : {1, 5, 9, 13, 17, 21}) paint(n);
  EXPECT_EQ(composed(a), expected(21));
  DestroyWindow(a);
}

// GetDCEx with DCX_INTERSECTRGN: the DC draws only inside the region (screen coordinates),
// for the whole window and for the client area.
TEST(UserPaint, IntersectingRegionLimitsTheDc) {
  HWND h = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE | WS_BORDER, 10, 10, 100, 80, nullptr, nullptr,
                           nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  hl::pump();
  const uint32_t before = pixel(h, 50, 50);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
  RECT all{-10, -10, 200, 200};
  HRGN strip = CreateRectRgn(10, 10, 110, 12);  // the window's two top rows
  HDC dc = GetDCEx(h, strip, DCX_WINDOW | DCX_INTERSECTRGN);
  ASSERT_NE(dc, nullptr);
  FillRect(dc, &all, red);
  ReleaseDC(h, dc);
  DeleteObject(strip);
  EXPECT_EQ(pixel(h, 0, 0), bgr(RGB(255, 0, 0)));
  EXPECT_EQ(pixel(h, 99, 1), bgr(RGB(255, 0, 0)));
  EXPECT_NE(pixel(h, 0, 2), bgr(RGB(255, 0, 0)));
  EXPECT_EQ(pixel(h, 50, 50), before);
  HRGN box = CreateRectRgn(10 + 1 + 20, 10 + 1 + 30, 10 + 1 + 25, 10 + 1 + 32);  // client (20, 30) to (25, 32)
  dc = GetDCEx(h, box, DCX_INTERSECTRGN);
  ASSERT_NE(dc, nullptr);
  FillRect(dc, &all, blue);
  ReleaseDC(h, dc);
  DeleteObject(box);
  EXPECT_EQ(pixel(h, 21, 31), bgr(RGB(0, 0, 255)));
  EXPECT_EQ(pixel(h, 25, 32), bgr(RGB(0, 0, 255)));
  EXPECT_NE(pixel(h, 26, 32), bgr(RGB(0, 0, 255)));
  EXPECT_NE(pixel(h, 21, 30), bgr(RGB(0, 0, 255)));
  HRGN none = CreateRectRgn(0, 0, 0, 0);
  dc = GetDCEx(h, none, DCX_WINDOW | DCX_INTERSECTRGN);
  ASSERT_NE(dc, nullptr);
  FillRect(dc, &all, blue);
  ReleaseDC(h, dc);
  DeleteObject(none);
  EXPECT_EQ(pixel(h, 0, 0), bgr(RGB(255, 0, 0)));
  EXPECT_EQ(pixel(h, 50, 50), before);
  DeleteObject(red);
  DeleteObject(blue);
  DestroyWindow(h);
}
