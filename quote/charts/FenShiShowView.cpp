/*
 * Runs one chart page between its owner window and a CFenShiView, which it rebuilds when the
 * contract is set or the market is initialised. SetData and DoInitMarket release the push
 * subscription before they replace the view, and RequestData subscribes again in mode 0. Replies
 * reach HandleRspData with the key they were requested under, and those that do not match the
 * current view are dropped. The view works on m_mode and m_info through pointers, so the page must
 * keep both alive as long as the view.
 */
#include "FenShiShowView.h"

#include <cstdlib>
#include <vector>

#include "PageMgr.h"
#include "QuoteComm.h"
#include "QuoteDataMgr.h"
#include "ReqHandleData.h"
#include "TextHelper.h"
#include "ZYQuote.h"

CFenShiShowView::~CFenShiShowView() { delete m_pView; }

void CFenShiShowView::SetData(const st_show_view_info& info, const char* date, HWND owner) {
  SetOwnerWnd(owner);
  if (!date || !*date) {
    m_mode.mode = 0;
    m_mode.date = 0;
  } else {
    m_mode.mode = 1;
    m_mode.date = ZYNS::StringToInt(date);
  }
  m_info = info;
  m_info.UpdateStockInfo();
  UnsubscribePush();
  // The view's constructor reads the mode and the contract through the pointers it is given, so
  // both must be set by now.
  CreateView();
}

void CFenShiShowView::CreateView() {
  delete m_pView;
  m_pView = new CFenShiView(GetOwnerWnd(), &m_mode, &m_info);
  m_pView->SetParent(this);
  m_pView->BuildDayButtons();
}

void CFenShiShowView::UpdateRect() {
  if (m_pView) m_pView->SetRect(m_rect);
}

void CFenShiShowView::DoInitMarket() {
  m_info.UpdateStockInfo();
  // Releasing here lets the IsEmpty test in RequestData subscribe again for the refreshed
  // contract.
  UnsubscribePush();
  CreateView();
  UpdateRect();
  RequestData();
  Refresh();
}

int CFenShiShowView::RequestData() {
  CQuoteComm* comm = GetQuoteComm();
  if (!comm || !comm->IsInitMarket() || !m_pView) return 0;
  st_code_info code = Code();
  CStockKind kind(code);
  HWND owner = GetOwnerWnd();
  std::vector<CReqHandleData*> reqs;
  auto add = [&](CReqHandleData* r) {
    SendQuoteReq(r, 0, m_pView->GetKey());
    reqs.push_back(r);
  };
  if (m_mode.mode == 0) {
    auto* r = new CReqHandleData(owner);
    r->S_0x301(code);
    add(r);
  } else {
    auto* r = new CReqHandleData(owner);
    r->S_0x304(code, m_mode.date);
    add(r);
  }
  if (m_mode.mode == 0 && kind.IsChildType(3)) {
    auto* r = new CReqHandleData(owner);
    r->S_0x60B(code);
    add(r);
  }
  if (m_mode.mode == 0) {
    if (m_push.IsEmpty()) m_push.Hold(code, owner);
    auto* r = new CReqHandleData(owner);
    r->S_0xA01();
    if (r->HasReqData())
      reqs.push_back(r);
    else
      delete r;
  }
  // The parts travel inside one 0x8FFE request and are freed only after it has been sent.
  CReqHandleData all(owner);
  all.S_0x8FFE(reqs);
  int sent = SendQuoteReq(&all, 1, (UINT)-1);
  for (CReqHandleData* r : reqs) delete r;
  return sent;
}

// Only this page's pair goes: the other pages' contracts stay in the subscription.
void CFenShiShowView::UnsubscribePush() { m_push.Release(GetOwnerWnd()); }

void CFenShiShowView::DoReqData(WPARAM wParam, LPARAM) {
  if (wParam == 1) RequestHistoryDay();
}

void CFenShiShowView::RequestHistoryDay() {
  if (!m_pView) return;
  CReqHandleData req(GetOwnerWnd());
  // With two past days shown the day value is -(2 + 1) = -3.
  req.S_0x304(Code(), -(m_pView->GetDays() + 1));
  SendQuoteReq(&req, 1, m_pView->GetKey());
}

int CFenShiShowView::HandleRspData(const BYTE* message, LPARAM tag) {
  if (!message) return -1;
  WORD type = QGetU16(message);
  bool accepted = m_pView && m_pView->IsKeyMatch((UINT)tag);
  switch (type) {
    case QT_FENSHI:
      if (accepted) m_pView->OnTodayData(message), Refresh();
      return 0;
    case QT_HIS_FENSHI:
      if (accepted) m_pView->OnHistoryData(message), Refresh();
      return 0;
    case QT_MINUTE_VALUE:
      if (accepted) m_pView->OnHoldingData(message), Refresh();
      return 0;
    case QT_PUSH:
      // For a push the tag is the address of the record, not a key, so the key test is not
      // applied.
      if (m_pView && m_pView->OnPushData((const BYTE*)tag)) Refresh();
      return 0;
    default:
      return -1;
  }
}

int CFenShiShowView::DoOtherMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The base class gets the message as well, and its return value is the one passed on.
  if (m_pView) m_pView->DoOtherMessage(message, wParam, lParam, result);
  return CDataShowViewBase::DoOtherMessage(message, wParam, lParam, result);
}

CDataShowViewInterface* CreateFenShiShowView(ZYNS::st_fenshi_page_info* record) {
  st_show_view_info info;
  if (!MakeShowViewInfo(record, 0, info)) return nullptr;
  auto* page = new CFenShiShowView;
  page->SetData(info, record->param, record->window);
  return page;
}
