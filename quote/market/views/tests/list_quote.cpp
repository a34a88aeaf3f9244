// Quote cells and the quote list on the shipped configuration: cell updates and their
// highlight, the list's columns and rows, updates that repaint only the changed cells,
// sorting, row and column changes written to the configuration, the timer.
#include <QuoteCalc.h>
#include <QuoteList.h>
#include <plat/userheadless.h>

#include <pugixml.hpp>

#include <chrono>
#include <memory>
#include <optional>

#include "frame_canvas.h"
#include "list_util.h"

using namespace ltest;

namespace {

// The three helpers cut the colour to 24 bits so that it can be compared with canvas pixels. They
// don't check for null, so the id has to exist in the loaded theme.
COLORREF GetColor(int id) { return ZYNS::gdi_mgr.GetColorProperty(id)->GetColor() & 0xFFFFFF; }
COLORREF GetLine(int id) { return ZYNS::gdi_mgr.GetLineProperty(id)->GetColor() & 0xFFFFFF; }
COLORREF GetHighLow(int which) { return ZYNS::gdi_mgr.GetHighLowColorProperty(which)->GetColor() & 0xFFFFFF; }

struct Pane : host_test::Host {
  Pane() : host_test::Host(40, 40, 1280, 300) {}
};

class QuoteListTest : public ShippedQuoteFolder {
 protected:
  void SetUp() override {
    ShippedQuoteFolder::SetUp();
    // The contracts must be in the store before a view is built, since Cell finds rows through
    // their stock records.
    FillStore();
  }
  void TearDown() override {
    delete view;
    view = nullptr;
    pane.reset();
    ShippedQuoteFolder::TearDown();
  }
  // A list view of the market configuration in a shown pane.
  CQuoteListViews* MakeView(int market_id = 0x6100) {
    pane = std::make_unique<Pane>();
    st_show_view_info info;
    info.market_id = market_id;
    info.code = "AU9999";
    info.UpdateStockInfo();
    view = new CQuoteListViews(pane->hwnd, info, nullptr);
    view->SetParent(pane.get());
    RECT rc;
    ::GetClientRect(pane->hwnd, &rc);
    // The rows and columns are loaded before the rectangle is set, and the window is shown last,
    // so its first paint already has the complete list.
    view->ReloadList();
    view->SetRect(CRect(rc));
    ::ShowWindow(pane->hwnd, SW_SHOWNA);
    ::UpdateWindow(pane->hwnd);
    return view;
  }
  CQuoteList* List() { return view->GetQuoteList(); }
  CQuoteCell* Cell(int field, const char* code) {
    st_market_info* m = GetMarketData()->GetMarket(0x6100);
    // A row is identified by the address of the market's stock record, so the lookup still works
    // after sorting or moving rows.
    int row = List()->GetRowIndex((DWORD_PTR)m->GetStock(code));
    int col = List()->GetColIndex((DWORD)field);
    return dynamic_cast<CQuoteCell*>(List()->GetCell(col, row));
  }
  // "?" marks a missing cell and keeps it apart from a cell that exists but is empty.
  std::string Text(int field, const char* code) { return Cell(field, code) ? Cell(field, code)->GetText() : "?"; }
  // The record goes directly to the view, without being put in the store first.
  void Push(const std::string& rec) { view->OnRealtimePush((const BYTE*)rec.data(), (int)rec.size()); }
  // The window's pending update region, validated afterwards.
  CRect Pending(HRGN out = nullptr) {
    CRect rc;
    ::GetUpdateRect(pane->hwnd, &rc, FALSE);
    // Both the rectangle and the region must be fetched before the validation below empties them.
    // A caller that wants the region passes one that already exists.
    if (out) ::GetUpdateRgn(pane->hwnd, out, FALSE);
    ::ValidateRect(pane->hwnd, nullptr);
    return rc;
  }
  std::vector<uint32_t> Pixels() {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    plat::headless::window_pixels(pane->hwnd, &px, &w, &h);
    return px;
  }
  std::unique_ptr<Pane> pane;
  CQuoteListViews* view = nullptr;
};

TEST_F(QuoteListTest, CellDataFlashesOnlyOnChangesFromAValue) {
  CQuoteCellFactory factory;
  CQuoteCellProperty* prop = CQuoteCellProperty::New();
  prop->m_pFieldCfg = GetQuoteCfgMgr()->GetFieldCfg(20004);  // type -1: the caller gives the value
  ASSERT_NE(prop->m_pFieldCfg, nullptr);
  auto* cell = dynamic_cast<CQuoteCell*>(factory.CreateDataCell(prop));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->GetCellData()->m_nFieldId, 20004);
  st_quote_calc_info info;
  // With 100 units to the price, the value 3880 is shown as "38.80".
  info.nPriceUnit = 100;
  auto update = [&](std::optional<int> v, int dir = 0) {
    // The reset removes the value of the previous call, so an empty v really reaches the cell as
    // no value.
    info.Reset(20004);
    if (v) info.value = *v;
    info.nDirection = dir;
    return cell->UpdateValue(info);
  };
  // The steps run in order on the same cell and build on each other. Nothing draws the cell, so
  // the change time set by the second step stays and flash remains true for the last two, although
  // they change nothing.
  struct Step {
    const char* what;
    std::optional<int> value;
    int changed;
    const char* text;
    bool flash;
  } steps[] = {
      {"first fill", 3880, 1, "38.80", false},
      {"a new price", 3881, 1, "38.81", true},
      {"the same again", 3881, 0, "38.81", true},
      {"no value keeps the text", std::nullopt, 0, "38.81", true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(update(s.value, 1), s.changed);
    EXPECT_EQ(cell->GetText(), s.text);
    EXPECT_EQ(cell->GetCellData()->GetChangeTime() != 0, s.flash);
  }
  // from no value to a value: no flash
  CQuoteCell* fresh = dynamic_cast<CQuoteCell*>(factory.CreateDataCell(prop));
  info.Reset(20004);
  // Returns 0 because the text was empty before and stays empty.
  EXPECT_EQ(fresh->UpdateValue(info), 0);  // the field's null form is empty
  info.Reset(20004);
  info.value = 3880;
  fresh->UpdateValue(info);
  EXPECT_EQ(fresh->GetText(), "38.80");
  // The text did change from empty to "38.80", but a first value is no price movement and must not
  // be highlighted.
  EXPECT_EQ(fresh->GetCellData()->GetChangeTime(), 0);
  fresh->DisableHighlight();
  info.Reset(20004);
  info.value = 3890;
  // With the highlight off, the change is still reported, so the cell would be repainted; only the
  // change time stays 0.
  EXPECT_EQ(fresh->UpdateValue(info), 1);
  EXPECT_EQ(fresh->GetCellData()->GetChangeTime(), 0);
  // Both cells were made from prop, so they go back to the factory before it is deleted.
  factory.DeleteCell(cell);
  factory.DeleteCell(fresh);
  delete prop;
}

TEST_F(QuoteListTest, ColumnsOfTheMarketsListAndRowsInConfigurationOrder) {
  MakeView();
  // The market names its column list by id; the view has to arrive at the same list.
  quote_list_cfg_info* list = GetQuoteCfgMgr()->GetListCfg(GetQuoteCfgMgr()->GetMarketCfg(0x6100)->list_id);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(List()->GetColCount(), (int)list->field_ids.size());
  for (int c = 0; c < List()->GetColCount(); ++c) {
    // Each column carries its field id as column data, which is what GetColIndex searches by
    // elsewhere in these tests.
    EXPECT_EQ((int)List()->GetColData(c), list->field_ids[c]);
    auto* head = dynamic_cast<CQuoteHeadCell*>(List()->GetHeadCell(c));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->GetText(), GetQuoteCfgMgr()->GetFieldCfg(list->field_ids[c])->get_name());
  }
  EXPECT_EQ(List()->GetFixedColCount(), 2);  // code and name
  market_cfg_info* gold = GetQuoteCfgMgr()->GetMarketCfg(0x6100);
  ASSERT_EQ(List()->GetRowCount(), gold->GetStockCount());
  for (int r = 0; r < gold->GetStockCount(); ++r)
    EXPECT_EQ(st_code_info::Read(List()->GetRowCode(r)).GetCode(), gold->GetStockAt(r)->code);
  EXPECT_EQ(Text(24, "AUTD"), "AU(T+D)");  // the display code
  EXPECT_EQ(Text(23, "AUTD"), "黄金延期");
  // No realtime record is stored yet, so the cell is there but empty; a missing cell would give
  // "?".
  EXPECT_EQ(Text(8, "AUTD"), "");
  EXPECT_TRUE(List()->IsSort());
  EXPECT_TRUE(view->IsKeyMatch(view->GetKey()));
  EXPECT_TRUE(view->IsKeyMatch(-2));
  EXPECT_FALSE(view->IsKeyMatch(view->GetKey() + 1));
}

