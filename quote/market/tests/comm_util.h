// Helpers of the quote connection tests: a private program folder with the connection
// settings, the host window (what the main window does for the connection), requester
// windows that record every rsp_data, packet building and a pumping wait.
#pragma once
#include <GlobalMsg.h>
#include <QuoteComm.h>
#include <QuoteDataMgr.h>
#include <ReqHandleData.h>
#include <RspHandleData.h>
#include <UISettingMgr.h>
#include <ZYQuote.h>
#include <gtest/gtest.h>
#include <plat/paths.h>
#include <plat/userheadless.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "own_window.h"
#include "peer.h"
#include "temp_dir.h"

namespace qtest {

namespace fs = std::filesystem;

constexpr const char* kPassword = "5D0C7A19E3B84F26A1C9D07E4B2F8A63";

// Handles what arrives (sent messages included) until pred holds, up to ms.
inline bool pump_until(const std::function<bool()>& pred, int ms = 15000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (pred()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// The same through the application's loop (plat::headless::pump, with the message pump a
// test installed there, e.g. one offering pre-translation).
inline bool pump_loop_until(const std::function<bool()>& pred, int ms = 15000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    plat::headless::pump();
    if (pred()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

inline st_code_info code_of(WORD market, const char* text) {
  st_code_info c;
  c.wMarket = market;
  memcpy(c.szCode, text, strnlen(text, sizeof c.szCode));
  return c;
}

inline std::string hex(const BYTE* p, size_t n) {
  static const char d[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}

inline std::string unhex(const std::string& h) {
  std::string s;
  for (size_t i = 0; i + 1 < h.size(); i += 2) s += (char)std::stoi(h.substr(i, 2), nullptr, 16);
  return s;
}

// A packet ("2010" head) around a body.
inline void make_packet(ZYNS::COMM_BUF& out, const std::string& body) {
  out.Alloc((UINT)body.size() + 8);
  memcpy(out.GetBuf(), "2010", 4);
  QPutU32(out.GetBuf() + 4, (UINT)body.size());
  memcpy(out.GetBuf() + 8, body.data(), body.size());
}

// A body head of 20 bytes followed by the rest.
inline std::string body(WORD type, BYTE index, int count, const std::string& rest = "", bool count32 = false) {
  std::string b(20, '\0');
  QPutU16((BYTE*)&b[0], type);
  b[2] = (char)index;
  if (count32)
    QPutU32((BYTE*)&b[16], (UINT)count);
  else
    QPutU16((BYTE*)&b[16], (WORD)count);
  return b + rest;
}

// One realtime record of the length the client computes for its code.
inline std::string realtime_record(WORD market, const char* code, int price = 4500) {
  st_code_info c = code_of(market, code);
  BYTE head[8];
  c.Write(head);
  std::string r((size_t)DataParsing::GetRealTimeDataLen(head), '\0');
  memcpy(&r[0], head, 8);
  if (r.size() >= 48) QPutU32((BYTE*)&r[44], (UINT)price);
  return r;
}

// What one requester window received.
struct Got {
  WORD type;
  BYTE index;
  LPARAM value;
  std::string code;  // full push: the record's code; short push: the first record's code
  int count;
};

struct Windows {
  static Windows& get() {
    static Windows w;
    return w;
  }
  std::map<HWND, std::vector<Got>> got;
  // Host side.
  std::vector<int> states;
  std::vector<WPARAM> inits;
  int retries = 0;
  int updates = 0;
  int packets = 0;
  std::vector<int> next_ports;  // servers chosen before reconnect tries, in order
  bool reconnect = true;
  std::function<void()> on_rsp;  // called after each recorded rsp_data
  // Called (once, then cleared) in a state change's handler, which holds the state thread.
  std::function<void()> on_stat;
};

inline LRESULT CALLBACK requester_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (rsp_data && m == rsp_data) {
    const BYTE* b = (const BYTE*)w;
    Got g{QGetU16(b), b[2], l, "", QGetI16(b + 16)};
    if (g.type == QT_PUSH && l) g.code = st_code_info::Read((const BYTE*)l).GetCode();
    if (g.type == QT_SHORT_PUSH && g.count > 0) g.code = st_code_info::Read(b + 20).GetCode();
    Windows::get().got[h].push_back(g);
    if (Windows::get().on_rsp) Windows::get().on_rsp();
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

inline LRESULT CALLBACK host_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  Windows& ws = Windows::get();
  CQuoteComm* comm = GetQuoteComm();
  if (comm_rsp_data && m == comm_rsp_data) {
    ++ws.packets;
    if (comm) comm->HandRecvData(w, l);
    return 0;
  }
  if (sys_stat_change && m == sys_stat_change) {
    if (!comm) return 0;
    ZYNS::E_COMM_CONNECT_STAT st = comm->GetStat();
    ws.states.push_back((int)st);
    if (ws.on_stat) {
      std::function<void()> f;
      f.swap(ws.on_stat);
      f();
    }
    if (st == ZYNS::COMM_STAT_BROKEN && ws.reconnect) {
      comm->Stop();
      comm->StartRetryConnect();
    }
    return 0;
  }
  if (m == CQuoteComm::sm_uMsgQuoteComm) {
    ++ws.retries;
    if (comm && !ws.next_ports.empty()) {
      comm->SetServer("127.0.0.1", (WORD)ws.next_ports.front());
      if (ws.next_ports.size() > 1) ws.next_ports.erase(ws.next_ports.begin());
    }
    return 0;
  }
  if (init_market && m == init_market) {
    ws.inits.push_back(w);
    return 0;
  }
  if (update_stock && m == update_stock) {
    ++ws.updates;
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

inline HWND make_window(WNDPROC proc, const char* cls) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = cls;
  RegisterClassA(&wc);
  return CreateWindowExA(0, cls, cls, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}
inline HWND make_requester() { return make_window(requester_proc, "QuoteRequester"); }

// A private program folder whose quote configuration holds the connection settings, and
// the started module.
class QuoteFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = zytest::make_temp_dir("zyquote");
    ASSERT_FALSE(dir.empty());
    Windows::get() = Windows();
    WriteSettings(kPassword, 0);
    ZYNS::RegisterGlobalMessages();  // the control library's start-up
    ZYNS::ui_setting_mgr.InitAt(plat::to_windows_path(dir.string() + "/").c_str());
  }
  void TearDown() override {
    if (CQuoteComm* c = GetQuoteComm()) c->Stop();
    ReleaseZYQuoteDll();
    for (HWND w : made) DestroyWindow(w);
    for (auto& [type, code, wnd] : subscribed) GetPushWndRoute(type)->Unsubscribe(code, wnd);
    GetQuoteDataMgr()->Clear();
    zytest::remove_temp_dir(dir);
  }
  void WriteSettings(const std::string& password, UINT maxBody) {
    fs::create_directories(dir / "Setting" / "QuoteCfg");
    // the quote configuration the module needs to start
    for (auto& [name, text] : std::map<std::string, std::string>{
             {"market.xml", "<market id=\"24832\" list_id=\"0\"/><market id=\"25344\"/><market id=\"33024\"/>"},
             {"cust_market.xml", "<market id=\"-1\" name=\"自选\"/>"},
             {"stock_exten.xml", "<market id=\"24832\" decimal=\"2\"/>"},
             {"multi_qt_list.xml", "<list id=\"0\"/>"},
             {"card_qt_list.xml", "<list id=\"0\"/>"},
             {"sys_field.xml", "<field id=\"0\"/>"},
             {"tick_qt_short_list.xml", "<list id=\"0\" field=\"20003,20004\"/>"},
             {"tick_qt_long_list.xml", "<list id=\"0\" field=\"20003,20004,20005\"/>"}})
      if (!fs::exists(dir / "Setting" / "QuoteCfg" / name))
        std::ofstream(dir / "Setting" / "QuoteCfg" / name, std::ios::binary) << text;
    std::ofstream f(dir / "Setting" / "QuoteCfg" / "quote_login.ini", std::ios::binary);
    f << "[login]\r\npassword=" << password << "\r\n";
    if (maxBody) f << "[comm]\r\nmax_body_size=" << maxBody << "\r\n";
  }
  HWND Requester() {
    HWND w = make_requester();
    made.push_back(w);
    return w;
  }
  HWND Host() {
    HWND w = make_window(host_proc, "QuoteHost");
    made.push_back(w);
    return w;
  }
  void Subscribe(WORD type, const st_code_info& code, HWND wnd) {
    GetPushWndRoute(type)->Subscribe(code, wnd);
    subscribed.push_back({type, code.GetCode(), wnd});
  }
  // Starts the module and connects it to a port with short periods.
  CQuoteComm* StartAt(int port, HWND host) {
    EXPECT_EQ(InitZYQuoteDll(), 1);
    CQuoteComm* c = GetQuoteComm();
    // A receive budget and a heartbeat period (200 ticks, 10 s) that login and market
    // initialisation keep on a loaded machine: a heartbeat due before both refuses itself
    // and breaks the connection, and a page's first request would go to the broken one.
    c->SetPeriods(50, 200, 1500, 100, 2000);
    EXPECT_TRUE(c->Init());
    c->SetMsgWnd(host);
    c->SetServer("127.0.0.1", (WORD)port);
    c->Start();
    return c;
  }

  struct Sub {
    WORD type;
    std::string code;
    HWND wnd;
  };
  fs::path dir;
  std::vector<HWND> made;
  std::vector<Sub> subscribed;
};

// The "MSG" record lines of a quote_server peer (of one type, "0x0102"), in order.
// Waits first for everything the peer printed before now: a command's DONE line follows it
// in the pipe, and the peer prints a record before it answers.
inline std::vector<std::string> msgs(zytest::Peer& p, const std::string& type = "") {
  size_t done = p.lines_with("DONE stats").size();
  if (p.command("stats")) p.wait_count("DONE stats", done + 1);
  std::vector<std::string> out;
  for (auto& l : p.lines())
    if (l.rfind("MSG " + type, 0) == 0)
      out.push_back(l);
  return out;
}

// A shown dialog of this process with the caption (other processes share the display).
inline HWND ThreadDialog(const char* caption) { return zytest::own_window("#32770", caption, true); }

// A field of a flat JSON record line (numbers and strings only).
inline std::string field(const std::string& line, const std::string& name) {
  std::string key = "\"" + name + "\": ";
  size_t at = line.find(key);
  if (at == std::string::npos) return "";
  at += key.size();
  if (line[at] == '"') return line.substr(at + 1, line.find('"', at + 1) - at - 1);
  size_t end = line.find_first_of(",}", at);
  return line.substr(at, end - at);
}

}  // namespace qtest
