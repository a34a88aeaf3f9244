// The market store: one block per market (type, trading times, price unit, short name)
// with its contracts, filled from the cache files and the market-initialisation answers,
// kept current from realtime records; and the trading-minute arithmetic of a market.
#pragma once
#include <LockSection.h>
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QuoteStruct.h"

class quote_stock_exten_cfg_info;
class quote_stock_exten_item_info;

constexpr int MARKET_BLOCK_SIZE = 6272;
constexpr int STOCK_RECORD_SIZE = 52;
constexpr int TRADE_SEGMENTS = 11;

// An axis mark: the first 32-bit integer receives the clock time.
struct st_axis_point {
  int nTime = 0;
  int nPos = 0;
};

// One contract: its 52-byte stock record (code, name, previous close at 40, previous
// settlement at 44, five-day volume at 48) and its extension item's copy. Kept small: a
// cache file makes thousands of them at start.
struct ZYQUOTE_API st_stock_info {
  explicit st_stock_info(BYTE* storage) : record(storage) {}

  // The stock record, kept by the market; a cache file's records stay where they were read.
  BYTE* record;
  // The extension item's code: the contract's own code string (at most six characters),
  // empty until the server's answer applied the item.
  char code[8] = {};
  int child_type = 0;
  int decimal = -1;  // -1: read from a cache file and not yet applied from the server
  int mark = 0;      // merge mark: 0 unchanged, 1 name changed, 2 not in the answer, 3 new
  BYTE vol_invalid = 0;
  BYTE price_region = 0;

  // The extension item's new_code; empty when it has none.
  const std::string& GetNewCode() const;
  void SetNewCode(const std::string& text);
  void SetCode(const std::string& text);

  int GetPreClose() const { return QGetI32(record + 40); }
  int GetPreSettle() const { return QGetI32(record + 44); }
  void SetPreClose(int v) { QPutU32(record + 40, (UINT)v); }
  void SetPreSettle(int v) { QPutU32(record + 44, (UINT)v); }

 private:
  std::unique_ptr<std::string> new_code;  // only contracts that have one pay for it
};

// The name field of a stock record (at most 16 characters); empty for null.
ZYQUOTE_API std::string GetStockRecordName(const BYTE* record);

class ZYQUOTE_API st_market_info {
 public:
  st_market_info();
  virtual ~st_market_info();

  virtual int GetStockCount();
  // The contract's stock record, or null.
  virtual const BYTE* GetStock(const std::string& code);
  virtual const BYTE* GetStockAt(int pos);
  virtual std::string GetShortName();
  virtual WORD GetMarketType();

  // The contract, or null. It belongs to the market and lives as long as the market; a
  // contract that a market update (UI thread, then update_stock) removes is kept for reuse by a
  // later one, so read it on the UI thread and find it again after update_stock. Never freed
  // by the caller.
  st_stock_info* FindStock(const std::string& code);
  st_stock_info* FindStockAt(int pos);
  // The contract's decimals; 2 when absent or without any.
  int GetStockDecimal(const std::string& code);
  // Trading minutes of the day divided by the step (0 for a step below 1).
  int GetStepCount(int step);

  WORD GetTotalTime() const { return QGetU16(m_block + 60); }
  WORD GetPriceUnit() const { return QGetU16(m_block + 58); }
  short GetOpen(int i) const { return QGetI16(m_block + 64 + 4 * i); }
  short GetClose(int i) const { return QGetI16(m_block + 66 + 4 * i); }
  UINT GetTradeDate() const { return QGetU32(m_block + 26); }
  // Trading-minute position of a clock time (minutes of the day), or -1.
  int GetIndexByTime(UINT t) const;
  bool IsInTradeTime(UINT n) const;
  // Clock time of a position counted from 0, or -1.
  int GetTimeByIndex(int n) const;
  // Clock time of a number counted from 1, or -1.
  int GetTimeByNumber(int n) const;
  // Fills up to capacity axis marks every step minutes; the last close after them.
  void GetAxisTimes(st_axis_point* items, int capacity, int step) const;

  BYTE* GetBlock() { return m_block; }
  const BYTE* GetBlock() const { return m_block; }

 private:
  friend class CMarketData;
  st_market_info(const st_market_info&) = delete;
  st_market_info& operator=(const st_market_info&) = delete;

