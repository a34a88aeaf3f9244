// The right panel on the shipped theme and configuration: layout binding, the depth head and
// its favourite button, pushes, tick replies trimmed to the visible rows, the tick-detail
// button and its page record.
#include <LayoutCfgInfo.h>
#include <PageMgr.h>
#include <QuoteText.h>
#include <RightView.h>
#include <ShowView.h>
#include <ZYQuote.h>
#include <plat/gdi_png.h>

#include <pugixml.hpp>

#include <filesystem>
#include <memory>

#include "frame_canvas.h"
#include "list_util.h"
#include "page_host.h"

using namespace ltest;
using page_test::TickReply;

namespace {

// The width 320 and height 900 match the rectangle Make gives the view by default.
struct Pane : host_test::Host {
  Pane() : host_test::Host(40, 40, 320, 900) {}
};

// Copies nothing: pData points into the string's own buffer, so rec must stay alive and unchanged
// for as long as the result is used. That is why a test that assigns a new record to its string
// calls Ask again.
ASK_DATA_EX Ask(std::string& rec) {
  ASK_DATA_EX a;
  a.pData = (BYTE*)rec.data();
  a.nLen = (int)rec.size();
  return a;
}

// Counting removes the messages from the window's queue. A call with its result ignored therefore
// resets the count before the step under test.
int CountPosted(HWND hwnd, UINT message) {
  int n = 0;
  MSG msg;
  while (::PeekMessageA(&msg, hwnd, message, message, PM_REMOVE)) ++n;
  return n;
}

class RightViewTest : public ShippedQuoteFolder {
 protected:
  // page_mgr is global, so it is cleared both here and in TearDown. A page recorded by one test
  // then cannot be found by GetBackPage in the next.
  void SetUp() override {
    ShippedQuoteFolder::SetUp();
    FillStore();
    ZYNS::page_mgr.Clear();
  }
  // The view goes first because it was given the pane's window handle and the pane as its parent.
  void TearDown() override {
    view.reset();
    pane.reset();
    ZYNS::page_mgr.Clear();
    ShippedQuoteFolder::TearDown();
  }
  // Builds a fresh pane and view, binds the layout, loads the contract and then places the parts
  // in a panel 320 wide. A second call in the same test replaces both objects, so pointers got
  // from the first call are dead after it.
  CRightView* Make(const char* code = "AU9999", int height = 900) {
    pane = std::make_unique<Pane>();
    info.market_id = 0x6100;
    info.code = code;
    info.UpdateStockInfo();
    view = std::make_unique<CRightView>(pane->hwnd, &info);
    view->SetParent(pane.get());
    view->InitLayout();
    view->RefreshStock();
    view->SetRect(CRect(0, 0, 320, height));
    view->UpdateRect();
    return view.get();
  }
  // Replaces theme layout 1 for this test process.
  void SetLayout1(const char* xml) {
    // Call this before Make, whose InitLayout binds the view's parts. Clear drops the shipped
    // items first, so an item absent from the xml is really absent. A failed ASSERT here leaves
    // only this helper, and the calling test runs on.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml));
    ZYNS::CLayoutCfgInfo* l = ZYNS::gdi_mgr.GetLayoutInfo(1);
    ASSERT_NE(l, nullptr);
    l->Clear();
    l->XmlToStruct(doc.first_child());
  }
  // Joins the cells' texts, each followed by a bar. A missing cell adds nothing, not even its bar,
  // so the position in the string does not give the column; the tests only search it for a price.
  std::string RowText(int row) {
    CTickList* list = view->GetTickList();
    std::string all;
    for (int c = 0; c < list->GetColCount(); ++c)
      if (ZYNS::CCell* cell = list->GetCell(c, row)) all += cell->GetText() + "|";
    return all;
  }
  std::unique_ptr<Pane> pane;
  std::unique_ptr<CRightView> view;
  // The view is given this member's address, so it has to outlive the view; TearDown resets the
  // view while the fixture still exists.
  st_show_view_info info;
};

}  // namespace

