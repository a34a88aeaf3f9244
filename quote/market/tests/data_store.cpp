// The market store: market answers applied through the extension configuration, the merge
// marks, the cache files, previous close and settlement from realtime records, and the
// store filled end to end from the quote test server.
#include <DataValue.h>
#include <MarketData.h>
#include <QuoteCfgMgr.h>
#include <ZYControlsApp.h>
#include <cjson/cJSON.h>
#include <scribex.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <set>

#include "comm_util.h"
#include "own_window.h"

using namespace qtest;

namespace {

struct Stock {
  const char* code;
  const char* name;
  UINT preClose;
  WORD market = 0;  // 0: the block's
};
struct Block {
  WORD type;
  std::vector<Stock> stocks;
  int entries = 1;
  short shortCount = 0;  // when not 0: the count written, whatever the records
};

std::string time_entry(WORD type, const char* name) {
  std::string e(80, '\0');
  memcpy(&e[0], name, strlen(name));
  QPutU16((BYTE*)&e[20], type);
  QPutU16((BYTE*)&e[26], 100);
  QPutU16((BYTE*)&e[28], 240);
  for (int i = 0; i < 11; ++i) {
    QPutU16((BYTE*)&e[32 + 4 * i], (WORD)-1);
    QPutU16((BYTE*)&e[34 + 4 * i], (WORD)-1);
  }
  QPutU16((BYTE*)&e[32], 570);
  QPutU16((BYTE*)&e[34], 690);
  QPutU16((BYTE*)&e[36], 780);
  QPutU16((BYTE*)&e[38], 900);
  return e;
}

std::string stock_records(WORD type, const std::vector<Stock>& stocks) {
  std::string out;
  for (auto& s : stocks) {
    std::string r(32, '\0');
    memcpy(&r[0], s.name, strlen(s.name));
    code_of(s.market ? s.market : type, s.code).Write((BYTE*)&r[16]);
    QPutU32((BYTE*)&r[24], s.preClose);
    QPutU32((BYTE*)&r[28], 5000);
    out += r;
  }
  return out;
}

// A 0x0101 answer.
std::string markets(const std::vector<Block>& blocks) {
  std::string out = body(0x0101, 2, (int)blocks.size());
  for (auto& b : blocks) {
    std::string h(32, '\0');
    QPutU16((BYTE*)&h[20], b.type);
    QPutU16((BYTE*)&h[22], (WORD)b.entries);
    QPutU32((BYTE*)&h[24], 20261217);
    QPutU32((BYTE*)&h[28], 7);
    out += h;
    for (int i = 0; i < b.entries; ++i) out += time_entry(b.type, "黄金现货");
    std::string n(4, '\0');
    QPutU16((BYTE*)&n[0], (WORD)(b.shortCount ? b.shortCount : (short)b.stocks.size()));
    out += n + stock_records(b.type, b.stocks);
  }
  return out;
}

const char kExten[] =
    "<m id=\"24832\" decimal=\"2\"><i code=\"AU9999\" child_type=\"1\"/>"
    "<i code=\"AUTD\" new_code=\"AU(T+D)\" child_type=\"3\" decimal=\"3\"/><i code=\"AG9999\" child_type=\"2\"/></m>"
    "<m id=\"25344\"><i code=\"XAU\"/></m><m id=\"33024\" decimal=\"4\"><i code=\"USDCNY\"/></m>"
    "<m id=\"20736\"><i code=\"IDX01\"/></m>";

class QuoteStore : public QuoteFolder {
 protected:
  void SetUp() override {
    QuoteFolder::SetUp();
    WriteCfg("stock_exten.xml", kExten);
    ASSERT_EQ(InitZYQuoteDll(), 1);
    host = Host();
    ZYNS::clibc_mgr.Subscribe(update_stock, host);
  }
  void TearDown() override {
    ZYNS::clibc_mgr.Unsubscribe(update_stock, host);
    QuoteFolder::TearDown();
  }
  void WriteCfg(const std::string& name, const std::string& text) {
    fs::create_directories(dir / "Setting" / "QuoteCfg");
    std::ofstream(dir / "Setting" / "QuoteCfg" / name, std::ios::binary) << text;
  }
  void Apply(const std::string& answer) {
    GetMarketData()->InitAllMarket((const BYTE*)answer.data(), (int)answer.size());
  }
  // update_stock posts seen by the subscribed window once the queue is handled.
  int Posts() {
    pump_until([] { return true; });  // posted messages are already queued
    return Windows::get().updates;
  }
  std::vector<std::string> Codes(WORD type) {
    std::vector<std::string> out;
    st_market_info* m = GetMarketData()->GetMarket(type);
    for (int i = 0; m && i < m->GetStockCount(); ++i) out.push_back(st_code_info::Read(m->GetStockAt(i)).GetCode());
    return out;
  }
  std::string Cache(WORD type) {
    std::ifstream in(dir / "Setting" / "Market" / (std::string(type == 0x6100 ? "6100" : type == 0x6300 ? "6300" : "8100") + ".market"),
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  HWND host = nullptr;
  const std::vector<Block> kAll = {
      {0x6100, {{"AU9999", "黄金9999", 45012}, {"AUTD", "黄金延期", 45105}, {"XX", "无扩展", 1}}},
      {0x5100, {{"IDX01", "指数", 100000}}},
      {0x6300, {{"XAU", "伦敦金", 265010}}},
      {0x8100, {{"USDCNY", "美元人民币", 71250}}},
  };
};

}  // namespace

TEST_F(QuoteStore, AllMarketsAnswerFillsTheStoreAndTheCacheFiles) {
  Apply(markets(kAll));
  EXPECT_EQ(GetMarketData()->GetMarketCount(), 3);
  EXPECT_EQ(GetMarketData()->GetMarket(0x5100), nullptr);
  EXPECT_EQ(Codes(0x6100), (std::vector<std::string>{"AU9999", "AUTD"}));  // XX has no extension item
  st_market_info* au = GetMarketData()->GetMarket(0x6100);
  EXPECT_EQ(au->GetMarketType(), 0x6100);
  EXPECT_EQ(au->GetShortName(), "黄金现货");
  EXPECT_EQ(au->GetPriceUnit(), 100);
  EXPECT_EQ(au->GetTotalTime(), 240);
  EXPECT_EQ(au->GetTradeDate(), 20261217u);
  EXPECT_EQ(QGetU32(au->GetBlock() + 22), 7u);
  EXPECT_EQ(au->GetTimeByNumber(121), 780);
  EXPECT_EQ(au->GetStockDecimal("AUTD"), 3);
  EXPECT_EQ(au->GetStockDecimal("AU9999"), 2);
  EXPECT_EQ(au->GetStockDecimal("XX"), 2);
  EXPECT_EQ(GetMarketData()->GetMarket(0x8100)->GetStockDecimal("USDCNY"), 4);
  EXPECT_EQ(GetStockRecordName(au->GetStock("AUTD")), "黄金延期");
  EXPECT_EQ(QGetI32(au->GetStock("AU9999") + 40), 45012);
  EXPECT_EQ(QGetU32(au->GetStock("AU9999") + 48), 5000u);
  EXPECT_EQ(GetMarketData()->GetStockShowName(nullptr, code_of(0x6100, "AUTD")), "AU(T+D)");
  EXPECT_EQ(GetMarketData()->GetStockShowName(nullptr, code_of(0x6100, "ZZ")), "ZZ");
  EXPECT_EQ(GetMarketData()->GetStockShowName(nullptr, code_of(0x6200, "ZZ")), "");
  EXPECT_TRUE(CStockKind(code_of(0x6100, "AUTD")).IsChildType(3));  // the extension's child type
  EXPECT_EQ(DataParsing::GetRealTimeDataLen((const BYTE*)"\x00\x61" "AUTD\0\0"), 196);
  EXPECT_EQ(Posts(), 3);  // one a changed market
  for (WORD t : {0x6100, 0x6300, 0x8100}) {
    std::string c = Cache(t);
    ASSERT_EQ(c.size(), 4u + 6272 + 4 + 52u * GetMarketData()->GetMarket(t)->GetStockCount()) << std::hex << t;
    EXPECT_EQ(c.substr(4, 6272), std::string((const char*)GetMarketData()->GetMarket(t)->GetBlock(), 6272));
  }
  EXPECT_TRUE(IsVolumeValid(code_of(0x6100, "AU9999")));
  EXPECT_FALSE(IsVolumeValid(code_of(0x6300, "XAU")));
  EXPECT_FALSE(IsVolumeValid(code_of(0x6100, "XX")));
}

TEST_F(QuoteStore, MergeMarksRemoveRenameAndAdd) {
  Apply(markets(kAll));
  ASSERT_EQ(Posts(), 3);
  // identical: nothing posted, the file still rewritten
  fs::remove(dir / "Setting" / "Market" / "6100.market");
  Apply(markets(kAll));
  EXPECT_EQ(Posts(), 3);
  EXPECT_FALSE(Cache(0x6100).empty());
  // AUTD dropped, AU9999 renamed in place, AG9999 new
  Apply(markets({{0x6100, {{"AU9999", "黄金T", 45000}, {"AG9999", "白银", 5830}}}}));
  EXPECT_EQ(Posts(), 4);
  EXPECT_EQ(Codes(0x6100), (std::vector<std::string>{"AU9999", "AG9999"}));
  EXPECT_EQ(GetStockRecordName(GetMarketData()->GetMarket(0x6100)->GetStockAt(0)), "黄金T");
  EXPECT_EQ(GetMarketData()->GetMarket(0x6100)->FindStock("AG9999")->mark, 0);
  EXPECT_EQ(Codes(0x6300), (std::vector<std::string>{"XAU"}));  // markets not in the answer stay
}

TEST_F(QuoteStore, AnswersAreBoundedByTheirBody) {
  sxl::Capture cap;
  std::string a = markets({{0x6300, {{"XAU", "伦敦金", 1}}}, {0x8100, {{"USDCNY", "美元", 2}}, 1, 30}});
  Apply(a);  // the second block announces 30 records
  EXPECT_EQ(Codes(0x6300), (std::vector<std::string>{"XAU"}));
  EXPECT_EQ(GetMarketData()->GetMarket(0x8100), nullptr);
  EXPECT_EQ(cap.count("市场初始化数据长度错误", "sys"), 1);
  std::string neg = markets({{0x6300, {}, 1, -4}});
  Apply(neg);  // a negative count reads as 0
  EXPECT_TRUE(Codes(0x6300).empty());
  Apply(a.substr(0, 30));
  Apply(std::string());
  // a block without a time entry keeps the market's entry; a new one gets a zeroed one
  Apply(markets({{0x6300, {{"XAU", "伦敦金", 1}}, 0}, {0x8100, {{"USDCNY", "美元", 2}}, 0}}));
  EXPECT_EQ(GetMarketData()->GetMarket(0x6300)->GetTotalTime(), 240);
  EXPECT_EQ(GetMarketData()->GetMarket(0x8100)->GetTotalTime(), 0);
}

TEST_F(QuoteStore, SingleMarketAnswer) {
  Apply(markets(kAll));
  auto one = [](const std::vector<Stock>& stocks, int count) {
    std::string b = body(0x0105, 0, count, std::string(20, '\0'));
    std::string h(12, '\0');
    QPutU16((BYTE*)&h[0], 0x6300);
    QPutU16((BYTE*)&h[2], 1);
    QPutU32((BYTE*)&h[4], 20261218);
    b += h + time_entry(0x6300, "国际金") + (stocks.empty() ? std::string(32, '\0') : stock_records(0x6300, stocks));
    return b;
  };
  std::string empty = one({}, 0);
  ASSERT_EQ(empty.size(), 164u);
  GetMarketData()->InitOneMarket((const BYTE*)empty.data(), (int)empty.size());
  EXPECT_EQ(GetMarketData()->GetMarket(0x6300)->GetTradeDate(), 20261217u);  // nothing applied
  std::string b = one({{"XAU", "金", 1}, {"XAG", "银", 2}}, 2);
  GetMarketData()->InitOneMarket((const BYTE*)b.data(), (int)b.size() - 1);  // short: nothing
  EXPECT_EQ(GetMarketData()->GetMarket(0x6300)->GetTradeDate(), 20261217u);
  GetMarketData()->InitOneMarket((const BYTE*)b.data(), (int)b.size());
  EXPECT_EQ(GetMarketData()->GetMarket(0x6300)->GetTradeDate(), 20261218u);
  EXPECT_EQ(Codes(0x6300), (std::vector<std::string>{"XAU"}));  // XAG has no extension item
}

TEST_F(QuoteStore, CacheFilesRoundTripAndBadFiles) {
  Apply(markets(kAll));
  std::string before = Cache(0x6100);
  GetMarketData()->Clear();
  // a second file of a loaded type and a truncated one
  fs::path m = dir / "Setting" / "Market";
  fs::copy_file(m / "6100.market", m / "A6100.market");
  std::string cut = Cache(0x8100);
  std::ofstream(m / "8100.market", std::ios::binary) << cut.substr(0, cut.size() - 1);
  GetMarketData()->LoadMarketFiles();
  EXPECT_EQ(GetMarketData()->GetMarketCount(), 3);
  EXPECT_EQ(Codes(0x6100), (std::vector<std::string>{"AU9999", "AUTD"}));
  EXPECT_TRUE(Codes(0x8100).empty());  // its one record was cut
  EXPECT_EQ(GetMarketData()->GetMarket(0x6100)->FindStock("AUTD")->decimal, -1);
  fs::remove(m / "6100.market");
  ASSERT_TRUE(GetMarketData()->SaveMarketFile(GetMarketData()->GetMarket(0x6100)));
  EXPECT_EQ(Cache(0x6100), before);  // byte for byte
  // a file whose block is cut is no market
  GetMarketData()->Clear();
  fs::remove(m / "A6100.market");
  std::ofstream(m / "6100.market", std::ios::binary) << before.substr(0, 3000);
  GetMarketData()->LoadMarketFiles();
  EXPECT_EQ(GetMarketData()->GetMarket(0x6100), nullptr);
}

TEST_F(QuoteStore, CacheRecordsAreKeyedByTheirCodeUpToTheFirstNul) {
  // code bytes as a cache file may hold them: cut by a NUL with bytes after it, all six used
  const struct {
    const char code[6];
    const char* found;
  } cases[] = {{{'A', 'U', 0, 'X', 'Y', 'Z'}, "AU"}, {{'A', 'B', 'C', 'D', 'E', 'F'}, "ABCDEF"},
               {{'Z', 0, 0, 0, 0, 0}, "Z"}, {{'A', 'U', 'T', 'D', 0, 'Q'}, "AUTD"}};
  std::string file(4 + MARKET_BLOCK_SIZE + 4, '\0');
  QPutU16((BYTE*)&file[4 + 52], 0x6100);
  QPutU32((BYTE*)&file[4 + MARKET_BLOCK_SIZE], (UINT)std::size(cases));
  for (auto& c : cases) {
    std::string r(STOCK_RECORD_SIZE, '\0');
    QPutU16((BYTE*)&r[0], 0x6100);
    memcpy(&r[2], c.code, 6);
    memcpy(&r[8], c.found, std::min<size_t>(4, strlen(c.found)));  // the name: the code's first four
    file += r;
  }
  fs::create_directories(dir / "Setting" / "Market");
  std::ofstream(dir / "Setting" / "Market" / "6100.market", std::ios::binary) << file;
  GetMarketData()->Clear();
  GetMarketData()->LoadMarketFiles();
  st_market_info* m = GetMarketData()->GetMarket(0x6100);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetStockCount(), (int)std::size(cases));
  for (auto& c : cases) {
    SCOPED_TRACE(c.found);
    const BYTE* rec = m->GetStock(c.found);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(std::string((const char*)rec + 8, 4).c_str(), std::string(c.found).substr(0, 4));
  }
  EXPECT_EQ(m->GetStock("AUX"), nullptr);
  EXPECT_EQ(m->GetStock("ABCDE"), nullptr);
}

TEST_F(QuoteStore, CacheFileIsRewrittenOnlyWhenItsBytesChange) {
  fs::path f = dir / "Setting" / "Market" / "6100.market";
  auto inode = [&] {
    struct stat st{};
    return stat(f.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  Apply(markets(kAll));
  std::string first = Cache(0x6100);
  ino_t was = inode();
  ASSERT_NE(was, 0u);
  Apply(markets(kAll));  // the same answer: the file is left alone
  EXPECT_EQ(inode(), was);
  EXPECT_EQ(Cache(0x6100), first);
  // same size, other bytes: the store's bytes are written back
  std::string other = first;
  other[other.size() - 1] ^= 0x55;
  std::ofstream(f, std::ios::binary | std::ios::trunc) << other;
  was = inode();
  ASSERT_TRUE(GetMarketData()->SaveMarketFile(GetMarketData()->GetMarket(0x6100)));
  EXPECT_NE(inode(), was);
  EXPECT_EQ(Cache(0x6100), first);
  // a changed answer: a new file with the new record
  was = inode();
  Apply(markets({{0x6100, {{"AU9999", "黄金T", 45000}}}}));
  EXPECT_NE(inode(), was);
  EXPECT_NE(Cache(0x6100), first);
  EXPECT_EQ(Cache(0x6100).size(), 4u + MARKET_BLOCK_SIZE + 4 + STOCK_RECORD_SIZE);
  EXPECT_FALSE(fs::exists(f.string() + ".tmp"));
}

TEST_F(QuoteStore, ManyContractsStayFindableThroughMergesAndCacheFiles) {
  // 300 extension items; answers of 100, then 300 (200 new), then every other one
  std::string exten = "<m id=\"24832\">";
  std::vector<std::string> codes;
  for (int i = 0; i < 300; ++i) {
    codes.push_back("C" + std::to_string(10000 + i));
    exten += "<i code=\"" + codes.back() + "\"/>";
  }
  WriteCfg("stock_exten.xml", exten + "</m>");
  ReleaseZYQuoteDll();
  ASSERT_EQ(InitZYQuoteDll(), 1);
  auto answer = [&](int from, int to, int step) {
    Block b{0x6100, {}};
    for (int i = from; i < to; i += step) b.stocks.push_back({codes[i].c_str(), "合约", (UINT)i});
    return markets({b});
  };
  auto all_found = [&](const std::vector<std::string>& want) {
    st_market_info* m = GetMarketData()->GetMarket(0x6100);
    for (size_t i = 0; i < want.size(); ++i) {
      st_stock_info* s = m->FindStock(want[i]);
      if (!s || st_code_info::Read(s->record).GetCode() != want[i] || m->FindStockAt((int)i) != s) return false;
    }
    return m->GetStockCount() == (int)want.size();
  };
  Apply(answer(0, 100, 1));
  Apply(answer(0, 300, 1));
  EXPECT_EQ(Codes(0x6100), codes);
  EXPECT_TRUE(all_found(codes));
  Apply(answer(0, 300, 2));
  std::vector<std::string> even;
  for (int i = 0; i < 300; i += 2) even.push_back(codes[i]);
  EXPECT_TRUE(all_found(even));
  EXPECT_EQ(GetMarketData()->GetMarket(0x6100)->FindStock(codes[1]), nullptr);
  Apply(answer(0, 300, 1));  // the removed ones come back at the end
  std::vector<std::string> back = even;
  for (int i = 1; i < 300; i += 2) back.push_back(codes[i]);
  EXPECT_TRUE(all_found(back));
  // a cache file that repeats a contract keeps its first record
  std::string file = Cache(0x6100);
  std::string rec = file.substr(6280, 52);
  QPutU32((BYTE*)&file[6276], (UINT)(300 + 1));
  std::ofstream(dir / "Setting" / "Market" / "6100.market", std::ios::binary) << file + rec;
  GetMarketData()->Clear();
  GetMarketData()->LoadMarketFiles();
  EXPECT_TRUE(all_found(back));
}

TEST_F(QuoteStore, RealtimeRecordsUpdatePreviousCloseAndSettlement) {
  Apply(markets({{0x6100, {{"AU9999", "黄金", 45012}, {"AUTD", "延期", 0}}}}));
  st_market_info* m = GetMarketData()->GetMarket(0x6100);
  std::string td(196, '\0'), au(144, '\0');
  code_of(0x6100, "AUTD").Write((BYTE*)&td[0]);
  code_of(0x6100, "AU9999").Write((BYTE*)&au[0]);
  sxl::Capture cap;
  GetMarketData()->UpdateNowData((const BYTE*)td.data(), (int)td.size());  // settlement 0, close 0
  EXPECT_EQ(m->FindStock("AUTD")->GetPreSettle(), 0);
  EXPECT_EQ(cap.count("由主推更新昨结", "quote"), 0);
  QPutU32((BYTE*)&td[56], 45100);
  GetMarketData()->UpdateNowData((const BYTE*)td.data(), (int)td.size());
  EXPECT_EQ(m->FindStock("AUTD")->GetPreSettle(), 45100);
  EXPECT_EQ(cap.count("由主推更新昨结,code:AUTD,old:0,new:45100", "quote"), 1);
  QPutU32((BYTE*)&au[24], 45020);
  ASSERT_TRUE(GetQuoteDataMgr());
  GetQuoteDataMgr()->SetData({(BYTE*)au.data(), (int)au.size()});  // the realtime store hands it on
  EXPECT_EQ(m->FindStock("AU9999")->GetPreClose(), 45020);
  EXPECT_EQ(cap.count("由主推更新昨收,code:AU9999,old:45012,new:45020", "quote"), 1);
  // contracts read from a cache file take the same updates and write them back
  GetMarketData()->SaveMarketFile(m);
  GetMarketData()->Clear();
  GetMarketData()->LoadMarketFiles();
  m = GetMarketData()->GetMarket(0x6100);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->FindStock("AU9999")->GetPreClose(), 45020);
  QPutU32((BYTE*)&au[24], 45030);
  GetMarketData()->UpdateNowData((const BYTE*)au.data(), (int)au.size());
  ASSERT_TRUE(GetMarketData()->SaveMarketFile(m));
  EXPECT_EQ(QGetI32((const BYTE*)Cache(0x6100).data() + 6280 + 40), 45030);
  EXPECT_EQ(QGetI32((const BYTE*)Cache(0x6100).data() + 6280 + 52 + 44), 45100);
}

TEST_F(QuoteStore, ConnectedModuleFillsTheStoreFromTheServer) {
  // the peer's default markets (child type 3 included) against the shipped extensions
  fs::copy_file(fs::path(ZY_SOURCE_DIR) / "bundle" / "Setting" / "QuoteCfg" / "stock_exten.xml",
                dir / "Setting" / "QuoteCfg" / "stock_exten.xml", fs::copy_options::overwrite_existing);
  ReleaseZYQuoteDll();  // started again below with these extensions
  zytest::Peer peer("quote_server.py");
  CQuoteComm* c = StartAt(peer.port(), host);
  ASSERT_TRUE(pump_until([] { return !Windows::get().inits.empty(); }));
  EXPECT_EQ(Codes(0x6100), (std::vector<std::string>{"AU9999", "AG9999", "AUTD"}));
  EXPECT_EQ(Codes(0x6300), (std::vector<std::string>{"XAU", "XAG"}));
  EXPECT_EQ(GetMarketData()->GetMarket(0x5100), nullptr);
  for (const char* f : {"6100.market", "6300.market", "8100.market"})
    EXPECT_TRUE(fs::exists(dir / "Setting" / "Market" / f)) << f;
  HWND w = Requester();
  CReqHandleData r(w);
  r.S_0x201({code_of(0x6100, "AUTD"), code_of(0x6100, "AU9999"), code_of(0x8100, "USDCNY")});
  ASSERT_EQ(SendQuoteReq(&r, 1, 5), 1);
  ASSERT_TRUE(pump_until([&] { return !Windows::get().got[w].empty(); }));
  ASSERT_NE(GetQuoteDataMgr()->GetData("AUTD"), nullptr);
  EXPECT_EQ(GetQuoteDataMgr()->GetData("AUTD")->nLen, 196);
  EXPECT_EQ(GetMarketData()->GetMarket(0x6100)->FindStock("AUTD")->GetPreSettle(), 45105);
  c->Stop();
  // the next start knows every contract from the cache files before any connection
  ReleaseZYQuoteDll();
  EXPECT_EQ(GetMarketData()->GetMarketCount(), 0);
  ASSERT_EQ(InitZYQuoteDll(), 1);
  EXPECT_EQ(Codes(0x6100), (std::vector<std::string>{"AU9999", "AG9999", "AUTD"}));
  EXPECT_EQ(Codes(0x8100), (std::vector<std::string>{"USDCNY"}));
}

// The quote peer's markets file and its demo script (instruments and indexes): the shipped
// extensions list exactly their contracts, with their child types.
TEST_F(QuoteStore, ShippedExtensionsListThePeersContracts) {
  const auto parse = [](const char* file) {
    std::ifstream in(fs::path(ZY_SOURCE_DIR) / "peers" / file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    return cJSON_Parse(text.c_str());
  };
  cJSON* root = parse("quote_markets.json");
  cJSON* demo = parse("demo_market.json");
  ASSERT_NE(root, nullptr);
  ASSERT_NE(demo, nullptr);
  CQuoteCfgMgr::ExtenList list;
  std::string path = (fs::path(ZY_SOURCE_DIR) / "bundle" / "Setting" / "QuoteCfg" / "stock_exten.xml").string();
  ASSERT_EQ(ZYNS::LoadCfg(CString(plat::to_windows_path(path).c_str()), list), 0);
  std::map<WORD, std::set<std::string>> codes;
  const auto check = [&](WORD type, cJSON* c) {
    const char* code = cJSON_GetObjectItem(c, "code")->valuestring;
    quote_stock_exten_cfg_info* cfg = list.Find(type);
    ASSERT_NE(cfg, nullptr) << std::hex << type;
    const quote_stock_exten_item_info* item = cfg->FindItem(code);
    ASSERT_NE(item, nullptr) << code;
    cJSON* child = cJSON_GetObjectItem(c, "child_type");
    if (child || !codes[type].count(code)) EXPECT_EQ(item->child_type, child ? child->valueint : 0) << item->code;
    codes[type].insert(code);
  };
  int markets = 0;
  for (cJSON* m = cJSON_GetObjectItem(root, "markets")->child; m; m = m->next) {
    WORD type = (WORD)strtol(cJSON_GetObjectItem(m, "type")->valuestring, nullptr, 16);
    if (!IsQuoteMarketType(type)) continue;
    ++markets;
    for (cJSON* c = cJSON_GetObjectItem(m, "contracts")->child; c; c = c->next) check(type, c);
  }
  for (const char* group : {"instruments", "indexes"})
    for (cJSON* c = cJSON_GetObjectItem(demo, group)->child; c; c = c->next)
      check((WORD)strtol(cJSON_GetObjectItem(c, "market")->valuestring, nullptr, 16), c);
  for (const auto& [type, set] : codes) EXPECT_EQ(list.Find(type)->GetItems().size(), set.size()) << std::hex << type;
  EXPECT_EQ(markets, 3);
  EXPECT_EQ(list.GetCount(), 3);
  ZYNS::ClearCfg(list);
  cJSON_Delete(root);
  cJSON_Delete(demo);
}

// The shipped quote lists (market.xml): every instrument of the demo script in its market's list,
// and no contract that neither the peer's markets file nor the demo script serves.
TEST_F(QuoteStore, ShippedQuoteListsHoldTheDemoInstruments) {
  const auto parse = [](const char* file) {
    std::ifstream in(fs::path(ZY_SOURCE_DIR) / "peers" / file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    return cJSON_Parse(text.c_str());
  };
  cJSON* root = parse("quote_markets.json");
  cJSON* demo = parse("demo_market.json");
  ASSERT_NE(root, nullptr);
  ASSERT_NE(demo, nullptr);
  CQuoteCfgMgr::MarketList list;
  std::string path = (fs::path(ZY_SOURCE_DIR) / "bundle" / "Setting" / "QuoteCfg" / "market.xml").string();
  ASSERT_EQ(ZYNS::LoadCfg(CString(plat::to_windows_path(path).c_str()), list), 0);
  const auto type_of = [](cJSON* o, const char* key) { return (int)strtol(cJSON_GetObjectItem(o, key)->valuestring, nullptr, 16); };
  std::map<int, std::set<std::string>> served;
  for (cJSON* m = cJSON_GetObjectItem(root, "markets")->child; m; m = m->next)
    for (cJSON* c = cJSON_GetObjectItem(m, "contracts")->child; c; c = c->next)
      served[type_of(m, "type")].insert(cJSON_GetObjectItem(c, "code")->valuestring);
  for (const char* group : {"instruments", "indexes"})
    for (cJSON* c = cJSON_GetObjectItem(demo, group)->child; c; c = c->next)
      served[type_of(c, "market")].insert(cJSON_GetObjectItem(c, "code")->valuestring);
  for (cJSON* c = cJSON_GetObjectItem(demo, "instruments")->child; c; c = c->next) {
    const char* code = cJSON_GetObjectItem(c, "code")->valuestring;
    market_cfg_info* m = list.Find(type_of(c, "market"));
    ASSERT_NE(m, nullptr) << code;
    ASSERT_NE(m->FindStock(code), nullptr) << code;
    EXPECT_EQ(m->FindStock(code)->market, type_of(c, "market")) << code;
  }
  std::vector<std::string> gold;
  for (int id : {0x6100, 0x6300, 0x8100}) {
    market_cfg_info* m = list.Find(id);
    ASSERT_NE(m, nullptr) << std::hex << id;
    for (int i = 0; i < m->GetStockCount(); ++i) {
      EXPECT_TRUE(served[id].count(m->GetStockAt(i)->code)) << m->GetStockAt(i)->code;
      if (id == 0x6100) gold.push_back(m->GetStockAt(i)->code);
    }
  }
  EXPECT_EQ(gold, (std::vector<std::string>{"AU9999", "AG9999", "AUTD", "AGTD", "AU99", "AUTN1"}));
  ZYNS::ClearCfg(list);
  cJSON_Delete(root);
  cJSON_Delete(demo);
}

TEST_F(QuoteStore, StartFailsWithoutAConfigurationFileItNeeds) {
  struct Case {
    const char* missing;
    int result;
  } cases[] = {{"market.xml", 0},      {"cust_market.xml", 0},    {"multi_qt_list.xml", 0}, {"card_qt_list.xml", 0},
               {"stock_exten.xml", 0}, {"old_trade_time.xml", 1}, {"zhi_shu.xml", 1},
               {"tick_qt_short_list.xml", 0}, {"tick_qt_long_list.xml", 0}};
  WriteCfg("zhi_shu.xml", "<z id=\"0\" code=\"XAU\" market=\"25344\"/>");
  WriteCfg("old_trade_time.xml", "<m id=\"24832\" date=\"1\"/>");
  for (auto& c : cases) {
    ReleaseZYQuoteDll();
    fs::path f = dir / "Setting" / "QuoteCfg" / c.missing;
    fs::rename(f, f.string() + ".away");
    sxl::Capture cap;
    EXPECT_EQ(InitZYQuoteDll(), c.result) << c.missing;
    EXPECT_EQ(cap.count("读取行情配置失败", "sys"), c.result ? 0 : 1) << c.missing;
    EXPECT_EQ(GetQuoteComm() != nullptr, true) << c.missing;  // what start made is kept
    fs::rename(f.string() + ".away", f);
  }
}

TEST_F(QuoteStore, ConfiguredMarketsFollowTheServer) {
  ReleaseZYQuoteDll();  // it saves the files: written below before the next start
  WriteCfg("market.xml",
           "<market id=\"24832\" list_id=\"0\"><item code=\"AUTD\" market=\"24832\"/><item code=\"AU9999\" name=\"旧名\" "
           "market=\"24832\"/><item code=\"XX\" market=\"24832\"/></market><market id=\"20736\"><item code=\"IDX01\"/></market>");
  WriteCfg("cust_market.xml",
           "<market id=\"-1\"><item code=\"XAU\" market=\"25344\"/><item code=\"GONE\" market=\"25344\"/></market>"
           "<market id=\"7\"><item code=\"Q\" market=\"20736\"/></market><market id=\"24832\" name=\"自定义\"/>");
  ASSERT_EQ(InitZYQuoteDll(), 1);
  CQuoteCfgMgr* cfg = GetQuoteCfgMgr();
  EXPECT_EQ(cfg->GetMarketCfg(0x6100)->get_name(), "自定义");  // the custom market wins
  Apply(markets({{0x6100, {{"AU9999", "黄金9999", 1}, {"AG9999", "白银", 2}, {"AUTD", "延期", 3}}},
                 {0x6300, {{"XAU", "伦敦金", 4}}}}));
  market_cfg_info* au = cfg->GetMarketList().Find(0x6100);
  std::string order;
  for (int i = 0; i < au->GetStockCount(); ++i) order += au->GetStockAt(i)->code + ",";
  EXPECT_EQ(order, "AUTD,AU9999,AG9999,");  // configured first, the server's others after; XX gone
  EXPECT_EQ(au->FindStock("AU9999")->get_name(), "黄金9999");
  EXPECT_EQ(au->FindStock("AG9999")->market, 0x6100);
  ASSERT_NE(cfg->GetMarketList().Find(0x5100), nullptr);
  EXPECT_EQ(cfg->GetMarketList().Find(0x5100)->GetStockCount(), 0);  // not announced: its contracts go
  market_cfg_info* fav = cfg->GetMarketCfg(-1);
  ASSERT_EQ(fav->GetStockCount(), 1);
  EXPECT_EQ(fav->GetStockAt(0)->get_name(), "伦敦金");
  EXPECT_EQ(cfg->GetMarketCfg(7)->GetStockCount(), 0);
  std::ifstream in(dir / "Setting" / "QuoteCfg" / "market.xml", std::ios::binary);
  std::string written((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(written.find("code=\"AG9999\""), std::string::npos);
  EXPECT_EQ(written.find("code=\"XX\""), std::string::npos);

  // a custom market whose contracts all lie in unannounced markets reports no change
  market_cfg_info lone;
  stock_cfg_info q;
  q.code = "Q";
  q.market = 0x5100;
  lone.AddStock(q);
  EXPECT_FALSE(cfg->UpdateMarketCfg(&lone));
  EXPECT_EQ(lone.GetStockCount(), 0);
}

TEST_F(QuoteStore, MarketLookupsByConfiguredAndShownCodes) {
  ReleaseZYQuoteDll();
  WriteCfg("market.xml", "<market id=\"24832\"><item code=\"AUTD\" market=\"24832\"/></market><market id=\"25344\"/>");
  WriteCfg("cust_market.xml", "<market id=\"-1\"><item code=\"XAU\" market=\"25344\"/></market>");
  WriteCfg("stock_exten.xml",
           std::string(kExten) + "<m id=\"1\"><i code=\"ABCDEFGHIJKLMNOPQRSTU\" new_code=\"LONG\"/></m>");
  ASSERT_EQ(InitZYQuoteDll(), 1);
  char buf[32] = "AU(T+D)";
  unsigned int market = 0;
  EXPECT_EQ(StockCheck(buf, &market), 1);
  EXPECT_STREQ(buf, "AUTD");
  EXPECT_EQ(market, 0x6100u);
  strcpy(buf, "Au(T+D)");  // as the trading side writes it: letter case does not count
  EXPECT_EQ(StockCheck(buf, &market), 1);
  EXPECT_STREQ(buf, "AUTD");
  strcpy(buf, "AUTD");  // the configured code itself is no shown code when new_code is set
  EXPECT_EQ(StockCheck(buf, nullptr), 0);
  strcpy(buf, "LONG");  // a configured code over 19 characters does not fit the buffer
  EXPECT_EQ(StockCheck(buf, &market), 0);
  EXPECT_STREQ(buf, "LONG");
  EXPECT_EQ(StockCheck(nullptr, nullptr), 0);

  st_stock_market_info info;
  info.strCode = "AUTD";
  EXPECT_EQ(GetMarketInfo(&info), 1);
  EXPECT_EQ(info.nMarket, 0x6100);
  info.strCode = "XAU";  // only in the favourites, which are skipped
  EXPECT_EQ(GetMarketInfo(&info), 0);
  info.strCode = "AU(T+D)";
  EXPECT_EQ(GetMarketInfo(&info), 0);
  EXPECT_EQ(GetMarketInfoEx(&info), 1);
  EXPECT_STREQ((const char*)info.strCode, "AUTD");
  info.strCode = "";
  EXPECT_EQ(GetMarketInfoEx(&info), 0);

  // release writes both market files
  fs::remove(dir / "Setting" / "QuoteCfg" / "cust_market.xml");
  ReleaseZYQuoteDll();
  EXPECT_TRUE(fs::exists(dir / "Setting" / "QuoteCfg" / "cust_market.xml"));
}

namespace {
std::function<void()> g_box;
void CALLBACK box_timer(HWND, UINT, UINT_PTR, DWORD) {
  if (g_box) g_box();
}
}  // namespace

TEST_F(QuoteStore, UnreadableCacheFilesTellTheUser) {
  fs::path m = dir / "Setting" / "Market";
  fs::create_directories(m);
  std::ofstream(m / "6100.market", std::ios::binary) << "ab";  // no whole version
  std::vector<std::string> texts;
  g_box = [&] {
    HWND box = zytest::own_window("#32770", "提示");
    if (!box) return;
    char text[512] = {};
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    texts.push_back(text);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
  };
  UINT_PTR t = SetTimer(nullptr, 0, 10, box_timer);
  GetMarketData()->Clear();
  GetMarketData()->LoadMarketFiles();
  EXPECT_FALSE(GetMarketData()->LoadMarketFile(plat::to_windows_path((m / "missing.market").string())));
  KillTimer(nullptr, t);
  g_box = nullptr;
  EXPECT_EQ(GetMarketData()->GetMarketCount(), 0);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "读取文件版本失败！");
  EXPECT_NE(texts[1].find("文件打开失败！"), std::string::npos);
}
