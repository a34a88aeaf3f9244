// The take-delivery page: the take-date window, the weight rule, the take-date flag of
// config.ini, and against the trading-server peer the application (510101 oper_flag 2), the query
// filling the 19 positions, the cancel (3) and the bill print (510301) of an accepted row.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/afxwin.h>

#include <fstream>
#include <sstream>

#include <algorithm>

#include "CodeTableMgr.h"
#include "PrintFrame.h"
#include "StorInfoMgr.h"
#include "TakeGoodDlg.h"
#include "VarietyMgr.h"
#include "statement_fixture.h"

namespace {

using namespace zystatement;

// The window runs from the start date to five days later, both ends included: 20261217 and
// 20261222 stay, 20261210 and 20261223 drop out. Unreadable and empty entries are skipped, and the
// result keeps list order instead of sorting.
TEST(TakeDates, InsideTheWindowInListOrder) {
  CResultNode dates;
  for (const char* d : {"20261210", "20261221", "20261218", "bad", "20261222"}) {
    // Dates may come as child nodes holding one value or as plain values of the list itself. The
    // test mixes five of the first with three of the second, hence the count of 8.
    CResultNode item;
    item.AddValue(d);
    dates.AddChild(item);
  }
  for (const char* d : {"20261223", "20261217", ""}) dates.AddValue(d);  // a flat list of dates as 504101 sends
  ASSERT_EQ(dates.GetItemCount(), 8);
  EXPECT_EQ(CTakeGoodDlg::DatesInWindow(dates, "20261217", 5),
            (std::vector<std::string>{"20261221", "20261218", "20261222", "20261217"}));
  // A start date that is not eight digits long gives no window at all, so the result is empty.
  EXPECT_TRUE(CTakeGoodDlg::DatesInWindow(dates, "2026121", 5).empty());
  EXPECT_TRUE(CTakeGoodDlg::DatesInWindow(dates, "", 5).empty());
}

// The result is a message key, empty when the weight is accepted. The minimum is tested first: 999
// with step 100 breaks both rules and reports LessThanMinWeight. A step of 0 switches the multiple
// rule off, so 1234 passes, and a fractional step works too: 1001 is 2002 times 0.5.
TEST(TakeWeight, StepAndMinimum) {
  struct Case {
    long long w;
    double min, base;
    const char* key;
  } cases[] = {
      {1000, 1000, 100, ""},           {1099, 1000, 100, "NotMultiple"}, {1100, 1000, 100, ""},
      {999, 1000, 100, "LessThanMinWeight"}, {1234, 1000, 0, ""},        {1001, 1000, 0.5, ""},
      {999, 1000, 0, "LessThanMinWeight"},   {3000, 1000, 1000, ""},     {2500, 1000, 1000, "NotMultiple"},
  };
  for (const Case& c : cases) EXPECT_EQ(CTakeGoodDlg::CheckWeight(c.w, c.min, c.base), c.key) << c.w << " " << c.base;
}

class TakeFolder : public StatementFolder {
 protected:
  void WriteConfig(const std::string& lines) {
    Configure(lines);
  }
};

// The value 10 counts as 1, while 2 counts as off, so this is not a plain non-zero test. A missing
// key and an empty value differ: without the line the date is shown, with nothing after the equals
// sign it is hidden.
TEST_F(TakeFolder, ShowTakeDateReadsTwoBytes) {
  struct Case {
    const char* line;
    bool shown;
  } cases[] = {{"show_take_sheet_date=0\r\n", false}, {"show_take_sheet_date=10\r\n", true},
               {"show_take_sheet_date=1\r\n", true},  {"", true},
               {"show_take_sheet_date=2\r\n", false}, {"show_take_sheet_date=\r\n", false}};
  for (const Case& c : cases) {
    WriteConfig(c.line);
    EXPECT_EQ(CTakeGoodDlg::ReadShowTakeDate(), c.shown) << c.line;
  }
}

// The default password goes out in place of a typed one for PGC30g, so it has to meet the
// six-digit rule that the page applies to typed passwords.
TEST(TakeSettings, ShippedConfigHoldsTheFlagAndASixDigitTakePassword) {
  std::ifstream f(std::string(ZY_SOURCE_DIR) + "/bundle/Setting/config.ini");
  std::stringstream s;
  s << f.rdbuf();
  const std::string text = s.str();
  EXPECT_NE(text.find("show_take_sheet_date=1\r\n"), std::string::npos);
  const size_t at = text.find("default_take_pwd=");
  ASSERT_NE(at, std::string::npos);
  // 17 is the length of "default_take_pwd=", so the value runs from there to the carriage return.
  const std::string pwd = text.substr(at + 17, text.find('\r', at) - at - 17);
  EXPECT_EQ(pwd.size(), 6u);
  // An empty value would also pass this digit test; the length check above rules that out.
  EXPECT_EQ(pwd.find_first_not_of("0123456789"), std::string::npos);
}

}  // namespace

