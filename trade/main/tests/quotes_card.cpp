// The quote card: price colours against the base price, texts and their places by the layout
// values of frame entry 2, trading states, and the card of a session's trade window.
#include "quotes_fixture.h"

#include <filesystem>

#include <pugixml.hpp>

namespace quotes_test {
namespace {

using C = CCardQtDlg;

class Card : public QuotesFolder {
 protected:
  // Frame entry 2 with these values, for the cards made after it.
  static void SetValues(const std::vector<int>& values) {
    std::vector<CString> v;
    for (int x : values) v.push_back(CString(std::to_string(x).c_str()));
    const_cast<ZYNS::CFrameProperty*>(ZYNS::gdi_mgr.GetFrameCfgInfo(2))->Set("quote_card", 2, v);
  }
  static CRect Rect(C* c, int id) { return c->GetText(id) ? c->GetText(id)->GetRect() : CRect(-1, -1, -1, -1); }
  static std::string Text(C* c, int id) { return c->GetText(id) ? c->GetText(id)->GetText().GetString() : "?"; }
  static COLORREF Colour(C* c, int id) { return c->GetText(id) ? c->GetText(id)->GetTextColor() : 0xFFFFFFFF; }
  static QtCommon Quote(const InsInfo& ins, double last, double lastSettle, double lastClose) {
    QtCommon q = Levels(ins, 421.30, 421.50, 0.01);
    q.last = last;
    q.lastSettle = lastSettle;
    q.lastClose = lastClose;
    q.open = 420.00;
    q.high = 422.00;
    q.low = 419.00;
    q.quoteDate = 20261217;
    q.quoteTime = 93015;
    CQuotationMgr::CalcUpDown(q);
    return q;
  }
  static void State(CWnd* card, const std::string& code, const std::string& state, LPARAM exch = 1) {
    InstStateInfo info{code, state, "1"};
    card->SendMessage(global_msg::inst_state_change, reinterpret_cast<WPARAM>(&info), exch);
  }
};

TEST_F(Card, PriceColoursAgainstTheBasePrice) {
  C* c = Alone<C>(420, 160);
  const struct Case {
    const char* name;
    InsInfo ins;
    double last, lastSettle, lastClose;
    int colour;  // of last price, change and percentage
  } cases[] = {
      {"deferred at its last settlement", kAu, 420.80, 420.80, 400.00, 29},
      {"deferred within 0.001 of it", kAu, 420.8005, 420.80, 400.00, 29},
      {"deferred above it", kAu, 421.50, 420.80, 430.00, 30},
      {"deferred below it", kAu, 420.00, 420.80, 410.00, 31},
      {"spot above its last close, below its last settlement", kSpot, 421.00, 430.00, 420.90, 30},
      {"spot below its last close", kSpot, 420.00, 410.00, 420.90, 31},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Select(c, k.ins);
    SendQuote(c, Quote(k.ins, k.last, k.lastSettle, k.lastClose));
    for (int id : {C::ID_LAST, C::ID_CHANGE, C::ID_PERCENT}) EXPECT_EQ(Colour(c, id), Theme(k.colour)) << id;
    EXPECT_EQ(Colour(c, C::ID_LAST_SETTLE), Theme(29));  // always
    EXPECT_EQ(Colour(c, C::ID_VOLUME), Theme(29));
    const double base = k.ins == kAu ? k.lastSettle : k.lastClose;
    EXPECT_EQ(Colour(c, C::ID_HIGH), Theme(422.00 > base + 0.001 ? 30 : 422.00 < base - 0.001 ? 31 : 29));
    EXPECT_EQ(Colour(c, C::ID_CAP_HIGH), Theme(53));
  }
}

TEST_F(Card, FiguresAsTheyAreWritten) {
  C* c = Alone<C>(420, 160);
  Select(c, kAu);
  QtCommon q = Quote(kAu, 427.112, 420.80, 420.60);
  q.upDownRate = 1.5;
  q.volume = 5000000000.0;  // beyond the 32-bit range: its value (mend)
  SendQuote(c, q);
  EXPECT_EQ(Text(c, C::ID_NAME), "黄金延期");
  EXPECT_EQ(Text(c, C::ID_CODE), "Au(T+D)");
  EXPECT_EQ(Text(c, C::ID_DATE), "2026-12-17");
  EXPECT_EQ(Text(c, C::ID_TIME), "09:30:15");
  EXPECT_EQ(Text(c, C::ID_LAST), "427.11");
  EXPECT_EQ(Text(c, C::ID_PERCENT), "1.50%");
  EXPECT_EQ(Text(c, C::ID_OPEN), "420.00");
  EXPECT_EQ(Text(c, C::ID_HIGH), "422.00");
  EXPECT_EQ(Text(c, C::ID_LOW), "419.00");
  EXPECT_EQ(Text(c, C::ID_LAST_CLOSE), "420.60");
  EXPECT_EQ(Text(c, C::ID_LAST_SETTLE), "420.80");
  EXPECT_EQ(Text(c, C::ID_VOLUME), "5000000000");
  const std::vector<std::string> captions = {"开盘", "最高", "最低", "昨收", "昨结", "成交量"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Text(c, C::ID_CAP_OPEN + 2 * i), captions[i]) << i;
  const struct {
    double volume;
    const char* text;
  } volumes[] = {{0, "0"}, {12.9, "12"}, {2147483648.0, "2147483648"}, {1e30, "9223372036854775807"}};
  for (const auto& v : volumes) {
    q.volume = v.volume;
    SendQuote(c, q);
    EXPECT_EQ(Text(c, C::ID_VOLUME), v.text) << v.volume;
  }
  // an instrument missing from the instrument table shows its code as the name
  Select(c, InsInfo("Xx(T+D)", 1));
  EXPECT_EQ(Text(c, C::ID_NAME), "Xx(T+D)");
  EXPECT_EQ(Text(c, C::ID_LAST), "0.00");
  EXPECT_EQ(Colour(c, C::ID_LAST), Theme(29));  // zeros against zeros
}

TEST_F(Card, ThemeSwitchRecoloursAtOnce) {
  C* c = Alone<C>(420, 160);
  Select(c, kAu);
  SendQuote(c, Quote(kAu, 421.50, 420.80, 420.60));
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    ZYNS::ui_setting_mgr.SetStyleTheme(theme);
    ZYNS::gdi_mgr.Clear();
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
    ZYNS::clibc_mgr.Broadcast(::update_style, 0, 0, false);
    EXPECT_EQ(Colour(c, C::ID_LAST), Theme(30));
    EXPECT_EQ(Colour(c, C::ID_NAME), Theme(52));
    EXPECT_EQ(Colour(c, C::ID_CAP_OPEN), Theme(53));
    EXPECT_EQ(Colour(c, C::ID_LAST_SETTLE), Theme(29));
  }
}

TEST_F(Card, LayoutByTheFrameValues) {
  //          P0  P1 P2 P3 P4 P5 P6 P7 P8  P9 P10 P11 P12 P13 P14 P15 P16 P17 P18 P19
  SetValues({5, 150, 4, 6, 6, 6, 5, 4, 60, 24, 70, 52, 16, 28, 70, 18, 30, 50, 20, 3});
  C* c = Alone<C>(330, 120);
  Select(c, InsInfo("X", 1));  // a short name: the code stays P8 + P19 from the name's left edge
  EXPECT_EQ(Rect(c, C::ID_NAME), CRect(5, 5, 65, 29));
  EXPECT_EQ(Rect(c, C::ID_CODE), CRect(68, 9, 218, 29));
  EXPECT_EQ(Rect(c, C::ID_DATE), CRect(5, 35, 75, 51));
  EXPECT_EQ(Rect(c, C::ID_TIME), CRect(78, 35, 130, 51));
  EXPECT_EQ(Rect(c, C::ID_STATE), CRect(133, 35, 150, 51));
  EXPECT_EQ(Rect(c, C::ID_LAST), CRect(5, 57, 150, 85));
  EXPECT_EQ(Rect(c, C::ID_CHANGE), CRect(5, 91, 75, 109));
  EXPECT_EQ(Rect(c, C::ID_PERCENT), CRect(78, 91, 150, 109));
  const int grid[3][4] = {{C::ID_CAP_OPEN, C::ID_OPEN, C::ID_CAP_HIGH, C::ID_HIGH},
                          {C::ID_CAP_CLOSE, C::ID_LAST_CLOSE, C::ID_CAP_LOW, C::ID_LOW},
                          {C::ID_CAP_SETTLE, C::ID_LAST_SETTLE, C::ID_CAP_VOLUME, C::ID_VOLUME}};
  const int tops[3] = {5, 29, 53};
  const int lefts[4][2] = {{150, 180}, {183, 233}, {236, 266}, {269, 319}};
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(Rect(c, grid[r][i]), CRect(lefts[i][0], tops[r], lefts[i][1], tops[r] + 20)) << r << "," << i;
  // a long name pushes the code to the right, keeping its width
  Select(c, kAu);
  CSize measured(0, 0);
  ASSERT_TRUE(c->GetText(C::ID_NAME)->RecalcSize(measured));
  ASSERT_GT(measured.cx, 60);
  EXPECT_EQ(Rect(c, C::ID_NAME), CRect(5, 5, 5 + measured.cx, 29));
  EXPECT_EQ(Rect(c, C::ID_CODE), CRect(5 + measured.cx + 3, 9, 5 + measured.cx + 3 + 150, 29));
  c->SendMessage(WM_SIZE, 0, MAKELPARAM(330, 120));  // a relayout keeps it there
  EXPECT_EQ(Rect(c, C::ID_CODE).left, 5 + measured.cx + 3);
}

TEST_F(Card, WithoutFrameValuesTheTextsStandAtTheTopLeftWithoutSize) {
  SetValues({});
  C* c = Alone<C>(330, 120);
  Select(c, kAu);
  for (int id = C::ID_DATE; id < C::em_texts; ++id) EXPECT_EQ(Rect(c, id), CRect(0, 0, 0, 0)) << id;
  EXPECT_EQ(Rect(c, C::ID_NAME).TopLeft(), CPoint(0, 0));
  EXPECT_EQ(Rect(c, C::ID_NAME).Height(), 0);  // only as wide as its measured text
  EXPECT_EQ(Rect(c, C::ID_CODE).Width(), 0);
  EXPECT_EQ(Rect(c, C::ID_CODE).Height(), 0);
}

TEST_F(Card, ShippedValuesLayTheTextsOutApartAndInsideTheShippedPane) {
  // the card's pane in the shipped layout
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((std::filesystem::path(ZY_SOURCE_DIR) / "bundle/Setting/trade_splitter.xml").c_str()));
  pugi::xml_node grid = doc.select_node("//wnd[@order_id='6']").node().parent();
  int w = 0, h = 0;
  ASSERT_EQ(sscanf(grid.attribute("size").as_string(), "%d,%d", &w, &h), 2);
  C* c = Alone<C>(w, h);
  Select(c, kAu);
  SendQuote(c, Quote(kAu, 421.50, 420.80, 420.60));
  State(c, "Au(T+D)", "3");
  std::vector<CRect> rects;
  for (int id = 0; id < C::em_texts; ++id) {
    const CRect r = Rect(c, id);
    EXPECT_FALSE(r.IsRectEmpty()) << id;
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h) << id << " " << r.right << "," << r.bottom;
    for (int other = 0; other < id; ++other) {
      CRect both;
      EXPECT_FALSE(both.IntersectRect(&r, &rects[other])) << id << " overlaps " << other;
    }
    rects.push_back(r);
  }
  c->UpdateWindow();
  hl::capture_window(c->m_hWnd, ShotsDir() + "/trade_quotes_card.png");
}

