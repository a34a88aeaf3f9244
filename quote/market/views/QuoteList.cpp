/*
 * Builds a quote grid from a market's configuration and keeps its cells current. InitData creates
 * the columns, then one row per contract, using the address of the contract's record in the market
 * store as row data; later updates find their row by that address. A pushed record is stored in
 * the data manager first, then UpdateRowData recomputes the row from the stored entry and notes
 * changed cells, which RefreshChanged repaints. Highlighted cells wait in a second list until the
 * one-shot timer's posted message reaches DoTimer.
 */
#include "QuoteList.h"

#include <GlobalMsg.h>
#include <ProcessHelper.h>

#include <algorithm>

#include "MarketData.h"
#include "QuoteCalc.h"
#include "QuoteCfgBase.h"
#include "QuoteCfgMgr.h"
#include "QuoteDataMgr.h"
#include "QuoteText.h"
#include "RspHandleData.h"

namespace {
// Field ids double as column data, so GetColIndex finds these two columns wherever the
// configuration puts them.
constexpr int kFieldCode = 24, kFieldName = 23;
}  // namespace

// ---- CQuoteList -----------------------------------------------------------------------------

CQuoteList::CQuoteList(ZYNS::CPrimitive* parent, ZYNS::ICellFactory* factory, ZYNS::IListEvent* sink)
    : ZYNS::CNormList(factory, sink), m_timer(this, &CQuoteList::OnTimerProc) {
  if (parent) SetParent(parent);
  SetSort(TRUE);
}

// m_timer is declared before the atomics its callback reads, so they would be destroyed while it
// could still run; stopping it here comes first.
CQuoteList::~CQuoteList() { m_timer.Stop(); }

CQuoteListViews* CQuoteList::GetListViews() const { return dynamic_cast<CQuoteListViews*>(GetParent()); }

void CQuoteList::InitData() {
  // Both lists name cells by the data of rows that are about to be deleted.
  m_changed.clear();
  m_highlighted.clear();
  DeleteAllRow();
  DeleteAllCol();
  SetListCfg(nullptr);
  CQuoteListViews* views = GetListViews();
  market_cfg_info* market = views ? views->GetShowInfo().GetMarketCfg() : nullptr;
  if (!market) {
    SetFixedColCount(0);
    return;
  }
  quote_list_cfg_info* list = GetQuoteCfgMgr()->GetListCfg(market->list_id);
  SetListCfg(list);
  for (size_t i = 0; list && i < list->field_ids.size(); ++i) {
    quote_field_cfg_info* field = GetQuoteCfgMgr()->GetFieldCfg(list->field_ids[i]);
    if (!field) continue;  // the column is dropped
    CQuoteCellProperty* prop = CQuoteCellProperty::New();
    prop->m_pFieldCfg = field;
    // i counts configured fields, not inserted columns, so widths stay aligned after a dropped
    // field: with three ids and the second unknown, the third becomes column 1 but still takes
    // widths[2].
    prop->m_nWidth = i < list->widths.size() ? list->widths[i] : field->width;
    prop->m_pList = this;
    InsertCol(GetColCount(), (DWORD)field->get_id(), prop);
  }
  int fixed = 0;
  // Counts the leading fixed columns only: fixed, fixed, normal, fixed gives 2.
  while (fixed < GetColCount()) {
    auto* head = dynamic_cast<CQuoteHeadCell*>(GetHeadCell(fixed));
    if (!head || !head->GetFieldCfg() || !head->GetFieldCfg()->style.is_fixed()) break;
    ++fixed;
  }
  SetFixedColCount(fixed);
  int codeCol = GetColIndex(kFieldCode), nameCol = GetColIndex(kFieldName);
  for (int i = 0; i < market->GetStockCount(); ++i) {
    stock_cfg_info* stock = market->GetStockAt(i);
    st_market_info* m = GetMarketData()->GetMarket((WORD)stock->market);
    const BYTE* record = m ? m->GetStock(stock->code) : nullptr;
    // A contract the store lacks still gets a row, with row data 0 and empty texts; UpdateRowData
    // skips it later.
    ZYNS::CListItem* row = InsertItem(GetRowCount(), (DWORD_PTR)record);
    if (!row) continue;
    CString code, name;
    if (record) {
      code = GetMarketData()->GetStockShowName(m, st_code_info::Read(record)).c_str();
      name = GetStockRecordName(record).c_str();
    }
    // Code and name are written directly, so they show before a realtime entry exists;
    // UpdateRowData would return without touching the row.
    if (auto* cell = codeCol >= 0 ? dynamic_cast<CQuoteCell*>(row->GetItem(codeCol)) : nullptr) cell->SetCellText(code, 0);
    if (auto* cell = nameCol >= 0 ? dynamic_cast<CQuoteCell*>(row->GetItem(nameCol)) : nullptr) cell->SetCellText(name, 0);
  }
}