namespace {

// Answers every message box that appears, in turn, keeping their texts.
class Boxes {
 public:
  std::vector<std::string> texts;
  // A timer callback gets no user pointer, so the object registers itself in a static slot. That
  // allows one live Boxes at a time: a second one would take over the slot and clear it on
  // destruction. The timer has no window, so it ticks whenever this thread dispatches messages,
  // including inside a message box's own loop while the test is blocked in the call that opened
  // it.
  Boxes() {
    Self() = this;
    m_timer = SetTimer(nullptr, 0, 10, &Boxes::Tick);
  }
  ~Boxes() {
    // A timer without a window is known only by the id SetTimer returned, so that id has to be
    // kept for this call.
    KillTimer(nullptr, m_timer);
    Self() = nullptr;
  }

 private:
  static Boxes*& Self() {
    static Boxes* b = nullptr;
    return b;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    Boxes* b = Self();
    HWND box = zytest::own_window("#32770", nullptr, true);
    // A box can still be on screen at the next tick, 10 ms later. Remembering its handle keeps its
    // text from being recorded twice.
    if (!b || !box || box == b->m_last) return;
    b->m_last = box;
    // 0xFFFF is the control id of a message box's text.
    b->texts.push_back(zytrade::BoxAnswerer::Text(GetDlgItem(box, 0xFFFF)));
    // Return presses the default button, so a confirmation question is answered with whatever its
    // default is.
    hl::press(VK_RETURN);
  }
  UINT_PTR m_timer;
  HWND m_last = nullptr;
};

class TakeDlg : public StatementFolder {
 protected:
  // Order matters: the base class prepares the folder before the page's list layout is written
  // into it. The global tables get just enough rows for the tests, and TearDown clears them again
  // so they do not leak into other tests.
  void SetUp() override {
    StatementFolder::SetUp();
    // Read as binary so that the copy keeps the line ends and encoding of the shipped file byte
    // for byte.
    std::ifstream src(std::string(ZY_SOURCE_DIR) + "/bundle/Setting/List/TakeGood.ini", std::ios::binary);
    std::stringstream s;
    s << src.rdbuf();
    WriteFile("Setting/List/TakeGood.ini", s.str());
    // Three different weight rules: Au9999 from 1000 in steps of 100, PGC30g from 30 in steps of
    // 30, and Ag99.9 from 1000 with no step.
    gVarietyMgr.ParseTable(zytrade::Table({"variety_id", "name", "min_pickup", "pickup_base", "destroy_flag"},
                                          {{"Au9999", "Au9999", "1000", "100", "0"},
                                           {"PGC30g", "PGC30g", "30", "30", "0"},
                                           {"Ag99.9", "Ag99.9", "1000", "0", "0"}}));
    // The city code ties a warehouse to its city, so picking the city with code 021 leads to W01.
    CStorInfoMgr::GetInstance().ParseTable(zytrade::Table({"stor_id", "stor_name", "city_code"},
                                                          {{"W01", "上海库", "021"}, {"W02", "深圳库", "0755"}}));
    CCityInfoMgr::GetInstance().ParseTable(zytrade::Table({"city_code", "city_name"}, {{"021", "上海"}, {"0755", "深圳"}}));
    gCodeTableMgr.Add("b_sheet_stat", {"1", "已受理"});
    gCodeTableMgr.Add("b_sheet_stat", {"2", "已拒绝"});
    gCodeTableMgr.Add("cert_type", {"1", "身份证"});
    gCodeTableMgr.Add("b_pickup_type", {"1", "自提"});
    ASSERT_TRUE(main.CreateEx(0, "Static", "主窗口", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1300, 700), nullptr, 0));
  }
  void TearDown() override {
    // A test may already have destroyed and released the page itself, so both the pointer and the
    // window are checked. The page goes before main, its parent, and the tables are cleared once
    // no page can read them.
    if (dlg && ::IsWindow(dlg->m_hWnd)) dlg->DestroyWindow();
    dlg.reset();
    main.DestroyWindow();
    hl::pump();
    gVarietyMgr.Clear();
    CStorInfoMgr::GetInstance().Clear();
    CCityInfoMgr::GetInstance().Clear();
    gCodeTableMgr.Clear();
    StatementFolder::TearDown();
  }

