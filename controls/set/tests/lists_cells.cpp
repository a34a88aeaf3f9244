// Normal cells drawn with the default theme style (pixels), columns built from list records,
// and the collation of cell texts.
#include <gtest/gtest.h>
#include <locale.h>
#include <plat/paths.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GDIMgr.h"
#include "ListCfgMgr.h"
#include "NormList.h"
#include "UISettingMgr.h"
#include "host_fixture.h"

namespace {

using ZYNS::CNormList;
using ZYNS::st_list_field_cfg_info;

// A 32-bit top-down bitmap to draw into.
struct Surface {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = nullptr;
  uint32_t* bits = nullptr;
  int w, h;
  CDC cdc;
  Surface(int width, int height) : w(width), h(height) {
    BITMAPINFO bi{};
    // The negative height puts the top line first in memory, and 32 bits per pixel leave no
    // padding, so a pixel sits at y * w + x.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
    bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, (void**)&bits, nullptr, 0);
    SelectObject(dc, bmp);
    cdc.Attach(dc);
  }
  ~Surface() {
    // The wrapper lets go first so that it does not delete the context too. The bitmap goes last,
    // because it cannot be deleted while still selected into a context.
    cdc.Detach();
    DeleteDC(dc);
    DeleteObject(bmp);
  }
  // The bitmap stores red in the high colour byte and COLORREF in the low one, so the pixel
  // 0xFF0000 becomes RGB(255, 0, 0), which is 0x0000FF. Coordinates are not checked and must lie
  // inside the surface.
  COLORREF At(int x, int y) const {
    uint32_t p = bits[y * w + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  // The right and bottom edges are excluded, as usual for rectangles, and each match adds one.
  int Count(const CRect& rc, const std::function<bool(COLORREF)>& pred) const {
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x) n += pred(At(x, y));
    return n;
  }
};

struct Field : st_list_field_cfg_info {
  void set_name(const char* name) { m_strName = name; }
};

// Both lookups use the result directly, so the theme has to be loaded before they are called.
COLORREF Theme(int id) { return ZYNS::gdi_mgr.GetColorProperty(id)->GetColor(); }
COLORREF Line(int id) { return ZYNS::gdi_mgr.GetLineProperty(id)->GetColor(); }

struct CellFixture : ::testing::Test {
  void SetUp() override {
    // The theme must be loaded before the list is built, because the list takes its style from it.
    host_test::LoadShippedTheme();
    field.width = 80;
    owned = std::make_unique<CNormList>(&factory, nullptr);  // takes its style from the theme
  }
  void AddCol(int width) {
    auto* prop = ZYNS::CNormCellProperty::New();
    prop->m_nWidth = width;
    // All columns share this one field record, so a test that changes its style affects each of
    // them at the next draw.
    prop->m_pFieldCfg = &field;
    prop->m_pList = owned.get();
    ASSERT_EQ(owned->InsertCol(owned->GetColCount(), owned->GetColCount() + 1, prop), 1);
  }
  // The list holds pointers to the field and the factory. Being declared last, it is destroyed
  // while both still exist.
  Field field;
  ZYNS::CNormCellFactory factory;
  std::unique_ptr<CNormList> owned;
};

TEST_F(CellFixture, TheSelectedRowHasNoGridLines) {
  AddCol(80);
  AddCol(80);
  owned->InsertItem(-1, 1);
  owned->InsertItem(-1, 2);
  owned->SetRect(CRect(0, 0, 160, 25 + 56));
  owned->SetSelRow(0, TRUE, FALSE);
  Surface s(160, 81);
  owned->Draw(&s.cdc);
  // The selected row covers y 25 to 53 and the other one 53 to 81. Lines sit on a cell's last
  // pixel, which is x 79 for the first column and y 52 for the selected row.
  const int sel_y = 25 + 10, other_y = 25 + 28 + 10;
  EXPECT_EQ(s.At(79, sel_y), Theme(127));    // where the vertical line would be
  EXPECT_EQ(s.At(20, 25 + 27), Theme(127));  // and the horizontal one
  EXPECT_EQ(s.At(79, other_y), Line(12));
  EXPECT_EQ(s.At(20, 25 + 28 + 27), Line(13));
  EXPECT_EQ(s.At(20, other_y), Theme(126));
  EXPECT_EQ(s.At(20, 10), Theme(125));  // header background
  EXPECT_EQ(s.At(79, 10), Line(10));
  EXPECT_EQ(s.At(20, 24), Line(11));
}

TEST_F(CellFixture, CellsCrossingTheCanvasEdgeAreClippedToIt) {
  AddCol(80);
  AddCol(80);
  owned->InsertItem(-1, 1);
  owned->InsertItem(-1, 2);
  owned->SetRect(CRect(10, 5, 140, 5 + 25 + 40));  // the second column and row cross the edges
  Surface s(200, 120);
  RECT all{0, 0, 200, 120};
  // White marks the pixels that nobody painted. The second column would reach x 170 and the second
  // row y 86, so any spill past 140 or 70 would replace it.
  FillRect(s.dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  owned->Draw(&s.cdc);
  EXPECT_EQ(s.At(135, 40), Theme(126));               // inside, in the second column
  EXPECT_EQ(s.At(145, 40), RGB(255, 255, 255));       // right of the canvas
  EXPECT_EQ(s.At(50, 5 + 25 + 39), Theme(126));       // the second row's visible part
  EXPECT_EQ(s.At(50, 5 + 25 + 45), RGB(255, 255, 255));  // below the canvas
  EXPECT_EQ(s.At(5, 40), RGB(255, 255, 255));          // left of it
}

TEST_F(CellFixture, TextColourTypeOneKeepsTheDrawersColour) {
  AddCol(120);
  owned->InsertItem(-1, 1);
  owned->SetItemText(0, 0, "WWWWWW");
  owned->SetRect(CRect(0, 0, 120, 60));
  Surface s(120, 60);
  owned->Draw(&s.cdc);  // positions the cell
  ZYNS::CCell* cell = owned->GetCell(0, 0);
  // The loose limits also accept pixels blended at the edges of the letters.
  auto red = [](COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 80 && GetBValue(c) < 80; };
  // The red pass comes first, so the second one must also paint over the red letters left on the
  // surface to reach a count of zero.
  for (int type : {1, 0}) {
    field.style.text_color_type = type;
    // Set again in each pass so that both start from the same colour in the context.
    SetTextColor(s.dc, RGB(255, 0, 0));
    ZYNS::st_cell_draw info{&s.cdc, 0, 1, 0};
    cell->Draw(info);
    const int n = s.Count(cell->GetRect(), red);
    if (type == 1) EXPECT_GT(n, 10) << "the caller's red is kept";
    else EXPECT_EQ(n, 0) << "the theme's text colour is used";
  }
}

TEST_F(CellFixture, ANarrowSortedHeaderDrawsOnlyBackgroundAndLines) {
  field.set_name("ABCDEF");
  for (int width : {13, 40}) {
    // Removing the old column lets the same list be tried with the next width.
    owned->DeleteAllCol();
    AddCol(width);
    owned->SetRect(CRect(0, 0, 60, 25));
    Surface s(60, 25);
    // This draw gives the header cell its rectangle, which the direct call below relies on.
    owned->Draw(&s.cdc);
    ZYNS::CHeadCell* head = owned->GetHeadCell(0);
    ZYNS::st_cell_draw info{&s.cdc, 1, 1, 0};
    head->Draw(info);
    CRect inner = head->GetRect();
    inner.right -= 1;   // the vertical line
    inner.bottom -= 1;  // the horizontal line
    // Counts everything that is not background, arrow included. More of these than arrow pixels
    // therefore means that text was drawn as well.
    const int other = s.Count(inner, [](COLORREF c) { return c != Theme(125); });
    const int arrow = s.Count(inner, [](COLORREF c) { return c == Theme(135); });
    if (width == 13) {
      EXPECT_EQ(other, 0);
    } else {
      EXPECT_GT(arrow, 4);
      EXPECT_GT(other, arrow);  // and text
    }
  }
}

// Columns from list records of a private configuration folder.
struct InitColFixture : ::testing::Test {
  void SetUp() override {
    char tmpl[] = "/tmp/zylists.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    std::filesystem::create_directories(dir / "Setting" / "QuoteCfg");
    // Fields 1, 2 and 4 are of the fixed type and field 3 is not. There is no field 99, although
    // list 10 names it.
    std::ofstream(dir / "Setting" / "QuoteCfg" / "other_list_field.xml")
        << "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n"
           "<field id=\"1\" name=\"a\" col_type=\"1\" width=\"50\"/>\n"
           "<field id=\"2\" name=\"b\" col_type=\"1\" width=\"60\"/>\n"
           "<field id=\"3\" name=\"c\" width=\"70\"/>\n"
           "<field id=\"4\" name=\"d\" col_type=\"1\" width=\"80\"/>\n";
    std::ofstream(dir / "Setting" / "QuoteCfg" / "other_list.xml")
        << "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n"
           "<list id=\"10\" field=\"1,2,99,3,4\" width=\"11,12,13,14,15\"/>\n"
           "<list id=\"11\" field=\"1,3,2\" width=\"5,6\"/>\n"
           "<list id=\"12\" field=\"3,1\"/>\n";
    // The folder has to be set before Init, which reads the two files written above.
    ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(dir.string() + "/").c_str());
    ASSERT_EQ(ZYNS::list_mgr.Init(), 1);
  }
  void TearDown() override {
    // The manager is global, so its records are cleared to keep them from reaching later tests.
    ZYNS::list_mgr.Clear();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
};

TEST_F(InitColFixture, ColumnsWidthsAndFixedCountTable) {
  // Only the unbroken run of fixed fields at the start counts: list 10 gives 2, although field 4
  // is fixed too. Its width 14 goes to field 3, which stands fourth in the record, even though it
  // becomes the third column.
  struct Case {
    int list;
    std::vector<DWORD> cols;
    std::vector<int> widths;
    int fixed;
  } cases[] = {
      {10, {1, 2, 3, 4}, {11, 12, 14, 15}, 2},  // 99 skipped; widths by record position
      {11, {1, 3, 2}, {50, 70, 60}, 1},          // widths not matching: the fields' own
      {12, {3, 1}, {70, 50}, 0},                 // a later fixed field does not count
  };
  ZYNS::CNormCellFactory factory;
  CNormList list(&factory, nullptr);
  list.InsertCol(0, 77, ZYNS::CNormCellProperty::New());  // replaced by InitCol
  list.InsertItem(-1, 1);
  // The list is reused, so each case also has to replace the columns of the one before.
  for (const Case& c : cases) {
    EXPECT_EQ(list.InitCol(ZYNS::list_mgr.GetListCfg(c.list)), 1);
    std::vector<DWORD> cols;
    std::vector<int> widths;
    for (int i = 0; i < list.GetColCount(); ++i) {
      cols.push_back(list.GetColData(i));
      widths.push_back(list.GetColWidth(i));
    }
    EXPECT_EQ(cols, c.cols) << c.list;
    EXPECT_EQ(widths, c.widths) << c.list;
    EXPECT_EQ(list.GetFixedColCount(), c.fixed) << c.list;
    EXPECT_EQ(list.GetRowCount(), 0) << c.list;
    EXPECT_EQ(list.GetHeadCell(0)->GetText().size(), 1u);  // the field's name
  }
}

TEST(Collation, ByTheUsersLocaleWithoutTouchingTheProcessLocale) {
  // This must come before any other comparison in the process, since a later change would have no
  // effect.
  setenv("LC_ALL", "C.UTF-8", 1);  // read once, at the first comparison
  ASSERT_NE(setlocale(LC_ALL, "C"), nullptr);
  // Copied into a string because a later setlocale call may overwrite the buffer it returned.
  const std::string before = setlocale(LC_ALL, nullptr);
  EXPECT_EQ(ZYNS::CollateText("B", "A"), 1);
  EXPECT_EQ(ZYNS::CollateText("A", "B"), -1);
  EXPECT_EQ(ZYNS::CollateText("A", "A"), 0);
  // A null text compares like an empty one.
  EXPECT_EQ(ZYNS::CollateText(nullptr, ""), 0);
  // U+4E00 before U+554A by code point; their GBK bytes (D2BB, B0A1) the other way round
  locale_t probe = newlocale(LC_COLLATE_MASK, "C.UTF-8", (locale_t)0);
  // Without the C.UTF-8 locale the probe is null, and the expected order is that of the GBK bytes,
  // where D2BB comes after B0A1.
  EXPECT_EQ(ZYNS::CollateText("一", "啊"), probe ? -1 : 1);
  if (probe) freelocale(probe);
  EXPECT_EQ(before, setlocale(LC_ALL, nullptr));
  // cells compare by their texts
  ZYNS::CNormCell a, b;
  a.SetText("x");
  b.SetText("y");
  EXPECT_EQ(a.Compare(&b), -1);
  // Comparing with no cell gives 0, the same answer as for equal texts.
  EXPECT_EQ(a.Compare(nullptr), 0);
}

}  // namespace
