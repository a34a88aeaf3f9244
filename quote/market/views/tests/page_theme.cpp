// The shipped themes hold what the quote-list page and its right panel bind: layouts 0, 1
// and 2 with their items, "field" and "line" attributes, tab look 1 naming the favourites and
// the shipped market configurations, and the toggle, favourite and tick-detail pictures.
#include <GDIMgr.h>
#include <LayoutCfgInfo.h>
#include <QuoteCfgBase.h>
#include <TextHelper.h>

#include "list_util.h"

using namespace ltest;

namespace {

class PageTheme : public ShippedQuoteFolder {
 protected:
  void LoadTheme(int theme) {
    ZYNS::ui_setting_mgr.SetStyleTheme(theme);
    ZYNS::gdi_mgr.Clear();
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
  }
};

void ExpectItems(const ZYNS::CLayoutCfgInfo* layout, std::initializer_list<int> ids) {
  ASSERT_NE(layout, nullptr);
  ASSERT_NE(layout->GetItem(-1), nullptr);  // the layout's own parent item
  for (int id : ids) EXPECT_NE(layout->GetItem(id), nullptr) << id;
}

}  // namespace

TEST_F(PageTheme, BothThemesHoldWhatThePageBinds) {
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    LoadTheme(theme);
    ZYNS::CGDIMgr& gdi = ZYNS::gdi_mgr;
    // depth head: the two fixed texts by field id, the favourite button on item 9
    const ZYNS::CLayoutCfgInfo* head = gdi.GetLayoutInfo(0);
    ExpectItems(head, {0, 1, 9});
    std::vector<int> fields;
    for (int i = 0; i < head->GetItemCount(); ++i) {
      std::string f = head->GetItemAt(i)->GetAttrib("field", "");
      if (f.empty()) continue;
      fields.push_back((int)ZYNS::StringToInt(f.c_str()));
      EXPECT_NE(GetQuoteCfgMgr()->GetFieldCfg(fields.back()), nullptr) << f;
    }
    EXPECT_EQ(fields, (std::vector<int>{10240, 10230}));
    // right panel: head, multi-level, card, tick list, hover container, tick-detail button,
    // separator lines of existing line records
    const ZYNS::CLayoutCfgInfo* panel = gdi.GetLayoutInfo(1);
    ExpectItems(panel, {0, 1, 2, 3, 9, 10});
    int lines = 0;
    for (int i = 0; i < panel->GetItemCount(); ++i) {
      ZYNS::CLayoutItemInfo* item = panel->GetItemAt(i);
      if (item->GetAttrib("proy", "") != "line") continue;
      ++lines;
      EXPECT_NE(gdi.GetLineProperty((int)ZYNS::StringToInt(item->GetAttrib("line", "").c_str())), nullptr);
    }
    EXPECT_EQ(lines, 3);
    // page: tab strip, list view, right panel, depth toggle
    ExpectItems(gdi.GetLayoutInfo(2), {0, 1, 2, 6});
    // tab look 1: the favourites, then every shipped market configuration, by id and name
    const ZYNS::CLabelCfgInfo* tabs = gdi.GetLabelInfo(1);
    ASSERT_NE(tabs, nullptr);
    auto& markets = GetQuoteCfgMgr()->GetMarketList();
    ASSERT_EQ(tabs->GetItemCount(), 1 + markets.GetCount());
    for (int i = 0; i < tabs->GetItemCount(); ++i) {
      const ZYNS::CLabelItemCfgInfo* item = tabs->GetLabelItemCfgInfoEx(i);
      market_cfg_info* market = GetQuoteCfgMgr()->GetMarketCfg(item->m_nParam);
      ASSERT_NE(market, nullptr) << item->m_nParam;
      EXPECT_EQ(item->m_nParam, i == 0 ? -1 : markets.GetAt(i - 1)->get_id());
      EXPECT_EQ(item->get_name(), market->get_name());
    }
    // pictures: toggle and favourite three states of two elements, tick details four states
    for (auto [id, states] : {std::pair{64, 3}, {66, 3}, {1001, 4}}) {
      const ZYNS::CImageProperty* image = gdi.GetImageProperty(id);
      ASSERT_NE(image, nullptr) << id;
      EXPECT_EQ(image->GetStateCount(), states) << id;
    }
  }
}
