// Image loading with premultiplied alpha, cropping, the grey filter and the BMP writer.
#include <atlimage.h>

#include <fstream>
#include <iterator>

#include "ImageLoad.h"
#include "draw_util.h"

using namespace ZYNS;
using drawtest::dib_pixel;

namespace {
// Writes a 32-bit PNG with straight alpha; pixel (x, y) = f(x, y) as 0xAARRGGBB.
template <class F>
std::string write_png32(const std::string& dir, int w, int h, F f) {
  CImage img;
  EXPECT_TRUE(img.Create(w, h, 32, CImage::createAlphaChannel));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) *(uint32_t*)img.GetPixelAddress(x, y) = f(x, y);
  img.SetHasAlphaChannel(true);
  std::string path = plat::to_windows_path(dir + "/img.png");
  EXPECT_EQ(S_OK, img.Save(path.c_str()));
  return path;
}
}  // namespace

TEST(DrawImage, LoadPremultipliesAlpha) {
  std::string dir = drawtest::temp_dir();
  std::string path = write_png32(dir, 2, 2, [](int x, int) { return x == 0 ? 0x80C81E0Au : 0xFF102030u; });
  HBITMAP bmp = LoadResImage(path.c_str());
  ASSERT_NE(nullptr, bmp);
  // red 200, green 30, blue 10 at alpha 128 -> 100, 15, 5
  EXPECT_EQ(0x80640F05u, dib_pixel(bmp, 0, 0));
  EXPECT_EQ(0x80640F05u, dib_pixel(bmp, 0, 1));
  EXPECT_EQ(0xFF102030u, dib_pixel(bmp, 1, 0));  // opaque pixels unchanged
  DeleteObject(bmp);
}

TEST(DrawImage, LoadMissingOrBrokenFileGivesNull) {
  std::string dir = drawtest::temp_dir();
  EXPECT_EQ(nullptr, LoadResImage(plat::to_windows_path(dir + "/none.png").c_str()));
  std::ofstream(dir + "/bad.png") << "not an image";
  EXPECT_EQ(nullptr, LoadResImage(plat::to_windows_path(dir + "/bad.png").c_str()));
  EXPECT_EQ(nullptr, LoadResImage(plat::to_windows_path(dir + "/bad.png").c_str(), RECT{0, 0, 1, 1}));
}

TEST(DrawImage, LoadPartMovesAndClampsThePart) {
  std::string dir = drawtest::temp_dir();
  // column x has blue = x, so the crop's origin shows in its pixels
  std::string path = write_png32(dir, 30, 4, [](int x, int y) { return 0xFF000000u | (y << 8) | x; });
  HBITMAP part = LoadResImage(path.c_str(), RECT{-5, 0, 15, 4});  // moved to (0, 0, 20, 4)
  ASSERT_NE(nullptr, part);
  SIZE sz{};
  ASSERT_TRUE(GetBitmapSize(part, sz));
  EXPECT_EQ(20, sz.cx);
  EXPECT_EQ(4, sz.cy);
  EXPECT_EQ(0u, dib_pixel(part, 0, 0) & 0xFF);
  EXPECT_EQ(19u, dib_pixel(part, 19, 3) & 0xFF);
  DeleteObject(part);

  part = LoadResImage(path.c_str(), RECT{25, 1, 40, 9});  // limited to the image
  ASSERT_NE(nullptr, part);
  ASSERT_TRUE(GetBitmapSize(part, sz));
  EXPECT_EQ(5, sz.cx);
  EXPECT_EQ(3, sz.cy);
  EXPECT_EQ(0x0119u, dib_pixel(part, 0, 0) & 0xFFFF);  // source (25, 1)
  DeleteObject(part);
}

