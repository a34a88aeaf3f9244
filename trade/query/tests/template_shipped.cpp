// The shipped query definitions: every template query of the presets and of the query menu has
// a definition in QueryFrame.ini and a column file that is what the list control writes for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "CustomListCtrl.h"
#include "ModeQueryDlg.h"
#include "query_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::vector<std::string> Cells(const CResultNode& node) {
  std::vector<std::string> out;
  for (int i = 0; i < node.GetItemCount(); ++i) out.push_back(node.GetCell(i));
  return out;
}

class ShippedQueries : public zyquery::QueryFolder {
 protected:
  void SetUp() override {
    QueryFolder::SetUp();
    shipped = fs::path(ZY_SOURCE_DIR) / "bundle" / "Setting";
    fs::copy_file(shipped / "QueryFrame.ini", dir / "Setting" / "QueryFrame.ini", fs::copy_options::overwrite_existing);
    ASSERT_TRUE(CQueryModeMgr::GetInstance().Init());
  }
  fs::path shipped;
};

TEST_F(ShippedQueries, EveryPresetAndMenuQueryHasADefinitionAndItsColumnFile) {
  std::vector<std::string> names = {"AcctEntrFlow",       "AcctMatchFlow",        "AcctDeferPosiDetail",
                                    "AcctFundAutoInOutFlow", "AcctEntrFlowHis",  "AcctMatchFlowHis",
                                    "AcctFundHis",        "AcctForwardPosiHis",   "AcctDeferPosiHis",
                                    "AcctStorageHis",     "AcctStorageDetailHis", "AcctFundAutoInOutFlowAll",
                                    "AcctFundFlow",       "AcctFareDetail",       "QueryForceCosOrder",
                                    "MemberNotice"};
  const std::string menu = Slurp(shipped / "Menu" / "menu_trade.xml");
  const std::regex id("query_id=\"([^\"]+)\"");
  int fromMenu = 0;
  for (auto it = std::sregex_iterator(menu.begin(), menu.end(), id); it != std::sregex_iterator(); ++it, ++fromMenu)
    names.push_back((*it)[1]);
  EXPECT_EQ(fromMenu, 12);
  EXPECT_EQ(CQueryModeMgr::GetInstance().size(), 16u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const QueryModeInfo* def = CQueryModeMgr::GetInstance().FindQueryMode(name);
    ASSERT_NE(def, nullptr);
    EXPECT_FALSE(def->header2.empty());
    EXPECT_EQ(def->items.size() % 2, 0u);
    const std::string written = (dir / "written.ini").string();
    fs::remove(written);
    ASSERT_TRUE(ZYNS::CCustomListCtrl::CreateColumnConfigFile(written, Cells(def->columnIds), Cells(def->columnTitles),
                                                              Cells(def->columnExtra)));
    const fs::path file = shipped / "List" / (name + ".ini");
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(Slurp(file), Slurp(written));
  }
  // the queries' own fields
  const QueryModeInfo* notice = CQueryModeMgr::GetInstance().FindQueryMode("MemberNotice");
  EXPECT_EQ(Cells(notice->columnIds), (std::vector<std::string>{"seq", "title", "content", "publish_time"}));
  const QueryModeInfo* fare = CQueryModeMgr::GetInstance().FindQueryMode("AcctFareDetail");
  std::vector<std::string> fields;
  for (size_t i = 1; i < fare->items.size(); i += 2) fields.push_back(fare->items[i]->field + ":" + fare->items[i]->kind);
  EXPECT_EQ(fields, (std::vector<std::string>{"start_date:mode_ctrl_datetime", "end_date:mode_ctrl_datetime",
                                              "fee_code:mode_ctrl_combox", "sub_fee_code:mode_ctrl_combox"}));
}

}  // namespace
