// End to end: the client against every peer of the main job on port 0, from a copy of the
// program folder whose shipped configuration differs only in the ports, with a fresh home
// folder; the driver program runs the application object in-process there.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include "peer.h"
#include "start_fixture.h"
#include "zy_dirs.h"

namespace {

namespace fs = std::filesystem;

using app_test::Slurp;
using app_test::WriteFile;
// Every whole occurrence of a port number replaced (the files are GBK; the digits are ASCII).
void Port(const fs::path& file, int from, int to) {
  WriteFile(file, std::regex_replace(Slurp(file), std::regex("\\b" + std::to_string(from) + "\\b"), std::to_string(to)));
}

// A private Xvfb (it picks a free display number), stopped with the object.
struct Xvfb {
  pid_t pid = -1;
  std::string display;
  Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 3);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> a{"Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& x : a) argv.push_back(x.data());
    argv.push_back(nullptr);
    const bool started = posix_spawnp(&pid, "Xvfb", &fa, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    if (!started) pid = -1;
    std::string num;
    char c;
    pollfd p{fds[0], POLLIN, 0};
    while (started && poll(&p, 1, 60000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') num += c;
    close(fds[0]);
    if (!num.empty()) display = ":" + num;
  }
  ~Xvfb() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = zytest::make_temp_dir("zy_e2e");
    prog = dir / "KWTR";
    home = dir / "home";
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all);
    fs::create_directories(prog / "Cert");
    const fs::path dist = zytest::build_dist_dir();
    for (auto& e : fs::directory_iterator(dist)) {
      const std::string name = e.path().filename().string();
      if (name == "Setting" || name == "Res" || name == "tools")
        fs::copy(e.path(), prog / name, fs::copy_options::recursive);
      else if (name.size() > 4 && name.compare(name.size() - 4, 4, ".ini") == 0)
        fs::copy(e.path(), prog / name);
      else if (e.is_regular_file())
        fs::create_symlink(e.path(), prog / name);
    }
    fs::copy(fs::path(zytest::build_test_bin_dir()) / "app_e2e_driver", prog / "app_e2e_driver");
    fs::create_directories(shots = fs::path(zytest::build_test_bin_dir()) / "shots");
  }
  void TearDown() override { zytest::remove_temp_dir(dir); }
  void StartPeers() {
    quote1 = std::make_unique<zytest::Peer>("quote_server.py");
    quote2 = std::make_unique<zytest::Peer>("quote_server.py");
    exchange = std::make_unique<zytest::Peer>(
        "exchange_sim.py", std::vector<std::string>{"--tls", "--dir", (prog / "Cert").string()});
    ASSERT_FALSE(exchange->wait_line("READY").empty());  // the push port's
    push_port = std::atoi(exchange->wait_line("READY").c_str() + 6);
    bulletins = std::make_unique<zytest::Peer>("bulletin_server.py", std::vector<std::string>{"--new-after", "1000"});
    const fs::path s = prog / "Setting";
    Port(s / "quote_server.xml", 18601, quote1->port());
    Port(s / "quote_server.xml", 18602, quote2->port());
    Port(s / "config.ini", 18443, exchange->port());
    Port(s / "config.ini", 18444, push_port);
    Port(s / "Other.xml", 15300, bulletins->port());
  }
  // The driver in the program folder; its output lines.
  // display: the X server of the X11 backend, or empty for the headless display.
  std::string Drive(const std::vector<std::string>& extra, const std::string& display = "") {
    std::vector<std::string> args{shots.string(), "0100000001", "demo1234"};
    args.insert(args.end(), extra.begin(), extra.end());
    const char* saved_display = getenv("DISPLAY");
    const char* saved_headless = getenv("ZY_HEADLESS");
    const std::string keep_display = saved_display ? saved_display : "", keep_headless = saved_headless ? saved_headless : "";
    if (display.empty()) {
      setenv("ZY_HEADLESS", "1", 1);
    } else {
      unsetenv("ZY_HEADLESS");
      setenv("DISPLAY", display.c_str(), 1);
    }
    app_test::Child child(prog / "app_e2e_driver", args, dir / "driver.out",
                          {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
                           "XDG_RUNTIME_DIR=" + (home / "run").string()});
    saved_display ? setenv("DISPLAY", keep_display.c_str(), 1) : unsetenv("DISPLAY");
    saved_headless ? setenv("ZY_HEADLESS", keep_headless.c_str(), 1) : unsetenv("ZY_HEADLESS");
    const app_test::ChildResult r = child.Wait(std::chrono::seconds(110));
    EXPECT_TRUE(r.ended) << r.out;
    EXPECT_EQ(r.exit_code, 0) << r.out;
    return r.out;
  }
  fs::path dir, prog, home, shots;
  std::unique_ptr<zytest::Peer> quote1, quote2, exchange, bulletins;
  int push_port = 0;
};

bool Has(const std::string& out, const std::string& line) { return out.find(line) != std::string::npos; }

TEST_F(EndToEnd, HeadlessLoginMainWindowAndCloseAgainstThePeers) {
  ASSERT_NO_FATAL_FAILURE(StartPeers());
  const std::string out = Drive({});
  EXPECT_TRUE(Has(out, "STEP login-window\n")) << out;
  EXPECT_TRUE(Has(out, "SHOT " + (shots / "e2e_login.png").string())) << out;
  EXPECT_TRUE(Has(out, "STEP main-window\n")) << out;
  EXPECT_TRUE(Has(out, "SHOT " + (shots / "e2e_main.png").string())) << out;
  EXPECT_TRUE(Has(out, "STEP close-question\n")) << out;
  EXPECT_TRUE(Has(out, "END\n")) << out;
  EXPECT_FALSE(exchange->wait_line("U80101").empty());  // the login reached the trading peer
}

TEST_F(EndToEnd, X11LoginMainWindowAndCloseAgainstThePeers) {
  Xvfb x;
  ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
  ASSERT_NO_FATAL_FAILURE(StartPeers());
  const std::string out = Drive({}, x.display);
  EXPECT_TRUE(Has(out, "SHOT " + (shots / "e2e_login_x11.png").string())) << out;
  EXPECT_TRUE(Has(out, "STEP main-window\n")) << out;
  EXPECT_TRUE(Has(out, "SHOT " + (shots / "e2e_main_x11.png").string())) << out;
  EXPECT_TRUE(Has(out, "STEP close-question\n")) << out;
  EXPECT_TRUE(Has(out, "END\n")) << out;
  EXPECT_FALSE(exchange->wait_line("U80101").empty());
}

// Timer 3 that the switch to the trade tab starts, with a read list that knows only bulletin 1:
// the question, Yes, the list of the unread ones, the first one's content, its row gone.
TEST_F(EndToEnd, HeadlessBulletinQuestionListAndContentAfterLogin) {
  ASSERT_NO_FATAL_FAILURE(StartPeers());
  WriteFile(prog / "Setting" / "readed_bulletin.ini", "[info]\r\nid=1\r\n");
  const std::string out = Drive({"bulletin"});
  EXPECT_TRUE(Has(out, "STEP main-window\n")) << out;
  EXPECT_TRUE(Has(out, "QUESTION 会员公告: ")) << out;
  // the three recent ones of the peer, and the one it publishes a second after starting when
  // the check came later
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex("LIST rows=([34]) mode=1\n"))) << out;
  EXPECT_TRUE(Has(out, "SHOT " + (shots / "e2e_bulletin_list.png").string())) << out;
  EXPECT_TRUE(Has(out, "STEP bulletin-content\n")) << out;
  EXPECT_TRUE(Has(out, "READ rows=" + std::to_string(std::stoi(m[1]) - 1) + "\n")) << out;
  EXPECT_TRUE(Has(out, "STEP close-question\n")) << out;
  EXPECT_TRUE(Has(out, "END\n")) << out;
  EXPECT_FALSE(bulletins->wait_line("topid=100510").empty());
  EXPECT_FALSE(bulletins->wait_line("topid=100511").empty());
  // the manager's destruction wrote the opened one to the read list
  EXPECT_NE(Slurp(prog / "Setting" / "readed_bulletin.ini").find("id=1,"), std::string::npos);
}

