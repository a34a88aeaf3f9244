/*
 * Turns successive ticks of one contract into list rows by comparing each with the last accepted
 * tick. InitCol sets the columns from the configuration and InitData binds the market and
 * reference price; AddTick refuses everything until a market is bound. Volume and open interest
 * arrive as running totals, so m_lastTick is the baseline for both the new-trade test and the
 * differences shown. Clear drops the baseline and SetLastTick supplies one without adding a row,
 * which lets a list start in the middle of a history.
 */
#include "TickList.h"

#include "ChartCanvas.h"
#include "MarketData.h"
#include "QuoteCfgBase.h"
#include "QuoteCfgMgr.h"
#include "QuoteText.h"

namespace {
// Column ids: InitCol inserts each column under its field's id, and CellOf finds it again by these
// values.
enum : int { kTime = 20003, kPrice = 20004, kVolume = 20005, kInterest = 20006, kNature = 20007 };

void ClearTick(st_stock_tick& t) {
  t = st_stock_tick();
  // Read as a signed short this is -1, which HasLastTick takes as no baseline and which sorts
  // before every time from 0 up.
  t.nTime = (WORD)-1;
}
}  // namespace

CQuoteCell* CTickCellFactory::MakeDataCell(const CQuoteCellProperty&) { return new CQuoteCell; }

CTickList::CTickList(ZYNS::CPrimitive* parent, ZYNS::ICellFactory* factory, ZYNS::IListEvent* sink, int kind)
    : ZYNS::CListCanvas(factory, sink), m_nKind(kind) {
  ClearTick(m_lastTick);
  if (parent) SetParent(parent);
}

CDrawView* CTickList::GetDrawView() const { return dynamic_cast<CDrawView*>(GetParent()); }

int CTickList::InitCol() {
  CDrawView* view = GetDrawView();
  const st_code_info* code = view ? view->GetCode() : nullptr;
  if (!code) return 0;
  CStockKind kind(*code);
  // Selects one of three column lists: 0 for category 1 with child type 3, 1 for the rest of
  // category 1, 2 for all other contracts.
  int id = kind.IsCategory(1) ? (kind.IsChildType(3) ? 0 : 1) : 2;
  quote_list_cfg_info* list = GetQuoteCfgMgr()->GetTickListCfg(m_nKind, id);
  // Without a contract the old columns stay, but from here on a missing list leaves the control
  // with no columns.
  DeleteAllCol();
  if (!list) return 0;
  for (size_t i = 0; i < list->field_ids.size(); ++i) {
    quote_field_cfg_info* field = GetQuoteCfgMgr()->GetFieldCfg(list->field_ids[i]);
    if (!field) continue;
    CTickCellProperty* prop = CTickCellProperty::New();
    prop->m_pFieldCfg = field;
    // A list with fewer widths than fields falls back to the field's own width for the remainder.
    prop->m_nWidth = i < list->widths.size() ? list->widths[i] : field->width;
    prop->m_pList = this;
    InsertCol(GetColCount(), (DWORD)field->get_id(), prop);
  }
  return (int)list->field_ids.size();
}

void CTickList::InitData() {
  CDrawView* view = GetDrawView();
  const st_code_info* code = view ? view->GetCode() : nullptr;
  if (!code) return;
  m_pMarket = GetMarketData()->GetMarket(code->wMarket);
  if (!m_pMarket) return;
  m_stockKind = CStockKind(*code);
  // m_calc keeps the reference price that AddTick compares each price with, so it has to be set up
  // before ticks are added.
  m_calc.InitNoRecord(m_pMarket, m_pMarket->GetStock(code->GetCode()), &m_stockKind);
  m_bHasVolume = IsVolumeValid(*code) ? 1 : 0;
}

void CTickList::Clear() {
  DeleteAllRow();
  ClearTick(m_lastTick);
  m_nLastTotalVolume = 0;
  m_calc.value.SetInvalid();
}

void CTickList::SetLastTick(const st_stock_tick& tick) {
  m_lastTick = tick;
  m_nLastTotalVolume = tick.nVolume;
}

int CTickList::GetVisibleRows() const {
  CRect rc;
  GetClientRect(rc);
  // A row height of 0 and a rectangle lower than one row both end up as 1 row.
  int rows = m_nRowHeight > 0 ? rc.Height() / m_nRowHeight : 0;
  return rows < 1 ? 1 : rows;
}

int CTickList::GetRequestCount() {
  m_nRequestCount = GetVisibleRows();
  if (m_nRequestCount < 30) m_nRequestCount = 30;
  return m_nRequestCount;
}