TEST_F(Card, StateMessagesChangeOnlyTheStateText) {
  C* c = Alone<C>(420, 160);
  Select(c, kAu);
  SendQuote(c, Quote(kAu, 421.50, 420.80, 420.60));
  std::vector<std::string> before;
  for (int id = 0; id < C::em_texts; ++id) before.push_back(Text(c, id));
  State(c, "Au(T+D)", "3");
  for (int id = 0; id < C::em_texts; ++id) EXPECT_EQ(Text(c, id), id == C::ID_STATE ? "连续交易" : before[id]) << id;
  // another code, another exchange type and a null record are ignored
  State(c, "Ag(T+D)", "4");
  State(c, "Au(T+D)", "4", 2);
  EXPECT_EQ(c->SendMessage(global_msg::inst_state_change, 0, 1), 1);
  EXPECT_EQ(Text(c, C::ID_STATE), "连续交易");
  // a quotation leaves the state alone; a code missing from the table shows the code
  SendQuote(c, Quote(kAu, 421.60, 420.80, 420.60));
  EXPECT_EQ(Text(c, C::ID_STATE), "连续交易");
  State(c, "Au(T+D)", "Z");
  EXPECT_EQ(Text(c, C::ID_STATE), "Z");
  // a new instrument takes the cache's state
  gQuotationMgr.UpdateInstState(InstStateInfo{"Ag(T+D)", "4", "2"});
  Select(c, InsInfo("Ag(T+D)", 1));
  EXPECT_EQ(Text(c, C::ID_STATE), "暂停交易");
  Select(c, kSpot);
  EXPECT_EQ(Text(c, C::ID_STATE), "");
}