TEST_F(RightViewTest, LayoutBindsEveryPart) {
  CRightView* v = Make();
  EXPECT_EQ(v->GetCode()->GetCode(), "AU9999");
  ZYNS::CLayoutCfgInfo* l = ZYNS::gdi_mgr.GetLayoutInfo(1);
  EXPECT_EQ(v->GetHead()->GetRect(), l->GetItem(0)->GetRect());
  EXPECT_EQ(v->GetHead()->GetRect().Height(), 28);
  // the two quote panels as high as their rows, 4 pixels from the lines around them
  const CRect multi = v->GetMultiPanel()->GetRect(), card = v->GetCardPanel()->GetRect();
  EXPECT_EQ(multi.top, 29 + 4);
  EXPECT_EQ(multi.Height(), v->GetMultiPanel()->GetContentHeight());
  ASSERT_EQ(v->GetLines().size(), 3u);  // items 4, 5 and 6
  // Each line is one pixel high with 4 pixels free on both sides. With multi.bottom at 200, the
  // line runs from 204 to 205 and the card starts at 209.
  EXPECT_EQ(v->GetLines()[1]->GetRect(), CRect(0, multi.bottom + 4, 320, multi.bottom + 5));
  EXPECT_EQ(card.top, multi.bottom + 5 + 4);
  EXPECT_EQ(card.Height(), v->GetCardPanel()->GetContentHeight());
  EXPECT_EQ(v->GetLines()[2]->GetRect(), CRect(0, card.bottom + 4, 320, card.bottom + 5));
  EXPECT_EQ(v->GetTickList()->GetRect().top, card.bottom + 5);
  EXPECT_EQ(v->GetTickList()->GetRect().bottom, 900);
  EXPECT_TRUE(v->GetTickButton()->IsShow());
  // An 18 by 18 button, 2 pixels in from the panel's right edge (300 to 318) and 2 pixels below
  // the top of the tick list, which starts at card.bottom + 5.
  EXPECT_EQ(v->GetTickButton()->GetRect(), CRect(320 - 2 - 18, card.bottom + 7, 320 - 2, card.bottom + 25));
  EXPECT_GE(v->GetTickReqCount(), 30);
  EXPECT_GT(v->GetMultiPanel()->GetGroupCount(), 0);
  EXPECT_GT(v->GetCardPanel()->GetGroupCount(), 0);
  // the head: the two fixed texts and the favourite button on item 9 of layout 0
  CPanKouHead* head = v->GetHead();
  ASSERT_EQ(head->GetCellCount(), 2);
  EXPECT_EQ(head->GetCellAt(0)->GetText(), GetMarketData()->GetStockShowName(GetMarketData()->GetMarket(0x6100), code_of(0x6100, "AU9999")));
  EXPECT_EQ(head->GetCellAt(1)->GetText(), "黄金9999");
  ASSERT_NE(head->GetCheckButton(), nullptr);
  EXPECT_EQ(head->GetCheckButton()->GetRect(), ZYNS::gdi_mgr.GetLayoutInfo(0)->GetItem(9)->GetRect());
  EXPECT_EQ(head->GetCheckButton()->GetCheck(), ZYNS::CCheckButton::em_check);  // shipped favourite
  // filled by a push and a tick reply, drawn for a look
  std::string rec = gold_record("AU9999", 39000, 100);
  ASK_DATA_EX a = Ask(rec);
  GetQuoteDataMgr()->SetData(a);
  EXPECT_TRUE(v->UpdateData(a));
  std::string reply = TickReply(20, 20);
  v->SetTickData((const BYTE*)reply.data(), (int)reply.size());
  frame_test::Canvas canvas(320, 900);
  v->Draw(&canvas.dc);
  // These checks only ask that something was drawn in each band, the first being the head's 28
  // pixels. Wrong texts or colours would show only in the saved picture.
  EXPECT_GT(canvas.Ink(0, 0, 320, 28), 0);
  EXPECT_GT(canvas.Ink(0, 330, 320, 480), 0);
  EXPECT_GT(canvas.Ink(0, 482, 320, 900), 0);
  std::filesystem::create_directories(std::string(ZY_TEST_BIN_DIR) + "/shots");
  plat::save_dc_png(canvas.mdc.GetDC(), (std::string(ZY_TEST_BIN_DIR) + "/shots/quote_right_panel.png").c_str());
}

