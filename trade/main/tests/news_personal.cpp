// The personal centre: masking, the layout from frame entry 14 in both modes, the 201202 query
// job against the trading peer, its failure, destruction while it runs, and the panel keeping
// the activation and focus where they were.
#include "TipsHandler.h"
#include "news_fixture.h"

namespace news_test {
namespace {

TEST(PersonalMask, NameTable) {
  struct Case {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"three GBK characters", "\xd5\xc5\xc8\xfd\xb7\xe1", "\xd5\xc5**"},  // 张三丰
      {"one character", "\xd5\xc5", "\xd5\xc5"},
      {"empty", "", ""},
      {"a letter and a Chinese character", "A\xd5\xc5", "A*"},
      {"a lone high-bit byte dropped", "\xd5\xc5" "b\xd5", "\xd5\xc5*"},
  };
  for (const Case& c : cases) EXPECT_EQ(CGeRenZhongXinDlg::MaskName(c.in), c.out) << c.name;
}

TEST(PersonalMask, PhoneTable) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"13812345678", "138****5678"},
      {"138123456789", "138123456789"},
      {"12345678", "12345678"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CGeRenZhongXinDlg::MaskPhone(c.in), c.out) << c.in;
}

class Personal : public NewsFolder {
 protected:
  CGeRenZhongXinDlg* Panel() {
    return hGRZXWnd ? dynamic_cast<CGeRenZhongXinDlg*>(CWnd::FromHandlePermanent(hGRZXWnd)) : nullptr;
  }
  CGeRenZhongXinDlg* OpenPanel(int mode) {
    EXPECT_NE(GetGeRenZhongXinWnd(program.m_hWnd, mode), nullptr);
    CGeRenZhongXinDlg* dlg = Panel();
    if (dlg) dlg->ShowWindow(SW_SHOWNOACTIVATE);
    return dlg;
  }
  static CSize WindowSize(CWnd* w) {
    CRect r;
    w->GetWindowRect(&r);
    return r.Size();
  }
  static CPoint TopLeft(CGeRenZhongXinDlg* dlg, int id) {
    ZYNS::CPrimitive* p = dlg->GetItem(id);
    return p ? p->GetRect().TopLeft() : CPoint(-1, -1);
  }
  std::vector<std::string> Values(CGeRenZhongXinDlg* dlg) {
    return {dlg->GetItemText(2), dlg->GetItemText(4), dlg->GetItemText(6)};
  }
  // The trading peer answering from the state file (written with the given JSON).
  std::string State(const std::string& json) {
    WriteFile("state.json", json);
    return "state:" + (dir / "state.json").string();
  }
  std::vector<zytrade::Record> CustInfoRecords(zytest::Peer& trade) { return zytrade::RecordsOf(trade, "201202"); }
};

TEST_F(Personal, LayoutFollowsFrameEntry14) {
  SetFrameLine(14, "personal;14;10;20;80;30;5;300,120;320,200;0;300,120");
  CGeRenZhongXinDlg* dlg = OpenPanel(0);
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(GetGeRenZhongXinWnd(nullptr, 1), dlg->m_hWnd);  // the first mode stays
  UpdateGeRenZhongXinInfo();  // no trade main window: no query
  EXPECT_EQ(gThreadedJobQ.GuardedJobs(dlg->m_hWnd), 0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(TopLeft(dlg, 2 * k + 1), CPoint(10, 20 + 30 * k)) << k;
    EXPECT_EQ(TopLeft(dlg, 2 * k + 2), CPoint(90, 20 + 30 * k)) << k;
  }
  EXPECT_EQ(WindowSize(dlg), CSize(300, 120));
  const std::vector<std::string> captions = {dlg->GetItemText(1), dlg->GetItemText(3), dlg->GetItemText(5)};
  EXPECT_EQ(captions, (std::vector<std::string>{"客户姓名", "客户账号", "手机号码"}));
  // a long value wraps within 300 - 80 - 5 pixels
  auto* value = dynamic_cast<ZYNS::CText*>(dlg->GetItem(4));
  ASSERT_NE(value, nullptr);
  value->SetText("黄金白银铂金钯金现货延期交收账户一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子丑寅卯");
  dlg->Layout();
  EXPECT_LE(value->GetRect().Width(), 215);
  EXPECT_GT(value->GetRect().Height(), dlg->GetItem(2)->GetRect().Height());
  // missing values: sizes of 0
  DestroyGeRenZhongXinWnd();
  EXPECT_EQ(hGRZXWnd, nullptr);
  SetFrameLine(14, "personal;14;x");
  dlg = OpenPanel(0);
  ASSERT_NE(dlg, nullptr);
  dlg->UpdateInfo();
  EXPECT_EQ(WindowSize(dlg), CSize(0, 0));
  EXPECT_EQ(TopLeft(dlg, 1), CPoint(0, 0));
}

