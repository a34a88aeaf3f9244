/*
 * Turns configuration records into groups of text cells, computes their values and places them on
 * a panel. InitCells clears the old groups, chooses a record by the contract's kind and adds
 * groups keyed by their position in that record, with each value keyed by field id. UpdateValues
 * uses those ids to recompute the values from the last realtime entry, and RefreshValues redraws
 * the view only if a text changed. UpdateRect places the groups, while GetContentHeight supplies
 * the height for DoRecalcSize.
 */
#include "QuotePanels.h"

#include "MarketData.h"
#include "QuoteCalc.h"
#include "QuoteCfgBase.h"
#include "QuoteCfgMgr.h"
#include "QuoteDataMgr.h"

namespace {

// A property of a title (text) or of a value (field record), handed over and deleted.
template <class F>
void WithProperty(const CString& title, int width, quote_field_cfg_info* field, F&& use) {
  // The property is released as soon as use returns, so use must not keep p for later.
  CGroupTextCellProperty* p = CGroupTextCellProperty::New();
  p->m_strTitle = title;
  p->m_nWidth = width;
  p->m_pFieldCfg = field;
  use(p);
  p->Delete();
}

int WidthAt(const std::vector<int>& widths, size_t i, int fallback) { return i < widths.size() ? widths[i] : fallback; }

}  // namespace

// ---- shared --------------------------------------------------------------------------------

const st_code_info* GetViewCode(const CCanvas& canvas) {
  CDrawView* view = canvas.GetDrawView();
  const st_code_info* code = view ? view->GetCode() : nullptr;
  // An empty code counts as no contract, so callers need to test only for null.
  return code && !code->IsEmpty() ? code : nullptr;
}

bool st_view_calc::Init(const CCanvas& canvas) {
  const st_code_info* code = GetViewCode(canvas);
  if (!code) return false;
  std::string text = code->GetCode();
  st_market_info* market = GetMarketData()->GetMarket(code->wMarket);
  const st_realtime_entry* entry = GetQuoteDataMgr()->GetData(text);
  if (!market || !entry) return false;
  // kind is filled before info gets its address. It is a member so that it lives as long as info
  // does.
  kind = CStockKind(*code);
  info.Init(entry, market, market->GetStock(text), &kind);
  return true;
}

// m_factory is declared after m_groups and destroyed before it, so the groups built with it are
// deleted while it still exists.
CQuotePanelCanvas::~CQuotePanelCanvas() { ClearGroups(); }

void CQuotePanelCanvas::ClearGroups() {
  // The map holds plain pointers, so each group is deleted before the entries are dropped.
  for (int i = 0; i < m_groups.GetCount(); ++i) m_groups.GetAt(i)->Delete();
  m_groups.Clear();
}

CGroupText* CQuotePanelCanvas::AddGroup(int key, const CString& title, int title_width) {
  auto* group = new CGroupText(&m_factory);
  // A key already in use is refused; the new group is then deleted and null tells the caller to
  // skip it.
  if (!m_groups.Add(key, group)) {
    group->Delete();
    return nullptr;
  }
  WithProperty(title, title_width, nullptr, [&](CGroupTextCellProperty* p) { group->SetTitle(p); });
  return group;
}

bool CQuotePanelCanvas::UpdateValues() {
  st_view_calc calc;
  if (!calc.Init(*this)) return false;
  st_quote_calc_info& info = calc.info;
  bool changed = false;
  for (int g = 0; g < m_groups.GetCount(); ++g) {
    CGroupText* group = m_groups.GetAt(g);
    for (int v = 0; v < group->GetValueCount(); ++v) {
      // One context serves the whole panel and is switched to each value's field id, the key given
      // to AddValue.
      info.Reset(group->GetValueKeyAt(v));
      if (group->GetValueAt(v)->UpdateValue(info)) changed = true;
    }
  }
  return changed;
}

void CQuotePanelCanvas::RefreshValues() {
  if (!UpdateValues()) return;
  if (CDrawView* view = GetDrawView()) view->Refresh();
}

void CQuotePanelCanvas::Draw(CDC* pDC) {
  for (int i = 0; i < m_groups.GetCount(); ++i) m_groups.GetAt(i)->Draw(pDC);
}

int CQuotePanelCanvas::DoRecalcSize(CSize& size) {
  // Only the height depends on the content; the width is left at 0.
  size = CSize(0, GetContentHeight());
  return 1;
}

// ---- card ----------------------------------------------------------------------------------

int CCardQuoteCanvas::RecordIdFor(const CStockKind& kind) {
  // Outside category 1 the child type is not looked at. Inside it, types 3 and 2 are tested before
  // 1, so a kind matching both gets record 0; -1 leaves the card empty.
  if (!kind.IsCategory(1)) return 2;
  if (kind.IsChildType(3) || kind.IsChildType(2)) return 0;
  if (kind.IsChildType(1)) return 1;
  return -1;
}