 public:
  // Starts the peer, writes the config and sets the login before creating the page, because
  // opening the page already reads the settings and may send 504101. The helpers are public so
  // that lambdas taking a TakeDlg& can call them.
  void Start(std::vector<std::string> steps, bool takers = true, const std::string& config = "") {
    peer = std::make_unique<zytest::Peer>("trade_server.py", steps);
    ConfigurePeer(*peer, "default_take_pwd=135790\r\n" + config);
    RspU80101 login;
    login.user_id = "0100000001";
    login.branch_id = "B00101";
    login.exch_date = "20261217";
    // One designated taker as name, certificate type and certificate number, each closed by the
    // level 1 separator and the row by level 0. Without takers the list stays empty.
    if (takers) login.alm_take_man_list.Parse(std::string("李四") + RESULT_SEP_LEVEL1 + "1" + RESULT_SEP_LEVEL1 +
                                                  "310101199001011234" + RESULT_SEP_LEVEL1 + RESULT_SEP_LEVEL0,
                                              0);
    gTradeContext.SetLoginAnswer(login);
    dlg = std::make_unique<CTakeGoodDlg>(&main);
    ASSERT_TRUE(dlg->Create(CTakeGoodDlg::IDD, &main));
    dlg->SetWindowPos(nullptr, 0, 0, 1260, 640, SWP_NOZORDER);
    dlg->ShowWindow(SW_SHOW);
    hl::pump();
  }
  // Setting a combo's selection from code raises no CBN_SELCHANGE, so the notification is sent by
  // hand. Without it, whatever the page derives from the choice would not follow, such as the
  // password fields being locked for PGC30g.
  void Select(int id, const char* text) {
    HWND c = ::GetDlgItem(dlg->m_hWnd, id);
    const int i = (int)::SendMessageA(c, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text);
    ASSERT_GE(i, 0) << text;
    ::SendMessageA(c, CB_SETCURSEL, i, 0);
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)c);
  }
  void SetText(int id, const char* text) { ::SetDlgItemTextA(dlg->m_hWnd, id, text); }
  void Click(int id) { dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(dlg->m_hWnd, id)); }
  bool Enabled(int id) { return ::IsWindowEnabled(::GetDlgItem(dlg->m_hWnd, id)) != FALSE; }
  int Count(int id) { return (int)::SendDlgItemMessageA(dlg->m_hWnd, id, CB_GETCOUNT, 0, 0); }
  std::string Item(int id, int i) {
    char t[128] = {};
    ::SendDlgItemMessageA(dlg->m_hWnd, id, CB_GETLBTEXT, i, (LPARAM)t);
    return t;
  }
  // Keeps the order in which the peer recorded the requests, so tests can tell the first 510101
  // from the later ones by index.
  std::vector<zytrade::Record> Requests(const char* code) {
    std::vector<zytrade::Record> out;
    for (auto& r : Records())
      if (r.exch_code == code) out.push_back(r);
    return out;
  }
  // A filled application of Au9999 in Shanghai.
  void Fill(const char* weight = "1100", const char* pwd = "123456", const char* pwd2 = "123456") {
    // The city is chosen before the warehouse because the warehouse belongs to it. The defaults
    // pass every check for Au9999 (1100 is above 1000 and a multiple of 100), so a test can spoil
    // one argument and know which check fires. If dates are on offer, the first is selected.
    Select(CTakeGoodDlg::IDC_CITY, "上海");
    Select(CTakeGoodDlg::IDC_STOR, "上海库");
    Select(CTakeGoodDlg::IDC_VARIETY, "Au9999");
    SetText(CTakeGoodDlg::IDC_WEIGHT, weight);
    SetText(CTakeGoodDlg::IDC_PWD, pwd);
    SetText(CTakeGoodDlg::IDC_PWD2, pwd2);
    if (Count(CTakeGoodDlg::IDC_TAKE_DATE) > 0) ::SendDlgItemMessageA(dlg->m_hWnd, CTakeGoodDlg::IDC_TAKE_DATE, CB_SETCURSEL, 0, 0);
  }

  CWnd main;
  std::unique_ptr<CTakeGoodDlg> dlg;
};

