/*
 * Keeps the process-wide store of markets, each a fixed block plus a table of contracts with a
 * hash index over their packed codes. Markets enter from cache files or from initialization
 * messages; the messages go through UpdateMarket, which merges the records, drops contracts no
 * longer listed, broadcasts a change and writes the cache file again. Later quote pushes only
 * patch the previous close or settlement. The store and each market have a lock of their own, and
 * lookups return plain pointers that are used after the lock is released. The rest converts
 * between clock times and positions in the trading segments.
 */
#include "MarketData.h"

#include <UISettingMgr.h>
#include <ZYControlsApp.h>
#include <scribex.h>

#include <algorithm>
#include <cstdio>
#include <new>

#include "DataValue.h"
#include "QuoteCfgMgr.h"
#include "ZYQuote.h"

namespace {
// Between 32 and 4832 there is room for (4832 - 32) / 80 = 60 entries, of which CopyBlockFields
// writes the first.
constexpr int kEntryAt = 32, kShortNameAt = 4832, kEntrySize = 80;
constexpr int kInitBlockHead = 32, kInitStock = 32;

// A segment is usable while neither end is -1 and it opens before it closes.
bool Usable(short open, short close) { return open != -1 && close != -1 && open < close; }
}  // namespace

std::string GetStockRecordName(const BYTE* record) {
  if (!record) return "";
  // The name field may fill all 16 bytes without a terminating NUL, so its length has to be
  // bounded.
  const char* name = (const char*)record + 8;
  return std::string(name, strnlen(name, 16));
}

// ---- st_stock_info ------------------------------------------------------------------------

const std::string& st_stock_info::GetNewCode() const {
  // The result is a reference, so the case without a new code needs a string that outlives the
  // call.
  static const std::string none;
  return new_code ? *new_code : none;
}

// An empty text releases the string, so a null pointer and an empty new code read alike through
// GetNewCode.
void st_stock_info::SetNewCode(const std::string& text) {
  if (text.empty()) new_code.reset();
  else if (new_code) *new_code = text;
  else new_code = std::make_unique<std::string>(text);
}

void st_stock_info::SetCode(const std::string& text) {
  // an item is found by the contract's code, so its code fits; a longer one is cut
  size_t n = std::min(text.size(), sizeof code - 1);
  memcpy(code, text.data(), n);
  code[n] = 0;
}

// ---- st_market_info -------------------------------------------------------------------------

st_market_info::st_market_info() { memset(m_block, 0, sizeof m_block); }

st_market_info::~st_market_info() = default;

namespace {
// QCodeKey of a stock record's code characters up to the first NUL, read as one big-endian
// word; branch-free, as it runs for every record of a cache file.
bool RecordKey(const BYTE* record, uint64_t& key) {
  uint64_t v;
  memcpy(&v, record, 8);  // market type, then the six code characters
  v = __builtin_bswap64(v) & 0xFFFFFFFFFFFFull;
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7Full;
  // Adding 0x7F to the low seven bits of a byte sets its top bit unless they are all zero, and at
  // most gives 0xFE, so nothing carries into the next byte. Or-ing v covers bytes whose own top
  // bit is set.
  uint64_t zero = ~(((v & kLow7) + kLow7) | v | kLow7) & 0x808080808080ull;  // 0x80 in each NUL byte
  // the first NUL is the highest flagged byte: it and everything after it go
  key = zero ? v & (~0ull << (64 - __builtin_clzll(zero))) : v;
  return true;
}

// True when the file at path holds exactly these bytes.
bool HoldsBytes(const std::string& path, const std::vector<BYTE>& data) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  setvbuf(f, nullptr, _IONBF, 0);
  // The length is compared first, so a file of another size is told apart without reading it. A
  // failed seek or a short read counts as different, which makes the caller write the file.
  bool same = fseek(f, 0, SEEK_END) == 0 && ftell(f) == (long)data.size() && fseek(f, 0, SEEK_SET) == 0;
  BYTE chunk[16384];
  for (size_t at = 0; same && at < data.size();) {
    size_t n = std::min(sizeof chunk, data.size() - at);
    same = fread(chunk, 1, n, f) == n && memcmp(chunk, data.data() + at, n) == 0;
    at += n;
  }
  fclose(f);
  return same;
}

