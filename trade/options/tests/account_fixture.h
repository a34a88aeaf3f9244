// Shared set-up of the account and market window tests: a theme folder with settings and
// the theme, the registered messages, a stand-in trade main window and reference data that
// looks like the exchange's (spot, deferred and forward instruments, code tables).
#pragma once
#include <gtest/gtest.h>
#include <plat/userheadless.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "CodeTableMgr.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "InstMgr.h"
#include "QuotationMgr.h"
#include "SettingMgr.h"
#include "TradeContext.h"
#include "TradeType.h"
#include "ZYControlsApp.h"
#include "theme_fixture.h"

namespace acct_test {

// Records the order templates that update_trade hands over.
class OrderEntry : public CWnd {
 public:
  std::vector<OrderCommon> orders;

 protected:
  // The pointer in wParam is read only during the message, and a copy is kept, so a test can
  // inspect the order after the sender's object is gone. The message is still passed on to CWnd.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == global_msg::update_trade && wParam) orders.push_back(*reinterpret_cast<const OrderCommon*>(wParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// The upper limit comes before the lower one: 412.3, 380.1 means a range from 380.1 to 412.3.
// Members not set here keep the defaults of ProdCodeInfo.
inline ProdCodeInfo Inst(const std::string& code, const std::string& name, int market, int varietyType, double tick,
                         double upper, double lower, const std::string& exchUnit, double measure) {
  ProdCodeInfo p;
  p.insInfo = InsInfo(code, 1);
  p.strName = name;
  p.nMarket = market;
  p.nVarietyType = varietyType;
  p.dTick = tick;
  p.dUpperLimit = upper;
  p.dLowerLimit = lower;
  p.strExchUnit = exchUnit;
  p.dMeasureUnit = measure;
  return p;
}

// The instrument, code table and quotation managers are globals that outlive a test, so they are
// cleared both before filling and in TearDown. A derived fixture that overrides SetUp or TearDown
// has to call these versions.
class Windows : public zytheme::ThemeFolder {
 protected:
  void SetUp() override {
    ThemeFolder::SetUp();
    WriteFile("Setting/config.ini", "[info]\r\nbroadcast_svr=127.0.0.1:7001\r\n");
    // The configuration file must be in the theme folder before this call. A failed ASSERT leaves
    // SetUp at once; gtest then skips the test body but still runs TearDown.
    ASSERT_TRUE(gSettingMgr.Init());
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
    global_func::RegisterGlobalMsg();
    ASSERT_TRUE(main.CreateEx(0, "Static", "主窗口", WS_POPUP | WS_VISIBLE, CRect(0, 0, 900, 600), nullptr, 0));
    gTradeContext.SetTradeMainWnd(main.m_hWnd);
    gInstMgr.Clear();
    gCodeTableMgr.Clear();
    gQuotationMgr.Clear();
    gInstMgr.AddInst(Inst("Au99.99", "黄金99.99", MARKET_SPOT, 1, 0.01, 412.3, 380.1, "1", 1000));
    gInstMgr.AddInst(Inst("Ag99.99", "白银99.99", MARKET_SPOT, 2, 1, 5300, 4700, "2", 1));
    gInstMgr.AddInst(Inst("Au(T+D)", "黄金延期", MARKET_DEFER, 1, 0.01, 12345.6, 370.55, "1", 1000));
    // Exchange unit "9" has no entry in the code table below, which lists "1" and "2", so this
    // instrument covers a unit without a name.
    gInstMgr.AddInst(Inst("Ag(T+D)", "白银延期", MARKET_DEFER, 2, 1, 5400, 4600, "9", 1));
    gInstMgr.AddInst(Inst("mAu(T+D)", "迷你黄金延期", MARKET_DEFER, 3, 0.05, 420, 370, "1", 100));
    gInstMgr.AddInst(Inst("Au(T+5)", "黄金T+5", MARKET_FORWARD, 1, 0.01, 415, 382, "1", 1000));
    const std::pair<const char*, CCodeTableMgr::Entry> codes[] = {
        {"b_market_id", {"00", "现货"}},       {"b_market_id", {"01", "远期"}},     {"b_market_id", {"02", "延期"}},
        {"b_variety_type", {"1", "黄金"}},     {"b_variety_type", {"2", "铂金"}},   {"b_variety_type", {"3", "白银"}},
        {"b_exch_unit", {"1", "克/手"}},       {"b_exch_unit", {"2", "千克/手"}},   {"b_inst_stat", {"0", "开市"}},
        {"b_inst_stat", {"2", "集合竞价"}},    {"b_inst_stat", {"4", "连续交易"}},  {"b_inst_stat", {"6", "收市"}},
    };
    for (const auto& c : codes) gCodeTableMgr.Add(c.first, c.second);
  }
  void TearDown() override {
    // The context lets go of the handle before the window is destroyed. The pump then delivers
    // what is still queued while the managers hold their data, and the base fixture is torn down
    // last.
    gTradeContext.SetTradeMainWnd(nullptr);
    main.DestroyWindow();
    plat::headless::pump();
    gInstMgr.Clear();
    gCodeTableMgr.Clear();
    gQuotationMgr.Clear();
    ThemeFolder::TearDown();
  }
  // A column file with every id shown.
  void WriteColumns(const std::string& name, const std::vector<std::pair<std::string, std::string>>& columns) {
    // Builds parallel lists joined by position, with a separator after each entry. Two columns a
    // and b give the ids a∧b∧, the widths 90∧90∧ and the user indexes 0∧1∧, so the columns appear
    // in the order given.
    std::string ids, names, widths, aligns, user;
    for (size_t i = 0; i < columns.size(); ++i) {
      ids += columns[i].first + "∧";
      names += columns[i].second + "∧";
      widths += "90∧";
      aligns += "0∧";
      user += std::to_string(i) + "∧";
    }
    WriteFile("Setting/List/" + name + ".ini", "[Info]\r\nAllColumnIDs=" + ids + "\r\nAllColumnNames=" + names +
                                                   "\r\nAllColumnWidths=" + widths + "\r\nAllColumnAligns=" + aligns +
                                                   "\r\nUserColumnIndexs=" + user + "\r\n");
  }
  bool Shot(HWND wnd, const std::string& name) {
    const std::string d = std::string(ZY_TEST_BIN_DIR) + "/shots";
    // The result is ignored because the folder usually exists from an earlier shot; if it could
    // not be made, the capture is what fails.
    mkdir(d.c_str(), 0755);
    // Handles pending messages, paints among them, so that the picture shows the window's current
    // state.
    plat::headless::pump();
    return plat::headless::capture_window(wnd, d + "/" + name + ".png");
  }

  CWnd main;
};

}  // namespace acct_test
