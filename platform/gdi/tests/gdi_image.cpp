// Image decoding, icons and PNG/BMP output.
#include <fstream>
#include <iterator>

#include "gdi_test_util.h"

namespace {
std::string data(const char* name) { return std::string(ZY_SOURCE_DIR) + "/platform/gdi/tests/data/" + name; }
std::vector<uint8_t> bytes(const char* name) {
  // A file that can't be opened gives an empty vector and no error here, so a missing data file
  // shows up only in the calling test.
  std::ifstream f(data(name), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}
}  // namespace

TEST(GdiImage, PngDecodesStraightAndPremultiplies) {
  plat::DecodedImage img;
  std::string err;
  ASSERT_TRUE(plat::gdi_decode_file(data("alpha2x1.png").c_str(), &img, &err)) << err;
  ASSERT_EQ(img.width, 2);
  ASSERT_EQ(img.height, 1);
  EXPECT_TRUE(img.has_alpha);
  uint32_t a = img.pixels[0] >> 24;
  EXPECT_NEAR((int)a, 128, 1);
  EXPECT_EQ((img.pixels[0] >> 16) & 0xFF, 255u);  // straight alpha keeps full red
  EXPECT_EQ(img.pixels[1], 0xFF0000FFu);
  HBITMAP pre = plat::gdi_bitmap_from_image(img, true);
  plat::DibPixels p;
  ASSERT_TRUE(plat::gdi_bitmap_pixels(pre, &p));
  uint32_t px = plat::gdi_pixel_row(p, 0)[0];
  EXPECT_EQ(px >> 24, a);
  EXPECT_EQ((px >> 16) & 0xFF, a);  // red premultiplied: 255 * a / 255
  // Green and blue are zero in the source and stay zero after premultiplying.
  EXPECT_EQ(px & 0xFFFF, 0u);
  EXPECT_EQ(plat::gdi_pixel_row(p, 0)[1], 0xFF0000FFu);
  DeleteObject(pre);
}

TEST(GdiImage, JpegGifBmpDecode) {
  plat::DecodedImage img;
  std::string err;
  ASSERT_TRUE(plat::gdi_decode_file(data("red4x4.jpg").c_str(), &img, &err)) << err;
  EXPECT_EQ(img.width, 4);
  EXPECT_FALSE(img.has_alpha);
  // Index 5 in a 4-wide image is pixel (1,1). JPEG is lossy, so the colour is held to a range
  // instead of an exact value.
  EXPECT_GT((img.pixels[5] >> 16) & 0xFF, 240u);
  EXPECT_LT((img.pixels[5] >> 8) & 0xFF, 16u);
  ASSERT_TRUE(plat::gdi_decode_file(data("trans2x1.gif").c_str(), &img, &err)) << err;
  EXPECT_EQ(img.pixels[0] >> 24, 0u);
  EXPECT_EQ(img.pixels[1], 0xFF00FF00u);
  ASSERT_TRUE(plat::gdi_decode_file(data("rgb3x2.bmp").c_str(), &img, &err)) << err;
  EXPECT_EQ(img.width, 3);
  EXPECT_EQ(img.height, 2);
  // Index 4 in a 3-wide image is pixel (1,1). The 24-bit file stores no alpha, so the decoder
  // supplies 0xFF.
  EXPECT_EQ(img.pixels[4], 0xFF0A141Eu);
  // bpp reports the depth of the file, although decoded pixels take 32 bits.
  EXPECT_EQ(img.bpp, 24);
}

// A frame is checked against the image limit before anything is reserved for it; an
// interlaced frame comes out in row order.
TEST(GdiImage, GifFrameSizeCheckedAndInterlaceRead) {
  plat::DecodedImage img;
  std::string err;
  EXPECT_FALSE(plat::gdi_decode_file(data("huge_frame.gif").c_str(), &img, &err));  // 41730 x 49664
  // The exact message matters: it shows that the size check refused the frame, not some later
  // failure on the data.
  EXPECT_EQ(err, "GIF frame too large");
  ASSERT_TRUE(plat::gdi_decode_file(data("interlaced5x9.gif").c_str(), &img, &err)) << err;
  ASSERT_EQ(img.width, 5);
  ASSERT_EQ(img.height, 9);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 5; ++x) {
      // Interlaced rows are stored in the order 0, 8, 4, 2, 6, 1, 3, 5, 7. Row 2 is fourth in the
      // file and row 7 last, so a decoder that ignored the interlace would put the blue pixels in
      // rows 3 and 8.
      bool blue = (x == 1 && y == 2) || (x == 3 && y == 7);
      EXPECT_EQ(img.pixels[(size_t)y * 5 + x], blue ? 0xFF0000FFu : 0xFFFF0000u) << x << "," << y;
    }
}