// The mask must be a power of two minus one. It keeps only the low bits, while a short code has
// its characters in the high bytes: AB is 0x414200000000, and without the mixing every
// two-character code would land in slot 0.
size_t Slot(uint64_t key, size_t mask) {
  key ^= key >> 31;
  key *= 0x7FB5D329728EA185ull;
  key ^= key >> 27;
  return (size_t)key & mask;
}
}  // namespace

int st_market_info::GetStockCount() {
  ZYNS::CAutoLock lock(m_lock.Get());
  return (int)m_stocks.size();
}

const BYTE* st_market_info::GetStock(const std::string& code) {
  st_stock_info* s = FindStock(code);
  return s ? s->record : nullptr;
}

const BYTE* st_market_info::GetStockAt(int pos) {
  st_stock_info* s = FindStockAt(pos);
  return s ? s->record : nullptr;
}

std::string st_market_info::GetShortName() {
  ZYNS::CAutoLock lock(m_lock.Get());
  const char* n = (const char*)m_block + kShortNameAt;
  return std::string(n, strnlen(n, 20));
}

WORD st_market_info::GetMarketType() {
  ZYNS::CAutoLock lock(m_lock.Get());
  return QGetU16(m_block + 20);
}

// The caller holds m_lock. A slot stores the position plus 1, so that 0 can mean empty; the probe
// ends because the table is kept at most half full and an empty slot is always reached.
int st_market_info::FindLocked(uint64_t key) const {
  if (m_slots.empty()) return -1;
  size_t mask = m_slots.size() - 1;
  for (size_t i = Slot(key, mask);; i = (i + 1) & mask) {
    uint32_t p = m_slots[i];
    if (p == 0) return -1;
    if (m_codes[p - 1] == key) return (int)p - 1;
  }
}

void st_market_info::IndexInsert(uint64_t key, int pos) {
  // The new contract is already in m_stocks here. With 16 slots the seventh fits, (7 + 1) * 2 =
  // 16, while the eighth gives 18 and rebuilds to 32. An index that has no slots yet takes this
  // path too.
  if ((m_stocks.size() + 1) * 2 > m_slots.size()) {
    RebuildIndex();  // sized for twice the contracts, this one included
    return;
  }
  size_t mask = m_slots.size() - 1, i = Slot(key, mask);
  while (m_slots[i] != 0) i = (i + 1) & mask;
  m_slots[i] = (uint32_t)pos + 1;
}

void st_market_info::RebuildIndex() { RebuildIndex(m_stocks.size()); }

// Capacity only sizes the table ahead of contracts still to come; the index covers just those now
// in m_stocks. A capacity of 1000 needs 2002 slots and gets 2048, a power of two as Slot requires.
// The codes are read again from the records, so this also repairs the index after positions have
// moved. Repeated codes are not looked for here.
void st_market_info::RebuildIndex(size_t capacity) {
  size_t size = 16;
  while (size < std::max(capacity, m_stocks.size()) * 2 + 2) size *= 2;
  m_slots.assign(size, 0);
  m_codes.resize(m_stocks.size());
  size_t mask = size - 1;
  for (size_t p = 0; p < m_stocks.size(); ++p) {
    RecordKey(m_stocks[p]->record, m_codes[p]);
    size_t i = Slot(m_codes[p], mask);
    while (m_slots[i] != 0) i = (i + 1) & mask;
    m_slots[i] = (uint32_t)p + 1;
  }
}

// The pointer refers to the live contract, not a copy, and the lock is no longer held when the
// caller uses it.
st_stock_info* st_market_info::FindStock(const std::string& code) {
  uint64_t key = 0;
  if (!QCodeKey(code, key)) return nullptr;
  ZYNS::CAutoLock lock(m_lock.Get());
  int pos = FindLocked(key);
  return pos < 0 ? nullptr : m_stocks[pos];
}

st_stock_info* st_market_info::FindStockAt(int pos) {
  ZYNS::CAutoLock lock(m_lock.Get());
  return pos >= 0 && pos < (int)m_stocks.size() ? m_stocks[pos] : nullptr;
}

// The block is raw memory in which only the first used places hold constructed contracts, so only
// those are destroyed before it is released.
st_market_info::PoolBlock::~PoolBlock() {
  for (size_t i = 0; i < used; ++i) At(i)->~st_stock_info();
  ::operator delete(mem);
}

