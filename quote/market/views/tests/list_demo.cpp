// The quote list and the tick list against the quote test server: the realtime answer fills
// the rows, pushes update single rows, the highlight is repainted away, the user drags a
// row, widens a column and sorts, and the configuration files keep it; forty Chinese rows in
// both themes; a tick list filled from a tick answer and then from pushes.
#include <ChartCanvas.h>
#include <QuoteList.h>
#include <TickList.h>
#include <pango/pangocairo.h>
#include <plat/gdi_internal.h>
#include <plat/gdi_png.h>
#include <sys/stat.h>
#include <plat/userheadless.h>

#include <CharsetConvert.h>

#include <functional>
#include <memory>

#include "frame_canvas.h"
#include "list_util.h"

using namespace ltest;

namespace {

using host_test::Script;

// A window that hands every rsp_data (body, value) to a handler while the body is valid.
struct Receiver {
  // A window procedure has no object to read members from, so the handler sits in a function-local
  // static. It is shared by every Receiver: a second one alive at the same time would use the same
  // handler, and destroying either would clear it for both.
  static std::function<void(const BYTE*, LPARAM)>& Handler() {
    static std::function<void(const BYTE*, LPARAM)> h;
    return h;
  }
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // A zero rsp_data must not match, or every WM_NULL, whose number is 0, would be taken for an
    // answer.
    if (rsp_data && m == rsp_data) {
      if (Handler() && w) Handler()((const BYTE*)w, l);
      return 0;
    }
    return ::DefWindowProcA(h, m, w, l);
  }
  Receiver() { hwnd = make_window(&Proc, "QuoteListReceiver"); }
  ~Receiver() {
    // Emptied before the window goes, because the handlers capture locals of a test body by
    // reference and must not run once those are gone.
    Handler() = nullptr;
    ::DestroyWindow(hwnd);
  }
  HWND hwnd;
};

struct Pane : host_test::Host {
  Pane(int w, int h) : host_test::Host(100, 100, w, h) {}
};

// Asks the server for n full pushes until its push set holds the subscription (it pushes
// nothing before); the number it sent, 0 when it never did.
int PushOnce(zytest::Peer& peer, int n) {
  // At most 50 rounds. A push that reached nobody reports 0 and is tried again after a short spell
  // of message handling.
  for (int attempt = 0; attempt < 50; ++attempt) {
    // Counted before the command is sent, so the wait below is for a new line: with two PUSHED
    // lines already there it waits for the third and cannot be satisfied by an old one.
    size_t lines = peer.lines_with("PUSHED ").size();
    peer.command("push " + std::to_string(n));
    if (!peer.wait_count("PUSHED ", lines + 1)) return 0;
    std::string last = peer.lines_with("PUSHED ").back();
    // The count is what follows the last space, so a line ending in "PUSHED 6" gives 6.
    int sent = atoi(last.substr(last.rfind(' ') + 1).c_str());
    if (sent > 0) return sent;
    // The condition is never true, so this simply handles messages until the time is up, which
    // gives the client a chance to get its subscription out.
    pump_until([] { return false; }, 20);  // the subscription is still on its way
  }
  return 0;
}

