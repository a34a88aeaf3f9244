// Tree rows (display order through insert, expand, collapse and delete; clicks on the first
// column) and the long/short alignment of position texts.
#include <plat/userheadless.h>

#include "lists_fixture.h"

namespace lists_test {
namespace {

using Strings = std::vector<std::string>;

// The tree rows of a list with items of its own and of a virtual one (LVS_OWNERDATA), which
// keeps only the count and states and takes the texts from the nodes.
class TreeBase : public ListTest {
 protected:
  void Start(DWORD style) {
    listStyle = style;
    ListTest::SetUp();
    WriteList(ColumnFile());
    ASSERT_TRUE(list->InitColumns(ListFile()));
    list->SetTreeMode(true);
  }
  // Top-level A with children a1..a3 (collapsed), then top-level B.
  void Build() {
    list->InsertItem(0, "A");
    a = list->GetCurrentNode();
    list->SetItemText(0, "qty", "100");
    for (const char* child : {"a1", "a2", "a3"}) {
      list->InsertItem(1, "", a);
      list->SetItemText(1, "name", child);
      list->SetItemData(1, (DWORD_PTR)child[1]);
    }
    list->InsertItem(1, "B");
    b = list->GetCurrentNode();
  }
  // A click in a cell, at alternating places so that two clicks never make a double click.
  void ClickCell(int row, int column) {
    CRect r;
    list->GetSubItemRect(row, column, LVIR_LABEL, r);
    clickSide = !clickSide;
    ClickList(r.left + (clickSide ? 8 : 45), r.CenterPoint().y);
  }
  ZYNS::TreeNode* a = nullptr;
  ZYNS::TreeNode* b = nullptr;
};

class TreeTest : public TreeBase, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    Start(GetParam() ? LVS_OWNERDATA : 0);
    ASSERT_EQ(list->IsVirtualTree(), GetParam());
  }
};
INSTANTIATE_TEST_SUITE_P(Lists, TreeTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Virtual" : "Items"; });

class PlainTreeTest : public TreeBase {
 protected:
  void SetUp() override { Start(0); }
};

class TreeVirtualTest : public TreeBase {
 protected:
  void SetUp() override { Start(LVS_OWNERDATA); }
};

// Texts "<prefix><index>" and twice the index; two children from kids.
struct Records : ZYNS::TreeTextSource {
  std::string prefix;
  std::shared_ptr<Records> kids;
  mutable int filled = 0, made = 0;
  void FillTexts(size_t index, ZYNS::TreeTexts& out) const override {
    ++filled;
    out["code"] = prefix + std::to_string(index);
    out["qty"] = std::to_string(2 * index);
  }
  void MakeChildren(size_t index, std::vector<ZYNS::TreeChild>& out) const override {
    ++made;
    for (size_t k = 0; kids && k < 2; ++k) out.push_back({kids, index * 10 + k, (DWORD_PTR)(100 + k)});
  }
};

TEST_P(TreeTest, ClickOpensAndClosesATopLevelRow) {
  Build();
  EXPECT_EQ(list->GetItemCount(), 2);
  EXPECT_EQ(Column(0), (Strings{"A", "B"}));
  EXPECT_EQ(std::string(list->GetItemText(0, 2)), "100");
  EXPECT_EQ(Column(1), (Strings{"", ""}));  // the children's texts are only stored
  ClickCell(0, 1);                          // another column: nothing
  EXPECT_EQ(list->GetItemCount(), 2);
  ClickCell(0, 0);
  ASSERT_EQ(list->GetItemCount(), 5);
  EXPECT_EQ(Column(1), (Strings{"", "a1", "a2", "a3", ""}));
  EXPECT_EQ(list->FindNode(4), b);
  EXPECT_EQ(list->FindNode(2)->pParent, a);
  EXPECT_EQ(list->FindNode(5), nullptr);
  EXPECT_EQ(list->FindNode(-1), nullptr);
  Shot(GetParam() ? "lists_tree_open_virtual" : "lists_tree_open");
  ClickCell(2, 0);  // a child row: nothing
  EXPECT_EQ(list->GetItemCount(), 5);
  ClickCell(0, 0);
  EXPECT_EQ(list->GetItemCount(), 2);
  EXPECT_EQ(Column(0), (Strings{"A", "B"}));
}

TEST_P(TreeTest, GlyphsDrawnInThemeColour1) {
  Build();
  ClickCell(0, 0);
  int w = 0;
  POINT o{};
  std::vector<uint32_t> px = Pixels(w, &o);
  const ZYNS::CColorProperty* c = ZYNS::gdi_mgr.GetColorProperty(1);
  ASSERT_NE(c, nullptr);
  const COLORREF cr = c->GetColor();
  const uint32_t want = (GetRValue(cr) << 16) | (GetGValue(cr) << 8) | GetBValue(cr);
  CRect row0, row1;
  list->GetItemRect(0, &row0, LVIR_BOUNDS);
  list->GetItemRect(1, &row1, LVIR_BOUNDS);
  auto count = [&](const CRect& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.left + 25; ++x) n += px[(size_t)(y + o.y) * (size_t)w + (size_t)(x + o.x)] == want;
    return n;
  };
  EXPECT_GT(count(row0), 20);  // box, minus stroke, lines
  EXPECT_GT(count(row1), 10);  // the child's elbow
}

