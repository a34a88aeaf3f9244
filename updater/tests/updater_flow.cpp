// The updater's flow end to end: an installation folder of the test's own (the updater,
// Patchel2, a stand-in client named as AppName, the installed Update.ini and file list),
// the update peer serving a newer version, and the updater driven from inside by the
// preloaded script runner (flow_driver.cpp), which reports what it sees.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "UpdateAuth.h"
#include "UpdateFileList.h"
#include "peer.h"
#include "upd_test_util.h"

namespace fs = std::filesystem;
using updtest::slurp;

extern char** environ;

namespace {

const char* kListKey = "Zy#Upd8List@Key2026";  // bundle/Patchel1.ini
const char* kShippedKey = "b1d554093016d9f3c6a8e6813ea62dbab2f0f06f5790819f786df81965fab2fb";
constexpr int kRunMs = 300000;  // a loaded machine: ten times the few seconds a run takes

std::string Shots() {
  std::string d = std::string(ZY_TEST_BIN_DIR) + "/shots";
  fs::create_directories(d);
  return d;
}

void Sleep20() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

// Running: a process that has ended is not, although its entry stays until its parent collects
// it; an updater left by Patchel2 has the system's reaper for a parent, which may be late.
bool Alive(pid_t pid) {
  if (pid <= 0 || kill(pid, 0) != 0) return false;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return kill(pid, 0) == 0;
  size_t name_end = stat.rfind(')');  // "pid (name) state ..."
  return name_end == std::string::npos || name_end + 2 >= stat.size() || stat[name_end + 2] != 'Z';
}

struct FileSpec {
  std::string local, remote, content;
};

struct Outcome {
  std::vector<std::string> out;  // the driver's lines
  std::string log;               // Update.log
  bool has(const std::string& line) const { return std::find(out.begin(), out.end(), line) != out.end(); }
  std::string starting(const std::string& head) const {
    for (auto& l : out)
      if (l.rfind(head, 0) == 0) return l;
    return "";
  }
  bool logs(const std::string& text) const { return log.find(text) != std::string::npos; }
};

class Flow : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = updtest::TempDir().path;  // a name of our own; the folder itself is made below
    fs::create_directories(root_);
    inst_ = root_ + "inst/";
    srv_ = root_ + "srv/";
    fs::create_directories(inst_);
    fs::create_directories(srv_);
    for (const char* p : {"Patchel1", "Patchel2"}) fs::copy_file(std::string(ZY_DIST_DIR) + "/" + p, inst_ + p);
    client_ = slurp(std::string(ZY_TEST_BIN_DIR) + "/upd_flow_client");
    write(inst_ + "KWTR", client_);
    chmod((inst_ + "KWTR").c_str(), 0755);
    settings(kShippedKey);
  }
  void TearDown() override {
    await_started();
    for (pid_t p : clients_) {
      kill(p, SIGKILL);
      waitpid(p, nullptr, 0);
    }
    for (int pid : started_pids()) kill(pid, SIGKILL);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  static void write(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }
  void settings(const std::string& key) {
    write(inst_ + "Patchel1.ini", "[Settings]\r\nFileListKey=" + std::string(kListKey) +
                                      "\r\nDefaultAddress=http://127.0.0.1:9/\r\nUpdatePublicKey=" + key +
                                      "\r\nConnectTimeout=30\r\nLowSpeedTime=600\r\nLowSpeedLimit=1\r\n");
  }
  static std::string item(const FileSpec& f, const std::string& ver, const std::string& dir) {
    std::string path = dir + f.remote;
    for (char& c : path)
      if (c == '\\') c = '/';
    return "<file_item local_file=\"" + f.local + "\" distal_file=\"" + f.remote + "\" md5=\"" +
           GetFileDigestText(path.c_str()) + "\" sha256=\"" + CUpdateAuth::FileSha256Hex(path) + "\" ver=\"" + ver +
           "\"/>";
  }
  // The server's folder: Update.ini, the notes, the files and their list.
  void serve(const std::vector<FileSpec>& files, int constraint = 0, const std::string& appName = "KWTR.exe",
             const std::string& notes = "notes.txt") {
    std::string list = "<file_list info=\"1.1.0\">";
    for (const auto& f : files) {
      std::string p = srv_ + f.remote;
      for (char& c : p)
        if (c == '\\') c = '/';
      write(p, f.content);
      list += item(f, "1.1.0", srv_);
    }
    list += "</file_list>";
    write(srv_ + "UpdateFiles.xml", list);
    if (!notes.empty()) write(srv_ + notes, "新版本说明：\r\n1. 行情更快\r\n2. 修正了下单问题\r\n");
    served_ini_ = "[Update]\r\nVERSION=1.1.0\r\nIP=" + base() + "\r\nConstraint=" + std::to_string(constraint) +
                  "\r\nAppName=" + appName + "\r\nHistoryLogFile=" + notes + "\r\n";
    write(srv_ + "Update.ini", served_ini_);
  }
  // The installed version: Update.ini and the list of what is installed.
  void installed(const std::vector<FileSpec>& files, bool withList = true) {
    write(inst_ + "Update.ini", "[Update]\r\nVERSION=1.0.0\r\nIP=" + base() + "\r\nAppName=KWTR.exe\r\n");
    std::string list = "<file_list info=\"1.0.0\">";
    for (const auto& f : files) {
      std::string path = inst_ + (f.local == "KWTR.exe" ? "KWTR" : slashes(f.local));  // the program's file
      write(path, f.content);
      list += "<file_item local_file=\"" + f.local + "\" distal_file=\"" + f.remote + "\" md5=\"" +
              GetFileDigestText(path.c_str()) + "\" ver=\"1.0.0\"/>";
    }
    list += "</file_list>";
    if (withList) write(inst_ + "UpdateFiles.xml", updtest::encn(list, kListKey));
  }
  static std::string slashes(std::string s) {
    for (char& c : s)
      if (c == '\\') c = '/';
    return s;
  }
  // TempUpdate\ as Patchel2 leaves it, for the cases that start the updater themselves.
  void temp_update() {
    write(inst_ + "TempUpdate/Update.ini", served_ini_);
    fs::create_directories(inst_ + "TempUpdate/Download");
  }
  void start_server(std::vector<std::string> extra = {}, bool sign = true, bool scrambled = true) {
    std::vector<std::string> args = {"--root", srv_, "--key", kListKey};
    if (scrambled) {
      args.push_back("--encn");
      args.push_back("UpdateFiles.xml");
    }
    if (sign) {
      args.push_back("--sign-key");
      args.push_back(zytest::source_dir() + "/peers/keys/update_peer_test_ed25519.pem");
    }
    args.insert(args.end(), extra.begin(), extra.end());
    server_ = std::make_unique<zytest::Peer>("update_server.py", args, updtest::kPeerStartMs);
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(server_ ? server_->port() : 9) + "/"; }

  pid_t spawn(const std::string& prog, std::vector<std::string> args, const std::vector<std::string>& env,
              const std::string& cwd = "") {
    std::vector<std::string> a = {prog};
    a.insert(a.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<std::string> e;
    for (char** p = environ; *p; ++p) e.push_back(*p);
    e.insert(e.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& s : e) envp.push_back(s.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    pid_t pid = 0;
    int rc = posix_spawn(&pid, prog.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
  }
  static int wait_exit(pid_t pid) {
    int st = 0;
    if (waitpid(pid, &st, 0) != pid) return -1000;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
  }
  std::vector<std::string> driver_env(const std::string& name, const std::vector<std::string>& script) {
    std::string run = name + "." + std::to_string(outs_.size());  // one output per run
    std::string sc = root_ + run + ".script", out = root_ + run + ".out";
    std::string text;
    for (auto& l : script) text += l + "\n";
    write(sc, text);
    outs_.push_back(out);
    return {std::string("LD_PRELOAD=") + ZY_TEST_BIN_DIR + "/libupd_flow_driver.so", "ZY_UPD_SCRIPT=" + sc, "ZY_UPD_OUT=" + out,
            "ZY_UPD_SHOTS=" + Shots(), "ZY_HEADLESS=1"};
  }
  static std::vector<std::string> lines(const std::string& path) {
    std::vector<std::string> r;
    std::ifstream in(path, std::ios::binary);
    for (std::string l; std::getline(in, l);) r.push_back(l);
    return r;
  }
  // Waits for the driven updater to end (its driver's EXIT line and its process gone).
  Outcome finish(const std::string& out) {
    Outcome r;
    pid_t pid = -1;
    auto t0 = std::chrono::steady_clock::now();
    for (;;) {
      r.out = lines(out);
      std::string p = r.starting("PID ");
      if (!p.empty()) pid = atoi(p.c_str() + 4);
      bool exited = r.has("EXIT") || r.starting("TIMEOUT") != "";
      if (exited && !Alive(pid)) break;
      if (std::chrono::steady_clock::now() - t0 > std::chrono::milliseconds(kRunMs)) {
        if (pid > 0) kill(pid, SIGKILL);
        std::string seen;
        for (auto& l : r.out) seen += l + "\n";
        ADD_FAILURE() << "the updater did not end; its driver saw:\n" << seen << "Update.log:\n" << slurp(inst_ + "Update.log");
        break;
      }
      // a reaped child of ours, or a process reparented away from us
      if (pid > 0) waitpid(pid, nullptr, WNOHANG);
      Sleep20();
    }
    EXPECT_EQ(r.starting("TIMEOUT"), "");
    r.log = slurp(inst_ + "Update.log");
    return r;
  }
  // Patchel2 with "UPDATE": it starts the driven updater for the newer version.
  Outcome through_patchel2(const std::vector<std::string>& script, const std::string& name) {
    pid_t p2 = spawn(inst_ + "Patchel2", {"UPDATE"}, driver_env(name, script));
    EXPECT_GT(p2, 0);
    EXPECT_EQ(wait_exit(p2), 0);
    return finish(outs_.back());
  }
  Outcome updater(const std::vector<std::string>& script, const std::string& name,
              std::vector<std::string> args = {"UPDATE"}) {
    pid_t p = spawn(inst_ + "Patchel1", args, driver_env(name, script));
    EXPECT_GT(p, 0);
    Outcome r = finish(outs_.back());
    wait_exit(p);
    return r;
  }
  pid_t start_client() {
    size_t before = client_lines().size();
    pid_t p = spawn(inst_ + "KWTR", {}, {"ZY_HEADLESS=1"});
    EXPECT_GT(p, 0);
    clients_.push_back(p);
    for (int i = 0; i < kRunMs / 20 && client_lines().size() == before; ++i) Sleep20();
    return p;
  }
  std::vector<std::string> client_lines() { return lines(inst_ + "client_args.txt"); }
  std::vector<int> started_pids() {
    std::vector<int> r;
    for (auto& l : client_lines()) {
      int pid = atoi(l.c_str());
      if (std::find(clients_.begin(), clients_.end(), pid) == clients_.end()) r.push_back(pid);
    }
    return r;
  }
  // The arguments the updater started the client with ("" when it started none), once every
  // start it logged has written its line.
  std::string restarted_with() {
    await_started();
    std::string r;
    for (auto& l : client_lines()) {
      int pid = atoi(l.c_str());
      if (std::find(clients_.begin(), clients_.end(), pid) == clients_.end()) r = l.substr(l.find(' ') + 1);
    }
    return r;
  }
  // Starts of the client that the updater logged as done.
  size_t logged_starts() {
    std::string log = slurp(inst_ + "Update.log");
    size_t n = 0;
    for (size_t at = log.find("执行客户端程序 "); at != std::string::npos; at = log.find("执行客户端程序 ", at + 1))
      n += log.substr(at, log.find('\n', at) - at).find(" 成功!") != std::string::npos;
    return n;
  }
  // Waits until each client the updater started has written its line: one that had not
  // would outlive the test (and hold its output open).
  void await_started() {
    for (int i = 0; i < kRunMs / 20 && started_pids().size() + forgotten_ < logged_starts(); ++i) Sleep20();
  }
  // Ends the clients the updater started and forgets their lines.
  void stop_started() {
    await_started();
    forgotten_ += started_pids().size();
    for (int pid : started_pids()) {
      kill(pid, SIGKILL);
      for (int i = 0; i < kRunMs / 20 && Alive(pid); ++i) Sleep20();
    }
    fs::remove(inst_ + "client_args.txt");
  }
  bool temp_kept() const { return fs::exists(inst_ + "TempUpdate"); }

  std::string root_, inst_, srv_, client_, served_ini_;
  std::unique_ptr<zytest::Peer> server_;
  std::vector<std::string> outs_;
  std::vector<pid_t> clients_;
  size_t forgotten_ = 0;  // started clients whose lines stop_started removed
};

const std::vector<FileSpec> kOld = {
    {"KWTR.exe", "KWTR.exe", ""},  // filled with the client's bytes
    {"data\\quote.cfg", "data/quote.cfg", "版本=1.0\r\n"},
    {"readme.txt", "readme.txt", "old readme\r\n"},
};

std::vector<FileSpec> NewFiles(const std::string& client) {
  return {{"KWTR.exe", "KWTR.exe", client + "\n#1.1.0"},
          {"data\\quote.cfg", "data\\quote.cfg", "版本=1.1\r\n市场=上海\r\n"},
          {"bin\\ZYExtra.dll", "bin/ZYExtra.dll", std::string("\x7f" "ELF new library", 16)},
          {"readme.txt", "readme.txt", "new readme\r\n"},
          {"data\\新建\\说明.txt", "data/notes-cn.txt", "新的说明\r\n"}};
}

std::vector<FileSpec> OldFiles(const std::string& client) {
  auto v = kOld;
  v[0].content = client;
  return v;
}

}  // namespace

// The main road: new-version page, download page, the question, replacement, restart.
TEST_F(Flow, UpdatesAndRestartsTheClient) {
  start_server();
  auto files = NewFiles(client_);
  serve(files);
  installed(OldFiles(client_));
  pid_t client = start_client();
  std::string installedIni = slurp(inst_ + "Update.ini");

  Outcome r = through_patchel2({"window 程序更新", "text 1006 1.1.0", "text 1007 1.0.0", "text 1000 行情更快",
                            "read 1006", "read 1007", "shot updater_newversion", "click 1003",
                            "box 需要关闭客户端程序才能完成升级！", "caption", "read 6", "read 7",
                            "shot updater_question", "window 程序更新", "text 1004 5/5", "progress 1001",
                            "shot updater_download", "box 需要关闭客户端程序才能完成升级！", "click 6",
                            "window 程序更新", "text 1012 升级成功!", "shown 1010", "read 1004",
                            "shot updater_done", "click 1010"},
                           "main");
  EXPECT_EQ(r.starting("READ 1006").substr(r.starting("READ 1006").rfind(' ') + 1), "1.1.0");
  EXPECT_EQ(r.starting("READ 1007").substr(r.starting("READ 1007").rfind(' ') + 1), "1.0.0");
  EXPECT_EQ(r.starting("CAPTION"), "CAPTION 提示");
  EXPECT_EQ(r.starting("READ 6"), "READ 6 1 1 80 升级");
  EXPECT_EQ(r.starting("READ 7"), "READ 7 1 1 80 暂不升级");
  EXPECT_EQ(r.starting("PROGRESS 1001"), "PROGRESS 1001 5 5");

  // the client was ended, the files replaced, the information installed
  EXPECT_EQ(wait_exit(client), -SIGKILL);
  EXPECT_EQ(slurp(inst_ + "KWTR"), files[0].content);
  EXPECT_EQ(slurp(inst_ + "data/quote.cfg"), files[1].content);
  EXPECT_EQ(slurp(inst_ + "bin/libZYExtra.so"), files[2].content);
  EXPECT_EQ(slurp(inst_ + "readme.txt"), files[3].content);
  EXPECT_EQ(slurp(inst_ + reinterpret_cast<const char*>(u8"data/新建/说明.txt")), files[4].content);
  EXPECT_EQ(fs::status(inst_ + "KWTR").permissions() & fs::perms::all, fs::perms(0755));
  EXPECT_EQ(slurp(inst_ + "Update.ini"), served_ini_);
  EXPECT_EQ(slurp(inst_ + "UpdateFiles.xml"), updtest::encn(slurp(srv_ + "UpdateFiles.xml"), kListKey));
  EXPECT_EQ(slurp(inst_ + "notes.txt"), slurp(srv_ + "notes.txt"));
  EXPECT_NE(installedIni, served_ini_);
  // restarted with "UUPDATE", the temporary folder gone
  for (int i = 0; i < kRunMs / 20 && restarted_with().empty(); ++i) Sleep20();
  EXPECT_EQ(restarted_with(), "[UUPDATE]");
  EXPECT_FALSE(temp_kept());
  for (const char* l : {"Patchel1.exe 启动!", "下载文件 ", "开始下载文件 ", "[    成功] 下载成功", "正在终止进程[ID:",
                        "进程结束[等待返回:0]", "进程已经全部结束 ", "执行客户端程序 ", "UUPDATE 成功!",
                        "Patchel1.exe 退出!"})
    EXPECT_TRUE(r.logs(l)) << l << "\n" << r.log;
  EXPECT_FALSE(r.logs("[    失败]"));
  // a remote name with "\" becomes an address with "/"; the local name keeps its "\"
  EXPECT_TRUE(r.logs(base() + "data/quote.cfg 到 ")) << r.log;
  EXPECT_TRUE(r.logs("TempUpdate\\Download\\data\\quote.cfg"));
  EXPECT_EQ(server_->lines_with("GET /data/quote.cfg").size(), 1u);
}


namespace {
// Script pieces.
const std::vector<std::string> kToDownload = {"window 程序更新", "click 1003"};
std::vector<std::string> Then(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
const std::vector<std::string> kOpenClient = {"window 程序更新", "shown 1010", "click 1010"};
const std::vector<std::string> kNotUpgraded = {"box 客户端没有升级到最新版本，可能将会影响您的正常使用!", "click 1"};
}  // namespace

TEST_F(Flow, DeclinedKeepsTheTemporaryFolderAndRestartsWithUupdate) {
  start_server();
  serve(NewFiles(client_));
  installed(OldFiles(client_));
  Outcome r = through_patchel2(Then({"window 程序更新", "click 1004"}, kNotUpgraded), "declined");
  EXPECT_EQ(restarted_with(), "[UUPDATE]");
  EXPECT_TRUE(temp_kept());
  EXPECT_EQ(slurp(inst_ + "readme.txt"), "old readme\r\n");
  EXPECT_TRUE(r.logs("Patchel1.exe 退出!"));
}

// The host's Cancel action (its caption's close button; Esc on the host) and OK action
// (Enter on the host) before anything has finished. On the pages Enter and Esc do nothing.
TEST_F(Flow, CancelAndOkOnTheHost) {
  start_server();
  serve(NewFiles(client_));
  installed(OldFiles(client_));
  Outcome esc = through_patchel2(Then({"window 程序更新", "key 27", "key 13", "close"}, kNotUpgraded), "cancel");
  EXPECT_EQ(restarted_with(), "[UUPDATE]");
  EXPECT_TRUE(temp_kept());
  // OK before anything has finished: the result stays "not finished"
  stop_started();
  Outcome ok = through_patchel2({"window 程序更新", "command 1", "box 升级失败!", "click 1"}, "ok");
  EXPECT_EQ(restarted_with(), "[]");
  EXPECT_TRUE(ok.logs("执行客户端程序 "));
}

TEST_F(Flow, IdenticalListsHaveNothingToUpgrade) {
  start_server();
  auto files = NewFiles(client_);
  serve(files);
  // installed exactly as served
  write(inst_ + "Update.ini", "[Update]\r\nVERSION=1.0.0\r\nIP=" + base() + "\r\nAppName=KWTR.exe\r\n");
  write(inst_ + "UpdateFiles.xml", updtest::encn(slurp(srv_ + "UpdateFiles.xml"), kListKey));
  Outcome r = through_patchel2(Then(Then(kToDownload, {"text 1012 没有文件可更新!", "hidden 1009"}), kOpenClient),
                               "identical");
  EXPECT_TRUE(r.logs("[    异常] 没有文件可更新!"));
  EXPECT_EQ(slurp(inst_ + "Update.ini"), served_ini_);
  EXPECT_EQ(slurp(inst_ + "notes.txt"), slurp(srv_ + "notes.txt"));
  EXPECT_EQ(restarted_with(), "[UUPDATE]");
  EXPECT_FALSE(temp_kept());
  for (auto& l : server_->lines()) EXPECT_EQ(l.find("readme"), std::string::npos) << l;
}

TEST_F(Flow, WithoutAnInstalledListEveryItemIsSelected) {
  start_server();
  serve({{"a.txt", "a.txt", "A"}, {"b.txt", "b.txt", "B"}}, 0, "KWTR.exe", "");
  installed({}, false);
  Outcome r = through_patchel2(Then(Then(kToDownload, {"text 1012 升级成功!", "text 1004 2/2", "hidden 1008", "hidden 1003",
                                                       "shot updater_no_notes"}),
                                    kOpenClient),
                               "nolist");
  EXPECT_EQ(slurp(inst_ + "a.txt"), "A");
  EXPECT_EQ(slurp(inst_ + "b.txt"), "B");
  EXPECT_EQ(restarted_with(), "[UUPDATE]");
}

TEST_F(Flow, AnEmptyNewListIsNothingToUpgrade) {
  settings("");  // the peer cannot sign empty data
  start_server({}, false, false);
  serve({});
  write(srv_ + "UpdateFiles.xml", "");
  installed(OldFiles(client_));
  Outcome r = through_patchel2(Then(Then(kToDownload, {"text 1012 没有文件可更新!"}), kOpenClient), "emptylist");
  EXPECT_EQ(restarted_with(), "[UUPDATE]");
  EXPECT_FALSE(temp_kept());
}

TEST_F(Flow, FilesAlreadyDownloadedAreCheckedFirst) {
  start_server();
  serve({{"good.txt", "good.txt", "good"}, {"stale.txt", "stale.txt", "fresh"}});
  installed({});
  temp_update();
  write(inst_ + "TempUpdate/Download/good.txt", "good");
  write(inst_ + "TempUpdate/Download/stale.txt", "stale");
  Outcome r = updater(Then(Then(kToDownload, {"text 1012 升级成功!", "text 1004 2/2"}), kOpenClient), "predownloaded");
  EXPECT_EQ(slurp(inst_ + "good.txt"), "good");
  EXPECT_EQ(slurp(inst_ + "stale.txt"), "fresh");
  EXPECT_TRUE(server_->lines_with("GET /good.txt").empty());
  EXPECT_EQ(server_->lines_with("GET /stale.txt").size(), 1u);
  EXPECT_TRUE(r.logs("校验失败[" + GetFileDigestText((srv_ + "stale.txt").c_str()) + "] 重新下载"));
}

TEST_F(Flow, ThreeFailedDownloadsRetriedThenTheFourthSucceeds) {
  start_server({"--fail", "readme.txt:3"});
  serve({{"a.txt", "a.txt", "A"}, {"readme.txt", "readme.txt", "new readme\r\n"}});
  installed({});
  std::vector<std::string> s = kToDownload;
  for (int i = 1; i <= 3; ++i) {
    s.push_back("count 1012 " + std::to_string(i) + " 下载失败, 请重试!");
    s.push_back("shown 1009");
    if (i == 1) s.push_back("shot updater_retry");
    s.push_back("click 1009");
  }
  Outcome r = through_patchel2(Then(Then(s, {"text 1012 升级成功!"}), kOpenClient), "retry");
  EXPECT_EQ(server_->lines_with("GET /readme.txt").size(), 4u);
  EXPECT_EQ(slurp(inst_ + "readme.txt"), "new readme\r\n");
  EXPECT_TRUE(r.logs("[    失败] 下载文件失败:6,22,"));
  EXPECT_TRUE(r.logs("[    失败] 下载失败"));
  EXPECT_EQ(restarted_with(), "[UUPDATE]");
}

TEST_F(Flow, AFreshFileFailingItsCheckEndsTheUpdate) {
  start_server({"--corrupt", "readme.txt"});
  serve({{"a.txt", "a.txt", "A"}, {"readme.txt", "readme.txt", "new readme\r\n"}});
  installed(OldFiles(client_));
  Outcome r = through_patchel2(Then(Then(kToDownload, {"text 1012 文件校验失败!", "text 1012 升级失败!", "shown 1010",
                                                       "hidden 1009", "shot updater_check_failed"}),
                                    Then(kOpenClient, kNotUpgraded)),
                               "checkfail");
  EXPECT_EQ(slurp(inst_ + "readme.txt"), "old readme\r\n");
  EXPECT_FALSE(fs::exists(inst_ + "a.txt"));
  EXPECT_TRUE(r.logs("[    失败] 文件 "));
  EXPECT_EQ(restarted_with(), "[UUPDATE]");
  EXPECT_TRUE(temp_kept());
}

TEST_F(Flow, RefusingToCloseTheClientTouchesNothing) {
  start_server();
  serve(NewFiles(client_));
  installed(OldFiles(client_));
  pid_t client = start_client();
  Outcome r = through_patchel2(Then(Then(kToDownload, {"box 需要关闭客户端程序才能完成升级！", "click 7", "window 程序更新",
                                                       "text 1012 用户取消升级!"}),
                                    kOpenClient),
                               "refused");
  EXPECT_TRUE(Alive(client));
  EXPECT_EQ(restarted_with(), "");  // brought forward, not started again
  EXPECT_EQ(slurp(inst_ + "readme.txt"), "old readme\r\n");
  EXPECT_EQ(slurp(inst_ + "KWTR"), client_);
  EXPECT_TRUE(temp_kept());
  EXPECT_FALSE(r.logs("正在终止进程"));
}

TEST_F(Flow, TwoRunningClientsEndedAfterOneQuestion) {
  start_server();
  serve({{"a.txt", "a.txt", "A"}});
  installed({});
  pid_t c1 = start_client(), c2 = start_client();
  Outcome r = through_patchel2(Then(Then(kToDownload, {"box 需要关闭客户端程序才能完成升级！", "click 6", "window 程序更新",
                                                       "text 1012 升级成功!"}),
                                    kOpenClient),
                               "twoclients");
  EXPECT_EQ(wait_exit(c1), -SIGKILL);
  EXPECT_EQ(wait_exit(c2), -SIGKILL);
  clients_.clear();
  size_t n = 0;
  for (size_t at = r.log.find("正在终止进程"); at != std::string::npos; at = r.log.find("正在终止进程", at + 1)) ++n;
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(restarted_with(), "[UUPDATE]");
}

// A failure part-way through leaves every installed file as it was: the blocker is a
// folder where the replacement must put a file (permissions do not bind the superuser).
class FlowRollback : public Flow {
 protected:
  void check(const std::string& blocker, const std::vector<std::string>& failure, const std::string& logLine) {
    start_server();
    serve(NewFiles(client_));
    installed(OldFiles(client_));
    fs::create_directories(inst_ + blocker);
    std::map<std::string, std::string> before;
    for (auto& e : fs::recursive_directory_iterator(inst_))
      if (e.is_regular_file() && e.path().string().find("TempUpdate") == std::string::npos &&
          e.path().filename() != "Update.log" && e.path().filename() != "Patchel1" && e.path().filename() != "Patchel2")
        before[e.path().string()] = slurp(e.path().string());
    Outcome r = through_patchel2(
        Then(Then(Then(kToDownload, failure), {"window 程序更新", "text 1012 升级失败!", "shot updater_rollback"}),
             Then(kOpenClient, kNotUpgraded)),
        "rollback");
    for (auto& [path, content] : before) EXPECT_EQ(slurp(path), content) << path;
    EXPECT_FALSE(fs::exists(inst_ + reinterpret_cast<const char*>(u8"data/新建/说明.txt")));
    EXPECT_TRUE(fs::is_directory(inst_ + blocker));
    EXPECT_TRUE(r.logs(logLine)) << r.log;
    EXPECT_EQ(restarted_with(), "[UUPDATE]");
    EXPECT_TRUE(temp_kept());
  }
};

TEST_F(FlowRollback, OnTheThirdOfFiveFiles) {
  check("bin/libZYExtra.so", {"box 替换文件失败! 可能是当前系统用户没有权限", "caption", "click 1"}, "替换文件 ");
}

TEST_F(FlowRollback, OnTheUpdateInformation) {
  check("Update.ini.upd~", {"text 1012 替换升级信息文件失败!"}, "Update.ini 失败! 错误码 ");
}

TEST_F(Flow, AMandatoryUpgradeStartsOnTheDownloadPageAndRefusesToClose) {
  start_server({"--stall", "readme.txt"});
  serve({{"a.txt", "a.txt", "A"}}, 1);
  installed({});
  pid_t client = start_client();
  Outcome r = through_patchel2(
      Then({"window 程序更新", "shown 1012", "close", "box 客户端程序必须要升级才能正常使用!", "caption",
            "shot updater_mandatory_refused", "click 1", "box 需要关闭客户端程序才能完成升级！", "read 6", "read 7",
            "click 6", "window 程序更新", "text 1012 升级成功!"},
           kOpenClient),
      "mandatory");
  EXPECT_EQ(r.starting("CAPTION"), "CAPTION 提示");
  EXPECT_EQ(r.starting("READ 7"), "READ 7 1 0 80 暂不升级");
  EXPECT_EQ(r.starting("READ 6"), "READ 6 1 1 80 升级");
  EXPECT_EQ(wait_exit(client), -SIGKILL);
  EXPECT_EQ(slurp(inst_ + "a.txt"), "A");
  EXPECT_EQ(restarted_with(), "[UUPDATE]");
}

TEST_F(Flow, AListNamingAFileOutsideIsRefusedBeforeAnyDownload) {
  start_server();
  serve({{"..\\evil.txt", "evil.txt", "evil"}, {"a.txt", "a.txt", "A"}});
  installed({});
  Outcome r = through_patchel2(
      Then(Then(kToDownload, {"text 1012 读取失败!", "shown 1010"}), Then(kOpenClient, {"box 升级失败!", "click 1"})),
      "traversal");
  EXPECT_TRUE(r.logs("初始化获取更新文件列表失败!"));
  EXPECT_TRUE(server_->lines_with("GET /evil.txt").empty());
  EXPECT_TRUE(server_->lines_with("GET /a.txt").empty());
  EXPECT_FALSE(fs::exists(root_ + "evil.txt"));
  EXPECT_FALSE(fs::exists(inst_ + "a.txt"));
  EXPECT_EQ(restarted_with(), "[]");  // the result stayed "not finished"
}

TEST_F(Flow, WithoutAKeyTheMd5TextsAloneApply) {
  settings("");
  start_server({}, false);
  serve({{"a.txt", "a.txt", "A"}});
  installed({});
  Outcome r = through_patchel2(Then(Then(kToDownload, {"text 1012 升级成功!"}), kOpenClient), "nokey");
  EXPECT_EQ(slurp(inst_ + "a.txt"), "A");
  EXPECT_TRUE(server_->lines_with(".sig").empty());
  const std::string warning = "[    异常] 未设置更新公钥";  // once per update
  size_t warn = r.log.find(warning);
  ASSERT_NE(warn, std::string::npos) << r.log;
  EXPECT_EQ(r.log.find(warning, warn + warning.size()), std::string::npos);
}

TEST_F(Flow, WithTheKeyAMissingOrWrongSignatureStopsTheUpdate) {
  // missing: an important file failed, no window
  start_server({}, false);
  serve({{"a.txt", "a.txt", "A"}});
  installed({});
  Outcome missing = through_patchel2({}, "nosig");
  EXPECT_TRUE(missing.logs("下载文件 " + base() + "UpdateFiles.xml.sig 到 "));
  EXPECT_TRUE(missing.logs("下载重要文件失败，Patchel1.exe 退出!"));
  EXPECT_TRUE(server_->lines_with("GET /a.txt").empty());
  // wrong: the list as served differs from what was signed; the page refuses it
  server_.reset();
  start_server({"--corrupt", "UpdateFiles.xml"});
  serve({{"a.txt", "a.txt", "A"}});
  installed({});
  Outcome wrong = through_patchel2(
      Then(Then(kToDownload, {"text 1012 读取失败!"}), Then(kOpenClient, {"box 升级失败!", "click 1"})), "badsig");
  EXPECT_TRUE(wrong.logs("拒绝更新!"));
  EXPECT_TRUE(server_->lines_with("GET /a.txt").empty());
  EXPECT_FALSE(fs::exists(inst_ + "a.txt"));
}

TEST_F(Flow, AnAppNameThatIsNotAFileNameEndsAndStartsNothing) {
  for (const char* app : {"..\\KWTR.exe", "/bin/sh"}) {
    SCOPED_TRACE(app);
    server_.reset();
    start_server();
    serve({{"a.txt", "a.txt", "A"}}, 0, app);
    installed({});
    fs::remove(inst_ + "client_args.txt");
    clients_.clear();
    pid_t client = start_client();
    Outcome r = through_patchel2(Then(Then(kToDownload, {"text 1012 升级成功!"}), kOpenClient),
                                 "appname");
    EXPECT_TRUE(Alive(client));
    EXPECT_EQ(restarted_with(), "");
    EXPECT_TRUE(r.logs(std::string("[    异常] 客户端程序名 ") + app)) << r.log;
    EXPECT_FALSE(r.logs("正在终止进程"));
    kill(client, SIGKILL);
    waitpid(client, nullptr, 0);
  }
}

TEST_F(Flow, ArgumentsOtherThanUpdateEndWithoutWindowOrLog) {
  start_server();
  serve({{"a.txt", "a.txt", "A"}});
  installed({});
  temp_update();
  for (std::vector<std::string> args : {std::vector<std::string>{}, {""}, {"UPDATE", "x"}, {"UPDATEx"}}) {
    Outcome r = updater({"window 程序更新"}, "args", args);
    EXPECT_FALSE(fs::exists(inst_ + "Update.log"));
    EXPECT_TRUE(r.has("EXIT"));
  }
  Outcome lower = updater(Then(Then(kToDownload, {"text 1012 升级成功!"}), kOpenClient), "lower", {"update"});
  EXPECT_TRUE(lower.logs("Patchel1.exe 启动!"));
}

TEST_F(Flow, OneUpdaterPerFolder) {
  start_server();
  serve({{"a.txt", "a.txt", "A"}});
  installed({});
  temp_update();
  // the first stays on its new-version page
  pid_t first = spawn(inst_ + "Patchel1", {"UPDATE"}, driver_env("first", {"window 程序更新", "say SHOWN"}));
  std::string firstOut = outs_.back();
  for (int i = 0; i < kRunMs / 20 && lines(firstOut).size() < 2; ++i) Sleep20();
  ASSERT_EQ(lines(firstOut).size(), 2u);
  Outcome second = updater({"window 程序更新"}, "second");
  EXPECT_TRUE(second.has("EXIT"));
  size_t started = 0;
  std::string log = slurp(inst_ + "Update.log");
  for (size_t at = log.find("Patchel1.exe 启动!"); at != std::string::npos; at = log.find("Patchel1.exe 启动!", at + 1))
    ++started;
  EXPECT_EQ(started, 1u);
  // another folder runs beside it
  std::string other = root_ + "other/";
  fs::create_directories(other + "TempUpdate/Download");
  fs::copy_file(inst_ + "Patchel1", other + "Patchel1");
  fs::copy_file(inst_ + "Patchel1.ini", other + "Patchel1.ini");
  fs::copy_file(inst_ + "Update.ini", other + "Update.ini");
  fs::copy_file(inst_ + "TempUpdate/Update.ini", other + "TempUpdate/Update.ini");
  pid_t beside =
      spawn(other + "Patchel1", {"UPDATE"}, driver_env("beside", Then({"window 程序更新", "click 1004"}, kNotUpgraded)));
  Outcome b = finish(outs_.back());
  wait_exit(beside);
  EXPECT_NE(slurp(other + "Update.log").find("Patchel1.exe 启动!"), std::string::npos);
  EXPECT_TRUE(Alive(first));
  kill(first, SIGKILL);
  wait_exit(first);
}

TEST_F(Flow, ACrashLeavesADumpInTheCurrentFolder) {
  start_server();
  serve({{"a.txt", "a.txt", "A"}});
  installed({});
  temp_update();
  std::string cwd = root_ + "cwd/";
  fs::create_directories(cwd);
  pid_t p = spawn(inst_ + "Patchel1", {"UPDATE"}, driver_env("crash", {"window 程序更新", "say SHOWN"}), cwd);
  std::string out = outs_.back();
  for (int i = 0; i < kRunMs / 20 && lines(out).size() < 2; ++i) Sleep20();
  ASSERT_EQ(lines(out).size(), 2u);
  kill(p, SIGSEGV);
  int code = wait_exit(p);
  EXPECT_NE(code, 0);
  std::string dump = slurp(cwd + "dumpfile.dmp");
  EXPECT_FALSE(dump.empty());
  EXPECT_FALSE(fs::exists(inst_ + "dumpfile.dmp"));
}

TEST_F(Flow, ClosingDuringAStalledDownloadEndsTheWorkerFirst) {
  start_server({"--stall", "big.bin"});
  serve({{"a.txt", "a.txt", "A"}, {"big.bin", "big.bin", std::string(200000, 'x')}});
  installed({});
  Outcome r = through_patchel2(Then(Then(kToDownload, {"text 1012 下载: big.bin", "close"}), kNotUpgraded), "stall");
  EXPECT_TRUE(server_->wait_line("GET /big.bin", updtest::kPeerLineMs) != "");
  EXPECT_EQ(restarted_with(), "[UUPDATE]");
  EXPECT_FALSE(fs::exists(inst_ + "a.txt"));
  EXPECT_FALSE(fs::exists(inst_ + "big.bin"));
  EXPECT_TRUE(r.logs("Patchel1.exe 退出!"));
  EXPECT_TRUE(temp_kept());
}

TEST_F(Flow, AnInterruptedReplacementIsUndoneAtTheNextStart) {
  start_server();
  serve({{"a.txt", "a.txt", "A"}});
  installed({{"readme.txt", "readme.txt", "old readme\r\n"}});
  temp_update();
  // a replacement that ended after its second step: readme.txt half replaced, n.txt new
  write(inst_ + "TempUpdate/Backup/journal", "B readme.txt\nN n.txt\n");
  write(inst_ + "TempUpdate/Backup/readme.txt", "old readme\r\n");
  write(inst_ + "readme.txt", "new readme\r\n");
  write(inst_ + "n.txt", "new");
  Outcome r = updater(Then({"window 程序更新", "click 1004"}, kNotUpgraded), "journal");
  EXPECT_EQ(slurp(inst_ + "readme.txt"), "old readme\r\n");
  EXPECT_FALSE(fs::exists(inst_ + "n.txt"));
  EXPECT_FALSE(fs::exists(inst_ + "TempUpdate/Backup"));
  size_t undo = r.log.find("[    异常] 上次替换文件未完成"), start = r.log.find("Patchel1.exe 启动!");
  ASSERT_NE(undo, std::string::npos);
  EXPECT_LT(start, undo);
  EXPECT_LT(undo, r.log.find("下载文件 "));
}

// Under X11 the host comes to the front when it opens.
TEST_F(Flow, UnderX11TheHostIsInFront) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string fd = std::to_string(fds[1]);
  std::vector<std::string> a = {"Xvfb", "-displayfd", fd, "-screen", "0", "1280x800x24", "-nolisten", "tcp"};
  std::vector<char*> argv;
  for (auto& x : a) argv.push_back(x.data());
  argv.push_back(nullptr);
  pid_t xvfb = 0;
  if (posix_spawnp(&xvfb, "Xvfb", nullptr, nullptr, argv.data(), environ) != 0) GTEST_SKIP() << "no Xvfb";
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  ASSERT_FALSE(number.empty());
  std::string display = ":" + number;

  start_server();
  serve({{"a.txt", "a.txt", "A"}});
  installed({});
  std::vector<std::string> env = driver_env("x11", Then({"window 程序更新", "foreground", "say SHOWN", "file " + root_ + "go",
                                                         "click 1004"},
                                                        kNotUpgraded));
  env.erase(std::remove(env.begin(), env.end(), std::string("ZY_HEADLESS=1")), env.end());
  env.push_back("DISPLAY=" + display);
  std::string out = outs_.back();
  unsetenv("ZY_HEADLESS");  // the updater picks the X11 display
  pid_t p2 = spawn(inst_ + "Patchel2", {"UPDATE"}, env);
  setenv("ZY_HEADLESS", "1", 1);
  EXPECT_EQ(wait_exit(p2), 0);
  for (int i = 0; i < kRunMs / 20 && lines(out).size() < 3; ++i) Sleep20();
  std::string focus = root_ + "focus.txt";
  const std::string want = std::string(reinterpret_cast<const char*>(u8"程序更新")) + "\n";
  // the X server takes the focus request asynchronously: ask until it answers (or the deadline)
  for (int i = 0; i < kRunMs / 20; ++i) {
    updtest::run("DISPLAY=" + display + " xdotool getwindowfocus getwindowname > '" + focus + "' 2>/dev/null");
    if (slurp(focus) == want) break;
    Sleep20();
  }
  write(root_ + "go", "");
  Outcome r = finish(out);
  EXPECT_EQ(r.starting("FOREGROUND"), "FOREGROUND 程序更新");
  EXPECT_EQ(slurp(focus), want);
  EXPECT_EQ(restarted_with(), "[UUPDATE]");
  stop_started();
  kill(xvfb, SIGTERM);
  waitpid(xvfb, nullptr, 0);
}

TEST_F(Flow, ThroughAProxyTheLogLineHoldsNoPassword) {
  zytest::Peer proxy("proxy_http.py", {"--auth", "u1:p1secret"}, updtest::kPeerStartMs);
  start_server();
  serve({{"a.txt", "a.txt", "A"}});
  installed({});
  write(inst_ + "Proxy.ini", "[proxy]\r\nproxy=1\r\nproxytype=1\r\nip=127.0.0.1\r\nport=" +
                                 std::to_string(proxy.port()) + "\r\nusr=u1\r\npassword=p1secret\r\n");
  Outcome r = through_patchel2(Then(Then(kToDownload, {"text 1012 升级成功!"}), kOpenClient), "proxy");
  EXPECT_TRUE(r.logs("[    正常] 代理信息: [1][127.0.0.1:" + std::to_string(proxy.port()) + "][u1][]")) << r.log;
  EXPECT_FALSE(r.logs("p1secret"));
  EXPECT_FALSE(proxy.lines_with("AUTH ok u1").empty());
  EXPECT_EQ(slurp(inst_ + "a.txt"), "A");
}
