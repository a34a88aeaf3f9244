// The settings table: per case a user file, a page, what the user changes and how often the
// page saves, then the file's keys under their sections, the in-memory values and the
// broadcasts that arrived (posted, after the save returned).
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "OptionEntryFlowDlg.h"
#include "OptionQuotationDlg.h"
#include "OptionSystemDlg.h"
#include "OptionTipsAndFeedBackDlg.h"
#include "OptionTradeDlg.h"
#include "options_fixture.h"

// Checks what saving an option page leaves behind in the user file, in the settings manager and
// among the broadcasts. Cases builds a table whose run functions come from OnPage: open a page,
// set its notification id, let the case act as the user and save, close it. The Table test writes
// each case's user file and logs in on it before the run, then compares all three results. Two
// further tests cover a user file that cannot be written and the default of every key. The
// settings manager is shared, so each test loads its user file first.
CWinApp g_optionsApp;

namespace options_test {
namespace {

struct FileKey {
  // Fixture lookup ignores case, so System and system find the same sections.
  const char* section;
  const char* key;
  std::string value;  // "<none>": absent
};
struct Memory {
  const char* key;
  std::string value;  // an integer key's decimal text, or a text key's value
  // Chooses the getter for the comparison: GetSystemText when true, otherwise GetSystemInt turned
  // into decimal text.
  bool text = false;
};
// One row of the table. An empty memory or broadcasts list checks nothing of that kind; a
// broadcast that must not arrive needs an entry with count 0.
struct Case {
  const char* name;
  std::string user;  // lines of section system
  // Gets the running test as its fixture, so the action can use the same host window, receiver and
  // user file.
  std::function<void(OptionsFolder&)> run;
  std::vector<FileKey> file;
  std::vector<Memory> memory;
  std::vector<std::pair<UINT*, int>> broadcasts;  // message id (read when checked), count
};

// The table stores pointers to message ids, and a constant may have no address. These variables
// give the two option messages one, next to the ids held in global_msg.
UINT k2044 = WM_OPTION_DEFER_MODE_CHANGED;
UINT k2047 = WM_OPTION_ACTIVE_ORDER_CHANGED;

template <class Page>
std::function<void(OptionsFolder&)> OnPage(std::function<void(OptionsFolder&, Page&)> act, int notifyId = 0) {
  // The action is copied into the returned function, because the table is built first and its rows
  // run after Cases has returned.
  return [act, notifyId](OptionsFolder& f) {
    auto page = f.Open<Page>();
    // The id is set before the action, since it decides whether a changed flag is written and
    // broadcast. The default 0 stands for a page without one.
    page->SetNotifyId(notifyId);
    act(f, *page);
    f.Close(page);
  };
}

// The trade page writes these ten keys on every save. Only two vary between cases; the other eight
// are expected at their default 1, as the user files here do not hold them.
std::vector<FileKey> TenTradeFlags(const std::string& ask, const std::string& preorder) {
  return {{"system", "AskConfirm", ask},         {"system", "CancelOrderConfirm", "1"},
          {"system", "ModifyOrderConfirm", "1"}, {"system", "CovPosiConfirm", "1"},
          {"system", "PosiOFConfirm", "1"},      {"system", "ClickUpdateOrder", "1"},
          {"system", "DClickSendOrder", "1"},    {"system", "OppCovConfirm", "1"},
          {"system", "PreOrderConfirm", preorder}, {"system", "checkAskCreatePreorder", "1"}};
}

std::vector<Case> Cases() {
  using Trade = COptionTradeDlg;
  using Quote = COptionQuotationDlg;
  using Flow = COptionEntryFlowDlg;
  std::vector<Case> cases;

  // Built as a named value so that the two keys that must stay absent can be added to the ten
  // flags before it joins the table.
  Case unchanged{"trade page saved unchanged: the ten flags rewritten, nothing else",
                 "AskConfirm=0\r\nPreOrderConfirm=0\r\n",
                 OnPage<Trade>([](OptionsFolder& f, Trade& p) { f.Save(p); }, WM_OPTION_DEFER_MODE_CHANGED),
                 TenTradeFlags("0", "0"),
                 {{"AskConfirm", "0"}, {"PreOrderConfirm", "0"}, {"ShowDeferMode", "0"}},
                 {{&k2044, 0}, {&global_msg::sel_inst_change, 0}}};
  // Unlike the ten flags, these two keys are written only after a change, so an untouched page
  // must not create them.
  unchanged.file.push_back({"system", "ShowDeferMode", "<none>"});
  unchanged.file.push_back({"system", "QtLoadAllInst", "<none>"});
  cases.push_back(unchanged);

  cases.push_back({"ShowDeferMode switched on and saved twice: one 2044", "",
                   OnPage<Trade>(
                       [](OptionsFolder& f, Trade& p) {
                         f.ClickChild(p.GetBox(Trade::IDC_SHOW_DEFER).m_hWnd);
                         f.Save(p);
                         // The second save finds no difference from what the first one stored, so
                         // the count of 2044 stays at one.
                         f.Save(p);
                       },
                       WM_OPTION_DEFER_MODE_CHANGED),
                   {{"system", "ShowDeferMode", "1"}},
                   {{"ShowDeferMode", "1"}},
                   {{&k2044, 1}}});

  cases.push_back({"ShowDeferMode switched on and off before saving: no key, no broadcast", "",
                   OnPage<Trade>(
                       [](OptionsFolder& f, Trade& p) {
                         f.ClickChild(p.GetBox(Trade::IDC_SHOW_DEFER).m_hWnd);
                         // The second click returns the box to its loaded state. The save must
                         // compare the final state with the stored one, not count the clicks.
                         f.ClickChild(p.GetBox(Trade::IDC_SHOW_DEFER).m_hWnd);
                         f.Save(p);
                       },
                       WM_OPTION_DEFER_MODE_CHANGED),
                   {{"system", "ShowDeferMode", "<none>"}},
                   {{"ShowDeferMode", "0"}},
                   {{&k2044, 0}}});

  // The same click as above but with notification id 0: the new value reaches memory, yet neither
  // the key nor the broadcast follows.
  cases.push_back({"ShowDeferMode changed on a page without a notification id: memory only", "",
                   OnPage<Trade>([](OptionsFolder& f, Trade& p) {
                     f.ClickChild(p.GetBox(Trade::IDC_SHOW_DEFER).m_hWnd);
                     f.Save(p);
                   }),
                   {{"system", "ShowDeferMode", "<none>"}},
                   {{"ShowDeferMode", "1"}},
                   {{&k2044, 0}}});

  cases.push_back({"全部合约: QtLoadAllInst 1 under System, one sel_inst_change, read again under system", "",
                   OnPage<Trade>(
                       [](OptionsFolder& f, Trade& p) {
                         // The combo starts on the entry for the default 0, and Down moves it to
                         // the one whose data is 1.
                         f.ComboKey(p.GetInstCombo().m_hWnd, VK_DOWN);
                         EXPECT_EQ(p.GetInstCombo().GetCurSelData(), "1");
                         f.Save(p);
                         f.Save(p);
                         // Memory is set to 0 before the file is loaded again, so the final 1 can
                         // only have come from the file.
                         gSettingMgr.SetSystemInt("QtLoadAllInst", 0);
                         gSettingMgr.LoadUserCfg();
                       },
                       WM_OPTION_DEFER_MODE_CHANGED),
                   {{"System", "QtLoadAllInst", "1"}, {"system", "QtLoadAllInst", "1"}},
                   {{"QtLoadAllInst", "1"}},
                   {{&global_msg::sel_inst_change, 1}}});

  cases.push_back({"depth five and back to ten before saving: nothing", "",
                   OnPage<Quote>([](OptionsFolder& f, Quote& p) {
                     f.ComboKey(p.GetLevelsCombo().m_hWnd, VK_DOWN);
                     // Up undoes the Down, so at the save the depth equals the stored 0, and
                     // neither a key nor a broadcast may result.
                     f.ComboKey(p.GetLevelsCombo().m_hWnd, VK_UP);
                     f.Save(p);
                   }),
                   {{"System", "MultiQtShowMode", "<none>"}, {"system", "ClickUpdateTrade", "<none>"}},
                   {{"MultiQtShowMode", "0"}},
                   {{&global_msg::change_multi_qt_show_mode, 0}}});

  // Two of the page's settings change and the third does not. ClickUpdateTrade must stay absent
  // from the file, which shows that this page writes only what changed.
  cases.push_back({"depth five and 1276 off: both written once, one change_multi_qt_show_mode", "",
                   OnPage<Quote>([](OptionsFolder& f, Quote& p) {
                     f.ComboKey(p.GetLevelsCombo().m_hWnd, VK_DOWN);
                     f.ClickChild(p.GetDbClickBox().m_hWnd);
                     f.Save(p);
                     // Saving again with nothing changed must not raise the broadcast count to
                     // two.
                     f.Save(p);
                   }),
                   {{"System", "MultiQtShowMode", "1"},
                    {"system", "DbClickUpdateTrade", "0"},
                    {"system", "ClickUpdateTrade", "<none>"}},
                   {{"MultiQtShowMode", "1"}, {"DbClickUpdateTrade", "0"}, {"ClickUpdateTrade", "1"}},
                   {{&global_msg::change_multi_qt_show_mode, 1}}});

  cases.push_back({"a cleared lock time is stored as 0", "AutoLockScreenFreeTime=5\r\n",
                   OnPage<COptionSystemDlg>([](OptionsFolder& f, COptionSystemDlg& p) {
                     // An empty text clears the edit. In contrast to the flash times, an empty
                     // lock time is accepted and becomes 0.
                     f.TypeInto(p.GetLockEdit().m_hWnd, "");
                     f.Save(p);
                   }),
                   {{"system", "AutoLockScreenFreeTime", "0"}},
                   {{"AutoLockScreenFreeTime", "0"}},
                   {}});

  cases.push_back({"a lock time typed over the stored one", "AutoLockScreenFreeTime=5\r\n",
                   OnPage<COptionSystemDlg>([](OptionsFolder& f, COptionSystemDlg& p) {
                     // Typing replaces the selected 5 instead of adding to it, so the result is
                     // 360 and not 5360.
                     f.TypeInto(p.GetLockEdit().m_hWnd, "360");
                     f.Save(p);
                   }),
                   {{"system", "AutoLockScreenFreeTime", "360"}},
                   {{"AutoLockScreenFreeTime", "360"}},
                   {}});

  // Only the partial-match time is typed, but both flash times are written: AllMatchTime appears
  // with its default 2. The untouched ActiveOrder stays out of the file.
  cases.push_back({"a partial-match flash time of -1 is stored as \"-1\"", "",
                   OnPage<Flow>(
                       [](OptionsFolder& f, Flow& p) {
                         f.TypeInto(p.GetPartEdit().GetEdit().m_hWnd, "-1");
                         f.Save(p);
                       },
                       WM_OPTION_ACTIVE_ORDER_CHANGED),
                   {{"system", "PartMatchTime", "-1"}, {"system", "AllMatchTime", "2"}, {"system", "ActiveOrder", "<none>"}},
                   {{"PartMatchTime", "-1"}, {"AllMatchTime", "2"}},
                   {{&k2047, 0}}});

  cases.push_back({"ActiveOrder off: 0 and one 2047; the second save writes the flash times only", "",
                   OnPage<Flow>(
                       [](OptionsFolder& f, Flow& p) {
                         f.ClickChild(p.GetActiveBox().m_hWnd);
                         f.Save(p);
                         // Checked between the saves, because the marker written next replaces
                         // this value.
                         EXPECT_EQ(f.Key("system", "ActiveOrder"), "0");
                         ZYNS::CIniFile ini(gSettingMgr.GetUserCfgFile().c_str());
                         // Markers are put into the file behind the page's back. After the second
                         // save, 7 must still be there, as ActiveOrder did not change again, while
                         // x and y must have turned back into 2, as the flash times are written
                         // each time.
                         ini.SetIniString("system", "ActiveOrder", "7");
                         ini.SetIniString("system", "PartMatchTime", "x");
                         ini.SetIniString("system", "AllMatchTime", "y");
                         f.Save(p);
                       },
                       WM_OPTION_ACTIVE_ORDER_CHANGED),
                   {{"system", "ActiveOrder", "7"}, {"system", "PartMatchTime", "2"}, {"system", "AllMatchTime", "2"}},
                   {{"ActiveOrder", "0"}},
                   {{&k2047, 1}}});

  // The page rewrites every key whether changed or not. Values of hidden controls, such as the
  // lead time 30, must come through a save exactly as they were loaded.
  cases.push_back({"tips page: all thirteen keys on every save, the hidden ones as loaded",
                   "TipsAndFeedBackDealSucceed=1\r\nTipsAndFeedBackOrderSucceedSoundFile=s\r\n"
                   "TipsAndFeedBackOpenCloseRestSoundFile=Z:\\gone\\bell.wav\r\n"
                   "TipsAndFeedBackBeforeDealSoundFile=s\r\nTipsAndFeedBackBeforeDealTime=30\r\n",
                   OnPage<COptionTipsAndFeedBackDlg>([](OptionsFolder& f, COptionTipsAndFeedBackDlg& p) {
                     f.Save(p);
                     ZYNS::CIniFile ini(gSettingMgr.GetUserCfgFile().c_str());
                     // The marker x stands in for a key nobody touched; finding 0 afterwards shows
                     // that the second save wrote it again.
                     ini.SetIniString("system", "TipsAndFeedBackCancelFail", "x");
                     f.Save(p);
                   }),
                   {{"system", "TipsAndFeedBackOrderSucceed", "0"},
                    {"system", "TipsAndFeedBackOrderFail", "0"},
                    {"system", "TipsAndFeedBackDealSucceed", "1"},
                    {"system", "TipsAndFeedBackCancelSucceed", "0"},
                    {"system", "TipsAndFeedBackCancelFail", "0"},
                    {"system", "TipsAndFeedBackOrderSucceedSoundFile", "s"},
                    {"system", "TipsAndFeedBackOrderFailSoundFile", ""},
                    {"system", "TipsAndFeedBackDealSucceedSoundFile", ""},
                    {"system", "TipsAndFeedBackCancelSucceedSoundFile", ""},
                    {"system", "TipsAndFeedBackCancelFailSoundFile", ""},
                    {"system", "TipsAndFeedBackOpenCloseRestSoundFile", "Z:\\gone\\bell.wav"},
                    {"system", "TipsAndFeedBackBeforeDealSoundFile", "s"},
                    {"system", "TipsAndFeedBackBeforeDealTime", "30"}},
                   {{"TipsAndFeedBackDealSucceed", "1"},
                    {"TipsAndFeedBackOpenCloseRestSoundFile", "Z:\\gone\\bell.wav", true},
                    {"TipsAndFeedBackBeforeDealTime", "30", true}},
                   {}});
  return cases;
}

class Settings : public OptionsFolder {};

// Rows share one fixture and one settings manager, so each needs its own fresh user file and an
// emptied receiver. The trace names the row when a check fails.
TEST_F(Settings, Table) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    UseUserFile("[system]\r\n" + c.user);
    // Anything received while earlier rows ran is dropped, so the counts belong to this row alone.
    receiver.got.clear();
    c.run(*this);
    // Reads the file itself, not the manager, so a value that was only changed in memory does not
    // pass.
    for (const FileKey& k : c.file) EXPECT_EQ(Key(k.section, k.key), k.value) << k.section << "/" << k.key;
    for (const Memory& m : c.memory)
      EXPECT_EQ(m.text ? gSettingMgr.GetSystemText(m.key) : std::to_string(gSettingMgr.GetSystemInt(m.key)), m.value)
          << m.key;
    // The id is read through the pointer at this point, by which time the fixture has registered
    // the global messages.
    for (const auto& [msg, count] : c.broadcasts) EXPECT_EQ(receiver.Count(*msg), count) << *msg;
  }
}