TEST_F(TakeDlg, ApplyThenQueryFillsTheList) {
  // Three answers: the dates asked for on opening, the application, and the query that follows it.
  Start({"named:504101_window", "next", "fixture", "next", "named:510101_rows"});
  auto dates = Requests("504101");
  ASSERT_EQ(dates.size(), 1u);
  EXPECT_EQ(Member(dates[0], "branch_id"), "B00101");
  EXPECT_EQ(Member(dates[0], "is_search_usefull"), "1");
  EXPECT_EQ(Member(dates[0], "search_num"), "10");
  // the dates from 20261217 to 20261222, in list order
  ASSERT_EQ(Count(CTakeGoodDlg::IDC_TAKE_DATE), 3);
  EXPECT_EQ(Item(CTakeGoodDlg::IDC_TAKE_DATE, 0), "20261218");
  EXPECT_EQ(Item(CTakeGoodDlg::IDC_TAKE_DATE, 1), "20261220");
  EXPECT_EQ(Item(CTakeGoodDlg::IDC_TAKE_DATE, 2), "20261222");
  EXPECT_TRUE(Enabled(CTakeGoodDlg::IDC_TAKE_DATE));
  // the designated taker fills the certificate and locks it
  EXPECT_FALSE(Enabled(CTakeGoodDlg::IDC_CERT_NUM));
  EXPECT_FALSE(Enabled(CTakeGoodDlg::IDC_CERT_TYPE));
  Fill();
  ::SendDlgItemMessageA(dlg->m_hWnd, CTakeGoodDlg::IDC_TAKE_DATE, CB_SETCURSEL, 1, 0);
  {
    Boxes boxes;
    Click(CTakeGoodDlg::IDC_APPLY);
    // Click returns after the whole application has run, so both boxes, the question and the
    // result, have been answered by now.
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[0], "确实要申请提货吗?");
    EXPECT_NE(boxes.texts[1].find("已向交易所发送提货申请"), std::string::npos);
  }
  ASSERT_TRUE(peer->wait_count("REC ", 3));
  auto take = Requests("510101");
  // One click gives two 510101 requests: the application with oper_flag 2, then a query with
  // oper_flag 1 that the page sends by itself to refresh the list.
  ASSERT_EQ(take.size(), 2u);
  const zytrade::Record& a = take[0];
  EXPECT_EQ(Member(a, "oper_flag"), "2");
  EXPECT_EQ(Member(a, "city_code"), "021");
  EXPECT_EQ(Member(a, "stor_id"), "W01");
  EXPECT_EQ(Member(a, "variety_id"), "Au9999");
  EXPECT_EQ(Member(a, "app_amount"), "1100");
  // The request carries UTF-8, so the name is converted to GBK before the comparison.
  EXPECT_EQ(plat::utf8_to_gbk(Member(a, "take_man")), "李四");
  EXPECT_EQ(Member(a, "cert_type_id"), "1");
  EXPECT_EQ(Member(a, "cert_num"), "310101199001011234");
  EXPECT_EQ(Member(a, "app_pwd"), "123456");
  // This is the second date in the list, chosen after Fill had picked the first, so the request
  // follows the current selection.
  EXPECT_EQ(Member(a, "take_date"), "20261220");
  EXPECT_EQ(Member(a, "acct_no"), "0100000001");
  EXPECT_EQ(Member(take[1], "oper_flag"), "1");
  EXPECT_EQ(Member(take[1], "start_date").size(), 8u);
  // the query's rows by position
  ZYNS::CMulLanListCtl& list = dlg->GetList();
  ASSERT_EQ(list.GetItemCount(), 3);
  ASSERT_EQ(list.GetHeaderCtrl()->GetItemCount(), CTakeGoodDlg::kColumns);
  // Expected cells by column position; nullptr marks a column that is not checked. The city stays
  // a code (021), while warehouse, sheet state, pickup type and certificate type appear as the
  // names loaded in SetUp. The amount is grouped by thousands with two decimals.
  const char* first[CTakeGoodDlg::kColumns] = {"L0001", "S0001", "Au9999", "1000", "021", "上海库", "已受理",
                                              nullptr, nullptr, "12,345.60", nullptr, nullptr, "自提", "1", "0",
                                              "李四", "身份证", "310101199001011234", "处理成功"};
  for (int c = 0; c < CTakeGoodDlg::kColumns; ++c)
    if (first[c]) EXPECT_EQ(std::string(list.GetItemText(0, c).GetString()), first[c]) << c;
  EXPECT_EQ(std::string(list.GetItemText(2, 2).GetString()), "Ag99.9");
  // Paints the page and its children at once, so that the screenshot shows the filled list.
  dlg->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  hl::pump();
  EXPECT_TRUE(zyquery::Shot(dlg->m_hWnd, "statement_take_list"));
}