int CQuoteList::UpdateRowData(int row) {
  const BYTE* record = GetRowCode(row);
  ZYNS::CListItem* item = GetRow(row);
  if (!record || !item) return 0;
  st_code_info code = st_code_info::Read(record);
  st_market_info* market = GetMarketData()->GetMarket(code.wMarket);
  if (!market) return 0;
  const st_realtime_entry* entry = GetQuoteDataMgr()->GetData(code.GetCode());
  if (!entry) return 0;
  CStockKind kind(code);
  st_quote_calc_info info;
  // Prepared once per row; Reset then switches the same context to each column's field.
  info.Init(entry, market, record, &kind);
  int changed = 0;
  for (int c = 0; c < GetColCount(); ++c) {
    auto* cell = dynamic_cast<CQuoteCell*>(item->GetItem(c));
    if (!cell) continue;
    info.Reset((int)GetColData(c));
    if (cell->UpdateValue(info)) {
      changed = 1;
      m_changed.push_back({(DWORD_PTR)record, GetColData(c), cell->GetCellData()->GetChangeTime() != 0});
    }
  }
  return changed;
}

// Cells are named by row and column data, not by index, because sorting may move a row before the
// timer fires.
void CQuoteList::RefreshCell(DWORD_PTR row_data, DWORD col_data) {
  CRect rc;
  if (GetCellRect(GetColIndex(col_data), GetRowIndex(row_data), rc)) Refresh(&rc);
}

void CQuoteList::RefreshChanged() {
  for (const st_changed_cell& c : m_changed) {
    RefreshCell(c.row, c.col);
    if (c.highlighted) m_highlighted.emplace_back(c.row, c.col);
  }
  m_changed.clear();
}

void CQuoteList::UpdateStock(const BYTE* stock) {
  int row = GetRowIndex((DWORD_PTR)stock);
  // Rows without a record carry row data 0, so a null stock could match one of them.
  if (row < 0 || !stock) return;
  m_changed.clear();
  if (UpdateRowData(row)) {
    RefreshChanged();
    StartHighlightTimer();
  }
}

void CQuoteList::UpdateAllRows() {
  m_changed.clear();
  int changed = 0;
  // The |= keeps updating the remaining rows after one has changed; a short-circuiting || would
  // skip them.
  for (int r = 0; r < GetRowCount(); ++r) changed |= UpdateRowData(r);
  if (changed) {
    RefreshChanged();
    StartHighlightTimer();
  }
}

void CQuoteList::StartHighlightTimer() {
  // Each new change restarts the wait, and cells highlighted earlier stay listed until the later
  // expiry.
  m_timer.Stop();
  // the host serves `timer` for its top-level elements: the one above the list
  ZYNS::CTreeNode* node = this;
  while (node->GetParent() && node->GetParent()->GetParent()) node = node->GetParent();
  // Converted to CPrimitive before becoming void*, since a pointer to another base may hold a
  // different address. Target and window are set before the timer starts because the callback
  // reads both.
  m_timerTarget = (LPARAM)(void*)dynamic_cast<ZYNS::CPrimitive*>(node);
  m_hTimerWnd = GetOwnerWnd();
  // The extra 100 puts the repaint after the highlight time has run out.
  if (m_timer.Start((UINT)CCellData::GetHighlightTime() + 100, TIME_ONESHOT)) m_nTimerId = m_timer.GetId();
}

// Runs outside the UI thread, so it reads only atomics and posts; the cells are repainted in
// DoTimer.
void CQuoteList::OnTimerProc(UINT timer_id) {
  HWND wnd = m_hTimerWnd.load();
  if (::timer && ::IsWindow(wnd)) ::PostMessageA(wnd, ::timer, timer_id, m_timerTarget.load());
}