TEST_F(RightViewTest, LineWithoutRecordNumberAndHiddenTickButton) {
  // Item 0 is left out, so the head gets no cells. Items 9 and 10 start at 90, above item 3's top
  // of 100, which is what hides the tick button. Item 4 names its property "line" without a
  // number.
  SetLayout1(
      "<layout id=\"1\"><item name=\"panel\" calc_mode=\"3\"/>"
      "<item id=\"3\" left=\"refer:parent|L|0\" right=\"refer:parent|R|0\" top=\"100\" bottom=\"refer:parent|B|0\"/>"
      "<item id=\"4\" proy=\"line\" left=\"0\" top=\"99\" width=\"50\" height=\"1\"/>"
      "<item id=\"7\" name=\"unbound\" left=\"0\" top=\"0\" width=\"5\" height=\"5\"/>"
      "<item id=\"9\" left=\"0\" top=\"90\" width=\"20\" height=\"20\"/>"
      "<item id=\"10\" left=\"0\" top=\"90\" width=\"18\" height=\"18\"/></layout>");
  CRightView* v = Make();
  ASSERT_EQ(v->GetLines().size(), 1u);
  EXPECT_EQ(v->GetLines()[0]->GetRect(), CRect(0, 99, 50, 100));
  frame_test::Canvas canvas(320, 900);
  v->GetLines()[0]->Draw(&canvas.dc);
  // Without a number the line takes property 0. The mask keeps the low 24 bits of the colour for
  // the comparison.
  EXPECT_EQ(canvas.At(10, 99), ZYNS::gdi_mgr.GetLineProperty(0)->GetColor() & 0xFFFFFF);
  EXPECT_FALSE(v->GetTickButton()->IsShow());  // its top lies above the tick list's
  EXPECT_EQ(v->GetHead()->GetCellCount(), 0);  // no head item: never initialised
}

TEST_F(RightViewTest, TickReplyKeepsTheNewestVisibleRows) {
  // The first view only serves to measure where the tick list starts. The second is made just high
  // enough for twelve rows of 28 pixels plus 25 more.
  int top = Make("AU9999")->GetTickList()->GetRect().top;
  CRightView* v = Make("AU9999", top + 25 + 28 * 12);
  ASSERT_EQ(v->GetTickList()->GetVisibleRows(), 12);
  std::string reply = TickReply(40, 40);
  v->SetTickData((const BYTE*)reply.data(), (int)reply.size());
  ASSERT_EQ(v->GetTickList()->GetRowCount(), 12);
  // Of 40 ticks the oldest 28 are dropped, so the rows run from 390.28 at the top to 390.39, the
  // newest, at the bottom.
  EXPECT_NE(RowText(0).find("390.28"), std::string::npos) << RowText(0);
  EXPECT_NE(RowText(11).find("390.39"), std::string::npos) << RowText(11);
  // a reply whose count runs past its bytes takes only the whole ticks it holds
  reply = TickReply(40, 5);
  v->SetTickData((const BYTE*)reply.data(), (int)reply.size());
  EXPECT_EQ(v->GetTickList()->GetRowCount(), 5);
  // A negative count empties the list, removing the five rows of the reply before.
  reply = TickReply(-3, 0);
  v->SetTickData((const BYTE*)reply.data(), (int)reply.size());
  EXPECT_EQ(v->GetTickList()->GetRowCount(), 0);
  v->SetTickData(nullptr, 0);
  EXPECT_EQ(v->GetTickList()->GetRowCount(), 0);
}

TEST_F(RightViewTest, PushesForTheContractOnly) {
  CRightView* v = Make();
  std::string other = gold_record("AG9999", 5900);
  ASK_DATA_EX a = Ask(other);
  GetQuoteDataMgr()->SetData(a);
  ::ValidateRect(pane->hwnd, nullptr);
  // The window was validated just before, so any update area found below could only come from this
  // push.
  EXPECT_FALSE(v->UpdateData(a));
  EXPECT_EQ(v->GetTickList()->GetRowCount(), 0);
  RECT pending;
  EXPECT_FALSE(::GetUpdateRect(pane->hwnd, &pending, FALSE));  // nothing of the panel repainted
  std::string mine = gold_record("AU9999", 39000, 100);
  a = Ask(mine);
  GetQuoteDataMgr()->SetData(a);
  EXPECT_TRUE(v->UpdateData(a));
  EXPECT_EQ(v->GetTickList()->GetRowCount(), 1);
  EXPECT_FALSE(v->UpdateData(a));  // no text changed, the same trade refused
  EXPECT_EQ(v->GetTickList()->GetRowCount(), 1);
  // Price and volume both differ from the last record (39010 and 130 against 39000 and 100), so
  // this counts as a new trade and adds a second row.
  mine = gold_record("AU9999", 39010, 130);
  a = Ask(mine);
  GetQuoteDataMgr()->SetData(a);
  EXPECT_TRUE(v->UpdateData(a));
  EXPECT_EQ(v->GetTickList()->GetRowCount(), 2);
  ASK_DATA_EX shortRecord;
  // The pointer still leads to a full record; only the length is cut, so the refusal must come
  // from checking nLen.
  shortRecord.pData = a.pData;
  shortRecord.nLen = 4;
  EXPECT_FALSE(v->UpdateData(shortRecord));
}