// With a single date there is nothing to choose: it is preselected and the combo is disabled, yet
// applying stays possible.
TEST_F(TakeDlg, OneDateInTheWindowIsSelectedAndLocked) {
  Start({"named:504101_one"});
  ASSERT_EQ(Count(CTakeGoodDlg::IDC_TAKE_DATE), 1);
  EXPECT_EQ(Item(CTakeGoodDlg::IDC_TAKE_DATE, 0), "20261220");
  EXPECT_EQ(::SendDlgItemMessageA(dlg->m_hWnd, CTakeGoodDlg::IDC_TAKE_DATE, CB_GETCURSEL, 0, 0), 0);
  EXPECT_FALSE(Enabled(CTakeGoodDlg::IDC_TAKE_DATE));
  EXPECT_TRUE(Enabled(CTakeGoodDlg::IDC_APPLY));
}

TEST_F(TakeDlg, InputCheckOrder) {
  Start({"named:504101_window"});
  // The cases follow the order of the checks, and each setup gets past the earlier ones. The
  // weight 12a reports the step message, not the minimum one, so text that is no number is caught
  // apart from small numbers. Two equal five-digit passwords show that the length is checked after
  // both fields have passed the empty and digit checks.
  struct Case {
    std::function<void(TakeDlg&)> setup;
    const char* message;
    int focus;
  } cases[] = {
      {[](TakeDlg&) {}, "请选择提货城市", CTakeGoodDlg::IDC_CITY},
      {[](TakeDlg& t) { t.Select(CTakeGoodDlg::IDC_CITY, "上海"); }, "请选择提货仓库", CTakeGoodDlg::IDC_STOR},
      {[](TakeDlg& t) {
         t.Select(CTakeGoodDlg::IDC_CITY, "上海");
         t.Select(CTakeGoodDlg::IDC_STOR, "上海库");
       },
       "请选择交割品种", CTakeGoodDlg::IDC_VARIETY},
      {[](TakeDlg& t) { t.Fill("999"); }, "输入提货重量小于最小提货重量", CTakeGoodDlg::IDC_WEIGHT},
      {[](TakeDlg& t) { t.Fill("1099"); }, "输入提货重量不满足步长要求", CTakeGoodDlg::IDC_WEIGHT},
      {[](TakeDlg& t) { t.Fill("12a"); }, "输入提货重量不满足步长要求", CTakeGoodDlg::IDC_WEIGHT},
      {[](TakeDlg& t) { t.Fill("1000", ""); }, "密码不能为空", CTakeGoodDlg::IDC_PWD},
      {[](TakeDlg& t) { t.Fill("1000", "12a"); }, "密码必须为数字", CTakeGoodDlg::IDC_PWD},
      {[](TakeDlg& t) { t.Fill("1000", "12345", ""); }, "确认密码不能为空", CTakeGoodDlg::IDC_PWD2},
      {[](TakeDlg& t) { t.Fill("1000", "12345", "1x"); }, "确认密码必须为数字", CTakeGoodDlg::IDC_PWD2},
      {[](TakeDlg& t) { t.Fill("1000", "12345", "12345"); }, "提货密码必须为6位数字！", CTakeGoodDlg::IDC_PWD2},
      {[](TakeDlg& t) { t.Fill("1000", "123456", "123457"); }, "两次输入密码不一致!", CTakeGoodDlg::IDC_PWD2},
  };
  for (const Case& c : cases) {
    // The same page serves every case, so the choices left by the previous one are cleared first.
    // The text fields need no reset, since Fill overwrites them and the cases without Fill stop
    // before reaching them.
    for (int id : {CTakeGoodDlg::IDC_CITY, CTakeGoodDlg::IDC_STOR, CTakeGoodDlg::IDC_VARIETY})
      ::SendDlgItemMessageA(dlg->m_hWnd, id, CB_SETCURSEL, (WPARAM)-1, 0);
    c.setup(*this);
    // Created after the setup, so the single text counted below comes from CheckInput alone.
    Boxes boxes;
    EXPECT_FALSE(dlg->CheckInput()) << c.message;
    hl::pump();
    ASSERT_EQ(boxes.texts.size(), 1u) << c.message;
    EXPECT_EQ(boxes.texts[0], c.message);
    // Besides the message, the check moves the focus to the field to correct.
    EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), c.focus) << c.message;
  }
  // the date last: two dates and none chosen
  Fill();
  ::SendDlgItemMessageA(dlg->m_hWnd, CTakeGoodDlg::IDC_TAKE_DATE, CB_SETCURSEL, (WPARAM)-1, 0);
  Boxes boxes;
  // Everything but the date is valid at this point, so reaching this message shows that the
  // earlier checks passed.
  EXPECT_FALSE(dlg->CheckInput());
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "请选择提货日");
}