TEST_F(QuoteListTest, PushesRepaintOnlyTheChangedCellsAndTheTimerRepaintsThemAgain) {
  MakeView();
  // Each row gets its values first, because a push onto an empty cell counts as a first fill and
  // would not be highlighted.
  for (const char* code : {"AU9999", "AG9999", "AUTD"}) {
    std::string r = gold_record(code, 38900);
    ASSERT_NE(DataParsing::GetRealTimeDataLen((const BYTE*)r.data()), 0);
    ASSERT_TRUE(r.size() == (size_t)DataParsing::GetRealTimeDataLen((const BYTE*)r.data())) << code;
    ASSERT_TRUE((ASK_DATA_EX{(BYTE*)r.data(), (int)r.size()}).pData);
    GetQuoteDataMgr()->SetData(ASK_DATA_EX{(BYTE*)r.data(), (int)r.size()});
  }
  view->UpdateAllRows();
  ::UpdateWindow(pane->hwnd);
  EXPECT_EQ(Text(8, "AU9999"), "389.00");
  EXPECT_EQ(Text(12, "AU9999"), "1.00");  // against the previous close 388.00
  // Throws away what the setup left pending, so that the next checks see only what a push
  // invalidates.
  Pending();

  // an unchanged record invalidates nothing
  Push(gold_record("AU9999", 38900));
  EXPECT_TRUE(Pending().IsRectEmpty());
  // a short record and an unknown code change nothing
  std::string shortRec = gold_record("AU9999", 39999);
  // 100 bytes are fewer than the record's own length asks for. Had either record been accepted,
  // its price would show as 399.99.
  Push(shortRec.substr(0, 100));
  Push(gold_record("ZZZ", 39999));
  EXPECT_TRUE(Pending().IsRectEmpty());
  EXPECT_EQ(Text(8, "AU9999"), "389.00");

  // a new latest price: exactly its changed cells are invalidated
  Push(gold_record("AU9999", 38950));
  EXPECT_EQ(Text(8, "AU9999"), "389.50");
  EXPECT_EQ(Cell(8, "AU9999")->GetCellData()->GetDirection(), 1);
  EXPECT_NE(Cell(8, "AU9999")->GetCellData()->GetChangeTime(), 0);
  // The regions are created empty because GetUpdateRgn and CombineRgn write into an existing
  // region and don't make one.
  CRgn pending, cells;
  pending.CreateRectRgn(0, 0, 0, 0);
  cells.CreateRectRgn(0, 0, 0, 0);
  // Region and rectangle come from the same call, as Pending validates the window and a second
  // call would find nothing.
  CRect area = Pending((HRGN)pending.GetSafeHandle());
  int row = List()->GetRowIndex((DWORD_PTR)GetMarketData()->GetMarket(0x6100)->GetStock("AU9999"));
  int changed = 0;
  for (int c = 0; c < List()->GetColCount(); ++c) {
    int f = (int)List()->GetColData(c);
    CRect rc;
    // The expected area is built from the cells that report a change in the last update,
    // independently of what the window was told to repaint.
    if (Cell(f, "AU9999")->GetCellData()->IsChanged()) {
      ASSERT_TRUE(List()->GetCellRect(c, row, rc));
      CRgn one;
      one.CreateRectRgnIndirect(&rc);
      cells.CombineRgn(&cells, &one, RGN_OR);
      ++changed;
    }
  }
  EXPECT_GE(changed, 7);  // latest, change, ratio, high, low, open, bid, ask
  // (the window keeps its pending area as one rectangle: the changed cells' bounding box)
  CRect cbox, pbox;
  ::GetRgnBox((HRGN)cells.GetSafeHandle(), &cbox);
  ::GetRgnBox((HRGN)pending.GetSafeHandle(), &pbox);
  EXPECT_EQ(pbox, cbox);
  EXPECT_EQ(area, cbox);

  // the partial repaint gives the pixels of a whole repaint
  ::InvalidateRgn(pane->hwnd, (HRGN)cells.GetSafeHandle(), FALSE);
  ::UpdateWindow(pane->hwnd);
  // The partial result is taken first. Both paints must fall within the highlight time, since a
  // highlight expiring between them would change the pixels.
  std::vector<uint32_t> partial = Pixels();
  ::InvalidateRect(pane->hwnd, nullptr, FALSE);
  ::UpdateWindow(pane->hwnd);
  EXPECT_TRUE(Pixels() == partial);
  host_test::Shot(pane->hwnd, "quote_list_highlight");
  // about 600 ms after the change the timer invalidates the highlighted cells again
  ::ValidateRect(pane->hwnd, nullptr);
  // Zeroed so that a timeout leaves a message number other than the timer's and fails the
  // assertion after the loop.
  MSG msg{};
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Only the timer message is taken out. A general message pump would also handle the paint it
  // causes, and the invalidated area could no longer be read.
  while (!::PeekMessageA(&msg, pane->hwnd, ::timer, ::timer, PM_REMOVE) && std::chrono::steady_clock::now() < end)
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_POSTMESSAGE);
  ASSERT_EQ(msg.message, ::timer);
  ::DispatchMessageA(&msg);
  CRgn again;
  again.CreateRectRgn(0, 0, 0, 0);
  // Reading the area validates it, so it has to be invalidated again below before the window can
  // draw it.
  Pending((HRGN)again.GetSafeHandle());
  CRect abox;
  ::GetRgnBox((HRGN)again.GetSafeHandle(), &abox);
  EXPECT_EQ(abox, cbox);
  ::InvalidateRgn(pane->hwnd, (HRGN)again.GetSafeHandle(), FALSE);
  ::UpdateWindow(pane->hwnd);  // the highlight has expired: drawing clears it
  EXPECT_EQ(Cell(8, "AU9999")->GetCellData()->GetChangeTime(), 0);
}