TEST_F(Personal, TheQueryFillsTheMaskedValuesAndTheLastAnswerWins) {
  zytest::Peer trade("trade_server.py", {"set:U80101:no_affirm_rpt_num=0", State("{}")});
  LogIn(trade);
  ASSERT_NE(Open(), nullptr);
  CGeRenZhongXinDlg* dlg = OpenPanel(0);
  ASSERT_NE(dlg, nullptr);
  UpdateGeRenZhongXinInfo();
  ASSERT_TRUE(PumpUntil([&] { return !dlg->GetItemText(4).empty(); }));
  EXPECT_EQ(Values(dlg), (std::vector<std::string>{"张*", "0100000001", "138****5678"}));
  ASSERT_TRUE(PumpUntil([&] { return CustInfoRecords(trade).size() == 1u; }));  // (noted after the answer)
  auto recs = CustInfoRecords(trade);
  EXPECT_NE(recs[0].json.find("\"acct_no\":\"0100000001\""), std::string::npos) << recs[0].json;
  hl::capture_window(dlg->m_hWnd, ShotsDir() + "/trade_personal_centre.png");
  // the next update empties the values at once; its answer fills them again
  State(R"({"answers": {"201202": ["201202_second"]}})");
  dlg->UpdateInfo();
  EXPECT_EQ(Values(dlg), (std::vector<std::string>{"", "", ""}));
  ASSERT_TRUE(PumpUntil([&] { return dlg->GetItemText(4) == "0100000009"; }));
  EXPECT_EQ(dlg->GetItemText(6), "139****5432");
  // several updates in flight: each answer fills the values as it arrives
  for (int i = 0; i < 3; ++i) UpdateGeRenZhongXinInfo();
  ASSERT_TRUE(PumpUntil([&] { return CustInfoRecords(trade).size() == 5u && gThreadedJobQ.GuardedJobs(dlg->m_hWnd) == 0; }));
  EXPECT_EQ(Values(dlg), (std::vector<std::string>{"张*", "0100000009", "139****5432"}));
}

TEST_F(Personal, AFailedQueryLeavesTheValuesEmptyWithItsTip) {
  zytest::Peer trade("trade_server.py", {"set:U80101:no_affirm_rpt_num=0", State(R"({"codes": {"201202": ["ZY9999"]}})")});
  LogIn(trade);
  ASSERT_NE(Open(), nullptr);
  CGeRenZhongXinDlg* dlg = OpenPanel(0);
  ASSERT_NE(dlg, nullptr);
  gTipsHandler.Clear();
  UpdateGeRenZhongXinInfo();
  ASSERT_TRUE(PumpUntil([&] { return CustInfoRecords(trade).size() == 1u && gThreadedJobQ.GuardedJobs(dlg->m_hWnd) == 0; }));
  hl::pump();
  EXPECT_EQ(Values(dlg), (std::vector<std::string>{"", "", ""}));
  std::vector<ResultTip> tips;
  gTipsHandler.GetTips(tips, 0);
  ASSERT_EQ(tips.size(), 1u);
  EXPECT_EQ(tips[0].strTitle, "客户信息查询失败");
}