class QuoteListServer : public ShippedQuoteFolder {
 protected:
  void TearDown() override {
    // The order matters: first no handler can run, then the connection stops, then the view goes,
    // and only then the pane whose window the view was built on.
    Receiver::Handler() = nullptr;
    if (CQuoteComm* c = GetQuoteComm()) c->Stop();
    delete view;
    view = nullptr;
    pane.reset();
    ShippedQuoteFolder::TearDown();
  }
  void MakeView(int w, int h) {
    // Assigning a new pane destroys the old one and its window, so a caller that builds a second
    // view has to delete the first view beforehand, as the theme loop does.
    pane = std::make_unique<Pane>(w, h);
    st_show_view_info info;
    info.market_id = 0x6100;
    info.UpdateStockInfo();
    view = new CQuoteListViews(pane->hwnd, info, nullptr);
    view->SetParent(pane.get());
    view->ReloadList();
    RECT rc;
    ::GetClientRect(pane->hwnd, &rc);
    view->SetRect(CRect(rc));
    ::ShowWindow(pane->hwnd, SW_SHOWNA);
    ::UpdateWindow(pane->hwnd);
  }
  CQuoteList* List() { return view->GetQuoteList(); }
  CQuoteCell* Cell(int row, int field) {
    // Fields are addressed by id because a column's position can change. The result is null when
    // the cell is of another type, and most callers use it unchecked.
    return dynamic_cast<CQuoteCell*>(List()->GetCell(List()->GetColIndex((DWORD)field), row));
  }
  // The latest price of the stored realtime record as the list should show it.
  std::string Expected(int row) {
    st_code_info code = st_code_info::Read(List()->GetRowCode(row));
    const st_realtime_entry* e = GetQuoteDataMgr()->GetData(code.GetCode());
    // A contract without a record gives a word that can't equal a price text, so the comparison
    // fails visibly.
    if (!e) return "none";
    char text[32];
    // The price is a 32-bit integer at byte 44 in hundredths: 38950 becomes "389.50". It is read
    // from the store and not from the cell, which keeps the expectation independent of the list.
    snprintf(text, sizeof text, "%.2f", QGetI32(e->pData + 44) / 100.0);
    return text;
  }
  // A nonzero change time means that a cell is still highlighted; drawing the cell after the
  // highlight has expired sets it back to 0.
  bool AnyHighlighted() {
    for (int r = 0; r < List()->GetRowCount(); ++r)
      for (int c = 0; c < List()->GetColCount(); ++c)
        if (auto* cell = dynamic_cast<CQuoteCell*>(List()->GetCell(c, r)))
          if (cell->GetCellData()->GetChangeTime() != 0) return true;
    return false;
  }
  // Cell rectangles are in client coordinates while the injected mouse input takes screen
  // coordinates.
  void ScreenPoint(int x, int y, POINT& p) {
    p = {x, y};
    ::ClientToScreen(pane->hwnd, &p);
  }
  std::unique_ptr<Pane> pane;
  CQuoteListViews* view = nullptr;
};

