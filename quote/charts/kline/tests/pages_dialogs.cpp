// The indicator parameter dialog (live checks, stored values, the update posts, restore,
// the size by parameter count) and the custom period dialog with its two refusals.
#include <Guards.h>
#include <TipsButton.h>

#include <UISettingMgr.h>
#include <plat/paths.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "ManyKlineInputDlg.h"
#include "TechParamDlg.h"
#include "kline_fixture.h"
#include "pages_util.h"

using namespace kline_test;
using pages_test::Text;
using pages_test::WhileModal;

namespace {


// Fixture that opens the parameter dialog modelessly over the host window, which is both its
// parent and the target of its update posts. Tests edit a row with Type, then read the outcome
// from Message, the indicator's stored parameter and the posts collected by Updates.
class TechDialog : public KLineFixture {
 protected:
  // The dialog goes first because its parent and target are the base fixture's host window.
  void TearDown() override {
    dlg.reset();
    KLineFixture::TearDown();
  }
  HWND Open(const char* code) {
    // Held until Open returns, so both the construction and Create run under the state of the
    // dialog's module.
    ZYNS::CModuleState state(CTechParamSettingDlg::Module());
    dlg = std::make_unique<CTechParamSettingDlg>(code, CWnd::FromHandle(host->hwnd));
    dlg->SetTargetWnd(host->hwnd);
    EXPECT_TRUE(dlg->Create(CTechParamSettingDlg::IDD, CWnd::FromHandle(host->hwnd)));
    return dlg->GetSafeHwnd();
  }
  // The update posts waiting for the host, removed; their code texts.
  std::vector<std::string> Updates() {
    std::vector<std::string> v;
    MSG m;
    // The equal lower and upper bounds take out the update posts and leave other posted messages
    // queued. Each wParam is read as a pointer to text, so that text must still be alive when the
    // post is collected.
    while (PeekMessageA(&m, host->hwnd, CKLineView::sm_uMsgTechUpdate, CKLineView::sm_uMsgTechUpdate, PM_REMOVE))
      v.push_back((const char*)m.wParam);
    return v;
  }
  std::string Message() { return Text(GetDlgItem(dlg->GetSafeHwnd(), CTechParamSettingDlg::IDC_MESSAGE)); }
  // Rows are counted from 0 and their control ids run on from IDC_EDIT. Setting the text makes the
  // edit control notify its parent before the call returns, so the tests can look at the result at
  // once.
  void Type(int row, const char* text) {
    SetDlgItemTextA(dlg->GetSafeHwnd(), CTechParamSettingDlg::IDC_EDIT + row, text);
  }
  std::unique_ptr<CTechParamSettingDlg> dlg;
};

}  // namespace

