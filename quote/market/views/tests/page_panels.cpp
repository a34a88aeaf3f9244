// Grouped text cells and the card and multi-level panels on the shipped configuration:
// groups and their layout, the record chosen by the contract's kind, panel sizes, values
// from the realtime store.
#include <GroupText.h>
#include <QuotePanels.h>

#include <pugixml.hpp>

#include <memory>

#include "frame_canvas.h"
#include "list_util.h"

using namespace ltest;

namespace {

// Checks how grouped text cells, and the card and multi-level panels built from them, turn a
// configuration record into cells, rectangles and values. A panel picks its record by the
// contract's kind; InitCells builds the groups, SetRect followed by UpdateRect places them, and
// UpdateValues fills them from the realtime store. The panels read the contract through the view
// pointer, so a test can switch contracts by assigning view.code, and GetCode here returns a valid
// pointer even for an empty code. Several tests rewrite the loaded records in place and call
// InitCells again to have the change take effect.
struct CodeView : CDrawView {
  st_code_info code;
  const st_code_info* GetCode() override { return &code; }
};

// Leaves m_pFieldCfg unassigned, which is why AddValue makes no cell from such a property. The
// caller owns the result and must Delete it, normally through Use.
CGroupTextCellProperty* Title(const char* text, int width) {
  auto* p = CGroupTextCellProperty::New();
  p->m_strTitle = text;
  p->m_nWidth = width;
  return p;
}
// Looks the field up in the loaded configuration, so it works only after the fixture's SetUp.
CGroupTextCellProperty* Value(int field, int width) {
  auto* p = CGroupTextCellProperty::New();
  p->m_pFieldCfg = GetQuoteCfgMgr()->GetFieldCfg(field);
  p->m_nWidth = width;
  return p;
}
// The store gets a pointer into rec, not a string, so rec must stay alive and unchanged during
// SetData.
void Store(std::string& rec) {
  ASK_DATA_EX a;
  a.pData = (BYTE*)rec.data();
  a.nLen = (int)rec.size();
  GetQuoteDataMgr()->SetData(a);
}
// Lends p to f and deletes it afterwards, so later checks read the cells when the caller no longer
// holds the property.
template <class F>
void Use(CGroupTextCellProperty* p, F&& f) {
  f(p);
  p->Delete();
}

class PanelTest : public ShippedQuoteFolder {
 protected:
  void SetUp() override {
    ShippedQuoteFolder::SetUp();
    // Must follow the base SetUp, which starts the module that owns the market data. XX01 is there
    // as the 0x6100 contract whose kind has no card record.
    FillStore({{0x6100, {{"AU9999", "黄金9999", 38800}, {"AG9999", "白银9999", 5800}, {"AUTD", "黄金延期", 38700}, {"XX01", "其他", 100}}},
               {0x6300, {{"EURUSD", "欧元", 10800}}}});
  }
  CodeView view;
};

}  // namespace

TEST_F(PanelTest, GroupTitleAndValuesInInsertionOrder) {
  CGroupTextCellFactory factory;
  CGroupText group(&factory);
  Use(Title("first", 30), [&](auto* p) { group.SetTitle(p); });
  CGTitle* first = group.GetTitle();
  ASSERT_NE(first, nullptr);
  Use(Title("最新", 40), [&](auto* p) { group.SetTitle(p); });  // replaces the first
  ASSERT_NE(group.GetTitle(), nullptr);
  EXPECT_EQ(group.GetTitle()->GetText(), "最新");
  Use(Value(8, 50), [&](auto* p) { group.AddValue(8, p); });
  Use(Value(1, 70), [&](auto* p) { group.AddValue(1, p); });
  // Field 2 at width 90 is offered under key 8; the earlier cell must survive, which the field id
  // 8 and the width of 50 below confirm.
  Use(Value(2, 90), [&](auto* p) { group.AddValue(8, p); });  // key present: not added
  Use(Title("not a value", 10), [&](auto* p) { group.AddValue(3, p); });  // a title is no value
  ASSERT_EQ(group.GetValueCount(), 2);
  EXPECT_EQ(group.GetValueKeyAt(0), 8);
  EXPECT_EQ(group.GetValueKeyAt(1), 1);
  EXPECT_EQ(group.GetValueAt(0)->GetCellData()->m_nFieldId, 8);
  EXPECT_FALSE(group.GetValueAt(0)->GetCellData()->IsHighlightEnabled());
  EXPECT_EQ(group.GetValueAt(2), nullptr);
  group.SetRect(CRect(10, 5, 300, 25));
  group.UpdateRect();
  // Cells run left to right from the group's edge: the title takes 10 to 50, the values 50 to 100
  // and 100 to 170. A surviving first title, 30 wide, would shift both values left by 10.
  EXPECT_EQ(group.GetTitle()->GetRect(), CRect(10, 5, 50, 25));
  EXPECT_EQ(group.GetValueAt(0)->GetRect(), CRect(50, 5, 100, 25));
  EXPECT_EQ(group.GetValueAt(1)->GetRect(), CRect(100, 5, 170, 25));
}

