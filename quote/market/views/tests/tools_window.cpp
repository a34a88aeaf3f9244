// The quote test window through OpenTestDlg, and the viewer on a log that a real connection
// wrote: dropped, listed, decoded, searched and replayed into a test pane.
#include <QuoteTestDlg.h>
#include <ReqHandleData.h>

#include "tools_util.h"

using namespace ttest;

namespace {

HWND g_pane = nullptr;  // the test pane the main window feeds replayed packets to
int g_replayed = 0;

// The main window's part in a replay: the packet buffer to the connection's test feed.
LRESULT CALLBACK main_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (rsp_data && m == rsp_data) {
    const ZYNS::CBuffer* b = (const ZYNS::CBuffer*)w;
    ++g_replayed;
    CQuoteComm* comm = GetQuoteComm();
    if (!comm || !g_pane || !b || !b->GetBuf()) return 0;
    ZYNS::COMM_BUF copy;
    copy.Alloc(b->GetBufSize());
    memcpy(copy.GetBuf(), b->GetBuf(), b->GetBufSize());
    comm->TestCommRecvData(copy, g_pane);
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

class QuoteTestWindow : public QuoteFolder {
 protected:
  void TearDown() override {
    SetMainWindow(previous_main);
    g_pane = nullptr;
    QuoteFolder::TearDown();
  }
  // Opens the window and waits for the viewer page.
  CMsgDataDlg* OpenViewer() {
    OpenTestDlg(nullptr);
    CQuoteTestDlg* dlg = GetTestDlg();
    if (!dlg) return nullptr;
    if (!host_test::PumpUntil([&] { return dlg->GetPage(ID_MSG_DATA_VIEW) != nullptr; })) return nullptr;
    return (CMsgDataDlg*)dlg->GetPage(ID_MSG_DATA_VIEW);
  }
  std::string Title(HWND h) {
    char t[512] = {};
    GetWindowTextA(h, t, sizeof t);
    return t;
  }
  HWND previous_main = GetMainWindow();
};

}  // namespace

TEST_F(QuoteTestWindow, OpensOnceShowsTheViewerByItsCommandAndGoesWithTheModule) {
  ASSERT_EQ(InitZYQuoteDll(), 1);
  EXPECT_NE(FindResourceA(GetZYQuoteDllHandle(), MAKEINTRESOURCEA(IDD_QUOTE_TEST), RT_DIALOG), nullptr);
  EXPECT_EQ(GetTestDlg(), nullptr);
  OpenTestDlg(nullptr);
  CQuoteTestDlg* dlg = GetTestDlg();
  ASSERT_NE(dlg, nullptr);
  HWND h = dlg->GetSafeHwnd();
  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_EQ(Title(h), "行情测试");
  CRect rc;
  GetWindowRect(h, &rc);
  EXPECT_EQ(rc.Width(), 900);
  EXPECT_EQ(rc.Height(), 600);
  HMENU menu = GetMenu(h);
  ASSERT_NE(menu, nullptr);
  char text[64] = {};
  GetMenuStringA(menu, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "数据查看");
  GetMenuStringA(menu, ID_MSG_DATA_VIEW, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "行情数据查看");

  // the viewer comes with the timer, hidden
  EXPECT_EQ(dlg->GetPage(ID_MSG_DATA_VIEW), nullptr);
  ASSERT_TRUE(host_test::PumpUntil([&] { return dlg->GetPage(ID_MSG_DATA_VIEW) != nullptr; }));
  CWnd* viewer = dlg->GetPage(ID_MSG_DATA_VIEW);
  EXPECT_FALSE(viewer->IsWindowVisible());
  EXPECT_EQ(dlg->GetCurrentPage(), nullptr);
  ::SendMessageA(h, WM_COMMAND, 40000, 0);  // no page for it
  EXPECT_EQ(dlg->GetCurrentPage(), nullptr);
  ::SendMessageA(h, WM_COMMAND, ID_MSG_DATA_VIEW, 0);
  EXPECT_TRUE(viewer->IsWindowVisible());
  EXPECT_EQ(dlg->GetCurrentPage(), viewer);
  auto fitted = [&] {
    CRect client, page;
    GetClientRect(h, &client);
    viewer->GetWindowRect(&page);
    ScreenToClient(h, (POINT*)&page.left);
    ScreenToClient(h, (POINT*)&page.right);
    CRect list;
    ((CMsgDataDlg*)viewer)->GetList().GetWindowRect(&list);
    return page == client && list.Width() == client.Width() && list.Height() == client.Height();
  };
  EXPECT_TRUE(fitted());
  SetWindowPos(h, nullptr, 0, 0, 1000, 700, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_TRUE(fitted());

  // once made, shown on every call
  ShowWindow(h, SW_HIDE);
  OpenTestDlg(nullptr);
  EXPECT_EQ(GetTestDlg(), dlg);
  EXPECT_TRUE(IsWindowVisible(h));

  HWND vh = viewer->GetSafeHwnd();
  ReleaseZYQuoteDll();
  EXPECT_EQ(GetTestDlg(), nullptr);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(IsWindow(vh));
}

TEST_F(QuoteTestWindow, ViewerReadsAConnectionLogAndReplaysItIntoAPane) {
  zytest::Peer peer("quote_server.py", {"--contracts", "3"});
  CLog* log = CLog::CreateObject();
  ASSERT_TRUE(log->Init(plat::to_windows_path((dir / "log").string() + "/").c_str(), "", "quote_comm=4;*=0"));
  CQuoteComm* c = StartAt(peer.port(), Host());
  ASSERT_TRUE(pump_until([&] { return !Windows::get().inits.empty(); }));
  // a combined request (sent compressed) and its compressed combined answer
  peer.command("mode combinedzip");
  ASSERT_TRUE(pump_until([&] { return peer.lines_with("DONE mode").size() == 1; }));
  st_code_info code = code_of(0x6100, "C00000");
  HWND asker = Requester();
  CReqHandleData r1(asker), r2(asker), all(asker);
  r1.S_0x301(code);
  r2.S_0x304(code, 0);
  SendQuoteReq(&r1, 0, 1);
  SendQuoteReq(&r2, 0, 2);
  all.S_0x8FFE({&r1, &r2});
  ASSERT_EQ(SendQuoteReq(&all, 1, (UINT)-1), 1);
  ASSERT_TRUE(pump_until([&] { return Windows::get().got[asker].size() == 2; }));
  c->Stop();
  CLog::Destory();

  std::string path;
  for (auto& e : fs::recursive_directory_iterator(dir / "log"))
    if (e.path().filename() == "quote_comm.log") path = plat::to_windows_path(e.path().string());
  ASSERT_FALSE(path.empty());

  CMsgDataDlg* viewer = OpenViewer();
  ASSERT_NE(viewer, nullptr);
  HWND top = GetTestDlg()->GetSafeHwnd();
  ::SendMessageA(top, WM_COMMAND, ID_MSG_DATA_VIEW, 0);
  CListCtrl& list = viewer->GetList();
  ASSERT_TRUE(plat::headless::drop_files(list.GetSafeHwnd(), POINT{40, 40}, {path}));
  ASSERT_TRUE(host_test::PumpUntil([&] { return list.GetItemCount() > 0; }));
  EXPECT_EQ(Title(top), path);
  auto cell = [&](int r, int col) { return std::string(list.GetItemText(r, col).GetString()); };
  // login, markets, post-login request, then the answers (the heartbeat never comes this soon)
  int rows = list.GetItemCount();
  ASSERT_GE(rows, 7);
  EXPECT_EQ(cell(0, 2), "0x102");
  EXPECT_EQ(cell(0, 3), "发送请求");
  EXPECT_EQ(cell(0, 4), "156");
  EXPECT_EQ(cell(0, 1).front(), '[');
  EXPECT_EQ(cell(0, 1).back(), ']');
  int request = -1, answer = -1;
  for (int r = 0; r < rows; ++r) {
    EXPECT_EQ(cell(r, 0), std::to_string(r));
    EXPECT_TRUE(cell(r, 3) == "发送请求" || cell(r, 3) == "接收响应") << r;
    EXPECT_EQ(cell(r, 4), std::to_string(viewer->GetPackets()[(size_t)r]->m_strHex.size() / 2 - 8)) << r;
    if (cell(r, 2) == "0x8001") (cell(r, 3) == "发送请求" ? request : answer) = r;
  }
  ASSERT_GE(request, 0);
  ASSERT_GT(answer, request);

  // a double click shows the length; the analysis describes both compressed packets
  viewer->OnDblClk(request);
  EXPECT_EQ(cell(request, 4), std::to_string(all.GetBufSize()));
  {
    BoxAnswerer boxes;
    EXPECT_TRUE(viewer->DoMenuCommand(ID_ANALYSE_ALL));
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"解析完成"});
  }
  EXPECT_EQ(cell(request, 5), "0x301|1|-0x304|2|-");
  EXPECT_NE(cell(answer, 5).find("0x301|"), std::string::npos) << cell(answer, 5);
  EXPECT_NE(cell(answer, 5).find("-0x304|"), std::string::npos) << cell(answer, 5);
  EXPECT_EQ(cell(0, 5), "0x102|16|-");