  // Contracts live in the market's own blocks, with a zeroed record; removed ones are kept
  // for reuse, with their record.
  st_stock_info* NewStock();
  // Room for n more contracts in one block, and for n more records.
  void ReserveStocks(size_t n);
  void ReserveRecords(size_t n);
  // Appends the contract under the packed code of its record; false (nothing added, the
  // contract given back) when present or without a code. The caller holds the lock.
  bool AddLocked(st_stock_info* s);
  // Appends the count 52-byte stock records at offset at of a cache file read whole, which
  // the market keeps as their storage; repeated codes are dropped.
  void LoadRecords(std::unique_ptr<BYTE[]> file, size_t at, size_t count);
  // Removes every contract marked 2 and clears the other marks, in one pass.
  void RemoveMarked();
  int FindLocked(uint64_t key) const;
  void IndexInsert(uint64_t key, int pos);
  void RebuildIndex();
  // Sized for at least this many contracts.
  void RebuildIndex(size_t capacity);

  BYTE m_block[MARKET_BLOCK_SIZE];
  std::vector<st_stock_info*> m_stocks;  // table order
  // The packed code (QCodeKey) of each contract in table order, and an open-addressing
  // index over them: table position + 1, 0 for a free slot.
  std::vector<uint64_t> m_codes;
  std::vector<uint32_t> m_slots;
  struct PoolBlock {
    void* mem = nullptr;
    size_t size = 0, used = 0;  // the first used are made
    st_stock_info* At(size_t i) { return static_cast<st_stock_info*>(mem) + i; }
    ~PoolBlock();
  };
  std::vector<std::unique_ptr<PoolBlock>> m_pool;
  std::vector<st_stock_info*> m_free;
  // Record storage: cache files read whole and blocks of records; the unused rest of the last.
  std::vector<std::unique_ptr<BYTE[]>> m_records;
  BYTE* m_recordNext = nullptr;
  size_t m_recordLeft = 0;
  ZYNS::CLockSection m_lock;
};

class ZYQUOTE_API CMarketData {
 public:
  CMarketData() = default;
  ~CMarketData();

  // The market, or null. It belongs to the store and lives until Clear (the module's
  // teardown); the market answers change it in place on the UI thread. Never freed by the
  // caller.
  st_market_info* GetMarket(WORD type);
  int GetMarketCount();
  st_market_info* GetMarketAt(int pos);

  // Reads every "*.market" file of the market folder (start-up).
  void LoadMarketFiles();
  // One cache file; false when it could not be opened or its version read (message box).
  bool LoadMarketFile(const std::string& path);
  // Writes the market's cache file through a temporary file; false on failure.
  bool SaveMarketFile(st_market_info* market);
  static std::string MarketFilePath(WORD type);

  // The 0x0101 / 0x0105 answers; the blocks that fit their body are applied.
  void InitAllMarket(const BYTE* body, int len);
  void InitOneMarket(const BYTE* body, int len);
  // Merges the contracts of an answer into the market and writes its cache file.
  void UpdateMarket(st_market_info* market, const BYTE* first, int count);
  // Previous close or settlement from a stored realtime record.
  void UpdateNowData(const BYTE* record, int len);
  // The display code: new_code, else the extension code, else the code string.
  std::string GetStockShowName(st_market_info* market, const st_code_info& code);
  void Clear();

 private:
  st_market_info* AddMarket(WORD type, st_market_info* m);
  void CopyBlockFields(st_market_info* m, WORD type, UINT value, UINT date, short entries, const BYTE* entry);

  std::vector<st_market_info*> m_markets;
  std::map<WORD, int> m_index;
  ZYNS::CLockSection m_lock;
};

ZYQUOTE_API CMarketData* GetMarketData();

// Child type of a contract from market 0x6100's code extensions (0 without an item).
int GetStockChildType(const st_code_info& code);
// The contract's volume counts: category neither 2 nor 3, present, volume not marked invalid.
ZYQUOTE_API bool IsVolumeValid(const st_code_info& code);
// Copies the old trading times of a market in force on a date into a block copy; 1 when done.
ZYQUOTE_API int UseOldTradeTime(WORD type, UINT date, BYTE* block);
