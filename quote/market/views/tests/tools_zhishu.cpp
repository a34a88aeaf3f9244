// The index bar: bars of the configured contracts by name, side by side; short pushes update
// price, arrow and change against the previous close or settlement; the subscriptions it
// leaves behind, alone and beside a second bar, against the quote test server.
#include <ReqHandleData.h>
#include <ZhiShuView.h>

#include "frame_canvas.h"
#include "host_fixture.h"
#include "list_util.h"

using namespace ltest;

namespace {

// A 0x0A02 body of (code, price) records.
std::string short_push(const std::vector<std::pair<st_code_info, int>>& recs) {
  std::string r;
  for (auto& [code, price] : recs) {
    std::string one(32, '\0');
    code.Write((BYTE*)&one[0]);
    QPutU32((BYTE*)&one[8], (UINT)price);
    r += one;
  }
  return body(QT_SHORT_PUSH, 0, (int)recs.size(), r);
}

class ZhiShuTest : public ShippedQuoteFolder {
 protected:
  void SetUp() override {
    ShippedQuoteFolder::SetUp();
    FillStore({{0x6100, {{"AU9999", "黄金9999", 38800}, {"AUTD", "黄金延期", 38700}}},
               {0x6300, {{"XAU", "伦敦金", 265000}}}});
    pane = std::make_unique<host_test::Host>(0, 0, 800, 30);
  }
  void TearDown() override {
    DestroyDataShowView(page);
    page = nullptr;
    pane.reset();
    ShippedQuoteFolder::TearDown();
  }
  CZhiShuShowView* Make() {
    page = CreateZhiShuShowView(pane->hwnd);
    auto* p = static_cast<CZhiShuShowView*>(page);
    p->SetRect(CRect(0, 0, 800, 30));
    return p;
  }
  CZhiShuBar* Bar(CZhiShuShowView* p, const char* code) { return p->GetIndexView()->GetCanvas().GetBar(code); }
  void Push(CZhiShuShowView* p, const std::vector<std::pair<st_code_info, int>>& recs) {
    std::string b = short_push(recs);
    p->DoRspData((WPARAM)b.data(), (LPARAM)b.data());
  }
  std::unique_ptr<host_test::Host> pane;
  CDataShowViewInterface* page = nullptr;
};

}  // namespace

TEST_F(ZhiShuTest, BarsOfTheConfiguredContractsByNameSideBySide) {
  CZhiShuShowView* p = Make();
  CZhiShuCanvas& canvas = p->GetIndexView()->GetCanvas();
  ASSERT_EQ(canvas.GetBarCount(), 3);  // zhi_shu.xml: AU9999, XAU, USDCNY
  EXPECT_EQ(std::string(Bar(p, "AU9999")->GetNameText().GetText()), "黄金9999");
  EXPECT_EQ(std::string(Bar(p, "XAU")->GetNameText().GetText()), "伦敦金");
  EXPECT_EQ(std::string(Bar(p, "USDCNY")->GetNameText().GetText()), "");  // not in the store
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(canvas.GetBarAt(i)->GetPreferredSize(), CSize(200, 30));
    EXPECT_EQ(canvas.GetBarAt(i)->GetRect(), CRect(200 * i, 0, 200 * i + 200, 30)) << i;
  }
  // not wrapped or clipped in a narrow page
  p->SetRect(CRect(0, 0, 300, 30));
  EXPECT_EQ(canvas.GetBarAt(2)->GetRect(), CRect(400, 0, 600, 30));
  EXPECT_EQ(p->GetTitle(), CString());
  EXPECT_EQ(p->DoHookKey(WM_KEYDOWN, VK_DOWN, 0), 0);
  // the layout places the four parts inside the bar
  const CRect& bar = Bar(p, "AU9999")->GetRect();
  for (const ZYNS::CPrimitive* part : {(const ZYNS::CPrimitive*)&Bar(p, "AU9999")->GetNameText(),
                                       (const ZYNS::CPrimitive*)&Bar(p, "AU9999")->GetPriceText(),
                                       (const ZYNS::CPrimitive*)&Bar(p, "AU9999")->GetArrowCell(),
                                       (const ZYNS::CPrimitive*)&Bar(p, "AU9999")->GetChangeText()}) {
    EXPECT_FALSE(part->GetRect().IsRectEmpty());
    EXPECT_TRUE(bar.PtInRect(part->GetRect().CenterPoint()));
  }
}

