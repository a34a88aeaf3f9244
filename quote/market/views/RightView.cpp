#include "RightView.h"

#include <GDIMgr.h>
#include <LayoutCfgInfo.h>
#include <TextHelper.h>
#include <PageMgr.h>
#include <plat/afxfile.h>
#include <scribex.h>

#include <exception>

#include "MarketData.h"
#include "QuoteCfgBase.h"
#include "QuoteCfgMgr.h"
#include "QuoteDataMgr.h"
#include "QuoteText.h"
#include "ShowView.h"
#include "ZYQuote.h"

namespace {

const int kNameField = 10240;       // the contract's display name
const int kRecordNameField = 10230;  // the stock record's name

}  // namespace

// ---- depth head ----------------------------------------------------------------------------

CPanKouHead::~CPanKouHead() {
  ClearCells();
  if (m_pLayout) m_pLayout->Reset();
}

void CPanKouHead::ClearCells() {
  for (CQuoteCell* cell : m_cells) m_factory.DeleteCell(cell);
  m_cells.clear();
  if (m_pCheck) m_pCheck->Delete();
  m_pCheck = nullptr;
}

void CPanKouHead::InitCells() {
  ZYNS::CLayoutCfgInfo* layout = ZYNS::gdi_mgr.GetLayoutInfo(0);
  if (!layout) return;
  if (m_pLayout && m_pLayout != layout) m_pLayout->Reset();
  m_pLayout = layout;
  ClearCells();
  const st_code_info* code = GetViewCode(*this);
  st_market_info* market = code ? GetMarketData()->GetMarket(code->wMarket) : nullptr;
  for (int i = 0; i < layout->GetItemCount(); ++i) {
    ZYNS::CLayoutItemInfo* item = layout->GetItemAt(i);
    if (item->is_parent_item()) {
      item->Init(this);
      continue;
    }
    std::string text = item->GetAttrib("field", "");
    if (text.empty()) continue;
    int id = ZYNS::StringToInt(text.c_str());
    quote_field_cfg_info* field = GetQuoteCfgMgr()->GetFieldCfg(id);
    if (!field) continue;
    CQuoteCellProperty* p = CQuoteCellProperty::New();
    p->m_pFieldCfg = field;
    p->m_nWidth = field->width;
    auto* cell = dynamic_cast<CQuoteCell*>(m_factory.CreateDataCell(p));
    p->Delete();
    if (!cell) continue;
    cell->DisableHighlight();
    if (id == kNameField && market)
      cell->SetCellText(GetMarketData()->GetStockShowName(market, *code).c_str(), 0);
    else if (id == kRecordNameField && market)
      if (const BYTE* record = market->GetStock(code->GetCode())) cell->SetCellText(GetStockRecordName(record).c_str(), 0);
    item->Init(cell);
    m_cells.push_back(cell);
  }
  m_pCheck = new ZYNS::CCheckButton;
  if (ZYNS::CLayoutItemInfo* item = layout->GetItem(9)) item->Init(m_pCheck);
  m_pCheck->SetParent(this);
  m_pCheck->SetId(0);
  m_pCheck->SetImage(ZYNS::gdi_mgr.GetImageProperty(66));
  m_pCheck->SetTipsStyle(1);
  m_pCheck->SetButtonEvent(this);
  m_pCheck->SetMargin(ZYNS::CMargin(0, 0, 0, 0));
  SetFavourite(code && IsCustomStock(code), false);
}

bool CPanKouHead::UpdateValues() {
  st_view_calc calc;
  if (!calc.Init(*this)) return false;
  bool changed = false;
  for (CQuoteCell* cell : m_cells) {
    calc.info.Reset(cell->GetCellData()->m_nFieldId);
    if (cell->UpdateValue(calc.info)) changed = true;
  }
  if (changed) UpdateRect();
  return changed;
}

void CPanKouHead::RefreshValues() {
  if (!UpdateValues()) return;
  if (CDrawView* view = GetDrawView()) view->Refresh();
}

void CPanKouHead::UpdateRect() {
  if (m_pLayout) m_pLayout->ReLayout();
}

