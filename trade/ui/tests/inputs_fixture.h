// The setting of the input-control tests: a trading folder with the shipped themes, the
// registered messages, fixture instruments, code tables, varieties and favourites, and a
// framework popup as the controls' parent that keeps the notices posted to it.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/userheadless.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "ClientBroadcastMgr.h"
#include "CodeTableMgr.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "InstMgr.h"
#include "LanguageMgr.h"
#include "QuotationMgr.h"
#include "SelInstMgr.h"
#include "UISettingMgr.h"
#include "VarietyMgr.h"
#include "ZYControlsApp.h"
#include "trade_fixture.h"

namespace inputs_test {

namespace hl = plat::headless;

inline std::string ShotsDir() {
  std::string d = std::string(ZY_TEST_BIN_DIR) + "/shots";
  mkdir(d.c_str(), 0755);
  return d;
}

// One message a window received.
struct Notice {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Notice& o) const { return msg == o.msg && wParam == o.wParam && lParam == o.lParam; }
};

// The notices of one message, in order.
inline std::vector<Notice> NoticesOf(const std::vector<Notice>& seen, UINT msg) {
  std::vector<Notice> out;
  for (const Notice& n : seen)
    if (n.msg == msg) out.push_back(n);
  return out;
}

// gtest prints a Notice through this operator when a comparison fails, and finds it because it
// shares the namespace of Notice. The id comes out in hex and std::dec restores the stream, so
// 2025 reads as 0x7e9.
inline std::ostream& operator<<(std::ostream& os, const Notice& n) {
  return os << "{0x" << std::hex << n.msg << std::dec << ", " << n.wParam << ", " << n.lParam << "}";
}

// A framework window that records the messages whose ids it was told to watch.
class RecordingWnd : public CWnd {
 public:
  std::vector<UINT> watch;
  // Grows until a test clears it, so a test that counts notices has to clear it before the step it
  // checks.
  std::vector<Notice> seen;
  bool Has(UINT msg) const {
    for (const Notice& n : seen)
      if (n.msg == msg) return true;
    return false;
  }
  std::vector<Notice> Of(UINT msg) const { return NoticesOf(seen, msg); }

