// A private setting folder with a query definition in QueryFrame.ini and the list's column file
// List\<name>.ini, for the list base and the query dialogs.
#pragma once
#include <plat/userheadless.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CcJSON.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "QueryModeMgr.h"
#include "ResultTable.h"
#include "SettingMgr.h"
#include "trade_fixture.h"

namespace zyquery {

using Strings = std::vector<std::string>;

// Handles messages until the condition holds or the seconds passed; the condition at the end.
inline bool PumpUntil(const std::function<bool()>& cond, int seconds = 60) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return cond();
    plat::headless::pump();
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return true;
}

// Captures the window to build/tests/shots/<name>.png for people to look at.
inline bool Shot(HWND hwnd, const std::string& name) {
  const std::string dir = std::string(ZY_TEST_BIN_DIR) + "/shots";
  mkdir(dir.c_str(), 0755);
  return plat::headless::capture_window(hwnd, dir + "/" + name + ".png");
}

// Every part followed by its separator, as the files write lists.
inline std::string Join(const Strings& parts, const char* sep) {
  std::string s;
  for (const std::string& p : parts) s += p + sep;
  return s;
}

// One query definition of QueryFrame.ini.
struct QueryDef {
  std::string name = "TestQuery";
  std::vector<Strings> inputs;  // five cells each, label and input in pairs
  Strings ids, titles, aligns, formats;
  std::string Text() const {
    Strings elements;
    for (const Strings& e : inputs) elements.push_back(Join(e, RESULT_SEP_LEVEL3));
    return Join({Join({name, name, "", "", ""}, RESULT_SEP_LEVEL2), Join(elements, RESULT_SEP_LEVEL2),
                 Join(ids, RESULT_SEP_LEVEL2), Join(titles, RESULT_SEP_LEVEL2), Join({"", ""}, RESULT_SEP_LEVEL2),
                 Join(aligns, RESULT_SEP_LEVEL2), Join(formats, RESULT_SEP_LEVEL2)},
                RESULT_SEP_LEVEL1);
  }
};

// The trade main window's stand-in: records list_column_setting.
class MainWnd : public CWnd {
 public:
  std::vector<WPARAM> settings;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == global_msg::list_column_setting) settings.push_back(wParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// A member of the request's body as text; "?" when the body is no JSON, "<none>" when absent.
inline std::string Member(const zytrade::Record& r, const char* name) {
  ZYNS::CcJSON doc;
  if (!doc.Parse(r.json.c_str())) return "?";
  ZYNS::CcJSONNode n(doc.FindItem(name));
  return n.IsNull() ? "<none>" : n.GetStringEx("");
}

// The peer's requests after the first `seen` of them, once at least `expected` more have arrived
// (a request's record comes before its answer, so every earlier one is there by then); seen is
// moved past them.
inline std::vector<zytrade::Record> NewRecords(zytest::Peer& peer, size_t& seen, size_t expected) {
  peer.wait_count("REC ", seen + expected);
  auto all = zytrade::Records(peer);
  std::vector<zytrade::Record> out(all.begin() + static_cast<long>(seen), all.end());
  seen = all.size();
  return out;
}

class QueryFolder : public zytrade::TradeFolder {
 protected:
  void SetUp() override {
    TradeFolder::SetUp();
    Configure("");
    global_func::RegisterGlobalMsg();
    std::filesystem::create_directories(dir / "Setting" / "List");  // as an installation has it
  }
  void TearDown() override {
    CQueryModeMgr::GetInstance().Clear();
    TradeFolder::TearDown();
  }
  // QueryFrame.ini with these definitions, read again.
  void WriteDefs(const std::vector<QueryDef>& defs) {
    Strings texts;
    for (const QueryDef& d : defs) texts.push_back(d.Text());
    WriteFile("Setting/QueryFrame.ini", "[info]\r\nquery_list_table=" + Join(texts, RESULT_SEP_LEVEL0) + "\r\n");
    ASSERT_TRUE(CQueryModeMgr::GetInstance().Init());
  }
  // The list's column file, section Info with these lines.
  void WriteColumnFile(const std::string& list, const std::string& lines) {
    WriteFile("Setting/List/" + list + ".ini", "[Info]\r\n" + lines);
  }
  std::string ColumnFilePath(const std::string& list) { return gSettingMgr.GetListCfgFile(list); }
};

}  // namespace zyquery