void CPanKouHead::Draw(CDC* pDC) {
  if (!pDC) return;
  ZYNS::st_cell_draw info;
  info.pDC = pDC;
  info.bDrawLine = 0;
  for (CQuoteCell* cell : m_cells) cell->Draw(info);
  ZYNS::CPrimitive::Draw(pDC);  // the check button
}

void CPanKouHead::SetFavourite(bool in_favourites, bool redraw) {
  if (!m_pCheck) return;
  m_pCheck->SetTipsText(in_favourites ? "删除自选" : "加入自选");
  m_pCheck->SetCheck(in_favourites ? ZYNS::CCheckButton::em_check : ZYNS::CCheckButton::em_uncheck);
  if (redraw) m_pCheck->Refresh(&m_pCheck->GetRect());
}

void CPanKouHead::DoButtonClicked(ZYNS::CButtonBase* button) {
  auto* check = dynamic_cast<ZYNS::CCheckButton*>(button);
  if (!check || check->GetId() != 0) return;
  const st_code_info* code = GetViewCode(*this);
  if (check->GetCheck() == ZYNS::CCheckButton::em_check) {
    if (code) AddCustomStock(code);
    check->SetTipsText("删除自选");
  } else {
    if (code) RemoveCustomStock(code);
    check->SetTipsText("加入自选");
  }
  if (HWND owner = GetOwnerWnd()) ::PostMessage(owner, update_custom_market_list, 0, 0);
}

// ---- right panel ---------------------------------------------------------------------------

CRightView::CRightView(HWND owner, st_show_view_info* info) : m_pInfo(info) {
  SetOwnerWnd(owner);
  m_pHead = new CPanKouHead(this);
  m_pMulti = new CMultiQuoteCanvas(this);
  m_pCard = new CCardQuoteCanvas(this);
  m_pTickFactory = new CTickCellFactory;
  m_pTickList = new CTickList(this, m_pTickFactory, nullptr, CTickList::kShort);
  m_pHover = new ZYNS::CAutoShowView;
  m_pHover->SetParent(m_pTickList);
  m_pTickButton = new ZYNS::CImageButton;
  m_pTickButton->SetParent(m_pHover);
  m_pTickButton->SetIcon(ZYNS::gdi_mgr.GetImageProperty(1001));
  m_pTickButton->SetTipsStyle(1);
  m_pTickButton->SetTipsText("分笔详情");
  m_pTickButton->SetButtonEvent(this);
  m_pHover->Init();
}

CRightView::~CRightView() {
  m_pTickButton->Delete();
  m_pHover->Delete();
  m_pTickList->Delete();
  m_pCard->Delete();
  m_pMulti->Delete();
  m_pHead->Delete();
  delete m_pTickFactory;
  for (ZYNS::CAstLine* line : m_lines) line->Delete();
  m_lines.clear();
  if (m_pLayout) m_pLayout->Reset();
}

const st_code_info* CRightView::GetCode() {
  if (!m_pInfo) return nullptr;
  m_code = st_code_info::Read(m_pInfo->GetCode());
  return &m_code;
}

void CRightView::InitLayout() {
  ZYNS::CLayoutCfgInfo* layout = ZYNS::gdi_mgr.GetLayoutInfo(1);
  if (!layout) return;
  m_pLayout = layout;
  for (int i = 0; i < layout->GetItemCount(); ++i) {
    ZYNS::CLayoutItemInfo* item = layout->GetItemAt(i);
    if (item->is_parent_item()) {
      item->Init(this);
      continue;
    }
    switch (item->get_id()) {
      case 0:
        m_pHead->InitCells();
        item->Init(m_pHead);
        break;
      case 1:
        m_pMulti->InitCells();
        item->Init(m_pMulti);
        break;
      case 2:
        m_pCard->InitCells();
        item->Init(m_pCard);
        break;
      case 3:
        m_pTickList->InitCol();
        item->Init(m_pTickList);
        break;
      case 9:
        item->Init(m_pHover);
        break;
      case 10:
        item->Init(m_pTickButton);
        break;
      default:
        if (item->GetAttrib("proy", "") == "line") {
          auto* line = new ZYNS::CAstLine;
          line->SetParent(this);
          line->SetLineProperty(ZYNS::gdi_mgr.GetLineProperty(ZYNS::StringToInt(item->GetAttrib("line", "").c_str())));
          item->Init(line);
          m_lines.push_back(line);
        }
        break;
    }
  }
}