// Guarantees n consecutive free places in the last block, which LoadRecords relies on when it
// constructs its contracts side by side. Free places left in an earlier block are not used again.
void st_market_info::ReserveStocks(size_t n) {
  if (n == 0 || (!m_pool.empty() && m_pool.back()->size - m_pool.back()->used >= n)) return;
  auto b = std::make_unique<PoolBlock>();
  b->mem = ::operator new(n * sizeof(st_stock_info));  // made one by one as they are taken
  b->size = n;
  m_pool.push_back(std::move(b));
}

// Any remainder of the previous run is given up, but its memory stays owned by m_records, as
// contracts point into it. The run in use need not be the last entry, since LoadRecords appends
// file buffers there as well.
void st_market_info::ReserveRecords(size_t n) {
  if (n == 0 || m_recordLeft >= n) return;
  m_records.push_back(std::make_unique<BYTE[]>(n * STOCK_RECORD_SIZE));
  m_recordNext = m_records.back().get();
  m_recordLeft = n;
}

st_stock_info* st_market_info::NewStock() {
  // A dropped contract is used again together with its record memory: its fields are reset around
  // the same record pointer and the record is zeroed, just like a new one.
  if (!m_free.empty()) {
    st_stock_info* s = m_free.back();
    m_free.pop_back();
    *s = st_stock_info(s->record);
    memset(s->record, 0, STOCK_RECORD_SIZE);
    return s;
  }
  // Growth is at least 64 and otherwise as many as are held, so 500 contracts make room for 500
  // more and a steady stream of additions seldom allocates.
  size_t more = std::max<size_t>(64, m_stocks.size());
  if (m_pool.empty() || m_pool.back()->used == m_pool.back()->size) ReserveStocks(more);
  if (m_recordLeft == 0) ReserveRecords(more);
  BYTE* record = m_recordNext;
  m_recordNext += STOCK_RECORD_SIZE;
  --m_recordLeft;
  memset(record, 0, STOCK_RECORD_SIZE);
  PoolBlock& b = *m_pool.back();
  return new (b.At(b.used++)) st_stock_info(record);
}

// Takes over the file buffer and lets the contracts point straight into it, so no record is
// copied. The caller must make sure that count whole records lie behind at.
void st_market_info::LoadRecords(std::unique_ptr<BYTE[]> file, size_t at, size_t count) {
  if (count == 0) return;
  ZYNS::CAutoLock lock(m_lock.Get());
  // Taken before the buffer is moved into m_records; the move hands over ownership but leaves the
  // bytes where they are.
  BYTE* rec = file.get() + at;
  m_records.push_back(std::move(file));
  ReserveStocks(count);
  size_t base = m_stocks.size();
  // Must come before the resize below, which adds null entries that RebuildIndex would
  // dereference.
  RebuildIndex(base + count);  // sized for them all, holding the contracts before them
  m_stocks.resize(base + count);
  m_codes.resize(base + count);
  st_stock_info** table = m_stocks.data() + base;
  uint64_t* codes = m_codes.data() + base;
  // first the contracts and their packed codes, in one streaming pass without branches...
  PoolBlock& pool = *m_pool.back();
  st_stock_info* made = pool.At(pool.used);
  for (size_t i = 0; i < count; ++i, rec += STOCK_RECORD_SIZE) {
    RecordKey(rec, codes[i]);
    // the records and the contracts are fetched well ahead: the file buffer and the contract
    // blocks are new memory, not yet cached
    __builtin_prefetch(rec + 512);
    __builtin_prefetch(made + i + 32, 1);
    table[i] = new (made + i) st_stock_info(rec);
  }
  pool.used += count;
  // ...then the index over them
  uint32_t* slots = m_slots.data();
  const uint64_t* all = m_codes.data();
  size_t mask = m_slots.size() - 1;
  bool repeated = false;
  for (size_t i = 0; i < count; ++i) {
    uint64_t key = codes[i];
    size_t j = Slot(key, mask);
    while (slots[j] != 0 && all[slots[j] - 1] != key) j = (j + 1) & mask;
    // The first contract with a code wins. The later one goes to the free list and leaves a null
    // entry, so that the positions already written to the slots stay right during the loop.
    if (slots[j] != 0) {  // a repeated code is dropped
      m_free.push_back(table[i]);
      table[i] = nullptr;
      repeated = true;
      continue;
    }
    slots[j] = (uint32_t)(base + i) + 1;
  }
  if (repeated) {
    // Closing the gaps shifts positions, hence the rebuild: for codes A, B, A, C the slot of C
    // holds 4, but C moves to position 2 and its slot must hold 3.
    m_stocks.erase(std::remove(m_stocks.begin(), m_stocks.end(), nullptr), m_stocks.end());
    RebuildIndex();
  }
}

