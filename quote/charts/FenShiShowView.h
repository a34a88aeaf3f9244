// The time-share page: the object the main program holds for a time-share chart of one
// contract. It owns the view, sends the requests that fill it, keeps the contract
// subscribed to pushes in mode 0 and hands every reply and push on to the view. UI thread.
#pragma once
#include "FenShiView.h"
#include "PushHold.h"
#include "ShowView.h"
#include "ZYQuoteDef.h"

namespace ZYNS {
struct st_fenshi_page_info;
}

class ZYQUOTE_API CFenShiShowView : public CDataShowViewBase {
 public:
  CFenShiShowView() = default;
  // Deletes the view; sends nothing (the host releases through SetData or DoInitMarket).
  ~CFenShiShowView() override;

  void UpdateStockInfo() override { m_info.UpdateStockInfo(); }
  // One 0x8FFE of the page's requests; nothing before the market initialisation. 1 when sent.
  int RequestData() override;
  void DoInitMarket() override;
  void DoRspData(WPARAM wParam, LPARAM lParam) override { HandleRspData((const BYTE*)wParam, lParam); }
  // wParam 1: one more past day.
  void DoReqData(WPARAM wParam, LPARAM lParam) override;
  int DoHookKey(UINT, UINT, LPARAM) override { return 0; }
  // The contract's code text.
  CString GetTitle() override { return m_info.code; }
  void DrawView(CDC* pDC) override { ZYNS::CPrimitiveHandle::DrawView(pDC); }
  void SetRect(const CRect& rect) override { ZYNS::CPrimitive::SetRect(rect); }

  void UpdateRect() override;
  HWND GetWnd() override { return GetOwnerWnd(); }
  int DoOtherMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // Owner window, mode (an empty date text: today; else the date YYYYMMDD shown), the
  // context resolved, the previous contract released, a new view. Requests nothing.
  void SetData(const st_show_view_info& info, const char* date, HWND owner);
  // A reply (tag: its request's value) or a push (tag: the realtime record) by its type:
  // 0 for 0x0301, 0x0304, 0x060B and 0x0A01, -1 for any other (or no) message.
  int HandleRspData(const BYTE* message, LPARAM tag);
  // Releases the page's push subscription and, when it held one, sends the subscription of
  // what remains subscribed (count 0 when nothing does).
  void UnsubscribePush();
  // 0x0304 with day value -(past days + 1) under the view's key.
  void RequestHistoryDay();
  void CreateView();

  CFenShiView* GetView() const { return m_pView; }
  const st_fenshi_mode& GetMode() const { return m_mode; }
  const st_show_view_info& GetInfo() const { return m_info; }

 private:
  st_code_info Code() const { return st_code_info::Read(m_info.GetCode()); }

  st_show_view_info m_info;
  st_fenshi_mode m_mode;
  CFenShiView* m_pView = nullptr;
  CPushHold m_push;  // one count of (contract, owner) at most
};

// Builds a time-share page from its page record (date text, code text, market id, owner
// window); null for a null record. Destroyed through DestroyDataShowView.
extern "C" ZYQUOTE_API CDataShowViewInterface* CreateFenShiShowView(ZYNS::st_fenshi_page_info* record);
