// The depth CImage reports for loaded images, and loading through a global-memory stream.
#include <cstring>
#include <string>
#include <vector>

#include "gdi_test_util.h"
#include "plat/afxbase.h"
#include "plat/afxgdi.h"

namespace {
void put(std::string& s, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) s.push_back((char)(v >> (8 * i)));
}

// A 4 x 2 BMP of the given depth. Palette depths use a palette of 0x000000, 0x0000FF
// (blue), 0x00FF00, ... and every pixel has index 1; 16 bits is 5-5-5 blue; 24 and 32
// bits are blue (32 bits with alpha 0x80 in pixel (0, 0) only).
std::string make_bmp(int bpp) {
  const int w = 4, h = 2;
  const int colours = bpp <= 8 ? 1 << bpp : 0;
  const int stride = ((w * bpp + 31) / 32) * 4;
  std::string px;
  for (int row = 0; row < h; ++row) {
    std::string r(stride, '\0');
    for (int x = 0; x < w; ++x) {
      switch (bpp) {
        case 1: r[x / 8] |= (char)(0x80 >> (x % 8)); break;
        case 4: r[x / 2] |= (char)((x & 1) ? 0x01 : 0x10); break;
        case 8: r[x] = 1; break;
        case 16: r[x * 2] = 0x1F; break;
        case 24: r[x * 3] = (char)0xFF; break;
        case 32:
          r[x * 4] = (char)0xFF;
          r[x * 4 + 3] = (char)(row == h - 1 && x == 0 ? 0x80 : 0xFF);  // bottom-up: last row is the top
          break;
      }
    }
    px += r;
  }
  std::string f = "BM";
  const uint32_t off = 14 + 40 + 4 * colours;
  put(f, off + (uint32_t)px.size(), 4), put(f, 0, 4), put(f, off, 4);
  put(f, 40, 4), put(f, w, 4), put(f, h, 4), put(f, 1, 2), put(f, bpp, 2);
  put(f, 0, 4), put(f, (uint32_t)px.size(), 4), put(f, 0, 8), put(f, colours, 4), put(f, 0, 4);
  const uint32_t palette[] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000};
  for (int i = 0; i < colours; ++i) put(f, palette[i % 4], 4);
  return f + px;
}

uint32_t crc32(const std::string& s) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : s) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}
void put_be(std::string& s, uint32_t v) {
  for (int i = 3; i >= 0; --i) s.push_back((char)(v >> (8 * i)));
}
void chunk(std::string& png, const char* type, const std::string& data) {
  put_be(png, (uint32_t)data.size());
  std::string body = std::string(type, 4) + data;
  png += body;
  put_be(png, crc32(body));
}
// A one-row PNG of the colour type and bit depth; `row` is the filtered scanline without
// its filter byte. The image data is a zlib stream of one stored block.
std::string make_png(int colour_type, int depth, int width, const std::string& row, const std::string& extra = "") {
  std::string png = "\x89PNG\r\n\x1a\n", ihdr;
  put_be(ihdr, (uint32_t)width), put_be(ihdr, 1);
  ihdr += {(char)depth, (char)colour_type, 0, 0, 0};
  chunk(png, "IHDR", ihdr);
  png += extra;
  std::string raw = std::string(1, '\0') + row, z = "\x78\x01\x01";
  put(z, (uint32_t)raw.size(), 2), put(z, (uint32_t)~raw.size() & 0xFFFF, 2);
  z += raw;
  uint32_t a = 1, b = 0;
  for (unsigned char ch : raw) a = (a + ch) % 65521, b = (b + a) % 65521;
  put_be(z, (b << 16) | a);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", "");
  return png;
}

// Loads the bytes through a stream over a global memory block that the stream frees.
HRESULT load_via_hglobal(CImage& img, const std::string& bytes) {
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  memcpy(GlobalLock(mem), bytes.data(), bytes.size());
  GlobalUnlock(mem);
  IStream* s = nullptr;
  if (CreateStreamOnHGlobal(mem, TRUE, &s) != S_OK) return E_FAIL;
  HRESULT hr = img.Load(s);
  s->Release();
  return hr;
}

