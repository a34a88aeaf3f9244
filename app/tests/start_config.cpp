// Quote-server list and Other.xml: reading, writing back, choosing a server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "AppCfg.h"
#include "scribex.h"
#include "temp_dir.h"

namespace {

class AppCfgFiles : public ::testing::Test {
 protected:
  void SetUp() override { dir = zytest::make_temp_dir("app_cfg"); }
  void TearDown() override { zytest::remove_temp_dir(dir); }
  std::string Folder() const { return dir.string() + "/"; }
  void Write(const char* name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
  }
  std::string Read(const char* name) {
    std::ifstream in(dir / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::filesystem::path dir;
};

const char kOther[] = "<item id=\"0\" svr_addr=\"https://x/\" timeout=\"20\"/>\n";

TEST_F(AppCfgFiles, RoundTripKeepsAttributesInOrderAndSavesSelAsMinusOne) {
  Write("quote_server.xml",
        "<?xml version=\"1.0\"?>\n"
        "<List ID=\"0\" Name=\"q\" extra=\"1\" SEL=\"2\" Auto_Swith=\"1\" tail=\"t\">\n"
        "  <server id=\"2\" name=\"a\" Addr=\"10.0.0.1\" PORT=\"7001\" zone=\"n\" w=\"3\"/>\n"
        "  <!-- the second server follows a comment -->\n"
        "  <server id=\"5\" name=\"b\" addr=\"10.0.0.2\" port=\"x\"/>\n"
        "  <server id=\"2\" name=\"dup\" addr=\"10.0.0.3\" port=\"1\"/>\n"
        "</List>\n");
  Write("Other.xml", kOther);
  CAppCfgMgr mgr;
  ASSERT_TRUE(mgr.Load(Folder()));
  CServerCfg* list = mgr.GetServerCfg();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetSel(), 2);
  EXPECT_TRUE(list->IsAutoSwitch());
  ASSERT_EQ(list->GetCount(), 2);  // the comment hides nothing; the repeated id keeps the first
  EXPECT_EQ(list->GetServerAt(0)->GetAddr(), "10.0.0.1");
  EXPECT_EQ(list->GetServerAt(0)->GetPort(), 7001);
  EXPECT_EQ(list->GetServerAt(1)->GetPort(), 0);  // no number
  EXPECT_EQ(list->GetServerById(2)->get_name(), "a");
  ASSERT_NE(mgr.GetOtherCfg(0), nullptr);
  EXPECT_EQ(mgr.GetOtherCfg(0)->GetAttrib("svr_addr", ""), "https://x/");
  EXPECT_EQ(mgr.GetOtherCfg(1), nullptr);

  ASSERT_TRUE(mgr.Save());
  const std::string saved = Read("quote_server.xml");
  EXPECT_NE(saved.find("<List id=\"0\" name=\"q\" sel=\"-1\" auto_swith=\"1\" extra=\"1\" tail=\"t\">"),
            std::string::npos)
      << saved;
  EXPECT_NE(saved.find("<server id=\"2\" name=\"a\" addr=\"10.0.0.1\" port=\"7001\" zone=\"n\" w=\"3\""),
            std::string::npos)
      << saved;
  EXPECT_NE(saved.find("<server id=\"5\" name=\"b\" addr=\"10.0.0.2\" port=\"0\""), std::string::npos) << saved;
  EXPECT_EQ(saved.find("dup"), std::string::npos);
  EXPECT_EQ(Read("Other.xml"), kOther);  // never written

  CAppCfgMgr again;
  ASSERT_TRUE(again.Load(Folder()));
  EXPECT_EQ(again.GetServerCfg()->GetSel(), -1);
  EXPECT_EQ(again.GetServerCfg()->GetCount(), 2);
}

TEST_F(AppCfgFiles, AutoSwitchZeroIsWrittenAsZero) {
  Write("quote_server.xml", "<list id=\"0\" sel=\"0\" auto_swith=\"0\"><server id=\"0\" addr=\"h\" port=\"1\"/></list>");
  Write("Other.xml", kOther);
  CAppCfgMgr mgr;
  ASSERT_TRUE(mgr.Load(Folder()));
  EXPECT_FALSE(mgr.GetServerCfg()->IsAutoSwitch());
  ASSERT_TRUE(mgr.Save());
  EXPECT_NE(Read("quote_server.xml").find("sel=\"-1\" auto_swith=\"0\""), std::string::npos);
}

TEST_F(AppCfgFiles, MissingFilesAreLoggedAndLeaveTheListsEmpty) {
  {
    sxl::Capture cap;
    CAppCfgMgr mgr;
    Write("Other.xml", kOther);
    EXPECT_FALSE(mgr.Load(Folder()));
    EXPECT_EQ(cap.count("加载服务配置失败," + Folder() + "quote_server.xml", "sys"), 1);
    EXPECT_EQ(mgr.GetServerCfg(), nullptr);
    EXPECT_EQ(mgr.GetOtherCfg(0), nullptr);  // Other.xml not read
  }
  {
    sxl::Capture cap;
    Write("quote_server.xml", "<list id=\"0\"><server id=\"0\" addr=\"h\" port=\"1\"/></list>");
    std::filesystem::remove(dir / "Other.xml");
    CAppCfgMgr mgr;
    EXPECT_FALSE(mgr.Load(Folder()));
    EXPECT_EQ(cap.count("加载其它配置失败," + Folder() + "Other.xml", "sys"), 1);
    ASSERT_NE(mgr.GetServerCfg(), nullptr);
    EXPECT_EQ(mgr.GetServerCfg()->GetCount(), 1);
  }
  {
    sxl::Capture cap;
    Write("quote_server.xml", "<list id=\"0\"><server");
    CAppCfgMgr mgr;
    EXPECT_FALSE(mgr.Load(Folder()));
    EXPECT_EQ(cap.count("加载服务配置失败", "sys"), 1);
  }
}

// A list of n servers with ids 10, 11, ...
CServerCfg* MakeList(int n, int sel, bool rotate) {
  std::string xml = "<list id=\"0\" sel=\"" + std::to_string(sel) + "\" auto_swith=\"" + (rotate ? "1" : "0") + "\">";
  for (int i = 0; i < n; ++i) xml += "<s id=\"" + std::to_string(10 + i) + "\" addr=\"h\" port=\"1\"/>";
  xml += "</list>";
  pugi::xml_document doc;
  doc.load_string(xml.c_str());
  CServerCfg* list = CServerCfg::New();
  list->XmlToStruct(doc.document_element());
  return list;
}

TEST(ServerChoice, Table) {
  struct Case {
    const char* name;
    int count, sel;
    bool rotate;
    std::vector<int> next;  // the ids NextServer gives in turn (-1: null)
  };
  const Case cases[] = {
      {"no rotation gives the chosen", 3, 11, false, {11, 11}},
      {"rotation from the second", 3, 11, true, {12, 10, 11}},
      {"one server gives itself", 1, 10, true, {10, 10}},
      {"chosen id not listed", 3, 99, true, {-1}},
      {"chosen id not listed, no rotation", 3, 99, false, {-1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CServerCfg> list(MakeList(c.count, c.sel, c.rotate));
    for (int want : c.next) {
      CServerInfo* s = list->NextServer();
      EXPECT_EQ(s ? s->get_id() : -1, want);
    }
  }
}

TEST(ServerChoice, SelAndRandom) {
  std::unique_ptr<CServerCfg> empty(MakeList(0, 0, true));
  EXPECT_EQ(empty->RandomServer(), nullptr);
  EXPECT_EQ(empty->GetServerAt(0), nullptr);

  std::unique_ptr<CServerCfg> list(MakeList(3, 11, false));
  for (int bad : {-1, 3, 100}) {
    list->SetSel(bad);
    EXPECT_EQ(list->GetSel(), 11) << bad;
  }
  list->SetSel(2);
  EXPECT_EQ(list->GetSel(), 12);
  EXPECT_EQ(list->GetServerAt(-1), nullptr);
  CServerInfo* r = list->RandomServer();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(list->GetSel(), r->get_id());

  CServerCfg copy(*list);  // the servers are copied, not shared
  list->Clear();
  EXPECT_EQ(copy.GetCount(), 3);
  EXPECT_EQ(copy.GetServerAt(1)->get_id(), 11);
}

}  // namespace