// The caller holds m_lock and has put the code into the record, as the key is read from there. On
// false the contract is already back on the free list and must not be touched again. It joins
// m_stocks before IndexInsert, because a rebuild there indexes what the table holds.
bool st_market_info::AddLocked(st_stock_info* s) {
  uint64_t key = 0;
  if (!RecordKey(s->record, key) || FindLocked(key) >= 0) {
    m_free.push_back(s);
    return false;
  }
  m_stocks.push_back(s);
  m_codes.push_back(key);
  IndexInsert(key, (int)m_stocks.size() - 1);
  return true;
}

// Drops the contracts still marked 2, those the last message did not list, and clears the other
// marks. The table is compacted in place, the write position never passing the read position.
// Dropped contracts keep their memory, but NewStock may turn them into other contracts.
void st_market_info::RemoveMarked() {
  ZYNS::CAutoLock lock(m_lock.Get());
  size_t kept = 0;
  for (st_stock_info* s : m_stocks) {
    if (s->mark == 2) {
      m_free.push_back(s);
      continue;
    }
    s->mark = 0;
    m_stocks[kept++] = s;
  }
  m_stocks.resize(kept);
  RebuildIndex();
}

int st_market_info::GetStockDecimal(const std::string& code) {
  st_stock_info* s = FindStock(code);
  return s && s->decimal >= 0 ? s->decimal : 2;
}

int st_market_info::GetStepCount(int step) { return step >= 1 ? GetTotalTime() / step : 0; }

// With segments 570 to 690 and 780 to 900, time 785 gives 120 + 5 = 125. The first close and the
// second open share index 120, and a time in the break, such as 700, gives -1.
int st_market_info::GetIndexByTime(UINT t) const {
  UINT sum = 0;
  for (int i = 0; i < TRADE_SEGMENTS; ++i) {
    UINT o = (UINT)(int)GetOpen(i), c = (UINT)(int)GetClose(i);
    if ((int)o < (int)c) {
      if (o <= t && t <= c) return (int)(sum + (t - o));
      sum += c - o;
    } else if ((int)o > (int)c) {
      if (c <= t && t <= o) return (int)(sum + (t - c));
      sum += o - c;
    }
  }
  return -1;
}

bool st_market_info::IsInTradeTime(UINT n) const {
  // Starting at -1 makes the last valid number one less than the total: with two segments of 120,
  // 239 passes and 240 does not. Empty segments are skipped before the comparison, so -1 is never
  // converted to a huge unsigned limit.
  int acc = -1;
  for (int i = 0; i < TRADE_SEGMENTS; ++i) {
    int o = GetOpen(i), c = GetClose(i);
    if (o == c) continue;
    acc += o < c ? c - o : o - c;
    if (n <= (UINT)acc) return true;
  }
  return false;
}

// Counts from 0 and gives a shared index to the earlier segment: for 570 to 690 and 780 to 900,
// index 120 is 690 and 121 is 781. An index past the last close gives -1.
int st_market_info::GetTimeByIndex(int n) const {
  if (n < 0) return -1;
  int sum = 0, last = -1;
  for (int i = 0; i < TRADE_SEGMENTS && Usable(GetOpen(i), GetClose(i)); ++i) {
    int len = GetClose(i) - GetOpen(i);
    if (n <= sum + len) return GetOpen(i) + (n - sum);
    last = GetClose(i);
    sum += len;
  }
  return n == sum ? last : -1;
}

// Counts from 1 and gives the boundary to the later segment: for 570 to 690 and 780 to 900, number
// 120 is 689, 121 is 780, and 241 is the final close, 900. Number 0 is treated like 1.
int st_market_info::GetTimeByNumber(int n) const {
  if (n < 0) return -1;
  int a = 1, last = -1;
  for (int i = 0; i < TRADE_SEGMENTS && Usable(GetOpen(i), GetClose(i)); ++i) {
    int len = GetClose(i) - GetOpen(i);
    if (n <= 1) return GetOpen(i);
    if (n < a + len) return GetOpen(i) + (n - a);
    last = GetClose(i);
    a += len;
  }
  return n == a ? last : -1;
}

