// Helpers of the quote tools tests: traffic logs in the connection's form, message boxes
// answered and recorded, and a viewer page on a plain host window.
#pragma once
#include <MsgDataDlg.h>
#include <QuoteStruct.h>
#include <scribex.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "comm_util.h"
#include "host_fixture.h"
#include "temp_dir.h"

namespace ttest {

using namespace qtest;

// A packet: "2010", the body length, the body.
inline std::string packet(const std::string& body) {
  std::string p = "2010" + std::string(4, '\0') + body;
  QPutU32((BYTE*)&p[4], (UINT)body.size());
  return p;
}

// Hex text of bytes as the log writes it (16 pairs a line).
inline std::string dump(const std::string& bytes) { return sxl_hex_text(bytes.data(), bytes.size()); }

// One log entry as the connection writes it; dump is the hex text as it should stand.
inline std::string entry(const std::string& time, const std::string& dir, size_t size, const std::string& dump) {
  return "[" + time + "]" + dir + "[size:" + std::to_string(size) + "]\tD " + time + " T1\r\n" + dump + "\r\n\r\n";
}

// The packet's hex text as the viewer holds it (upper case, no blanks).
inline std::string hexu(const std::string& bytes) { return HexOfBuffer((const BYTE*)bytes.data(), bytes.size()); }

// Records the text of each message box (caption "提示") and answers it with OK, from a timer
// on the thread's message loop, while it lives.
class BoxAnswerer {
 public:
  BoxAnswerer() {
    self() = this;
    timer_ = SetTimer(nullptr, 0, 10, &BoxAnswerer::Tick);
  }
  ~BoxAnswerer() {
    KillTimer(nullptr, timer_);
    self() = nullptr;
  }
  std::vector<std::string> texts;
  std::function<void(HWND)> on_dialog;  // other dialogs of the thread ("#32770" without the box text)

 private:
  static BoxAnswerer*& self() {
    static BoxAnswerer* s = nullptr;
    return s;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    BoxAnswerer* s = self();
    if (!s) return;
    if (HWND box = ThreadDialog("提示")) {
      char text[512] = {};
      GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
      s->texts.push_back(text);
      PostMessageA(box, WM_COMMAND, IDOK, 0);
      return;
    }
    if (s->on_dialog)
      if (HWND d = ThreadDialog("输入窗口")) s->on_dialog(d);
  }
  UINT_PTR timer_;
};

// A viewer page on a plain top-level host window.
class ViewerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = zytest::make_temp_dir("zytools");
    ASSERT_FALSE(dir.empty());
    host = CreateWindowExA(0, "Static", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 600, nullptr, nullptr,
                           nullptr, nullptr);
    ASSERT_TRUE(viewer.CreatePage(CWnd::FromHandle(host)));
    RECT rc;
    GetClientRect(host, &rc);
    viewer.MoveWindow(&rc);
    viewer.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    if (viewer.GetSafeHwnd()) viewer.DestroyWindow();
    DestroyWindow(host);
    zytest::remove_temp_dir(dir);
  }
  std::string WriteLog(const std::string& text, const std::string& name = "quote_comm.log") {
    fs::path p = dir / name;
    std::ofstream(p, std::ios::binary) << text;
    return plat::to_windows_path(p.string());
  }
  // Loads the log text and fills the list.
  void Load(const std::string& text) {
    ASSERT_TRUE(viewer.LoadLogFile(WriteLog(text)));
    viewer.FillList();
  }
  std::string Cell(int row, int col) { return viewer.GetList().GetItemText(row, col).GetString(); }
  int Rows() { return viewer.GetList().GetItemCount(); }
  CMsgDataDlg::Packets& Packets() { return viewer.GetPackets(); }

  fs::path dir;
  HWND host = nullptr;
  CMsgDataDlg viewer;
};

}  // namespace ttest
