// Against the quote test server: a tick view fed by its 0x0601 answer and its pushes and paged
// by keys; short answers and short pushes (counts above the records sent) never reach the
// views.
#include <ReqHandleData.h>
#include <ShowView.h>
#include <TickView.h>
#include <ZhiShuView.h>

#include "host_fixture.h"
#include "list_util.h"

using namespace ltest;

namespace {

// A drawing page hosting one tick view: the 0x0601 answer and the pushes go to the view.
struct TickPage : host_test::Host {
  TickPage() : host_test::Host(0, 0, 1200, 25 + 28 * 10) {
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, (LONG_PTR)&TickPage::Proc);
    pages()[hwnd] = this;
  }
  ~TickPage() override { pages().erase(hwnd); }
  static std::map<HWND, TickPage*>& pages() {
    static std::map<HWND, TickPage*> p;
    return p;
  }
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto it = pages().find(h);
    if (it != pages().end() && rsp_data && m == rsp_data && it->second->view) {
      TickPage* p = it->second;
      const BYTE* b = (const BYTE*)w;
      if (QGetU16(b) == QT_TICK) {
        ++p->answers;
        p->view->InitData();
        p->view->SetTicks(b);
      } else if (QGetU16(b) == QT_PUSH && l) {
        ++p->pushes;
        p->view->InitData();
        const BYTE* rec = (const BYTE*)l;
        p->view->AddTick(ASK_DATA_EX{(BYTE*)rec, DataParsing::GetRealTimeDataLen(rec)});
      }
      return 0;
    }
    return host_test::Host::Proc(h, m, w, l);
  }
  CTickView* view = nullptr;
  int answers = 0, pushes = 0;
};

std::string hexl(const std::string& bytes) { return hex((const BYTE*)bytes.data(), bytes.size()); }

class ToolsServer : public ShippedQuoteFolder {
 protected:
  void SetUp() override {
    ShippedQuoteFolder::SetUp();
    ReleaseZYQuoteDll();
  }
  void Do(zytest::Peer& p, const std::string& cmd) {
    size_t before = p.lines_with("DONE " + cmd).size();
    p.command(cmd);
    ASSERT_TRUE(pump_until([&] { return p.lines_with("DONE " + cmd).size() > before; })) << cmd;
  }
};

}  // namespace

TEST_F(ToolsServer, TickViewFromTheAnswerAndThePushesAndShortAnswersChangeNothing) {
  zytest::Peer peer("quote_server.py");
  StartAt(peer.port(), Host());
  ASSERT_TRUE(pump_until([] { return !Windows::get().inits.empty(); }));
  st_code_info code = code_of(0x6100, "AUTD");
  st_show_view_info info;
  code.Write(info.stock);
  TickPage page;
  CTickView view(page.hwnd, &info);
  view.SetParent(&page);
  view.BuildColumns();
  view.SetRect(CRect(0, 0, 3 * view.GetColumnWidth() + 15, 25 + 28 * 10));
  view.UpdateRect();
  page.view = &view;
  ASSERT_EQ(view.GetRowsPerColumn(), 10);

  // a short answer first: the request is held back and the server writes one that announces
  // more ticks than it carries
  Do(peer, "silent on");
  CReqHandleData req(page.hwnd);
  req.S_0x601(code);
  ASSERT_EQ(SendQuoteReq(&req, 1, 1), 1);
  std::string shortBody = body(QT_TICK, req.GetReqData()[2], 50, std::string(24 * 2, '\x01'), true);
  Do(peer, "silent off");
  Do(peer, "send 32303130" + hexl(std::string({(char)shortBody.size(), 0, 0, 0})) + hexl(shortBody));
  CReqHandleData again(page.hwnd);
  again.S_0x601(code);
  ASSERT_EQ(SendQuoteReq(&again, 1, 2), 1);
  ASSERT_TRUE(pump_until([&] { return page.answers > 0; }));
  EXPECT_EQ(page.answers, 1);  // only the whole answer
  EXPECT_EQ(view.GetTickCount(), 20);
  EXPECT_EQ(view.GetFirstVisible(), 19);

  // pushes of the contract
  Subscribe(QT_PUSH, code, page.hwnd);
  CReqHandleData sub(page.hwnd);
  sub.S_0xA01();
  ASSERT_EQ(SendQuoteReq(&sub, 1, 1), 1);
  ASSERT_TRUE(pump_until([&] {
    peer.command("push 4");
    pump_until([] { return false; }, 30);
    return view.GetTickCount() > 22;
  }));
  EXPECT_GT(page.pushes, 0);
  int count = view.GetTickCount();
  EXPECT_EQ(view.GetColumn(0)->GetRowCount(), std::min(count - 19, 10));
  // and paged by keys: Home shows the first tick, End the last
  LRESULT r = 0;
  view.DoKeyMessage(WM_KEYDOWN, VK_HOME, 0, &r);
  EXPECT_EQ(view.GetFirstVisible(), 0);
  EXPECT_EQ(view.GetColumn(1)->GetRowCount(), 10);
  view.DoKeyMessage(WM_KEYDOWN, VK_END, 0, &r);
  EXPECT_EQ(view.GetFirstVisible(), view.GetTickCount() - 1);
  page.view = nullptr;
  for (auto& l : peer.lines_with("VIOLATION")) ADD_FAILURE() << l;
}

TEST_F(ToolsServer, ShortShortPushChangesNoBar) {
  zytest::Peer peer("quote_server.py");
  StartAt(peer.port(), Host());
  ASSERT_TRUE(pump_until([] { return !Windows::get().inits.empty(); }));
  HWND strip = Requester();
  CDataShowViewInterface* page = CreateZhiShuShowView(strip);
  page->SetRect(CRect(0, 0, 600, 30));
  page->RequestData();
  ASSERT_TRUE(pump_until([&] { return msgs(peer, "0x8001").size() >= 1; }));
  // a short push announcing five records with one in it
  std::string rec(32, '\0');
  code_of(0x6100, "AU9999").Write((BYTE*)&rec[0]);
  QPutU32((BYTE*)&rec[8], 50000);
  std::string b = body(QT_SHORT_PUSH, 0, 5, rec);
  auto shortPushes = [&] {
    std::vector<int> counts;
    for (auto& g : Windows::get().got[strip])
      if (g.type == QT_SHORT_PUSH) counts.push_back(g.count);
    return counts;
  };
  Do(peer, "send 32303130" + hexl(std::string({(char)b.size(), 0, 0, 0})) + hexl(b));
  // then a whole one for the record of the requester's own view
  Do(peer, "spush 6100:AU9999");
  ASSERT_TRUE(pump_until([&] { return !shortPushes().empty(); }));
  EXPECT_EQ(shortPushes(), std::vector<int>{1});  // the short one never arrived
  DestroyDataShowView(page);
}