// A failed write leaves the in-memory value changed: the user file cannot be written.
TEST_F(Settings, UnwritableFileKeepsTheNewValueInMemory) {
  UseUserFile("[system]\r\nAutoLockScreenFreeTime=5\r\n");
  auto page = Open<COptionSystemDlg>();
  // The new value is typed while the file still exists, so the failure falls on the save alone.
  TypeInto(page->GetLockEdit().m_hWnd, "12");
  fs::remove_all(dir / "Setting/user/tester");
  // A directory under the file's own name cannot be opened for writing, so the write fails
  // whatever rights the test runs with.
  fs::create_directories(dir / "Setting/user/tester/user_config.ini");  // a folder where the file was
  Save(*page);
  // 12 and not the loaded 5: the manager takes the new value and does not roll it back when the
  // write fails.
  EXPECT_EQ(gSettingMgr.GetSystemInt("AutoLockScreenFreeTime"), 12);
  // The directory is still there, so the save did not replace it with a file.
  EXPECT_TRUE(fs::is_directory(dir / "Setting/user/tester/user_config.ini"));
  Close(page);
}


// Every key of the options' settings table with its default: what the settings manager assumes
// for a user file without it, and what the shipped config_user.ini holds.
TEST_F(Settings, EveryKeyHasItsDefaultInTheManagerAndTheShippedFile) {
  const struct {
    const char* key;
    // The default as text, so one column serves both kinds: integer keys are compared through
    // their decimal form, text keys as they are.
    const char* def;
    bool text;
  } keys[] = {{"AskConfirm", "1", false},
              {"CancelOrderConfirm", "1", false},
              {"ModifyOrderConfirm", "1", false},
              {"CovPosiConfirm", "1", false},
              {"PosiOFConfirm", "1", false},
              {"ClickUpdateOrder", "1", false},
              {"DClickSendOrder", "1", false},
              {"OppCovConfirm", "1", false},
              {"PreOrderConfirm", "1", false},
              {"checkAskCreatePreorder", "1", false},
              {"ShowDeferMode", "0", false},
              {"QtLoadAllInst", "0", false},
              {"ClickUpdateTrade", "1", false},
              {"DbClickUpdateTrade", "1", false},
              {"MultiQtShowMode", "0", false},
              {"AutoLockScreenFreeTime", "0", false},
              {"PartMatchTime", "2", false},
              {"AllMatchTime", "2", false},
              {"ActiveOrder", "1", false},
              {"TipsAndFeedBackOrderSucceed", "0", false},
              {"TipsAndFeedBackOrderFail", "0", false},
              {"TipsAndFeedBackDealSucceed", "0", false},
              {"TipsAndFeedBackCancelSucceed", "0", false},
              {"TipsAndFeedBackCancelFail", "0", false},
              {"TipsAndFeedBackOrderSucceedSoundFile", "", true},
              {"TipsAndFeedBackOrderFailSoundFile", "", true},
              {"TipsAndFeedBackDealSucceedSoundFile", "", true},
              {"TipsAndFeedBackCancelSucceedSoundFile", "", true},
              {"TipsAndFeedBackCancelFailSoundFile", "", true},
              {"TipsAndFeedBackOpenCloseRestSoundFile", "", true},
              {"TipsAndFeedBackBeforeDealSoundFile", "", true},
              {"TipsAndFeedBackBeforeDealTime", "", true}};
  // A user file with other values everywhere, then one without the keys.
  std::string other = "[system]\r\n";
  // 7 and x differ from every default in the table, so a value left over from this file cannot be
  // taken for a default.
  for (const auto& k : keys) other += std::string(k.key) + "=" + (k.text ? "x" : "7") + "\r\n";
  UseUserFile(other);
  // Loading a file without the keys must bring back the defaults and not keep the 7s and x's of
  // the file before.
  UseUserFile("[system]\r\n");
  const std::string shipped = ReadFile("Setting/config_user.ini");
  // The file is replaced without logging in again. The manager still holds the defaults it assumed
  // for the keyless file, while Key now reads the shipped text, so the two checks below test
  // separate sources.
  WriteFile("Setting/user/tester/user_config.ini", shipped);
  for (const auto& k : keys) {
    SCOPED_TRACE(k.key);
    EXPECT_EQ(k.text ? gSettingMgr.GetSystemText(k.key) : std::to_string(gSettingMgr.GetSystemInt(k.key)), k.def);
    EXPECT_EQ(Key("system", k.key), k.def);  // the shipped file
  }
}

}  // namespace
}  // namespace options_test