TEST_F(Personal, PictureModeCentresTheImageAndQueuesNothing) {
  zytest::Peer trade("trade_server.py", {"set:U80101:no_affirm_rpt_num=0"});
  LogIn(trade);
  ASSERT_NE(Open(), nullptr);
  CGeRenZhongXinDlg* dlg = OpenPanel(1);
  ASSERT_NE(dlg, nullptr);
  UpdateGeRenZhongXinInfo();
  EXPECT_EQ(gThreadedJobQ.GuardedJobs(dlg->m_hWnd), 0);
  ZYNS::CPrimitive* picture = dlg->GetItem(CGeRenZhongXinDlg::EL_PICTURE);
  ASSERT_NE(picture, nullptr);
  CSize image(0, 0);
  ASSERT_TRUE(picture->DoRecalcSize(image));
  // shipped entry 14: margin 10, picture area 300 x 120, window 320 x 200
  EXPECT_EQ(picture->GetRect(), CRect(CPoint(10 + (300 - image.cx) / 2, 10 + (120 - image.cy - 10) / 2), image));
  EXPECT_EQ(WindowSize(dlg), CSize(320, 200));
  EXPECT_EQ(dlg->GetItem(2), nullptr);
  hl::pump();
  hl::capture_window(dlg->m_hWnd, ShotsDir() + "/trade_personal_app.png");
  EXPECT_TRUE(CustInfoRecords(trade).empty());
}

TEST_F(Personal, AClickIntoThePanelLeavesActivationAndFocus) {
  CGeRenZhongXinDlg* dlg = OpenPanel(0);
  ASSERT_NE(dlg, nullptr);
  dlg->UpdateInfo();
  dlg->SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(dlg->GetExStyle() & WS_EX_NOACTIVATE);
  pane.SetFocus();
  hl::pump();
  ASSERT_EQ(::GetFocus(), pane.m_hWnd);
  CRect r;
  dlg->GetWindowRect(&r);
  hl::click(r.left + 20, r.top + 20);
  hl::pump();
  EXPECT_EQ(::GetFocus(), pane.m_hWnd);
  EXPECT_EQ(::GetActiveWindow(), program.m_hWnd);
  EXPECT_EQ(dlg->SendMessage(WM_MOUSEACTIVATE, (WPARAM)program.m_hWnd, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
            MA_NOACTIVATE);
}

class PersonalJobsRepairs : public Personal {};

TEST_F(PersonalJobsRepairs, DestroyingThePanelWhileItsQueryIsDelayed) {
  zytest::Peer trade("trade_server.py", {"set:U80101:no_affirm_rpt_num=0", State(R"({"delays": {"201202": 6000}})")});
  LogIn(trade);
  ASSERT_NE(Open(), nullptr);
  CGeRenZhongXinDlg* dlg = OpenPanel(0);
  ASSERT_NE(dlg, nullptr);
  const HWND wnd = dlg->m_hWnd;
  UpdateGeRenZhongXinInfo();
  UpdateGeRenZhongXinInfo();
  UpdateGeRenZhongXinInfo();  // two running on the two executers, one queued
  ASSERT_TRUE(PumpUntil([&] { return CustInfoRecords(trade).size() == 2u; }));
  DestroyGeRenZhongXinWnd();  // waits for the running ones, drops the queued one
  EXPECT_EQ(hGRZXWnd, nullptr);
  EXPECT_FALSE(::IsWindow(wnd));
  ASSERT_TRUE(PumpUntil([&] { return gThreadedJobQ.GuardedJobs(wnd) == 0; }));
  EXPECT_EQ(CustInfoRecords(trade).size(), 2u);
}

}  // namespace
}  // namespace news_test