TEST(DrawImage, TwentyFourBitImageWithPartIsReturnedWhole) {
  std::string dir = drawtest::temp_dir();
  // a 12 x 6 BMP of 24 bits, written byte by byte (rows of 36 bytes)
  std::string file = "BM";
  auto put = [&file](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) file.push_back((char)(v >> (8 * i)));
  };
  put(54 + 36 * 6, 4), put(0, 4), put(54, 4), put(40, 4), put(12, 4), put(6, 4), put(1, 2), put(24, 2);
  put(0, 4), put(36 * 6, 4), put(0, 16);
  file.append(36 * 6, '\x40');
  std::ofstream(dir + "/rgb.bmp", std::ios::binary) << file;
  std::string path = plat::to_windows_path(dir + "/rgb.bmp");
  HBITMAP bmp = LoadResImage(path.c_str(), RECT{2, 2, 4, 4});
  ASSERT_NE(nullptr, bmp);
  SIZE sz{};
  ASSERT_TRUE(GetBitmapSize(bmp, sz));
  EXPECT_EQ(12, sz.cx);
  EXPECT_EQ(6, sz.cy);
  DeleteObject(bmp);
}

// The test program embeds draw_resource.png as PNG resource 101: pixels (top row first)
// 200/30/10 at alpha 128, opaque 0x102030; white at alpha 0, 100/50/250 at alpha 64.
TEST(DrawImage, PngResourceLoadsPremultiplied) {
  HBITMAP bmp = LoadResourcePng(101, GetModuleHandleA(nullptr));
  ASSERT_NE(nullptr, bmp);
  SIZE sz{};
  ASSERT_TRUE(GetBitmapSize(bmp, sz));
  EXPECT_EQ(2, sz.cx);
  EXPECT_EQ(2, sz.cy);
  EXPECT_EQ(0x80640F05u, dib_pixel(bmp, 0, 0));  // 200 x 128 / 255 = 100.39 -> 100
  EXPECT_EQ(0xFF102030u, dib_pixel(bmp, 1, 0));
  EXPECT_EQ(0x00000000u, dib_pixel(bmp, 0, 1));  // transparent white: no colour left
  EXPECT_EQ(0x40190C3Eu, dib_pixel(bmp, 1, 1));  // 100, 50, 250 x 0.25098 -> 25, 12, 62
  DeleteObject(bmp);
}

TEST(DrawImage, PngResourceFailures) {
  HINSTANCE self = GetModuleHandleA(nullptr);
  EXPECT_EQ(nullptr, LoadResourcePng(999, self));            // no such id
  EXPECT_EQ(nullptr, LoadResourcePng(102, self));            // bytes that are no image
  EXPECT_EQ(nullptr, LoadResourcePng(103, self));            // a PNG, but not of type "PNG"
  EXPECT_EQ(nullptr, LoadResourcePng(101, GetCurrentModule()));  // the library has no such resource
}

