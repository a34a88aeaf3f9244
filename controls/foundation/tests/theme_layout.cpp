/*
 * Checks the layout engine from end to end: XML text goes in through Load, ReLayout computes the
 * places, and the tests compare the items' rectangles. Load puts an item without an id in front of
 * the test's own, and it answers to id -1 as the parent that refer:parent positions measure from.
 * Init binds an Element to an item by address, so the tests delete the layout before the Element
 * leaves scope.
 */
#include <gtest/gtest.h>

#include "LayoutCfgInfo.h"
#include "Primitive.h"
#include "scribex.h"

using namespace ZYNS;

namespace {

struct Element : ILayoutInterface {
  CRect rect{0, 0, 0, 0};
  bool shown = true;
  int asked = 0;
  int answer = 1;
  CSize size{40, 12};
  const CRect& DoGetRect() override { return rect; }
  void DoSetRect(const CRect& r) override { rect = r; }
  int DoRecalcSize(CSize& s) override {
    ++asked;
    if (answer) s = size;
    return answer;
  }
  int DoIsShow() override { return shown; }
};

// attrs lands on the root element, which is how gap gets its value for %gap%. The caller ends the
// returned layout with Delete.
CLayoutCfgInfo* Load(pugi::xml_document& doc, const std::string& items, const char* attrs = "") {
  std::string xml = std::string("<layout id='1' ") + attrs + "><item calc_mode='3'/>" + items + "</layout>";
  EXPECT_TRUE(doc.load_string(xml.c_str()));
  CLayoutCfgInfo* l = CLayoutCfgInfo::New();
  l->XmlToStruct(doc.document_element());
  return l;
}

// With a 300 wide parent, |W|0.5 gives 150, while a negative factor counts back from the full
// width: 300 - 75 = 225. Left and right together outrank width, so 10 to 100 stays 90 wide in
// spite of width 50. The undefined %nothing% counts as 0.
TEST(Layout, PlacesItemsFromTheirPositions) {
  struct Case {
    const char* item;
    CRect expect;
  } cases[] = {
      {"left='10' width='50' height='20'", CRect(10, 0, 60, 20)},
      {"left='10' right='100' width='50' top='5' height='20'", CRect(10, 5, 100, 25)},
      {"left='refer:parent|W|0.5' width='10' top='0' height='1'", CRect(150, 0, 160, 1)},
      {"left='refer:parent|W|-0.25' width='10' top='0' height='1'", CRect(225, 0, 235, 1)},
      {"right='refer:parent|R|-8' width='20' bottom='refer:parent|B|0' height='10'", CRect(272, 90, 292, 100)},
      {"left='-%gap%' width='%gap%' top='+%gap%' height='%nothing%'", CRect(-6, 6, 0, 6)},
      {"left='refer:parent|L' width='10' height='10' top='3'", CRect(0, 3, 10, 13)},  // incomplete reference
      {"left='refer:parent|Q|4' right='50' width='10' height='10'", CRect(40, 0, 50, 10)},  // unknown edge
  };
  for (const Case& c : cases) {
    pugi::xml_document doc;
    CLayoutCfgInfo* l = Load(doc, std::string("<item id='1' ") + c.item + "/>", "gap='6'");
    ASSERT_NE(l->GetItem(1), nullptr) << c.item;
    Element parent;
    parent.rect = CRect(0, 0, 300, 100);
    l->GetItem(-1)->Init(&parent);
    l->ReLayout();
    EXPECT_EQ(l->GetItem(1)->GetRect(), c.expect) << c.item;
    EXPECT_EQ(parent.rect, CRect(0, 0, 300, 100));  // the parent never moves
    l->Clear();
    l->Delete();
  }
}

// Item 1 covers 100 to 150 across and 10 to 40 down. Hidden without a mode or with mode 1 it loses
// its width, so item 2 starts at 100 + 4 = 104 and stays at 40; mode 2 drops the height instead,
// giving 150 + 4 = 154 and 10.
TEST(Layout, HiddenReferenceCollapsesByHideMode) {
  const char* items =
      "<item id='1' left='100' width='50' top='10' height='30'/>"
      "<item id='2' left='refer:1|R|4' width='5' top='refer:1|B|0' height='5'/>";
  struct Case {
    const char* mode;
    CRect expect;
  } cases[] = {{"", CRect(104, 40, 109, 45)}, {"1", CRect(104, 40, 109, 45)}, {"2", CRect(154, 10, 159, 15)}};
  for (const Case& c : cases) {
    pugi::xml_document doc;
    std::string it = items;
    if (*c.mode) it.insert(it.find("/>"), std::string(" hide_mode='") + c.mode + "'");
    CLayoutCfgInfo* l = Load(doc, it);
    Element e1;
    e1.shown = false;
    l->GetItem(1)->Init(&e1);
    l->ReLayout();
    EXPECT_EQ(l->GetItem(2)->GetRect(), c.expect) << c.mode;
    l->Delete();
  }
}

// Item 3 has a left but neither width nor right. Reading ends there, so 4 and 5 are missing
// although they are well formed, and the two before it stay.
TEST(Layout, InvalidItemStopsTheLayout) {
  sxl::Capture cap;
  pugi::xml_document doc;
  CLayoutCfgInfo* l = Load(doc,
                           "<item id='1' left='0' width='1' height='1'/><item id='2' left='0' width='1' height='1'/>"
                           "<item id='3' left='0' height='1'/><item id='4' left='0' width='1' height='1'/>"
                           "<item id='5' left='0' width='1' height='1'/>");
  EXPECT_NE(l->GetItem(1), nullptr);
  EXPECT_NE(l->GetItem(2), nullptr);
  EXPECT_EQ(l->GetItem(3), nullptr);
  EXPECT_EQ(l->GetItem(4), nullptr);
  EXPECT_EQ(l->GetItemCount(), 3);  // parent, 1, 2
  EXPECT_EQ(cap.count("配置无法确定宽度,id(3)", "sys"), 1);
  EXPECT_EQ(cap.count("layout配置错误, id(1)", "sys"), 1);
  l->Delete();
}

TEST(Layout, DuplicateItemIdKeepsTheFirst) {
  pugi::xml_document doc;
  CLayoutCfgInfo* l = Load(doc, "<item id='1' left='1' width='1' height='1'/><item id='1' left='9' width='1' height='1'/>");
  l->ReLayout();
  EXPECT_EQ(l->GetItem(1)->GetRect().left, 1);
  l->Delete();
}

// e1 refuses in the first pass and is left empty at 5,5. The second pass asks again and gets 40 by
// 12, so the rectangle ends at 45,17; the next two passes reuse that size, which keeps asked at 2.
TEST(Layout, CalcModeOneAsksOnceUntilAnswered) {
  pugi::xml_document doc;
  CLayoutCfgInfo* l = Load(doc, "<item id='1' calc_mode='1' left='5' top='5'/><item id='2' calc_mode='2' left='0' top='0'/>");
  Element e1, e2;
  e1.answer = FALSE;
  l->GetItem(1)->Init(&e1);
  l->GetItem(2)->Init(&e2);
  l->ReLayout();
  EXPECT_EQ(e1.asked, 1);
  EXPECT_EQ(e1.rect, CRect(5, 5, 5, 5));
  e1.answer = TRUE;
  l->ReLayout();
  EXPECT_EQ(e1.rect, CRect(5, 5, 45, 17));
  l->ReLayout();
  l->ReLayout();
  EXPECT_EQ(e1.asked, 2);
  EXPECT_EQ(e2.asked, 4);  // mode 2 asks at every pass
  l->GetItem(1)->Init(&e1);
  l->ReLayout();
  EXPECT_EQ(e1.asked, 3);  // rebinding asks again
  l->Reset();
  EXPECT_EQ(l->GetItem(1)->GetRect(), CRect(0, 0, 0, 0));
  l->Delete();
}

TEST(Layout, CopyHasOwnItemsAndPositions) {
  pugi::xml_document doc;
  CLayoutCfgInfo* l = Load(doc, "<item id='1' left='refer:parent|R|-10' width='10' height='10'/>");
  CLayoutCfgInfo* c = static_cast<CLayoutCfgInfo*>(l->NewCopy());
  // The source goes first, so a copy that still pointed into its items or positions would fail
  // below. The copy's left is 100 - 10 = 90.
  l->Delete();
  Element parent;
  parent.rect = CRect(0, 0, 100, 50);
  c->GetItem(-1)->Init(&parent);
  c->ReLayout();
  EXPECT_EQ(c->GetItem(1)->GetRect(), CRect(90, 0, 100, 10));
  c->Delete();
}

}  // namespace
