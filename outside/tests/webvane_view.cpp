// Webvane's view through CWebClient: local pages in their charsets, what a page may not make
// the view do, the own page, the client's messages and sizes, scrolling and links.
#include <gtest/gtest.h>
#include <windows.h>
#include <plat/userheadless.h>

#include <filesystem>
#include <fstream>

#include "HttpJson.h"
#include "Proxy.h"
#include "UISettingMgr.h"
#include "WebClient.h"
#include "peer.h"
#include "support.h"
#include "temp_dir.h"
#include "webvane_impl.h"

namespace plat::x11 {
bool active();
}

namespace hl = plat::headless;
namespace fs = std::filesystem;

namespace {

std::string shots_dir() {
  std::string d = std::string(ZY_TEST_BIN_DIR) + "/shots";
  fs::create_directories(d);
  return d;
}

// A UTF-8 text as bytes (the sources' narrow texts are GBK).
std::string utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// Handles what arrives until pred holds, at most ms.
bool pump_until(const std::function<bool()>& pred, int ms = outside_test::kWaitMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    hl::pump();
    if (pred()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// A plain top-level window that records the Webvane messages it gets and, like the
// customer-service pane, sizes the browser on msgAfterCreated.
struct Host {
  struct Seen {
    int after_created = 0;
    HWND view = nullptr;           // lParam of msgAfterCreated
    HWND web_at_message = nullptr;  // GetWebHwnd() while it was handled
    SIZE view_size_at_message{-1, -1};
  };
  static Seen seen;
  static CWebClient* client;
  HWND hwnd = nullptr;

  static LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == msgAfterCreated) {
      ++seen.after_created;
      seen.view = (HWND)l;
      if (client) {
        seen.web_at_message = client->GetWebHwnd();
        RECT r{};
        if (seen.web_at_message) ::GetWindowRect(seen.web_at_message, &r);
        seen.view_size_at_message = {r.right - r.left, r.bottom - r.top};
        RECT rc;
        ::GetClientRect(h, &rc);
        client->SetSize(rc);
      }
      return 0;
    }
    return DefWindowProcA(h, m, w, l);
  }
  Host(int w = 700, int h = 500) {
    static bool registered = false;
    if (!registered) {
      WNDCLASSA wc{};
      wc.lpfnWndProc = &proc;
      wc.lpszClassName = "WebvaneTestHost";
      RegisterClassA(&wc);
      registered = true;
    }
    seen = Seen{};
    hwnd = CreateWindowExA(0, "WebvaneTestHost", "host", WS_POPUP | WS_VISIBLE, 20, 20, w, h, nullptr, nullptr,
                           nullptr, nullptr);
  }
  ~Host() {
    client = nullptr;
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
  }
};
Host::Seen Host::seen;
CWebClient* Host::client = nullptr;

class WebView : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = zytest::make_temp_dir("webvane");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { zytest::remove_temp_dir(dir_); }
  // Writes a page (its bytes as given) and answers its Windows path.
  std::string page(const std::string& name, const std::string& bytes) {
    std::ofstream((dir_ / name).string(), std::ios::binary) << bytes;
    return outside_test::win((dir_ / name).string());
  }
  // Opens the address in a client attached to host, sized to it.
  void open(Host& host, CWebClient& client, const std::string& url) {
    Host::client = &client;
    client.SetDefUrl(url.c_str());
    ASSERT_TRUE(client.Init());
    ASSERT_TRUE(client.Attach(host.hwnd));
    ASSERT_TRUE(pump_until([&] { return !webvane::view_loading(client.GetWebHwnd()); }));
    hl::pump();
  }
  fs::path dir_;
};