TEST_F(QuoteListServer, AnswersPushesAndTheUsersChangesEndInTheConfiguration) {
  ReleaseZYQuoteDll();
  zytest::Peer peer("quote_server.py");
  HWND hostw = Host();
  CQuoteComm* comm = StartAt(peer.port(), hostw);
  ASSERT_TRUE(pump_until([] { return !Windows::get().inits.empty(); }));
  MakeView(1280, 260);
  ASSERT_EQ(List()->GetRowCount(), 3);
  Receiver receiver;
  HWND w = receiver.hwnd;
  int pushes = 0, answers = 0;
  // The first 16 bits of the body tell the kind of message. An answer refreshes all rows from the
  // store, whereas a push carries one record in value and goes straight to the view.
  Receiver::Handler() = [&](const BYTE* body, LPARAM value) {
    if (QGetU16(body) == QT_REALTIME) {
      ++answers;
      view->UpdateAllRows();
    } else if (QGetU16(body) == QT_PUSH && value) {
      ++pushes;
      const BYTE* rec = (const BYTE*)value;
      // The length comes from the record itself, since the message brings only a pointer.
      view->OnRealtimePush(rec, DataParsing::GetRealTimeDataLen(rec));
    }
  };
  std::vector<st_code_info> codes;
  for (int r = 0; r < List()->GetRowCount(); ++r) codes.push_back(st_code_info::Read(List()->GetRowCode(r)));
  CReqHandleData all(w);
  all.S_0x201(codes);
  ASSERT_EQ(SendQuoteReq(&all, 1, (UINT)view->GetKey()), 1);
  ASSERT_TRUE(pump_until([&] { return answers > 0; }));
  ::UpdateWindow(pane->hwnd);
  for (int r = 0; r < List()->GetRowCount(); ++r) {
    EXPECT_EQ(Cell(r, 8)->GetText(), Expected(r)) << r;
    EXPECT_FALSE(Cell(r, 12)->GetText().empty()) << r;
  }
  // pushes update single rows, with the rise and fall colours
  for (const st_code_info& c : codes) Subscribe(QT_PUSH, c, w);
  // This request names no contracts, so they have to be subscribed before it is built.
  CReqHandleData sub(w);
  sub.S_0xA01();
  ASSERT_EQ(SendQuoteReq(&sub, 1, (UINT)view->GetKey()), 1);
  int sent = PushOnce(peer, 6);
  ASSERT_EQ(sent, 6);
  // The server's count only says what was sent; messages must be handled until the receiver has
  // counted as many.
  ASSERT_TRUE(pump_until([&] { return pushes >= sent; }));
  ::UpdateWindow(pane->hwnd);
  for (int r = 0; r < List()->GetRowCount(); ++r) {
    EXPECT_EQ(Cell(r, 8)->GetText(), Expected(r)) << r;
    const BYTE* stock = List()->GetRowCode(r);
    // The reference price the colour is judged by depends on the contract: child type 3 takes the
    // value at byte 44 of the stock record, other types the one at byte 40.
    int ref = CStockKind(st_code_info::Read(stock)).IsChildType(3) ? QGetI32(stock + 44) : QGetI32(stock + 40);
    double latest = atof(Cell(r, 8)->GetText().c_str()) * 100;
    // The text is turned back into hundredths as a double, so half a unit of tolerance absorbs
    // rounding. With ref 38800, "388.00" gives 0, "388.01" gives 1 and "387.99" gives -1.
    int dir = latest > ref + 0.5 ? 1 : latest < ref - 0.5 ? -1 : 0;
    EXPECT_EQ(Cell(r, 8)->GetCellData()->GetDirection(), dir) << r;
  }
  EXPECT_TRUE(AnyHighlighted());
  host_test::Shot(pane->hwnd, "quote_list_server_pushed");
  // about 600 ms after the last change the list repaints its highlighted cells plainly
  ASSERT_TRUE(host_test::PumpUntil([&] { return !AnyHighlighted(); }, 5));

  // a long press on a row's code cell drags the contract to the last row
  market_cfg_info* gold = GetQuoteCfgMgr()->GetMarketCfg(0x6100);
  // Kept as a copy because the drag puts another contract at index 0, and the code is compared
  // once more after the configuration has been released and loaded again.
  std::string first = gold->GetStockAt(0)->code;
  CRect a, b;
  ASSERT_TRUE(List()->GetCellRect(0, 0, a));
  ASSERT_TRUE(List()->GetCellRect(0, 2, b));
  POINT from, to;
  ScreenPoint(a.CenterPoint().x, a.CenterPoint().y, from);
  // Four pixels above the bottom edge, so the drop falls into the lower end of the last row.
  ScreenPoint(b.CenterPoint().x, b.bottom - 4, to);
  plat::headless::move(from.x, from.y);
  plat::headless::pump();
  // Each pair is a condition and the action that follows it. The pointer starts down the rows in
  // steps of 10 pixels only after the long press has become a drag, and the button is released
  // only once the list knows a drop row.
  Script drag({{[&] { return List()->IsDragging(); },
                [&] {
                  for (int y = from.y; y <= to.y; y += 10) plat::headless::move(to.x, y);
                  plat::headless::move(to.x, to.y);
                }},
               {[&] { return List()->GetRowDrag().nDrop >= 0; },
                [&] { plat::headless::button(to.x, to.y, 0, false); }}});
  plat::headless::button(from.x, from.y, 0, true);
  // The release has still to be processed after the script's last step, hence the second
  // condition.
  ASSERT_TRUE(host_test::PumpUntil([&] { return drag.Done() && !List()->IsDragging(); }));
  EXPECT_EQ(gold->GetStockAt(2)->code, first);
  // a divider drag widens column 2
  int before = List()->GetColWidth(2);
  CRect head;
  ASSERT_TRUE(List()->GetCellRect(2, -1, head));
  // Two pixels inside the right edge is close enough to grab the divider rather than the head
  // cell.
  ScreenPoint(head.right - 2, head.CenterPoint().y, from);
  // (a press held past the 500 ms long press picks the column up instead; on a loaded
  // machine the injected events can take that long, so the gesture is tried again)
  for (int attempt = 0; attempt < 3 && List()->GetColWidth(2) == before; ++attempt) {
    // The loop ends as soon as the width differs, so a successful drag is not repeated and the
    // width grows by 40 once.
    plat::headless::drag(from.x, from.y, from.x + 40, from.y, 4);
    host_test::PumpUntil([&] { return List()->GetColWidth(2) != before && !List()->IsDragging(); }, 3);
  }
  EXPECT_EQ(List()->GetColWidth(2), before + 40);
  // a header click sorts by the latest price
  int priceCol = List()->GetColIndex(8);
  // The column index is read anew in each round, because a press held too long may have moved the
  // column instead of sorting by it.
  for (int attempt = 0; attempt < 3 && List()->GetSortInfo().nCol != priceCol; ++attempt) {
    ASSERT_TRUE(List()->GetCellRect(List()->GetColIndex(8), -1, head));
    ScreenPoint(head.CenterPoint().x, head.CenterPoint().y, from);
    plat::headless::click(from.x, from.y);
    host_test::PumpUntil([&] { return List()->GetSortInfo().nCol == List()->GetColIndex(8) && !List()->IsDragging(); }, 3);
    priceCol = List()->GetColIndex(8);
  }
  ASSERT_EQ(List()->GetSortInfo().nCol, priceCol);
  // State 1 is ascending, which the loop below confirms row by row.
  ASSERT_EQ(List()->GetSortInfo().nState, 1);
  for (int r = 1; r < List()->GetRowCount(); ++r)
    EXPECT_LE(Cell(r - 1, 8)->GetCellData()->GetValue().GetDouble(), Cell(r, 8)->GetCellData()->GetValue().GetDouble());
  ::UpdateWindow(pane->hwnd);
  host_test::Shot(pane->hwnd, "quote_list_server_sorted");

  // release writes the row order and the widths
  comm->Stop();
  // The handler uses view, so it has to be gone before the view is deleted.
  Receiver::Handler() = nullptr;
  delete view;
  view = nullptr;
  ReleaseZYQuoteDll();
  std::ifstream lists(dir / "Setting" / "QuoteCfg" / "user_list.xml", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(lists)), {});
  // The commas on both sides make this match a whole entry of the width list, not the tail of a
  // longer number.
  EXPECT_NE(text.find("," + std::to_string(before + 40) + ","), std::string::npos) << text;
  ASSERT_EQ(InitZYQuoteDll(), 1);
  // Looked up again rather than through gold, which belongs to the configuration released above.
  EXPECT_EQ(GetQuoteCfgMgr()->GetMarketCfg(0x6100)->GetStockAt(2)->code, first);
  EXPECT_EQ(GetQuoteCfgMgr()->GetListCfg(0)->widths.at(2), before + 40);
}

