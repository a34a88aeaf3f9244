/*
 * Shows a row of index bars, one for each configured code, and keeps them current from short
 * pushes. The page CZhiShuShowView owns the view, whose canvas owns the bars. RequestData asks for
 * the quotes and subscribes the window; each push then goes from DoRspData to OnShortPush, which
 * finds the bar by code and hands it the formatted price, change and direction. Subscriptions are
 * tied to the owner window, so the page gives them up before it is rebuilt or destroyed.
 */
#include "ZhiShuView.h"

#include <DrawFunc.h>
#include <GDIMgr.h>
#include <LayoutCfgInfo.h>

#include <cstdlib>

#include "MarketData.h"
#include "QuoteCfgBase.h"
#include "QuoteCfgMgr.h"
#include "QuoteDataMgr.h"
#include "ReqHandleData.h"
#include "ValueFormatter.h"
#include "ZYQuote.h"

namespace {
constexpr int kArrowField = 10083;
// Byte length of one record in the push body, the step from one code to the next.
constexpr int kShortRecord = 32;

int LayoutSize(const ZYNS::CLayoutCfgInfo* layout, const char* name, const char* def) {
  // Without a layout the default text is converted, so sizes always have a value.
  return std::atoi(layout ? layout->GetAttrib(name, def).c_str() : def);
}

void SetPriceText(CPriceText& t, DWORD margin_right) {
  t.SetFont(ZYNS::gdi_mgr.GetFontProperty(55));
  t.SetStyle(4);
  t.SetMargin(ZYNS::CMargin(0, 0, (int)margin_right, 0));
  // Colours for direction 0, 1 and -1; SetDirection later chooses among them.
  t.SetColor(ZYNS::gdi_mgr.GetHighLowColorProperty(0));
  t.SetRiseColor(ZYNS::gdi_mgr.GetHighLowColorProperty(1));
  t.SetFallColor(ZYNS::gdi_mgr.GetHighLowColorProperty(-1));
}
}  // namespace

CString FormatFieldValue(int field_id, st_market_info* market, const std::string& code, const CDataValue& value) {
  quote_field_cfg_info* field = GetQuoteCfgMgr()->GetFieldCfg(field_id);
  // An unknown field or market gives an empty text rather than an unformatted number.
  if (!field || !market) return CString();
  st_value_format_info info;
  info.value = &value;
  info.value_type = field->value_type;
  info.null_type = field->null_type;
  info.decimals = (int16_t)market->GetStockDecimal(code);
  // A market without a price unit counts as 1, which leaves the number undivided.
  info.unit = market->GetPriceUnit() ? market->GetPriceUnit() : 1;
  return CValueFormatter::GetInstance().Format(info);
}

// ---- bar -------------------------------------------------------------------------------------

CZhiShuBar::CZhiShuBar()
    : m_pBack(ZYNS::gdi_mgr.GetColorProperty(131)), m_pFrame(ZYNS::gdi_mgr.GetColorProperty(132)), m_pLayout(nullptr) {
  m_name.SetFont(ZYNS::gdi_mgr.GetFontProperty(54));
  m_name.SetColor(ZYNS::gdi_mgr.GetColorProperty(130));
  m_name.SetStyle(4);
  m_name.SetMargin(ZYNS::CMargin(0, 0, 2, 0));
  SetPriceText(m_price, 2);
  SetPriceText(m_change, 0);
  if (ZYNS::CLayoutCfgInfo* shared = ZYNS::gdi_mgr.GetLayoutInfo(7))
    m_pLayout = static_cast<ZYNS::CLayoutCfgInfo*>(shared->NewCopy());
  ZYNS::CLayoutItemInfo* arrowItem = m_pLayout ? m_pLayout->GetItem(2) : nullptr;
  // The layout may name another field for the arrow; without item 2 or its attribute it is 10083.
  int field = arrowItem ? std::atoi(arrowItem->GetAttrib("field", "10083").c_str()) : kArrowField;
  m_arrow.SetFieldCfg(GetQuoteCfgMgr()->GetFieldCfg(field));
  if (!m_pLayout) return;
  struct {
    int id;
    // Item -1 stands for the bar itself, 0 to 3 for its name, price, arrow and change. Ids the
    // layout lacks are skipped.
    ZYNS::ILayoutInterface* element;
  } const items[] = {{-1, this}, {0, &m_name}, {1, &m_price}, {2, &m_arrow}, {3, &m_change}};
  for (auto& i : items)
    if (ZYNS::CLayoutItemInfo* item = m_pLayout->GetItem(i.id)) item->Init(i.element);
}

CZhiShuBar::~CZhiShuBar() {
  if (!m_pLayout) return;
  // Reset comes before Delete, while the elements handed to Init still exist.
  m_pLayout->Reset();
  m_pLayout->Delete();
}

void CZhiShuBar::SetName(const std::string& name) {
  m_name.SetText(name.c_str());
  UpdateRect();
}

