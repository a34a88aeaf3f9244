// Every block transfer with a fast path gives the same bytes as the general per-pixel
// path on the same inputs: alpha edge values, constant alphas, clip regions of several
// bands, odd widths, both DIB orientations, scaled and mirrored stretches.
#include <functional>
#include <vector>

#include "gdi_test_util.h"
#include "plat/gdiplus.h"

namespace {

const uint8_t kAlphas[] = {0, 1, 127, 128, 254, 255};

// Deterministic pixels: the alpha edge values in turn, colours mostly premultiplied (at or
// below alpha), every seventh one above it (a source that is not premultiplied).
void fill(Canvas& c, uint32_t seed) {
  uint32_t r = seed * 2654435761u + 1;
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      r = r * 1664525u + 1013904223u;
      uint32_t a = kAlphas[(r >> 8) % 6];
      uint32_t lim = ((r >> 20) % 7 == 0) ? 255 : a;
      uint32_t b = (r >> 3) % (lim + 1), g = (r >> 11) % (lim + 1), rr = (r >> 17) % (lim + 1);
      c.px(x, y) = (a << 24) | (rr << 16) | (g << 8) | b;
    }
  // a few pixels of the key colour used below
  for (int i = 0; i < c.w * c.h; i += 5) c.bits[i] = (c.bits[i] & 0xFF000000u) | 0x00FF00FFu;
}

Canvas* g_src;  // the source of the running case

struct Op {
  const char* name;
  std::function<void(HDC dst, HDC src)> run;
};

// MaskBlt's raster operation: fore where the mask is set, back elsewhere
DWORD rop4(DWORD fore, DWORD back) { return ((back << 8) & 0xFF000000u) | fore; }

BLENDFUNCTION blend(BYTE ca, bool per_pixel) { return BLENDFUNCTION{AC_SRC_OVER, 0, ca, (BYTE)(per_pixel ? AC_SRC_ALPHA : 0)}; }

