// A private setting folder with config.ini pointed at a trading-server peer, and the peer's
// request records.
#pragma once
#include <string>
#include <vector>

#include "CcJSON.h"
#include "HttpComm.h"
#include "LoginTrans.h"
#include "OtherCfgMgr.h"
#include "ResultTable.h"
#include "SettingMgr.h"
#include "TradeContext.h"
#include "peer.h"
#include "theme_fixture.h"

namespace zytrade {

const char kDemoKey[] = "ZyDemoCheckKey16";

// One request as the peer recorded it.
struct Record {
  std::string path, exch_code, head, json, verify_code;
  bool verified = false, head_ok = false;
};

inline std::vector<Record> Records(zytest::Peer& peer) {
  std::vector<Record> out;
  for (const std::string& line : peer.lines()) {
    if (line.rfind("REC ", 0) != 0) continue;
    ZYNS::CcJSON doc;
    if (!doc.Parse(line.c_str() + 4)) continue;
    auto text = [&](const char* n) { return ZYNS::CcJSONNode(doc.FindItem(n)).GetStringEx(""); };
    Record r{text("path"), text("exch_code"), text("head"), text("json"), text("verify_code")};
    r.verified = ZYNS::CcJSONNode(doc.FindItem("verified")).IsTrue();
    r.head_ok = ZYNS::CcJSONNode(doc.FindItem("head_ok")).IsTrue();
    out.push_back(r);
  }
  return out;
}

// The recorded requests of one code.
inline std::vector<Record> RecordsOf(zytest::Peer& peer, const std::string& code) {
  std::vector<Record> out;
  for (Record& r : Records(peer))
    if (r.exch_code == code) out.push_back(std::move(r));
  return out;
}

// The peer prints a request's line before it answers, read here by another thread: waits
// (60 s at most) until the lines of n requests of the code have been read, then counts them.
inline size_t CountAtLeast(zytest::Peer& peer, const std::string& code, size_t n) {
  for (int i = 0; i < 3000 && RecordsOf(peer, code).size() < n; ++i) Sleep(20);
  return RecordsOf(peer, code).size();
}

// A result table of the given columns and rows (short rows leave the later cells out).
inline CResultTable Table(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows) {
  CResultTable t;
  for (const std::string& c : columns) t.AddColumn(c);
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < columns.size() && c < rows[r].size(); ++c) t.AddCell(static_cast<int>(r), columns[c], rows[r][c]);
  return t;
}

// A login answer of the demo user with this area code ("spd": a bank e-account customer).
inline void SetArea(const std::string& area) {
  RspU80101 login;
  login.user_id = "0100000001";
  login.area_code = area;
  gTradeContext.SetLoginAnswer(login);
}

class TradeFolder : public zytheme::ThemeFolder {
 protected:
  void TearDown() override {
    gSettingMgr.SetOffline(false);
    gTradeContext.Reset();
    ThemeFolder::TearDown();
  }
  // config.ini with the given [info] lines (a push server is always there), then the
  // module's start-up reads of it.
  void Configure(const std::string& info) {
    WriteFile("Setting/config.ini", "[info]\r\nbroadcast_svr=127.0.0.1:7001\r\ncheck_key=" + std::string(kDemoKey) +
                                        "\r\n" + info);
    ASSERT_TRUE(gSettingMgr.Init());
    gTradeContext.Reset();
    gTradeContext.LoadBankBranch();
    gTradeRouteMap.Load();
    gHttpComm.Init(nullptr);
  }
  void ConfigurePeer(zytest::Peer& peer, const std::string& extra = "", const char* scheme = "http") {
    Configure(std::string("trade_svr=") + scheme + "://127.0.0.1:" + std::to_string(peer.port()) + "/\r\n" + extra);
  }
  // Waits until the peer printed n records.
  std::vector<Record> WaitRecords(zytest::Peer& peer, size_t n) {
    peer.wait_count("REC ", n);
    return Records(peer);
  }
};

}  // namespace zytrade

#include <functional>

#include <plat/userheadless.h>
#include "own_window.h"

namespace zytrade {

// Answers the next message box the calling thread shows: step runs on a timer inside the box's
// modal loop with the box's handle and returns true once it has answered.
class BoxAnswerer {
 public:
  explicit BoxAnswerer(std::function<bool(HWND)> step) {
    Current() = std::move(step);
    m_timer = SetTimer(nullptr, 0, 10, &BoxAnswerer::Tick);
  }
  ~BoxAnswerer() {
    KillTimer(nullptr, m_timer);
    Current() = nullptr;
  }
  // Clicks a button of the box through the injected pointer where the button is under its
  // centre; a box not yet in its place (or covered) gets the click by message instead.
  static void Click(HWND box, int id) {
    HWND button = GetDlgItem(box, id);
    RECT r;
    GetWindowRect(button, &r);
    const POINT c{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    if (WindowFromPoint(c) == button) plat::headless::click(c.x, c.y);
    else PostMessageA(button, BM_CLICK, 0, 0);
  }
  static std::string Text(HWND wnd) {
    char t[256] = {};
    GetWindowTextA(wnd, t, sizeof t);
    return t;
  }

 private:
  static std::function<bool(HWND)>& Current() {
    static std::function<bool(HWND)> f;
    return f;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = zytest::own_window("#32770", nullptr, true);
    if (box && Current() && Current()(box)) Current() = nullptr;
  }
  UINT_PTR m_timer;
};

}  // namespace zytrade
