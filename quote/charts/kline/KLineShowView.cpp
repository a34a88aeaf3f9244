/*
 * Hosts one K-line view for a contract and period and carries data between it and the quote
 * connection. SetData stores the contract and period and builds the view; RequestData then asks
 * for bars and subscribes to live updates. Incoming packets split in OnUpdateData: pushes go
 * straight to the view, while replies pass through HandleKLineReply, which applies bars, positions
 * and the end-of-data mark only if the tag matches the view's key. A market initialisation repeats
 * the whole sequence with a new view. Menu messages are passed on to the view as well.
 */
#include "KLineShowView.h"

#include <MenuEx.h>
#include <PageMgr.h>
#include <scribex.h>

#include "QuoteComm.h"
#include "QuoteDataMgr.h"
#include "ReqHandleData.h"
#include "RspHandleData.h"
#include "ZYQuote.h"

// The page owns the view, which points into the page's members and so must go before they do.
CKLineShowView::~CKLineShowView() { delete m_pView; }

void CKLineShowView::UpdateStockInfo() { m_info.UpdateStockInfo(); }

void CKLineShowView::SetData(const st_show_view_info& info, int type, int unit, int count, HWND owner) {
  SetOwnerWnd(owner);
  // The period and contract must be filled in before CreateView, which hands the view pointers to
  // both.
  m_period.type = type;
  m_period.unit = unit;
  m_period.count = count;
  UnsubscribePush();  // what it held for the contract shown so far
  m_info = info;
  UpdateStockInfo();
  CreateView();
}

void CKLineShowView::CreateView() {
  // Replacing the view discards its bars and layout. The new one has no rectangle until UpdateRect
  // runs.
  delete m_pView;
  m_pView = new CKLineView(GetOwnerWnd(), &m_period, &m_info);
  m_pView->SetParent(this);
}

void CKLineShowView::UpdateRect() {
  if (m_pView) m_pView->SetRect(m_rect);
}

void CKLineShowView::UnsubscribePush() {
  // Dropping comes first, so the subscription list built next no longer counts this page's hold.
  m_push.Drop();
  // always sent: what the other pages hold stays subscribed (count 0 when nothing)
  CReqHandleData sub(GetOwnerWnd());
  sub.S_0xA01();
  SendQuoteReq(&sub, 1, (UINT)-1);
}

int CKLineShowView::RequestData() {
  CQuoteComm* comm = GetQuoteComm();
  // Returns 0 without sending while the connection, the market data or the view is not ready.
  if (!comm || !comm->IsInitMarket() || !m_pView) return 0;
  HWND owner = GetOwnerWnd();
  CReqHandleData kline(owner), sub(owner), all(owner);
  BuildKLineRequest(kline, *m_pView, Code(), m_period);
  // The view's key goes along as the tag by which HandleKLineReply later recognises the answer.
  SendQuoteReq(&kline, 0, m_pView->GetKey());
  std::vector<CReqHandleData*> list{&kline};
  // The hold must be taken before S_0xA01 builds the subscription, so that this contract is part
  // of it.
  m_push.Hold(Code(), owner);
  sub.S_0xA01();
  if (sub.HasReqData()) list.push_back(&sub);
  // The list holds pointers to local requests, so the combined packet has to be built before they
  // go out of scope.
  all.S_0x8FFE(list);
  return SendQuoteReq(&all, 1, (UINT)-1);
}

void BuildKLineRequest(CReqHandleData& req, CKLineView& view, const st_code_info& code, const st_kline_period& period) {
  // The start position and count come from the view, so the same builder serves the first request
  // and those for older bars. The count is cut to 16 bits.
  req.S_0x402(code, period.type, view.GetBeginPosition(), (WORD)view.GetRequestCount(), period.unit, period.count);
}

void RequestOlderKLine(CKLineView* view, const st_code_info& code, const st_kline_period& period, HWND owner) {
  // Once the server has reported no more data, further requests are pointless.
  if (!view || view->IsNoMoreData()) return;
  CReqHandleData kline(owner);
  BuildKLineRequest(kline, *view, code, period);
  SendQuoteReq(&kline, 1, view->GetKey());
}