  // F3 finds the next row holding the type
  viewer->Find("0x304", true);
  EXPECT_EQ(list.GetSelectionMark(), request);
  plat::headless::press(VK_F3);
  plat::headless::pump();
  EXPECT_EQ(list.GetSelectionMark(), answer);
  host_test::Shot(top, "quote_tools_viewer");

  // replayed through the main window into the pane as rsp_data of the test feed
  HWND main = make_window(main_proc, "QuoteToolsMain");
  made.push_back(main);
  SetMainWindow(main);
  g_pane = Requester();
  viewer->SendToMain({answer});
  ASSERT_EQ(Windows::get().got[g_pane].size(), 2u);
  EXPECT_EQ(Windows::get().got[g_pane][0].type, QT_FENSHI);
  EXPECT_EQ(Windows::get().got[g_pane][0].value, -2);
  EXPECT_EQ(Windows::get().got[g_pane][1].type, QT_HIS_FENSHI);
  // through the menu command with the selected rows
  g_replayed = 0;
  list.SetItemState(-1, 0, LVIS_SELECTED);
  list.SetItemState(answer, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_TRUE(viewer->DoMenuCommand(ID_SEND_TO_MAIN));
  EXPECT_EQ(g_replayed, 1);
  EXPECT_EQ(Windows::get().got[g_pane].size(), 4u);
  {
    BoxAnswerer boxes;
    list.SetItemState(-1, 0, LVIS_SELECTED);
    EXPECT_TRUE(viewer->DoMenuCommand(ID_SEND_TO_MAIN));
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"未选择数据"});
    EXPECT_EQ(g_replayed, 1);
  }

  // a file that cannot be opened
  ASSERT_TRUE(plat::headless::drop_files(list.GetSafeHwnd(), POINT{40, 40}, {path + ".missing"}));
  ASSERT_TRUE(host_test::PumpUntil([&] { return list.GetItemCount() == 0; }));
  EXPECT_EQ(Title(top), "打开文件失败");
  EXPECT_TRUE(viewer->GetPackets().empty());
}
