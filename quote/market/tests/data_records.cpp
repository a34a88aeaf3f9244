// Quote configuration records: integer lists, old trading times and contract-code extensions.
#include <QuoteCfgBase.h>
#include <XmlCfgBase.h>
#include <gtest/gtest.h>
#include <plat/paths.h>

#include <fstream>
#include <sstream>

namespace {

// Loads records from XML text through a real file, as LoadCfg takes a path, and owns them until
// the end of the test. Records found in list must not be used after this object is gone.
template <class T>
struct Loaded {
  ZYNS::CMapArray<int, T*, int, T> list;
  explicit Loaded(const std::string& xml) {
    char tmpl[] = "/tmp/zyqcfg.XXXXXX";
    // mkstemp fills in the unique name and creates the file; only the name is needed, so the
    // descriptor is closed and the file is opened again by name.
    int fd = mkstemp(tmpl);
    close(fd);
    std::ofstream(tmpl, std::ios::binary) << xml;
    // EXPECT and not ASSERT, because a fatal assertion returns from its function in a way a
    // constructor does not allow.
    EXPECT_EQ(ZYNS::LoadCfg(CString(plat::to_windows_path(tmpl).c_str()), list), 0);
    // The records are in memory by now, so the file can go at once.
    unlink(tmpl);
  }
  ~Loaded() { ZYNS::ClearCfg(list); }
};

}  // namespace

// Empty pieces are skipped and text that is no number reads as 0, so writing a list back gives a
// tidied form: "1,,3," becomes "1,3".
TEST(QuoteRecords, IntegerListsCutAndJoin) {
  struct Case {
    const char* text;
    std::vector<int> list;
    const char* written;
  } cases[] = {{"1,,3,", {1, 3}, "1,3"}, {"", {}, ""}, {"5", {5}, "5"}, {",7", {7}, "7"}, {"x,2", {0, 2}, "0,2"}};
  for (auto& c : cases) {
    EXPECT_EQ(ZYNS::CListCfgBase::ReadIntList(c.text), c.list) << c.text;
    EXPECT_EQ(ZYNS::CListCfgBase::WriteIntList(ZYNS::CListCfgBase::ReadIntList(c.text)), c.written) << c.text;
  }
  // Unlike the integer lists, CutText keeps an empty piece between separators; only the one after
  // the last separator is dropped.
  EXPECT_EQ(CutText("a;;b;", ";"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(CutText("a", "").empty());
}

// An empty or incomplete pair still uses up its segment: in "570;780,900" the second pair lands in
// segment 1 and segment 0 stays -1/-1. There is room for eleven segments, so the twelfth pair is
// ignored.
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
    // Checks all eleven segments, so a value written past the expected ones is noticed too.
    for (int i = 0; i < 11; ++i) {
      std::pair<int, int> want = i < (int)c.set.size() ? c.set[i] : std::make_pair(-1, -1);
      EXPECT_EQ(std::make_pair((int)r.times[i][0], (int)r.times[i][1]), want) << c.text << " segment " << i;
    }
  }
  Loaded<old_market_trade_time_cfg_info> l(
      "<a id=\"24832\" date=\"20250101\" total_time=\"225\" open_close_times=\"540,690;810,885\" x=\"1\"/>");
  // 0x6100 is the id 24832 of the text.
  old_market_trade_time_cfg_info* r = l.list.Find(0x6100);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->date, 20250101u);
  EXPECT_EQ(r->total_time, 225);
  EXPECT_EQ(r->times[1][1], 885);
  EXPECT_EQ(r->GetAttrib("x", ""), "1");
}