// The face the platform draws a theme font with; whether pango lays the text out with no
// unknown glyph in it.
bool LaysOutWithoutUnknownGlyphs(const std::string& gbk, const ZYNS::CFontProperty* font) {
  std::string face = plat::gdi_map_face(font->GetLogFont().lfFaceName);
  // Nothing is drawn on this surface; it only provides the cairo context that the layout needs.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  cairo_t* cr = cairo_create(s);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* desc = pango_font_description_from_string(face.c_str());
  // Pango counts in 1/1024 of a unit, so this is 12288 for a height of 12 pixels.
  pango_font_description_set_absolute_size(desc, 12 * PANGO_SCALE);
  pango_layout_set_font_description(layout, desc);
  ZYNS::CCharsetConvert text(gbk.c_str(), ZYNS::CCharsetConvert::TYPE_ANSI);
  // Pango takes UTF-8, and a failed conversion becomes an empty string here instead of a null
  // pointer.
  std::string utf8 = text.Utf8() ? text.Utf8() : "";
  pango_layout_set_text(layout, utf8.c_str(), -1);
  int unknown = pango_layout_get_unknown_glyphs_count(layout);
  pango_font_description_free(desc);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  // An empty text has no unknown glyphs either, so without the second condition a failed
  // conversion would pass.
  return unknown == 0 && !utf8.empty();
}

