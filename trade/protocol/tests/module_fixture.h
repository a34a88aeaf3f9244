// The module tests' setting: a trading folder, a plain window that records what it receives and
// can stand in for the trade main window, and the teardown's log lines.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GlobalMsg.h"
#include "TradeContext.h"
#include "TradeModule.h"
#include "scribex.h"
#include "trade_fixture.h"

namespace zymodule {

struct Got {
  UINT msg;
  WPARAM wp;
  LPARAM lp;
};

// A hidden top-level window keeping every registered (0xC000 and up) message it receives.
class RecordingWnd {
 public:
  RecordingWnd() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "ModuleRecordingWnd";
    RegisterClassA(&wc);
    hwnd = CreateWindowExA(0, wc.lpszClassName, "main", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                           nullptr, nullptr);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~RecordingWnd() {
    if (gTradeContext.GetTradeMainWnd() == hwnd) gTradeContext.SetTradeMainWnd(nullptr);
    DestroyWindow(hwnd);
  }
  RecordingWnd(const RecordingWnd&) = delete;
  RecordingWnd& operator=(const RecordingWnd&) = delete;
  // The messages of the id received so far (after serving the queue).
  std::vector<Got> Of(UINT msg) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    std::vector<Got> out;
    for (const Got& g : got)
      if (g.msg == msg) out.push_back(g);
    return out;
  }
  HWND hwnd;
  std::vector<Got> got;

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<RecordingWnd*>(GetWindowLongPtrA(h, GWLP_USERDATA));
    if (self && m >= 0xC000) {
      self->got.push_back({m, wp, lp});
      return 0;
    }
    return DefWindowProcA(h, m, wp, lp);
  }
};

// The teardown's step texts in the order they run.
inline const std::vector<std::string>& TeardownSteps();

// The captured sys-channel level-3 lines that are teardown steps, in order.
inline std::vector<std::string> SysSteps(const sxl::Capture& cap) {
  std::vector<std::string> out;
  const std::vector<std::string>& steps = TeardownSteps();
  for (const sxl::Line& l : cap.lines())
    if (l.channel == "sys" && l.level == 3 && std::find(steps.begin(), steps.end(), l.text) != steps.end())
      out.push_back(l.text);
  return out;
}

inline const std::vector<std::string>& TeardownSteps() {
  static const std::vector<std::string> steps = {
      "交易模块开始释放",           "gBroadcastComm.Unregist()", "gConnectStateMgr.Clear()",
      "gBroadcastReciver.Clear()",  "gDelayReqHandler.Clear()",  "gSimBrcProvider.Clear()",
      "gWorkThreadHandler.Clear()", "gThreadedJobQ.Stop()",      "gWorkCache.Stop()",
      "gBroadcastHandler.Clear()",  "gTradeHandler.Clear()",     "gAlarmMgr.Clear()",
      "gOrderHandler.Clear()",      "gOrderHandlerSim.Clear()",  "gPreOrderMgr.Clear()",
      "gSimulateMgr.Clear()",       "gStopPLMgr.Clear()",        "gTipsHandler.Clear()",
      "交易模块释放完成"};
  return steps;
}

class ModuleFolder : public zytrade::TradeFolder {
 protected:
  void SetUp() override {
    TradeFolder::SetUp();
    Configure("");
  }
  void TearDown() override {
    ReleaseZYTradeDll();
    DeleteTradeObject();
    TradeFolder::TearDown();
  }
};

}  // namespace zymodule