TEST_F(TakeDlg, PGC30gSendsTheDefaultPasswordAndTheExchangeDateWithoutTheDateRow) {
  // With the flag at 0 the page hides the date row and does not ask for dates; the application
  // then carries the login's exchange date, 20261217.
  Start({"fixture"}, true, "show_take_sheet_date=0\r\n");
  EXPECT_FALSE(dlg->IsTakeDateShown());
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dlg->m_hWnd, CTakeGoodDlg::IDC_TAKE_DATE)));
  EXPECT_TRUE(Requests("504101").empty());
  Select(CTakeGoodDlg::IDC_CITY, "上海");
  Select(CTakeGoodDlg::IDC_STOR, "上海库");
  Select(CTakeGoodDlg::IDC_VARIETY, "PGC30g");
  // PGC30g takes its password from default_take_pwd, so both fields are locked and the test leaves
  // them empty.
  EXPECT_FALSE(Enabled(CTakeGoodDlg::IDC_PWD));
  EXPECT_FALSE(Enabled(CTakeGoodDlg::IDC_PWD2));
  char label[256] = {};
  ::GetDlgItemTextA(dlg->m_hWnd, CTakeGoodDlg::IDC_MIN_WEIGHT, label, sizeof label);
  EXPECT_STREQ(label, "提货重量最小为30克，且为30的整数倍。");
  // 60 is twice the step of 30, so it passes the weight rule stated in the label.
  SetText(CTakeGoodDlg::IDC_WEIGHT, "60");
  {
    Boxes boxes;
    Click(CTakeGoodDlg::IDC_APPLY);
    ASSERT_GE(boxes.texts.size(), 2u);
  }
  // Two records here are the application and the query after it, as no date request came first.
  ASSERT_TRUE(peer->wait_count("REC ", 2));
  auto take = Requests("510101");
  ASSERT_GE(take.size(), 1u);
  EXPECT_EQ(Member(take[0], "app_pwd"), "135790");
  EXPECT_EQ(Member(take[0], "take_date"), "20261217");
}

