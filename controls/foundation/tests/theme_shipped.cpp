// The shipped setting folder: every record the windows ask for exists in both themes, the
// pictures slice as their records say, the layouts place their items, and the frame entries,
// name groups, language and menu files read as their readers expect.
#include <pugixml.hpp>

#include <cstdlib>
#include <vector>

#include "GDIMgr.h"
#include "StateImage.h"
#include "TextHelper.h"
#include "theme_fixture.h"

using namespace ZYNS;
using zytheme::OpenDescriptors;
using zytheme::ThemeFolder;
namespace fs = std::filesystem;

namespace {

// Ids the windows read; each must resolve in every shipped theme.
const int kColours[] = {0,   1,   2,   3,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,
                        19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  36,  37,  38,  39,  40,
                        41,  42,  43,  44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,
                        59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,
                        77,  78,  79,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,
                        95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 107, 108, 112, 113, 114, 115, 116,
                        117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 130, 131, 132, 134, 135, 137, 138,
                        139, 140, 141, 142, 143, 144};
const int kFonts[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                      23, 24, 25, 26, 27, 28, 29, 31, 32, 33, 34, 38, 39, 40, 42, 43, 44, 45, 46, 52, 53, 54, 55, 56, 57};
const int kLines[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};

// One picture record to look up, with the way it must be cut. {17, 2, 3} means two states of three
// elements each, which CheckTheme walks as six rectangles.
struct ImageCase {
  int id;
  int states;
  int elements;  // 0: a plain state strip; -1: a nine-grid
};
const ImageCase kImages[] = {
    {0, 4, 0},  {1, 4, 0},  {2, 4, 0},  {3, 4, 0},  {4, 4, 0},  {16, 1, 0}, {17, 2, 3},  {18, 2, 2},  {20, 1, 0},
    {21, 1, 0}, {22, 1, 0}, {23, 4, 0}, {25, 4, 0}, {26, 1, 0}, {27, 1, 0}, {28, 1, 0},  {29, 1, 0},  {30, 1, 0},
    {31, 1, 0}, {32, 1, 0}, {34, 1, 0}, {35, 1, 0}, {38, 1, 0}, {40, 1, 0}, {41, 8, 0},  {42, 1, 0},  {43, 6, 0},
    {44, 1, 0}, {45, 2, 3}, {46, 2, 3}, {47, 1, 2}, {48, 1, 2}, {49, 1, 2}, {50, 1, 2},  {51, 1, 0},  {52, 1, -1},
    {53, 4, 0}, {54, 1, 0}, {55, 1, 0}, {59, 1, 0}, {63, 1, 0}, {64, 3, 2}, {65, 3, 2},  {66, 3, 2},  {67, 1, 2},
    {70, 1, 0}, {71, 1, 0}, {72, 4, 0}, {73, 4, 0}, {74, 1, 0}, {1001, 4, 0}};

int Red(COLORREF c) { return c & 0xFF; }
int Green(COLORREF c) { return (c >> 8) & 0xFF; }
// Weighted brightness left undivided: the weights 3, 6 and 1 add up to 10, so white is 2550 and
// black 0. The limits of 800 and 1000 in the tests are on this scale, not on 0 to 255.
int Luma(COLORREF c) { return Red(c) * 3 + Green(c) * 6 + ((c >> 16) & 0xFF); }

class Shipped : public ThemeFolder {
 protected:
  // A failed ASSERT leaves a test before its last lines, while TearDown still runs, so the records
  // are cleared and the theme is put back here. The base part comes last, as its set-up came
  // first.
  void TearDown() override {
    mgr.Clear();
    ui_setting_mgr.SetStyleTheme(0);
    ThemeFolder::TearDown();
  }
  // Checks the records mgr holds at the moment; theme serves just as a label in failure messages,
  // so the caller has to select and load it first. An ASSERT that fails ends this method but not
  // the calling test.
  void CheckTheme(int theme) {
    SCOPED_TRACE(theme);
    for (int id : kColours) {
      ASSERT_NE(mgr.GetColorProperty(id), nullptr) << "colour " << id;
      EXPECT_NE(mgr.GetColorProperty(id)->GetBrush(), nullptr) << "colour " << id;
    }
    for (int id : kFonts) {
      ASSERT_NE(mgr.GetFontProperty(id), nullptr) << "font " << id;
      EXPECT_NE(mgr.GetFontProperty(id)->GetFont(), nullptr) << "font " << id;
      // In a LOGFONT a negative height asks for the height of the characters, a positive one for
      // the whole cell, which would draw smaller text.
      EXPECT_LT(mgr.GetFontProperty(id)->GetLogFont().lfHeight, 0) << "font " << id;
    }
    for (int id : kLines) {
      ASSERT_NE(mgr.GetLineProperty(id), nullptr) << "line " << id;
      EXPECT_NE(mgr.GetLineProperty(id)->GetPen(), nullptr) << "line " << id;
    }
    for (int id = 0; id < 10; ++id) ASSERT_NE(mgr.GetTechLineProperty(id), nullptr) << "indicator line " << id;
    for (const ImageCase& c : kImages) {
      SCOPED_TRACE(c.id);
      const CImageProperty* img = mgr.GetImageProperty(c.id);
      ASSERT_NE(img, nullptr);
      ASSERT_NE(img->GetBitmap(), nullptr);
      EXPECT_EQ(img->GetStateCount(), c.states);
      const CBitImage* bits = img->GetImage();
      if (c.elements == -1) {
        // The cast gives null unless the record built a nine-grid picture, so the kind is checked
        // before the cells. Cell 0,0 is a corner; the middle cell 1,1 needs room both ways, since
        // it fills the inside.
        const C9MoreBitImage* nine = dynamic_cast<const C9MoreBitImage*>(bits);
        ASSERT_NE(nine, nullptr);
        CRect corner, middle;
        ASSERT_TRUE(nine->GetRect(0, 0, 0, corner));
        ASSERT_TRUE(nine->GetRect(1, 1, 0, middle));
        EXPECT_GT(corner.Width(), 0);
        EXPECT_GT(middle.Width(), 0);
        EXPECT_GT(middle.Height(), 0);
      } else if (c.elements >= 2) {
        const CMoreBitImage* more = dynamic_cast<const CMoreBitImage*>(bits);
        ASSERT_NE(more, nullptr);
        // The markers cut each state into exactly the elements the readers draw.
        EXPECT_EQ(more->GetSliceCount(), c.elements);
        EXPECT_EQ(more->GetElementCount(), c.elements);
        // GetRect takes the element before the state, opposite to the nesting of these loops. For
        // {64, 3, 2} that makes six calls, from 0,0 to 1,2.
        for (int s = 0; s < c.states; ++s)
          for (int e = 0; e < c.elements; ++e) {
            CRect r;
            ASSERT_TRUE(more->GetRect(e, s, r)) << e << " " << s;
            EXPECT_GT(r.Width(), 0);
            EXPECT_GT(r.Height(), 0);
          }
      } else {
        CRect r;
        ASSERT_TRUE(bits->GetRect(c.states - 1, r));
        EXPECT_GT(r.Width(), 0);
      }
    }
    ASSERT_NE(mgr.GetCursorProperty(0), nullptr);
    EXPECT_NE(mgr.GetCursorProperty(0)->GetCursor(), nullptr);
    // Red rises, green falls, the flat colour is neither; the up and down pens follow.
    COLORREF up = mgr.GetHighLowColorProperty(1)->GetColor(), down = mgr.GetHighLowColorProperty(-1)->GetColor();
    // Asking for more than twice the other channel keeps a yellowish or grey shade from passing as
    // red or green: a red of 200 needs a green below 100.
    EXPECT_GT(Red(up), 2 * Green(up));
    EXPECT_GT(Green(down), 2 * Red(down));
    // Pens 6 and 7 and colours 30 and 31 are records of their own that repeat the rise and fall
    // colours, so a change of those colours in a theme has to be made in all of these places.
    EXPECT_EQ(mgr.GetLineProperty(6)->GetColor(), up);
    EXPECT_EQ(mgr.GetLineProperty(7)->GetColor(), down);
    EXPECT_EQ(mgr.GetColorProperty(30)->GetColor(), up);
    EXPECT_EQ(mgr.GetColorProperty(31)->GetColor(), down);
    // Text stands out from the ground.
    EXPECT_GT(std::abs(Luma(mgr.GetColorProperty(1)->GetColor()) - Luma(mgr.GetColorProperty(0)->GetColor())), 800);
  }
  CGDIMgr mgr;
};

TEST_F(Shipped, BothThemesDefineEveryRecordTheWindowsUse) {
  ASSERT_EQ(mgr.Init(), 1);
  CheckTheme(0);
  // Kept as a value: the record object survives LoadGdi and takes the new theme's colour, so a
  // pointer would show the light ground in the comparison below.
  COLORREF darkBack = mgr.GetColorProperty(0)->GetColor();
  ui_setting_mgr.SetStyleTheme(1);
  // LoadGdi has to follow the selection, because it reads from the folder of the theme set at that
  // time.
  ASSERT_EQ(mgr.LoadGdi(), 1);
  CheckTheme(1);
  EXPECT_GT(Luma(mgr.GetColorProperty(0)->GetColor()), Luma(darkBack) + 1000);
}

// Pointers taken once must stay good over a theme change, so LoadGdi has to refill the records in
// place instead of making new ones. The loop ends on theme 0 so that the colours can be compared
// with the first values.
TEST_F(Shipped, SwitchingThemesAndBackKeepsEveryRecord) {
  ASSERT_EQ(mgr.Init(), 1);
  std::vector<const CColorProperty*> colours;
  std::vector<COLORREF> values;
  for (int id = 0; id < 200; ++id) {
    colours.push_back(mgr.GetColorProperty(id));
    ASSERT_NE(colours.back(), nullptr) << id;
    values.push_back(colours.back()->GetColor());
  }
  std::vector<const CImageProperty*> images;
  for (const ImageCase& c : kImages) images.push_back(mgr.GetImageProperty(c.id));
  std::vector<const CFontProperty*> fonts;
  for (int id : kFonts) fonts.push_back(mgr.GetFontProperty(id));
  int changed = 0;
  for (int theme : {1, 0, 1, 0}) {
    ui_setting_mgr.SetStyleTheme(theme);
    ASSERT_EQ(mgr.LoadGdi(), 1);
    for (int id = 0; id < 200; ++id) {
      ASSERT_EQ(mgr.GetColorProperty(id), colours[id]);
      // Counted over both light passes, so at most 400 for 200 ids; more than 100 means that at
      // least one pass saw 51 or more colours differ.
      if (theme == 1 && colours[id]->GetColor() != values[id]) ++changed;
    }
    for (size_t i = 0; i < images.size(); ++i) {
      // images and fonts are filled from their id tables, so i is an index into the table, whereas
      // colours are indexed by the id itself.
      ASSERT_EQ(mgr.GetImageProperty(kImages[i].id), images[i]);
      EXPECT_NE(images[i]->GetBitmap(), nullptr) << kImages[i].id;
    }
    for (size_t i = 0; i < fonts.size(); ++i) ASSERT_EQ(mgr.GetFontProperty(kFonts[i]), fonts[i]);
  }
  EXPECT_GT(changed, 100);
  for (int id = 0; id < 200; ++id) EXPECT_EQ(colours[id]->GetColor(), values[id]) << id;
}

TEST_F(Shipped, LoadingSwitchingAndSavingLeaveNoFileOpen) {
  // Taken before the first Init, so even the first load may leave nothing open.
  int before = OpenDescriptors();
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(mgr.Init(), 1);
    ui_setting_mgr.SetStyleTheme(1);
    ASSERT_EQ(mgr.LoadGdi(), 1);
    ui_setting_mgr.SetStyleTheme(0);
    ASSERT_EQ(mgr.LoadGdi(), 1);
    mgr.Save();
    mgr.Clear();
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

struct LayoutCase {
  int id;
  std::vector<int> items;
};

// Item -1 is the parent that the rest is placed in. A window binds its parts by these ids, so
// renumbering one in the layout file would leave that part without its item.
TEST_F(Shipped, LayoutsHoldTheItemsTheirWindowsBind) {
  ASSERT_EQ(mgr.Init(), 1);
  const LayoutCase cases[] = {{0, {-1, 0, 1, 9}},
                              {1, {-1, 0, 1, 2, 3, 9, 10}},
                              {2, {-1, 0, 1, 2, 6}},
                              {3, {-1, 0, 1, 2, 3, 4, 5, 6, 7}},
                              {4, {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 10}},
                              {6, {-1, 1, 2}},
                              {7, {-1, 0, 1, 2, 3}},
                              {8, {-1, 0, 1, 2}},
                              {9, {-1, 0, 1, 9}}};
  for (const LayoutCase& c : cases) {
    CLayoutCfgInfo* l = mgr.GetLayoutInfo(c.id);
    ASSERT_NE(l, nullptr) << c.id;
    for (int item : c.items) EXPECT_NE(l->GetItem(item), nullptr) << c.id << " item " << item;
  }
  // Separator items of the right panel name the line record they draw with.
  int lines = 0;
  for (int id : {4, 5, 6}) {
    CLayoutItemInfo* item = mgr.GetLayoutInfo(1)->GetItem(id);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetAttrib("proy", ""), "line");
    if (mgr.GetLineProperty(atoi(item->GetAttrib("line", "-1").c_str()))) ++lines;
  }
  EXPECT_EQ(lines, 3);
}

TEST_F(Shipped, ChartPageLayoutPlacesItsParts) {
  ASSERT_EQ(mgr.Init(), 1);
  CLayoutCfgInfo* l = mgr.GetLayoutInfo(3);
  ASSERT_NE(l, nullptr);
  l->GetItem(-1)->SetRect(CRect(0, 0, 1000, 600));
  l->ReLayout();
  CRect panel = l->GetItem(5)->GetRect(), chart = l->GetItem(1)->GetRect(), list = l->GetItem(3)->GetRect();
  CRect periods = l->GetItem(0)->GetRect(), indicators = l->GetItem(4)->GetRect();
  // The panel takes 260 at the right edge: 1000 - 260 = 740, which is where the chart has to end.
  EXPECT_EQ(panel, CRect(740, 0, 1000, 600));
  EXPECT_EQ(periods.top, 0);
  EXPECT_EQ(chart.top, periods.bottom);
  EXPECT_EQ(chart.right, panel.left);
  EXPECT_EQ(chart.bottom, indicators.top);
  EXPECT_EQ(list.bottom, 600);
  EXPECT_GT(chart.Height(), 200);
  // Hiding the list lets the chart grow down to where the list was.
  l->GetItem(3)->Show(false);
  // Item 2 is hidden along with the list so that item 4 can reach the lower edge. The places
  // change with the ReLayout that follows.
  l->GetItem(2)->Show(false);
  l->ReLayout();
  EXPECT_EQ(l->GetItem(4)->GetRect().bottom, 600);
  EXPECT_GT(l->GetItem(1)->GetRect().Height(), chart.Height());
  // Hiding the right panel gives its width to the chart.
  l->GetItem(5)->Show(false);
  l->ReLayout();
  EXPECT_EQ(l->GetItem(1)->GetRect().right, 1000);
  l->Reset();
}

// Items 4 and 5 share one place, so one of them is hidden before each pass. The row is chained
// from the right: item 3 ends at 1200, then comes 4 or 5, then 6, which must not move when the two
// are swapped.
TEST_F(Shipped, TitleBarShowsMaximiseOrRestoreInOnePlace) {
  ASSERT_EQ(mgr.Init(), 1);
  CLayoutCfgInfo* l = mgr.GetLayoutInfo(4);
  ASSERT_NE(l, nullptr);
  l->GetItem(-1)->SetRect(CRect(0, 0, 1200, 40));
  l->GetItem(5)->Show(false);
  l->ReLayout();
  CRect close = l->GetItem(3)->GetRect(), max = l->GetItem(4)->GetRect(), min = l->GetItem(6)->GetRect();
  EXPECT_EQ(close.right, 1200);
  EXPECT_EQ(max.right, close.left);
  EXPECT_EQ(min.right, max.left);
  l->GetItem(5)->Show(true);
  l->GetItem(4)->Show(false);
  l->ReLayout();
  EXPECT_EQ(l->GetItem(5)->GetRect(), max);
  EXPECT_EQ(l->GetItem(6)->GetRect(), min);
  // The menu bar sits right of the product name, inside the bar.
  CRect menu = l->GetItem(2)->GetRect(), name = l->GetItem(1)->GetRect();
  // On whole numbers this lets the menu start exactly at name.right, but no further left.
  EXPECT_GT(menu.left, name.right - 1);
  EXPECT_GE(menu.top, 0);
  EXPECT_LE(menu.bottom, 40);
  l->Reset();
}

// m_nStyle packs several choices: 0xF0 holds the side and 0x700 the mode, with exactly one bit set
// in each, and bit 0 must be set just for sides 0x40 and 0x80. So 0x141 passes, while 0x111 fails
// because side 0x10 does not go with bit 0.
TEST_F(Shipped, TabStripsAreValidAndNameTheirPages) {
  ASSERT_EQ(mgr.Init(), 1);
  for (int id : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE(id);
    const CLabelCfgInfo* tab = mgr.GetLabelInfo(id);
    ASSERT_NE(tab, nullptr);
    int side = tab->m_nStyle & 0xF0, mode = tab->m_nStyle & 0x700;
    EXPECT_TRUE(side == 0x10 || side == 0x20 || side == 0x40 || side == 0x80);
    EXPECT_TRUE(mode == 0x100 || mode == 0x200 || mode == 0x400);
    EXPECT_EQ((tab->m_nStyle & 1) != 0, side == 0x40 || side == 0x80);
    EXPECT_GT(tab->m_szItem.cy, 0);
    for (int colour : {tab->m_nBackColor, tab->m_nFrameColor, tab->m_nItemBackColor, tab->m_nItemHighBackColor,
                       tab->m_nItemSelBackColor, tab->m_nItemTextColor, tab->m_nItemSelTextColor})
      EXPECT_NE(mgr.GetColorProperty(colour), nullptr) << colour;
    EXPECT_NE(mgr.GetFontProperty(tab->m_nFont), nullptr);
    EXPECT_GT(tab->GetItemCount(), 0);
  }
  // The period strip holds a page for every chart kind of the chart page.
  for (int page = 0; page <= 11; ++page) EXPECT_NE(mgr.GetLabelInfo(2)->GetLabelItemCfgInfo(page), nullptr) << page;
  // The main indicator strip offers the indicators drawn over the candles.
  EXPECT_EQ(std::string(mgr.GetLabelInfo(4)->GetLabelItemCfgInfoEx(0)->get_name()), "MA");
}

// A missing entry counts as -1, which matches no expected number, so it shows as a failed
// comparison instead of a crash.
int Count(const CFrameProperty* f) { return f ? static_cast<int>(f->Get().size()) : -1; }

// Values are taken by position, so one too many or too few would shift the ones after it.
TEST_F(Shipped, FrameEntriesHoldWhatTheirReadersParse) {
  ASSERT_EQ(mgr.Init(), 1);
  struct Case {
    int entry;
    int values;
  } counts[] = {{0, 2}, {1, 4}, {2, 20}, {3, 6}, {4, 11}, {5, 3}, {8, 9}, {9, 13}, {14, 9}, {17, 8}, {18, 3}};
  for (const Case& c : counts) EXPECT_EQ(Count(mgr.GetFrameCfgInfo(c.entry)), c.values) << c.entry;
  EXPECT_EQ(atoi(mgr.GetFrameCfgInfo(7)->GetValue(2, "").GetString()), 28);
  EXPECT_EQ(mgr.GetFrameCfgInfo(10)->GetValue(0, ""), CString("700,5"));
  EXPECT_EQ(atoi(mgr.GetFrameCfgInfo(18)->GetValue(0, "").GetString()), 40);
  // login rows: the code entry and its picture share the row width
  EXPECT_EQ(mgr.GetFrameCfgInfo(9)->GetValue(10, ""), CString("150,45"));
  // Value 10 gives the picture as 150,45. Value 5 must be larger than that 150 plus value 6; with
  // 10 in value 6 it would need at least 161.
  EXPECT_GT(atoi(mgr.GetFrameCfgInfo(9)->GetValue(5, "").GetString()),
            150 + atoi(mgr.GetFrameCfgInfo(9)->GetValue(6, "").GetString()));
  // atoi gives 0 for blank or non-numeric text, so the lower limit of 1 catches that too.
  for (int i = 0; i < 20; ++i) EXPECT_GE(atoi(mgr.GetFrameCfgInfo(2)->GetValue(i, "").GetString()), 1) << i;
  // News categories: a name and two addresses each.
  const CFrameProperty* news = mgr.GetFrameCfgInfo(13);
  ASSERT_GE(Count(news), 1);
  for (const CString& v : news->Get()) {
    std::vector<CString> parts;
    GetForamtString(",", v, parts);
    EXPECT_EQ(parts.size(), 3u) << v.GetString();
  }
  // Web pages: title, address, size joined by the first-level separator.
  for (const CString& v : mgr.GetFrameCfgInfo(15)->Get()) {
    std::vector<CString> parts;
    GetForamtString("∧", v, parts);
    EXPECT_EQ(parts.size(), 3u) << v.GetString();
  }
  // The route table's index 0 is the base address itself.
  EXPECT_EQ(mgr.GetFrameCfgInfo(16)->GetValue(0, "x"), CString(""));
}

// Group 0 holds the theme folders, group 1 the language files and group 2 the menu files. The
// theme or language number is the position of the name in its group, so reordering the names would
// select another folder or file.
TEST_F(ThemeFolder, NameGroupsNameShippedFiles) {
  for (int theme = 0; theme < 2; ++theme)
    EXPECT_TRUE(fs::is_directory(dir / "Setting" / "GdiCfg" / name_mgr.GetName(0, theme))) << theme;
  for (int lang = 0; lang < 2; ++lang)
    EXPECT_TRUE(fs::is_regular_file(dir / "Setting" / "language" / name_mgr.GetName(1, lang))) << lang;
  const auto& menus = name_mgr.GetVarietyNameGroup(2);
  ASSERT_EQ(menus.size(), 7u);
  for (const CString& m : menus) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((dir / "Setting" / "Menu" / m.GetString()).c_str())) << m.GetString();
    pugi::xml_node root = doc.document_element();
    EXPECT_STREQ(root.name(), "menu");
    pugi::xml_node top = root.child("item");
    ASSERT_TRUE(top) << m.GetString();
    EXPECT_FALSE(std::string(top.attribute("menu_name").value()).empty());
    EXPECT_TRUE(top.child("item")) << m.GetString();
  }
  // Connection captions cover every connection state; the trading lists have their captions.
  EXPECT_EQ(name_mgr.GetVarietyNameGroup(3).size(), 6u);
  EXPECT_EQ(name_mgr.GetVarietyNameGroup(4).size(), 6u);
  EXPECT_EQ(name_mgr.GetVarietyNameGroup(5).size(), 4u);
  EXPECT_EQ(name_mgr.GetVarietyNameGroup(6).size(), 3u);
  EXPECT_EQ(name_mgr.GetVarietyNameGroup(7).size(), 4u);
  EXPECT_GE(name_mgr.GetVarietyNameGroup(8).size(), 5u);
}

