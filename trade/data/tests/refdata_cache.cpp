// The parameter cache and the login's download, against the trading-server peer's record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AlmHtmBase.h"
#include "CodeTableMgr.h"
#include "FareMgr.h"
#include "IniFile.h"
#include "InstMgr.h"
#include "StorInfoMgr.h"
#include "VarietyMgr.h"
#include "trade_fixture.h"

namespace {

using zytrade::Records;

// Separators given as bytes, so they do not depend on the encoding of this source. In the texts
// below kL1 stands between cells and kL0 ends a row.
const char kL0[] = "\xA1\xC4", kL1[] = "\xA3\xFC", kL2[] = "\xA1\xA6";

class RefCache : public zytrade::TradeFolder {
 protected:
  // Opens the file anew for each read. A missing key and an empty one both give "", so HasKey is
  // needed to tell them apart.
  std::string Cache(const char* section, const char* key) {
    ZYNS::CIniFile ini(gSettingMgr.GetServerDataFile().c_str());
    return ini.GetIniStringEx(section, key, "").GetString();
  }
  bool HasKey(const char* section, const char* key) {
    char buf[8] = {};
    // The default "\x01" comes back when the key is missing. Length 0 therefore means present but
    // empty, and any other first byte means present with a value; the small buffer may cut the
    // value without harm.
    return GetPrivateProfileStringA(section, key, "\x01", buf, sizeof buf, gSettingMgr.GetServerDataFile().c_str()) ==
               0 ||
           buf[0] != '\x01';
  }
  // The peer's record grows over the whole test, so n counts from the peer's start and not from
  // the previous call.
  std::vector<std::string> Codes(zytest::Peer& peer, size_t n) {
    std::vector<std::string> out;
    for (const auto& r : WaitRecords(peer, n)) out.push_back(r.exch_code);
    return out;
  }
};

TEST_F(RefCache, TableAndNodeForms) {
  Configure("");
  // table form, flag "1"
  CResultTable t;
  t.AddColumn("code_type");
  t.AddColumn("code_id");
  t.AddColumn("code_desc");
  t.AddCell(0, "code_type", "b_buyorsell");
  t.AddCell(0, "code_id", "b");
  t.AddCell(0, "code_desc", "买");
  gCodeTableMgr.SaveCache(t.ToText(), true);
  EXPECT_TRUE(gCodeTableMgr.IsTableCache());
  EXPECT_EQ(Cache("Info", "code_table_type"), "1");
  // Memory is emptied first, so the description found below must come from the cache.
  gCodeTableMgr.Clear();
  ASSERT_TRUE(gCodeTableMgr.LoadFromCache());
  EXPECT_EQ(gCodeTableMgr.GetCodeDesc("b_buyorsell", "b"), "买");

  // nested-list form without flag
  gCodeTableMgr.SaveCache(std::string("b_market_id") + kL1 + "00" + kL1 + "现货" + kL0, false);
  EXPECT_FALSE(gCodeTableMgr.IsTableCache());
  ASSERT_TRUE(gCodeTableMgr.LoadFromCache());
  EXPECT_EQ(gCodeTableMgr.GetCodeDesc("b_market_id", "00"), "现货");

  // an empty key fails and leaves the table
  gCodeTableMgr.SaveCache("", true);
  EXPECT_FALSE(gCodeTableMgr.LoadFromCache());
  EXPECT_EQ(gCodeTableMgr.GetCodeDesc("b_market_id", "00"), "现货");
  // a table text without rows fails too
  gCodeTableMgr.SaveCache(std::string("a") + kL1 + kL0 + kL0, true);
  EXPECT_FALSE(gCodeTableMgr.LoadFromCache());

  // a 3,000-byte variety text (read limit 1,024) loads every row
  CResultTable v;
  for (const char* c : {"variety_id", "name", "abbr", "variety_type", "min_pickup", "pickup_base", "weight_unit",
                        "destroy_flag"})
    v.AddColumn(c);
  // 120 rows make the text longer than 3,000 bytes. A read cut off at the first limit would lose
  // rows, which the count of 120 below would show.
  for (int r = 0; r < 120; ++r) {
    v.AddCell(r, "variety_id", "V" + std::to_string(r));
    v.AddCell(r, "name", "品种名称" + std::to_string(r));
    v.AddCell(r, "destroy_flag", "0");
  }
  std::string big = v.ToText();
  ASSERT_GT(big.size(), 3000u);
  gVarietyMgr.SaveCache(big, true);
  ASSERT_TRUE(gVarietyMgr.LoadFromCache());
  EXPECT_EQ(gVarietyMgr.GetList().size(), 120u);

  // IsTableCache for "1", "" and "0"
  for (const char* flag : {"1", "", "0"}) {
    WritePrivateProfileStringA("Info", "prod_code_type", flag, gSettingMgr.GetServerDataFile().c_str());
    EXPECT_EQ(gInstMgr.IsTableCache(), std::string(flag) == "1") << flag;
  }
  // the section is written as Info
  EXPECT_NE(ReadFile("Setting/ServerData.ini").find("[Info]"), std::string::npos);
}

TEST_F(RefCache, SeparatorInAValueIsCachedEmpty) {
  Configure("");
  CResultTable t;
  t.AddColumn("code_type");
  // Read back from the cache, this value would fall apart into two cells. The text is therefore
  // stored empty, which makes a later load from the cache fail instead of giving shifted columns.
  t.AddCell(0, "code_type", std::string("a") + kL1 + "b");
  EXPECT_TRUE(gCodeTableMgr.TakeServerTable(0, t));
  EXPECT_EQ(Cache("Info", "code_table"), "");
  EXPECT_EQ(Cache("Info", "code_table_type"), "1");
  EXPECT_EQ(gCodeTableMgr.GetCodeList(std::string("a") + kL1 + "b").size(), 1u);  // memory keeps the reply
  CResultTable none;
  EXPECT_FALSE(gCodeTableMgr.TakeServerTable(0, none));  // no rows: a failure
  // A negative result is a failure even when the table has rows.
  EXPECT_FALSE(gCodeTableMgr.TakeServerTable(-1, t));
}

TEST_F(RefCache, ResetCache) {
  // Starts with the download flag off, so that the check after the reset shows ResetCache turning
  // it on.
  Configure("is_down_para=0\r\n");
  gCodeTableMgr.SaveCache("x", true);
  CCacheDataMgr mgr;
  mgr.ResetCache();
  EXPECT_TRUE(mgr.IsDownPara());
  for (const char* k : {"code_table_type", "code_table", "variety_type", "variety", "variety_substitue_type",
                        "variety_substitue", "prod_code_type", "prod_code", "store_code_type", "store_code",
                        "city_code_type", "city_code"}) {
    // The reset must leave the keys in the file with empty values. Cache alone could not show
    // this, since it gives "" for a missing key too.
    EXPECT_TRUE(HasKey("Info", k)) << k;
    EXPECT_EQ(Cache("Info", k), "") << k;
  }
  EXPECT_TRUE(HasKey("FeeTemplate", "alm_b_fare_list"));
  EXPECT_TRUE(HasKey("FeeTemplate", "alm_m_fare_list"));
  const std::string text = ReadFile("Setting/ServerData.ini");
  // The type key stands before its data key in the file. The "=" in the search text keeps
  // "code_table" from matching "code_table_type".
  EXPECT_LT(text.find("code_table_type="), text.find("code_table="));
  EXPECT_LT(text.find("city_code_type="), text.find("city_code="));
}

TEST_F(RefCache, DownloadSequences) {
  zytest::Peer peer("trade_server.py");
  // The flag 1 forces a full download whatever the cache holds.
  ConfigurePeer(peer, "is_down_para=1\r\n");
  CCacheDataMgr mgr;
  ASSERT_TRUE(mgr.Download());
  const std::vector<std::string> full = {"100101", "100401", "100201", "204101", "100501", "100601", "100701"};
  EXPECT_EQ(Codes(peer, 7), full);
  // A complete download clears the flag, which is what lets the next one use the cache.
  EXPECT_FALSE(mgr.IsDownPara());
  for (const char* k : {"code_table_type", "variety_type", "prod_code_type", "variety_substitue_type",
                        "store_code_type", "city_code_type"})
    EXPECT_EQ(Cache("Info", k), "1") << k;
  EXPECT_EQ(gInstMgr.GetTable().size(), 3u);  // the forward instrument stays out
  EXPECT_EQ(gVarietyMgr.GetList().size(), 2u);
  EXPECT_EQ(CCityInfoMgr::GetInstance().GetList().size(), 2u);  // GZ has no warehouse
  EXPECT_EQ(gCodeTableMgr.GetCodeDesc("b_buyorsell", "s"), "卖");
  const std::string instBefore = Cache("Info", "prod_code");

  // the next download takes the cache: only the fees go to the server, the tables are equal
  gInstMgr.Clear();
  gCodeTableMgr.Clear();
  ASSERT_TRUE(mgr.Download());
  auto codes = Codes(peer, 8);
  ASSERT_EQ(codes.size(), 8u);
  // The record holds the seven requests of the first download and one more, the fees, which are
  // asked for again even when the tables are cached.
  EXPECT_EQ(codes[7], "204101");
  EXPECT_EQ(gInstMgr.GetTable().size(), 3u);
  EXPECT_EQ(gCodeTableMgr.GetCodeDesc("b_buyorsell", "s"), "卖");
  EXPECT_EQ(Cache("Info", "prod_code"), instBefore);

  // an empty instrument key: code tables and varieties from the cache, then all from the server
  WritePrivateProfileStringA("Info", "prod_code", "", gSettingMgr.GetServerDataFile().c_str());
  // One unusable cache entry brings back the whole sequence, including the tables that did load
  // from the cache: 8 earlier requests + 7 = 15.
  ASSERT_TRUE(mgr.Download());
  codes = Codes(peer, 15);
  ASSERT_EQ(codes.size(), 15u);
  EXPECT_EQ(std::vector<std::string>(codes.begin() + 8, codes.end()), full);
}

TEST_F(RefCache, FailingStepStopsTheDownload) {
  // A successful answer without rows counts as a failed step, just like a refusal.
  const std::string zeroRows = R"(body:{"rsp_code":"ZY0000","rsp_msg":"ok","data":{"query_value":[]}})";
  const std::string refused = R"(body:{"rsp_code":"ZY1001","rsp_msg":"refused"})";
  for (const std::string& failure : {zeroRows, refused}) {
    // The first two requests get normal answers and the third the failure. The last entry would
    // answer a fourth request normally, so it is the download that stops and not the peer.
    zytest::Peer peer("trade_server.py", {"fixture", "next", "fixture", "next", failure, "next", "fixture"});
    ConfigurePeer(peer, "is_down_para=1\r\n");
    CCacheDataMgr mgr;
    EXPECT_FALSE(mgr.Download()) << failure;
    EXPECT_EQ(Codes(peer, 3), (std::vector<std::string>{"100101", "100401", "100201"})) << failure;
    // The flag stays set after a failure, so the next attempt asks the server for everything
    // again.
    EXPECT_TRUE(mgr.IsDownPara());
  }
}

TEST_F(RefCache, SystemParameters) {
  // The answers in turn: a server error, two normal replies, then a reply without rows that also
  // serves the last request.
  zytest::Peer peer("trade_server.py",
                    {"status500", "next", "fixture", "next", "fixture", "next",
                     R"(body:{"rsp_code":"ZY0000","rsp_msg":"ok","data":{"htm_para_info":[]}})"});
  ConfigurePeer(peer);
  gSystemParamMgr.Clear();
  // a failed first request gives the default and asks again next time
  EXPECT_EQ(gSystemParamMgr.GetParaValue("DeferDeliveryTestPriceUpRate", "d", false), "d");
  EXPECT_EQ(gSystemParamMgr.GetParaValue("DeferDeliveryTestPriceUpRate", "d", false), "0.07");
  EXPECT_EQ(gSystemParamMgr.GetParaValue("DeferDeliveryTestPriceUpRate", "d", false), "0.07");  // from the map
  // Three calls but two requests: the failure was not stored, the value was, and the third call
  // took it from the map.
  EXPECT_EQ(WaitRecords(peer, 2).size(), 2u);
  EXPECT_EQ(gSystemParamMgr.GetParaValue("DeferDeliveryTestPriceUpRate", "d", true), "0.07");  // refresh asks
  // a reply without rows gives the default, every time asking
  EXPECT_EQ(gSystemParamMgr.GetParaValue("Other", "def", false), "def");
  EXPECT_EQ(gSystemParamMgr.GetParaValue("Other", "def", false), "def");
  // The two earlier requests, the forced refresh and two for "Other". A default is not stored, so
  // each call for a parameter without a value costs a request.
  EXPECT_EQ(WaitRecords(peer, 5).size(), 5u);
}

TEST_F(RefCache, FeeLoadFailureKeepsTheLists) {
  // The first load gets the normal fee lists, the second a refusal.
  zytest::Peer peer("trade_server.py", {"fixture", "next", R"(body:{"rsp_code":"ZY1001","rsp_msg":"no"})"});
  ConfigurePeer(peer);
  ASSERT_TRUE(gFareMgr.Load());
  OrderCommon o;
  o.insInfo = InsInfo("Au(T+D)");
  EXPECT_EQ(gFareMgr.FindFare(o, "103", CFareTemplateMgr::LIST_B).strFareType, "103");
  EXPECT_FALSE(gFareMgr.Load());
  // The refused load leaves the earlier lists in place, so the same search still finds its fare
  // and the group below is still known.
  EXPECT_EQ(gFareMgr.FindFare(o, "103", CFareTemplateMgr::LIST_B).strFareType, "103");
  EXPECT_EQ(gFareMgr.GetLargeSideGroup(o), "G1");
}

}  // namespace