TEST(GdiImage, Bmp32WithAlphaAndRoundTrips) {
  // a 2x1 32-bit BMP, bottom-up, with alpha bytes
  std::vector<uint8_t> b = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0,
                            1, 0, 32, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                            0x10, 0x20, 0x30, 0x40, 0x01, 0x02, 0x03, 0xFF};
  plat::DecodedImage img;
  ASSERT_TRUE(plat::gdi_decode_image(b.data(), b.size(), &img));
  EXPECT_TRUE(img.has_alpha);
  // The file holds blue, green, red, alpha in that order, so the bytes 10 20 30 40 read as
  // 0x40302010. The 54 header bytes and two such pixels make the 62 given as file size.
  EXPECT_EQ(img.pixels[0], 0x40302010u);
  EXPECT_EQ(img.pixels[1], 0xFF030201u);
  // PNG out and back keeps straight alpha
  HBITMAP hb = plat::gdi_bitmap_from_image(img, false);
  std::string dir = temp_dir(), path = dir + "/rt.png";
  ASSERT_TRUE(plat::save_bitmap_png(hb, path.c_str(), false));
  plat::DecodedImage back;
  ASSERT_TRUE(plat::gdi_decode_file(path.c_str(), &back));
  EXPECT_EQ(back.width, 2);
  EXPECT_EQ(back.pixels[1], 0xFF030201u);
  EXPECT_EQ(back.pixels[0] >> 24, 0x40u);
  DeleteObject(hb);
  remove(path.c_str());
  rmdir(dir.c_str());
}

TEST(GdiImage, MalformedInputFailsCleanly) {
  std::string err;
  plat::DecodedImage img;
  auto png = bytes("alpha2x1.png");
  // The cuts are an empty input, the bare 8-byte PNG signature, a point just past the header chunk
  // that ends at byte 33, and half the file.
  for (size_t cut : {size_t(0), size_t(8), size_t(40), png.size() / 2}) {
    EXPECT_FALSE(plat::gdi_decode_image(png.data(), cut, &img, &err)) << cut;
    // A failed decode must leave the image empty, so that a caller can't pick up half-filled
    // dimensions.
    EXPECT_EQ(img.width, 0);
  }
  std::vector<uint8_t> junk(100, 0xAB);
  EXPECT_FALSE(plat::gdi_decode_image(junk.data(), junk.size(), &img, &err));
  EXPECT_FALSE(err.empty());
  // BMP claiming a huge size and an ICO entry pointing outside the file
  std::vector<uint8_t> big = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 0xFF, 0xFF, 0, 0,
                              0xFF, 0xFF, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0};
  // Only 6 bytes follow the headers, while the claimed 65535 x 65535 pixels of 4 bytes come to
  // about 17 GB, a product that does not fit in 32 bits.
  big.resize(60, 0);
  EXPECT_FALSE(plat::gdi_decode_image(big.data(), big.size(), &img, &err));
  auto ico = bytes("half16.ico");
  // An ICO has a 6-byte header followed by its entries, and bytes 12 to 15 of an entry hold the
  // offset of the image data. Setting the low two to 0xFF moves it to 65535 or beyond.
  ico[6 + 12] = 0xFF;
  ico[6 + 13] = 0xFF;
  EXPECT_FALSE(plat::gdi_decode_image(ico.data(), ico.size(), &img, &err));
  auto jpg = bytes("red4x4.jpg");
  // Truncated JPEG data is an error here, not a partly filled picture.
  EXPECT_FALSE(plat::gdi_decode_image(jpg.data(), jpg.size() / 2, &img, &err));
}