TEST_F(TakeDlg, NoDatesInTheWindowOrAFailedDateQueryStopsApplying) {
  // Two ways to end up without a date: an error answer, and a good answer whose only date,
  // 20261201, lies before the exchange date of 20261217.
  for (const char* step : {"code:ZY9999", "body:{\"rsp_code\":\"ZY0000\",\"data\":{\"query_value\":[\"20261201\"]}}"}) {
    // Must exist before Start, because the message appears while the page is opening and would
    // otherwise block there with nobody to answer it.
    Boxes boxes;
    Start({step});
    hl::pump();
    EXPECT_EQ(Count(CTakeGoodDlg::IDC_TAKE_DATE), 0) << step;
    EXPECT_FALSE(Enabled(CTakeGoodDlg::IDC_APPLY)) << step;
    EXPECT_FALSE(Enabled(CTakeGoodDlg::IDC_TAKE_DATE)) << step;
    ASSERT_FALSE(boxes.texts.empty()) << step;
    // Only the last text is compared, which leaves room for another message ahead of it.
    EXPECT_EQ(boxes.texts.back(), "当前不是提货日，不能提货");
    // Start builds a new page and peer on the same main window, so this round's are taken down
    // first. TearDown copes with the page being gone.
    dlg->DestroyWindow();
    dlg.reset();
    peer.reset();
  }
}

TEST_F(TakeDlg, NoDesignatedTakerStopsAtChooseTakeMan) {
  // With no designated taker the certificate fields stay open for typing. Fill does not choose a
  // taker, so that check is the one left to stop the application.
  Start({"fixture"}, false);
  EXPECT_EQ(Count(CTakeGoodDlg::IDC_TAKE_MAN), 0);
  EXPECT_TRUE(Enabled(CTakeGoodDlg::IDC_CERT_NUM));
  Fill();
  Boxes boxes;
  EXPECT_FALSE(dlg->CheckInput());
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "请选择提货人");
}

}  // namespace

