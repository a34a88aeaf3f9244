// The news and personal-centre tests: the trade main window's folder and program window, the
// frame entries pointed at a news-service peer, the module's job queue running, the browser
// control class recording what the article view is told.
#pragma once
#include <gtest/gtest.h>
#include <plat/afxdisp_ole.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CcJSON.h"
#include "GeRenZhongXinDlg.h"
#include "TradeJob.h"
#include "ZiXunDlg.h"
#include "main_fixture.h"
#include "test_control.h"

namespace news_test {

namespace hl = plat::headless;
using zytrade::BoxAnswerer;
using zytrade::PumpUntil;

// One request as the news peer recorded it.
struct NewsRec {
  std::string path, content_type, body, news_id;
  bool utf8_json = false;
  int page = -1, count = -1;
};

inline std::vector<NewsRec> NewsRecords(zytest::Peer& peer, const std::string& part = "") {
  std::vector<NewsRec> out;
  for (const std::string& line : peer.lines()) {
    if (line.rfind("REC ", 0) != 0) continue;
    ZYNS::CcJSON doc;
    if (!doc.Parse(line.c_str() + 4)) continue;
    auto node = [&](const char* n) { return ZYNS::CcJSONNode(doc.FindItem(n)); };
    NewsRec r{node("path").GetStringEx(""), node("content_type").GetStringEx(""), node("body").GetStringEx(""),
              node("news_id").GetString("")};
    r.utf8_json = node("utf8_json").IsTrue();
    r.page = node("page").GetNumber(-1);
    r.count = node("count").GetNumber(-1);
    if (part.empty() || r.path.find(part) != std::string::npos) out.push_back(r);
  }
  return out;
}

inline std::vector<int> Pages(const std::vector<NewsRec>& recs) {
  std::vector<int> out;
  for (const NewsRec& r : recs) out.push_back(r.page);
  return out;
}

class NewsFolder : public main_test::MainFolder {
 protected:
  void SetUp() override {
    MainFolder::SetUp();
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    AfxEnableControlContainer();
    browser = std::make_unique<zytest::TestControlClass>(CIEExplorer::clsid);
    Configure("time_out=5\r\n");
    gThreadedJobQ.Start();
  }
  void TearDown() override {
    DestroyZiXunWnd();
    DestroyGeRenZhongXinWnd();
    browser.reset();  // after the windows whose browser objects it made
    gThreadedJobQ.Stop();
    hl::pump();
    MainFolder::TearDown();
  }
  // Frame entry `number` of frame.cfg replaced by the line, the themes reloaded.
  void SetFrameLine(int number, const std::string& line) {
    std::string text = ReadFile("Setting/frame.cfg"), out;
    const std::string mark = ";" + std::to_string(number) + ";";
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      end = end == std::string::npos ? text.size() : end + 1;
      std::string l = text.substr(at, end - at);
      const size_t semi = l.find(';');
      if (semi != std::string::npos && l.compare(semi, mark.size(), mark) == 0) {
        out += std::string(line) + "\r\n";
      } else {
        out += l;
      }
      at = end;
    }
    WriteFile("Setting/frame.cfg", out);
    ZYNS::gdi_mgr.Clear();
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
  }
  // The categories' addresses pointed at the peer's port.
  void PointNewsAt(int port) {
    std::string text = ReadFile("Setting/frame.cfg");
    const std::string host = "http://127.0.0.1:", to = std::to_string(port);
    for (size_t at = text.find(host); at != std::string::npos; at = text.find(host, at + 1)) {
      const size_t digits = at + host.size();
      size_t end = digits;
      while (end < text.size() && isdigit(static_cast<unsigned char>(text[end]))) ++end;
      text.replace(digits, end - digits, to);
    }
    WriteFile("Setting/frame.cfg", text);
    ZYNS::gdi_mgr.Clear();
    ASSERT_EQ(ZYNS::gdi_mgr.Init(), 1);
  }
  CZiXunDlg* News() {
    return hZiXunWnd ? dynamic_cast<CZiXunDlg*>(CWnd::FromHandlePermanent(hZiXunWnd)) : nullptr;
  }
  // The news window under the pane, sized (before any message is handled) so that the first
  // page's list is listHeight pixels high.
  CZiXunDlg* OpenNews(int listHeight, int width = 900) {
    HWND wnd = GetZiXunWnd(pane.m_hWnd);
    EXPECT_NE(wnd, nullptr);
    CZiXunDlg* dlg = News();
    if (!dlg || dlg->GetPages().empty()) return dlg;
    dlg->SetWindowPos(nullptr, 0, 0, width, 400, SWP_NOZORDER | SWP_SHOWWINDOW);
    CRect c;
    dlg->GetPages()[0]->GetList().GetClientRect(&c);
    dlg->SetWindowPos(nullptr, 0, 0, width, 400 + listHeight - c.Height(), SWP_NOZORDER);
    return dlg;
  }
  // Waits until the page's list holds n items.
  static bool WaitItems(CZiXunChildDlg* page, int n) {
    return PumpUntil([&] { return page->GetList().GetItemCount() >= n; });
  }
  // A wheel turn towards the user over the list (a real WM_MOUSEWHEEL with a screen point).
  static void WheelDown(CZiXunList& list) {
    CRect r;
    list.GetWindowRect(&r);
    list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(r.left + 5, r.top + 5));
  }
  // Turns the wheel until the list is at its end, then once more against it.
  static void ScrollAgainstEnd(CZiXunList& list) {
    for (int i = 0; i < 1000 && !list.IsAtEnd(); ++i) WheelDown(list);
    WheelDown(list);
  }
  // The bytes of a Linux file, "" when missing.
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The web-browser control class of the article views: records what they are told.
  std::unique_ptr<zytest::TestControlClass> browser;

  std::string CacheDir() const { return (dir / "cache" / "zixun").string(); }
  std::vector<std::string> CacheFiles() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(CacheDir(), ec)) out.push_back(e.path().filename());
    return out;
  }
};

}  // namespace news_test