TEST_P(TreeTest, ChildUnderCollapsedParentAddsNoRow) {
  Build();
  ClickCell(0, 0);
  ClickCell(0, 0);
  list->InsertItem(1, "", a);
  EXPECT_TRUE(list->SetItemText(1, "name", "a4"));
  EXPECT_EQ(list->GetItemCount(), 2);
  EXPECT_EQ(Column(1), (Strings{"", ""}));  // row 1 (B) untouched
  ClickCell(0, 0);
  EXPECT_EQ(Column(1), (Strings{"", "a1", "a2", "a3", "a4", ""}));
}

TEST_P(TreeTest, GetItemDataMakesTheChildCurrent) {
  Build();
  ClickCell(0, 0);
  EXPECT_EQ(list->GetItemData(2), (DWORD_PTR)'2');
  EXPECT_TRUE(list->SetItemData(0, 77));  // the row is not used
  EXPECT_EQ(list->FindNode(2)->dwData, (DWORD_PTR)77);
  EXPECT_EQ(list->GetItemData(9), (DWORD_PTR)0);
}

TEST_P(TreeTest, DeletingRows) {
  Build();
  ClickCell(0, 0);
  // a child row: the node goes with it
  EXPECT_TRUE(list->DeleteItem(2));
  EXPECT_EQ(Column(1), (Strings{"", "a1", "a3", ""}));
  ClickCell(0, 0);
  ClickCell(0, 0);
  EXPECT_EQ(Column(1), (Strings{"", "a1", "a3", ""}));
  // an expanded top-level row takes its child rows along
  EXPECT_TRUE(list->DeleteItem(0));
  EXPECT_EQ(Column(0), (Strings{"B"}));
  EXPECT_EQ(list->GetTopNodeCount(), 1u);
  EXPECT_FALSE(list->DeleteItem(5));
  EXPECT_TRUE(list->DeleteAllItems());
  EXPECT_EQ(list->GetTopNodeCount(), 0u);
  EXPECT_EQ(list->GetCurrentNode(), nullptr);
  EXPECT_FALSE(list->SetItemText(0, "name", "x"));
  EXPECT_FALSE(list->SetItemData(0, 1));
}

TEST_P(TreeTest, TopLevelInsertTakesItsPlaceByTheDisplay) {
  Build();
  ClickCell(0, 0);                 // A, a1, a2, a3, B
  list->InsertItem(4, "C");        // before B on the screen
  EXPECT_EQ(Column(0), (Strings{"A", "", "", "", "C", "B"}));
  EXPECT_EQ(std::string(list->FindNode(4)->texts["code"]), "C");
  EXPECT_EQ(list->FindNode(5), b);
}

// Texts from a source when first read (at once in a list with items of its own); children
// made when first needed, a child added later after them.
TEST_P(TreeTest, SourcesGiveTextsAndChildrenWhenNeeded) {
  auto src = std::make_shared<Records>();
  src->prefix = "R";
  src->kids = std::make_shared<Records>();
  src->kids->prefix = "K";
  list->InsertItem(0, "");
  list->SetTextSource(src, 1);
  list->SetChildSource(src, 1);
  ZYNS::TreeNode* top = list->GetCurrentNode();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(src->filled, GetParam() ? 0 : 1);
  EXPECT_EQ(std::string(list->GetItemText(0, 0)), "R1");
  EXPECT_EQ(std::string(list->GetItemText(0, 2)), "2");
  EXPECT_EQ(src->filled, 1);
  EXPECT_EQ(src->made, 0);
  list->InsertItem(1, "", top);
  EXPECT_TRUE(list->SetItemText(1, "name", "late"));
  EXPECT_EQ(src->made, 1);
  ASSERT_EQ(list->Children(top).size(), 3u);
  EXPECT_EQ(src->kids->filled, 0);
  EXPECT_EQ(list->GetItemCount(), 1);
  ClickCell(0, 0);
  ASSERT_EQ(list->GetItemCount(), 4);
  EXPECT_EQ(Column(0), (Strings{"R1", "K10", "K11", ""}));
  EXPECT_EQ(Column(1), (Strings{"", "", "", "late"}));
  EXPECT_EQ(Column(2), (Strings{"2", "20", "22", ""}));
  EXPECT_EQ(list->GetItemData(2), (DWORD_PTR)101);
  EXPECT_EQ(src->made, 1);
  EXPECT_TRUE(list->DeleteItem(0));
  EXPECT_EQ(list->GetItemCount(), 0);
}