TEST_F(Card, PushedQuotationAndStateInTheTradeWindow) {
  StartSim();
  C* c = Child<C>(6);
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(c->IsWindowVisible());
  Select(c, kAu);
  ASSERT_TRUE(peer->command("qt Au(T+D)"));
  ASSERT_TRUE(PumpUntil([&] { return c->GetQuotation().last > 0; }));
  EXPECT_EQ(Text(c, C::ID_LAST), "421.40");
  EXPECT_EQ(Text(c, C::ID_LAST_SETTLE), "420.80");
  EXPECT_EQ(Text(c, C::ID_CHANGE), "0.60");
  EXPECT_EQ(Colour(c, C::ID_LAST), Theme(30));
  EXPECT_EQ(Text(c, C::ID_DATE).size(), 10u);
  std::vector<std::string> before;
  for (int id = 0; id < C::em_texts; ++id) before.push_back(Text(c, id));
  ASSERT_TRUE(peer->command("state Au(T+D) 3"));
  ASSERT_TRUE(PumpUntil([&] { return Text(c, C::ID_STATE) == "连续交易"; }));
  for (int id = 0; id < C::em_texts; ++id)
    if (id != C::ID_STATE) EXPECT_EQ(Text(c, id), before[id]) << id;
  c->UpdateWindow();
  hl::capture_window(GetTradeMain(), ShotsDir() + "/trade_quotes_window.png");
}

}  // namespace
}  // namespace quotes_test