TEST_F(QuoteListTest, SortingTextAndNumbersWithInvalidValuesFirst) {
  MakeView();
  // 389.00 and 387.00, so the order by price differs from the configuration's order, which starts
  // with AU9999.
  std::string au = gold_record("AU9999", 38900), td = gold_record("AUTD", 38700);
  GetQuoteDataMgr()->SetData(ASK_DATA_EX{(BYTE*)au.data(), (int)au.size()});
  GetQuoteDataMgr()->SetData(ASK_DATA_EX{(BYTE*)td.data(), (int)td.size()});
  view->UpdateAllRows();  // AG9999 has no record: its values stay invalid
  // Reads the codes from the rows as they are shown, which after sorting is no longer the
  // configuration's order.
  auto codes = [&] {
    std::vector<std::string> out;
    for (int r = 0; r < List()->GetRowCount(); ++r) out.push_back(st_code_info::Read(List()->GetRowCode(r)).GetCode());
    return out;
  };
  CRect head;
  int priceCol = List()->GetColIndex(8), nameCol = List()->GetColIndex(24);
  // Row -1 is the head.
  ASSERT_TRUE(List()->GetCellRect(priceCol, -1, head));
  POINT p{head.CenterPoint().x, head.CenterPoint().y};
  ::ClientToScreen(pane->hwnd, &p);
  plat::headless::click(p.x, p.y);
  host_test::PumpUntil([&] { return List()->GetSortInfo().nState != 0; });
  EXPECT_EQ(List()->GetSortInfo().nCol, priceCol);
  // The row without a value comes first, then 387.00 before 389.00.
  EXPECT_EQ(codes(), (std::vector<std::string>{"AG9999", "AUTD", "AU9999"}));
  // a drag while sorted leaves the configuration
  List()->MoveRowOrder(0, 2);
  // While sorted, a row's position says nothing about the user's own order, so AU9999 stays first
  // in the configuration.
  EXPECT_EQ(GetQuoteCfgMgr()->GetMarketCfg(0x6100)->GetStockAt(0)->code, "AU9999");
  ASSERT_TRUE(List()->GetCellRect(nameCol, -1, head));
  p = {head.CenterPoint().x, head.CenterPoint().y};
  ::ClientToScreen(pane->hwnd, &p);
  plat::headless::click(p.x, p.y);
  // The order by code is the same as the one by price, so the rows alone would not show that a
  // second sort took place; the sort column does.
  host_test::PumpUntil([&] { return List()->GetSortInfo().nCol == nameCol; });
  // "AG" precedes "AU" by its second letter, and "(" has a lower character code than "9".
  EXPECT_EQ(codes(), (std::vector<std::string>{"AG9999", "AUTD", "AU9999"}));  // "AU(T+D)" before "AU9999"
}

