// The broadcast test dialog under the headless display: the packet files listed, a file
// loaded, lines sent in list order as they stand, the messages of an unreadable file and of an
// empty selection, the one window shown again, the selection kept across a reload.
#include <windows.h>
#include <plat/userheadless.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "BroadcastTestDlg.h"
#include "gtest/gtest.h"
#include "push_fixture.h"
#include "scribex.h"

namespace zytrade {
namespace {

std::string ShotsDir() {
  std::string d = std::string(ZY_TEST_BIN_DIR) + "/shots";
  // The result is ignored on purpose of repeated runs: an existing folder makes mkdir fail, yet
  // the path can be used.
  mkdir(d.c_str(), 0755);
  return d;
}

// The texts of a window's children.
std::string ChildTexts(HWND wnd) {
  std::string all;
  // Only a lambda without captures converts to the callback type, so the string travels through
  // the LPARAM.
  EnumChildWindows(
      wnd,
      [](HWND c, LPARAM lp) -> BOOL {
        *reinterpret_cast<std::string*>(lp) += BoxAnswerer::Text(c) + "|";
        // TRUE keeps the enumeration going; FALSE would end it after the first child.
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&all));
  return all;
}

class TestDialog : public PushFolder {
 protected:
  void SetUp() override {
    PushFolder::SetUp();
    Session("127.0.0.1:7001", "print=2\r\n");
    // The folder is emptied first so that the combo box can list nothing but the entries made
    // below.
    std::filesystem::remove_all(dir / "Setting/Simulate/Brc");
    // Four physical lines that load as three: the blank one is dropped. The first carries spaces
    // around the packet, and the second has an arbitrary head in place of the one Packet builds.
    WriteFile("Setting/Simulate/Brc/orders.dat",
              "  " + Packet("#ApiName=onRecvRtnSpotOrder#instID=Au99.99#localOrderNo=T1#status=o#") + "  \r\n\r\n" +
                  "XXXXXXXX#ApiName=onRecvRtnSpotOrder#instID=Au99.99#localOrderNo=T2#status=o#\r\n" +
                  Packet("#ApiName=onRecvRtnSpotOrder#instID=Au99.99#localOrderNo=T3#status=o#") + "\r\n");
    WriteFile("Setting/Simulate/Brc/other.dat", Packet("#ApiName=ConState#con_state=1#") + "\r\n");
    std::filesystem::create_directories(dir / "Setting/Simulate/Brc/folder");
    // The files have to exist before this call, because the tests read the combo box without
    // refreshing it.
    dlg = CBroadcastTestDlg::Open(nullptr);
    ASSERT_NE(dlg, nullptr);
    plat::headless::pump();
  }
  void TearDown() override {
    // The dialog and its remembered file name are static and would carry over into the next test.
    // Pending messages are pumped while the base fixture is still up.
    CBroadcastTestDlg::Release();
    CBroadcastTestDlg::FileName().clear();
    plat::headless::pump();
    PushFolder::TearDown();
  }
  HWND Item(int id) { return GetDlgItem(dlg->m_hWnd, id); }
  // SendMessage returns only after the handler has run, so a test can check the result right after
  // Click.
  void Click(int id) { SendMessageA(dlg->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)Item(id)); }
  void Load(const std::string& name) {
    SetWindowTextA(Item(CBroadcastTestDlg::IDC_FILE), name.c_str());
    Click(CBroadcastTestDlg::IDC_LOAD);
  }
  int Lines() { return (int)SendMessageA(Item(CBroadcastTestDlg::IDC_LIST), LB_GETCOUNT, 0, 0); }
  void Select(std::initializer_list<int> items) {
    // In a multiple-selection list box the index -1 addresses all items, so this clears the old
    // selection before the new one is set.
    SendMessageA(Item(CBroadcastTestDlg::IDC_LIST), LB_SETSEL, FALSE, -1);
    for (int i : items) SendMessageA(Item(CBroadcastTestDlg::IDC_LIST), LB_SETSEL, TRUE, i);
  }
  std::vector<std::string> Entries() {
    std::vector<std::string> keys;
    for (const Seen& s : PushMainWnd::Of(global_msg::rec_entry_flow)) keys.push_back(s.key);
    return keys;
  }
  // Clicks id and answers the message box it shows; the box's texts.
  std::string ClickAnswered(int id) {
    std::string texts;
    // The answerer must be in place before the click, since Click does not return until the
    // message box is closed.
    BoxAnswerer answer([&](HWND box) {
      texts = ChildTexts(box);
      // Posted rather than sent, so the box handles the OK after this callback has returned.
      PostMessageA(box, WM_COMMAND, IDOK, 0);
      return true;
    });
    Click(id);
    return texts;
  }
  PushMainWnd wnd;
  CBroadcastTestDlg* dlg = nullptr;
};

TEST_F(TestDialog, ListsLoadsAndSendsSelectedLinesInListOrder) {
  HWND combo = Item(CBroadcastTestDlg::IDC_FILE);
  std::vector<std::string> files;
  for (int i = 0; i < (int)SendMessageA(combo, CB_GETCOUNT, 0, 0); ++i) {
    char t[256] = {};
    SendMessageA(combo, CB_GETLBTEXT, i, (LPARAM)t);
    files.push_back(t);
  }
  // The test does not depend on the order in which the folder's files are listed.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"orders.dat", "other.dat"}));  // no folder
  EXPECT_TRUE(GetWindowLongA(dlg->m_hWnd, GWL_EXSTYLE) & WS_EX_APPWINDOW);
  EXPECT_EQ(BoxAnswerer::Text(dlg->m_hWnd), "模拟广播发送");

  Load("orders.dat");
  ASSERT_EQ(Lines(), 3);
  EXPECT_GT(dlg->GetMaxWidth(), 0);
  // The list can scroll sideways as far as its widest line, so the extent has to match the
  // measured width.
  EXPECT_EQ(SendMessageA(Item(CBroadcastTestDlg::IDC_LIST), LB_GETHORIZONTALEXTENT, 0, 0), dlg->GetMaxWidth());
  // Selected in reverse on purpose of the check below: the entries still leave as T2, T3.
  Select({2, 1});
  sxl::Capture log;
  Click(CBroadcastTestDlg::IDC_SEND_SEL);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"T2", "T3"}));  // list order; any 8 head characters
  EXPECT_EQ(log.count("广播[3]XXXXXXXX#ApiName=onRecvRtnSpotOrder#"), 1);  // the line as it stands
  Click(CBroadcastTestDlg::IDC_SEND_SEL);  // again: dispatched again, the store keeps one of each
  EXPECT_EQ(log.count("广播[3]"), 4);
  std::vector<OrderInfo> all;
  gOrderHandler.GetOrderList(all, 0);
  // Four packets were sent, but they belong to two orders. Sending all lines adds T1, which makes
  // three.
  EXPECT_EQ(all.size(), 2u);
  Click(CBroadcastTestDlg::IDC_SEND_ALL);
  all.clear();
  gOrderHandler.GetOrderList(all, 0);
  EXPECT_EQ(all.size(), 3u);
  // Two sends of two lines and one of three: 2 + 2 + 3 = 7 log entries.
  EXPECT_EQ(log.count("广播[3]"), 7);

  plat::headless::pump();
  ASSERT_TRUE(plat::headless::capture_window(dlg->m_hWnd, ShotsDir() + "/broadcast_test_dialog.png"));
}