TEST_F(RightViewTest, FavouriteButtonTogglesTheFavourites) {
  market_cfg_info* fav = GetQuoteCfgMgr()->GetMarketCfg(-1);
  ASSERT_NE(fav, nullptr);
  // With a second favourite in the list, the order can be checked: removing AU9999 leaves AG9999
  // alone, and adding it again puts it at index 1.
  const st_code_info ag = code_of(0x6100, "AG9999");
  AddCustomStock(&ag);
  CRightView* v = Make();
  ZYNS::CCheckButton* check = v->GetHead()->GetCheckButton();
  ASSERT_EQ(check->GetCheck(), ZYNS::CCheckButton::em_check);
  // Empties the queue, so the count at the end covers just the two clicks.
  CountPosted(pane->hwnd, update_custom_market_list);
  check->DoLClicked();
  const st_code_info au = code_of(0x6100, "AU9999");
  EXPECT_FALSE(IsCustomStock(&au));
  EXPECT_EQ(check->GetCheck(), ZYNS::CCheckButton::em_uncheck);
  // The tip names what the next click will do: add while unchecked, delete while checked.
  EXPECT_EQ(check->GetTipsText(), "加入自选");
  check->DoLClicked();
  EXPECT_TRUE(IsCustomStock(&au));
  ASSERT_EQ(fav->GetStockCount(), 2);
  EXPECT_EQ(fav->GetStockAt(1)->code, "AU9999");  // appended at the end
  EXPECT_EQ(check->GetTipsText(), "删除自选");
  EXPECT_EQ(CountPosted(pane->hwnd, update_custom_market_list), 2);
}

TEST_F(RightViewTest, TickDetailButtonRecordsATickPage) {
  CRightView* v = Make();
  v->DoButtonClicked(v->GetTickButton());
  auto* page = dynamic_cast<ZYNS::st_quote_jsfx_page_info*>(ZYNS::page_mgr.GetBackPage());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->kind, 3);
  EXPECT_EQ(page->window, pane->hwnd);
  EXPECT_EQ(std::string(page->code), "AU9999");
  EXPECT_EQ(page->market_id, 0x6100);
  v->DoButtonClicked(v->GetHead()->GetCheckButton());  // not the tick button: nothing
  // The same pointer as before shows that no further page was recorded.
  EXPECT_EQ(ZYNS::page_mgr.GetBackPage(), page);
}

TEST_F(RightViewTest, WithoutAContractEverythingStaysEmpty) {
  CRightView* v = Make("");
  EXPECT_EQ(v->GetMultiPanel()->GetGroupCount(), 0);
  EXPECT_EQ(v->GetCardPanel()->GetGroupCount(), 0);
  // Even with no groups the card keeps a content height of 20.
  EXPECT_EQ(v->GetCardPanel()->GetContentHeight(), 20);
  for (int i = 0; i < v->GetHead()->GetCellCount(); ++i) EXPECT_EQ(v->GetHead()->GetCellAt(i)->GetText(), "");
  std::string rec = gold_record("AU9999", 39000);
  ASK_DATA_EX a = Ask(rec);
  GetQuoteDataMgr()->SetData(a);
  // The record is in the store by now, but a panel without a contract takes no push.
  EXPECT_FALSE(v->UpdateData(a));
  CountPosted(pane->hwnd, update_custom_market_list);
  ZYNS::CCheckButton* check = v->GetHead()->GetCheckButton();
  ASSERT_NE(check, nullptr);
  check->DoLClicked();  // nothing to add, the list is still told
  EXPECT_EQ(CountPosted(pane->hwnd, update_custom_market_list), 1);
  frame_test::Canvas canvas(320, 900);
  // Nothing is checked after this; drawing an empty panel just has to get through.
  v->Draw(&canvas.dc);
}