TEST_F(QuoteListTest, RowMovesAndWidthsGoToTheConfiguration) {
  MakeView();
  market_cfg_info* gold = GetQuoteCfgMgr()->GetMarketCfg(0x6100);
  List()->MoveRowOrder(0, 2);  // unsorted: AU9999 to AUTD's place
  EXPECT_EQ(gold->GetStockAt(2)->code, "AU9999");
  quote_list_cfg_info* list = dynamic_cast<quote_list_cfg_info*>(List()->GetListCfg());
  ASSERT_NE(list, nullptr);
  // As long as the user has changed no width the list stores none, and the fields' own widths
  // apply.
  ASSERT_TRUE(list->widths.empty());
  // One change fills the whole width list: column 2 gets 133 and the others the width of their
  // field, so that there is an entry for each column.
  List()->ChangeColWidth(2, 133);
  ASSERT_TRUE(list->IsWidthVaild());
  for (size_t i = 0; i < list->field_ids.size(); ++i)
    EXPECT_EQ(list->widths[i], i == 2 ? 133 : GetQuoteCfgMgr()->GetFieldCfg(list->field_ids[i])->width) << i;
  // The view uses the configuration, so it is deleted before the release.
  delete view;
  view = nullptr;
  ReleaseZYQuoteDll();
  std::ifstream in(dir / "Setting" / "QuoteCfg" / "user_list.xml", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find(",133,"), std::string::npos) << text;
  std::ifstream m(dir / "Setting" / "QuoteCfg" / "market.xml", std::ios::binary);
  std::string markets((std::istreambuf_iterator<char>(m)), {});
  // After the move AU9999 is last, so its code must come later in the file than AUTD.
  EXPECT_LT(markets.find("AUTD"), markets.find("AU9999"));
}