std::vector<Op> ops(int w, int h) {
  std::vector<Op> v;
  for (DWORD rop : {SRCCOPY, SRCAND, SRCPAINT, SRCINVERT, NOTSRCCOPY, SRCERASE, NOTSRCERASE, MERGEPAINT, MERGECOPY,
                    (DWORD)0x00B8074A})
    v.push_back({"BitBlt", [=](HDC d, HDC s) { BitBlt(d, 1, 1, w - 2, h - 1, s, 0, 1, rop); }});
  for (DWORD rop : {PATINVERT, DSTINVERT, (DWORD)0x00A000C9})
    v.push_back({"PatBlt", [=](HDC d, HDC) { PatBlt(d, 0, 1, w, h - 1, rop); }});
  for (int mode : {COLORONCOLOR, BLACKONWHITE, HALFTONE}) {
    v.push_back({"StretchBlt enlarge", [=](HDC d, HDC s) {
                   SetStretchBltMode(d, mode);
                   StretchBlt(d, 0, 0, w, h, s, 1, 1, std::max(1, w / 2), std::max(1, h / 3), SRCCOPY);
                 }});
    v.push_back({"StretchBlt shrink", [=](HDC d, HDC s) {
                   SetStretchBltMode(d, mode);
                   StretchBlt(d, 0, 0, std::max(1, w / 2), std::max(1, h / 2), s, 0, 0, w, h, SRCCOPY);
                 }});
    v.push_back({"StretchBlt mirrored", [=](HDC d, HDC s) {
                   SetStretchBltMode(d, mode);
                   StretchBlt(d, w - 1, 0, -w, h, s, 0, 0, w, h, SRCCOPY);
                   StretchBlt(d, 0, h - 1, w, -h + 1, s, w - 1, 0, -(w / 2 + 1), h, SRCINVERT);
                 }});
  }
  // two to three: every other destination pixel halfway between two source pixels
  v.push_back({"StretchBlt halftone 2:3", [=](HDC d, HDC s) {
                 SetStretchBltMode(d, HALFTONE);
                 StretchBlt(d, 0, 0, w, h, s, 0, 0, std::max(1, w * 2 / 3), std::max(1, h * 2 / 3), SRCCOPY);
               }});
  v.push_back({"StretchBlt halftone narrower and taller", [=](HDC d, HDC s) {
                 SetStretchBltMode(d, HALFTONE);
                 StretchBlt(d, 0, 0, w / 2 + 1, h, s, 0, 0, w, h / 2 + 1, SRCPAINT);
               }});
  v.push_back({"AlphaBlend halftone shrink", [=](HDC d, HDC s) {
                 SetStretchBltMode(d, HALFTONE);
                 AlphaBlend(d, 0, 0, w / 2 + 1, h / 3 + 1, s, 0, 0, w, h, blend(255, true));
                 AlphaBlend(d, 1, 1, w / 3 + 1, h / 2 + 1, s, 0, 0, w, h, blend(200, false));
               }});
  v.push_back({"AlphaBlend halftone enlarge", [=](HDC d, HDC s) {
                 SetStretchBltMode(d, HALFTONE);
                 AlphaBlend(d, 0, 0, w, h, s, 0, 0, std::max(1, w * 2 / 3), std::max(1, h / 2), blend(255, true));
                 AlphaBlend(d, 0, 0, w, h, s, 0, 0, std::max(1, w / 2), std::max(1, h * 2 / 3), blend(77, false));
               }});
  for (BYTE ca : {0, 1, 128, 255})
    for (bool pp : {true, false}) {
      v.push_back({"AlphaBlend", [=](HDC d, HDC s) { AlphaBlend(d, 0, 0, w, h, s, 0, 0, w, h, blend(ca, pp)); }});
      v.push_back({"AlphaBlend scaled", [=](HDC d, HDC s) {
                     AlphaBlend(d, 0, 0, w, h, s, 1, 0, std::max(1, w / 3), std::max(1, h - 1), blend(ca, pp));
                   }});
    }
  v.push_back({"TransparentBlt", [=](HDC d, HDC s) { TransparentBlt(d, 0, 0, w, h, s, 0, 0, w, h, RGB(255, 0, 255)); }});
  v.push_back({"TransparentBlt scaled", [=](HDC d, HDC s) {
                 TransparentBlt(d, 0, 0, w, h, s, 0, 0, std::max(1, w / 2), h, RGB(255, 0, 255));
               }});
  // a 1-bit mask of stripes: the source where set, the destination inverted elsewhere
  v.push_back({"MaskBlt", [=](HDC d, HDC s) {
                 std::vector<uint16_t> rows((size_t)h + 2);
                 for (size_t k = 0; k < rows.size(); ++k) rows[k] = (uint16_t)(0x5A5Au << (k % 3));
                 HBITMAP mask = CreateBitmap(16, h + 2, 1, 1, rows.data());
                 MaskBlt(d, 0, 0, w, h, s, 1, 0, mask, 1, 1, rop4(SRCCOPY, DSTINVERT));
                 MaskBlt(d, 1, 1, w, h, s, 0, 0, mask, 0, 0, rop4(SRCINVERT, PATCOPY));
                 DeleteObject(mask);
               }});
  // region fills: a region of several bands
  auto region = [=] {
    HRGN a = CreateRectRgn(0, 0, w / 2 + 1, h / 3 + 1), b = CreateEllipticRgn(w / 4, h / 4, w, h);
    CombineRgn(a, a, b, RGN_XOR);
    DeleteObject(b);
    return a;
  };
  v.push_back({"FillRgn", [=](HDC d, HDC) {
                 HRGN r = region();
                 FillRgn(d, r, (HBRUSH)GetCurrentObject(d, OBJ_BRUSH));
                 SetDCBrushColor(d, RGB(9, 8, 7));
                 OffsetRgn(r, 1, 1);
                 FillRgn(d, r, (HBRUSH)GetStockObject(DC_BRUSH));
                 DeleteObject(r);
               }});
  v.push_back({"InvertRgn PaintRgn", [=](HDC d, HDC) {
                 HRGN r = region();
                 InvertRgn(d, r);
                 SetROP2(d, R2_XORPEN);
                 OffsetRgn(r, -1, 2);
                 PaintRgn(d, r);
                 DeleteObject(r);
               }});
  for (auto mode : {Gdiplus::InterpolationModeNearestNeighbor, Gdiplus::InterpolationModeBilinear})
    v.push_back({"DrawImage", [=](HDC d, HDC) {
                   std::vector<uint32_t> px;  // the source as straight-alpha ARGB rows
                   for (int y = 0; y < h; ++y)
                     for (int x = 0; x < w; ++x) px.push_back(g_src->px(x, y));
                   Gdiplus::Bitmap img(w, h, w * 4, PixelFormat32bppARGB, (BYTE*)px.data());
                   Gdiplus::Graphics g(d);
                   g.SetInterpolationMode(mode);
                   g.DrawImage(&img, Gdiplus::Rect(1, 0, w, h + 1), 0, 0, std::max(1, w / 2), h, Gdiplus::UnitPixel);
                 }});
  return v;
}

// The destination after op, fast paths on or off.
std::vector<uint32_t> run(const Op& op, int w, int h, bool dst_top_down, bool src_top_down, bool banded_clip,
                          bool fast) {
  Canvas src(w, h, src_top_down), dst(w, h, dst_top_down);
  fill(src, 7);
  fill(dst, 11);
  g_src = &src;
  HBRUSH br = CreateSolidBrush(RGB(0x35, 0xA0, 0x5C));
  SelectObject(dst.dc, br);
  if (banded_clip) {
    // three bands: two spans, one span, two spans again
    HRGN a = CreateRectRgn(0, 0, w / 3 + 1, h / 2);
    HRGN b = CreateRectRgn(w / 2, 1, w, h);
    HRGN c = CreateRectRgn(0, h - h / 4, w / 4 + 1, h);
    CombineRgn(a, a, b, RGN_OR);
    CombineRgn(a, a, c, RGN_OR);
    SelectClipRgn(dst.dc, a);
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(c);
  }
  plat::gdi_set_fast_blits(fast);
  op.run(dst.dc, src.dc);
  plat::gdi_set_fast_blits(true);
  std::vector<uint32_t> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.push_back(dst.px(x, y));
  SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(br);
  return out;
}

