// Fonts, metrics and text drawing (DrawText flags on GBK text).
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "gdi_test_util.h"
#include "../gdi_impl.h"
#include "../text_impl.h"

namespace {
struct TextCanvas : Canvas {
  HFONT font;
  HGDIOBJ old_font;
  TextCanvas(int w, int h, int height = -12, const char* face = "宋体") : Canvas(w, h, true, 0x00FFFFFF) {
    font = CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, PROOF_QUALITY, 6, face);
    old_font = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
  }
  ~TextCanvas() {
    SelectObject(dc, old_font);
    DeleteObject(font);
  }
  // rows/columns that hold any dark pixel
  RECT ink() {
    RECT r{w, h, -1, -1};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if ((rgb(x, y) & 0xFF) < 0x80) {
          r.left = std::min<LONG>(r.left, x);
          r.right = std::max<LONG>(r.right, x + 1);
          r.top = std::min<LONG>(r.top, y);
          r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    return r;
  }
};
}  // namespace

TEST(GdiFont, MetricsForNegativeAndPositiveHeights) {
  TextCanvas c(10, 10, -12);
  TEXTMETRICA tm;
  ASSERT_TRUE(GetTextMetricsA(c.dc, &tm));
  EXPECT_GE(tm.tmHeight, 12);
  EXPECT_LE(tm.tmHeight, 18);
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 12);
  EXPECT_GT(tm.tmAveCharWidth, 0);
  EXPECT_EQ(tm.tmCharSet, GB2312_CHARSET);
  // a positive height is the cell height
  HFONT cell = CreateFontA(20, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ o = SelectObject(c.dc, cell);
  TEXTMETRICA t2;
  GetTextMetricsA(c.dc, &t2);
  EXPECT_NEAR(t2.tmHeight, 20, 1);
  EXPECT_EQ(t2.tmWeight, FW_BOLD);
  SelectObject(c.dc, o);
  DeleteObject(cell);
  LOGFONTA lf;
  ASSERT_EQ(GetObjectA(c.font, sizeof lf, &lf), (int)sizeof lf);
  EXPECT_STREQ(lf.lfFaceName, "宋体");
  EXPECT_EQ(lf.lfHeight, -12);
  EXPECT_EQ(plat::gdi_map_face("微软雅黑"), "WenQuanYi Micro Hei");
  EXPECT_EQ(plat::gdi_map_face("courier new"), "DejaVu Sans Mono,WenQuanYi Micro Hei Mono");
}

TEST(GdiFont, StockFontsAndExtentsAreStable) {
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE a, b;
  ASSERT_TRUE(GetTextExtentPoint32A(dc, "中文ABC", 7, &a));
  ASSERT_TRUE(GetTextExtentPoint32A(dc, "中文ABC", 7, &b));
  EXPECT_EQ(a.cx, b.cx);
  SIZE zh, ab;
  GetTextExtentPoint32A(dc, "中文", 4, &zh);
  GetTextExtentPoint32A(dc, "ABC", 3, &ab);
  EXPECT_EQ(a.cx, zh.cx + ab.cx);  // no kerning between runs: cells add up
  EXPECT_GE(zh.cx, 20);            // two full-width characters at 12 px
  EXPECT_FALSE(GetTextExtentPoint32A(dc, "x", -1, &a));
  // per-byte positions: both bytes of a double-byte character share one end position
  INT fit = 0, dx[7];
  SIZE sz;
  ASSERT_TRUE(GetTextExtentExPointA(dc, "中文ABC", 7, zh.cx / 2, &fit, dx, &sz));
  EXPECT_EQ(fit, 2);
  EXPECT_EQ(dx[0], dx[1]);
  EXPECT_EQ(dx[3], zh.cx);
  EXPECT_EQ(dx[6], sz.cx);
  INT w[1];
  ASSERT_TRUE(GetCharWidthA(dc, 'A', 'A', w));
  EXPECT_GT(w[0], 0);
  DeleteDC(dc);
}