// Only the first segment marks its open, since a later open shares its place with the close before
// it. Segments 570 to 690 and 780 to 900 with step 60 give 570, 630, 690, 840, 900.
void st_market_info::GetAxisTimes(st_axis_point* items, int capacity, int step) const {
  if (!items || capacity < 1 || step < 1) return;
  int filled = 0, last = 0;
  for (int j = 0; j < TRADE_SEGMENTS; ++j) {
    int o = GetOpen(j), c = GetClose(j);
    UINT d = (UINT)(c - o);
    UINT m = d / (UINT)step;
    if (m == 0) continue;
    // a length that is no multiple of the step gives no marks, but its close still ends the day
    if (d % (UINT)step == 0)
      for (UINT k = j == 0 ? 0 : 1; k <= m && filled < capacity; ++k) items[filled++].nTime = o + (int)k * step;
    last = c;
  }
  // The entry after the marks holds the close of the last segment at least one step long, even
  // when that repeats the final mark; a full array gets no such entry.
  if (filled < capacity) items[filled].nTime = last;
}

// ---- CMarketData ----------------------------------------------------------------------------

CMarketData::~CMarketData() { Clear(); }

// Built on the first call and destroyed at exit, which deletes the markets it holds.
CMarketData* GetMarketData() {
  static CMarketData store;
  return &store;
}

st_market_info* CMarketData::GetMarket(WORD type) {
  ZYNS::CAutoLock lock(m_lock.Get());
  auto it = m_index.find(type);
  return it == m_index.end() ? nullptr : m_markets[it->second];
}

int CMarketData::GetMarketCount() {
  ZYNS::CAutoLock lock(m_lock.Get());
  return (int)m_markets.size();
}

st_market_info* CMarketData::GetMarketAt(int pos) {
  ZYNS::CAutoLock lock(m_lock.Get());
  return pos >= 0 && pos < (int)m_markets.size() ? m_markets[pos] : nullptr;
}

// The store takes ownership of m. The index maps a type to a position, which stays right because
// markets are only appended or all cleared together. Callers first check that the type is not
// there yet.
st_market_info* CMarketData::AddMarket(WORD type, st_market_info* m) {
  ZYNS::CAutoLock lock(m_lock.Get());
  m_index[type] = (int)m_markets.size();
  m_markets.push_back(m);
  return m;
}

// Deletes the markets with their contracts and records, so no pointer obtained from the store may
// be used afterwards.
void CMarketData::Clear() {
  ZYNS::CAutoLock lock(m_lock.Get());
  for (st_market_info* m : m_markets) delete m;
  m_markets.clear();
  m_index.clear();
}

// The type is written in hexadecimal, so 0x6100 becomes 6100.market. The name is appended
// directly, so the directory is expected to end with a separator.
std::string CMarketData::MarketFilePath(WORD type) {
  char name[16];
  snprintf(name, sizeof name, "%X.market", (unsigned)type);
  return ZYNS::ui_setting_mgr.GetMarketFilePath() + name;
}

void CMarketData::LoadMarketFiles() {
  std::string dir = ZYNS::ui_setting_mgr.GetMarketFilePath();
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "*.market").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) LoadMarketFile(dir + fd.cFileName);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
}

bool CMarketData::LoadMarketFile(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) {
    MessageBoxA(nullptr, (path + "\r\n文件打开失败！").c_str(), "提示", MB_OK);
    return false;
  }
  // the whole file at once, unbuffered: its size, not the count it holds, bounds what is read
  setvbuf(f, nullptr, _IONBF, 0);
  std::unique_ptr<BYTE[]> buf;
  size_t got = 0;
  struct _stat64 st;
  if (_fstat64(fileno(f), &st) == 0 && st.st_size > 0) {
    buf.reset(new BYTE[(size_t)st.st_size]);
    got = fread(buf.get(), 1, (size_t)st.st_size, f);
  }
  fclose(f);
  const BYTE* data = buf.get();
  if (got < 4) {
    MessageBoxA(nullptr, "读取文件版本失败！", "提示", MB_OK);
    return false;
  }
  // The layout is a 4-byte version, the market block, a 4-byte record count and then the records.
  // A file that has the version but not the whole head is passed over without a message.
  constexpr size_t kHead = 4 + MARKET_BLOCK_SIZE + 4;
  if (got < kHead) return true;  // short
  WORD type = QGetU16(data + 4 + 52);
  if (GetMarket(type)) return true;  // a second file of a type already loaded
  st_market_info* m = new st_market_info;
  memcpy(m->m_block, data + 4, MARKET_BLOCK_SIZE);
  // a short record ends the load
  size_t count = std::min<size_t>(QGetU32(data + 4 + MARKET_BLOCK_SIZE), (got - kHead) / STOCK_RECORD_SIZE);
  m->LoadRecords(std::move(buf), kHead, count);
  // Added only once its records are loaded, so a lookup in the store cannot find it half filled.
  // The data pointer is not used any more, as its buffer now belongs to the market or is gone.
  AddMarket(type, m);
  return true;
}

