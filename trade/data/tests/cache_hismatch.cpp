// The announced-fills record: switch off, today's and yesterday's MatchNo, a bad value, and the
// written form read back after a restart.
#include "IniFile.h"
#include "LoginTrans.h"
#include "OrderHandler.h"
#include "scribex.h"
#include "trade_fixture.h"

namespace {

// Checks that CHisMatchNo reports a fill as already announced only when the same key comes again
// within one exchange date. A test calls Start first, which writes the setting, selects the user
// folder and sets the login answer that supplies the date. The object is a singleton whose keys
// outlive a test unless they are cleared. Saved and Save go straight to the user's ini file, so
// the stored text is read and replaced without the class.
MatchInfo Match(const char* no, const char* order) {
  MatchInfo m;
  m.strMatchNo = no;
  m.strOrderNo = order;
  m.MakeKey();
  return m;
}

class HisMatch : public zytrade::TradeFolder {
 protected:
  void Start(bool on, const char* exchDate = "20261217") {
    // With on false the setting is absent, not 0, so the off case covers a configuration without
    // the key.
    Configure(on ? "LocalMatchHis=1\r\n" : "");
    ASSERT_TRUE(gSettingMgr.SetUserFolder("u1"));
    RspU80101 login;
    login.exch_date = exchDate;
    gTradeContext.SetLoginAnswer(login);
  }
  std::string Saved() {
    char buf[4096] = {};
    GetPrivateProfileStringA("LocalMatchHis", "MatchNo", "", buf, sizeof buf, gSettingMgr.GetUserCfgFile().c_str());
    return buf;
  }
  void Save(const std::string& text) {
    WritePrivateProfileStringA("LocalMatchHis", "MatchNo", text.c_str(), gSettingMgr.GetUserCfgFile().c_str());
  }
};

TEST_F(HisMatch, OffAnnouncesEveryFillAndWritesNothing) {
  Start(false);
  CHisMatchNo& h = CHisMatchNo::GetInstance();
  EXPECT_FALSE(h.IsHisMatchFlow(Match("M1", "N1")));
  EXPECT_FALSE(h.IsHisMatchFlow(Match("M1", "N1")));
  EXPECT_EQ(Saved(), "");
}

TEST_F(HisMatch, OnceADayAlsoAfterARestart) {
  Start(true);
  CHisMatchNo& h = CHisMatchNo::GetInstance();
  // Keys left by an earlier test would turn the first answers below to true.
  h.ClearHistory();
  sxl::Capture cap;
  EXPECT_FALSE(h.IsHisMatchFlow(Match("M1", "N1")));
  EXPECT_FALSE(h.IsHisMatchFlow(Match("M2", "N1")));
  EXPECT_TRUE(h.IsHisMatchFlow(Match("M1", "N1")));
  ASSERT_FALSE(cap.lines().empty());
  EXPECT_EQ(cap.lines().back().text, "成交单[M1,N1]当天已经通知，不再重复提醒");
  // The date comes first, then the keys between two ∧, each followed by ｜. A key is the match
  // number joined to the order number; the repeated M1N1 is not written twice.
  EXPECT_EQ(Saved(), "20261217｜∧M1N1｜M2N1｜∧");

  h.LoadFromUserCfg();  // the restart of the same day
  EXPECT_EQ(h.GetCount(), 2u);
  EXPECT_TRUE(h.IsHisMatchFlow(Match("M2", "N1")));

  Start(true, "20261218");  // the next day: yesterday's keys are cleared
  h.LoadFromUserCfg();
  EXPECT_EQ(h.GetCount(), 0u);
  EXPECT_EQ(Saved(), "");
  EXPECT_FALSE(h.IsHisMatchFlow(Match("M1", "N1")));
}

TEST_F(HisMatch, ValuesThatDoNotParseAreIgnored) {
  Start(true);
  CHisMatchNo& h = CHisMatchNo::GetInstance();
  // Each text lacks something: any separator, the key list, the date, or everything after the
  // date.
  for (const char* bad : {"garbage", "20261217｜", "∧∧", "20261217"}) {
    Save(bad);
    h.LoadFromUserCfg();
    EXPECT_EQ(h.GetCount(), 0u) << bad;
    EXPECT_EQ(Saved(), bad);  // left as it is
  }
  h.ClearHistory();
}

}  // namespace
