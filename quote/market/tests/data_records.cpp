// Quote configuration records: integer lists, old trading times and contract-code extensions.
#include <QuoteCfgBase.h>
#include <XmlCfgBase.h>
#include <gtest/gtest.h>
#include <plat/paths.h>

#include <fstream>

namespace {

template <class T>
struct Loaded {
  ZYNS::CMapArray<int, T*, int, T> list;
  explicit Loaded(const std::string& xml) {
    char tmpl[] = "/tmp/zyqcfg.XXXXXX";
    int fd = mkstemp(tmpl);
    close(fd);
    std::ofstream(tmpl, std::ios::binary) << xml;
    EXPECT_EQ(ZYNS::LoadCfg(CString(plat::to_windows_path(tmpl).c_str()), list), 0);
    unlink(tmpl);
  }
  ~Loaded() { ZYNS::ClearCfg(list); }
};

}  // namespace

TEST(QuoteRecords, IntegerListsCutAndJoin) {
  struct Case {
    const char* text;
    std::vector<int> list;
    const char* written;
  } cases[] = {{"1,,3,", {1, 3}, "1,3"}, {"", {}, ""}, {"5", {5}, "5"}, {",7", {7}, "7"}, {"x,2", {0, 2}, "0,2"}};
  for (auto& c : cases) {
    EXPECT_EQ(ParseIntList(c.text), c.list) << c.text;
    EXPECT_EQ(FormatIntList(ParseIntList(c.text)), c.written) << c.text;
  }
  EXPECT_EQ(CutText("a;;b;", ";"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(CutText("a", "").empty());
}

TEST(QuoteRecords, OpenCloseTimes) {
  struct Case {
    const char* text;
    std::vector<std::pair<int, int>> set;  // segments from 0; the rest must be -1/-1
  } cases[] = {
      {"570,690;780,900", {{570, 690}, {780, 900}}},
      {"570,690;;780,900", {{570, 690}, {-1, -1}, {780, 900}}},
      {"570;780,900", {{-1, -1}, {780, 900}}},
      {"1,2;3,4;5,6;7,8;9,10;11,12;13,14;15,16;17,18;19,20;21,22;23,24",
       {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}, {13, 14}, {15, 16}, {17, 18}, {19, 20}, {21, 22}}},
      {"", {}},
  };
  for (auto& c : cases) {
    old_market_trade_time_cfg_info r;
    r.SetOpenCloseTimes(c.text);
    for (int i = 0; i < 11; ++i) {
      std::pair<int, int> want = i < (int)c.set.size() ? c.set[i] : std::make_pair(-1, -1);
      EXPECT_EQ(std::make_pair((int)r.times[i][0], (int)r.times[i][1]), want) << c.text << " segment " << i;
    }
  }
  Loaded<old_market_trade_time_cfg_info> l(
      "<a id=\"24832\" date=\"20250101\" total_time=\"225\" open_close_times=\"540,690;810,885\" x=\"1\"/>");
  old_market_trade_time_cfg_info* r = l.list.Find(0x6100);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->date, 20250101u);
  EXPECT_EQ(r->total_time, 225);
  EXPECT_EQ(r->times[1][1], 885);
  EXPECT_EQ(r->GetAttrib("x", ""), "1");
}

TEST(QuoteRecords, ExtensionItemsAndDecimals) {
  Loaded<quote_stock_exten_cfg_info> l(
      "<m id=\"24832\" decimal=\"2\">"
      "<i code=\"AU9999\" child_type=\"1\" decimal=\"-1\"/>"
      "<i code=\"AUTD\" new_code=\"AU(T+D)\" child_type=\"3\" decimal=\"3\" vol_invalid=\"1\"/>"
      "<i code=\"AG9999\" child_type=\"1\"/><i code=\"AG9999\" child_type=\"2\" price_region=\"5\"/>"
      "</m>"
      "<m id=\"33024\">text<i code=\"USDCNY\"/></m>");
  quote_stock_exten_cfg_info* au = l.list.Find(0x6100);
  ASSERT_NE(au, nullptr);
  EXPECT_EQ(au->GetItems().size(), 3u);
  EXPECT_EQ(au->FindItem("AG9999")->child_type, 2);  // the later item of one code
  EXPECT_TRUE(au->FindItem("AG9999")->price_region);
  EXPECT_EQ(au->FindItem("AU9999")->GetShowCode(), "AU9999");
  EXPECT_EQ(au->FindItem("AUTD")->GetShowCode(), "AU(T+D)");
  EXPECT_TRUE(au->FindItem("AUTD")->vol_invalid);
  EXPECT_EQ(au->FindItem("autd"), nullptr);
  EXPECT_EQ(au->GetDecimal("AUTD"), 3);
  EXPECT_EQ(au->GetDecimal("AU9999"), 2);  // the item's -1 falls back to the market's
  EXPECT_EQ(au->GetDecimal("XX"), 2);
  quote_stock_exten_cfg_info* fx = l.list.Find(0x8100);
  ASSERT_NE(fx, nullptr);
  // a text node as first child ends the children (comments are not kept by the parse)
  EXPECT_TRUE(fx->GetItems().empty());
  EXPECT_EQ(fx->GetDecimal("USDCNY"), -1);
  au->Clear();
  EXPECT_EQ(au->decimal, -1);
  EXPECT_EQ(au->FindItem("AUTD"), nullptr);
}

TEST(QuoteRecords, DuplicateIdTakesTheSecondRecordsItems) {
  Loaded<quote_stock_exten_cfg_info> l(
      "<m id=\"24832\" decimal=\"1\"><i code=\"A\"/></m><m id=\"25344\"/><m id=\"24832\" decimal=\"4\"><i code=\"B\"/></m>");
  ASSERT_EQ(l.list.GetCount(), 2);
  quote_stock_exten_cfg_info* r = l.list.GetAt(0);
  EXPECT_EQ(r->get_id(), 0x6100);
  EXPECT_EQ(r->decimal, 4);
  EXPECT_EQ(r->FindItem("A"), nullptr);
  ASSERT_NE(r->FindItem("B"), nullptr);  // the passed-over item outlives the freed duplicate
  EXPECT_EQ(r->FindItem("B")->code, "B");
}
