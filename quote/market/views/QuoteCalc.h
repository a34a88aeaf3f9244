// Quote field calculators: the value, text and direction of one quote field of a contract,
// computed from its last realtime record, its stock record and its market. UI thread.
#pragma once
#include <windows.h>
#include <plat/afxstr.h>

#include "DataValue.h"
#include "QuoteDataMgr.h"
#include "QuoteStruct.h"

class st_market_info;
struct st_stock_info;

// The calculation context of one contract; it borrows every pointer.
struct ZYQUOTE_API st_quote_calc_info {
  const st_realtime_entry* pRealtime = nullptr;
  const BYTE* pStockRecord = nullptr;  // 52-byte stock record
  st_stock_info* pStockInfo = nullptr;
  st_market_info* pMarket = nullptr;
  const CStockKind* pKind = nullptr;
  int nFieldId = 0;
  int nUnit = 1;
  int nRefPrice = 0;   // previous settlement for child type 3, else previous close
  int nPriceUnit = 0;  // the market's price divisor
  short nDecimal = 2;
  int nMinuteCount = 0;  // trading minutes of the day plus 1
  CDataValue value;
  CString strText;
  int nDirection = 0;  // -1 down, 0 flat, 1 up

  void Init(const st_realtime_entry* realtime, st_market_info* market, const BYTE* stockRecord,
            const CStockKind* kind);
  void InitNoRecord(st_market_info* market, const BYTE* stockRecord, const CStockKind* kind);
  void Reset(int fieldId);

  // The realtime record and its length (0 without one).
  const BYTE* GetRecord() const { return pRealtime ? pRealtime->pData : nullptr; }
  int GetRecordLen() const { return pRealtime && pRealtime->pData ? pRealtime->nLen : 0; }
  bool IsPriceRegion() const;
  bool IsVolInvalid() const;
};

typedef void (*QuoteCalcFunc)(st_quote_calc_info& info);

constexpr int QUOTE_CALC_COUNT = 71;

class ZYQUOTE_API CQuoteCalcTable {
 public:
  // Null for a type outside 0 to 70.
  QuoteCalcFunc GetCalc(int type) const;
  // 1 after running the type's calculator; 0, the context untouched, without one.
  int Calc(int type, st_quote_calc_info& info) const;

 private:
  friend ZYQUOTE_API CQuoteCalcTable& GetQuoteCalcTable();
  CQuoteCalcTable();
  QuoteCalcFunc m_funcs[QUOTE_CALC_COUNT];
};

ZYQUOTE_API CQuoteCalcTable& GetQuoteCalcTable();
