/*
 * Tests CGDIMgr against a temporary copy of the shipped settings: loading, error reporting, theme
 * switches, saved window placements and layouts. A test first edits files in the copy, then calls
 * Init, Load or LoadGdi, and then checks what the getters return. Paths and the active style come
 * from the global ui_setting_mgr, where style 0 is the dark theme and 1 the light one. Objects
 * handed out by a manager are expected to keep their address over a reload while their contents
 * change.
 */
#include "GDIMgr.h"
#include "scribex.h"
#include "theme_fixture.h"

using namespace ZYNS;
using zytheme::ThemeFolder;
namespace fs = std::filesystem;

namespace {

class GdiMgrTest : public ThemeFolder {
 protected:
  // The style is global and would carry over into the next test, so it goes back to 0. The base
  // class runs last because it deletes the folder.
  void TearDown() override {
    mgr.Clear();
    ui_setting_mgr.SetStyleTheme(0);
    ThemeFolder::TearDown();
  }
  // Builds a frame.cfg with a header and the given number of entries. FrameCfg(3) gives "[info]",
  // "entry0;0;a", "entry;1;v" and "entry;2;v"; first replaces entry 0.
  std::string FrameCfg(int lines, const char* first = "entry0;0;a") {
    std::string text = "[info]\r\n";
    for (int i = 0; i < lines; ++i) text += (i == 0 ? std::string(first) : "entry;" + std::to_string(i) + ";v") + "\r\n";
    return text;
  }
  CGDIMgr mgr;
};

TEST_F(GdiMgrTest, ShippedFolderLoadsEverything) {
  ASSERT_EQ(mgr.Init(), 1);
  EXPECT_NE(mgr.GetMainIcon(), nullptr);
  for (int id : {0, 121, 122, 123, 199}) {
    ASSERT_NE(mgr.GetColorProperty(id), nullptr) << id;
    EXPECT_NE(mgr.GetColorProperty(id)->GetBrush(), nullptr);
  }
  ASSERT_NE(mgr.GetFontProperty(0), nullptr);
  EXPECT_NE(mgr.GetFontProperty(0)->GetFont(), nullptr);
  EXPECT_NE(mgr.GetLineProperty(0)->GetPen(), nullptr);
  EXPECT_NE(mgr.GetTechLineProperty(0), nullptr);
  const CImageProperty* img = mgr.GetImageProperty(0);
  ASSERT_NE(img, nullptr);
  ASSERT_NE(img->GetImage(), nullptr);
  EXPECT_EQ(img->GetStateCount(), 4);
  // The cast gives null for any other image class, so this checks the type chosen for entry 52 as
  // well as its presence.
  EXPECT_NE(dynamic_cast<const C9MoreBitImage*>(mgr.GetImageProperty(52)->GetImage()), nullptr);
  ASSERT_NE(mgr.GetCursorProperty(0), nullptr);
  EXPECT_NE(mgr.GetCursorProperty(0)->GetCursor(), nullptr);
  ASSERT_NE(mgr.GetFrameCfgInfo(18), nullptr);
  EXPECT_EQ(mgr.GetFrameCfgInfo(18)->Get().size(), 3u);
  // Entries run from 0 to 18. An index on either side gives null and no neighbouring entry.
  EXPECT_EQ(mgr.GetFrameCfgInfo(19), nullptr);
  EXPECT_EQ(mgr.GetFrameCfgInfo(-1), nullptr);
  EXPECT_NE(mgr.GetLayoutInfo(0), nullptr);
  EXPECT_NE(mgr.GetLabelInfo(1), nullptr);
  ASSERT_NE(mgr.GetPopWindowRectInfo(0), nullptr);
  // The entry exists but holds no usable rectangle, which is a different state from a null entry.
  EXPECT_FALSE(mgr.GetPopWindowRectInfo(0)->IsRectValid());
  EXPECT_EQ(mgr.GetHighLowColorProperty(0), mgr.GetColorProperty(121));
  EXPECT_EQ(mgr.GetHighLowColorProperty(1), mgr.GetColorProperty(122));
  // 0 selects colour 121 and 1 selects 122. Other values, here -1 and 7, fall to 123.
  EXPECT_EQ(mgr.GetHighLowColorProperty(-1), mgr.GetColorProperty(123));
  EXPECT_EQ(mgr.GetHighLowColorProperty(7), mgr.GetColorProperty(123));
}

TEST_F(GdiMgrTest, FrameCfgLineCounts) {
  // 19 entries are needed: 18 fail, and a 20th is accepted but stays unreachable through
  // GetFrameCfgInfo(19). The last case has enough lines, but its first entry has only two fields.
  struct Case {
    int lines;
    const char* first;
    int result;
  } cases[] = {{19, "entry0;0;a", 1}, {20, "entry0;0;a", 1}, {18, "entry0;0;a", 0}, {19, "name;5", 0}};
  for (const Case& c : cases) {
    WriteFile("Setting/frame.cfg", FrameCfg(c.lines, c.first));
    CGDIMgr m;
    // Created anew for each case, so the count of 1 refers to this load alone.
    sxl::Capture cap;
    EXPECT_EQ(m.Load(), c.result) << c.lines << " " << c.first;
    if (c.result == 0) {
      EXPECT_EQ(m.GetLastError()->type, 4u);
      EXPECT_EQ(cap.count("加载框架配置文件失败", "sys"), 1);
      if (c.lines == 18) {
        EXPECT_EQ(m.GetFrameCfgInfo(0), nullptr);
      }
    } else {
      EXPECT_EQ(m.GetFrameCfgInfo(0)->GetValue(0, "d"), CString("a"));
      EXPECT_EQ(m.GetFrameCfgInfo(19), nullptr);
    }
    m.Clear();
  }
  // In "n;5;a" the second field is the entry's number and the values start at the third, hence
  // number 5 and one value.
  WriteFile("Setting/frame.cfg", FrameCfg(19, "n;5;a"));
  CGDIMgr m;
  ASSERT_EQ(m.Load(), 1);
  EXPECT_EQ(m.GetFrameCfgInfo(0)->GetNumber(), 5);
  EXPECT_EQ(m.GetFrameCfgInfo(0)->Get().size(), 1u);
  m.Clear();
}

TEST_F(GdiMgrTest, MissingThemeFileIsReportedAndThrown) {
  // Init succeeds with the dark theme, so only the light theme's missing file can cause the
  // failure below.
  ASSERT_EQ(mgr.Init(), 1);
  fs::remove(dir / "Setting" / "GdiCfg" / "light" / "line.xml");
  ui_setting_mgr.SetStyleTheme(1);
  sxl::Capture cap;
  // LoadGdi reports failure by throwing an int equal to the error type. -1 remains if nothing is
  // thrown.
  int thrown = -1;
  try {
    mgr.LoadGdi();
  } catch (int e) {
    thrown = e;
  }
  EXPECT_EQ(thrown, 5);
  EXPECT_EQ(mgr.GetLastError()->type, 5u);
  EXPECT_EQ(cap.count("加载系统画线配置文件失败", "sys"), 1);
  fs::remove(dir / "Res" / "main_frame.ico");
  CGDIMgr m;
  // The light line file is still missing and style 1 still active, yet the error is 0 and not 5:
  // the icon is dealt with before the lines. Load returns 0 here and does not throw.
  EXPECT_EQ(m.Load(), 0);
  EXPECT_EQ(m.GetLastError()->type, 0u);
  m.Clear();
}

TEST_F(GdiMgrTest, ThemeSwitchKeepsPointersAndMissingIdsKeepOldValues) {
  // The light theme lacks colour 3: it keeps the dark value.
  std::string light = ReadFile("Setting/GdiCfg/light/color.xml");
  size_t at = light.find("<color id=\"3\"");
  ASSERT_NE(at, std::string::npos);
  // Removes the element's line with its newline: with at = 100 and the newline at 130 the length
  // is 31, covering 100 to 130.
  light.erase(at, light.find('\n', at) + 1 - at);
  WriteFile("Setting/GdiCfg/light/color.xml", light);
  ASSERT_EQ(mgr.Init(), 1);
  // These pointers are taken once and used after both switches, as a caller that keeps them would
  // do.
  const CColorProperty* c0 = mgr.GetColorProperty(0);
  const CColorProperty* c3 = mgr.GetColorProperty(3);
  const CFontProperty* f0 = mgr.GetFontProperty(0);
  const CImageProperty* i0 = mgr.GetImageProperty(0);
  const CLineProperty* l0 = mgr.GetLineProperty(0);
  // Copied by value, because the objects behind c0 and c3 are updated in place.
  COLORREF dark0 = c0->GetColor(), dark3 = c3->GetColor();
  HBITMAP darkBmp = i0->GetBitmap();
  ASSERT_NE(darkBmp, nullptr);

  ui_setting_mgr.SetStyleTheme(1);
  ASSERT_EQ(mgr.LoadGdi(), 1);
  EXPECT_EQ(mgr.GetColorProperty(0), c0);
  EXPECT_NE(c0->GetColor(), dark0);
  EXPECT_EQ(c3->GetColor(), dark3);
  // Reads the colour back from the brush itself, so a brush left over from the dark theme would be
  // noticed.
  LOGBRUSH lb;
  ASSERT_EQ(GetObjectA(c0->GetBrush(), sizeof lb, &lb), (int)sizeof lb);
  EXPECT_EQ(lb.lbColor, c0->GetColor());
  EXPECT_EQ(mgr.GetFontProperty(0), f0);
  EXPECT_NE(f0->GetFont(), nullptr);
  EXPECT_EQ(mgr.GetImageProperty(0), i0);
  EXPECT_NE(i0->GetBitmap(), nullptr);
  EXPECT_EQ(mgr.GetLineProperty(0), l0);
  EXPECT_NE(l0->GetPen(), nullptr);

  ui_setting_mgr.SetStyleTheme(0);
  ASSERT_EQ(mgr.LoadGdi(), 1);
  EXPECT_EQ(mgr.GetColorProperty(0), c0);
  EXPECT_EQ(c0->GetColor(), dark0);
  EXPECT_EQ(mgr.GetImageProperty(0), i0);
}

TEST_F(GdiMgrTest, PlacementsSaveAndReload) {
  // Without the shipped file there is no entry 0, so the one found later can only come from
  // AddPopWindowRectInfo and Save.
  fs::remove(dir / "Setting" / "FrameCfg" / "popup_window_info.xml");
  ASSERT_EQ(mgr.Init(), 1);
  ASSERT_EQ(mgr.GetPopWindowRectInfo(0), nullptr);
  CPopWndRectInfo* p = mgr.AddPopWindowRectInfo(0);
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->IsRectValid());
  EXPECT_EQ(mgr.GetPopWindowRectInfo(0), p);
  pugi::xml_document doc;
  doc.load_string("<item id='0' rect='10,20,300,200' is_max='1'/>");
  p->XmlToStruct(doc.document_element());
  // Save must come before Clear, which drops the entries to be written.
  mgr.Save();
  mgr.Clear();
  CGDIMgr again;
  ASSERT_EQ(again.Init(), 1);
  ASSERT_NE(again.GetPopWindowRectInfo(0), nullptr);
  // The attribute holds left, top, width and height: 10,20,300,200 becomes right 10 + 300 = 310
  // and bottom 20 + 200 = 220.
  EXPECT_EQ(again.GetPopWindowRectInfo(0)->GetRect(), CRect(10, 20, 310, 220));
  EXPECT_TRUE(again.GetPopWindowRectInfo(0)->IsMax());
  again.Clear();
}