// A selection of a virtual list stays on its row's node as rows come and go before it.
TEST_F(TreeVirtualTest, StatesMoveWithTheirRows) {
  Build();
  ClickCell(0, 0);  // A, a1, a2, a3, B (the click selects A)
  list->SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  list->SetItemState(4, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  list->SetSelectionMark(4);
  list->InsertItem(0, "C");  // C, A, a1, a2, a3, B
  EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 5);
  EXPECT_EQ(list->GetNextItem(5, LVNI_SELECTED), -1);
  EXPECT_EQ(list->GetNextItem(-1, LVNI_FOCUSED), 5);
  EXPECT_EQ(list->GetSelectionMark(), 5);
  EXPECT_TRUE(list->DeleteItem(1));  // A with its three rows: C, B
  EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 1);
  EXPECT_EQ(list->GetSelectionMark(), 1);
  EXPECT_EQ(list->FindNode(1), b);
  EXPECT_TRUE(list->DeleteItem(1));  // the selected row goes, and its state
  EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), -1);
  EXPECT_EQ(list->GetNextItem(-1, LVNI_FOCUSED), -1);
  EXPECT_EQ(list->GetSelectionMark(), -1);
  EXPECT_EQ(list->GetItemCount(), 1);
}

TEST_F(PlainTreeTest, PlainModeActsOnRows) {
  list->SetTreeMode(false);
  list->InsertItem(0, "x");
  EXPECT_TRUE(list->SetItemText(0, "qty", "5"));
  EXPECT_TRUE(list->SetItemData(0, 9));
  EXPECT_EQ(list->GetItemData(0), (DWORD_PTR)9);
  EXPECT_EQ(list->FindNode(0), nullptr);
  EXPECT_TRUE(list->DeleteItem(0));
  EXPECT_EQ(list->GetItemCount(), 0);
}

// ---- long/short alignment --------------------------------------------------------------------

TEST_F(ListTest, LongAndShortDrawAtOppositeEdges) {
  WriteList(ColumnFile("3∧0∧"));  // a centred column first
  ASSERT_TRUE(list->InitColumns(ListFile()));
  list->SetColumnWidth(0, 200);
  list->SetLongShortAlign(true);
  Fill({{"多仓"}, {" 空仓 "}, {"其他"}});
  int w = 0;
  POINT o{};
  std::vector<uint32_t> px = Pixels(w, &o);
  CRect cell;
  list->GetSubItemRect(0, 0, LVIR_LABEL, cell);
  // the text's horizontal extent in a row: pixels that differ from the row's own background
  auto extent = [&](int row) {
    CRect r;
    list->GetItemRect(row, &r, LVIR_BOUNDS);
    const uint32_t back = px[(size_t)(r.top + 2 + o.y) * (size_t)w + (size_t)(cell.left + 2 + o.x)];
    int lo = 1 << 20, hi = -1;
    for (int y = r.top + 2; y < r.bottom - 2; ++y)
      for (int x = cell.left; x < cell.right - 1; ++x)
        if (px[(size_t)(y + o.y) * (size_t)w + (size_t)(x + o.x)] != back) lo = std::min(lo, x), hi = std::max(hi, x);
    return std::make_pair(lo, hi);
  };
  const auto longText = extent(0), shortText = extent(1), other = extent(2);
  EXPECT_LT(longText.first, cell.left + 12);
  EXPECT_GT(shortText.second, cell.right - 12);
  EXPECT_GT(shortText.first, cell.CenterPoint().x);
  EXPECT_GT(other.first, cell.left + 40);  // centred as its column
  EXPECT_LT(other.second, cell.right - 40);
  Shot("lists_long_short");
}

}  // namespace
}  // namespace lists_test