TEST(GdiText, TextOutDrawsInTextColourWithAlphaZero) {
  TextCanvas c(60, 20);
  SetTextColor(c.dc, RGB(0, 0, 0));
  ASSERT_TRUE(TextOutA(c.dc, 2, 2, "中文", 4));
  RECT ink = c.ink();
  EXPECT_GE(ink.left, 2);
  EXPECT_GE(ink.top, 2);
  EXPECT_LT(ink.bottom, 2 + 18);
  EXPECT_GT(ink.right, 12);
  // every touched pixel has alpha 0
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x)
      if (c.px(x, y) != 0x00FFFFFFu) {
        EXPECT_EQ(c.px(x, y) >> 24, 0u);
      }
  c.save("textout");
}

TEST(GdiText, OpaqueBackgroundAndAlignment) {
  TextCanvas c(80, 20);
  SetBkMode(c.dc, OPAQUE);
  SetBkColor(c.dc, RGB(255, 0, 0));
  SIZE sz;
  GetTextExtentPoint32A(c.dc, "AB", 2, &sz);
  SetTextAlign(c.dc, TA_RIGHT | TA_TOP);
  TextOutA(c.dc, 70, 0, "AB", 2);
  EXPECT_EQ(c.rgb(70 - sz.cx, 0), 0xFF0000u);
  EXPECT_EQ(c.rgb(69, sz.cy - 1), 0xFF0000u);
  EXPECT_EQ(c.rgb(70, 0), 0xFFFFFFu);
  EXPECT_EQ(c.rgb(70 - sz.cx - 1, 0), 0xFFFFFFu);
}

TEST(GdiText, ExtTextOutOpaqueAndClipped) {
  TextCanvas c(60, 20);
  SetBkColor(c.dc, RGB(0, 255, 0));
  RECT r{5, 5, 15, 15};
  ASSERT_TRUE(ExtTextOutA(c.dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &r, "WWWWWWWW", 8, nullptr));
  EXPECT_EQ(c.rgb(5, 5) & 0xFF00FF, 0u);
  EXPECT_EQ(c.rgb(14, 14), 0x00FF00u);
  RECT ink = c.ink();
  EXPECT_GE(ink.left, 5);
  EXPECT_LE(ink.right, 15);
  EXPECT_EQ(c.rgb(20, 5), 0xFFFFFFu);  // clipped away
}

