// The pay-direction query against the trading peer: the date checks, the request, the rows of
// an answer, an empty answer and a refusal; and the query opened from the trade main window.
#include "quotes_fixture.h"

#include "FormatHelper.h"
#include "LanguageMgr.h"
#include "SeqNumHander.h"

namespace quotes_test {
namespace {

using Q = CQueryPayDirection;

class PayDirection : public QuotesFolder {
 protected:
  // The trading peer answering the login and then the given steps, one script per request.
  void StartPeer(const std::vector<std::string>& scripts) {
    std::vector<std::string> args = {"fixture"};
    for (const std::string& s : scripts) {
      args.push_back("next");
      args.push_back(s);
    }
    peer = std::make_unique<zytest::Peer>("trade_server.py", args);
    LogIn(*peer);
    ASSERT_TRUE(peer->wait_count("REC ", 1));
  }
  static void SetDates(Q* q, const char* start, const char* end) {
    const CTime s = DateStringToCTime(start), e = DateStringToCTime(end);
    q->GetStartDate().SetTime(&s);
    q->GetEndDate().SetTime(&e);
  }
  static void Press(Q* q) { q->SendMessage(WM_COMMAND, MAKEWPARAM(Q::IDC_QUERY, BN_CLICKED), 0); }
  static std::vector<std::string> Rows(Q* q) {
    std::vector<std::string> out;
    auto& list = q->GetList();
    for (int r = 0; r < list.GetItemCount(); ++r)
      out.push_back(std::string(list.GetItemTextByID(r, "exch_date").GetString()) + " " +
                    list.GetItemTextByID(r, "prod_code").GetString() + " " +
                    list.GetItemTextByID(r, "pay_direction").GetString());
    return out;
  }
  // The peer's 409101 records once it has printed n of them (its lines are read by another thread).
  std::vector<zytrade::Record> Requests(size_t n) {
    EXPECT_TRUE(peer->wait_count("\"exch_code\": \"409101\"", n));
    return Requests();
  }
  std::vector<zytrade::Record> Requests() { return zytrade::RecordsOf(*peer, "409101"); }
};

TEST_F(PayDirection, DatesRequestAnswersAndRefusals) {
  StartPeer({"fixture", "code:ZY9999", "body:{\"rsp_code\":\"ZY0000\",\"rsp_msg\":\"ok\",\"data\":{\"htm_result\":[]}}"});
  Q* q = Alone<Q>(820, 470);
  CString title;
  q->GetWindowText(title);
  EXPECT_STREQ(title, "递延费方向查询");
  // both pickers start on the trading system date
  std::string start, end;
  GetDateTimeCtrlDate(start, q->GetStartDate());
  GetDateTimeCtrlDate(end, q->GetEndDate());
  EXPECT_EQ(start, gTradeContext.GetSysDate());
  EXPECT_EQ(end, gTradeContext.GetSysDate());
  q->GetInstCombo().SetCurInst(kAu, false);
  // a reversed range: the box, and nothing sent
  std::vector<Shown> shown;
  {
    zytrade::BoxAnswerer answer([&](HWND box) {
      shown.push_back({zytrade::BoxAnswerer::Text(box), BoxText(box)});
      zytrade::BoxAnswerer::Click(box, IDOK);
      return true;
    });
    SetDates(q, "20261217", "20261216");
    Press(q);
  }
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, gLanguageMgr.GetTips("TimeError", ""));
  EXPECT_EQ(shown[0].text, "开始日期不能晚于结束日期");
  EXPECT_EQ(shown[0].caption, gLanguageMgr.GetTips("Tips", ""));
  EXPECT_TRUE(Requests().empty());
  // the same date twice is a range; the answer's rows in order, codes by their descriptions
  SetDates(q, "20261216", "20261216");
  Press(q);
  ASSERT_EQ(Requests(1).size(), 1u);  // the reversed range sent nothing before it
  EXPECT_EQ(Requests()[0].json, R"j({"prod_code":"Au(T+D)","start_date":"20261216","end_date":"20261216"})j");
  const std::vector<std::string> rows = {"2026-12-16 Au(T+D) 多付空", "2026-12-15 Au(T+D) 空付多",
                                         "2026-12-14 Au(T+D) 9"};
  EXPECT_EQ(Rows(q), rows);
  // a refusal keeps the rows; an empty answer empties the list
  SetDates(q, "20261201", "20261216");
  Press(q);
  EXPECT_EQ(Requests(2).size(), 2u);
  EXPECT_EQ(Rows(q), rows);
  Press(q);
  EXPECT_EQ(Requests(3).size(), 3u);
  EXPECT_TRUE(Rows(q).empty());
  EXPECT_EQ(Requests()[2].json, R"j({"prod_code":"Au(T+D)","start_date":"20261201","end_date":"20261216"})j");
}

TEST_F(PayDirection, ResizeLeavesEveryControlInItsPlace) {
  StartPeer({});
  Q* q = Alone<Q>(820, 470);
  auto places = [q] {
    std::vector<CRect> out;
    for (CWnd* c = q->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
      CRect r;
      c->GetWindowRect(&r);
      q->ScreenToClient(&r);
      out.push_back(r);
    }
    return out;
  };
  const std::vector<CRect> before = places();
  ASSERT_GE(before.size(), 10u);
  q->SetWindowPos(nullptr, 0, 0, 600, 300, SWP_NOZORDER | SWP_NOMOVE);
  hl::pump();
  EXPECT_EQ(places(), before);
}

TEST_F(PayDirection, OpenedFromTheTradeWindowListsTheSimulationsRows) {
  StartSim();
  ::SendMessageA(GetTradeMain(), global_msg::popup_child_dlg, 44, 0);
  hl::pump();
  Q* q = Child<Q>(44);
  ASSERT_NE(q, nullptr);
  ASSERT_TRUE(q->IsWindowVisible());
  q->GetInstCombo().SetCurInst(kAu, false);
  SetDates(q, "20261214", "20261216");
  Press(q);
  ASSERT_EQ(Rows(q).size(), 3u);
  EXPECT_EQ(Rows(q)[0], "2026-12-16 Au(T+D) 多付空");
  q->UpdateWindow();
  hl::capture_window(q->m_hWnd, ShotsDir() + "/trade_quotes_paydirection.png");
}

}  // namespace
}  // namespace quotes_test