TEST_F(WebView, AfterCreatedReachesTheParentBeforeTheFirstSize) {
  Host host;
  CWebClient client;
  Host::client = &client;
  EXPECT_FALSE(client.Attach(host.hwnd));  // not initialised
  EXPECT_EQ(client.GetWebHwnd(), nullptr);
  client.SetSize(RECT{0, 0, 10, 10});  // no view: nothing
  client.SetDefUrl(page("a.html", "<p>hello</p>").c_str());
  ASSERT_TRUE(client.Init());
  ASSERT_TRUE(client.Attach(host.hwnd));
  EXPECT_EQ(Host::seen.after_created, 1);
  ASSERT_NE(client.GetWebHwnd(), nullptr);
  EXPECT_EQ(Host::seen.view, client.GetWebHwnd());
  EXPECT_EQ(Host::seen.web_at_message, client.GetWebHwnd());
  EXPECT_EQ(Host::seen.view_size_at_message.cx, 0);  // not sized before the message
  EXPECT_EQ(Host::seen.view_size_at_message.cy, 0);
  EXPECT_EQ(GetParent(client.GetWebHwnd()), host.hwnd);
  RECT r, c;
  GetWindowRect(client.GetWebHwnd(), &r);
  GetClientRect(host.hwnd, &c);
  EXPECT_EQ(r.right - r.left, c.right);  // the handler's SetSize
  EXPECT_EQ(r.bottom - r.top, c.bottom);
  EXPECT_FALSE(client.Attach(host.hwnd));  // already attached
  EXPECT_EQ(Host::seen.after_created, 1);
  HWND view = client.GetWebHwnd();
  client.Detach();
  EXPECT_FALSE(IsWindow(view));
  EXPECT_EQ(client.GetWebHwnd(), nullptr);
  client.Detach();  // twice: nothing
  ASSERT_TRUE(client.Attach(host.hwnd));  // again after a detach
  EXPECT_EQ(Host::seen.after_created, 2);
}

