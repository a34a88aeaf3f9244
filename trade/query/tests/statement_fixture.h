// The statement tests' setting folder, the trading-server peer, a logged-in demo user and a
// picker stand-in that records what the statement dialog posts to it.
#pragma once
#include <gtest/gtest.h>
#include <plat/afxwin.h>
#include <plat/userheadless.h>

#include <memory>
#include <string>
#include <vector>

#include "CcJSON.h"
#include "LoginTrans.h"
#include "ReportDlg.h"
#include "TradeContext.h"
#include "query_fixture.h"
#include "report_util.h"

namespace zystatement {

namespace hl = plat::headless;

// The window a statement dialog notifies: counts WM_USER+2 with wParam 1.
class NotifyWnd : public CWnd {
 public:
  int cancels = 0;
  NotifyWnd() { CreateEx(0, AfxRegisterWndClass(0), "picker", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0); }
  ~NotifyWnd() override {
    if (m_hWnd) DestroyWindow();
  }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_USER + 2 && wp == 1) ++cancels;
    return CWnd::WindowProc(msg, wp, lp);
  }
};

class StatementFolder : public zyquery::QueryFolder {
 protected:
  void SetUp() override {
    QueryFolder::SetUp();
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
  }
  void TearDown() override {
    hl::pump();
    peer.reset();
    QueryFolder::TearDown();
  }
  // The peer with these steps; the demo user logged in on this exchange date and system state.
  void StartPeer(std::vector<std::string> steps, const std::string& exch = "20261217",
                 const std::string& stat = "7") {
    peer = std::make_unique<zytest::Peer>("trade_server.py", steps);
    ConfigurePeer(*peer);
    RspU80101 login;
    login.user_id = "0100000001";
    login.exch_date = exch;
    login.m_sys_stat = stat;
    login.last_exch_date = exch;
    gTradeContext.SetLoginAnswer(login);
  }
  std::vector<zytrade::Record> Records() { return zytrade::Records(*peer); }
  static std::string Member(const zytrade::Record& r, const char* name) { return zyquery::Member(r, name); }
  // Answers the next message box, keeping its text.
  static std::unique_ptr<zytrade::BoxAnswerer> AnswerBox(std::string& text) {
    return std::make_unique<zytrade::BoxAnswerer>([&text](HWND box) {
      text = zytrade::BoxAnswerer::Text(GetDlgItem(box, 0xFFFF));
      hl::press(VK_RETURN);
      return true;
    });
  }

  std::unique_ptr<zytest::Peer> peer;
};

}  // namespace zystatement