TEST_F(PanelTest, PropertiesOfAnotherKindAndNoFactoryMakeNothing) {
  CGroupTextCellFactory factory;
  auto* other = CQuoteCellProperty::New();
  EXPECT_EQ(factory.CreateDataCell(other), nullptr);
  EXPECT_EQ(factory.CreateHeadCell(other), nullptr);
  CGroupText group(&factory);
  group.SetTitle(other);
  group.AddValue(8, other);
  other->Delete();
  EXPECT_EQ(group.GetTitle(), nullptr);
  EXPECT_EQ(group.GetValueCount(), 0);
  // Without a factory the group must ignore both calls rather than use the null pointer.
  CGroupText orphan(nullptr);
  Use(Title("x", 10), [&](auto* p) { orphan.SetTitle(p); });
  Use(Value(8, 10), [&](auto* p) { orphan.AddValue(8, p); });
  EXPECT_EQ(orphan.GetTitle(), nullptr);
  EXPECT_EQ(orphan.GetValueCount(), 0);
}

TEST_F(PanelTest, TitleOnlyGroupDrawsOnlyItsTitle) {
  CGroupTextCellFactory factory;
  CGroupText group(&factory);
  Use(Title("买", 60), [&](auto* p) { group.SetTitle(p); });
  group.SetRect(CRect(0, 0, 200, 20));
  group.UpdateRect();
  frame_test::Canvas canvas(200, 20);
  group.Draw(&canvas.dc);
  // The mask drops the top byte, leaving just the three colour bytes to compare.
  COLORREF back = ZYNS::gdi_mgr.GetColorProperty(0)->GetColor() & 0xFFFFFF;
  COLORREF text = ZYNS::gdi_mgr.GetColorProperty(134)->GetColor() & 0xFFFFFF;
  // The title covers 60 x 20 = 1200 pixels, so more than half must be plain background.
  EXPECT_GT(canvas.Count(back, 0, 0, 60, 20), 600);
  // Adds exact text-colour pixels to painted pixels that differ from the background, so smoothed
  // glyph edges count as text too.
  EXPECT_GT(canvas.Count(text, 2, 0, 58, 20) + canvas.Ink(2, 0, 58, 20) - canvas.Count(back, 2, 0, 58, 20), 0);
  EXPECT_EQ(canvas.Ink(60, 0, 200, 20), 0);  // the rest stays undrawn
}