TEST_F(QuoteListServer, FortyChineseRowsInBothThemes) {
  static const char* const kNames[] = {"黄金", "白银", "铂金", "钯金", "黄金延期", "白银延期", "迷你黄金", "国际金",
                                       "伦敦银", "美元人民币"};
  // 24832 is 0x6100 in decimal, the market id used for the store and the view.
  std::string exten = "<market id=\"24832\" decimal=\"2\">";
  MarketDef gold{0x6100, {}};
  std::vector<std::string> codes, names;
  for (int i = 0; i < 40; ++i) {
    codes.push_back("G" + std::to_string(1000 + i));
    // The ten names repeat with a rising number: row 0 is "黄金1", row 10 is "黄金2" and row 39 ends
    // in 4.
    names.push_back(std::string(kNames[i % 10]) + std::to_string(i / 10 + 1));
    exten += "<item code=\"" + codes.back() + "\" child_type=\"1\"/>";
  }
  // A second loop, because the c_str() pointers may be taken only when both vectors have stopped
  // growing; growth moves the strings and would leave earlier pointers dangling.
  for (int i = 0; i < 40; ++i) gold.stocks.push_back({codes[i].c_str(), names[i].c_str(), (UINT)(38000 + 10 * i)});
  std::ofstream(dir / "Setting" / "QuoteCfg" / "stock_exten.xml", std::ios::binary) << exten + "</market>";
  ReleaseZYQuoteDll();
  // Replaced after the release, since the release writes the configuration files and could
  // overwrite an earlier change.
  fs::remove(dir / "Setting" / "QuoteCfg" / "market.xml");
  std::ofstream(dir / "Setting" / "QuoteCfg" / "market.xml", std::ios::binary)
      << "<market id=\"24832\" name=\"gold\" list_id=\"1\"/>";  // 12 columns
  ASSERT_EQ(InitZYQuoteDll(), 1);
  FillStore({gold});
  for (int i = 0; i < 40; ++i) {
    // The price lies 25 below, on or 25 above the contract's reference in turn: row 0 has 37975
    // against 38000, row 1 38010 against 38010, row 2 38045 against 38020. All three directions
    // therefore appear.
    std::string r = gold_record(codes[i].c_str(), 38000 + 10 * i + (i % 3 - 1) * 25, 100 + i, 0, 38000 + 10 * i);
    GetQuoteDataMgr()->SetData(ASK_DATA_EX{(BYTE*)r.data(), (int)r.size()});
  }
  int rowHeight = 28;
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    ZYNS::ui_setting_mgr.SetStyleTheme(theme);
    // Fonts and colours are loaded again after the theme has changed, and the view is rebuilt
    // after that.
    ZYNS::gdi_mgr.Clear();
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
    delete view;
    view = nullptr;
    // 25 pixels for the head and 28 for each row make 1145, so all forty rows are visible and can
    // be measured.
    MakeView(1000, 25 + rowHeight * 40);
    ASSERT_EQ(List()->GetRowCount(), 40);
    ASSERT_EQ(List()->GetColCount(), 12);
    view->UpdateAllRows();
    List()->SetSelRow(3, TRUE, FALSE);
    ::InvalidateRect(pane->hwnd, nullptr, FALSE);
    ::UpdateWindow(pane->hwnd);
    host_test::Shot(pane->hwnd, theme == 0 ? "quote_list_40_dark" : "quote_list_40_light");
    std::vector<uint32_t> px;
    int pw = 0, ph = 0;
    ASSERT_TRUE(plat::headless::window_pixels(pane->hwnd, &px, &pw, &ph));
    int nameCol = List()->GetColIndex(23);
    const ZYNS::CFontProperty* font = ZYNS::gdi_mgr.GetFontProperty(53);
    ASSERT_NE(font, nullptr);
    for (int r = 0; r < 40; ++r) {
      CRect rc;
      ASSERT_TRUE(List()->GetCellRect(nameCol, r, rc)) << r;
      // The background is sampled inside each cell, so the count also holds for the selected row
      // and for either theme. The mask drops the alpha byte.
      uint32_t back = px[(rc.top + 2) * pw + rc.left + 2] & 0xFFFFFF;
      int ink = 0;
      // The margin of three pixels keeps the cell's border lines out of the ink count.
      for (int y = rc.top + 3; y < rc.bottom - 3; ++y)
        for (int x = rc.left + 3; x < rc.right - 3; ++x) ink += (px[y * pw + x] & 0xFFFFFF) != back;
      EXPECT_GT(ink, 30) << names[r];
      EXPECT_TRUE(LaysOutWithoutUnknownGlyphs(Cell(r, 23)->GetText(), font)) << names[r];
    }
  }
}

struct TickHost : CDrawView {
  // The pointer leads into this object, so the host has to outlive a list that asks it for the
  // contract.
  const st_code_info* GetCode() override { return &code; }
  st_code_info code;
};