int CCardQuoteCanvas::InitCells() {
  ClearGroups();
  m_nCol = 0;
  const st_code_info* code = GetViewCode(*this);
  if (!code) return 0;
  int id = RecordIdFor(CStockKind(*code));
  card_quote_list_cfg_info* rec = id >= 0 ? GetQuoteCfgMgr()->GetCardListCfg(id) : nullptr;
  if (!rec) return 0;
  m_nCol = rec->col;
  if (m_nCol <= 0) return 0;  // no columns: no pairs
  // Only full rows are shown: 11 fields in 4 columns give 11 / 4 * 4 = 8, and the last 3 are left
  // out.
  size_t col = (size_t)m_nCol, shown = rec->field.size() / col * col;
  for (size_t k = 0; k < shown; ++k) {
    size_t j = k % col;
    quote_field_cfg_info* field = GetQuoteCfgMgr()->GetFieldCfg(rec->field[k]);
    // The key k is not reused for a skipped field, so its place stays blank and later pairs do not
    // shift.
    if (!field) continue;
    // A width entry past the list: 0 for the label, the field's own width for the value.
    CGroupText* group = AddGroup((int)k, field->get_name().c_str(), WidthAt(rec->width, j * col, 0));
    if (!group) continue;
    WithProperty("", WidthAt(rec->width, j * col + 1, field->width), field,
                 [&](CGroupTextCellProperty* p) { group->AddValue(field->get_id(), p); });
  }
  return GetGroupCount();
}

int CCardQuoteCanvas::GetContentHeight() const {
  int n = GetGroupCount();
  if (n == 0 || m_nCol <= 0) return m_nRowHeight;
  // Rounds up to whole rows: 7 groups in 3 columns need 3 rows, 60 high at a row height of 20.
  return (n / m_nCol + (n % m_nCol ? 1 : 0)) * m_nRowHeight;
}

void CCardQuoteCanvas::UpdateRect() {
  if (m_nCol <= 0) return;
  const CRect& r = GetRect();
  int w = r.Width() / m_nCol;
  for (int i = 0; i < m_groups.GetCount(); ++i) {
    // The place comes from the key, not from the index i: key 5 in 3 columns is row 1, column 2.
    // With a width of 100, w is 33 and one pixel stays unused on the right.
    int k = m_groups.GetKeyAt(i), row = k / m_nCol, c = k % m_nCol;
    int top = r.top + row * m_nRowHeight, left = r.left + c * w;
    CGroupText* group = m_groups.GetAt(i);
    group->SetRect(CRect(left, top, left + w, top + m_nRowHeight));
    group->UpdateRect();
  }
}

// ---- multi-level ---------------------------------------------------------------------------

int CMultiQuoteCanvas::InitCells() {
  ClearGroups();
  const st_code_info* code = GetViewCode(*this);
  if (!code) return 0;
  multi_quote_list_cfg_info* rec = GetQuoteCfgMgr()->GetMultiListCfg(RecordIdFor(CStockKind(*code)));
  if (!rec) return 0;
  for (int i = 0; i < rec->GetItemCount(); ++i) {
    const quote_item_cfg_info* item = rec->GetItemAt(i);
    if (!item) continue;
    CGroupText* group = AddGroup(i, item->get_name().c_str(), WidthAt(rec->width, 0, 0));
    if (!group) continue;
    for (size_t j = 0; j < item->field.size(); ++j) {
      quote_field_cfg_info* field = GetQuoteCfgMgr()->GetFieldCfg(item->field[j]);
      // A skipped field still uses up its width entry, so the following values keep theirs.
      if (!field) continue;
      // Value cells past the width list take the field's own width.
      WithProperty("", WidthAt(rec->width, j + 1, field->width), field,
                   [&](CGroupTextCellProperty* p) { group->AddValue(field->get_id(), p); });
    }
  }
  return rec->GetItemCount();
}

int CMultiQuoteCanvas::GetContentHeight() const { return GetGroupCount() * m_nRowHeight + m_nGap; }

void CMultiQuoteCanvas::UpdateRect() {
  const CRect& r = GetRect();
  int n = m_groups.GetCount(), y = r.top;
  for (int i = 0; i < n; ++i) {
    // The gap splits the rows into halves: with 10 groups from y = 0, the fifth starts at 80 and
    // the sixth at 110, ending at 210, which is what GetContentHeight returns. Rows follow the
    // order of the groups, so a skipped item leaves no hole.
    if (i == n / 2) y += m_nGap;
    CGroupText* group = m_groups.GetAt(i);
    group->SetRect(CRect(r.left, y, r.right, y + m_nRowHeight));
    group->UpdateRect();
    y += m_nRowHeight;
  }
}
