// Files of the drawing layer under a folder whose name is not ASCII: GBK names in the "A"
// interface, UTF-8 on the host.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "gdi_test_util.h"
#include "plat/afxbase.h"
#include "plat/afxgdi.h"
#include "plat/gdiplus.h"
#include "plat/paths.h"
#include "plat/textconv.h"

namespace fs = std::filesystem;

namespace {

std::string data(const char* name) { return std::string(ZY_SOURCE_DIR) + "/platform/gdi/tests/data/" + name; }

// A folder named in Chinese (UTF-8 on the host) holding the test pictures, a cursor among them.
class GdiPathsRepairs : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zygdi.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    base = tmpl;
    dir = base / fs::path(reinterpret_cast<const char*>(u8"交易软件"));
    fs::create_directories(dir / "Res");
    for (const char* f : {"alpha2x1.png", "half16.ico", "rgb3x2.bmp"}) fs::copy_file(data(f), dir / "Res" / f);
    std::ifstream in(data("half16.ico"), std::ios::binary);
    std::string cur(std::istreambuf_iterator<char>(in), {});
    cur[2] = 2;  // a cursor file: type 2, hot spot (8, 8)
    cur[6 + 4] = 8;
    cur[6 + 6] = 8;
    std::ofstream(dir / "Res" / "arrow.cur", std::ios::binary) << cur;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(base, ec);
  }
  std::string Host(const char* name) const { return (dir / "Res" / name).string(); }
  std::string Gbk(const char* name) const { return plat::to_windows_path(Host(name)); }
  fs::path base, dir;
};

}  // namespace

TEST_F(GdiPathsRepairs, EveryLoaderTakesAFolderNamedInChinese) {
  ASSERT_NE(Gbk("alpha2x1.png").find(plat::utf8_to_gbk(reinterpret_cast<const char*>(u8"交易软件"))),
            std::string::npos);
  plat::DecodedImage img;
  std::string err;
  EXPECT_TRUE(plat::gdi_decode_file(Host("alpha2x1.png").c_str(), &img, &err)) << err;
  EXPECT_EQ(img.width, 2);

  HANDLE bmp = LoadImageA(nullptr, Gbk("rgb3x2.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  EXPECT_NE(bmp, nullptr);
  HANDLE ico = LoadImageA(nullptr, Gbk("half16.ico").c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE);
  EXPECT_NE(ico, nullptr);
  HANDLE cur = LoadImageA(nullptr, Gbk("arrow.cur").c_str(), IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE);
  EXPECT_NE(cur, nullptr);
  HICON big = nullptr;
  UINT id = 0;
  EXPECT_EQ(PrivateExtractIconsA(Gbk("half16.ico").c_str(), 0, 64, 64, &big, &id, 1, 0), 1u);
  HICON small = ExtractIconA(nullptr, Gbk("half16.ico").c_str(), 0);
  EXPECT_NE(small, nullptr);

  CImage image;
  EXPECT_EQ(image.Load(Gbk("alpha2x1.png").c_str()), S_OK);
  EXPECT_EQ(image.GetWidth(), 2);
  Gdiplus::Bitmap plus(plat::gbk_to_utf16(Gbk("alpha2x1.png")).c_str());
  EXPECT_EQ(plus.GetLastStatus(), Gdiplus::Ok);
  EXPECT_EQ(plus.GetWidth(), 2u);

  // written there too: a PNG of a bitmap, and CImage's save through a temporary file
  ASSERT_NE(bmp, nullptr);
  EXPECT_TRUE(plat::save_bitmap_png((HBITMAP)bmp, Host("shot.png").c_str()));
  EXPECT_TRUE(plat::gdi_decode_file(Host("shot.png").c_str(), &img, &err)) << err;
  EXPECT_EQ(img.width, 3);
  EXPECT_EQ(image.Save(Gbk("saved.png").c_str()), S_OK);
  EXPECT_TRUE(fs::exists(dir / "Res" / "saved.png"));

  DeleteObject(bmp);
  DestroyIcon((HICON)ico);
  DestroyCursor((HCURSOR)cur);
  DestroyIcon(big);
  DestroyIcon(small);
}