TEST_F(GdiMgrTest, DuplicateLayoutIdReplacesWholeKeepingAddress) {
  WriteFile("Setting/FrameCfg/layout.xml",
            "<layout id='4'><item calc_mode='3'/><item id='1' left='0' width='10' height='10'/></layout>"
            "<layout id='4' gap='3'><item calc_mode='3'/><item id='7' left='%gap%' width='5' height='5'/></layout>");
  ASSERT_EQ(mgr.Init(), 1);
  CLayoutCfgInfo* l = mgr.GetLayoutInfo(4);
  ASSERT_NE(l, nullptr);
  // The item that carries only calc_mode counts too, so the second layout has two items. Item 1 of
  // the first layout is gone, which shows that the two are not merged.
  EXPECT_EQ(l->GetItemCount(), 2);
  EXPECT_EQ(l->GetItem(1), nullptr);
  ASSERT_NE(l->GetItem(7), nullptr);
  l->ReLayout();
  // %gap% takes the layout's gap of 3, so left is 3 and right 3 + 5 = 8. The rectangle is checked
  // only after ReLayout.
  EXPECT_EQ(l->GetItem(7)->GetRect(), CRect(3, 0, 8, 5));

  // A later load of the same id replaces the layout whole in the object already handed out.
  WriteFile("Setting/FrameCfg/again.xml", "<layout id='4'><item calc_mode='3'/><item id='2' left='1' width='2' height='2'/></layout>");
  CMapArray<int, CLayoutCfgInfo*, int, CLayoutCfgInfo> layouts;
  // LoadCfg returns 0 for success, unlike Init and Load, which return 1.
  ASSERT_EQ(LoadCfg(CString(ui_setting_mgr.GetLayoutCfgFile().c_str()), layouts), 0);
  CLayoutCfgInfo* kept = layouts.Find(4);
  ASSERT_NE(kept, nullptr);
  CLayoutItemInfo* item7 = kept->GetItem(7);
  ASSERT_NE(item7, nullptr);
  // The owner must be the object stored in the map. A pointer to some temporary used while loading
  // would fail here.
  EXPECT_EQ(item7->GetOwner(), kept);
  ASSERT_EQ(LoadCfg(CString((ui_setting_mgr.GetFrameCfgPath() + "again.xml").c_str()), layouts), 0);
  EXPECT_EQ(layouts.Find(4), kept);
  EXPECT_EQ(kept->GetItemCount(), 2);
  EXPECT_EQ(kept->GetItem(7), nullptr);
  ASSERT_NE(kept->GetItem(2), nullptr);
  EXPECT_EQ(kept->GetItem(2)->GetOwner(), kept);
  // This map belongs to no CGDIMgr, so the test has to clear it itself.
  ClearCfg(layouts);
}

}  // namespace

