// The user information window: the label column as wide as the widest of the five labels, the
// branch name wrapping inside the value column.
#include <gtest/gtest.h>
#include <plat/userheadless.h>

#include "LoginTrans.h"
#include "MDC.h"
#include "UserInfoDlg.h"
#include "account_fixture.h"

namespace {

// Opens the user information window under the test's main window with a given branch name, then
// measures and draws its rows into an off-screen context, so the checks compare returned
// rectangles instead of pixels. Open stores the login answer before it creates the window; Rows
// needs that window open and hands back the label width, the client area and the rows. TearDown
// destroys the window before the shared trade context is reset and the base class cleans up.
class UserInfo : public acct_test::Windows {
 protected:
  void TearDown() override {
    if (dlg.m_hWnd) dlg.DestroyWindow();
    gTradeContext.Reset();
    Windows::TearDown();
  }
  void Open(const std::string& branch) {
    RspU80101 rsp;
    rsp.branch_name = branch;
    gTradeContext.SetLoginAnswer(rsp);
    ASSERT_TRUE(dlg.Create(CUserInfoDlg::IDD, &main));
    dlg.ShowWindow(SW_SHOW);
    plat::headless::pump();
  }
  std::vector<CUserInfoDlg::Row> Rows(int& labelWidth, CRect& client) {
    dlg.GetClientRect(&client);
    ZYNS::CMDC mem(dlg.m_hWnd, client.Width(), client.Height());
    const ZYNS::CFontProperty* fp = ZYNS::gdi_mgr.GetFontProperty(0);
    // Text width depends on the selected font, so font 0 goes in before the labels are measured.
    HGDIOBJ old = ::SelectObject(mem.GetDC(), fp->GetFont());
    labelWidth = dlg.LabelColumnWidth(mem.GetDC());
    ::SelectObject(mem.GetDC(), old);
    return dlg.DrawRows(mem.GetDC(), client);
  }
  CUserInfoDlg dlg;
};

TEST_F(UserInfo, LabelColumnAsWideAsTheWidestLabelAlsoUndrawn) {
  // label 0 (not drawn) is the widest
  WriteFile("Setting/language/chs.ini", "[UserInfo]\r\nTradeCode=客户交易编码（不显示的最长标签）\r\nAgent=代理\r\n");
  Open("北京营业部");
  ASSERT_EQ(dlg.GetLabels().size(), 5u);
  EXPECT_EQ(dlg.GetLabels()[0], "客户交易编码（不显示的最长标签）");
  EXPECT_EQ(dlg.GetLabels()[1], "银行帐号");
  EXPECT_EQ(dlg.GetLabels()[4], "代理");
  int w = 0;
  CRect client;
  const auto rows = Rows(w, client);
  ASSERT_EQ(rows.size(), 2u);
  // wider than every drawn label
  CClientDC dc(&dlg);
  const ZYNS::CFontProperty* fp = ZYNS::gdi_mgr.GetFontProperty(0);
  HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), fp->GetFont());
  SIZE drawn{};
  ::GetTextExtentPoint32A(dc.GetSafeHdc(), "银行帐号", 8, &drawn);
  ::SelectObject(dc.GetSafeHdc(), old);
  EXPECT_GT(w, drawn.cx);
  for (const auto& r : rows) {
    EXPECT_EQ(r.label.x, 40);
    // The value column follows the measured label column: a label width of 100 puts it at 40 + 100
    // + 20 = 160.
    EXPECT_EQ(r.value.left, 40 + w + 20);
  }
  EXPECT_EQ(rows[0].label.y, 20);
  EXPECT_EQ(rows[1].label.y, rows[0].value.bottom + CUserInfoDlg::kRowSpace);
  EXPECT_EQ(dlg.GetBankAccount(), "");
}

TEST_F(UserInfo, LongBranchNameWrapsInsideTheValueColumn) {
  Open("上海黄金交易所会员北京分公司第一营业部（朝阳区建国门外大街一号国贸大厦三座二十八层）");
  int w = 0;
  CRect client;
  const auto rows = Rows(w, client);
  ASSERT_EQ(rows.size(), 2u);
  // The first row's value is a single line here; if that is 16 pixels high, the next check needs
  // more than 31, so at least two lines.
  const int oneLine = rows[0].value.bottom - rows[0].value.top;
  EXPECT_GT(rows[1].value.bottom - rows[1].value.top, oneLine * 2 - 1);  // several lines
  EXPECT_LE(rows[1].value.right, client.right - 20);
  const std::string d = std::string(ZY_TEST_BIN_DIR) + "/shots";
  mkdir(d.c_str(), 0755);
  dlg.Invalidate(TRUE);
  plat::headless::pump();
  EXPECT_TRUE(plat::headless::capture_window(dlg.m_hWnd, d + "/account_user_info.png"));
}

}  // namespace