// Menu files are chosen by their position in group 2: here 5, 6 and 0. find_node searches the
// whole tree, and the defaults -2 and -1 stand for a node without the attribute, so such nodes do
// not match an id sought here.
TEST_F(ThemeFolder, MenusCarryTheCommandsTheProgramKnows) {
  pugi::xml_document price;
  ASSERT_TRUE(price.load_file((dir / "Setting" / "Menu" / name_mgr.GetName(2, 5)).c_str()));
  for (int id : {33, 34, 35, 36})
    EXPECT_TRUE(price.find_node([id](pugi::xml_node n) { return n.attribute("id").as_int(-2) == id; })) << id;
  pugi::xml_document chart;
  ASSERT_TRUE(chart.load_file((dir / "Setting" / "Menu" / name_mgr.GetName(2, 6)).c_str()));
  EXPECT_TRUE(chart.find_node([](pugi::xml_node n) { return n.attribute("menu_id").as_int(-1) == 2; }));
  pugi::xml_document system;
  ASSERT_TRUE(system.load_file((dir / "Setting" / "Menu" / name_mgr.GetName(2, 0)).c_str()));
  EXPECT_TRUE(system.find_node([](pugi::xml_node n) { return n.attribute("menu_id").as_int(-1) == 0; }));
  pugi::xml_node exit = system.find_node([](pugi::xml_node n) { return n.attribute("id").as_int(-2) == 109; });
  ASSERT_TRUE(exit);
  EXPECT_STREQ(exit.attribute("menu_name").value(), "退出(&X)");
}

TEST_F(ThemeFolder, LanguageFileGivesTheDialogTexts) {
  CConfigMgrVC lock;
  ASSERT_EQ(lock.Load2("LockScreen"), 0);
  EXPECT_EQ(lock.GetProperty("UnLock", "?"), CString("解锁"));
  CConfigMgrVC custom;
  ASSERT_EQ(custom.Load2("Custom"), 0);
  EXPECT_EQ(custom.GetProperty("LastPrice", "?"), CString("最新价"));
  // The language decides which file Load2 reads, so the switch comes before second loads. It is
  // stored in Style.ini as well, hence the 0 at the end.
  ui_setting_mgr.SetLanguageType(1);
  CConfigMgrVC second;
  EXPECT_EQ(second.Load2("LockScreen"), 0);
  EXPECT_EQ(second.GetProperty("UnLock", "default"), CString("Unlock"));
  EXPECT_EQ(second.GetProperty("NoSuchKey", "default"), CString("default"));
  ui_setting_mgr.SetLanguageType(0);
}

}  // namespace