TEST(GdiDrawText, CalcRectAndWordBreakOfGbkText) {
  TextCanvas c(200, 200);
  TEXTMETRICA tm;
  GetTextMetricsA(c.dc, &tm);
  SIZE one;
  GetTextExtentPoint32A(c.dc, "中", 2, &one);
  const char* text = "上海黄金交易所现货行情";  // 11 characters
  RECT r{0, 0, 1000, 0};
  int h = DrawTextA(c.dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(h, tm.tmHeight);
  EXPECT_EQ(r.right, 11 * one.cx);
  EXPECT_EQ(r.bottom, tm.tmHeight);
  // break into lines of 4 characters (Chinese text breaks between any two characters)
  RECT w{0, 0, 4 * one.cx + one.cx / 2, 0};
  h = DrawTextA(c.dc, text, -1, &w, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_EQ(h, 3 * tm.tmHeight);
  EXPECT_EQ(w.right, 4 * one.cx);
  // a Latin word is not split without DT_EDITCONTROL, and is with it
  SIZE word;
  GetTextExtentPoint32A(c.dc, "ABCDEFGH", 8, &word);
  RECT n{0, 0, word.cx / 2, 0};
  EXPECT_EQ(DrawTextA(c.dc, "ABCDEFGH", -1, &n, DT_CALCRECT | DT_WORDBREAK), tm.tmHeight);
  RECT e{0, 0, word.cx / 2, 0};
  EXPECT_GE(DrawTextA(c.dc, "ABCDEFGH", -1, &e, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL), 2 * tm.tmHeight);
  // explicit line breaks count without DT_SINGLELINE
  RECT m{0, 0, 500, 0};
  EXPECT_EQ(DrawTextA(c.dc, "a\r\nb\nc", -1, &m, DT_CALCRECT), 3 * tm.tmHeight);
  RECT s{0, 0, 500, 0};
  EXPECT_EQ(DrawTextA(c.dc, "a\r\nb\nc", -1, &s, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
}

TEST(GdiDrawText, VCenterOnlyWithSingleLine) {
  TextCanvas a(100, 60), b(100, 60);
  RECT r{0, 0, 100, 60};
  DrawTextA(a.dc, "中文", -1, &r, DT_VCENTER);  // ignored: drawn at the top
  DrawTextA(b.dc, "中文", -1, &r, DT_VCENTER | DT_SINGLELINE);
  RECT ia = a.ink(), ib = b.ink();
  EXPECT_LT(ia.top, 10);
  EXPECT_GT(ib.top, 18);
  EXPECT_LT(ib.bottom, 42);
  TextCanvas d(100, 60);
  int ret = DrawTextA(d.dc, "中文", -1, &r, DT_BOTTOM | DT_SINGLELINE);
  EXPECT_EQ(ret, 60);  // offset from top to the bottom of the text
  EXPECT_GT(d.ink().top, 40);
}

TEST(GdiDrawText, EndEllipsisFitsAndModifyString) {
  TextCanvas c(200, 20);
  SIZE full;
  GetTextExtentPoint32A(c.dc, "ABCDEFGHIJKLMNOP", 16, &full);
  int box = full.cx / 2;
  char buf[40] = "ABCDEFGHIJKLMNOP";
  RECT r{0, 0, box, 20};
  DrawTextExA(c.dc, buf, -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING, nullptr);
  std::string shown = buf;
  ASSERT_GE(shown.size(), 4u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  EXPECT_EQ(shown.substr(0, 3), "ABC");
  SIZE s;
  GetTextExtentPoint32A(c.dc, shown.c_str(), (int)shown.size(), &s);
  EXPECT_LE(s.cx, box);
  RECT ink = c.ink();
  EXPECT_LE(ink.right, box);
  // CALCRECT with ellipsis measures the shortened text
  RECT cr{0, 0, box, 0};
  DrawTextA(c.dc, "ABCDEFGHIJKLMNOP", -1, &cr, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
  EXPECT_LE(cr.right, box);
  // path ellipsis keeps the file name
  char path[80] = "C:\\very\\long\\folder\\name\\inside\\file.txt";
  SIZE ps;
  GetTextExtentPoint32A(c.dc, "...\\file.txt", 12, &ps);
  RECT pr{0, 0, ps.cx + 4, 20};
  DrawTextExA(c.dc, path, -1, &pr, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_MODIFYSTRING, nullptr);
  std::string p = path;
  EXPECT_NE(p.find("..."), std::string::npos);
  EXPECT_EQ(p.substr(p.size() - 9), "\\file.txt");
}

TEST(GdiDrawText, PrefixUnderlinesAndIsRemoved) {
  TextCanvas a(100, 20), b(100, 20);
  RECT r{0, 0, 100, 20};
  RECT ca = r, cb = r, cc = r;
  DrawTextA(a.dc, "&File", -1, &ca, DT_CALCRECT | DT_SINGLELINE);
  DrawTextA(a.dc, "File", -1, &cb, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(ca.right, cb.right);
  DrawTextA(a.dc, "&&File", -1, &cc, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_GT(cc.right, cb.right);  // "&&" shows one '&'
  DrawTextA(a.dc, "&File", -1, &r, DT_SINGLELINE);
  DrawTextA(b.dc, "&File", -1, &r, DT_SINGLELINE | DT_NOPREFIX);
  TEXTMETRICA tm;
  GetTextMetricsA(a.dc, &tm);
  // the underline row under 'F' is dark in a, and b shows the '&' itself
  int row = tm.tmAscent + 1, dark = 0;
  for (int x = 0; x < 6; ++x) dark += (a.rgb(x, row) & 0xFF) < 0x80;
  EXPECT_GE(dark, 3);
  EXPECT_GT(b.ink().right, a.ink().right);
  a.save("prefix");
}

TEST(GdiDrawText, ClipsToRectUnlessNoClip) {
  TextCanvas a(100, 20), b(100, 20);
  RECT r{0, 0, 10, 20};
  DrawTextA(a.dc, "WWWWWW", -1, &r, DT_SINGLELINE);
  DrawTextA(b.dc, "WWWWWW", -1, &r, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_LE(a.ink().right, 10);
  EXPECT_GT(b.ink().right, 10);
  // DT_RIGHT and DT_CENTER
  TextCanvas c(100, 20);
  RECT rr{0, 0, 100, 20};
  DrawTextA(c.dc, "W", -1, &rr, DT_SINGLELINE | DT_RIGHT);
  EXPECT_GT(c.ink().left, 80);
}

TEST(GdiDrawText, ExpandTabs) {
  TextCanvas c(300, 20);
  TEXTMETRICA tm;
  GetTextMetricsA(c.dc, &tm);
  RECT r{0, 0, 300, 0}, t{0, 0, 300, 0};
  DrawTextA(c.dc, "a\tb", -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
  INT wb[1];
  GetCharWidthA(c.dc, 'b', 'b', wb);
  EXPECT_EQ(r.right, 8 * tm.tmAveCharWidth + wb[0]);
  DrawTextA(c.dc, "a\tb", -1, &t, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_LT(t.right, r.right);
}

// Dialog layouts are computed from these: they must not move with the desktop's font
// settings. Values of the installed WenQuanYi Micro Hei under the layer's fixed options.
TEST(GdiFont, MetricsArePinned) {
  TextCanvas c(10, 10, -12, "宋体");
  TEXTMETRICA tm;
  GetTextMetricsA(c.dc, &tm);
  EXPECT_EQ(tm.tmHeight, 15);
  EXPECT_EQ(tm.tmAscent, 12);
  SIZE sz;
  GetTextExtentPoint32A(c.dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &sz);
  EXPECT_EQ(sz.cx, 341);
  GetTextExtentPoint32A(c.dc, "中文", 4, &sz);
  EXPECT_EQ(sz.cx, 24);
}

TEST(GdiFont, WidthScalesGlyphs) {
  TextCanvas normal(200, 30, -12, "Arial");
  SIZE a;
  GetTextExtentPoint32A(normal.dc, "MMMMMMMM", 8, &a);
  HFONT wide = CreateFontA(-12, 14, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ o = SelectObject(normal.dc, wide);
  SIZE b;
  GetTextExtentPoint32A(normal.dc, "MMMMMMMM", 8, &b);
  TEXTMETRICA tm;
  GetTextMetricsA(normal.dc, &tm);
  EXPECT_GT(b.cx, a.cx * 3 / 2);
  EXPECT_EQ(tm.tmHeight, 15);  // the height stays
  TextOutA(normal.dc, 0, 0, "MMMMMMMM", 8);
  RECT ink = normal.ink();
  EXPECT_GT(ink.right, a.cx + 10);
  EXPECT_LE(ink.right, b.cx + 2);
  SelectObject(normal.dc, o);
  DeleteObject(wide);
}

namespace {
// Measures and draws GBK characters of leads [lead0, lead1] one line at a time on its own
// memory DC; returns the extents and a digest of the pixels of each line.
std::vector<uint64_t> measure_and_draw(int lead0, int lead1) {
  TextCanvas c(240, 16);
  std::vector<uint64_t> out;
  std::string all;  // every character of the range in one string: mostly decoding
  for (int lead = lead0; lead <= lead1; ++lead)
    for (int trail = 0xA1; trail <= 0xFE; ++trail) {
      all += (char)lead;
      all += (char)trail;
    }
  SIZE whole{};
  GetTextExtentPoint32A(c.dc, all.data(), (int)all.size(), &whole);
  out.push_back(((uint64_t)whole.cx << 32) | (uint32_t)whole.cy);
  for (int lead = lead0; lead <= lead1; ++lead)
    for (int trail = 0xA1; trail <= 0xFE; trail += 16) {
      std::string s;
      for (int k = 0; k < 16 && trail + k <= 0xFE; ++k) {
        s += (char)lead;
        s += (char)(trail + k);
      }
      SIZE sz{};
      GetTextExtentPoint32A(c.dc, s.data(), (int)s.size(), &sz);
      RECT calc{0, 0, 240, 16};
      DrawTextA(c.dc, s.data(), (int)s.size(), &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
      for (int i = 0; i < c.w * c.h; ++i) c.bits[i] = 0x00FFFFFF;
      TextOutA(c.dc, 0, 0, s.data(), (int)s.size());
      uint64_t h = 1469598103934665603ull;
      for (int i = 0; i < c.w * c.h; ++i) h = (h ^ c.bits[i]) * 1099511628211ull;
      out.push_back(((uint64_t)sz.cx << 48) ^ ((uint64_t)sz.cy << 32) ^ ((uint64_t)calc.right << 16) ^ h);
    }
  return out;
}
}  // namespace

// Each thread has its own DC, as on Windows: text calls of two threads at the same time give
// what one thread alone gives (the characters decode through shared tables).
TEST(GdiText, TwoThreadsMeasureAndDrawLikeOne) {
  std::vector<uint64_t> a, b;
  std::thread ta([&] { a = measure_and_draw(0xB0, 0xC7); });
  std::thread tb([&] { b = measure_and_draw(0xC8, 0xD7); });
  ta.join();
  tb.join();
  EXPECT_EQ(a, measure_and_draw(0xB0, 0xC7));
  EXPECT_EQ(b, measure_and_draw(0xC8, 0xD7));
  EXPECT_EQ(a.size(), 1u + 24u * 6u);
}

// Antialiased text blended four pixels at a time (unclipped runs) gives the pixels of the
// one-at-a-time path (runs cut to three pixels by a striped clip), alpha included.
TEST(GdiText, BlendedRunsMatchPixelByPixel) {
  const int w = 96, h = 28;
  TextCanvas whole(w, h, -20, "Arial"), striped(w, h, -20, "Arial");
  for (Canvas* c : {(Canvas*)&whole, (Canvas*)&striped})
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) c->px(x, y) = (uint32_t)(x * 2654435761u ^ y * 40503u) | 0x01000000u;
  const char* text = "W8.3%gj";
  SetTextColor(whole.dc, RGB(200, 30, 90));
  SetTextColor(striped.dc, RGB(200, 30, 90));
  TextOutA(whole.dc, 3, 2, text, 7);
  for (int phase = 0; phase < 2; ++phase) {
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    for (int x = phase * 3; x < w; x += 6) {
      HRGN stripe = CreateRectRgn(x, 0, x + 3, h);
      CombineRgn(clip, clip, stripe, RGN_OR);
      DeleteObject(stripe);
    }
    SelectClipRgn(striped.dc, clip);
    TextOutA(striped.dc, 3, 2, text, 7);
    DeleteObject(clip);
  }
  int partial = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      ASSERT_EQ(whole.px(x, y), striped.px(x, y)) << x << "," << y;
      if (whole.px(x, y) >> 24 == 0 && whole.rgb(x, y) != 0xC81E5Au) ++partial;
    }
  EXPECT_GT(partial, 20);  // the text has edge pixels to blend
}

// Cached text masks are cut to their inked box: every coverage value stays at its pixel.
TEST(GdiText, CroppedMasksKeepEveryCoverageInPlace) {
  const struct {
    int x, y, w, h;
    std::vector<POINT> ink;
  } cases[] = {
      {-6, -6, 23, 17, {{0, 0}}},                      // the corner pixel alone
      {-6, -6, 23, 17, {{22, 16}, {3, 9}}},            // the opposite corner and one inside
      {2, -3, 9, 5, {{4, 0}, {4, 4}, {0, 2}, {8, 2}}},  // all four edges
      {0, 0, 7, 3, {}},                                 // nothing inked
  };
  for (const auto& c : cases) {
    plat::gdi::Mask m;
    m.alloc(c.x, c.y, c.w, c.h);
    uint8_t v = 1;
    for (POINT p : c.ink) m.at(c.x + p.x, c.y + p.y) = v++ * 50;
    plat::gdi::Mask cut = m;
    cut.crop();
    EXPECT_EQ(cut.empty(), c.ink.empty());
    for (int y = c.y; y < c.y + c.h; ++y)
      for (int x = c.x; x < c.x + c.w; ++x) {
        bool in = x >= cut.x0 && x < cut.x0 + cut.w && y >= cut.y0 && y < cut.y0 + cut.h;
        EXPECT_EQ(in ? cut.at(x, y) : 0, m.at(x, y)) << x << "," << y;
      }
    EXPECT_EQ(cut.stride % 4, 0);
  }
}

// A line of printable ASCII is made from its characters' masks; it must be the mask pango draws
// for the whole line, pixel for pixel, in every face and size the lists use.
TEST(GdiText, AsciiLinesAddedUpFromGlyphsAreThePangoLines) {
  struct Face {
    const char* name;
    int height;
  };
  const Face faces[] = {{"宋体", -12}, {"宋体", -13}, {"宋体", -16}, {"宋体", 12}, {"Arial", -13},
                        {"Tahoma", -11}, {"Courier New", -12}, {"Times New Roman", -15}};
  std::vector<std::string> lines = {"12,345", "-0.50%", "09:30:15", "421.50", "Au(T+D)", " a b ", "W", ""};
  uint32_t seed = 12345;
  for (int i = 0; i < 300; ++i) {
    std::string s;
    for (int n = 1 + i % 12; n > 0; --n) {
      seed = seed * 1103515245 + 12345;
      s += (char)(0x20 + (seed >> 16) % 95);
    }
    lines.push_back(s);
  }
  std::lock_guard<std::mutex> lock(plat::gdi::text_mutex());
  for (const Face& face : faces) {
    LOGFONTA lf{};
    lf.lfHeight = face.height;
    lf.lfWeight = FW_NORMAL;
    strcpy(lf.lfFaceName, face.name);
    auto f = plat::gdi::face_for(lf);
    const int pad = (int)std::ceil(f->em / 3) + 2;
    for (const std::string& s : lines) {
      auto chars = plat::gdi::decode_gbk(s.data(), (int)s.size());
      const int w = plat::gdi::text_width(*f, chars.data(), chars.size(), 0);
      plat::gdi::Mask added, drawn;
      ASSERT_TRUE(plat::gdi::compose_ascii_line(*f, chars.data(), chars.size(), w, pad, added)) << face.name << " " << s;
      plat::gdi::render_line_mask(*f, s, w, pad, drawn);
      ASSERT_EQ(added.x0, drawn.x0) << face.name << face.height << " '" << s << "'";
      ASSERT_EQ(added.y0, drawn.y0) << face.name << face.height << " '" << s << "'";
      ASSERT_EQ(added.w, drawn.w) << face.name << face.height << " '" << s << "'";
      ASSERT_EQ(added.h, drawn.h) << face.name << face.height << " '" << s << "'";
      for (int y = 0; y < drawn.h; ++y)
        ASSERT_EQ(0, memcmp(&added.a[(size_t)y * added.stride], &drawn.a[(size_t)y * drawn.stride], (size_t)drawn.w))
            << face.name << face.height << " '" << s << "' row " << y;
    }
  }
}

// Bold, slanted, underlined or stretched faces and text beyond printable ASCII are left to pango.
TEST(GdiText, OtherLinesAreNotAddedUp) {
  std::lock_guard<std::mutex> lock(plat::gdi::text_mutex());
  auto face = [](int weight, bool italic, bool underline, int width) {
    LOGFONTA lf{};
    lf.lfHeight = -12;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfWidth = width;
    strcpy(lf.lfFaceName, "宋体");
    return plat::gdi::face_for(lf);
  };
  auto composes = [](plat::gdi::FontFace& f, const std::string& s) {
    auto chars = plat::gdi::decode_gbk(s.data(), (int)s.size());
    plat::gdi::Mask m;
    return plat::gdi::compose_ascii_line(f, chars.data(), chars.size(), 60, 6, m);
  };
  EXPECT_TRUE(composes(*face(FW_NORMAL, false, false, 0), "12,345"));
  EXPECT_FALSE(composes(*face(FW_BOLD, false, false, 0), "12,345"));
  EXPECT_FALSE(composes(*face(FW_NORMAL, true, false, 0), "12,345"));
  EXPECT_FALSE(composes(*face(FW_NORMAL, false, true, 0), "12,345"));
  EXPECT_FALSE(composes(*face(FW_NORMAL, false, false, 20), "12,345"));
  EXPECT_FALSE(composes(*face(FW_NORMAL, false, false, 0), "延期12"));
  EXPECT_FALSE(composes(*face(FW_NORMAL, false, false, 0), "a\tb"));
}