TEST(GdiIcon, IcoLoadDrawAndInfo) {
  std::string win = "Z:" + data("half16.ico");
  for (auto& c : win)
    if (c == '/') c = '\\';
  // Zero width and height without LR_DEFAULTSIZE keep the size stored in the file, 16 x 16 as
  // checked below.
  HICON ic = (HICON)LoadImageA(nullptr, win.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE);
  ASSERT_TRUE(ic);
  ICONINFO ii;
  // GetIconInfo hands out new bitmaps that belong to the caller. They also feed CreateIconIndirect
  // below, so they are deleted at the end.
  ASSERT_TRUE(GetIconInfo(ic, &ii));
  EXPECT_TRUE(ii.fIcon);
  BITMAP bm;
  GetObject(ii.hbmColor, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 16);
  Canvas c(20, 20, true, 0x00FFFFFF);
  ASSERT_TRUE(DrawIconEx(c.dc, 2, 2, ic, 0, 0, 0, nullptr, DI_NORMAL));
  // Drawn at (2,2) in its own size, the icon puts its column 1 here and its column 12 at canvas
  // column 14, one on either side of the middle.
  EXPECT_EQ(c.rgb(3, 10), 0x0000FFu);   // opaque blue half
  EXPECT_EQ(c.rgb(14, 10), 0xFFFFFFu);  // transparent half
  // a new icon from the info
  HICON copy = CreateIconIndirect(&ii);
  ASSERT_TRUE(copy);
  Canvas d(40, 40, true, 0x00FFFFFF);
  DrawIcon(d.dc, 0, 0, copy);  // at the system icon size, 32 x 32
  // Scaling 16 to 32 moves the border between the halves from column 8 to column 16. Column 12 is
  // blue only if the icon was really enlarged; at its own size that column would be transparent.
  EXPECT_EQ(d.rgb(12, 1), 0x0000FFu);
  EXPECT_EQ(d.rgb(20, 1), 0xFFFFFFu);
  EXPECT_EQ(d.rgb(1, 33), 0xFFFFFFu);
  // PrivateExtractIcons at another size
  HICON big = nullptr;
  UINT id = 0;
  ASSERT_EQ(PrivateExtractIconsA(win.c_str(), 0, 64, 64, &big, &id, 1, 0), 1u);
  int w = 0, h = 0;
  ASSERT_TRUE(plat::gdi_icon_pixels(big, nullptr, &w, &h, nullptr, nullptr));
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 64);
  EXPECT_EQ(PrivateExtractIconsA("Z:\\no\\such\\file.ico", 0, 64, 64, &big, &id, 1, 0), 0u);
  EXPECT_TRUE(DestroyIcon(copy));
  // The second call must recognise the dead handle and fail instead of freeing it again.
  EXPECT_FALSE(DestroyIcon(copy));
  DestroyIcon(ic);
  DestroyIcon(big);
  DeleteObject(ii.hbmColor);
  DeleteObject(ii.hbmMask);
}

TEST(GdiIcon, CursorHotSpotAndMaskIcons) {
  auto cur = bytes("half16.ico");
  // Byte 2 is the type field, 1 for an icon and 2 for a cursor. The directory entry starts at byte
  // 6, so its bytes 4 and 6 become x = 5 and y = 7.
  cur[2] = 2;  // a cursor: entry planes/bits fields hold the hot spot
  cur[6 + 4] = 5;
  cur[6 + 6] = 7;
  plat::DecodedImage img;
  ASSERT_TRUE(plat::gdi_decode_image(cur.data(), cur.size(), &img));
  EXPECT_EQ(img.hot_x, 5);
  EXPECT_EQ(img.hot_y, 7);
  HCURSOR hc = plat::gdi_icon_from_image(img, true);
  ICONINFO ii;
  ASSERT_TRUE(GetIconInfo(hc, &ii));
  EXPECT_FALSE(ii.fIcon);
  EXPECT_EQ(ii.xHotspot, 5u);
  DeleteObject(ii.hbmColor);
  DeleteObject(ii.hbmMask);
  DestroyCursor(hc);
  // a mask-only icon: AND over XOR, 1 = transparent
  uint16_t mask_bits[4] = {0xFFFF, 0x0000, 0x0000, 0x0000};  // WORD rows: AND mask (2), then XOR mask (2)
  HBITMAP mask = CreateBitmap(2, 4, 1, 1, mask_bits);
  // Without a colour bitmap the mask holds two halves one above the other, so a 2 x 4 mask
  // describes a 2 x 2 icon.
  ICONINFO mi{TRUE, 0, 0, mask, nullptr};
  HICON mic = CreateIconIndirect(&mi);
  ASSERT_TRUE(mic);
  Canvas c(2, 2, true, 0x00808080);
  DrawIconEx(c.dc, 0, 0, mic, 0, 0, 0, nullptr, DI_NORMAL);
  // The drawing rule is (destination AND mask) XOR second half. The top row ANDs with ones and
  // keeps the grey; the bottom row ANDs with zeros, and since the XOR half is zero it comes out
  // black.
  EXPECT_EQ(c.rgb(0, 0), 0x808080u);  // transparent row
  EXPECT_EQ(c.rgb(0, 1), 0u);         // opaque black
  DestroyIcon(mic);
  DeleteObject(mask);
}