void CZhiShuBar::SetValues(const CString& price, const CString& change, int direction) {
  m_price.SetText(price);
  m_change.SetText(change);
  m_price.SetDirection(direction);
  m_change.SetDirection(direction);
  // The arrow takes its direction through its cell data, and all three elements get the same one
  // so that their colours agree.
  m_arrow.GetCellData()->SetDirection(direction);
  // The layout runs again after the texts are set, so that it works with the new contents.
  UpdateRect();
}

CSize CZhiShuBar::GetPreferredSize() const {
  // Taken from the layout alone, 200 by 30 by default, so the bars don't shift when prices change.
  return CSize(LayoutSize(m_pLayout, "width", "200"), LayoutSize(m_pLayout, "height", "30"));
}

void CZhiShuBar::UpdateRect() {
  if (m_pLayout) m_pLayout->ReLayout();
}

void CZhiShuBar::Draw(CDC* pDC) {
  if (!pDC) return;
  CRect rc = GetRect();
  // Painted before the elements, which would otherwise be covered. The mask keeps the 24 colour
  // bits of a COLORREF.
  if (m_pBack) pDC->FillSolidRect(&rc, m_pBack->GetColor() & 0xFFFFFF);
  if (m_pFrame) ZYNS::DrawFrame(pDC->GetSafeHdc(), &rc, m_pFrame->GetColor() & 0xFFFFFF);
  m_name.Draw(pDC);
  ZYNS::st_cell_draw info;
  info.pDC = pDC;
  info.bDrawLine = 0;
  info.nSelect = 0;
  m_arrow.Draw(info);
  m_price.Draw(pDC);
  m_change.Draw(pDC);
}

// ---- canvas ------------------------------------------------------------------------------------

CZhiShuCanvas::CZhiShuCanvas(ZYNS::CPrimitive* parent) : CCanvas(parent) {}

CZhiShuCanvas::~CZhiShuCanvas() {
  // The map holds plain pointers and the canvas owns the bars, so each is deleted before the map
  // is cleared.
  for (int i = 0; i < m_bars.GetCount(); ++i) delete m_bars.GetAt(i);
  m_bars.Clear();
}

void CZhiShuCanvas::InitData() {
  CQuoteCfgMgr::ZhiShuList& list = GetQuoteCfgMgr()->GetZhiShuList();
  for (int i = 0; i < list.GetCount(); ++i) {
    zhi_shu_cfg_info* cfg = list.GetAt(i);
    auto* bar = new CZhiShuBar();
    if (!m_bars.Add(cfg->code, bar)) {  // a code listed twice keeps its first bar
      delete bar;
      continue;
    }
    st_market_info* market = GetMarketData()->GetMarket((WORD)cfg->market);
    const BYTE* stock = market ? market->GetStock(cfg->code) : nullptr;
    // A code whose market or stock isn't found still keeps its bar, only without a name.
    if (stock) bar->SetName(GetStockRecordName(stock));
  }
}

void CZhiShuCanvas::UpdateRect() {
  const CRect& rc = GetRect();
  int x = rc.left;
  for (int i = 0; i < m_bars.GetCount(); ++i) {
    CZhiShuBar* bar = m_bars.GetAt(i);
    CSize s = bar->GetPreferredSize();
    // Bars are set side by side at their preferred size: three of 200 starting at 0 lie at 0, 200
    // and 400. The canvas width doesn't limit them.
    bar->SetRect(CRect(x, rc.top, x + s.cx, rc.top + s.cy));
    bar->UpdateRect();
    x += s.cx;
  }
}

void CZhiShuCanvas::Draw(CDC* pDC) {
  for (int i = 0; i < m_bars.GetCount(); ++i) m_bars.GetAt(i)->Draw(pDC);
}

int CZhiShuCanvas::OnShortPush(const BYTE* body) {
  if (!body) return 0;
  // The count is a signed 16-bit number; zero or less skips the loop and reports no change.
  int count = QGetI16(body + QH_COUNT);
  int changed = 0;
  for (int i = 0; i < count; ++i) {
    const BYTE* rec = body + QH_SIZE + kShortRecord * i;
    st_code_info code = st_code_info::Read(rec);
    CZhiShuBar* bar = m_bars.Find(code.GetCode());
    // The push may carry codes that have no bar here; they are passed over.
    if (!bar) continue;
    st_market_info* market = GetMarketData()->GetMarket(code.wMarket);
    st_stock_info* stock = market ? market->FindStock(code.GetCode()) : nullptr;
    if (!stock) continue;
    int price = QGetI32(rec + 8);
    CDataValue v;
    v = price;
    CString priceText = FormatFieldValue(0, market, code.GetCode(), v);
    int ref = stock->GetPreClose();
    // The reference is the previous close, except for child type 3, which uses the previous
    // settlement unless that is 0.
    if (CStockKind(code).IsChildType(3) && stock->GetPreSettle() != 0) ref = stock->GetPreSettle();
    int direction = price == ref ? 0 : price > ref ? 1 : -1;
    CDataValue d;
    // Subtracted as doubles so that the difference can't overflow an int. A price of 3510 against
    // 3500 gives 10 and direction 1.
    d = (double)price - (double)ref;
    bar->SetValues(priceText, FormatFieldValue(8, market, code.GetCode(), d), direction);
    // Set once any bar has been updated; DoRspData repaints only then.
    changed = 1;
  }
  return changed;
}

