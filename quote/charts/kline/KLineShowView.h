// The K-line page: one contract's K-line view filling the page; it sends the view's requests
// through the quote connection and hands the replies and pushes to the view. UI thread.
#pragma once
#include "KLineView.h"
#include "PushHold.h"
#include "ShowView.h"

class ZYQUOTE_API CKLineShowView : public CDataShowViewBase {
 public:
  CKLineShowView() = default;
  ~CKLineShowView() override;

  void UpdateStockInfo() override;
  // One 0x8FFE of the view's 0x0402 and the push subscription; nothing before the markets
  // are initialised. 1 when sent.
  int RequestData() override;
  void DoInitMarket() override;
  void DoWorkEvent() override { DoInitMarket(); }
  void DoRspData(WPARAM wParam, LPARAM lParam) override { OnUpdateData(wParam, lParam); }
  void DoReqData(WPARAM wParam, LPARAM lParam) override { RequestMore(); }
  int DoHookKey(UINT message, UINT vk, LPARAM lParam) override { return 0; }
  CString GetTitle() override { return m_info.code; }
  void DrawView(CDC* pDC) override { ZYNS::CPrimitiveHandle::DrawView(pDC); }
  void SetRect(const CRect& rect) override { ZYNS::CPrimitive::SetRect(rect); }
  HWND GetWnd() override { return GetOwnerWnd(); }
  void UpdateRect() override;
  int DoOtherMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  void SetData(const st_show_view_info& info, int type, int unit, int count, HWND owner);
  void CreateView();
  // Gives back the page's counts in the 0x0A01 route and, when it held any, sends the
  // subscription of what remains in it.
  void UnsubscribePush();
  void RequestMore();
  // 0 for the types it knows, -1 for any other.
  int OnUpdateData(WPARAM packet, LPARAM tag);

  CKLineView* GetView() const { return m_pView; }
  const st_kline_period& GetPeriod() const { return m_period; }

 private:
  st_code_info Code() const { return st_code_info::Read(m_info.GetCode()); }
  st_show_view_info m_info;
  st_kline_period m_period;
  CKLineView* m_pView = nullptr;
  CPushHold m_push;
};

class CReqHandleData;

// The menu's period items, which the main window handles.
inline bool IsPeriodMenuItem(unsigned long id) { return id >= 1030 && id < 1050; }

// The 0x0402 of the view's next older block for the period.
void BuildKLineRequest(CReqHandleData& req, CKLineView& view, const st_code_info& code, const st_kline_period& period);
// That request sent alone under the view's key, unless the view has no more data.
void RequestOlderKLine(CKLineView* view, const st_code_info& code, const st_kline_period& period, HWND owner);
// The replies of a K-line request (0x0402, 0x0D03, 0x0206, 0x020C) for the view (null: none),
// logged as the pages log them: 0 for these types, -1 for any other.
int HandleKLineReply(CKLineView* view, const BYTE* body, LPARAM tag);

namespace ZYNS {
struct st_kline_page_info;
}
// A new K-line page for the record (its context resolved, its view made), or null.
extern "C" ZYQUOTE_API CDataShowViewInterface* CreateKLineShowView(ZYNS::st_kline_page_info* record);