void CRightView::RefreshStock() {
  m_pHead->RefreshValues();
  m_pMulti->RefreshValues();
  m_pCard->RefreshValues();
  m_pTickList->InitData();
}

int CRightView::GetTickReqCount() { return m_pTickList ? m_pTickList->GetRequestCount() : 11; }

void CRightView::SetTickData(const BYTE* body, int len) {
  if (!m_pTickList) return;
  m_pTickList->Clear();
  // The connection delivers only replies whose count fits; the walk stays inside anyway.
  int count = body && len >= QH_SIZE ? QGetI32(body + 16) : 0;
  for (int i = 0; i < count && QH_SIZE + (i + 1) * kStockTickBytes <= len; ++i)
    m_pTickList->AddTick(ReadStockTick(body + QH_SIZE + i * kStockTickBytes));
  TrimTicks();
}

void CRightView::TrimTicks() {
  if (!m_pTickList) return;
  for (int n = m_pTickList->GetRowCount() - m_pTickList->GetVisibleRows(); n > 0; --n) m_pTickList->DeleteRow(0);
}

bool CRightView::UpdateParts(const ASK_DATA_EX& record) {
  const st_code_info* code = GetCode();
  if (!code || !record.pData || record.nLen < st_code_info::SIZE || !(st_code_info::Read(record.pData) == *code)) return false;
  bool changed = false;
  if (m_pHead && m_pHead->UpdateValues()) changed = true;
  if (m_pMulti && m_pMulti->UpdateValues()) changed = true;
  if (m_pCard && m_pCard->UpdateValues()) changed = true;
  if (m_pTickList) {
    st_stock_tick tick;
    DataParsing::CommRealTimeDataToStockTick(record, tick);
    if (m_pTickList->AddTick(tick)) {
      TrimTicks();
      changed = true;
    }
  }
  return changed;
}

bool CRightView::UpdateData(const ASK_DATA_EX& record) {
  try {
    return UpdateParts(record);
  } catch (CException* e) {
    char text[1025] = {};
    e->GetErrorMessage(text, 1024);
    SXL_LOG("sys", 1, "%s,异常信息:%s", "CRightView::UpdateData", text);
    e->Delete();
  } catch (const std::exception& e) {
    SXL_LOG("sys", 1, "%s,异常信息:%.1024s", "CRightView::UpdateData", e.what());
  } catch (...) {
    SXL_LOG("sys", 1, "%s,异常信息:%s", "CRightView::UpdateData", "未知异常");
  }
  return false;
}

void CRightView::UpdateRect() {
  if (m_pLayout) m_pLayout->ReLayout();
  if (m_pTickButton && m_pTickList) {
    bool show = m_pTickButton->GetRect().top >= m_pTickList->GetRect().top;
    if (show != m_pTickButton->IsShow()) m_pTickButton->SetShow(show);
  }
}

void CRightView::Draw(CDC* pDC) {
  if (!pDC) return;
  m_pHead->Draw(pDC);
  m_pMulti->Draw(pDC);
  m_pCard->Draw(pDC);
  m_pTickList->Draw(pDC);
  for (ZYNS::CAstLine* line : m_lines) line->Draw(pDC);
  m_pHover->Draw(pDC);
}

void CRightView::DoUpdateCustom() {
  if (m_pHead) m_pHead->UpdateValues();
}

void CRightView::DoButtonClicked(ZYNS::CButtonBase* button) {
  if (button != m_pTickButton || !m_pInfo) return;
  auto* page = ZYNS::st_quote_jsfx_page_info::New();
  page->kind = 3;
  page->window = GetOwnerWnd();
  page->code = GetCode()->GetCode().c_str();
  page->market_id = m_pInfo->GetMarketCfg() ? m_pInfo->GetMarketCfg()->get_id() : 0;
  ZYNS::page_mgr.AddPage(page);
  ZYNS::page_mgr.OpenEndPage();
}