TEST_F(PanelTest, RecordByKind) {
  struct Case {
    WORD market;
    const char* code;
    // Expected record ids; -1 means the kind has no card record.
    int card, multi;
  } cases[] = {{0x6300, "EURUSD", 2, 1}, {0x6100, "AUTD", 0, 0}, {0x6100, "AG9999", 0, 0},
               {0x6100, "AU9999", 1, 0}, {0x6100, "XX01", -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    CStockKind kind(code_of(c.market, c.code));
    EXPECT_EQ(CCardQuoteCanvas::RecordIdFor(kind), c.card);
    EXPECT_EQ(CMultiQuoteCanvas::RecordIdFor(kind), c.multi);
    view.code = code_of(c.market, c.code);
    CCardQuoteCanvas card(&view);
    card_quote_list_cfg_info* rec = c.card >= 0 ? GetQuoteCfgMgr()->GetCardListCfg(c.card) : nullptr;
    // Only full rows are built, hence the integer division: 7 fields in 2 columns give 7 / 2 * 2 =
    // 6. The record's col must not be 0 here.
    int expect = rec ? (int)(rec->field.size() / rec->col * rec->col) : 0;
    EXPECT_EQ(card.InitCells(), expect);
    if (c.card < 0) {
      EXPECT_EQ(card.GetContentHeight(), 20);
    }
    CMultiQuoteCanvas multi(&view);
    EXPECT_EQ(multi.InitCells(), GetQuoteCfgMgr()->GetMultiListCfg(c.multi)->GetItemCount());
    EXPECT_EQ(multi.GetGroupCount(), multi.InitCells());  // built again, not added to
  }
}

TEST_F(PanelTest, CardGridAndWidths) {
  view.code = code_of(0x6100, "AU9999");
  card_quote_list_cfg_info* rec = GetQuoteCfgMgr()->GetCardListCfg(1);
  ASSERT_NE(rec, nullptr);
  rec->col = 2;
  // Widths come in label and value pairs, one pair per column.
  rec->width = {60, 80, 60, 80};
  rec->field = {8, 1, 2, 3, 4, 6, 10};
  CCardQuoteCanvas card(&view);
  EXPECT_EQ(card.InitCells(), 6);  // the seventh field has no row
  EXPECT_EQ(card.GetContentHeight(), 60);
  CSize size;
  EXPECT_EQ(card.DoRecalcSize(size), 1);
  EXPECT_EQ(size, CSize(0, 60));
  card.SetRect(CRect(0, 100, 300, 160));
  card.UpdateRect();
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    CGroupText* g = card.GetGroup(k);
    ASSERT_NE(g, nullptr);
    // Each column gets 300 / 2 = 150 and each row 20. For k = 3 that is left 150, top 120: label
    // 150 to 210, value 210 to 290, and the last 10 stay empty.
    int left = k % 2 * 150, top = 100 + k / 2 * 20;
    EXPECT_EQ(g->GetRect(), CRect(left, top, left + 150, top + 20));
    EXPECT_EQ(g->GetTitle()->GetRect(), CRect(left, top, left + 60, top + 20));
    ASSERT_EQ(g->GetValueCount(), 1);
    EXPECT_EQ(g->GetValueKeyAt(0), rec->field[k]);
    EXPECT_EQ(g->GetValueAt(0)->GetRect(), CRect(left + 60, top, left + 140, top + 20));
    EXPECT_EQ(g->GetTitle()->GetText(), GetQuoteCfgMgr()->GetFieldCfg(rec->field[k])->get_name());
  }
  // A short width list: labels past it 0 wide, values the field's own width.
  rec->width = {60, 80};
  rec->field = {8, 1};
  EXPECT_EQ(card.InitCells(), 2);
  card.UpdateRect();
  EXPECT_EQ(card.GetGroup(1)->GetTitle()->GetRect().Width(), 0);
  EXPECT_EQ(card.GetGroup(1)->GetValueAt(0)->GetRect().Width(), GetQuoteCfgMgr()->GetFieldCfg(1)->width);
  // A missing field keeps the others' positions; col 0 builds nothing.
  rec->width = {60, 80, 60, 80};
  rec->field = {8, 999999, 2, 3};
  // The result counts groups built, not grid positions, so code walking the grid must expect null
  // gaps, as at position 1.
  EXPECT_EQ(card.InitCells(), 3);
  EXPECT_EQ(card.GetGroup(1), nullptr);
  EXPECT_NE(card.GetGroup(3), nullptr);
  rec->col = 0;
  EXPECT_EQ(card.InitCells(), 0);
  EXPECT_EQ(card.GetContentHeight(), 20);
  // Layout must also cope with zero columns, where a cell width cannot be found by division.
  card.UpdateRect();
}