// Every bar, not only the first, holds its name, price, arrow and change inside its own
// rectangle, and each text is drawn there.
TEST_F(ZhiShuTest, EveryBarDrawsItsPartsInsideItself) {
  CZhiShuShowView* p = Make();
  Push(p, {{code_of(0x6100, "AU9999"), 38900}, {code_of(0x6300, "XAU"), 264000}});
  frame_test::Canvas canvas(800, 30);
  p->DrawView(&canvas.dc);
  const COLORREF back = frame_test::Color(131);
  for (const char* code : {"AU9999", "XAU"}) {
    SCOPED_TRACE(code);
    CZhiShuBar* b = Bar(p, code);
    const CRect bar = b->GetRect();
    for (const ZYNS::CPrimitive* part : {(const ZYNS::CPrimitive*)&b->GetNameText(),
                                         (const ZYNS::CPrimitive*)&b->GetPriceText(),
                                         (const ZYNS::CPrimitive*)&b->GetArrowCell(),
                                         (const ZYNS::CPrimitive*)&b->GetChangeText()}) {
      CRect r = part->GetRect(), in;
      EXPECT_FALSE(r.IsRectEmpty());
      EXPECT_TRUE(in.IntersectRect(r, bar) && in == r) << r.left << "," << r.right << " in " << bar.left << ","
                                                        << bar.right;
    }
    for (const ZYNS::CPrimitive* text : {(const ZYNS::CPrimitive*)&b->GetNameText(),
                                         (const ZYNS::CPrimitive*)&b->GetPriceText(),
                                         (const ZYNS::CPrimitive*)&b->GetChangeText()}) {
      CRect in;
      in.IntersectRect(text->GetRect(), bar);
      int ink = in.Width() * in.Height() - canvas.Count(back, in.left, in.top, in.right, in.bottom);
      EXPECT_GT(ink, 10) << in.left << "," << in.right;
    }
  }
}

TEST_F(ZhiShuTest, ShortPushesSetPriceArrowAndChange) {
  CZhiShuShowView* p = Make();
  Push(p, {{code_of(0x6100, "AU9999"), 38900},
           {code_of(0x6300, "XAU"), 265000},  // the previous close: flat
           {code_of(0x6100, "AG9999"), 5900},  // no bar
           {code_of(0x8100, "USDCNY"), 700}});  // a bar, but no stock record
  CZhiShuBar* au = Bar(p, "AU9999");
  EXPECT_EQ(std::string(au->GetPriceText().GetText()), "389.00");
  EXPECT_EQ(std::string(au->GetChangeText().GetText()), "1.00");
  EXPECT_EQ(au->GetArrowCell().GetCellData()->GetDirection(), 1);
  EXPECT_EQ(const_cast<CPriceText&>(au->GetPriceText()).GetTextColor(),
            ZYNS::gdi_mgr.GetHighLowColorProperty(1)->GetColor());
  CZhiShuBar* xau = Bar(p, "XAU");
  EXPECT_EQ(std::string(xau->GetPriceText().GetText()), "2650.00");
  EXPECT_EQ(std::string(xau->GetChangeText().GetText()), "0.00");
  EXPECT_EQ(xau->GetArrowCell().GetCellData()->GetDirection(), 0);
  EXPECT_EQ(const_cast<CPriceText&>(xau->GetChangeText()).GetTextColor(),
            ZYNS::gdi_mgr.GetHighLowColorProperty(0)->GetColor());
  EXPECT_EQ(std::string(Bar(p, "USDCNY")->GetPriceText().GetText()), "");
  Push(p, {{code_of(0x6100, "AU9999"), 38750}});
  EXPECT_EQ(std::string(au->GetChangeText().GetText()), "-0.50");
  EXPECT_EQ(au->GetArrowCell().GetCellData()->GetDirection(), -1);

  // a realtime answer (its own request's reply) changes nothing
  std::string rt = body(QT_REALTIME, 1, 1, gold_record("AU9999", 40000));
  p->DoRspData((WPARAM)rt.data(), -1);
  EXPECT_EQ(std::string(au->GetPriceText().GetText()), "387.50");

  // drawn: the background, the rise colour of a risen price
  Push(p, {{code_of(0x6100, "AU9999"), 38900}});
  frame_test::Canvas canvas(800, 30);
  p->DrawView(&canvas.dc);
  EXPECT_GT(canvas.Count(frame_test::Color(131), 0, 0, 200, 30), 500);
  const CRect& pr = au->GetPriceText().GetRect();
  EXPECT_GT(canvas.Count(ZYNS::gdi_mgr.GetHighLowColorProperty(1)->GetColor(), pr.left, pr.top, pr.right, pr.bottom), 5);
}

