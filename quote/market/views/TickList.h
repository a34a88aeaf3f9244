// The tick list: the trades of one contract, oldest first, one row per trade with its time,
// price, volume, open-interest change and nature, computed against the previous trade.
// UI thread.
#pragma once
#include <windows.h>

#include <ListCanvas.h>

#include "QuoteCalc.h"
#include "QuoteCell.h"
#include "RspHandleData.h"

class CDrawView;

class ZYQUOTE_API CTickCellProperty : public CQuoteCellProperty {
 public:
  static CTickCellProperty* New() { return new CTickCellProperty; }
  void Delete() override { delete this; }
};

// Plain quote cells only (never arrows).
class ZYQUOTE_API CTickCellFactory : public CQuoteCellFactory {
 protected:
  CQuoteCell* MakeDataCell(const CQuoteCellProperty& property) override;
};

class ZYQUOTE_API CTickList : public ZYNS::CListCanvas {
 public:
  enum { kShort = 0, kLong = 1 };
  CTickList(ZYNS::CPrimitive* parent, ZYNS::ICellFactory* factory, ZYNS::IListEvent* sink, int kind);

  // Columns of the kind's tick list for the view's contract; the number of field ids walked.
  virtual int InitCol();
  // The contract's market, reference price and volume rule.
  void InitData() override;
  int DoMouseMessage(UINT message, CPoint point, LRESULT* result) override;

  void Clear();
  void SetLastTick(const st_stock_tick& tick);
  bool HasLastTick() const { return (short)m_lastTick.nTime >= 0; }
  int GetVisibleRows() const;
  // The visible rows, at least 30.
  int GetRequestCount();
  // Appends the tick when it is a new trade.
  bool AddTick(st_stock_tick tick);
  // Whether the tick follows the last one as a new trade.
  bool IsNewTrade(const st_stock_tick& tick) const;
  // The nature of a trade: volume v, open-interest change d, at or above the ask.
  static const char* GetNatureText(int v, int d, int side);

  const st_stock_tick& GetLastTick() const { return m_lastTick; }
  st_market_info* GetMarket() const { return m_pMarket; }
  bool HasVolume() const { return m_bHasVolume != 0; }

 private:
  CDrawView* GetDrawView() const;
  CQuoteCell* CellOf(int row, int field) const;

  int m_nRequestCount = 11;
  st_stock_tick m_lastTick;
  st_market_info* m_pMarket = nullptr;
  st_quote_calc_info m_calc;
  int m_nLastTotalVolume = 0;
  int m_nKind;
  BYTE m_bHasVolume = 0;
  CStockKind m_stockKind{st_code_info()};
};