TEST(GdiIcon, DrawStateMonoUsesBrushColour) {
  std::string win = "Z:" + data("half16.ico");
  for (auto& ch : win)
    if (ch == '/') ch = '\\';
  HICON ic = (HICON)LoadImageA(nullptr, win.c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE);
  ASSERT_TRUE(ic);
  Canvas c(20, 20, true, 0x00FFFFFF);
  HBRUSH grey = CreateSolidBrush(RGB(175, 175, 175));
  // DSS_MONO uses the icon only as a shape: its opaque half takes the brush colour, 175 or 0xAF in
  // each channel, in place of its own blue, and the transparent half leaves the white canvas.
  ASSERT_TRUE(DrawStateA(c.dc, grey, nullptr, (LPARAM)ic, 0, 0, 0, 16, 16, DST_ICON | DSS_MONO));
  EXPECT_EQ(c.rgb(2, 2), 0xAFAFAFu);
  EXPECT_EQ(c.rgb(13, 2), 0xFFFFFFu);
  DeleteObject(grey);
  DestroyIcon(ic);
}

TEST(GdiImageList, AddMaskedDrawAndIcon) {
  // a strip of two 4x4 cells: red with a magenta key pixel, then blue
  Canvas strip(9, 4, true, 0x00FF0000u);
  for (int y = 0; y < 4; ++y)
    for (int x = 4; x < 9; ++x) strip.px(x, y) = 0x000000FFu;
  strip.px(0, 0) = 0x00FF00FFu;
  HIMAGELIST il = ImageList_Create(4, 4, 0xFF, 0, 1);
  ASSERT_TRUE(il);
  // The strip is cut into cells from the left, and the result is the index of the first one added.
  EXPECT_EQ(ImageList_AddMasked(il, strip.bmp, RGB(255, 0, 255)), 0);
  EXPECT_EQ(ImageList_GetImageCount(il), 2);  // the ninth column is dropped
  Canvas c(10, 10, true, 0x00FFFFFFu);
  ASSERT_TRUE(ImageList_Draw(il, 0, c.dc, 1, 1, ILD_TRANSPARENT));
  // Cell 0 covers canvas pixels 1 to 4 both ways, so its key pixel lands on (1,1), and (5,5) is
  // still free for the second cell.
  EXPECT_EQ(c.rgb(1, 1), 0xFFFFFFu);  // key pixel left out
  EXPECT_EQ(c.rgb(2, 1), 0xFF0000u);
  EXPECT_EQ(c.rgb(5, 5), 0xFFFFFFu);
  ASSERT_TRUE(ImageList_Draw(il, 1, c.dc, 5, 5, ILD_NORMAL));
  EXPECT_EQ(c.rgb(5, 5), 0x0000FFu);
  // Valid indexes run from 0 to count - 1, so 2 is the first one out of range.
  EXPECT_FALSE(ImageList_Draw(il, 2, c.dc, 0, 0, ILD_NORMAL));
  HICON ic = ImageList_GetIcon(il, 0, ILD_NORMAL);
  ASSERT_TRUE(ic);
  int w = 0, h = 0;
  plat::gdi_icon_pixels(ic, nullptr, &w, &h, nullptr, nullptr);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(ImageList_GetIcon(il, 7, 0), nullptr);
  // The icon belongs to the caller and is destroyed apart from the list.
  DestroyIcon(ic);
  EXPECT_TRUE(ImageList_Destroy(il));
  EXPECT_FALSE(ImageList_Destroy(il));
  // A destroyed list counts as having no images, so asking for its size does not fail in some
  // other way.
  EXPECT_EQ(ImageList_GetImageCount(il), 0);
}