TEST(GdiBlitPaths, FastPathsGiveTheGeneralPathsBytes) {
  struct Size {
    int w, h;
  };
  for (Size sz : {Size{1, 5}, Size{3, 4}, Size{17, 9}, Size{40, 23}})
    for (const Op& op : ops(sz.w, sz.h))
      for (int variant = 0; variant < 8; ++variant) {
        bool dtd = variant & 1, std_ = variant & 2, clip = variant & 4;
        SCOPED_TRACE(testing::Message() << op.name << " " << sz.w << "x" << sz.h << " dst top-down " << dtd
                                        << " src top-down " << std_ << " banded clip " << clip);
        auto fast = run(op, sz.w, sz.h, dtd, std_, clip, true);
        auto general = run(op, sz.w, sz.h, dtd, std_, clip, false);
        ASSERT_EQ(fast.size(), general.size());
        size_t i = 0;
        while (i < fast.size() && fast[i] == general[i]) ++i;
        if (i < fast.size()) ADD_FAILURE() << "pixel " << i % sz.w << "," << i / sz.w << ": " << std::hex << fast[i]
                                           << " against " << general[i];
      }
}

// A transfer within one bitmap reads the pixels as they were before it (overlapping moves).
TEST(GdiBlitPaths, OverlappingTransfersInOneBitmap) {
  std::vector<uint32_t> result[2];
  for (bool fast : {true, false}) {
    Canvas c(21, 13, false);
    fill(c, 3);
    std::vector<uint32_t> before(c.bits, c.bits + 21 * 13);
    plat::gdi_set_fast_blits(fast);
    SetStretchBltMode(c.dc, COLORONCOLOR);
    StretchBlt(c.dc, 2, 1, 19, 12, c.dc, 0, 0, 10, 6, SRCCOPY);
    BLENDFUNCTION bf = blend(200, true);
    AlphaBlend(c.dc, 0, 0, 21, 13, c.dc, 3, 2, 18, 11, bf);
    plat::gdi_set_fast_blits(true);
    result[fast].assign(c.bits, c.bits + 21 * 13);
    EXPECT_NE(result[fast], before);
  }
  EXPECT_EQ(result[1], result[0]);
}

// The rules themselves on single pixels (the fast path is on).
TEST(GdiBlitPaths, PixelRules) {
  Canvas s(4, 1), d(4, 1);
  s.px(0, 0) = 0x80402010u;  // premultiplied half alpha
  s.px(1, 0) = 0x00FF0000u;  // alpha 0 with colour: added (saturating)
  s.px(2, 0) = 0xFF123456u;
  s.px(3, 0) = 0x10FFFFFFu;  // not premultiplied: saturates
  for (int x = 0; x < 4; ++x) d.px(x, 0) = 0x40C08020u;
  AlphaBlend(d.dc, 0, 0, 4, 1, s.dc, 0, 0, 4, 1, blend(255, true));
  // d*(255-a)/255 rounded, plus s, each byte at most 255
  EXPECT_EQ(d.px(0, 0), 0xA0A06020u);
  EXPECT_EQ(d.px(1, 0), 0x40FF8020u);
  EXPECT_EQ(d.px(2, 0), 0xFF123456u);
  EXPECT_EQ(d.px(3, 0), 0x4CFFFFFFu);
  // constant alpha without per-pixel alpha: (s*ca + d*(255-ca) + 127)/255 on all four bytes
  for (int x = 0; x < 4; ++x) d.px(x, 0) = 0x40C08020u;
  AlphaBlend(d.dc, 0, 0, 4, 1, s.dc, 0, 0, 4, 1, blend(128, false));
  EXPECT_EQ(d.px(0, 0), 0x60805018u);
  // SRCCOPY copies all four bytes; TransparentBlt compares the colour without alpha
  BitBlt(d.dc, 0, 0, 4, 1, s.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(d.px(3, 0), 0x10FFFFFFu);
  for (int x = 0; x < 4; ++x) d.px(x, 0) = 0x00000000u;
  TransparentBlt(d.dc, 0, 0, 4, 1, s.dc, 0, 0, 4, 1, RGB(0xFF, 0, 0));
  EXPECT_EQ(d.px(1, 0), 0u);
  EXPECT_EQ(d.px(2, 0), 0xFF123456u);
}

}  // namespace
