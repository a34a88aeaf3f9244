// Quote fields, column lists and tick lists of the quote configuration manager.
#include <MarketData.h>
#include <QuoteCfgMgr.h>
#include <scribex.h>

#include "comm_util.h"
#include "own_window.h"

using namespace qtest;

namespace {

// Set only while a test expects a message box. A timer callback has no argument for test data, so
// the vector is reached through this pointer, and null makes the callback do nothing.
std::vector<std::string>* g_boxTexts = nullptr;
// Runs as a thread timer from the box's own message loop, while the call that opened the box is
// still blocked. Ticks before the box is shown find no window and return.
void CALLBACK close_box(HWND, UINT, UINT_PTR, DWORD) {
  HWND box = g_boxTexts ? zytest::own_window("#32770", "提示") : nullptr;
  if (!box) return;
  char text[512] = {};
  // 0xFFFF is the control id of the text in a system message box.
  GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
  g_boxTexts->push_back(text);
  // Posted, not sent, so this callback returns before the box closes. Posted messages are handled
  // ahead of timer messages, so the same box is not recorded by a further tick.
  PostMessageA(box, WM_COMMAND, IDOK, 0);
}

class QuoteCfgLists : public QuoteFolder {
 protected:
  // Valid only after SetUp has made dir. Tests write their files first and call Init afterwards,
  // so that the manager reads the changed versions.
  fs::path Cfg(const char* name) { return dir / "Setting" / "QuoteCfg" / name; }
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // next call reads it.
  void Write(const char* name, const std::string& text) { std::ofstream(Cfg(name), std::ios::binary) << text; }
  // Binary, so that whole files can be compared byte for byte. A file that cannot be opened gives
  // an empty string.
  std::string Read(const char* name) {
    std::ifstream in(Cfg(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The manager outlives a single test, so its records are released here; otherwise the next test
  // would start with the lists of this one.
  void TearDown() override {
    GetQuoteCfgMgr()->Release();
    QuoteFolder::TearDown();
  }
  CQuoteCfgMgr* cfg = GetQuoteCfgMgr();
};

// Fifteen list attributes come first, with width last at index 14, then the three field ones, then
// the unknown k: 15 + 3 + 1 = 19. TYPE is read without regard to case and written as type.
TEST(QuoteCfgListRecords, FieldAddsCalculatorAndFormsAfterTheListAttributes) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string("<field id='8' k='v' TYPE='0' value_type='2' null_type='1' width='70' col_type='1'/>"));
  quote_field_cfg_info f;
  f.XmlToStruct(doc.document_element());
  EXPECT_EQ(f.type, 0);
  EXPECT_EQ(f.value_type, 2);
  EXPECT_EQ(f.null_type, 1);
  EXPECT_EQ(f.width, 70);
  EXPECT_TRUE(f.style.is_fixed());
  pugi::xml_document out;
  pugi::xml_node n = out.append_child(pugi::node_element);
  f.StructToXml(n);
  std::vector<std::string> names;
  for (auto a = n.first_attribute(); a; a = a.next_attribute()) names.push_back(a.name());
  ASSERT_EQ(names.size(), 19u);
  EXPECT_EQ(names[14], "width");
  EXPECT_EQ(std::vector<std::string>(names.begin() + 15, names.end()),
            (std::vector<std::string>{"type", "value_type", "null_type", "k"}));
  // The defaults differ from the three values parsed above, so those checks cannot pass on an
  // attribute that was ignored.
  quote_field_cfg_info d;
  EXPECT_EQ(d.type, -1);
  EXPECT_EQ(d.value_type, 1);
  EXPECT_EQ(d.null_type, 0);
}

// With no user_field.xml, Init reads sys_field.xml and logs the fallback. After Save the system
// file is removed, so the second Init can succeed only from the saved user file.
TEST_F(QuoteCfgLists, FieldsFallBackToSysFieldAndAreSavedToUserField) {
  Write("sys_field.xml", "<field id=\"8\" name=\"p\" type=\"0\"/><field id=\"23\"/>");
  sxl::Capture cap;
  ASSERT_TRUE(cfg->Init());
  EXPECT_EQ(cap.count("加载用户行情字段配置文件失败, 加载系统列表字段配置", "sys"), 1);
  ASSERT_NE(cfg->GetFieldCfg(8), nullptr);
  EXPECT_EQ(cfg->GetFieldCfg(8)->type, 0);
  EXPECT_NE(cfg->GetFieldCfg(23), nullptr);
  EXPECT_EQ(cfg->GetFieldCfg(24), nullptr);
  // Loading through the fallback writes nothing; the user file appears only with Save.
  EXPECT_FALSE(fs::exists(Cfg("user_field.xml")));
  cfg->Save();
  cfg->Release();
  fs::remove(Cfg("sys_field.xml"));
  sxl::Capture again;
  ASSERT_TRUE(cfg->Init());
  EXPECT_EQ(again.count("加载用户行情字段配置文件失败, 加载系统列表字段配置", "sys"), 0);
  ASSERT_NE(cfg->GetFieldCfg(8), nullptr);
  EXPECT_EQ(cfg->GetFieldCfg(8)->get_name(), "p");
}

TEST_F(QuoteCfgLists, NoFieldFileFailsStart) {
  fs::remove(Cfg("sys_field.xml"));
  std::vector<std::string> texts;
  g_boxTexts = &texts;
  // The timer must run before Init, because Init does not return until its message box is closed.
  UINT_PTR t = SetTimer(nullptr, 0, 10, close_box);
  EXPECT_FALSE(cfg->Init());
  KillTimer(nullptr, t);
  // texts is a local of this test, so the global pointer must not outlive it.
  g_boxTexts = nullptr;
  EXPECT_EQ(texts, (std::vector<std::string>{"加载系统行情字段配置文件失败"}));
  EXPECT_EQ(cfg->GetListCfg(0), nullptr);  // the steps after it did not run
  EXPECT_FALSE(fs::exists(Cfg("user_list.xml")));
}

// Unlike the field file, a missing user_list.xml is written by Init itself, without a Save. Both
// default lists hold field 0, the one field the fixture's sys_field.xml defines.
TEST_F(QuoteCfgLists, MissingUserListGivesTheDefaultListsAndWritesThem) {
  sxl::Capture cap;
  ASSERT_TRUE(cfg->Init());
  EXPECT_EQ(cap.count("加载用户行情列表配置文件失败, 初始化默认列表配置", "sys"), 1);
  const char* names[] = {"黄金", "外汇"};
  for (int id = 0; id < 2; ++id) {
    quote_list_cfg_info* l = cfg->GetListCfg(id);
    ASSERT_NE(l, nullptr) << id;
    EXPECT_EQ(l->get_name(), names[id]);
    EXPECT_EQ(l->field_ids, (std::vector<int>{0}));
    EXPECT_TRUE(l->widths.empty());
  }
  EXPECT_EQ(cfg->GetListCfg(2), nullptr);
  EXPECT_EQ(Read("user_list.xml"),
            "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<list id=\"0\" name=\"黄金\" field=\"0\" width=\"\" />\n"
            "<list id=\"1\" name=\"外汇\" field=\"0\" width=\"\" />\n");
}

TEST_F(QuoteCfgLists, DefaultListsThatCannotBeWrittenFailStart) {
  // The folder makes both steps fail: the list cannot be read, which leads to the defaults, and
  // these cannot be saved under that name.
  fs::create_directories(Cfg("user_list.xml") / "blocked");  // a folder in the file's place
  sxl::Capture cap;
  EXPECT_FALSE(cfg->Init());
  EXPECT_EQ(cap.count("初始化默认列表配置失败", "sys"), 1);
  EXPECT_EQ(cfg->GetMarketCfg(-1), nullptr);  // market files not reached
}

// Kind 0 is the short list and kind 1 the long one; other kinds give null, as does an unknown list
// id.
TEST_F(QuoteCfgLists, TickListsByKindAndMissingTickFilesFailStart) {
  ASSERT_TRUE(cfg->Init());
  ASSERT_NE(cfg->GetTickListCfg(0, 0), nullptr);
  EXPECT_EQ(cfg->GetTickListCfg(0, 0)->field_ids, (std::vector<int>{20003, 20004}));
  EXPECT_EQ(cfg->GetTickListCfg(1, 0)->field_ids, (std::vector<int>{20003, 20004, 20005}));
  EXPECT_EQ(cfg->GetTickListCfg(0, 1), nullptr);
  for (int kind : {-1, 2}) EXPECT_EQ(cfg->GetTickListCfg(kind, 0), nullptr) << kind;
  struct Case {
    const char* file;
    const char* line;
  } cases[] = {{"tick_qt_short_list.xml", "加载分笔行情短列表配置文件失败"},
               {"tick_qt_long_list.xml", "加载分笔行情长列表配置文件失败"}};
  for (const Case& c : cases) {
    // Drops what the previous Init loaded, so that the lists found below come from the Init that
    // fails.
    cfg->Release();
    fs::rename(Cfg(c.file), Cfg("away"));
    sxl::Capture cap;
    EXPECT_FALSE(cfg->Init()) << c.file;
    EXPECT_EQ(cap.count(c.line, "sys"), 1) << c.file;
    EXPECT_NE(cfg->GetCardListCfg(0), nullptr) << c.file;  // loaded before the failure
    // Put back so that the next case fails on its own file and not on this one.
    fs::rename(Cfg("away"), Cfg(c.file));
  }
}

TEST_F(QuoteCfgLists, AddListCfgCreatesOrOverwritesAndSaveWritesTheLists) {
  Write("user_list.xml", "<list id=\"3\" field=\"1,2\" width=\"5,6\" keep=\"k\"/>");
  ASSERT_TRUE(cfg->Init());
  quote_list_cfg_info* three = cfg->GetListCfg(3);
  ASSERT_NE(three, nullptr);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string("<lst id=\"3\" name=\"n\" field=\"7\" x=\"y\"/>"));
  quote_list_cfg_info rec;
  rec.XmlToStruct(doc.document_element());
  // The pointer stays valid because the stored record is overwritten in place. Nothing is merged:
  // the widths 5,6 and the attribute keep are gone, as the new record has neither.
  EXPECT_EQ(cfg->AddListCfg(rec), three);  // same record, every value taken over
  EXPECT_EQ(three->field_ids, (std::vector<int>{7}));
  EXPECT_TRUE(three->widths.empty());
  EXPECT_EQ(three->GetAttrib("keep", "-"), "-");
  pugi::xml_document doc2;
  ASSERT_TRUE(doc2.load_string("<list id=\"9\" field=\"1\"/>"));
  quote_list_cfg_info nine;
  nine.XmlToStruct(doc2.document_element());
  ASSERT_NE(cfg->AddListCfg(nine), nullptr);
  cfg->GetListCfg(9)->SetColOrder(0, 0);
  cfg->Save();
  // The element name lst is taken over with the record. List 9 was given no name, so none is
  // written, while an empty width is.
  EXPECT_EQ(Read("user_list.xml"),
            "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<lst id=\"3\" name=\"n\" field=\"7\" width=\"\" x=\"y\" />\n"
            "<list id=\"9\" field=\"1\" width=\"\" />\n");
  EXPECT_TRUE(fs::exists(Cfg("user_field.xml")));
}

// user_list.xml exists, so Init makes no default lists and list 0 stays absent. The merge must
// then leave both the loaded contracts and the file as they were.
TEST_F(QuoteCfgLists, MarketMergeIsRefusedWithoutListZero) {
  Write("user_list.xml", "<list id=\"1\" field=\"0\"/>");
  Write("market.xml", "<market id=\"24832\" list_id=\"0\"><item code=\"OLD\" market=\"24832\"/></market>");
  const std::string before = Read("market.xml");
  ASSERT_TRUE(cfg->Init());
  sxl::Capture cap;
  EXPECT_FALSE(cfg->UpdateMarketCfg());
  EXPECT_EQ(cap.count("根据市场数据自动更新市场配置失败, 默认'黄金'列表配置丢失", "sys"), 1);
  EXPECT_EQ(cfg->GetMarketCfg(24832)->GetStockCount(), 1);
  EXPECT_EQ(Read("market.xml"), before);
}

}  // namespace