namespace {

// Finds the preview by its window title and gives null when there is none, so it serves to check
// both that a preview opened and that none did.
HWND PreviewFrame() { return zytest::own_window(nullptr, "打印预览", true); }

TEST_F(TakeDlg, CancelAndBillPrint) {
  // Seven answers in order: dates, query, cancel, the refresh after the cancel, two full bills,
  // and a bill without an item.
  Start({"named:504101_window", "next", "named:510101_rows", "next", "fixture", "next", "named:510101_rows", "next",
         "named:report/510301_full", "next", "named:report/510301_full", "next", "named:report/510301_noitem"});
  // The module flag is shared by the whole process, so the destructor puts the old value back even
  // when a failed ASSERT leaves the test early.
  struct App {
    CWinApp app{"take_print"};
    BOOL oldDll = AfxGetModuleState()->m_bDLL;
    App() { AfxGetModuleState()->m_bDLL = TRUE; }
    ~App() { AfxGetModuleState()->m_bDLL = oldDll; }
  } app;
  Click(CTakeGoodDlg::IDC_QUERY);
  ZYNS::CMulLanListCtl& list = dlg->GetList();
  ASSERT_EQ(list.GetItemCount(), 3);
  {
    Boxes boxes;
    Click(CTakeGoodDlg::IDC_CANCEL_APP);  // nothing selected
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "当前没有选中项！");
  }
  // The page's cancel and print act on the marked row, so marking it stands in for a mouse click.
  list.SetSelectionMark(0);
  {
    Boxes boxes;
    Click(CTakeGoodDlg::IDC_CANCEL_APP);
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[0], "确实要撤销申请吗?");
    EXPECT_NE(boxes.texts[1].find("撤销提货申请"), std::string::npos);
  }
  ASSERT_TRUE(peer->wait_count("REC ", 4));
  auto take = Requests("510101");
  // The 510101 requests are the first query, the cancel with oper_flag 3, and a query that
  // refreshes the list after it.
  ASSERT_EQ(take.size(), 3u);
  EXPECT_EQ(Member(take[1], "oper_flag"), "3");
  EXPECT_EQ(Member(take[1], "local_sheet_no"), "L0001");
  EXPECT_EQ(plat::utf8_to_gbk(Member(take[1], "take_man")), "李四");
  // an accepted Au9999 sheet previews its bill
  list.SetSelectionMark(0);
  Click(CTakeGoodDlg::IDC_PRINT);
  hl::pump();
  HWND frame = PreviewFrame();
  ASSERT_TRUE(frame);
  ASSERT_TRUE(peer->wait_count("REC ", 5));
  auto bills = Requests("510301");
  ASSERT_EQ(bills.size(), 1u);
  EXPECT_EQ(Member(bills[0], "sheet_no"), "S0001");
  // The permanent handle map gives back the C++ object behind the window, and the cast fails if
  // the title belongs to another kind of frame.
  auto* pf = dynamic_cast<CPrintFrame*>(CWnd::FromHandlePermanent(frame));
  ASSERT_TRUE(pf);
  EXPECT_EQ(pf->GetPrintView()->GetReportMgr().GetReportType(), CReportBase::TYPE_TAKEGOODS);
  EXPECT_TRUE(zyquery::Shot(frame, "statement_take_bill"));
  ::DestroyWindow(frame);
  // The old frame has to be gone before the next print, because PreviewFrame searches by title and
  // could find it again.
  hl::pump();
  // a PGC30g sheet carries the fixed taker texts
  list.SetSelectionMark(1);
  Click(CTakeGoodDlg::IDC_PRINT);
  hl::pump();
  frame = PreviewFrame();
  ASSERT_TRUE(frame);
  pf = dynamic_cast<CPrintFrame*>(CWnd::FromHandlePermanent(frame));
  ASSERT_TRUE(pf);
  // The peer sends the same full bill as before, so any difference in the taker cells comes from
  // the row being PGC30g and not from the answer.
  CTakeGoodsReport& bill = pf->GetPrintView()->GetReportMgr().TakeGoods();
  std::vector<std::string> values;
  // Copies the 17 value cells to strings, so the checks look for a text anywhere in the form and
  // do not depend on its position.
  for (int k = 0; k < 17; ++k) values.push_back(bill.m_tblForm.GetCellText(0, k, CPrintTable::VALUE).GetString());
  auto has = [&](const char* v) { return std::find(values.begin(), values.end(), v) != values.end(); };
  EXPECT_TRUE(has("中国金币指定提货人"));
  EXPECT_TRUE(has("310101199001011234") == false) << "the fixture's certificate number is replaced";
  EXPECT_FALSE(has("李四"));
  ::DestroyWindow(frame);
  hl::pump();
  // a refused sheet does not print and asks nothing
  list.SetSelectionMark(2);
  {
    Boxes boxes;
    Click(CTakeGoodDlg::IDC_PRINT);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "该提货单没有申请成功！不能打印");
  }
  // Still the two earlier bills: the refused row was turned away before any request went out.
  EXPECT_EQ(Requests("510301").size(), 2u);
  // a bill answer without an item opens no preview
  list.SetSelectionMark(0);
  {
    Boxes boxes;
    // The row itself is accepted, so here the request is sent and the empty answer leads to the
    // same message as a refused sheet.
    Click(CTakeGoodDlg::IDC_PRINT);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "该提货单没有申请成功！不能打印");
  }
  // Meaningful because both earlier previews were destroyed above; one left open would be found
  // here.
  EXPECT_FALSE(PreviewFrame());
}

}  // namespace
