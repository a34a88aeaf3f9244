// The built program from a test copy of the program folder against the news, trading (HTTPS
// with its test CA) and push peers, their ports written into the copy's configuration, under
// the headless display, driven from inside by the preloaded news driver (online_driver.cpp):
// login, the news tab, the first category's list and articles, the end of the list, the
// personal information popup.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "peer.h"
#include "start_fixture.h"

namespace {

using namespace app_test;

class NewsOnline : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = zytest::make_temp_dir("app_news_online");
    const fs::path dist(ZY_DIST_DIR);
    for (const auto& e : fs::directory_iterator(dist))
      if (e.path().extension() == ".so") fs::create_symlink(e.path(), dir / e.path().filename());
    fs::copy(dist / "Setting", dir / "Setting", fs::copy_options::recursive);
    fs::copy(dist / "Res", dir / "Res", fs::copy_options::recursive);
    for (const char* f : {"KWTR", "Patchel2", "Patchel1", "Patchel1.ini", "Dumpora", "Update.ini"})
      fs::copy_file(dist / f, dir / f);
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "Cert");
  }
  void TearDown() override { zytest::remove_temp_dir(dir); }
  static std::vector<std::string> Lines(const fs::path& p) {
    std::vector<std::string> r;
    std::ifstream in(p, std::ios::binary);
    for (std::string l; std::getline(in, l);) r.push_back(l);
    return r;
  }
  static void Replace(const fs::path& file, const std::string& pattern, const std::string& with) {
    const std::string text = Slurp(file);
    const std::string done = std::regex_replace(text, std::regex(pattern), with);
    ASSERT_NE(done, text) << pattern;
    WriteFile(file, done);
  }
  fs::path dir;
};

// The value of "key": N in a record line, -1 without it.
int Number(const std::string& line, const std::string& key) {
  std::smatch m;
  if (!std::regex_search(line, m, std::regex("\"" + key + "\": *\"?([0-9]+)"))) return -1;
  return std::stoi(m[1]);
}