TEST_F(WebView, LocalPagesShowTheirTextInTheDeclaredCharset) {
  const std::string gbk_body = "<h1>黄金现货行情</h1><p>上海金交所 <b>Au99.99</b> 今日收盘</p>";
  const std::string utf8_body = utf8(u8"<h1>黄金现货行情</h1><p>上海金交所 <b>Au99.99</b> 今日收盘</p>");
  struct Case {
    const char* name;
    std::string bytes;
    bool file_address;
  } cases[] = {
      {"utf8_meta", utf8(u8"<html><head><meta charset=\"utf-8\"><title>客服中心</title></head><body>") + utf8_body +
                        "</body></html>",
       false},
      {"gbk_http_equiv",
       "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
       "<title>客服中心</title></head><body>" + gbk_body + "</body></html>",
       false},
      {"gbk_undeclared", "<title>客服中心</title>" + gbk_body, false},
      {"utf8_file_address", utf8(u8"<meta charset=utf-8><title>客服中心</title>") + utf8_body, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = page(std::string(c.name) + ".html", c.bytes);
    std::string url = path;
    if (c.file_address) {
      url = "file:///" + path;
      for (auto& ch : url)
        if (ch == '\\') ch = '/';
    }
    Host host;
    CWebClient client;
    open(host, client, url);
    HWND view = client.GetWebHwnd();
    EXPECT_EQ(webvane::view_title(view), "客服中心");
    std::string text = webvane::view_text(view);
    EXPECT_NE(text.find("黄金现货行情"), std::string::npos) << text;
    EXPECT_NE(text.find("上海金交所 Au99.99 今日收盘"), std::string::npos) << text;
    hl::capture_window(host.hwnd, shots_dir() + "/webvane_" + c.name + ".png");
  }
}

// A page that asks for scripts, images, frames, style sheets, objects and a refresh shows its
// own text only, and none of them is requested: the peer sees just the page the view was sent to.
TEST_F(WebView, LoadsNothingButThePageAndRunsNoScript) {
  zytest::Peer peer("http_peer.py", {"--serve", "/news.html", (dir_ / "news.html").string()},
                    outside_test::kPeerReadyMs);
  const std::string at = "http://127.0.0.1:" + std::to_string(peer.port());
  const std::string body =
      "<html><head><meta charset=\"gbk\"><title>公告</title>"
      "<meta http-equiv=\"refresh\" content=\"0; url=" + at + "/refresh\">"
      "<link rel=\"stylesheet\" href=\"" + at + "/site.css\"><style>p { color: red }</style>"
      "<script src=\"" + at + "/app.js\"></script>"
      "<script>document.write('脚本写入'); location.href='" + at + "/moved';</script></head>"
      "<body onload=\"location='" + at + "/onload'\"><p>交易所公告正文</p>"
      "<img src=\"" + at + "/logo.png\" alt=\"标志\"><iframe src=\"" + at + "/frame.html\">框架备用</iframe>"
      "<frameset><frame src=\"" + at + "/f2.html\"></frameset>"
      "<object data=\"" + at + "/movie.swf\">对象备用</object><embed src=\"" + at + "/e.swf\">"
      "<p>第二段<noscript>无脚本提示</noscript></p></body></html>";
  page("news.html", body);
  const std::string local = page("local.html", body);
  Host host;
  CWebClient client;
  open(host, client, local);
  HWND view = client.GetWebHwnd();
  std::string text = webvane::view_text(view);
  EXPECT_EQ(text, "交易所公告正文\n第二段无脚本提示\n");
  // the same page over HTTP: one request, for the page
  webvane::navigate(view, at + "/news.html");
  ASSERT_TRUE(pump_until([&] { return !webvane::view_loading(view); }));
  EXPECT_EQ(webvane::view_text(view), text);
  EXPECT_NE(peer.wait_line("GET /news.html 200"), "");
  EXPECT_EQ(peer.lines(), std::vector<std::string>{"GET /news.html 200"});
  hl::capture_window(host.hwnd, shots_dir() + "/webvane_no_resources.png");
}

// Pages that cannot be read show the view's own page naming the address.
TEST_F(WebView, UnreadablePagesShowTheOwnPageWithTheAddress) {
  zytest::Peer peer("http_peer.py", {}, outside_test::kPeerReadyMs);
  const std::string missing = outside_test::win((dir_ / "none.html").string());
  struct Case {
    const char* name;
    std::string url;
  } cases[] = {
      {"missing file", missing},
      {"missing file address", "file:///" + (dir_ / "none.html").string()},
      {"a folder", outside_test::win(dir_.string())},
      {"not found", "http://127.0.0.1:" + std::to_string(peer.port()) + "/kefu?m=0100000001"},
      {"nobody listening", "http://127.0.0.1:1/"},
      {"another scheme", "ftp://127.0.0.1/a.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host host;
    CWebClient client;
    open(host, client, c.url);
    HWND view = client.GetWebHwnd();
    EXPECT_EQ(webvane::view_title(view), "无法显示此页");
    EXPECT_NE(webvane::view_text(view).find(c.url), std::string::npos) << webvane::view_text(view);
    if (std::string(c.name) == "missing file") hl::capture_window(host.hwnd, shots_dir() + "/webvane_own_page.png");
  }
  EXPECT_NE(peer.wait_line("GET /kefu?m=0100000001 404"), "");
  // no address at all: the own page says so
  Host host;
  CWebClient client;
  open(host, client, "");
  EXPECT_EQ(webvane::view_text(client.GetWebHwnd()), "没有配置页面地址。\n");
}

// https pages come only from servers whose certificate is verified.
TEST_F(WebView, HttpsPagesAreVerified) {
  outside_test::TestCa ca, other;
  fs::create_directories(dir_ / "ca");
  fs::create_directories(dir_ / "other");
  ASSERT_TRUE(ca.make((dir_ / "ca").string()));
  ASSERT_TRUE(other.make((dir_ / "other").string()));
  page("kefu.html", utf8(u8"<meta charset=utf-8><p>在线客服：工作日 9:00-17:00</p>"));
  zytest::Peer peer("http_peer.py", {"--tls", ca.cert, ca.key, "--serve", "/kefu", (dir_ / "kefu.html").string()},
                    outside_test::kPeerReadyMs);
  const std::string url = "https://127.0.0.1:" + std::to_string(peer.port()) + "/kefu?m=0100000001";
  struct Case {
    const char* name;
    std::string ca_file;
    bool shown;
  } cases[] = {{"trusted", ca.ca, true}, {"other authority", other.ca, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZYNS::CHttpClient::SetCAFile(c.ca_file.c_str());
    Host host;
    CWebClient client;
    open(host, client, url);
    std::string text = webvane::view_text(client.GetWebHwnd());
    EXPECT_EQ(text.find("在线客服：工作日 9:00-17:00") != std::string::npos, c.shown) << text;
    EXPECT_EQ(webvane::view_title(client.GetWebHwnd()) == "无法显示此页", !c.shown);
  }
  ZYNS::CHttpClient::SetCAFile("");
  EXPECT_EQ(peer.lines_with("GET /kefu?m=0100000001 200").size(), 1u);
}

// Screen point of a view's client point.
POINT on_screen(HWND view, int x, int y) {
  POINT p{x, y};
  ClientToScreen(view, &p);
  return p;
}

// A clicked http/https link goes to the system browser (recorded under the headless display);
// other links do nothing; the view keeps its page either way.
TEST_F(WebView, ClickedWebLinksGoToTheSystemBrowser) {
  if (plat::x11::active()) GTEST_SKIP() << "a real display: the link would open a browser";
  zytest::Peer peer("http_peer.py", {}, outside_test::kPeerReadyMs);
  const std::string local_http = "http://127.0.0.1:" + std::to_string(peer.port()) + "/go";
  struct Case {
    const char* name;
    std::string href;
    bool handed;
  } cases[] = {
      {"https", "https://www.example.com/open?acct=1&amp;t=2", true},
      {"http", local_http, true},
      {"relative", "page2.html", false},
      {"script", "javascript:location='" + local_http + "'", false},
      {"mail", "mailto:service@example.com", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host host;
    CWebClient client;
    open(host, client, page("links.html", "<p><a href=\"" + c.href + "\">打开网上开户页面</a> 说明文字</p>"));
    HWND view = client.GetWebHwnd();
    const std::string text = webvane::view_text(view), address = webvane::view_address(view);
    const size_t before = webvane::handed_links().size();
    POINT on_link = on_screen(view, 20, 18);
    hl::click(on_link.x, on_link.y);
    hl::pump();
    std::vector<std::string> links = webvane::handed_links();
    ASSERT_EQ(links.size(), before + (c.handed ? 1 : 0));
    if (c.handed) {
      std::string want = c.href;
      size_t amp = want.find("&amp;");
      if (amp != std::string::npos) want.replace(amp, 5, "&");
      EXPECT_EQ(links.back(), want);
    }
    EXPECT_EQ(webvane::view_text(view), text);
    EXPECT_EQ(webvane::view_address(view), address);
    if (std::string(c.name) == "https") {
      // pressed on the link, released beside it; a click on plain text: nothing
      POINT beside = on_screen(view, 600, 18);
      hl::button(on_link.x, on_link.y, 0, true);
      hl::move(beside.x, beside.y);
      hl::button(beside.x, beside.y, 0, false);
      hl::click(beside.x, beside.y);
      hl::pump();
      EXPECT_EQ(webvane::handed_links().size(), before + 1);
      hl::capture_window(host.hwnd, shots_dir() + "/webvane_link.png");
    }
  }
  EXPECT_TRUE(peer.lines().empty());  // nothing followed by the view itself
}

// A long page scrolls by the wheel and by its scroll bar, within the document's height.
TEST_F(WebView, ScrollsByWheelAndScrollBar) {
  std::string body = "<meta charset=gbk><title>会员须知</title>";
  for (int i = 1; i <= 60; ++i) body += "<p>第" + std::to_string(i) + "条：交易时间内请保持网络畅通。</p>";
  Host host(500, 360);
  CWebClient client;
  open(host, client, page("long.html", body));
  HWND view = client.GetWebHwnd();
  auto pos = [&] {
    SCROLLINFO si{sizeof si, SIF_ALL};
    GetScrollInfo(view, SB_VERT, &si);
    return si;
  };
  SCROLLINFO si = pos();
  ASSERT_EQ(si.nPos, 0);
  ASSERT_GT(si.nMax + 1, (int)si.nPage * 3);  // sixty paragraphs: several pages
  EXPECT_EQ(si.nPage, 360u);
  std::vector<uint32_t> top, later;
  int w = 0, h = 0;
  ASSERT_TRUE(hl::window_pixels(view, &top, &w, &h));
  // the wheel goes to the focused window: a click on the page gives it the focus
  POINT mid = on_screen(view, 250, 180);
  hl::click(mid.x, mid.y);
  hl::wheel(mid.x, mid.y, -WHEEL_DELTA);
  hl::pump();
  const int one_notch = pos().nPos;
  EXPECT_GT(one_notch, 0);
  UpdateWindow(view);
  ASSERT_TRUE(hl::window_pixels(view, &later, &w, &h));
  EXPECT_NE(top, later);
  hl::wheel(mid.x, mid.y, -2 * WHEEL_DELTA);
  hl::pump();
  EXPECT_EQ(pos().nPos, 3 * one_notch);
  // the scroll bar: a page down, to the end, a line up, to the start
  SendMessageA(view, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_GT(pos().nPos, 3 * one_notch);
  SendMessageA(view, WM_VSCROLL, SB_BOTTOM, 0);
  si = pos();
  EXPECT_EQ(si.nPos, si.nMax + 1 - (int)si.nPage);
  UpdateWindow(view);
  hl::capture_window(host.hwnd, shots_dir() + "/webvane_scrolled.png");
  hl::wheel(mid.x, mid.y, -WHEEL_DELTA);  // past the end: stays
  hl::pump();
  EXPECT_EQ(pos().nPos, si.nPos);
  SendMessageA(view, WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_LT(pos().nPos, si.nPos);
  SendMessageA(view, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(pos().nPos, 0);
  // a click in the bar's lower part pages down
  RECT wr;
  GetWindowRect(view, &wr);
  hl::click(wr.right - 6, wr.bottom - 40);
  hl::pump();
  EXPECT_GT(pos().nPos, 0);
  // a view taller than the page: back at the start
  client.SetSize(RECT{0, 0, 500, 5000});
  si = pos();
  EXPECT_LT(si.nMax, 5000);
  EXPECT_EQ(si.nPos, 0);
}

// Web pages go through the proxy of the user's proxy settings.
TEST_F(WebView, WebPagesTakeTheProxySettings) {
  page("kefu.html", "<meta charset=gbk><p>客服热线 400-820-0000</p>");
  zytest::Peer server("http_peer.py", {"--serve", "/kefu", (dir_ / "kefu.html").string()},
                      outside_test::kPeerReadyMs);
  zytest::Peer proxy("proxy_http.py", {}, outside_test::kPeerReadyMs);
  fs::create_directories(dir_ / "Setting");
  ZYNS::ui_setting_mgr.InitAt(outside_test::win(dir_.string() + "/").c_str());
  ZYNS::ST_PROXY_INFO info;
  snprintf(info.ip, sizeof info.ip, "127.0.0.1");
  info.type = 1;
  info.port = proxy.port();
  ZYNS::CProxy::WriteProxyCfg(ZYNS::ui_setting_mgr.GetProxyCfgFile().c_str(), info);
  Host host;
  CWebClient client;
  const std::string port = std::to_string(server.port());
  open(host, client, "http://127.0.0.1:" + port + "/kefu?m=0100000001");
  EXPECT_EQ(webvane::view_text(client.GetWebHwnd()), "客服热线 400-820-0000\n");
  EXPECT_NE(proxy.wait_line("127.0.0.1:" + port), "");
  EXPECT_NE(server.wait_line("GET /kefu?m=0100000001 200"), "");
  fs::remove(dir_ / "Setting" / "proxy.ini");  // later pages go direct again
}

// Long paragraphs wrap within the view's width (between words, or between Chinese
// characters), and a narrower view makes a longer page.
TEST_F(WebView, LongParagraphsWrapToTheWidth) {
  std::string para;
  for (int i = 0; i < 12; ++i) para += "Au(T+D) 延期交收合约的保证金比例调整为10%，请投资者注意风险。";
  const std::string url = page("wrap.html", "<meta charset=gbk><p>" + para + "</p><p>Averyveryveryveryverylongwordwithoutanybreakopportunityatallinitwhatsoever</p>");
  Host host(600, 400);
  CWebClient client;
  open(host, client, url);
  HWND view = client.GetWebHwnd();
  auto height = [&] {
    SCROLLINFO si{sizeof si, SIF_RANGE};
    GetScrollInfo(view, SB_VERT, &si);
    return si.nMax;
  };
  // nothing drawn into the right margin
  auto margin_clear = [&] {
    UpdateWindow(view);
    RECT c;
    GetClientRect(view, &c);
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (!hl::window_pixels(view, &px, &w, &h)) return false;
    for (int y = 0; y < std::min<int>(h, c.bottom); ++y)
      for (int x = c.right - 9; x < c.right; ++x)
        if ((px[(size_t)(y * w + x)] & 0xFFFFFF) != 0xFFFFFF) return false;
    return true;
  };
  const int wide = height();
  EXPECT_TRUE(margin_clear());
  hl::capture_window(host.hwnd, shots_dir() + "/webvane_wrapped_wide.png");
  client.SetSize(RECT{0, 0, 300, 400});
  EXPECT_GT(height(), wide * 3 / 2);
  EXPECT_TRUE(margin_clear());
  hl::capture_window(host.hwnd, shots_dir() + "/webvane_wrapped_narrow.png");
  EXPECT_EQ(webvane::view_text(view).find(para), 0u);  // the text itself unchanged
}

// The system browser gets the address as its one argument: nothing of it reaches a shell.
TEST_F(WebView, SystemBrowserGetsTheAddressAsOneArgument) {
  const fs::path bin = dir_ / "bin";
  fs::create_directories(bin);
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\n{ echo \"$#\"; printf '%s\\n' \"$1\"; } > \"$(dirname \"$0\")/args.tmp\"\n"
                                     "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args\"\n";
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const std::string old_path = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);
  const std::string url = "https://www.example.com/a b?x=1&y=$(touch " + (dir_ / "ran").string() + ");z='2'`id`";
  const bool started = webvane::start_system_browser(url);
  setenv("PATH", old_path.c_str(), 1);
  ASSERT_TRUE(started);
  ASSERT_TRUE(pump_until([&] { return fs::exists(bin / "args"); }));
  EXPECT_EQ(outside_test::read_all((bin / "args").string()), "1\n" + url + "\n");
  EXPECT_FALSE(fs::exists(dir_ / "ran"));
}

}  // namespace