// The bytes are gathered under the market's lock and written after it is released, so slow disk
// access does not hold up lookups. Writing to a temporary file and then replacing the old one
// keeps the previous cache when a write fails.
bool CMarketData::SaveMarketFile(st_market_info* market) {
  if (!market) return false;
  CreateDirectoryA(ZYNS::ui_setting_mgr.GetMarketFilePath().c_str(), nullptr);
  std::string path = MarketFilePath(market->GetMarketType());
  std::string tmp = path + ".tmp";
  std::vector<BYTE> data;
  {
    ZYNS::CAutoLock lock(market->m_lock.Get());
    size_t count = market->m_stocks.size();
    data.resize(4 + MARKET_BLOCK_SIZE + 4 + STOCK_RECORD_SIZE * count);
    BYTE* p = data.data();
    QPutU32(p, 0);  // version
    memcpy(p + 4, market->m_block, MARKET_BLOCK_SIZE);
    QPutU32(p + 4 + MARKET_BLOCK_SIZE, (UINT)count);
    p += 4 + MARKET_BLOCK_SIZE + 4;
    for (st_stock_info* s : market->m_stocks) {
      memcpy(p, s->record, STOCK_RECORD_SIZE);
      p += STOCK_RECORD_SIZE;
    }
  }
  if (HoldsBytes(path, data)) return true;  // already on disk: not rewritten
  FILE* f = fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
  // The file is closed even after a failed write, and a failing close counts as well, since
  // buffered data may reach the disk only then.
  ok = fclose(f) == 0 && ok;
  if (ok) ok = MoveFileExA(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
  if (!ok) DeleteFileA(tmp.c_str());
  return ok;
}

void CMarketData::CopyBlockFields(st_market_info* m, WORD type, UINT value, UINT date, short entries,
                                  const BYTE* entry) {
  BYTE* b = m->m_block;
  QPutU16(b + 20, type);
  QPutU32(b + 22, value);
  QPutU32(b + 26, date);
  QPutU16(b + 30, (WORD)entries);
  if (entry) {  // without an entry the market keeps its previous one
    memcpy(b + kEntryAt, entry, kEntrySize);
    // The short name that GetShortName returns is the first 20 bytes of the entry.
    memcpy(b + kShortNameAt, entry, 20);
  }
}

// Walks blocks of varying length: a 32-byte head, e entries of 80 bytes, a 4-byte field that
// starts with the contract count, and s contracts of 32 bytes. One entry and two contracts make 32
// + 80 + 4 + 64 = 180 bytes. Negative counts are taken as 0, and the 64-bit offsets keep the sums
// from overflowing.
void CMarketData::InitAllMarket(const BYTE* body, int len) {
  if (!body || len < QH_SIZE) return;
  int blocks = std::max<int>(0, QGetI16(body + QH_COUNT));
  long long at = QH_SIZE;
  for (int i = 0; i < blocks; ++i) {
    long long e = at + kInitBlockHead <= len ? std::max<int>(0, QGetI16(body + at + 22)) : 0;
    long long s = at + kInitBlockHead + kEntrySize * e + 4 <= len
                      ? std::max<int>(0, QGetI16(body + at + kInitBlockHead + kEntrySize * e))
                      : -1;
    long long end = at + kInitBlockHead + kEntrySize * e + 4 + kInitStock * s;
    // A block that does not fit ends the walk, since the start of the next one is unknown; the
    // blocks before it stay applied.
    if (s < 0 || end > len) {
      SXL_LOG("sys", 1, "市场初始化数据长度错误,市场序号:%d,数据长度:%d", i, len);
      break;
    }
    const BYTE* blk = body + at;
    WORD type = QGetU16(blk + 20);
    if (IsQuoteMarketType(type)) {
      st_market_info* m = GetMarket(type);
      if (!m) m = AddMarket(type, new st_market_info);
      CopyBlockFields(m, type, QGetU32(blk + 28), QGetU32(blk + 24), (short)e, e > 0 ? blk + kInitBlockHead : nullptr);
      UpdateMarket(m, blk + kInitBlockHead + kEntrySize * e + 4, (int)s);
    }
    at = end;
  }
  GetQuoteCfgMgr()->UpdateMarketCfg();
}

// Refreshes a market that the store already holds and never adds one. The entry lies at 52 and the
// contracts follow at 52 + 80 = 132. The type is taken from the first contract, and a message
// without contracts is ignored, so it cannot empty the market.
void CMarketData::InitOneMarket(const BYTE* body, int len) {
  if (!body || len < 132) return;
  int s = QGetI16(body + QH_COUNT);
  if (s <= 0 || 132LL + 32LL * s > len) return;
  WORD type = QGetU16(body + 132 + 16);
  st_market_info* m = IsQuoteMarketType(type) ? GetMarket(type) : nullptr;
  if (!m) return;
  CopyBlockFields(m, type, QGetU32(body + 48), QGetU32(body + 44), QGetI16(body + 42), body + 52);
  UpdateMarket(m, body + 132, s);
  GetQuoteCfgMgr()->UpdateMarketCfg();
}

void CMarketData::UpdateMarket(st_market_info* m, const BYTE* first, int count) {
  quote_stock_exten_cfg_info* exten = GetQuoteCfgMgr()->GetStockExtenCfg(m->GetMarketType());
  bool changed = false;
  {
    ZYNS::CAutoLock lock(m->m_lock.Get());
    // Each contract counts as gone until the message lists it. Afterwards 0 means the name is
    // unchanged, 1 that it changed, and 3 that the contract is new.
    for (st_stock_info* s : m->m_stocks) s->mark = 2;
    m->ReserveStocks((size_t)std::max(0, count - (int)m->m_stocks.size()));
    // Dropped contracts bring their own record memory, so they are subtracted. With 300 held, 20
    // free and 500 arriving, places for 200 contracts and 180 records are reserved; NewStock still
    // allocates more if many are replaced.
    m->ReserveRecords((size_t)std::max(0, count - (int)(m->m_stocks.size() + m->m_free.size())));
    if (m->m_stocks.size() < (size_t)count) m->RebuildIndex((size_t)count);
    for (int i = 0; i < count; ++i) {
      const BYTE* rec = first + kInitStock * i;
      st_code_info code = st_code_info::Read(rec + 16);
      std::string key = code.GetCode();
      const quote_stock_exten_item_info* item = exten ? exten->FindItem(key) : nullptr;
      if (key.empty() || code.wMarket == 0 || !item) continue;  // never kept without an extension item
      uint64_t packed = 0;
      int pos = QCodeKey(key, packed) ? m->FindLocked(packed) : -1;
      st_stock_info* s;
      if (pos >= 0) {
        s = m->m_stocks[pos];
        // Compared before the new name is copied over the old one below; afterwards the two would
        // always match.
        s->mark = memcmp(s->record + 8, rec, 16) != 0 ? 1 : 0;
      } else {
        s = m->NewStock();
        // AddLocked reads the key from the record, so the market type and code have to be in place
        // first.
        memcpy(s->record, rec + 16, 8);
        if (!m->AddLocked(s)) continue;
        s->mark = 3;
      }
      memcpy(s->record, rec + 16, 8);
      memcpy(s->record + 8, rec, 16);
      memcpy(s->record + 40, rec + 24, 4);
      memcpy(s->record + 48, rec + 28, 4);
      s->SetCode(item->code);
      s->SetNewCode(item->new_code);
      s->child_type = item->child_type;
      // A -1 in the item means that it has no setting of its own, and the default of the market's
      // extension settings applies.
      s->decimal = item->decimal != -1 ? item->decimal : exten->decimal;
      s->vol_invalid = item->vol_invalid;
      s->price_region = item->price_region;
    }
    // Contracts that were added, dropped or renamed count as a change; new values in other fields
    // alone do not trigger the broadcast.
    for (st_stock_info* s : m->m_stocks) changed |= s->mark != 0;
  }
  if (changed) {
    // RemoveMarked takes the market's lock itself, so it runs after the block above has released
    // it, and before the broadcast, so that receivers find the final table.
    m->RemoveMarked();
    ZYNS::clibc_mgr.Broadcast(update_stock, 0, 0, true);
  }
  // Saved even without a broadcast, as other fields may differ; SaveMarketFile leaves an identical
  // file alone.
  SaveMarketFile(m);
}

void CMarketData::UpdateNowData(const BYTE* record, int len) {
  if (!record || len < 28) return;
  st_code_info code = st_code_info::Read(record);
  st_market_info* m = GetMarket(code.wMarket);
  st_stock_info* s = m ? m->FindStock(code.GetCode()) : nullptr;
  if (!s) return;
  CStockKind kind(code);
  if (kind.IsCategory(1) && kind.IsChildType(3)) {
    // The settlement occupies bytes 56 to 59, so a shorter push has none. A missing or zero one
    // falls back to the previous close: 40 bytes with a previous close of 4500 store 4500. This
    // kind of contract returns without having its previous close updated.
    int settle = len >= 60 ? QGetI32(record + 56) : 0;
    if (settle == 0 && s->GetPreClose() != 0) settle = s->GetPreClose();
    if (settle != s->GetPreSettle()) {
      SXL_LOG("quote", 3, "由主推更新昨结,code:%s,old:%ld,new:%ld", code.GetCode().c_str(), (long)s->GetPreSettle(),
              (long)settle);
      s->SetPreSettle(settle);
    }
    return;
  }
  int close = QGetI32(record + 24);
  if (close != s->GetPreClose()) {
    SXL_LOG("quote", 3, "由主推更新昨收,code:%s,old:%ld,new:%ld", code.GetCode().c_str(), (long)s->GetPreClose(),
            (long)close);
    s->SetPreClose(close);
  }
}

std::string CMarketData::GetStockShowName(st_market_info* market, const st_code_info& code) {
  if (code.szCode[0] == 0) return "";
  st_market_info* m = market ? market : GetMarket(code.wMarket);
  if (!m) return "";
  st_stock_info* s = m->FindStock(code.GetCode());
  // The new code is preferred, then the stored code, and last the code as passed in, which also
  // serves for a contract the market does not hold.
  std::string shown = !s ? "" : s->GetNewCode().empty() ? std::string(s->code) : s->GetNewCode();
  return shown.empty() ? code.GetCode() : shown;
}

// Looks in the extension settings of 0x6100 whatever market the code names; a code without an item
// there gives 0.
int GetStockChildType(const st_code_info& code) {
  quote_stock_exten_cfg_info* exten = GetQuoteCfgMgr()->GetStockExtenCfg(0x6100);
  const quote_stock_exten_item_info* item = exten ? exten->FindItem(code.GetCode()) : nullptr;
  return item ? item->child_type : 0;
}

// A contract that is not in the store counts as having no valid volume.
bool IsVolumeValid(const st_code_info& code) {
  CStockKind kind(code);
  if (kind.IsCategory(2) || kind.IsCategory(3)) return false;
  st_market_info* m = GetMarketData()->GetMarket(code.wMarket);
  st_stock_info* s = m ? m->FindStock(code.GetCode()) : nullptr;
  return s && s->vol_invalid == 0;
}

// Overwrites the block only if the old times are dated on or after the given date; equal dates
// still apply. Segment i takes 4 bytes from 64 + 4i, open before close, so segment 1 goes to 68
// and 70. Returns 1 when the block was changed and 0 otherwise.
int UseOldTradeTime(WORD type, UINT date, BYTE* block) {
  old_market_trade_time_cfg_info* old = GetQuoteCfgMgr()->GetOldTradeTimeCfg(type);
  if (!old || !block || old->date < date) return 0;
  QPutU16(block + 60, (WORD)old->total_time);
  for (int i = 0; i < TRADE_SEGMENTS; ++i) {
    QPutU16(block + 64 + 4 * i, (WORD)old->times[i][0]);
    QPutU16(block + 66 + 4 * i, (WORD)old->times[i][1]);
  }
  return 1;
}
