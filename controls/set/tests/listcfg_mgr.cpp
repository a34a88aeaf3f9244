// The list configuration manager over a private copy of the shipped setting folder.
#include <gtest/gtest.h>

#include "ListCfgMgr.h"
#include "scribex.h"
#include "theme_fixture.h"

using namespace ZYNS;
namespace fs = std::filesystem;

namespace {

// Runs the list configuration manager on a folder each test may change, and checks lookups, saved
// text and logged errors. Init reads the field file first and the list file second, and stops at
// the first failure. Save writes both files, and a failure on the first does not keep the second
// from being written. Tests replace, break or remove a file, then look at the records, the files
// and the captured log.
const char kFieldRel[] = "Setting/QuoteCfg/other_list_field.xml";
const char kListRel[] = "Setting/QuoteCfg/other_list.xml";

class ListMgr : public zytheme::ThemeFolder {
 protected:
  void TearDown() override {
    // The records are dropped before the base class ends the folder they were read from.
    mgr.Clear();
    ThemeFolder::TearDown();
  }
  std::string QuotePath(const char* name) const { return ui_setting_mgr.GetQuoteCfgPath() + name; }
  // Counts the level 3 lines and checks channel and text on each, so a result of 1 also means that
  // no other error was logged.
  static int Level3(const sxl::Capture& cap, const std::string& text) {
    int n = 0;
    for (const sxl::Line& l : cap.lines())
      if (l.level == 3) {
        ++n;
        EXPECT_EQ(l.channel, "sys");
        EXPECT_EQ(l.text, text);
      }
    return n;
  }
  CListCfgMgr mgr;
};

TEST_F(ListMgr, ShippedListOneResolvesEveryField) {
  ASSERT_EQ(mgr.Init(), 1);
  const st_list_cfg_info* list = mgr.GetListCfg(1);
  ASSERT_NE(list, nullptr);
  // The order matters as well: it is the order of the ids in the list.
  EXPECT_EQ(list->field_ids, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(list->IsWidthVaild());
  for (int id : list->field_ids) {
    const st_list_field_cfg_info* f = mgr.GetFieldCfg(id);
    ASSERT_NE(f, nullptr) << id;
    EXPECT_FALSE(f->get_name().empty()) << id;
    EXPECT_EQ(f->style.font, 29) << id;
  }
  EXPECT_EQ(mgr.GetListInfo().GetCount(), 1);
  EXPECT_EQ(mgr.GetListCfg(2), nullptr);
  EXPECT_EQ(mgr.GetFieldCfg(0), nullptr);
  EXPECT_EQ(mgr.GetFieldCfg(-1), nullptr);
}

TEST_F(ListMgr, SaveThenInitOnAFreshManagerGivesTheSameFiles) {
  // Attributes unknown to the manager, such as zz, must survive but move behind the known ones.
  // Format 24 is read as hexadecimal and saved as 0x24.
  WriteFile(kFieldRel,
            "<field id='7' zz='1' name='a' width='50' font='2' yy='2'/>\n"
            "<column id='8' format='24' col_type='1'/>\n");
  // The empty entry in 8,,7 is dropped, which leaves two fields for the two widths. List 4's width
  // of 1 is saved as an empty string.
  WriteFile(kListRel, "<list id='3' extra='q' field='8,,7' width='40,50'/>\n<list id='4' width='1' field='7'/>\n");
  ASSERT_EQ(mgr.Init(), 1);
  mgr.Save();
  const std::string fields = ReadFile(kFieldRel), lists = ReadFile(kListRel);
  EXPECT_NE(fields.find("width=\"50\" zz=\"1\" yy=\"2\""), std::string::npos) << fields;
  EXPECT_NE(fields.find("<column id=\"8\""), std::string::npos) << fields;
  EXPECT_NE(fields.find("format=\"0x24\""), std::string::npos) << fields;
  EXPECT_NE(lists.find("field=\"8,7\" width=\"40,50\" extra=\"q\""), std::string::npos) << lists;
  EXPECT_NE(lists.find("field=\"7\" width=\"\""), std::string::npos) << lists;

  // A second load and save must change nothing: the first save has already brought both files into
  // their final form.
  CListCfgMgr fresh;
  ASSERT_EQ(fresh.Init(), 1);
  EXPECT_TRUE(fresh.GetFieldCfg(8)->style.is_fixed());
  fresh.Save();
  EXPECT_EQ(ReadFile(kFieldRel), fields);
  EXPECT_EQ(ReadFile(kListRel), lists);
  // TearDown clears only mgr.
  fresh.Clear();
}

TEST_F(ListMgr, MissingFieldFileFailsBeforeTheListFile) {
  fs::remove(dir / kFieldRel);
  sxl::Capture cap;
  EXPECT_EQ(mgr.Init(), 0);
  EXPECT_EQ(mgr.GetListInfo().GetCount(), 0);
  EXPECT_EQ(mgr.GetListCfg(1), nullptr);
  EXPECT_EQ(Level3(cap, "加载列表字段配置文件失败," + QuotePath("other_list_field.xml")), 1);
}

TEST_F(ListMgr, MalformedListFileFailsAndKeepsTheFieldRecords) {
  // The list element is not closed, so parsing fails after the fields have loaded; those records
  // stay.
  WriteFile(kListRel, "<list id='1' field='1,2'>\n");
  sxl::Capture cap;
  EXPECT_EQ(mgr.Init(), 0);
  EXPECT_NE(mgr.GetFieldCfg(1), nullptr);
  EXPECT_NE(mgr.GetFieldCfg(4), nullptr);
  EXPECT_EQ(Level3(cap, "加载列表配置文件失败," + QuotePath("other_list.xml")), 1);
}

TEST_F(ListMgr, ClearEmptiesBothListsAndInitRunsAgain) {
  ASSERT_EQ(mgr.Init(), 1);
  mgr.Clear();
  EXPECT_EQ(mgr.GetListInfo().GetCount(), 0);
  EXPECT_EQ(mgr.GetFieldInfo().GetCount(), 0);
  EXPECT_EQ(mgr.GetFieldCfg(1), nullptr);
  ASSERT_EQ(mgr.Init(), 1);
  EXPECT_NE(mgr.GetListCfg(1), nullptr);
  // Four, not eight: Init after Clear does not add to old records.
  EXPECT_EQ(mgr.GetFieldInfo().GetCount(), 4);
}

TEST_F(ListMgr, SaveFailureOfTheFieldFileStillWritesTheListFile) {
  ASSERT_EQ(mgr.Init(), 1);
  // The changed width shows in the saved text that the list file was really written.
  mgr.GetListCfg(1)->SetColWidth(0, 77);
  fs::remove(dir / kFieldRel);
  fs::create_directory(dir / kFieldRel);  // a folder in the way: the rename cannot replace it
  sxl::Capture cap;
  mgr.Save();
  EXPECT_EQ(Level3(cap, "保存列表字段配置文件失败," + QuotePath("other_list_field.xml")), 1);
  EXPECT_TRUE(fs::is_directory(dir / kFieldRel));
  EXPECT_NE(ReadFile(kListRel).find("width=\"77,140,360,60\""), std::string::npos);
}

}  // namespace