int object_bits(HBITMAP bmp) {
  BITMAP bm{};
  return GetObjectA(bmp, sizeof bm, &bm) ? bm.bmBitsPixel : -1;
}
}  // namespace

TEST(CImageDepth, LoadedImagesReportTheirFilesDepth) {
  struct Case {
    int file_bpp, reported, bitmap_bits;
  } cases[] = {{1, 1, 24}, {4, 4, 24}, {8, 8, 24}, {16, 16, 24}, {24, 24, 24}, {32, 32, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file_bpp);
    CImage img;
    ASSERT_EQ(S_OK, load_via_hglobal(img, make_bmp(c.file_bpp)));
    EXPECT_EQ(c.reported, img.GetBPP());
    EXPECT_EQ(4, img.GetWidth());
    EXPECT_EQ(2, img.GetHeight());
    EXPECT_EQ(RGB(0, 0, 255), img.GetPixel(3, 1));  // colours survive whatever the depth
    EXPECT_EQ(c.file_bpp == 32, img.HasAlphaChannel());
    HBITMAP bmp = img.Detach();
    EXPECT_EQ(c.bitmap_bits, object_bits(bmp));
    // the pixels read back as colour through the bitmap too
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    EXPECT_EQ(RGB(0, 0, 255), GetPixel(dc, 3, 1));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
  }
}

TEST(CImageDepth, ThirtyTwoBitFileKeepsStraightAlpha) {
  CImage img;
  ASSERT_EQ(S_OK, load_via_hglobal(img, make_bmp(32)));
  ASSERT_EQ(32, img.GetBPP());
  const uint32_t* p = (const uint32_t*)img.GetPixelAddress(0, 0);
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(0x800000FFu, *p);  // blue kept at 255 beside alpha 128
}

TEST(CImageDepth, BrokenBytesFailAndLeaveTheImageEmpty) {
  CImage img;
  ASSERT_EQ(S_OK, load_via_hglobal(img, make_bmp(24)));
  std::string cut = make_bmp(24).substr(0, 60);
  EXPECT_NE(S_OK, load_via_hglobal(img, cut));
  EXPECT_TRUE(img.IsNull());
  EXPECT_EQ(0, img.GetBPP());
}

TEST(CImageDepth, PngDepthFollowsColourTypeAndTransparency) {
  std::string plte;
  chunk(plte, "PLTE", std::string("\xFF\x00\x00\x00\x00\xFF", 6));  // red, blue
  std::string trns = plte;
  chunk(trns, "tRNS", std::string(1, '\0'));  // index 0 transparent
  struct Case {
    const char* what;
    std::string png;
    int bpp;
    bool alpha;
  } cases[] = {
      {"rgb", make_png(2, 8, 2, std::string("\x00\x00\xFF\x00\x00\xFF", 6)), 24, false},
      {"grey", make_png(0, 8, 2, std::string("\x10\x20", 2)), 24, false},
      {"rgba", make_png(6, 8, 1, std::string("\x00\x00\xFF\x80", 4)), 32, true},
      {"palette 8", make_png(3, 8, 2, std::string("\x01\x01", 2), plte), 8, false},
      {"palette 4", make_png(3, 4, 2, std::string("\x11", 1), plte), 4, false},
      {"palette 2", make_png(3, 2, 2, std::string("\x50", 1), plte), 4, false},
      {"palette 1", make_png(3, 1, 2, std::string("\xC0", 1), plte), 1, false},
      {"palette with tRNS", make_png(3, 8, 2, std::string("\x01\x01", 2), trns), 32, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CImage img;
    ASSERT_EQ(S_OK, load_via_hglobal(img, c.png));
    EXPECT_EQ(c.bpp, img.GetBPP());
    EXPECT_EQ(c.alpha, img.HasAlphaChannel());
    if (c.png.find("PLTE") != std::string::npos) {
      EXPECT_EQ(RGB(0, 0, 255), img.GetPixel(1, 0));
    }
  }
}