void CKLineShowView::RequestMore() { RequestOlderKLine(m_pView, Code(), m_period, GetOwnerWnd()); }

void CKLineShowView::DoInitMarket() {
  // The order matters: the contract details are renewed before the view is rebuilt on them, and
  // RequestData needs the new view for its position and key.
  UpdateStockInfo();
  UnsubscribePush();
  CreateView();
  UpdateRect();
  RequestData();
  Refresh();
}

int HandleKLineReply(CKLineView* view, const BYTE* body, LPARAM tag) {
  if (!body) return -1;
  // A reply to another view's request is still reported as handled, but its content is not
  // applied. An unknown type or a null body returns -1.
  bool mine = view && view->IsKeyMatch((UINT)tag);
  switch (QGetU16(body)) {
    case QT_KLINE:
      if (mine) {
        // the reply validation checked that the counted records fit the sub-message
        int n = std::max(0, QGetI32(body + QH_COUNT));
        // The length is the header plus 32 bytes per record, so 3 records add 96. A negative count
        // has become 0 and leaves just the header.
        view->UpdateData(body, QH_SIZE + n * (int)st_kline_data::SIZE);
        view->Refresh();
      }
      return 0;
    case QT_KLINE_FAIL:
      SXL_LOG("sys", 3, "K线数据返回,请求出错");
      return 0;
    case QT_KLINE_NODATA:
      if (mine)
        view->SetNoMoreData();
      else
        SXL_LOG("quote", 4, "收到响应数据丢弃:0x%X", (unsigned)QT_KLINE_NODATA);
      SXL_LOG("sys", 3, "K线数据返回,数据空");
      return 0;
    case QT_KLINE_POS: {
      int position = QGetI32(body + QH_COUNT);
      if (mine) view->SetBeginPosition(position);
      SXL_LOG("sys", 3, "K线数据返回,位置:%d", position);
      return 0;
    }
  }
  return -1;
}

int CKLineShowView::OnUpdateData(WPARAM packet, LPARAM tag) {
  const BYTE* body = (const BYTE*)packet;
  if (!body) return -1;
  // Must be tested first, because for a push the tag is a pointer to the record, while for replies
  // it is a key.
  if (QGetU16(body) == QT_PUSH) {
    if (m_pView && tag) {
      const BYTE* record = (const BYTE*)tag;
      m_pView->OnPushData(record, DataParsing::GetRealTimeDataLen(record));
      Refresh();
    }
    return 0;
  }
  return HandleKLineReply(m_pView, body, tag);
}

int CKLineShowView::DoOtherMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (m_pView) {
    if (message == ZYNS::CMenuEx::sm_uMsgMenuItemState) {
      m_pView->OnMenuItemState((ZYNS::CMenuItem*)wParam);
    } else if (message == ZYNS::CMenuEx::sm_uMsgMenuCommand) {
      auto* item = (ZYNS::CMenuItem*)wParam;
      unsigned long id = item ? item->GetID() : 0;
      // Period items are not the view's to handle, so they go only to the base class below.
      if (!IsPeriodMenuItem(id)) m_pView->OnMenuCommand(item);
    } else if (message == ZYNS::CMenuEx::sm_uMsgMenuShow) {
      m_pView->OnMenuShow((ZYNS::CMenuEx*)wParam);
    } else {
      m_pView->DoOtherMessage(message, wParam, lParam, result);
    }
  }
  // The base class gets every message too, and its result is the one returned; the view's return
  // values are not used.
  return ZYNS::CPrimitiveHandle::DoOtherMessage(message, wParam, lParam, result);
}

CDataShowViewInterface* CreateKLineShowView(ZYNS::st_kline_page_info* record) {
  st_show_view_info info;
  // Returns null if the record cannot be turned into contract details. Otherwise its three
  // parameters become the period's type, unit and count.
  if (!MakeShowViewInfo(record, 0, info)) return nullptr;
  auto* page = new CKLineShowView;
  page->SetData(info, record->param1, record->param2, record->param3, record->window);
  return page;
}