TEST_F(QuoteListTest, ArrowCellsAndNarrowSortedHeadCells) {
  COLORREF up = GetHighLow(1), back = GetColor(126);
  // Builds a field that is not part of the configuration. The unique_ptr owns it, and the cases
  // below and their cells only borrow the pointer, so with and without must outlive them.
  auto field = [](const char* xml) {
    pugi::xml_document doc;
    doc.load_string(xml);
    auto* f = quote_field_cfg_info::New();
    f->XmlToStruct(doc.first_child());
    return std::unique_ptr<quote_field_cfg_info>(f);
  };
  auto with = field("<field id=\"7001\" type=\"70\" img=\"33\"/>");
  auto without = field("<field id=\"7002\" type=\"70\"/>");
  // An arrow needs both an image on the field and a direction other than 0; the last two cases
  // each lack one of these.
  struct Case {
    quote_field_cfg_info* field;
    int direction;
    bool arrow;
  } cases[] = {{with.get(), 1, true}, {with.get(), -1, true}, {with.get(), 0, false}, {without.get(), 1, false}};
  for (const Case& c : cases) {
    frame_test::Canvas canvas(60, 24);
    CQuoteArrowCell cell;
    cell.SetFieldCfg(c.field);
    cell.SetCellText("", c.direction);
    cell.SetRect(CRect(0, 0, 60, 24));
    ZYNS::st_cell_draw info;
    info.pDC = &canvas.dc;
    // Without lines and text, whatever differs from the background must belong to the arrow.
    info.bDrawLine = 0;
    cell.Draw(info);
    // Ink is the 1440 pixels of the canvas less those in the background colour.
    int ink = 60 * 24 - canvas.Count(back, 0, 0, 60, 24);
    EXPECT_EQ(ink > 20, c.arrow) << c.field->get_id() << "/" << c.direction;
    if (c.direction == 1 && c.arrow) {
      EXPECT_GT(canvas.Count(up, 0, 0, 60, 24), 10);
    }
  }
  // a sorted head cell narrower than 14 pixels: background and lines only
  auto* price = GetQuoteCfgMgr()->GetFieldCfg(8);
  // 13 is the largest width below the limit, 40 leaves room for arrow and title.
  for (int width : {13, 40}) {
    frame_test::Canvas canvas(width, 24);
    CQuoteHeadCell head(nullptr);
    head.SetFieldCfg(price);
    head.SetText(price->get_name().c_str());
    head.SetRect(CRect(0, 0, width, 24));
    ZYNS::st_cell_draw info;
    info.pDC = &canvas.dc;
    info.nSortState = 1;
    head.Draw(info);
    int lines = canvas.Count(GetLine(10), 0, 0, width, 24) + canvas.Count(GetLine(11), 0, 0, width, 24);
    // What remains of the cell after background and lines: in the narrow case all 312 pixels must
    // be accounted for, so the remainder is 0.
    int other = width * 24 - canvas.Count(GetColor(125), 0, 0, width, 24) - lines;
    EXPECT_EQ(other > 0, width == 40) << width;  // the arrow and the title only in the wide one
    EXPECT_EQ(canvas.Count(GetColor(135), 0, 0, width, 24) > 0, width == 40) << width;
  }
}

TEST_F(QuoteListTest, DestroyedWhilstItsTimerIsPending) {
  MakeView();
  std::string r = gold_record("AU9999", 38900);
  GetQuoteDataMgr()->SetData(ASK_DATA_EX{(BYTE*)r.data(), (int)r.size()});
  view->UpdateAllRows();
  // The price moves from 389.00 to 389.90, a change from an existing value, which is highlighted
  // and so starts the timer.
  Push(gold_record("AU9999", 38990));  // the timer runs
  delete view;
  view = nullptr;
  // the pending timer neither calls the dead list nor posts to it
  MSG msg;
  // One second is longer than the 600 ms or so of the highlight, so a timer left running would
  // have fired by then. The message is only looked at and stays in the queue.
  bool posted = host_test::PumpUntil(
      [&] { return ::PeekMessageA(&msg, pane->hwnd, ::timer, ::timer, PM_NOREMOVE) != FALSE; }, 1);
  LRESULT result = 0;
  if (posted) {
    // A message that was posted all the same is handed to the pane by hand, which must answer 0
    // and not reach for the deleted view.
    EXPECT_EQ(pane->HandOtherMessage(::timer, msg.wParam, msg.lParam, &result), 0);
  }
}

}  // namespace
