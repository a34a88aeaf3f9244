// The MFC drawing classes and the ATL image class.
#include <fstream>
#include <iterator>

#include "gdi_test_util.h"
#include "plat/afxbase.h"
#include "plat/afxgdi.h"

namespace {
std::string data(const char* name) { return std::string(ZY_SOURCE_DIR) + "/platform/gdi/tests/data/" + name; }
// Needs an absolute host path with forward slashes: /tmp/a/out.png becomes Z:\tmp\a\out.png. Plain
// data() paths go to std::ifstream, converted ones to CImage.
std::string win(const std::string& host) {
  std::string w = "Z:" + host;
  for (auto& c : w)
    if (c == '/') c = '\\';
  return w;
}
}  // namespace

TEST(AfxGdi, CdcFillSolidRectAnd3dRect) {
  Canvas c(10, 10, true, 0);
  CDC* dc = CDC::FromHandle(c.dc);
  ASSERT_EQ(dc->GetSafeHdc(), c.dc);
  EXPECT_EQ(CDC::FromHandle(c.dc), dc);
  // The last two numbers are width and height, so columns and rows 1 to 3 are filled and (4,4) is
  // the first pixel outside. RGB() keeps red in the low byte while the canvas reads red in the
  // high one, hence 0x010203.
  dc->FillSolidRect(1, 1, 3, 3, RGB(1, 2, 3));
  EXPECT_EQ(c.rgb(1, 1), 0x010203u);
  EXPECT_EQ(c.rgb(3, 3), 0x010203u);
  EXPECT_EQ(c.rgb(4, 4), 0u);
  EXPECT_EQ(dc->GetBkColor(), RGB(1, 2, 3));  // left set, as MFC does
  dc->Draw3dRect(5, 5, 4, 4, RGB(255, 255, 255), RGB(128, 128, 128));
  EXPECT_EQ(c.rgb(5, 5), 0xFFFFFFu);
  EXPECT_EQ(c.rgb(8, 5), 0x808080u);  // top right belongs to the bottom-right colour
  EXPECT_EQ(c.rgb(5, 8), 0x808080u);
  EXPECT_EQ(c.rgb(6, 6), 0u);
  // Frees the wrapper that FromHandle made for the canvas DC, so dc must not be used after this.
  plat::afx_delete_temp_gdi_maps();
}

TEST(AfxGdi, WrappersOwnTheirHandles) {
  HGDIOBJ h;
  {
    CPen pen(PS_SOLID, 1, RGB(1, 1, 1));
    h = pen.GetSafeHandle();
    EXPECT_EQ(GetObjectType(h), (DWORD)OBJ_PEN);
    // While a CPen owns the handle, FromHandle finds that very object instead of making a
    // temporary one.
    EXPECT_EQ(CPen::FromHandle((HPEN)h), &pen);
  }
  // The pen's destructor at the end of the block deleted the GDI object, so the handle no longer
  // has a type.
  EXPECT_EQ(GetObjectType(h), 0u);
  CFont f;
  ASSERT_TRUE(f.CreatePointFont(90, "宋体"));
  LOGFONT lf;
  f.GetLogFont(&lf);
  // CreatePointFont takes tenths of a point: 90 is 9 points, and 9 * 96 / 72 = 12 pixels at 96
  // dpi. The minus sign marks a character height rather than a cell height.
  EXPECT_EQ(lf.lfHeight, -12);
  CBrush b(RGB(9, 8, 7));
  LOGBRUSH lb;
  b.GetLogBrush(&lb);
  EXPECT_EQ(lb.lbColor, RGB(9, 8, 7));
  // After Detach the CBrush no longer deletes the handle, so the test has to.
  HBRUSH raw = (HBRUSH)b.Detach();
  EXPECT_EQ(b.GetSafeHandle(), nullptr);
  EXPECT_TRUE(DeleteObject(raw));
}

TEST(AfxGdi, SelectObjectReturnsPrevious) {
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap bm;
  ASSERT_TRUE(bm.CreateCompatibleBitmap(&dc, 8, 8));
  CBitmap* old = dc.SelectObject(&bm);
  ASSERT_NE(old, nullptr);
  CFont f;
  f.CreateFont(-14, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "黑体");
  CFont* of = dc.SelectObject(&f);
  ASSERT_NE(of, nullptr);
  EXPECT_EQ(dc.GetCurrentFont()->GetSafeHandle(), f.GetSafeHandle());
  CSize sz = dc.GetTextExtent("中", 2);
  EXPECT_GE(sz.cx, 12);
  TEXTMETRIC tm;
  dc.GetTextMetrics(&tm);
  EXPECT_EQ(tm.tmWeight, FW_BOLD);
  // The original font and bitmap go back before f and bm are destroyed. Both locals die before dc,
  // and GDI objects should not be deleted while a DC still has them selected.
  dc.SelectObject(of);
  dc.SelectObject(old);
  plat::afx_delete_temp_gdi_maps();
}