TEST(DrawImage, GrayFilter) {
  struct Case {
    BYTE in[4];
    WORD bits;
    BYTE grey;
  } cases[] = {
      {{0, 0, 255, 255}, 32, 76},     // pure red: 0.30 x 255 = 76.5
      {{0, 255, 0, 255}, 32, 150},    // pure green: 150.45
      {{255, 0, 0, 255}, 32, 28},     // pure blue: 28.05
      {{0, 0, 255, 0}, 32, 0},        // transparent: alpha factor 0
      {{255, 255, 255, 128}, 32, 128},// white at alpha 128: 255 x 128 / 255
      {{0, 0, 255, 0}, 24, 76},       // 24-bit: no alpha factor
  };
  for (const Case& c : cases) {
    BYTE px[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
    GrayRGB(px, c.bits);
    EXPECT_EQ(c.grey, px[0]);
    EXPECT_EQ(c.grey, px[1]);
    EXPECT_EQ(c.grey, px[2]);
    EXPECT_EQ(c.in[3], px[3]);  // alpha kept
  }
  BYTE px16[4] = {1, 2, 3, 4};
  GrayRGB(px16, 16);  // fewer than 24 bits: untouched
  EXPECT_EQ(1, px16[0]);
  EXPECT_EQ(3, px16[2]);
}

TEST(DrawImage, PianSeFiltersEveryPixelKeepingOrientation) {
  drawtest::Canvas src(3, 2, 0xFF000000u);
  src.px(0, 0) = 0xFFFF0000u;  // top-left red
  src.px(2, 1) = 0xFF00FF00u;  // bottom-right green
  HBITMAP grey = LoadResImagePianSe(src.bmp, GrayRGB);
  ASSERT_NE(nullptr, grey);
  EXPECT_EQ(0xFF4C4C4Cu, dib_pixel(grey, 0, 0));  // 76
  EXPECT_EQ(0xFF969696u, dib_pixel(grey, 2, 1));  // 150
  EXPECT_EQ(0xFF000000u, dib_pixel(grey, 1, 0));
  DeleteObject(grey);

  HBITMAP ddb24 = CreateBitmap(3, 2, 1, 24, nullptr);
  ASSERT_NE(nullptr, ddb24);
  EXPECT_EQ(nullptr, LoadResImagePianSe(ddb24, GrayRGB));
  DeleteObject(ddb24);
  EXPECT_EQ(nullptr, LoadResImagePianSe(nullptr, GrayRGB));
}

TEST(DrawImage, BitmapSizeAndPixel) {
  drawtest::Canvas c(7, 3, 0xFF112233u);
  c.px(6, 2) = 0xFF445566u;
  SIZE sz{};
  EXPECT_EQ(0, GetBitmapSize(nullptr, sz));
  ASSERT_EQ(1, GetBitmapSize(c.bmp, sz));
  EXPECT_EQ(7, sz.cx);
  EXPECT_EQ(3, sz.cy);
  HBITMAP b = c.release();
  EXPECT_EQ(RGB(0x44, 0x55, 0x66), GetBitmapPixelColor(b, POINT{6, 2}));
  EXPECT_EQ(RGB(0x11, 0x22, 0x33), GetBitmapPixelColor(b, POINT{0, 0}));
  DeleteObject(b);
}

TEST(DrawImage, WriteBmpFileRoundTrips) {
  std::string dir = drawtest::temp_dir();
  drawtest::Canvas c(3, 2, 0xFF000000u);
  c.px(0, 0) = 0xFFFF0000u;
  c.px(2, 1) = 0xFF0000FFu;
  HBITMAP b = c.release();
  std::string path = plat::to_windows_path(dir + "/out.bmp");
  WriteBMPFile(b, path.c_str());
  std::ifstream f(dir + "/out.bmp", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(f)), {});
  ASSERT_GE(bytes.size(), 54u + 24u);
  EXPECT_EQ('B', bytes[0]);
  EXPECT_EQ('M', bytes[1]);
  auto u32 = [&](size_t o) { return (uint32_t)(uint8_t)bytes[o] | (uint8_t)bytes[o + 1] << 8 |
                                    (uint8_t)bytes[o + 2] << 16 | (uint32_t)(uint8_t)bytes[o + 3] << 24; };
  EXPECT_EQ(bytes.size(), u32(2));  // file size field
  EXPECT_EQ(54u, u32(10));          // pixel offset
  EXPECT_EQ(3u, u32(18));
  EXPECT_EQ(2u, u32(22));
  HBITMAP back = LoadResImage(path.c_str());
  ASSERT_NE(nullptr, back);
  EXPECT_EQ(0xFF0000u, dib_pixel(back, 0, 0) & 0xFFFFFF);
  EXPECT_EQ(0x0000FFu, dib_pixel(back, 2, 1) & 0xFFFFFF);
  DeleteObject(back);
  DeleteObject(b);
  // an unreadable bitmap writes nothing
  WriteBMPFile(nullptr, plat::to_windows_path(dir + "/none.bmp").c_str());
  EXPECT_FALSE(std::ifstream(dir + "/none.bmp").good());
}