TEST_F(ZhiShuTest, ChildTypeThreeComparesWithTheSettlementUnlessItIsZero) {
  ReleaseZYQuoteDll();
  std::ofstream(dir / "Setting" / "QuoteCfg" / "zhi_shu.xml", std::ios::binary)
      << "<item id=\"0\" code=\"AUTD\" market=\"24832\" />";
  ASSERT_EQ(InitZYQuoteDll(), 1);
  FillStore({{0x6100, {{"AUTD", "黄金延期", 38700}}}});
  CZhiShuShowView* p = Make();
  st_stock_info* s = GetMarketData()->GetMarket(0x6100)->FindStock("AUTD");
  ASSERT_NE(s, nullptr);
  s->SetPreClose(38700);
  s->SetPreSettle(0);
  Push(p, {{code_of(0x6100, "AUTD"), 38700}});
  EXPECT_EQ(std::string(Bar(p, "AUTD")->GetChangeText().GetText()), "0.00");  // against the close
  s->SetPreSettle(38600);
  Push(p, {{code_of(0x6100, "AUTD"), 38700}});
  EXPECT_EQ(std::string(Bar(p, "AUTD")->GetChangeText().GetText()), "1.00");  // against the settlement
  EXPECT_EQ(Bar(p, "AUTD")->GetArrowCell().GetCellData()->GetDirection(), 1);
}

TEST(QuoteToolsFormat, FieldValueWithoutRecordOrMarketIsEmpty) {
  CDataValue v;
  v = 100;
  EXPECT_EQ(FormatFieldValue(0, nullptr, "AU9999", v), CString());
  EXPECT_EQ(FormatFieldValue(-5, nullptr, "AU9999", v), CString());
}

namespace {

// A strip window hosting one index-bar page: rsp_data to the page, paints by the page.
std::map<HWND, CDataShowViewInterface*>& Pages() {
  static std::map<HWND, CDataShowViewInterface*> pages;
  return pages;
}
int g_pushes = 0;

LRESULT CALLBACK strip_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  auto it = Pages().find(h);
  if (it != Pages().end() && it->second) {
    if (rsp_data && m == rsp_data) {
      if (QGetU16((const BYTE*)w) == QT_SHORT_PUSH) ++g_pushes;
      it->second->DoRspData(w, l);
      return 0;
    }
    if (m == WM_PAINT) {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      CDC* cdc = CDC::FromHandle(dc);
      it->second->DrawView(cdc);
      EndPaint(h, &ps);
      return 0;
    }
  }
  return DefWindowProcA(h, m, w, l);
}

HWND MakeStrip(int y) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = strip_proc;
  wc.lpszClassName = "ZhiShuStrip";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "ZhiShuStrip", "", WS_POPUP | WS_VISIBLE, 0, y, 600, 30, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