TEST_F(TestDialog, SelectionSurvivesAReloadAndTheWindowIsOpenedOnce) {
  Load("orders.dat");
  Select({0, 2});
  Load("orders.dat");
  ASSERT_EQ(Lines(), 3);
  int items[4] = {};
  // The message returns the number of indexes copied, at most the 4 that fit the buffer.
  ASSERT_EQ(SendMessageA(Item(CBroadcastTestDlg::IDC_LIST), LB_GETSELITEMS, 4, (LPARAM)items), 2);
  EXPECT_EQ(items[0], 0);
  EXPECT_EQ(items[1], 2);
  const HWND first = dlg->m_hWnd;
  ShowWindow(first, SW_HIDE);
  // A second Open hands back the same object and window and makes the hidden window visible again,
  // with its lines intact.
  EXPECT_EQ(CBroadcastTestDlg::Open(nullptr), dlg);
  EXPECT_EQ(dlg->m_hWnd, first);
  EXPECT_TRUE(IsWindowVisible(first));
  EXPECT_EQ(Lines(), 3);
  EXPECT_EQ(CBroadcastTestDlg::FileName(), "orders.dat");
}

// The list follows every edge, the file row and two buttons the bottom; "发送全部" stays.
TEST_F(TestDialog, ResizeMovesTheRegisteredControls) {
  auto rect = [&](int id) {
    RECT r;
    GetWindowRect(Item(id), &r);
    // Passing 2 points converts both corners of the RECT from screen to client coordinates, so the
    // values compare directly with those taken after the resize.
    MapWindowPoints(nullptr, dlg->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  const RECT list = rect(CBroadcastTestDlg::IDC_LIST), load = rect(CBroadcastTestDlg::IDC_LOAD),
             all = rect(CBroadcastTestDlg::IDC_SEND_ALL), label = rect(CBroadcastTestDlg::IDC_FILE_LABEL);
  RECT w;
  GetWindowRect(dlg->m_hWnd, &w);
  // The window grows by 100 in width and 50 in height. The list must take up both, while the
  // bottom row moves down by 50 and keeps its left edge.
  SetWindowPos(dlg->m_hWnd, nullptr, 0, 0, w.right - w.left + 100, w.bottom - w.top + 50, SWP_NOMOVE | SWP_NOZORDER);
  plat::headless::pump();
  const RECT list2 = rect(CBroadcastTestDlg::IDC_LIST), load2 = rect(CBroadcastTestDlg::IDC_LOAD),
             all2 = rect(CBroadcastTestDlg::IDC_SEND_ALL), label2 = rect(CBroadcastTestDlg::IDC_FILE_LABEL);
  EXPECT_EQ(list2.right - list2.left, list.right - list.left + 100);
  EXPECT_EQ(list2.bottom - list2.top, list.bottom - list.top + 50);
  EXPECT_EQ(load2.top, load.top + 50);
  EXPECT_EQ(load2.left, load.left);
  EXPECT_EQ(label2.top, label.top + 50);
  EXPECT_EQ(all2.top, all.top);  // not registered
  EXPECT_EQ(all2.left, all.left);
}

TEST_F(TestDialog, UnreadableFileAndEmptySelectionShowTheirMessages) {
  // The list is filled first, so the count of 0 further down shows that a failed load empties it.
  Load("orders.dat");
  SetWindowTextA(Item(CBroadcastTestDlg::IDC_FILE), "missing.dat");
  const std::string texts = ClickAnswered(CBroadcastTestDlg::IDC_LOAD);
  EXPECT_NE(texts.find("未打开文件:\n\t"), std::string::npos) << texts;
  EXPECT_NE(texts.find("missing.dat"), std::string::npos) << texts;
  EXPECT_EQ(Lines(), 0);
  Load("orders.dat");
  Select({});
  EXPECT_NE(ClickAnswered(CBroadcastTestDlg::IDC_SEND_SEL).find("必须至少选择一项，如果多选，按顺序发送"), std::string::npos);
  // Neither the failed load nor the empty selection may have dispatched an entry.
  EXPECT_TRUE(PushMainWnd::Of(global_msg::rec_entry_flow).empty());
}

}  // namespace
}  // namespace zytrade