// The same on the X11 backend (the double click as two XTest clicks).
TEST_F(EndToEnd, X11BulletinQuestionListAndContentAfterLogin) {
  Xvfb x;
  ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
  ASSERT_NO_FATAL_FAILURE(StartPeers());
  WriteFile(prog / "Setting" / "readed_bulletin.ini", "[info]\r\nid=1\r\n");
  const std::string out = Drive({"bulletin"}, x.display);
  EXPECT_TRUE(Has(out, "STEP main-window\n")) << out;
  EXPECT_TRUE(Has(out, "QUESTION 会员公告: ")) << out;
  // the three recent ones of the peer, and the one it publishes a second after starting when
  // the check came later
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex("LIST rows=([34]) mode=1\n"))) << out;
  EXPECT_TRUE(Has(out, "SHOT " + (shots / "e2e_bulletin_list_x11.png").string())) << out;
  EXPECT_TRUE(Has(out, "STEP bulletin-content\n")) << out;
  EXPECT_TRUE(Has(out, "READ rows=" + std::to_string(std::stoi(m[1]) - 1) + "\n")) << out;
  EXPECT_TRUE(Has(out, "STEP close-question\n")) << out;
  EXPECT_TRUE(Has(out, "END\n")) << out;
  EXPECT_FALSE(bulletins->wait_line("topid=100510").empty());
  EXPECT_FALSE(bulletins->wait_line("topid=100511").empty());
  // the manager's destruction wrote the opened one to the read list
  EXPECT_NE(Slurp(prog / "Setting" / "readed_bulletin.ini").find("id=1,"), std::string::npos);
}

TEST_F(EndToEnd, OfflineLoginWithoutPeers) {
  const std::string out = Drive({"offline"});
  EXPECT_TRUE(Has(out, "STEP main-window\n")) << out;
  EXPECT_TRUE(Has(out, "STEP close-question\n")) << out;
  EXPECT_TRUE(Has(out, "END\n")) << out;
}

}  // namespace