// GetDecimal asks the item first, then the market: AUTD has its own 3, AU9999 with -1 and the
// unknown XX both get the market's 2. Without either the result is -1.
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
  // Four elements but three items, as the two AG9999 share one entry.
  EXPECT_EQ(au->GetItems().size(), 3u);
  EXPECT_EQ(au->FindItem("AG9999")->child_type, 2);  // the later item of one code
  EXPECT_TRUE(au->FindItem("AG9999")->price_region);
  EXPECT_EQ(au->FindItem("AU9999")->GetShowCode(), "AU9999");
  EXPECT_EQ(au->FindItem("AUTD")->GetShowCode(), "AU(T+D)");
  EXPECT_TRUE(au->FindItem("AUTD")->vol_invalid);
  // Codes are matched with regard to case.
  EXPECT_EQ(au->FindItem("autd"), nullptr);
  EXPECT_EQ(au->GetDecimal("AUTD"), 3);
  EXPECT_EQ(au->GetDecimal("AU9999"), 2);  // the item's -1 falls back to the market's
  EXPECT_EQ(au->GetDecimal("XX"), 2);
  quote_stock_exten_cfg_info* fx = l.list.Find(0x8100);
  ASSERT_NE(fx, nullptr);
  // a text node as first child ends the children (comments are not kept by the parse)
  EXPECT_TRUE(fx->GetItems().empty());
  // The item was never read and the market has no decimal of its own, so neither source has a
  // value.
  EXPECT_EQ(fx->GetDecimal("USDCNY"), -1);
  au->Clear();
  EXPECT_EQ(au->decimal, -1);
  EXPECT_EQ(au->FindItem("AUTD"), nullptr);
}

// The repeated id does not add a record: the one at index 0 keeps its place and takes the later
// decimal and items. Items are replaced and not merged, so A is gone.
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

// Five elements give four contracts, because the second A is dropped. This is the reverse of the
// extension items, where the later one of a code wins.
TEST(QuoteRecords, MarketContractsKeepTheFirstOfACodeAndMove) {
  Loaded<market_cfg_info> l(
      "<market id=\"24832\" name=\"黄金\" list_id=\"0\" tab=\"1\"><item id=\"3\" name=\"a\" code=\"A\" market=\"24832\" k=\"v\"/>"
      "<item code=\"B\" market=\"24832\"/><item code=\"A\" name=\"dup\"/><item code=\"C\"/><item code=\"D\"/></market>"
      "<market id=\"-1\" name=\"自选\">text<item code=\"X\"/></market>");
  market_cfg_info* m = l.list.Find(0x6100);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetMarketId(), 0x6100);
  EXPECT_EQ(m->list_id, 0);
  ASSERT_EQ(m->GetStockCount(), 4);
  EXPECT_EQ(m->FindStock("A")->get_name(), "a");
  EXPECT_EQ(m->FindStock("B")->get_id(), 0);
  EXPECT_EQ(m->GetStockAt(-1), nullptr);
  EXPECT_EQ(m->GetStockAt(4), nullptr);
  // A text node as first child hides the contracts here as well.
  EXPECT_EQ(l.list.Find(-1)->GetStockCount(), 0);
  EXPECT_EQ(l.list.Find(-1)->list_id, -1);

  auto order = [&] {
    std::string s;
    for (int i = 0; i < m->GetStockCount(); ++i) s += m->GetStockAt(i)->code;
    return s;
  };
  // The moves build on each other, starting from ABCD. A contract takes the index its target had:
  // A moved to C goes from 0 to 2 and gives BCAD, so it ends up behind the target when moving down
  // and before it when moving up. Moving onto itself succeeds without a change, and an unknown
  // code on either side is refused.
  struct Move {
    const char *code, *target, *expect;
    bool ok;
  } moves[] = {{"A", "C", "BCAD", true}, {"A", "B", "ABCD", true},  {"D", "B", "ADBC", true},
               {"B", "B", "ADBC", true}, {"Z", "B", "ADBC", false}, {"A", "Z", "ADBC", false}};
  for (auto& mv : moves) {
    EXPECT_EQ(m->MoveStock(mv.code, mv.target), mv.ok) << mv.code << mv.target;
    EXPECT_EQ(order(), mv.expect) << mv.code << mv.target;
  }
  EXPECT_FALSE(m->RemoveStock("Z"));
  EXPECT_TRUE(m->RemoveStock("D"));
  EXPECT_EQ(order(), "ABC");
  stock_cfg_info extra;
  extra.code = "E";
  extra.market = 0x6300;
  EXPECT_TRUE(m->AddStock(extra));
  // Refused because the code E is already present, by the same rule as in loading.
  EXPECT_FALSE(m->AddStock(extra));
  EXPECT_EQ(m->FindStock("E")->market, 0x6300);

  // written back: typed attributes, the kept ones after them, one child a contract
  pugi::xml_document doc;
  // The node is added without a name; StructToXml gives it the element name.
  pugi::xml_node n = doc.append_child(pugi::node_element);
  m->StructToXml(n);
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  // A missing id or market is written as 0, as for C, but a missing name is left out. The market
  // of E shows 25344, which is 0x6300.
  EXPECT_EQ(out.str(),
            "<market id=\"24832\" name=\"黄金\" list_id=\"0\" tab=\"1\"><item id=\"3\" name=\"a\" code=\"A\" market=\"24832\" "
            "k=\"v\"/><item id=\"0\" code=\"B\" market=\"24832\"/><item id=\"0\" code=\"C\" market=\"0\"/><item id=\"0\" "
            "code=\"E\" market=\"25344\"/></market>");
}

