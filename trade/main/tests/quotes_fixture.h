// The trade window's quote panels, tool bar and pay-direction query: panels made alone under the
// test pane, or inside the trade main window of a session against the exchange simulation
// (trading and push peers over one order book, quotations pushed on command).
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CardQtDlg.h"
#include "GDIMgr.h"
#include "MultiQtDlg.h"
#include "NameMgr.h"
#include "QueryPayDirection.h"
#include "QuotationMgr.h"
#include "UserToolDlg.h"
#include "main_fixture.h"

namespace quotes_test {

using namespace main_test;

inline const InsInfo kAu("Au(T+D)", 1);     // deferred
inline const InsInfo kSpot("Au99.99", 1);   // spot

inline COLORREF Theme(int id) { return ZYNS::gdi_mgr.GetColorProperty(id)->GetColor(); }

// A quotation with every level set: bid n = bid1 - (n-1) * step, ask n = ask1 + (n-1) * step,
// volumes 10 * n on the bid side and 20 * n on the ask side.
inline QtCommon Levels(const InsInfo& ins, double bid1, double ask1, double step) {
  QtCommon q;
  q.insInfo = ins;
  for (int i = 0; i < 10; ++i) {
    q.bid[i] = bid1 - i * step;
    q.ask[i] = ask1 + i * step;
    q.bidLot[i] = 10 * (i + 1);
    q.askLot[i] = 20 * (i + 1);
  }
  return q;
}

// The element's rectangle in screen coordinates.
inline CRect ScreenRect(CWnd* wnd, ZYNS::CPrimitive* p) {
  CRect r = p ? p->GetRect() : CRect();
  wnd->ClientToScreen(&r);
  return r;
}

// What update_trade carried, copied during the send.
struct TradeNotice {
  OrderCommon order;
  LPARAM lParam;
};

// The code tables of the order entry's trade kinds, the trading states and the pay directions.
inline void LoadCodes() {
  gCodeTableMgr.ParseTable(zytrade::Table({"code_type", "code_id", "code_desc"},
                                          {{"exch_code", "4011", "现货买入"},
                                           {"exch_code", "4012", "现货卖出"},
                                           {"exch_code", "4041", "延期开多"},
                                           {"exch_code", "4042", "延期开空"},
                                           {"b_inst_stat", "2", "开市"},
                                           {"b_inst_stat", "3", "连续交易"},
                                           {"b_inst_stat", "4", "暂停交易"},
                                           {"b_pay_direction", "1", "多付空"},
                                           {"b_pay_direction", "2", "空付多"}}));
}

class QuotesFolder : public MainFolder {
 protected:
  void SetUp() override {
    MainFolder::SetUp();
    ASSERT_EQ(ZYNS::name_mgr.Init(), 1);
    LoadCodes();
    gSettingMgr.SetSystemInt("MultiQtShowMode", 0);
    recorder = std::make_unique<zytrade::SubscribedWnd>(
        std::initializer_list<const UINT*>{&global_msg::update_trade}, [this](UINT, WPARAM wParam, LPARAM lParam) {
          if (wParam) trades.push_back({*reinterpret_cast<const OrderCommon*>(wParam), lParam});
        });
  }
  void TearDown() override {
    recorder.reset();
    panels.clear();
    DestroyTradeMain();
    StopThreads();
    peer.reset();
    MainFolder::TearDown();
  }
  // A panel made alone under the test pane, w x h.
  template <class Dlg>
  Dlg* Alone(int w, int h) {
    auto* dlg = new Dlg(&pane);
    EXPECT_TRUE(dlg->Create(Dlg::IDD, &pane));
    dlg->SetWindowPos(nullptr, 0, 0, w, h, SWP_NOZORDER | SWP_SHOWWINDOW);
    hl::pump();
    panels.emplace_back(dlg, [](CDialog* d) {
      if (::IsWindow(d->m_hWnd)) d->DestroyWindow();
      delete d;
    });
    return dlg;
  }
  // The exchange simulation, a session on it and the trade main window.
  void StartSim(std::vector<std::string> args = {}) {
    args.insert(args.begin(), {"--delay", "50"});
    peer = std::make_unique<zytest::Peer>("exchange_sim.py", args);
    int pushPort = 0;  // the READY line after the trading port's
    ASSERT_TRUE(PumpUntil([&] {
      for (const std::string& l : peer->lines_with("READY "))
        if (std::stoi(l.substr(6)) != peer->port()) pushPort = std::stoi(l.substr(6));
      return pushPort != 0;
    }));
    LogIn(*peer, pushPort);
    gSettingMgr.SetSystemInt("AskConfirm", 0);
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !peer->lines_with("CONN ").empty(); }));
  }
  template <class Dlg>
  Dlg* Child(int id) {
    CTradeMainDlg* main = GetTradeMainDlg();
    return main ? dynamic_cast<Dlg*>(main->GetChildWnd(id)) : nullptr;
  }
  // Selects the instrument in every quote panel as the order entry does.
  static void Select(CWnd* panel, const InsInfo& ins) {
    OrderCommon o;
    o.insInfo = ins;
    panel->SendMessage(global_msg::update_trade, reinterpret_cast<WPARAM>(&o), 0);
  }
  static void SendQuote(CWnd* panel, const QtCommon& q) {
    panel->SendMessage(global_msg::rev_quotation, reinterpret_cast<WPARAM>(&q), 0);
  }
  size_t Count(const std::string& code) { return zytrade::RecordsOf(*peer, code).size(); }

  std::unique_ptr<zytest::Peer> peer;
  std::unique_ptr<zytrade::SubscribedWnd> recorder;
  std::vector<TradeNotice> trades;
  std::vector<std::unique_ptr<CDialog, void (*)(CDialog*)>> panels;
};

}  // namespace quotes_test