TEST_F(TechDialog, TypedValuesAreCheckedStoredAndAnnounced) {
  CTechTarget* macd = GetViewSettingMgr()->FindTech("MACD");
  ASSERT_NE(macd, nullptr);
  ASSERT_EQ(macd->GetParamCount(), 3);
  CTechParamCfg* p = macd->GetParam(1);
  // Own limits make the outcome certain: 1 falls below the range and 12 lies inside it.
  p->min = 2;
  p->max = 100;
  double before = p->value;
  HWND w = Open("MACD");
  ASSERT_TRUE(w);
  EXPECT_EQ(Text(w), "[MACD]指标参数修改");
  HWND label = GetDlgItem(w, CTechParamSettingDlg::IDC_LABEL + 1);
  ASSERT_TRUE(label);
  EXPECT_EQ(Text(label), p->GetLabel());
  EXPECT_EQ(Text(GetDlgItem(w, CTechParamSettingDlg::IDC_EDIT + 1)), p->FormatValue(p->value));
  EXPECT_EQ(Text(GetDlgItem(w, CTechParamSettingDlg::IDC_RESTORE)), "恢复默认");
  // Drops any posts left from opening, so that later counts come from typing alone.
  Updates();
  Type(1, "1");
  EXPECT_EQ(Message(), "参数取值范围:2~100");
  EXPECT_EQ(p->value, before);
  EXPECT_TRUE(Updates().empty());
  Type(1, "12");
  EXPECT_EQ(Message(), "");
  EXPECT_EQ(p->value, 12);
  EXPECT_EQ(Updates(), std::vector<std::string>{"MACD"});
  Type(1, "");  // cleared: nothing
  EXPECT_EQ(Message(), "");
  EXPECT_EQ(p->value, 12);
  EXPECT_TRUE(Updates().empty());
  Type(1, "abc");  // judged as 0
  EXPECT_EQ(Message(), "参数取值范围:2~100");
  EXPECT_EQ(p->value, 12);
  // the client area by the parameter count; the explanation button at the top right
  CRect client;
  GetClientRect(w, &client);
  EXPECT_EQ(client.Width(), 300);
  // A base of 120 plus 35 for each parameter: 225 for the three of MACD.
  EXPECT_EQ(client.Height(), 120 + 35 * 3);
  ASSERT_NE(dlg->GetTipsButton(), nullptr);
  EXPECT_EQ(dlg->GetTipsButton()->GetRect().right, 290);
  EXPECT_EQ(dlg->GetTipsButton()->GetRect().top, 10);
  ShowWindow(w, SW_SHOW);
  UpdateWindow(w);
  EXPECT_TRUE(host_test::Shot(w, "kline_param_dialog"));
  // restore: every default stored and announced
  SendMessageA(w, WM_COMMAND, MAKEWPARAM(CTechParamSettingDlg::IDC_RESTORE, BN_CLICKED),
               (LPARAM)GetDlgItem(w, CTechParamSettingDlg::IDC_RESTORE));
  // The queue was last emptied before "abc" was typed, so three means one post for each parameter
  // and none for the refused text. Parameters whose rows were never edited are announced too.
  EXPECT_EQ(Updates().size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(macd->GetParam(i)->value, macd->GetParam(i)->def_value) << i;
  // closing keeps what was stored
  Type(2, "7");
  DestroyWindow(w);
  EXPECT_EQ(macd->GetParam(2)->value, 7);
}

// The window is still created for a code that has no indicator, but without its message line,
// restore button and explanation button, so GetTipsButton can return null.
TEST_F(TechDialog, UnknownCodeShowsTheCaptionOnly) {
  HWND w = Open("NOSUCH");
  ASSERT_TRUE(w);
  EXPECT_EQ(Text(w), "[NOSUCH]指标参数修改");
  EXPECT_EQ(GetDlgItem(w, CTechParamSettingDlg::IDC_MESSAGE), nullptr);
  EXPECT_EQ(GetDlgItem(w, CTechParamSettingDlg::IDC_RESTORE), nullptr);
  EXPECT_EQ(dlg->GetTipsButton(), nullptr);
}

TEST_F(TechDialog, UpdatesRecomputeTheViewsPanes) {
  Make(kGold, "AU9999", 6);
  Feed(DayBars(80));
  HWND w = Open("MACD");
  ASSERT_TRUE(w);
  Updates();
  Type(0, "30");
  MSG m;
  // The test plays the host's part: it takes the post off the queue and hands it to the view
  // itself.
  ASSERT_TRUE(PeekMessageA(&m, host->hwnd, CKLineView::sm_uMsgTechUpdate, CKLineView::sm_uMsgTechUpdate, PM_REMOVE));
  LRESULT r = 0;
  view->DoOtherMessage(m.message, m.wParam, m.lParam, &r);
  // Only parameter 0 was edited, so the title shows 30 in front of the unchanged 12 and 9.
  EXPECT_STREQ(view->GetTechPane(1)->GetTitle()->GetTextAt(0)->GetText(), "MACD(30,12,9)");
}

TEST_F(TechDialog, TheViewsParameterButtonOpensTheDialogModally) {
  Make(kGold, "AU9999", 6);
  Feed(DayBars(80));
  std::string caption;
  WhileModal(
      [&] {
        HWND box = qtest::ThreadDialog("[MACD]指标参数修改");
        // This step can run before the dialog exists and again after it was served; a filled
        // caption marks the work as done.
        if (!box || !caption.empty()) return;
        caption = Text(box);
        SetDlgItemTextA(box, CTechParamSettingDlg::IDC_EDIT + 2, "11");
        // Posted, not sent, so this step finishes before the dialog closes. Cancelling does not
        // take back the 11, which was stored while typing.
        PostMessageA(box, WM_COMMAND, IDCANCEL, 0);  // Esc
      },
      [&] {
        LRESULT r = 0;
        EXPECT_EQ(view->DoOtherMessage(CKLineView::sm_uMsgTechParamSetting, (WPARAM)view->GetTechPane(1), 0, &r), 1);
      });
  EXPECT_EQ(caption, "[MACD]指标参数修改");
  EXPECT_EQ(GetViewSettingMgr()->FindTech("MACD")->GetParam(2)->value, 11);
}

TEST_F(TechDialog, NoParametersGiveTheSmallestClientArea) {
  // a definition file of the test with an indicator that has no parameter
  char tmpl[] = "/tmp/zytech.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::filesystem::path dir = tmpl;
  std::filesystem::create_directories(dir / "Setting" / "QuoteCfg");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before LoadTech reads it.
  std::ofstream(dir / "Setting" / "QuoteCfg" / "tech.xml", std::ios::binary)
      << "<tech_target id=\"0\" name=\"OBV\" code=\"OBV\" pos_type=\"1\" show_value_type=\"2\" param_func=\"CLOSE\">"
         "<line id=\"0\" name=\"OBV\" style=\"1\"/></tech_target>";
  // The settings manager is a global object, so the test must point it back at the shipped folder
  // before it ends.
  ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(dir.string() + "/").c_str());
  ASSERT_TRUE(GetViewSettingMgr()->LoadTech());
  CTechTarget* obv = GetViewSettingMgr()->FindTech("OBV");
  ASSERT_NE(obv, nullptr);
  EXPECT_EQ(obv->GetParamCount(), 0);
  HWND w = Open("OBV");
  ASSERT_TRUE(w);
  EXPECT_EQ(Text(w), "[OBV]指标参数修改");
  CRect client;
  GetClientRect(w, &client);
  EXPECT_EQ(client.Width(), 300);
  EXPECT_EQ(client.Height(), 120);
  EXPECT_EQ(GetDlgItem(w, CTechParamSettingDlg::IDC_EDIT), nullptr);
  DestroyWindow(w);
  ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(std::string(ZY_DIST_DIR) + "/").c_str());
  // With an error code, a failed removal does not throw and so cannot fail the test.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