TEST(QuoteRecords, IndexBarMultiLevelAndCardLayouts) {
  Loaded<zhi_shu_cfg_info> z("<z code=\"XAU\" market=\"25344\"/><z code=\"AU9999\" market=\"24832\" name=\"金\"/>");
  // Records without an id all get -1 and so count as duplicates of each other.
  ASSERT_EQ(z.list.GetCount(), 1);  // both id -1: one record with the second's values
  EXPECT_EQ(z.list.GetAt(0)->code, "AU9999");
  EXPECT_EQ(z.list.GetAt(0)->market, 0x6100);

  Loaded<multi_quote_list_cfg_info> m(
      "<list id=\"0\" width=\"40,,60\"><item name=\"卖\" field=\"1,2\"/><item name=\"卖\" field=\"1,2\"/></list>");
  multi_quote_list_cfg_info* ml = m.list.Find(0);
  ASSERT_NE(ml, nullptr);
  EXPECT_EQ(ml->width, (std::vector<int>{40, 60}));
  ASSERT_EQ(ml->GetItemCount(), 2);  // duplicates allowed
  EXPECT_EQ(ml->GetItemAt(1)->field, (std::vector<int>{1, 2}));
  EXPECT_EQ(ml->GetItemAt(2), nullptr);

  Loaded<card_quote_list_cfg_info> c("<list id=\"2\" width=\"80\" field=\"8,23,\"/>");
  card_quote_list_cfg_info* cl = c.list.Find(2);
  ASSERT_NE(cl, nullptr);
  // No col in the text, so the default 1 applies, and it is written out below although the input
  // lacked it.
  EXPECT_EQ(cl->col, 1);
  EXPECT_EQ(cl->field, (std::vector<int>{8, 23}));
  pugi::xml_document doc;
  pugi::xml_node n = doc.append_child(pugi::node_element);
  cl->StructToXml(n);
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  EXPECT_EQ(out.str(), "<list id=\"2\" col=\"1\" width=\"80\" field=\"8,23\"/>");
}

namespace {
// Gives a record as one line of XML without declaration or indentation, so that it can be compared
// with a plain string.
template <class T>
std::string written(T* rec) {
  pugi::xml_document doc;
  pugi::xml_node n = doc.append_child(pugi::node_element);
  rec->StructToXml(n);
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  return out.str();
}
}  // namespace

// The inputs are already in the written form, with the known attributes first and in their fixed
// order, so input and output must be identical. The unknown z and a are out of alphabetical order
// to show that they are kept in the order read.
TEST(QuoteRecords, WrittenRecordsRoundTripWithUnknownAttributesInOrder) {
  const std::string multi =
      "<list id=\"0\" name=\"五档\" width=\"40,60\" z=\"1\" a=\"2\"><item id=\"-1\" name=\"卖\" field=\"1,2\"/>"
      "<item id=\"-1\" name=\"买\" field=\"3\"/></list>";
  Loaded<multi_quote_list_cfg_info> m(multi);
  EXPECT_EQ(written(m.list.GetAt(0)), multi);
  const std::string card = "<list id=\"1\" col=\"2\" width=\"60,80\" field=\"8,23,24\" extra=\"x\"/>";
  Loaded<card_quote_list_cfg_info> c(card);
  EXPECT_EQ(written(c.list.GetAt(0)), card);
  const std::string market =
      "<market id=\"25344\" name=\"国际金\" list_id=\"1\" q=\"w\"><item id=\"0\" code=\"XAU\" market=\"25344\" u=\"v\"/></market>";
  Loaded<market_cfg_info> mk(market);
  EXPECT_EQ(written(mk.list.GetAt(0)), market);
}