// The program folder named in Chinese: the theme's icon, images and cursors all load.
class GdiMgrRepairs : public GdiMgrTest {
 protected:
  void SetUp() override {
    GdiMgrTest::SetUp();
    base = dir;
    // The cast passes the literal's UTF-8 bytes as plain char, also where u8 literals have a type
    // of their own.
    const fs::path cn = dir / fs::path(reinterpret_cast<const char*>(u8"交易软件"));
    fs::create_directory(cn);
    fs::rename(dir / "Setting", cn / "Setting");
    fs::rename(dir / "Res", cn / "Res");
    dir = cn;
    // dir has moved, so the settings and names must be set up again before a manager loads
    // anything.
    Reinit();
  }
  void TearDown() override {
    // Back to the outer folder, so that the whole temporary tree is removed and not just the inner
    // one.
    dir = base;
    GdiMgrTest::TearDown();
  }
  fs::path base;
};

TEST_F(GdiMgrRepairs, StartsFromAFolderNamedInChinese) {
  ASSERT_EQ(mgr.Init(), 1);
  EXPECT_NE(mgr.GetMainIcon(), nullptr);
  const CImageProperty* img = mgr.GetImageProperty(0);
  ASSERT_NE(img, nullptr);
  EXPECT_NE(img->GetImage(), nullptr);
  ASSERT_NE(mgr.GetCursorProperty(0), nullptr);
  EXPECT_NE(mgr.GetCursorProperty(0)->GetCursor(), nullptr);
}