TEST_F(QuoteListServer, TickListFromATickAnswerAndThenFromPushes) {
  ReleaseZYQuoteDll();
  zytest::Peer peer("quote_server.py");
  StartAt(peer.port(), Host());
  ASSERT_TRUE(pump_until([] { return !Windows::get().inits.empty(); }));
  int added = 0;
  pane = std::make_unique<Pane>(420, 25 + 28 * 14);
  TickHost drawView;
  drawView.code = code_of(0x6100, "AUTD");
  drawView.SetParent(pane.get());
  CTickCellFactory factory;
  auto tick = std::make_unique<CTickList>(&drawView, &factory, nullptr, CTickList::kLong);  // dies first
  ASSERT_EQ(tick->InitCol(), 5);
  tick->InitData();
  RECT rc;
  ::GetClientRect(pane->hwnd, &rc);
  drawView.SetRect(CRect(rc));
  tick->SetRect(CRect(rc));
  Receiver receiver;
  int answers = 0, pushes = 0;
  Receiver::Handler() = [&](const BYTE* body, LPARAM value) {
    if (QGetU16(body) == QT_LAST_TICK) {  // n ticks of 24 bytes after the head
      ++answers;
      // The answer replaces what earlier pushes have added, otherwise the same trades could be
      // listed twice.
      tick->Clear();
      int n = QGetI32(body + 16);
      // The count is at byte 16 and the ticks start at byte 20, so tick 2 is read at 20 + 48 = 68.
      // The cap of 1000 bounds the loop if the count is nonsense.
      for (int i = 0; i < n && i < 1000; ++i) tick->AddTick(ReadStockTick(body + 20 + kStockTickBytes * i));
    } else if (QGetU16(body) == QT_PUSH && value) {
      ++pushes;
      const BYTE* rec = (const BYTE*)value;
      st_stock_tick t;
      DataParsing::CommRealTimeDataToStockTick(ASK_DATA_EX{(BYTE*)rec, DataParsing::GetRealTimeDataLen(rec)}, t);
      // AddTick tells whether the list took the tick as a new trade; only those are counted.
      if (tick->AddTick(t)) ++added;
    }
  };
  // the server's contract trades on (pushes) until its volume passes the answer's ticks
  Subscribe(QT_PUSH, drawView.code, receiver.hwnd);
  CReqHandleData sub(receiver.hwnd);
  sub.S_0xA01();
  ASSERT_EQ(SendQuoteReq(&sub, 1, 1), 1);
  ASSERT_EQ(PushOnce(peer, 120), 120);
  ASSERT_TRUE(pump_until([&] { return pushes >= 120; }));
  CReqHandleData req(receiver.hwnd);
  req.S_0x603(drawView.code, (WORD)tick->GetRequestCount());
  ASSERT_EQ(SendQuoteReq(&req, 1, 1), 1);
  ASSERT_TRUE(pump_until([&] { return answers > 0; }));
  int answered = tick->GetRowCount();
  EXPECT_GT(answered, 20);  // the answer's trades (its first has no volume)
  // Trades from the first 120 pushes were cleared by the answer, so the count starts again here.
  added = 0;
  ASSERT_EQ(PushOnce(peer, 4), 4);
  // pushes is not reset, so the four new ones bring it to 124.
  ASSERT_TRUE(pump_until([&] { return pushes >= 124; }));
  EXPECT_GE(added, 1);  // records repeated inside one push packet are no new trades
  EXPECT_EQ(tick->GetRowCount(), answered + added);
  int last = tick->GetRowCount() - 1;
  for (int field : {20003, 20004, 20005}) {
    auto* cell = dynamic_cast<CQuoteCell*>(tick->GetCell(tick->GetColIndex((DWORD)field), last));
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(cell->GetText().empty()) << field;
  }
  auto* nature = dynamic_cast<CQuoteCell*>(tick->GetCell(tick->GetColIndex(20007), 1));
  ASSERT_NE(nature, nullptr);
  EXPECT_FALSE(nature->GetText().empty());
  // drawn under the view
  tick->SetScrollRowPos(std::max(0, tick->GetRowCount() - tick->GetShowMaxRowCount()));
  frame_test::Canvas canvas(420, 25 + 28 * 14);
  tick->Draw(&canvas.dc);
  // The head takes the top 25 pixels; counting below it makes sure that the rows themselves were
  // drawn.
  EXPECT_GT(canvas.Ink(0, 25, 420, 25 + 28 * 14), 500);
  // The result is ignored because an existing directory is fine.
  mkdir((std::string(ZY_TEST_BIN_DIR) + "/shots").c_str(), 0755);
  plat::save_dc_png(canvas.mdc.GetDC(), (std::string(ZY_TEST_BIN_DIR) + "/shots/quote_tick_list.png").c_str());
}

}  // namespace