TEST(DrawImage, CurrentModuleIsThisLibrary) {
  HMODULE m = GetCurrentModule();
  ASSERT_NE(nullptr, m);
  char name[1024] = {};
  ASSERT_GT(GetModuleFileNameA(m, name, sizeof name), 0u);
  EXPECT_NE(nullptr, strstr(name, "ZYTools")) << name;
}

TEST(DrawImage, MakeGrayAlphablendTintsEveryPixel) {
  drawtest::Canvas c(2, 1, 0xFF000000u);
  c.px(0, 0) = 0xFF3060F0u;  // grey (48 + 96 + 240) / 3 = 128
  c.px(1, 0) = 0xFFFFFFFFu;  // grey 255
  HBITMAP b = c.release();
  // weight 128 with tint (10, 20, 30): (128 g + 127 t) >> 8
  COLORREF first = MakeGrayAlphablend(b, 128, RGB(10, 20, 30));
  EXPECT_EQ(RGB((128 * 128 + 127 * 10) >> 8, (128 * 128 + 127 * 20) >> 8, (128 * 128 + 127 * 30) >> 8), first);
  EXPECT_EQ(RGB((128 * 255 + 127 * 10) >> 8, (128 * 255 + 127 * 20) >> 8, (128 * 255 + 127 * 30) >> 8),
            GetBitmapPixelColor(b, POINT{1, 0}));
  DeleteObject(b);
  EXPECT_EQ(CLR_INVALID, MakeGrayAlphablend(nullptr, 128, 0));
}

TEST(DrawImage, BitmapToImageListCutsCellsWithTheMask) {
  drawtest::Canvas strip(6, 2, 0xFFFF00FFu);  // magenta: the mask colour
  strip.px(0, 0) = 0xFF0000FFu;              // cell 0 has one blue pixel
  strip.px(4, 1) = 0xFF00FF00u;              // cell 2 one green pixel
  HBITMAP b = strip.release();
  HIMAGELIST il = BitmapToImageList(b, 2, 2, RGB(255, 0, 255));
  ASSERT_NE(nullptr, il);
  EXPECT_EQ(3, ImageList_GetImageCount(il));
  drawtest::Canvas out(2, 2, 0xFF101010u);
  ASSERT_TRUE(ImageList_Draw(il, 2, out.dc, 0, 0, ILD_TRANSPARENT));
  GdiFlush();
  EXPECT_EQ(0x00FF00u, out.rgb(0, 1));
  EXPECT_EQ(0x101010u, out.rgb(0, 0));  // masked pixels leave the target alone
  ImageList_Destroy(il);
  DeleteObject(b);
}

TEST(DrawImage, DockBitmapCopiesTheBlockIntoANewBitmap) {
  drawtest::Canvas src(6, 6, 0xFF000000u);
  src.px(2, 3) = 0xFFABCDEFu;
  HBITMAP old = CreateCompatibleBitmap(src.dc, 1, 1);
  HBITMAP bmp = old;
  // target: position (1, 1) in a 5 x 4 bitmap; source block 3 x 2 from (2, 2)
  DockBitmap(src.dc, RECT{1, 1, 5, 4}, RECT{2, 2, 3, 2}, bmp);
  ASSERT_NE(nullptr, bmp);
  EXPECT_NE(old, bmp);
  EXPECT_EQ(0u, GetObjectType(old));  // the old bitmap was deleted
  SIZE sz{};
  ASSERT_TRUE(GetBitmapSize(bmp, sz));
  EXPECT_EQ(5, sz.cx);
  EXPECT_EQ(4, sz.cy);
  EXPECT_EQ(RGB(0xAB, 0xCD, 0xEF), GetBitmapPixelColor(bmp, POINT{1, 2}));  // source (2, 3)
  DeleteObject(bmp);
}
