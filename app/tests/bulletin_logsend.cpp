// The log-sending dialog over a temporary program folder, uploading to the object-storage peer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "AppCfg.h"
#include "LogSendDlg.h"
#include "SystemInfo.h"
#include "ZipFolder.h"
#include "bulletin_watchdog.h"
#include "host_fixture.h"
#include "own_window.h"
#include "peer.h"
#include "scribex.h"
#include "shipped_folder.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

int Login8001(char* out) {
  std::strcpy(out, "8001");
  return 1;
}
int NoLogin(char* out) {
  out[0] = 0;
  return 0;
}
void At090507(SYSTEMTIME* st) {
  *st = SYSTEMTIME{};
  st->wYear = 2026;
  st->wMonth = 12;
  st->wDay = 17;
  st->wHour = 9;
  st->wMinute = 5;
  st->wSecond = 7;
}

std::string Text(HWND box) {
  char text[512] = {};
  ::GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
  return text;
}

// A shown message box of this process other than the dialog, with the caption.
HWND Box(const char* caption) { return zytest::own_window("#32770", caption, true); }

class LogSend : public ::testing::Test {
 protected:
  void SetUp() override {
    prog = outside_test::make_temp_dir("zy_logsend");
    ASSERT_FALSE(prog.empty());
    fs::create_directories(prog + "/Setting");
    fs::create_directories(prog + "/cache");
    ZYNS::ui_setting_mgr.InitAt(outside_test::win(prog + "/").c_str());
    CLogSendDlg::SetLoginIdSource(&NoLogin);
    CLogSendDlg::SetClock(&At090507);
    dog = std::make_unique<Watchdog>();
  }
  void TearDown() override {
    EXPECT_FALSE(Watchdog::Fired()) << "a dialog step never came";
    dog.reset();
    if (dlg) {
      dlg->DestroyWindow();
      dlg.reset();
    }
    if (app_cfg_mgr) {
      app_cfg_mgr->Clear();
      delete app_cfg_mgr;
      app_cfg_mgr = nullptr;
    }
    CLogSendDlg::SetLoginIdSource(nullptr);
    CLogSendDlg::SetClock(nullptr);
    unsetenv("SSL_CERT_FILE");
    unsetenv("OSS_C_SDK_CONFIG");
    fs::remove_all(prog);
  }
  // Other.xml item 2, then the dialog, modeless.
  void Open(const std::string& logPath) {
    std::ofstream(prog + "/Setting/Other.xml", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"GB2312\"?><item id=\"2\" log_path=\"" << logPath << "\"/>\n";
    std::ofstream(prog + "/Setting/quote_server.xml", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"GB2312\"?><List id=\"0\" sel=\"-1\"/>\n";
    app_cfg_mgr = new CAppCfgMgr;
    ASSERT_TRUE(app_cfg_mgr->Load(outside_test::win(prog + "/Setting/")));
    dlg = std::make_unique<CLogSendDlg>(nullptr);
    ASSERT_TRUE(dlg->Create(CLogSendDlg::IDD, nullptr));
    dlg->ShowWindow(SW_SHOW);
  }
  void LogFile(const std::string& rel, const std::string& text) {
    fs::create_directories(fs::path(prog + "/" + rel).parent_path());
    std::ofstream(prog + "/" + rel, std::ios::binary) << text;
  }
  std::vector<std::string> Dates() {
    std::vector<std::string> out;
    for (int i = 0; i < dlg->GetDateBox().GetCount(); ++i) {
      CString t;
      dlg->GetDateBox().GetLBText(i, t);
      out.emplace_back(t);
    }
    return out;
  }
  std::string Status() {
    char text[256] = {};
    ::GetDlgItemTextA(dlg->m_hWnd, CLogSendDlg::IDC_STATUS, text, sizeof text);
    return text;
  }
  bool DebugEnabled() { return ::IsWindowEnabled(::GetDlgItem(dlg->m_hWnd, CLogSendDlg::IDC_DEBUG)) != FALSE; }
  // The object-storage peer and the library's settings pointing at it.
  std::unique_ptr<zytest::Peer> OssPeer(std::vector<std::string> extra = {}) {
    EXPECT_TRUE(ca.make(prog));
    setenv("SSL_CERT_FILE", ca.ca.c_str(), 1);
    setenv("OSS_C_SDK_CONFIG", (prog + "/oss.ini").c_str(), 1);
    std::vector<std::string> args{"--tls", ca.cert, ca.key, "--key", "AK1", "s3cr3t"};
    args.insert(args.end(), extra.begin(), extra.end());
    auto p = std::make_unique<zytest::Peer>("http_peer.py", args, outside_test::kPeerReadyMs);
    std::ofstream(prog + "/oss.ini") << "[oss]\r\nEndpoint=https://127.0.0.1:" << p->port()
                                     << "/\r\nBucket=kwtr-logs\r\nAccessKeyId=AK1\r\nAccessKeySecret=s3cr3t\r\n"
                                        "PartSize=65536\r\n";
    return p;
  }
  // Two sources with log files of 20261217, the system source also of 20261216.
  void TwoSources() {
    LogFile("Setting/log/sys/20261217/sys.log", "启动\tI 2026-12-17 09:00:00.000 T1\r\n");
    LogFile("Setting/log/sys/20261217/notes.txt", "not packed");
    LogFile("Setting/log/sys/20261216/sys.log", "old\tI 2026-12-16 09:00:00.000 T1\r\n");
    LogFile("Setting/log/user/20261217/user.log", "委托\tI 2026-12-17 09:01:00.000 T2\r\n");
    Open("系统日志,sys,Setting\\log\\sys;业务日志,user,Setting\\log\\user");
  }
  std::string prog;
  outside_test::TestCa ca;
  std::unique_ptr<CLogSendDlg> dlg;
  std::unique_ptr<Watchdog> dog;
};

TEST_F(LogSend, SourcesDatesAndSkippedEntries) {
  LogFile("Setting/log/sys/20261216/sys.log", "x");
  LogFile("Setting/log/sys/20261217/sys.log", "x");
  LogFile("Setting/log/sys/tmp/sys.log", "x");
  LogFile("Setting/log/user/20261217/user.log", "x");
  LogFile("Setting/log/u/nouser/20261215/user.log", "x");
  Open("系统日志,sys,Setting\\log\\sys;坏的,two;业务日志,user,Setting\\log\\user\\;个人,user,Setting\\log\\u\\%0");
  const auto& s = dlg->GetSources();
  ASSERT_EQ(s.size(), 3u);  // the entry of two parts is skipped
  EXPECT_EQ(std::string(s[0].folder), outside_test::win(prog) + "\\Setting\\log\\sys\\");
  EXPECT_EQ(s[0].dates, (std::vector<CString>{"20261217", "20261216"}));  // tmp is no date
  EXPECT_EQ(s[0].found, 1);
  EXPECT_EQ(s[2].found, 0);  // needs the login id, nobody logged in
  EXPECT_TRUE(s[2].dates.empty());
  EXPECT_EQ(dlg->GetList().GetItemCount(), 3);
  EXPECT_EQ(std::string(dlg->GetList().GetItemText(1, 0)), "业务日志");
  EXPECT_FALSE(dlg->GetList().GetCheck(0));
  EXPECT_EQ(Dates(), (std::vector<std::string>{"20261217", "20261216"}));  // shared dates once
  EXPECT_EQ(dlg->GetDateBox().GetCurSel(), 0);
  dlg->GetList().SetCheck(0, TRUE);
  ::RedrawWindow(dlg->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  plat::headless::pump();
  host_test::Shot(dlg->m_hWnd, "logsend_dialog");
}

TEST_F(LogSend, NoSourcesLeaveEverythingEmptyAndRefuseSending) {
  Open("");
  EXPECT_EQ(dlg->GetList().GetItemCount(), 0);
  EXPECT_EQ(dlg->GetDateBox().GetCount(), 0);
  EXPECT_FALSE(DebugEnabled());
  std::string shown;
  host_test::Script script({{[] { return Box("提示") != nullptr; },
                             [&] {
                               shown = Text(Box("提示"));
                               ::SendMessage(Box("提示"), WM_COMMAND, IDOK, 0);
                             }}});
  dlg->SendLog();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(shown, "没有日志文件发送");
}

TEST_F(LogSend, NothingCheckedIsRefused) {
  TwoSources();
  std::string shown;
  host_test::Script script({{[] { return Box("提示") != nullptr; },
                             [&] {
                               shown = Text(Box("提示"));
                               ::SendMessage(Box("提示"), WM_COMMAND, IDOK, 0);
                             }}});
  dlg->SendLog();
  EXPECT_EQ(shown, "没有选择要发送的日志");
  EXPECT_FALSE(fs::exists(prog + "/cache/LogSend"));
}

TEST_F(LogSend, SendingByUser8001UploadsTheArchiveUnderTheDateWithProgress) {
  CLogSendDlg::SetLoginIdSource(&Login8001);
  auto peer = OssPeer();
  TwoSources();
  dlg->GetList().SetCheck(0, TRUE);
  dlg->GetList().SetCheck(1, TRUE);
  dlg->SendLog();
  const std::string done = peer->wait_line("COMPLETE ");
  EXPECT_EQ(done.rfind("COMPLETE /kwtr-logs/project/kwtr_windows/user_upload/kwtr_pc/logs/20261217/090507_8001.lzip ", 0), 0u)
      << done;
  EXPECT_FALSE(peer->wait_line("PUT /kwtr-logs/project/kwtr_windows/user_upload/kwtr_pc/logs/20261217/ 0").empty());
  EXPECT_EQ(Status(), "发送日志成功");
  EXPECT_EQ(::SendDlgItemMessageA(dlg->m_hWnd, CLogSendDlg::IDC_PROGRESS, PBM_GETPOS, 0, 0), 100);
  EXPECT_EQ(std::string(dlg->GetArchivePath()), outside_test::win(prog) + "\\cache\\LogSend\\090507_8001.lzip");
  EXPECT_FALSE(fs::exists(prog + "/cache/LogSend"));  // removed after the upload
}

TEST_F(LogSend, RefusedUploadAsksNoRemovesTheWorkFolderYesKeepsIt) {
  auto peer = OssPeer({"--fail", ".lzip", "403"});
  TwoSources();
  dlg->GetList().SetCheck(0, TRUE);
  for (int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer == IDYES ? "yes" : "no");
    std::string shown;
    host_test::Script script({{[] { return Box("提醒") != nullptr; },
                               [&] {
                                 shown = Text(Box("提醒"));
                                 ::SendMessage(Box("提醒"), WM_COMMAND, answer, 0);
                               }}});
    testing::internal::CaptureStderr();
    dlg->SendLog();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(shown, "日志发送失败，是否选择其它方式发送？");
    EXPECT_EQ(fs::exists(prog + "/cache/LogSend"), answer == IDYES);
    // the computer's identifier names the archive without a login
    const std::string name = std::string("090507_") + ZYNS::GetComputerUnique() + ".lzip";
    if (answer == IDYES) {
      EXPECT_TRUE(fs::exists(prog + "/cache/LogSend/" + name));
      EXPECT_NE(err.find("explorer: " + prog + "/cache/LogSend"), std::string::npos) << err;
      // the archive holds the source's *.log files only
      ASSERT_TRUE(ZYNS::UnZipFolder(outside_test::win(prog + "/cache/LogSend/" + name).c_str(),
                                    outside_test::win(prog + "/unpacked/").c_str()));
      EXPECT_EQ(outside_test::read_all(prog + outside_test::gbk_to_utf8("/unpacked/系统日志/sys.log")), "启动\tI 2026-12-17 09:00:00.000 T1\r\n");
      EXPECT_FALSE(fs::exists(prog + outside_test::gbk_to_utf8("/unpacked/系统日志/notes.txt")));
      EXPECT_FALSE(fs::exists(prog + outside_test::gbk_to_utf8("/unpacked/业务日志")));
    }
  }
}

TEST_F(LogSend, DateEditorOfKindOneOffersTheRowsDatesAndStoresTheChoice) {
  LogFile("Setting/log/sys/20261216/sys.log", "x");
  LogFile("Setting/log/sys/20261217/sys.log", "x");
  Open("系统日志,sys,Setting\\log\\sys");
  ZYNS::CInputListCtrl& list = dlg->GetList();
  CWnd* editor = reinterpret_cast<CWnd*>(1);
  dlg->CreateEditCtrl(&list, 0, 0, 0, &editor, CRect(0, 0, 100, 20), 77);
  EXPECT_EQ(editor, nullptr);  // only kind 1 gets one
  dlg->CreateEditCtrl(&list, 0, 0, 1, &editor, CRect(0, 0, 100, 200), 77);
  ASSERT_NE(editor, nullptr);
  auto* box = static_cast<CComboBox*>(editor);
  ASSERT_EQ(box->GetCount(), 2);
  CString first;
  box->GetLBText(0, first);
  EXPECT_EQ(std::string(first), "20261217");
  EXPECT_EQ(box->GetCurSel(), -1);  // the cell holds the name, no date
  box->SetCurSel(1);
  dlg->DestroyEditCtrl(&list, 0, 0, 1, &editor);
  EXPECT_EQ(editor, nullptr);
  EXPECT_EQ(std::string(list.GetItemText(0, 0)), "20261216");
}

TEST(LogSendProgress, TextAndBar) {
  struct Case {
    int64_t done, total;
    const char* text;
    int pos;
  } cases[] = {
      {512000, 3145728, "日志上传中 500.00KB/3.00MB", 16},
      {0, 1024, "日志上传中 0.00KB/1.00KB", 0},
      {1048576, 1048576, "日志上传中 1.00MB/1.00MB", 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(CLogSendDlg::ProgressText(c.done, c.total)), c.text);
    EXPECT_EQ(CLogSendDlg::ProgressPos(c.done, c.total), c.pos) << c.text;
  }
}

TEST_F(LogSend, DebugSwitchSetsEverySourceToDetail) {
  CLog* log = CLog::CreateObject();
  ASSERT_TRUE(log->Init(outside_test::win(prog + "/logs/").c_str(), "", "sys=3;user=4"));
  TwoSources();
  EXPECT_TRUE(DebugEnabled());
  sxl::Capture cap;
  ::SendMessage(dlg->m_hWnd, WM_COMMAND, MAKEWPARAM(CLogSendDlg::IDC_DEBUG, BN_CLICKED),
                reinterpret_cast<LPARAM>(::GetDlgItem(dlg->m_hWnd, CLogSendDlg::IDC_DEBUG)));
  EXPECT_EQ(sxl_get_level("sys"), 4);
  EXPECT_EQ(sxl_get_level("user"), 4);
  EXPECT_FALSE(DebugEnabled());
  EXPECT_EQ(cap.count("临时设置日志级别为调试模式", "sys"), 1);
  dlg->DestroyWindow();
  dlg.reset();
  // every channel already at detail: the button starts disabled
  Open("系统日志,sys,Setting\\log\\sys");
  EXPECT_FALSE(DebugEnabled());
  CLog::Destory();
}

// Mended: an empty total divided by zero; dropped folders corrupted files that are no log and
// a failed rename left a log under its .tmp name.
class LogSendRepairs : public LogSend {};

TEST_F(LogSendRepairs, EmptyTotalLeavesTheBarAtZero) {
  EXPECT_EQ(CLogSendDlg::ProgressPos(0, 0), 0);
  EXPECT_EQ(CLogSendDlg::ProgressPos(512, 0), 0);
  EXPECT_EQ(std::string(CLogSendDlg::ProgressText(0, 0)), "日志上传中 0.00KB/0.00KB");
}

ino_t Inode(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST_F(LogSendRepairs, DroppedFolderDecodesLogsInPlaceAndLeavesOtherFiles) {
  Open("");
  const std::string drop = prog + "/dropped";
  const std::string log_text = "第1行\tE 2026-12-17 09:00:00.000 T7\r\n第2行\tI 2026-12-17 09:00:01.000 T7\r\n";
  LogFile("dropped/sys/sys.log", log_text);
  LogFile("dropped/empty.log", "");
  LogFile("dropped/readme.txt", "plain notes\r\n");
  const ino_t log_before = Inode(drop + "/sys/sys.log"), text_before = Inode(drop + "/readme.txt");
  RECT rc;
  ::GetClientRect(dlg->m_hWnd, &rc);
  ASSERT_TRUE(plat::headless::drop_files(dlg->m_hWnd, POINT{rc.right / 2, rc.bottom / 2}, {outside_test::win(drop)}));
  ASSERT_TRUE(host_test::PumpUntil([&] { return Inode(drop + "/sys/sys.log") != log_before; }, 60));
  EXPECT_EQ(outside_test::read_all(drop + "/sys/sys.log"), log_text);  // replaced by its decoded text
  EXPECT_EQ(Inode(drop + "/readme.txt"), text_before);                   // no log: left as it is
  EXPECT_EQ(outside_test::read_all(drop + "/readme.txt"), "plain notes\r\n");
  EXPECT_EQ(fs::file_size(drop + "/empty.log"), 0u);
  for (auto& e : fs::recursive_directory_iterator(drop)) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

// One package record: the head, the name and the compressed bytes.
void Record(std::ofstream& out, const std::string& name, const std::string& data) {
  std::vector<BYTE> zipped(ZYNS::GetZipSize(data.size()));
  unsigned long zlen = zipped.size();
  ASSERT_TRUE(ZYNS::Zip(data.data(), data.size(), zipped.data(), &zlen));
  auto put = [&](uint32_t v) {
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    out.write(b, 4);
  };
  put(16 + name.size() + 1 + zlen);
  put(data.size());
  put(zlen);
  put(name.size() + 1);
  out.write(name.c_str(), name.size() + 1);
  out.write(reinterpret_cast<const char*>(zipped.data()), zlen);
}

TEST_F(LogSend, DroppedArchiveUnpacksBesideItselfAndNothingOutside) {
  Open("");
  {
    std::ofstream pack(prog + "/pack.lzip", std::ios::binary);
    Record(pack, "good.log", "ok\tI 2026-12-17 09:00:00.000 T1\r\n");
    Record(pack, "..\\evil.log", "bad\tI 2026-12-17 09:00:00.000 T1\r\n");
  }
  CLogSendDlg::DecodeDropped(outside_test::win(prog + "/pack.lzip").c_str());
  EXPECT_EQ(outside_test::read_all(prog + "/pack/good.log"), "ok\tI 2026-12-17 09:00:00.000 T1\r\n");
  EXPECT_FALSE(fs::exists(prog + "/evil.log"));
  EXPECT_FALSE(fs::exists(prog + "/pack/evil.log"));
}

}  // namespace
