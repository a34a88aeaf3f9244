// The request handler's tests: a session against the trading-server peer and a test main window
// that keeps the messages it got.
#pragma once
#include <windows.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "CcJSON.h"
#include "GlobalMsg.h"
#include "TipsHandler.h"
#include "TradeHandler.h"
#include "ZYControlsApp.h"
#include "trade_fixture.h"

namespace zytrade {

// A hidden window subscribed through clibc_mgr to the given messages (the addresses of their
// ids, read once the module's messages are registered); each one that comes (sent or posted)
// goes to the handler with its wParam and lParam.
class SubscribedWnd {
 public:
  using Handler = std::function<void(UINT, WPARAM, LPARAM)>;
  SubscribedWnd(std::initializer_list<const UINT*> msgs, Handler handler) : m_handler(std::move(handler)) {
    global_func::RegisterGlobalMsg();
    for (const UINT* m : msgs) m_msgs.push_back(*m);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "TradeSubscribedWnd";
    RegisterClassA(&wc);
    hwnd = CreateWindowExA(0, "TradeSubscribedWnd", "main", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                           nullptr, nullptr);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    for (UINT m : m_msgs) ZYNS::clibc_mgr.Subscribe(m, hwnd);
  }
  ~SubscribedWnd() {
    for (UINT m : m_msgs) ZYNS::clibc_mgr.Unsubscribe(m, hwnd);
    DestroyWindow(hwnd);
  }
  SubscribedWnd(const SubscribedWnd&) = delete;
  SubscribedWnd& operator=(const SubscribedWnd&) = delete;
  // Dispatches what is queued for the thread.
  static void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  HWND hwnd;

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<SubscribedWnd*>(GetWindowLongPtrA(h, GWLP_USERDATA));
    if (self && m != 0 && self->Handles(m)) {
      self->m_handler(m, wp, lp);
      return 0;
    }
    return DefWindowProcA(h, m, wp, lp);
  }
  bool Handles(UINT m) const {
    for (UINT x : m_msgs)
      if (x == m) return true;
    return false;
  }
  std::vector<UINT> m_msgs;
  Handler m_handler;
};

// The main window of the session: keeps (message, wParam) of 1025, update_tips and show_tips.
class TestMainWnd {
 public:
  TestMainWnd()
      : m_wnd({&kSessionEnd, &global_msg::update_tips, &global_msg::show_tips},
              [](UINT m, WPARAM wp, LPARAM) { Got().push_back({m, wp}); }) {
    Got().clear();
    gTradeContext.SetTradeMainWnd(m_wnd.hwnd);
  }
  ~TestMainWnd() { gTradeContext.SetTradeMainWnd(nullptr); }
  // How many times msg came (after pumping).
  static int Count(UINT msg) {
    SubscribedWnd::Pump();
    int n = 0;
    for (auto& g : Got()) n += g.first == msg;
    return n;
  }
  static std::vector<std::pair<UINT, WPARAM>>& Got() {
    static std::vector<std::pair<UINT, WPARAM>> g;
    return g;
  }
  static constexpr UINT kSessionEnd = 1025;

 private:
  SubscribedWnd m_wnd;
};

// The text of a member of a recorded body.
inline std::string BodyMember(const Record& r, const char* name) {
  ZYNS::CcJSON doc;
  if (!doc.Parse(r.json.c_str())) return "<unparsed>";
  ZYNS::CcJSONNode n(doc.FindItem(name));
  return n ? n.GetStringEx("") : "<absent>";
}

// The area code of a recorded head.
inline std::string HeadArea(const Record& r) {
  ZYNS::CcJSON doc;
  if (!doc.Parse(r.head.c_str())) return "<unparsed>";
  return ZYNS::CcJSONNode(doc.FindItem("h_area_code")).GetStringEx("");
}

// A player on PATH that appends the file it is given to a log (the layer finds players once).
class SoundLog {
 public:
  static SoundLog& Get() {
    static SoundLog s;
    return s;
  }
  std::vector<std::string> Lines() {
    std::ifstream in(log);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  bool WaitLines(size_t n) {
    for (int i = 0; i < 2000; ++i) {
      if (Lines().size() >= n) return true;
      usleep(10000);
    }
    return false;
  }
  void Clear() { std::ofstream(log, std::ios::trunc); }
  std::filesystem::path dir;
  std::string log;

 private:
  SoundLog() {
    char tmpl[] = "/tmp/zy-sound-XXXXXX";
    dir = mkdtemp(tmpl);
    log = (dir / "played.txt").string();
    const std::filesystem::path player = dir / "paplay";
    std::ofstream(player) << "#!/bin/sh\necho \"$@\" >> '" << log << "'\n";
    std::filesystem::permissions(player, std::filesystem::perms::owner_all);
    setenv("PATH", (dir.string() + ":" + getenv("PATH")).c_str(), 1);
  }
};

class HandlerFolder : public TradeFolder {
 protected:
  void SetUp() override {
    TradeFolder::SetUp();
    gTradeHandler.Clear();
    gTipsHandler.Clear();
  }
  void TearDown() override {
    gTradeHandler.Clear();
    gTipsHandler.Clear();
    TradeFolder::TearDown();
  }
  // The session after the peer's login answer (user 0100000001): the answer stored, the
  // request head set, the after-login steps run.
  void LogIn() {
    ReqU80101 req;
    req.user_id = "0100000001";
    req.user_pwd = "123456";
    RspU80101 rsp;
    ASSERT_EQ(gTradeHandler.Login(req, rsp, 3), 0);
    gTradeContext.SetLoginAnswer(rsp);
    gTradeContext.SetLoginId("0100000001");
    gHttpComm.InitHead();
    gTradeHandler.InitAfterLogin();
  }
};

}  // namespace zytrade