namespace {

// Fixture for the modal period dialog. The dialog object stays in the fixture after DoModal, so
// tests can read the chosen kind and count from it.
class PeriodDialog : public KLineFixture {
 protected:
  // Runs the dialog; the steps act once the dialog is there; returns DoModal's result.
  INT_PTR Run(const std::function<void(HWND)>& act, std::vector<std::string>* boxes = nullptr) {
    bool done = false;
    INT_PTR r = 0;
    WhileModal(
        [&] {
          // Looked for first, because a refusal opens its message box while the period dialog is
          // still there. The text is recorded and the box confirmed, which lets the refused
          // command return.
          if (HWND box = qtest::ThreadDialog("提示")) {
            if (boxes) boxes->push_back(Text(GetDlgItem(box, 0xFFFF)));
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            return;
          }
          HWND d = qtest::ThreadDialog("设定K线参数");
          if (!d || done) return;
          // Set before the steps run: a message box opened by them pumps messages and brings this
          // function in again, which would otherwise start the steps a second time.
          done = true;
          act(d);
        },
        [&] {
          ZYNS::CModuleState state(CTechParamSettingDlg::Module());
          dlg = std::make_unique<CManyKlineInputDlg>(CWnd::FromHandle(host->hwnd));
          r = dlg->DoModal();
        });
    return r;
  }
  static void Choose(HWND d, int index) {
    HWND combo = GetDlgItem(d, CManyKlineInputDlg::IDC_KIND);
    SendMessageA(combo, CB_SETCURSEL, (WPARAM)index, 0);
    // CB_SETCURSEL does not notify the parent, so the selection change is sent by hand.
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(CManyKlineInputDlg::IDC_KIND, CBN_SELCHANGE), (LPARAM)combo);
  }
  std::unique_ptr<CManyKlineInputDlg> dlg;
};

}  // namespace

TEST_F(PeriodDialog, DayLinesAndThreeCloseWithKindOneAndCountThree) {
  std::string unit;
  INT_PTR r = Run([&](HWND d) {
    EXPECT_EQ(SendDlgItemMessageA(d, CManyKlineInputDlg::IDC_KIND, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendDlgItemMessageA(d, CManyKlineInputDlg::IDC_KIND, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(Text(GetDlgItem(d, CManyKlineInputDlg::IDC_COUNT)), "0");
    Choose(d, 1);
    // Read while the dialog is open, since its controls are gone once DoModal returns.
    unit = Text(GetDlgItem(d, CManyKlineInputDlg::IDC_UNIT));
    SetDlgItemTextA(d, CManyKlineInputDlg::IDC_COUNT, "3");
    RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_TRUE(host_test::Shot(d, "kline_period_dialog"));
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(unit, "日");
  EXPECT_EQ(dlg->m_nKind, 1);
  EXPECT_EQ(dlg->m_nCount, 3);
}

TEST_F(PeriodDialog, RefusesWithoutAKindAndACountOfZero) {
  std::vector<std::string> boxes;
  bool open_after = false;
  INT_PTR r = Run(
      [&](HWND d) {
        SetDlgItemTextA(d, CManyKlineInputDlg::IDC_COUNT, "5");
        // Sending returns only after the box was dismissed, so the refusals happen strictly one
        // after another.
        SendMessageA(d, WM_COMMAND, IDOK, 0);  // no kind: the message box runs here
        Choose(d, 0);
        SetDlgItemTextA(d, CManyKlineInputDlg::IDC_COUNT, "0");
        SendMessageA(d, WM_COMMAND, IDOK, 0);
        SetDlgItemTextA(d, CManyKlineInputDlg::IDC_COUNT, "-2");
        SendMessageA(d, WM_COMMAND, IDOK, 0);
        // Taken after all three refusals and before the cancel, to show that none of them closed
        // the dialog.
        open_after = IsWindow(d) && IsWindowVisible(d);
        PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
      },
      &boxes);
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_TRUE(open_after);
  // In order: the count 5 without a kind, then 0 and -2 with a kind chosen.
  EXPECT_EQ(boxes, (std::vector<std::string>{"请选择K线类型", "K线周期必须大于0", "K线周期必须大于0"}));
}