// ---- view and page ---------------------------------------------------------------------------

CZhiShuView::CZhiShuView(HWND owner) : m_canvas(this) { SetOwnerWnd(owner); }

CZhiShuView::~CZhiShuView() = default;

void CZhiShuView::Draw(CDC* pDC) { m_canvas.Draw(pDC); }

void CZhiShuView::UpdateRect() {
  // The canvas covers the whole view and places its bars once it has its rectangle.
  m_canvas.SetRect(GetRect());
  m_canvas.UpdateRect();
}

CZhiShuShowView::~CZhiShuShowView() {
  // Goes first, while the owner window that identifies the subscriptions can still be asked for.
  ReleaseSubscriptions();
  delete m_pView;
  m_pView = nullptr;
}

void CZhiShuShowView::Create(HWND owner) {
  SetOwnerWnd(owner);
  CreateIndexView();
}

void CZhiShuShowView::CreateIndexView() {
  // Deleting null does nothing, so this serves the first creation as well as a rebuild. The new
  // view has no size until UpdateRect runs.
  delete m_pView;
  m_pView = new CZhiShuView(GetOwnerWnd());
  m_pView->SetParent(this);
  m_pView->InitData();
}

int CZhiShuShowView::RequestData() {
  std::vector<st_code_info> codes;
  CQuoteCfgMgr::ZhiShuList& list = GetQuoteCfgMgr()->GetZhiShuList();
  for (int i = 0; i < list.GetCount(); ++i) {
    zhi_shu_cfg_info* cfg = list.GetAt(i);
    st_market_info* market = GetMarketData()->GetMarket((WORD)cfg->market);
    const BYTE* stock = market ? market->GetStock(cfg->code) : nullptr;
    // Only stocks found in the market data are requested, under the code stored in their own
    // record.
    if (stock) codes.push_back(st_code_info::Read(stock));
  }
  CReqHandleData rt(GetOwnerWnd());
  rt.S_0x201(codes);
  if (rt.HasReqData()) SendQuoteReq(&rt, 1, (UINT)-1);
  CPushWndRoute* route = GetPushWndRoute(QT_SHORT_PUSH);
  // Subscribing comes before S_0xA02, which takes no codes of its own and builds its request from
  // those the windows hold.
  for (const st_code_info& c : codes) route->Subscribe(c, GetOwnerWnd());
  CReqHandleData sub(GetOwnerWnd()), all(GetOwnerWnd());
  sub.S_0xA02();
  if (sub.HasReqData()) {
    // The subscription request is sent wrapped in a 0x8FFE request, and only if it has any
    // content.
    all.S_0x8FFE({&sub});
    if (all.HasReqData()) SendQuoteReq(&all, 1, (UINT)-1);
  }
  return 1;
}

void CZhiShuShowView::ReleaseSubscriptions() {
  CPushWndRoute* route = GetPushWndRoute(QT_SHORT_PUSH);
  CQuoteCfgMgr::ZhiShuList& list = GetQuoteCfgMgr()->GetZhiShuList();
  // Goes through the configured codes, so it needs no list of what was really subscribed.
  for (int i = 0; i < list.GetCount(); ++i) route->Unsubscribe(list.GetAt(i)->code, GetOwnerWnd());
  // the codes other windows still hold (none: count 0), so their pushes go on
  CReqHandleData sub(GetOwnerWnd());
  sub.S_0xA02();
  // The connection is checked because this also runs from the destructor, when there may be none
  // left.
  if (sub.HasReqData() && GetQuoteComm()) SendQuoteReq(&sub, 1, (UINT)-1);
}

void CZhiShuShowView::DoInitMarket() {
  // The old subscriptions go first, then the view is rebuilt so that its bars read their names
  // from the current market data. It gets its rectangle before the new request is sent.
  ReleaseSubscriptions();
  delete m_pView;
  m_pView = nullptr;
  CreateIndexView();
  UpdateRect();
  RequestData();
  Refresh();
}

void CZhiShuShowView::DoRspData(WPARAM wParam, LPARAM) {
  const BYTE* body = (const BYTE*)wParam;
  // The first two bytes of the body hold the message type; anything but a short push is ignored.
  if (!body || QGetU16(body) != QT_SHORT_PUSH || !m_pView) return;
  if (m_pView->OnShortPush(body)) Refresh();
}

void CZhiShuShowView::DrawView(CDC* pDC) {
  if (m_pView) m_pView->Draw(pDC);
}

void CZhiShuShowView::SetRect(const CRect& rect) {
  ZYNS::CPrimitive::SetRect(rect);
  // Storing the rectangle isn't enough: the view and its bars are placed only by UpdateRect.
  UpdateRect();
}

void CZhiShuShowView::UpdateRect() {
  if (!m_pView) return;
  m_pView->SetRect(GetRect());
  m_pView->UpdateRect();
}

CDataShowViewInterface* CreateZhiShuShowView(HWND owner) {
  auto* page = new CZhiShuShowView();
  // Create builds the view but sends no request; data comes only after RequestData.
  page->Create(owner);
  return page;
}