void CQuoteList::DoTimer(UINT timer_id) {
  // A message left over from a replaced timer has an older id and is dropped; its cells wait for
  // the current timer.
  if (timer_id == 0 || timer_id != m_nTimerId.load()) return;
  for (auto& [row, col] : m_highlighted) RefreshCell(row, col);
  m_highlighted.clear();
}

void CQuoteList::ChangeColWidth(int col, int width) {
  auto* list = dynamic_cast<quote_list_cfg_info*>(GetListCfg());
  if (!list) return;
  if (!list->IsWidthVaild()) {
    // Surplus widths are cut and missing ones appended: 5 fields with 3 widths gain the default
    // widths of the last two.
    list->widths.resize(std::min(list->widths.size(), list->field_ids.size()));
    for (size_t i = list->widths.size(); i < list->field_ids.size(); ++i) {
      quote_field_cfg_info* field = GetQuoteCfgMgr()->GetFieldCfg(list->field_ids[i]);
      list->widths.push_back(field ? field->width : quote_field_cfg_info().width);
    }
  }
  list->SetColWidth(col, width);
}

void CQuoteList::MoveRowOrder(int from, int to) {
  // While sorted, row positions do not match the configuration's order, so a move would have no
  // clear target.
  if (GetSortInfo().nState != 0) return;
  const BYTE* a = GetRowCode(from);
  const BYTE* b = GetRowCode(to);
  CQuoteListViews* views = GetListViews();
  market_cfg_info* market = views ? views->GetShowInfo().GetMarketCfg() : nullptr;
  if (!a || !b || !market) return;
  market->MoveStock(st_code_info::Read(a).GetCode(), st_code_info::Read(b).GetCode());
}

// ---- CQuoteListViews ------------------------------------------------------------------------

CQuoteListViews::CQuoteListViews(HWND owner, const st_show_view_info& info, ZYNS::IListEvent* sink)
    : ZYNS::CNormListView(owner, sink), m_info(info), m_nKey((int)ZYNS::CreateKey()) {
  auto* list = new CQuoteList(nullptr, &m_factory, this);
  SetListVas(list);
  list->SetParent(this, GetScrollVas());  // below the scroll canvas, where the base keeps its list
}

// m_factory is destroyed before the base destructor runs, so the list has to go here.
CQuoteListViews::~CQuoteListViews() { SetListVas(nullptr); }  // its cells go back to our factory

void CQuoteListViews::ReloadList() {
  if (GetListVas()) GetListVas()->InitData();
  GetScrollVas()->InitData();
}

CQuoteList* CQuoteListViews::GetQuoteList() const { return dynamic_cast<CQuoteList*>(GetListVas()); }

void CQuoteListViews::UpdateAllRows() {
  if (CQuoteList* list = GetQuoteList()) list->UpdateAllRows();
}

void CQuoteListViews::OnRealtimePush(const BYTE* record, int len) {
  // The record must be long enough to hold a code before its full length can be worked out.
  if (!record || len < st_code_info::SIZE) return;
  int need = DataParsing::GetRealTimeDataLen(record);
  if (need <= 0 || len < need) return;
  ASK_DATA_EX data;
  data.pData = const_cast<BYTE*>(record);
  data.nLen = need;
  // Stored before the row is looked up, because UpdateRowData reads the entry back from the data
  // manager; it is kept even when no row shows the contract.
  GetQuoteDataMgr()->SetData(data);
  CQuoteList* list = GetQuoteList();
  market_cfg_info* market = m_info.GetMarketCfg();
  if (!list || !market) return;
  st_code_info code = st_code_info::Read(record);
  stock_cfg_info* stock = market->FindStock(code.GetCode());
  st_market_info* m = stock ? GetMarketData()->GetMarket((WORD)stock->market) : nullptr;
  // Rows are matched by address, so the store's own record is needed here, not the pushed one.
  const BYTE* stored = m ? m->GetStock(stock->code) : nullptr;
  if (stored) list->UpdateStock(stored);
}

void CQuoteListViews::DoTimer(UINT timer_id) {
  if (GetListVas()) GetListVas()->DoTimer(timer_id);
}