TEST(AfxGdi, HalftoneBrushIsACheckerboard) {
  Canvas c(4, 4, true, 0);
  CDC* dc = CDC::FromHandle(c.dc);
  CBrush* old = dc->SelectObject(CDC::GetHalftoneBrush());
  dc->PatBlt(0, 0, 4, 4, PATCOPY);
  dc->SelectObject(old);
  EXPECT_NE(c.rgb(0, 0), c.rgb(1, 0));
  EXPECT_NE(c.rgb(0, 0), c.rgb(0, 1));
  EXPECT_EQ(c.rgb(0, 0), c.rgb(1, 1));
  plat::afx_delete_temp_gdi_maps();
}

TEST(AfxGdi, CImageLoadKeepsStraightAlphaAndSaves) {
  CImage img;
  ASSERT_EQ(img.Load(win(data("alpha2x1.png")).c_str()), S_OK);
  EXPECT_EQ(img.GetWidth(), 2);
  EXPECT_EQ(img.GetBPP(), 32);
  EXPECT_LT(img.GetPitch(), 0);  // bottom-up
  // With a negative pitch GetBits points at the top row and later rows lie at lower addresses, so
  // this is row 0 without any flipping.
  const uint32_t* row0 = (const uint32_t*)img.GetBits();
  EXPECT_EQ((row0[0] >> 16) & 0xFF, 255u);  // not premultiplied
  EXPECT_NEAR((int)(row0[0] >> 24), 128, 1);
  std::string dir = temp_dir();
  for (const char* ext : {".png", ".bmp"}) {
    std::string path = dir + "/out" + ext;
    ASSERT_EQ(img.Save(win(path).c_str()), S_OK) << ext;
    CImage back;
    ASSERT_EQ(back.Load(win(path).c_str()), S_OK) << ext;
    EXPECT_EQ(back.GetWidth(), 2);
    EXPECT_EQ(back.GetPixel(1, 0), RGB(0, 0, 255));
    remove(path.c_str());
  }
  // rmdir removes only an empty directory, which is why the loop deletes its output files first.
  rmdir(dir.c_str());
  EXPECT_NE(img.Load("Z:\\no\\such\\file.png"), S_OK);
  // The failed load also drops the picture img held before, rather than keeping it.
  EXPECT_TRUE(img.IsNull());
}

TEST(AfxGdi, CImageFromStreamDrawAndDetach) {
  std::ifstream f(data("red4x4.jpg"), std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), {});
  IStream* s = SHCreateMemStream(b.data(), (UINT)b.size());
  ASSERT_TRUE(s);
  CImage img;
  ASSERT_EQ(img.Load(s), S_OK);
  // Gives up the test's reference. The checks below then show that the decoded image does not
  // depend on the stream.
  s->Release();
  EXPECT_EQ(img.GetHeight(), 4);
  Canvas c(8, 8, true, 0);
  ASSERT_TRUE(img.Draw(c.dc, 2, 2));
  EXPECT_GT((c.rgb(3, 3) >> 16) & 0xFF, 240u);
  EXPECT_EQ(c.rgb(7, 7), 0u);
  HBITMAP hb = img.Detach();
  EXPECT_TRUE(img.IsNull());
  CImage other;
  // Ownership moves from img through hb to other, whose destructor deletes the bitmap.
  other.Attach(hb);
  EXPECT_EQ(other.GetWidth(), 4);
  CImage made;
  ASSERT_TRUE(made.Create(3, 2, 32, CImage::createAlphaChannel));
  EXPECT_EQ(made.GetPitch(), -12);
  *(uint32_t*)made.GetPixelAddress(0, 1) = 0x80800000u;
  // The pixel written above is premultiplied half-transparent red. GetPixel returns a colour
  // without alpha, so only the 128 of red shows here.
  HDC mdc = made.GetDC();
  EXPECT_EQ(GetPixel(mdc, 0, 1), RGB(128, 0, 0));
  made.ReleaseDC();
  ASSERT_TRUE(made.AlphaBlend(c.dc, 0, 0));
  // Blending onto a zero pixel adds nothing to the source, so its four bytes arrive unchanged.
  EXPECT_EQ(c.px(0, 1), 0x80800000u);
}

TEST(AfxGdi, CImageListWrapper) {
  CImageList il;
  ASSERT_TRUE(il.Create(2, 2, ILC_COLOR32 | ILC_MASK, 0, 1));
  Canvas strip(4, 2, true, 0x00FF0000u);
  CBitmap* bmp = CBitmap::FromHandle(strip.bmp);
  // The strip is 4 wide and a cell 2, so one Add yields two images and returns the index of the
  // first. Black does not occur in the strip, so the mask hides nothing.
  EXPECT_EQ(il.Add(bmp, RGB(0, 0, 0)), 0);
  EXPECT_EQ(il.GetImageCount(), 2);
  Canvas c(4, 4, true, 0);
  EXPECT_TRUE(il.Draw(CDC::FromHandle(c.dc), 1, POINT{1, 1}, ILD_TRANSPARENT));
  EXPECT_EQ(c.rgb(1, 1), 0xFF0000u);
  EXPECT_EQ(c.rgb(3, 3), 0u);
  plat::afx_delete_temp_gdi_maps();
}