TEST_F(PanelTest, MultiLevelRowsWithTheMiddleGap) {
  view.code = code_of(0x6100, "AU9999");
  multi_quote_list_cfg_info* rec = GetQuoteCfgMgr()->GetMultiListCfg(0);
  ASSERT_NE(rec, nullptr);
  std::string xml = "<list id=\"0\" width=\"40,60\">";
  for (int i = 0; i < 10; ++i) xml += "<item id=\"" + std::to_string(i) + "\" name=\"r\" field=\"8,1,999999,2\"/>";
  xml += "</list>";
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(xml.c_str()));
  // Emptied first so that the shipped rows cannot mix with the ten loaded here.
  rec->Clear();
  rec->XmlToStruct(doc.first_child());
  ASSERT_EQ(rec->GetItemCount(), 10);
  CMultiQuoteCanvas multi(&view);
  EXPECT_EQ(multi.InitCells(), 10);
  // Ten rows of 20 plus the gap of 10.
  EXPECT_EQ(multi.GetContentHeight(), 210);
  multi.SetRect(CRect(0, 50, 240, 260));
  multi.UpdateRect();
  // Row 4 starts at 50 + 4 * 20 = 130; row 5 adds the gap, 50 + 5 * 20 + 10 = 160.
  EXPECT_EQ(multi.GetGroup(4)->GetRect(), CRect(0, 130, 240, 150));
  EXPECT_EQ(multi.GetGroup(5)->GetRect(), CRect(0, 160, 240, 180));  // 110 below the top
  CGroupText* g = multi.GetGroup(0);
  ASSERT_EQ(g->GetValueCount(), 3);  // the field without a record adds no cell
  EXPECT_EQ(g->GetTitle()->GetRect().Width(), 40);
  EXPECT_EQ(g->GetValueAt(0)->GetRect().Width(), 60);
  EXPECT_EQ(g->GetValueAt(1)->GetRect().Width(), GetQuoteCfgMgr()->GetFieldCfg(1)->width);
  // one row: the gap above it
  xml = "<list id=\"0\" width=\"40,60\"><item id=\"0\" name=\"r\" field=\"8\"/></list>";
  ASSERT_TRUE(doc.load_string(xml.c_str()));
  rec->Clear();
  rec->XmlToStruct(doc.first_child());
  EXPECT_EQ(multi.InitCells(), 1);
  multi.UpdateRect();
  // The rectangle set earlier still applies: top 50 plus the gap of 10. The height is 10 + 20 =
  // 30.
  EXPECT_EQ(multi.GetGroup(0)->GetRect().top, 60);
  EXPECT_EQ(multi.GetContentHeight(), 30);
}

TEST_F(PanelTest, ValuesFromTheStore) {
  view.code = code_of(0x6100, "AU9999");
  CCardQuoteCanvas card(&view);
  CMultiQuoteCanvas multi(&view);
  pugi::xml_document doc;
  // A single row with the latest price, a field gold_record fills, so the panel is certain to
  // change when the record arrives.
  ASSERT_TRUE(doc.load_string("<list id=\"0\" width=\"40,60\"><item id=\"0\" name=\"r\" field=\"8\"/></list>"));
  multi_quote_list_cfg_info* levels = GetQuoteCfgMgr()->GetMultiListCfg(0);
  levels->Clear();
  levels->XmlToStruct(doc.first_child());
  ASSERT_GT(card.InitCells(), 0);
  ASSERT_GT(multi.InitCells(), 0);
  EXPECT_FALSE(card.UpdateValues());  // no realtime record yet
  std::string rec = gold_record("AU9999", 39000);
  Store(rec);
  EXPECT_TRUE(card.UpdateValues());
  // Each panel tracks its own changes: the card's update just before must not use up the news for
  // this one.
  EXPECT_TRUE(multi.UpdateValues());
  EXPECT_FALSE(card.UpdateValues());  // nothing new
  CGroupText* g = card.GetGroup(0);
  ASSERT_NE(g, nullptr);
  EXPECT_FALSE(g->GetValueAt(0)->GetText().empty());
  rec = gold_record("AU9999", 39100);
  Store(rec);
  EXPECT_TRUE(card.UpdateValues());
  // The same card now sees an empty code through the view and must report no change, although its
  // cells still exist.
  view.code = st_code_info{};
  EXPECT_FALSE(card.UpdateValues());
}