TEST_F(NewsOnline, NewsTabAndPersonalInformationAgainstThePeers) {
  zytest::Peer trade("trade_server.py", {"--tls", "--dir", (dir / "Cert").string()});
  zytest::Peer push("push_server.py", {});
  zytest::Peer news("news_server.py", {"--total", "8", "--per-page", "6", "--times", "0"});
  ASSERT_TRUE(fs::exists(dir / "Cert" / "ca.pem"));
  const fs::path config = dir / "Setting" / "config.ini";
  Replace(config, "trade_svr=[^\r\n]*", "trade_svr=https://127.0.0.1:" + std::to_string(trade.port()) + "/");
  Replace(config, "broadcast_svr=[^\r\n]*", "broadcast_svr=127.0.0.1:" + std::to_string(push.port()));
  Replace(config, "ca_file=[^\r\n]*", "ca_file=Cert\\\\ca.pem");
  Replace(dir / "Setting" / "frame.cfg", "127\\.0\\.0\\.1:19130", "127.0.0.1:" + std::to_string(news.port()));

  const fs::path out = dir / "news.driver";
  const std::string shots = std::string(ZY_TEST_BIN_DIR) + "/shots";
  fs::create_directories(shots);
  Child child(dir / "KWTR", {}, dir / "news.out",
              {"LD_PRELOAD=" + std::string(ZY_TEST_BIN_DIR) + "/libapp_news_driver.so", "ZY_NEWS_OUT=" + out.string(),
               "ZY_NEWS_SHOTS=" + shots, "ZY_NEWS_DEADLINE_MS=150000", "ZY_HEADLESS=1",
               "HOME=" + (dir / "home").string(), "XDG_CONFIG_HOME=" + (dir / "home" / ".config").string()});
  const ChildResult result = child.Wait(std::chrono::seconds(420));
  const std::vector<std::string> driver = Lines(out);
  std::string all;
  for (const auto& l : driver) all += l + "\n";
  SCOPED_TRACE(all + "--- program output:\n" + result.out);
  auto has = [&](const std::string& line) { return std::find(driver.begin(), driver.end(), line) != driver.end(); };
  auto with = [&](const std::string& head) {
    std::vector<std::string> r;
    for (const auto& l : driver)
      if (l.rfind(head, 0) == 0) r.push_back(l.substr(head.size()));
    return r;
  };
  std::string peers;
  for (const auto& l : trade.lines()) peers += l.substr(0, 300) + "\n";
  for (const auto& l : news.lines()) peers += l.substr(0, 300) + "\n";
  ASSERT_TRUE(has("DONE")) << peers;
  EXPECT_TRUE(has("EXIT"));
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.exit_code, 0);

  // one tab page per category of frame entry 13
  std::vector<std::string> pageNames = with("PAGE "), categories{"要闻", "市场", "公告"};
  std::sort(pageNames.begin(), pageNames.end());
  std::sort(categories.begin(), categories.end());
  EXPECT_EQ(pageNames, categories);
  // the first load: pages 1, 2, ... of the first category with the list's row count
  std::vector<int> pages, counts;
  int contents = 0;
  for (const auto& l : news.lines()) {
    if (l.find("/news/headline/list\"") != std::string::npos) {
      pages.push_back(Number(l, "page"));
      counts.push_back(Number(l, "count"));
    }
    contents += l.find("/news/headline/content\"") != std::string::npos;
    EXPECT_EQ(l.find("/news/market/"), std::string::npos) << l;  // pages not shown load nothing
  }
  EXPECT_EQ(pages, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  ASSERT_FALSE(counts.empty());
  for (int c : counts) EXPECT_EQ(c, counts[0]);
  EXPECT_GT(counts[0], 6);
  // the titles with their times, the first selected and its file written
  const std::vector<std::string> items = with("ITEM ");
  ASSERT_FALSE(items.empty());
  EXPECT_NE(items[0].find("|08:00|selected"), std::string::npos) << items[0];
  for (size_t i = 1; i < items.size(); ++i) EXPECT_EQ(items[i].find("|selected"), std::string::npos) << items[i];
  const std::vector<std::string> files = with("FILE ");
  ASSERT_GE(files.size(), 2u);
  // the second article requested once, the first shown again from its file: two contents
  std::string contentLines;
  for (const auto& l : news.lines())
    if (l.find("/content\"") != std::string::npos) contentLines += l.substr(0, 200) + "\n";
  EXPECT_EQ(contents, 2) << contentLines;
  EXPECT_TRUE(has("SELECTED 1"));
  EXPECT_TRUE(has("SELECTED 2"));  // the second selected again, without a third request
  EXPECT_EQ(files[0].rfind("h0100_", 0), 0u) << files[0];  // <id>_<title>.html
  // the end of the last page: the box, every article listed
  const std::vector<std::string> boxes = with("BOX ");
  ASSERT_EQ(boxes.size(), 1u);
  // (the first load filled the list before the last page; the wheel loaded the rest)
  const std::vector<std::string> rows = with("ROWS ");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_LT(std::stoi(rows[0]), 48);
  EXPECT_GE(std::stoi(rows[0]), counts[0]);
  EXPECT_EQ(rows[1], "48");
  // the personal information: the demo account's values, masked, from the trading peer's 201202
  const std::vector<std::string> panel = with("PANEL ");
  auto shown = [&](const std::string& t) { return std::find(panel.begin(), panel.end(), t) != panel.end(); };
  EXPECT_TRUE(shown("张*")) << all;
  EXPECT_TRUE(shown("0100000001"));
  EXPECT_TRUE(shown("138****5678"));
  EXPECT_TRUE(has("PANEL GONE"));        // leaving the tab hides the popup and destroys the panel
  int queries = 0;
  for (const auto& l : trade.lines()) queries += l.find("201202") != std::string::npos;
  EXPECT_GE(queries, 1);
}

}  // namespace