 protected:
  // A watched message is recorded first and then still passed on, so watching does not change how
  // the window behaves.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    for (UINT w : watch)
      if (w == message) seen.push_back({message, wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

const std::vector<std::string> kInstColumns = {"prod_code", "prod_name",   "variety_type", "variety_id",
                                               "tick",      "active_flag", "market_id"};

inline void LoadReferenceData() {
  gInstMgr.Clear();
  // Ticks of 5, 1, 0.05 and 0.01 cover whole-number and decimal prices; the price set-up test in
  // inputs_numeric.cpp depends on these values.
  gInstMgr.ParseTable(zytrade::Table(kInstColumns, {
                                                       {"Au(T+D)", "黄金延期", "1", "Au9999", "0.01", "1", "02"},
                                                       {"Ag(T+D)", "白银延期", "3", "Ag99.9", "1", "1", "02"},
                                                       {"mAu(T+D)", "迷你黄金", "1", "Au9999", "0.01", "1", "02"},
                                                       {"Au99.99", "黄金现货", "1", "Au9999", "0.01", "1", "00"},
                                                       {"Au99.95", "黄金现货", "1", "Au9995", "0.05", "1", "00"},
                                                       {"Pt99.95", "铂金", "1", "Pt9995", "5", "1", "00"},
                                                   }));
  gCodeTableMgr.ParseTable(zytrade::Table({"code_type", "code_id", "code_desc"},
                                          {{"exch_code", "4011", "现货买入"},
                                           {"exch_code", "4012", "现货卖出"},
                                           {"exch_code", "4021", "远期买入"},
                                           {"exch_code", "4022", "远期卖出"},
                                           {"exch_code", "4041", "延期开多"},
                                           {"exch_code", "4042", "延期开空"},
                                           {"exch_code", "4061", "延期中立仓"},
                                           {"take_way", "1", "自提"},
                                           {"take_way", "2", "托运"}}));
  gVarietyMgr.ParseTable(zytrade::Table({"variety_id", "name", "destroy_flag"},
                                        {{"Au9999", "Au99.99", "0"}, {"Ag99.9", "Ag99.9", "0"}, {"Old", "Old", "1"}}));
}

// Base of the control tests. A derived SetUp calls this one first, because its controls need
// parent, and a derived TearDown calls this one last, after destroying its own controls.
class InputsFolder : public zytrade::TradeFolder {
 protected:
  void SetUp() override {
    zytrade::TradeFolder::SetUp();
    Configure("");
    ZYNS::RegisterGlobalMessages();
    global_func::RegisterGlobalMsg();
    ZYNS::ui_setting_mgr.SetStyleTheme(1);
    ZYNS::gdi_mgr.Clear();
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
    gLanguageMgr.LoadTexts();
    LoadReferenceData();
    // Favourites: Ag(T+D), Au99.99, mAu(T+D), an unknown code.
    WriteFile("Setting/VAVOptional.ini",
              "[info]\r\nAllColumnIDs=Ag(T+D)\xA1\xC4" "Au99.99\xA1\xC4" "mAu(T+D)\xA1\xC4" "XX\xA1\xC4\r\n"
              "UserColumnIndexs=0\xA1\xC4" "1\xA1\xC4" "2\xA1\xC4" "3\xA1\xC4\r\n");
    // Reload comes after the file is written, or the favourites would be missing. The literals
    // above are split after \xC4 because a hex escape takes in every hex digit that follows:
    // joined to Au99.99 it would read as \xC4A.
    gSelInstMgr.Reload();
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 100, 100, 600, 300, nullptr, nullptr));
    SetForegroundWindow(parent.m_hWnd);
    // The list copies the value of exchange_sel_change at this moment, so the line has to stay
    // after RegisterGlobalMsg.
    parent.watch = {0x0300, 2025, 2026, 2027, 2028, global_msg::exchange_sel_change, WM_MOUSEWHEEL};
  }
  // The managers are shared by all the tests of the process and would carry their rows into the
  // next one. They are emptied once the parent is gone and the queue has been pumped.
  void TearDown() override {
    parent.DestroyWindow();
    hl::pump();
    gSelInstMgr.Clear();
    gInstMgr.Clear();
    gCodeTableMgr.Clear();
    gVarietyMgr.Clear();
    zytrade::TradeFolder::TearDown();
  }
  // The order matters: the theme is chosen, the drawing resources are rebuilt from it, and only
  // then are the controls told, which could otherwise pick up the old colours. If Init fails, the
  // ASSERT leaves this function before the broadcast.
  static void SwitchTheme(int theme) {
    ZYNS::ui_setting_mgr.SetStyleTheme(theme);
    ZYNS::gdi_mgr.Clear();
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
    ZYNS::clibc_mgr.Broadcast(::update_style, 0, 0, false);
    hl::pump();
  }
  // The colour is looked up at the time of the call, so after SwitchTheme the answer is for the
  // new theme; an unknown id gives CLR_INVALID.
  static COLORREF Theme(int id) {
    const ZYNS::CColorProperty* c = ZYNS::gdi_mgr.GetColorProperty(id);
    return c ? c->GetColor() : CLR_INVALID;
  }
  static COLORREF WindowPixel(HWND wnd, int x, int y) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (!hl::window_pixels(wnd, &px, &w, &h) || x < 0 || y < 0 || x >= w || y >= h) return CLR_INVALID;
    // The pixel holds red in bits 16 to 23, a COLORREF holds it in the lowest byte: 0x00112233
    // becomes RGB(0x11, 0x22, 0x33), which is 0x00332211.
    uint32_t v = px[y * w + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  static std::string Text(HWND wnd) {
    char t[512] = {};
    GetWindowTextA(wnd, t, sizeof t);
    return t;
  }
  // The centre of a window in screen coordinates.
  static POINT Centre(HWND wnd) {
    RECT r;
    GetWindowRect(wnd, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  RecordingWnd parent;
};

}  // namespace inputs_test
