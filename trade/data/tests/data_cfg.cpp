// Bank list of bank_info.xml and the transaction route map over the frame configuration.
#include <pugixml.hpp>

#include <string>

#include "GDIMgr.h"
#include "OtherCfgMgr.h"
#include "SettingMgr.h"
#include "scribex.h"
#include "theme_fixture.h"

namespace {
namespace fs = std::filesystem;

// The frame configuration and the settings live in globals that outlast a test, while banks and
// routes are new for each one. A test therefore writes its file first, has the global read it, and
// only then asks the members for results.
class TradeCfg : public zytheme::ThemeFolder {
 protected:
  void TearDown() override {
    // Entries read from this test's frame.cfg would otherwise still be loaded when the next test
    // starts.
    ZYNS::gdi_mgr.Clear();
    banks.Clear();
    ThemeFolder::TearDown();
  }
  // The route setting as the settings manager reads it from config.ini.
  void WriteRoute(const std::string& setting) {
    WriteFile("Setting/config.ini", "[info]\r\ntrade_route=" + setting + "\r\nbroadcast_svr=127.0.0.1:1\r\n");
    // Init has to follow the write, since the routes take their text from the manager and not from
    // the file.
    gSettingMgr.Init();
  }
  // frame.cfg with entry 16 replaced (an empty text removes the entry and every later one).
  void LoadFrame(const std::string& entry16) {
    std::string text = ReadFile("Setting/frame.cfg");
    size_t at = text.find("trade_route;16;");
    // A failed ASSERT leaves only this helper, and the calling test would go on with the old
    // frame.cfg.
    ASSERT_NE(at, std::string::npos);
    size_t end = text.find('\n', at);
    // The tail starts at the '\n' itself, so adding "\r" after the new text restores the CRLF
    // ending. The entry's line must end in '\n', as substr throws for npos.
    text = entry16.empty() ? text.substr(0, at) : text.substr(0, at) + entry16 + "\r" + text.substr(end);
    WriteFile("Setting/frame.cfg", text);
    // Without the Clear, an entry loaded earlier could survive a file that no longer has it.
    ZYNS::gdi_mgr.Clear();
    ZYNS::gdi_mgr.Load();
  }
  COtherCfgMgr banks;
  CTradeRouteMap routes;
};

// One map serves all cases, so Load must drop the previous routes: 400101 has index 5 in one case
// and is back to 0 for the empty setting that follows. Only pieces of exactly two fields count,
// which is why "1,2,3" adds nothing.
TEST_F(TradeCfg, RouteTable) {
  const struct {
    const char* setting;
    const char* code;
    // 0 is also the answer for a code without a route, so the index alone doesn't tell the two
    // apart.
    int index;
  } cases[] = {
      {"100101,2;400101,3;", "100101", 2},
      {"100101,2;400101,3;", "400101", 3},
      {"100101,2;400101,3;", "102001", 0},
      {"600200;1,2,3;400101,3", "600200", 0},
      {"600200;1,2,3;400101,3", "1", 0},
      {"600200;1,2,3;400101,3", "400101", 3},  // trailing piece without ";"
      {"400101,3;400101,5;", "400101", 5},     // the later index wins
      {"", "400101", 0},
      {";;", "400101", 0},
      {"400101,;,4;400101", "400101", 0},
      {",4;", "", 4},
      {"400101,x", "400101", 0},
  };
  for (const auto& c : cases) {
    routes.Load(std::string(c.setting));
    EXPECT_EQ(routes.GetIndex(c.code), c.index) << c.setting << " " << c.code;
  }
}

TEST_F(TradeCfg, RouteSettingFromConfigAndUrl) {
  WriteRoute("100101,2;400101,3;");
  LoadFrame("trade_route;16;/base0;/p1;/p2;/p3");
  EXPECT_EQ(routes.Load(), 0);
  const std::string base = "https://127.0.0.1:9/";
  // Index 3 picks the fourth value after the number, counting /base0 as 0. The value is appended
  // to the base as it stands, so both slashes remain.
  EXPECT_EQ(routes.GetUrl("400101", base), base + "/p3");
  // An unlisted code has index 0 and so gets the first value.
  EXPECT_EQ(routes.GetUrl("102001", base), base + "/base0");
  EXPECT_EQ(routes.GetUrl("100101", base), base + "/p2");

  // The frame entry with values 0 to 3 stays loaded; only the route changes, and it reaches the
  // map through the Load below.
  WriteRoute("400101,9;");
  routes.Load();
  EXPECT_EQ(routes.GetUrl("400101", base), base);  // index beyond the values

  WriteFile("Setting/config.ini", "[info]\r\nbroadcast_svr=127.0.0.1:1\r\n");
  gSettingMgr.Init();
  routes.Load();
  EXPECT_EQ(routes.GetIndex("400101"), 0);
}

TEST_F(TradeCfg, UrlWithShippedAndWithoutEntry16) {
  WriteRoute("400101,3;");
  routes.Load();
  LoadFrame("trade_route;16;;");
  // The map still sends 400101 to index 3, but the entry has no such value, so the base comes back
  // alone. The same holds below, where the entry itself is gone.
  EXPECT_EQ(routes.GetUrl("400101", "http://h/"), "http://h/");
  EXPECT_EQ(routes.GetUrl("x", "http://h/"), "http://h/");
  LoadFrame("");
  EXPECT_EQ(ZYNS::gdi_mgr.GetFrameCfgInfo(16), nullptr);
  EXPECT_EQ(routes.GetUrl("400101", "http://h/"), "http://h/");
}

TEST_F(TradeCfg, ShippedBankList) {
  sxl::Capture cap;
  EXPECT_EQ(banks.Load(), 1);
  EXPECT_GE(banks.GetCount(), 1);
  const struct {
    const char* code;
    int id;  // -1: none
  } cases[] = {{"0001", 1}, {"1", 1}, {"3", 3}, {"abc", -1}, {"9999", -1}, {"", -1}};
  // The code is matched as a number, so "0001" and "1" find the same bank, while text without a
  // number finds none.
  for (const auto& c : cases) {
    const CBankInfoCfg* b = banks.FindBank(c.code);
    if (c.id < 0) {
      EXPECT_EQ(b, nullptr) << c.code;
    } else {
      ASSERT_NE(b, nullptr) << c.code;
      EXPECT_EQ(b->get_id(), c.id);
      EXPECT_FALSE(b->get_name().empty());
    }
  }
  EXPECT_EQ(cap.count("加载银行信息配置文件失败"), 0);
}

TEST_F(TradeCfg, MissingBankFile) {
  fs::remove(dir / "Setting/FrameCfg/bank_info.xml");
  sxl::Capture cap;
  // Load returns 1 here as well, so its result doesn't show whether banks were read; the count and
  // the log do.
  EXPECT_EQ(banks.Load(), 1);
  EXPECT_EQ(banks.GetCount(), 0);
  EXPECT_EQ(banks.FindBank("1"), nullptr);
  EXPECT_EQ(cap.count("加载银行信息配置文件失败", "sys"), 1);
  // The count above has shown one matching line, so the level check can't pass for want of lines.
  for (const sxl::Line& l : cap.lines()) {
    if (l.text.find("加载银行信息配置文件失败") != std::string::npos) {
      EXPECT_EQ(l.level, 3);
    }
  }
}

TEST_F(TradeCfg, DuplicateIdsAndKeptAttributes) {
  WriteFile("Setting/FrameCfg/bank_info.xml",
            "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n"
            "<bank id=\"7\" name=\"first\" ICON=\"a.png\" zone=\"n\"/>\r\n"
            "<bank id=\"7\" name=\"second\" icon=\"b.png\" zone=\"s\" rank=\"2\"/>\r\n"
            "<bank id=\"8\" name=\"other\"/>\r\n");
  sxl::Capture cap;
  banks.Load();
  // Both records with id 7 share one place and the later one takes it.
  EXPECT_EQ(banks.GetCount(), 2);
  const CBankInfoCfg* b = banks.FindBank("7");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->get_name(), "second");
  EXPECT_EQ(b->GetIcon(), "b.png");
  EXPECT_EQ(cap.count("发现重复ID"), 1);

  pugi::xml_document doc;
  pugi::xml_node node = doc.append_child("bank");
  const_cast<CBankInfoCfg*>(b)->StructToXml(node);
  std::string attrs;
  for (pugi::xml_attribute a : node.attributes()) attrs += std::string(a.name()) + "=" + a.value() + ";";
  // Attributes outside id, name and icon are written back after them, and nothing is left of the
  // first record's ICON or zone.
  EXPECT_EQ(attrs, "id=7;name=second;icon=b.png;zone=s;rank=2;");
}

}  // namespace