TEST_F(ZhiShuTest, AgainstTheServerPushesUpdateAndReleasesLeaveTheOtherBarsCodes) {
  ReleaseZYQuoteDll();
  zytest::Peer peer("quote_server.py");
  StartAt(peer.port(), Host());
  ASSERT_TRUE(pump_until([] { return !Windows::get().inits.empty(); }));
  HWND sa = MakeStrip(0), sb = MakeStrip(40);
  made.push_back(sa);
  made.push_back(sb);
  auto stats = [&] {
    size_t before = peer.lines_with("STATS ").size();
    peer.command("stats");
    pump_until([&] { return peer.lines_with("STATS ").size() > before; });
    return peer.lines_with("STATS ").back();
  };
  // the short push set holds the three configured codes (in any order)
  auto holdsAll = [&](const std::string& st) {
    std::string a02 = st.substr(st.find("\"a02\""));
    a02 = a02.substr(0, a02.find(']'));
    for (const char* c : {"6100:AU9999", "6300:XAU", "8100:USDCNY"})
      if (a02.find(c) == std::string::npos) return false;
    return true;
  };
  CDataShowViewInterface* a = CreateZhiShuShowView(sa);
  Pages()[sa] = a;
  a->SetRect(CRect(0, 0, 600, 30));
  a->RequestData();
  auto* pa = static_cast<CZhiShuShowView*>(a);
  EXPECT_EQ(std::string(pa->GetIndexView()->GetCanvas().GetBar("XAU")->GetNameText().GetText()), "伦敦金");
  ASSERT_TRUE(pump_until([&] { return holdsAll(stats()); })) << stats();
  // a second bar on its own strip
  CDataShowViewInterface* b = CreateZhiShuShowView(sb);
  Pages()[sb] = b;
  b->SetRect(CRect(0, 0, 600, 30));
  b->RequestData();
  auto* pb = static_cast<CZhiShuShowView*>(b);
  // destroying the first sends the codes the second still holds
  size_t subs = msgs(peer, "0x0A02").size();
  Pages().erase(sa);
  DestroyDataShowView(a);
  ASSERT_TRUE(pump_until([&] { return msgs(peer, "0x0A02").size() > subs; }));
  std::string rec = msgs(peer, "0x0A02").back();
  EXPECT_EQ(field(rec, "count"), "3") << rec;
  EXPECT_TRUE(pump_until([&] { return holdsAll(stats()); }));
  // its pushes go on
  g_pushes = 0;
  peer.command("spush");
  ASSERT_TRUE(pump_until([&] { return g_pushes > 0; }));
  CZhiShuBar* au = pb->GetIndexView()->GetCanvas().GetBar("AU9999");
  EXPECT_FALSE(std::string(au->GetPriceText().GetText()).empty());
  EXPECT_FALSE(std::string(au->GetChangeText().GetText()).empty());
  InvalidateRect(sb, nullptr, FALSE);
  plat::headless::pump();
  host_test::Shot(sb, "quote_tools_index_bar");
  // destroying the last sends the empty subscription: count 0, body length 28
  subs = msgs(peer, "0x0A02").size();
  Pages().erase(sb);
  DestroyDataShowView(b);
  ASSERT_TRUE(pump_until([&] { return msgs(peer, "0x0A02").size() > subs; }));
  rec = msgs(peer, "0x0A02").back();
  EXPECT_EQ(field(rec, "count"), "0") << rec;
  EXPECT_EQ(field(rec, "len"), "28") << rec;
  EXPECT_TRUE(pump_until([&] { return stats().find("\"a02\": []") != std::string::npos; }));
  for (auto& l : peer.lines_with("VIOLATION")) ADD_FAILURE() << l;
}

TEST_F(ZhiShuTest, MarketInitialisationRebuildsTheBars) {
  CZhiShuShowView* p = Make();
  Push(p, {{code_of(0x6100, "AU9999"), 38900}});
  ASSERT_EQ(std::string(Bar(p, "AU9999")->GetPriceText().GetText()), "389.00");
  // the store now knows the third contract too
  FillStore({{0x6100, {{"AU9999", "黄金9999", 38800}}},
             {0x6300, {{"XAU", "伦敦金", 265000}}},
             {0x8100, {{"USDCNY", "美元人民币", 700}}}});
  p->DoWorkEvent();
  EXPECT_EQ(std::string(Bar(p, "USDCNY")->GetNameText().GetText()), "美元人民币");
  EXPECT_EQ(std::string(Bar(p, "AU9999")->GetPriceText().GetText()), "");  // new bars wait for pushes
  EXPECT_EQ(Bar(p, "USDCNY")->GetRect(), CRect(400, 0, 600, 30));
  std::map<HWND, UINT> wnds;
  GetPushWndRoute(QT_SHORT_PUSH)->GetWnds("USDCNY", wnds);
  EXPECT_EQ(wnds.count(pane->hwnd), 1u);  // subscribed by the new request
}