bool CTickList::IsNewTrade(const st_stock_tick& t) const {
  const st_stock_tick& last = m_lastTick;
  // The totals are compared unsigned, so a total above 2147483647 still counts as larger. After a
  // total of 100, another 100 is no trade and 130 is.
  if (m_bHasVolume) return t.nVolume != 0 && (UINT)t.nVolume > (UINT)last.nVolume;
  // Without volume, time decides first, then the second, then the price. An earlier tick is
  // refused, and one with equal time and second passes only if its price differs.
  if ((short)t.nTime != (short)last.nTime) {
    if ((short)t.nTime < (short)last.nTime) return false;
  } else if ((signed char)t.cSecond != (signed char)last.cSecond) {
    if ((signed char)t.cSecond < (signed char)last.cSecond) return false;
  } else if (t.nPrice == last.nPrice) {
    return false;
  }
  // A tick whose listed fields are all zero carries no trade, even if it got past the order tests.
  return t.nTime || t.cSide || t.cSecond || t.nPrice || t.nVolume || t.nBuyPrice || t.nSellPrice || t.nOpenInterest;
}

const char* CTickList::GetNatureText(int v, int d, int side) {
  // The order of the tests matters: both full matches come before the sign of d. With v = 10, d =
  // -10 stops here, d = 10 on the next line, and d = 4 with side 1 reaches the last line as "多开".
  // The sum is 64-bit so that it can't overflow.
  if ((long long)v + d == 0) return "双平";
  if (v == d) return "双开";
  if (d == 0) return side == 1 ? "空换" : "多换";
  if (d < 0) return side == 1 ? "空平" : "多平";
  return side == 1 ? "多开" : "空开";
}

CQuoteCell* CTickList::CellOf(int row, int field) const {
  int col = GetColIndex((DWORD)field);
  // Null when the configured list lacks the field, so AddTick fills only the columns that exist.
  return col >= 0 ? dynamic_cast<CQuoteCell*>(GetCell(col, row)) : nullptr;
}

bool CTickList::AddTick(st_stock_tick tick) {
  if (!m_pMarket || !IsNewTrade(tick)) return false;
  bool last = HasLastTick();
  // Colour direction, 1 or -1; the nature text uses the 1 or 0 stored in cSide below. A price
  // equal to the ask counts as 1.
  int side = tick.nPrice < tick.nSellPrice ? -1 : 1;
  int row = GetRowCount();
  if (!InsertItem(row, (DWORD_PTR)-1)) return false;
  if (CQuoteCell* cell = CellOf(row, kTime)) cell->SetCellText(FormatTickClock(m_pMarket, tick), 0);
  if (CQuoteCell* cell = CellOf(row, kPrice)) {
    m_calc.Reset(kPrice);
    m_calc.value = tick.nPrice;
    m_calc.nDirection = tick.nPrice == m_calc.nRefPrice ? 0 : tick.nPrice > m_calc.nRefPrice ? 1 : -1;
    cell->UpdateValue(m_calc);
  }
  // With a last total of 100 and a new one of 130 the row shows 30. Without a baseline it shows
  // the whole total, uncoloured, and the nature stays empty.
  int volume = last ? (int)((UINT)tick.nVolume - (UINT)m_lastTick.nVolume) : tick.nVolume;
  int interest = (int)((UINT)tick.nOpenInterest - (UINT)m_lastTick.nOpenInterest);
  if (CQuoteCell* cell = CellOf(row, kVolume)) {
    m_calc.Reset(kVolume);
    m_calc.value = volume;
    m_calc.nDirection = last ? side : 0;
    cell->UpdateValue(m_calc);
  }
  if (CQuoteCell* cell = CellOf(row, kInterest)) {
    m_calc.Reset(kInterest);
    if (last) m_calc.value = interest;
    cell->UpdateValue(m_calc);
  }
  tick.cSide = tick.nPrice >= tick.nSellPrice ? 1 : 0;
  if (CQuoteCell* cell = CellOf(row, kNature)) {
    if (last)
      cell->SetCellText(GetNatureText(volume, interest, tick.cSide), side);
    else
      cell->SetCellText(CString(), 0);
  }
  m_nLastTotalVolume = tick.nVolume;
  // Replaced only after the differences are taken and the row exists; a refused tick or a failed
  // insert leaves the baseline as it was.
  m_lastTick = tick;
  return true;
}

int CTickList::DoMouseMessage(UINT message, CPoint point, LRESULT* result) {
  ZYNS::CListCanvas::DoMouseMessage(message, point, result);
  if (message != WM_LBUTTONDOWN) return 0;
  int row = -1, col = -1;
  if (HitTest(point, row, col) && row >= 0) {
    SetSelRow(row, TRUE, TRUE);
    Refresh();
  }
  // A left press is reported as handled even when it hits no row.
  return 1;
}
