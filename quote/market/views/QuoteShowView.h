// The quote-list page: a tab strip of the favourites and the markets, the quote list of the
// chosen one and the right panel of the selected contract with its hide/show toggle. It asks
// for the realtime records of the list, the recent ticks of the contract and the pushes of
// all of them, and hands replies and pushes to the list and the panel. UI thread.
#pragma once
#include <Label.h>
#include <ListCanvas.h>
#include <PrimitiveButton.h>

#include <vector>

#include "QuoteList.h"
#include "RightView.h"
#include "ShowView.h"
#include "ZYQuoteDef.h"

namespace ZYNS {
class CLayoutCfgInfo;
struct st_quote_list_page_info;
}  // namespace ZYNS

class ZYQUOTE_API CQuoteShowView : public CDataShowViewBase,
                                   public ZYNS::IListEvent,
                                   public ZYNS::ITabEvent,
                                   public ZYNS::IButtonEvent {
 public:
  enum { em_send_all = 0, em_send_stock = 1, em_send_custom = 2 };

  CQuoteShowView() = default;
  // Releases the subscriptions and deletes the parts.
  ~CQuoteShowView() override;

  // Owner window, the context resolved, earlier subscriptions released, the parts built.
  // Requests nothing.
  void Create(const st_show_view_info& info, HWND owner);

  void UpdateStockInfo() override;
  // Everything (mode 0); 0 before the market initialisation.
  int RequestData() override { return SendRequests(em_send_all); }
  void DoInitMarket() override;
  void DoUpdateStock() override;
  void DoRspData(WPARAM wParam, LPARAM lParam) override;
  void DoReqData(WPARAM, LPARAM) override {}
  // 1 when a page was opened.
  int DoHookKey(UINT message, UINT vk, LPARAM lParam) override;
  // The selected row's code text; empty without one.
  CString GetTitle() override;
  void DrawView(CDC* pDC) override { ZYNS::CPrimitiveHandle::DrawView(pDC); }
  void SetRect(const CRect& rect) override { ZYNS::CPrimitive::SetRect(rect); }

  void UpdateRect() override;
  HWND GetWnd() override { return GetOwnerWnd(); }
  int DoOtherMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void DoWorkEvent() override { DoInitMarket(); }

  void DoListRowChanged(ZYNS::CListCanvas* list, int previous, int row) override;
  void DoListDblclkRow(ZYNS::CListCanvas* list, int row) override;
  ZYNS::CLabel::E_MESSAGE_RETURN DoTabNotify(ZYNS::CLabel* strip, ZYNS::LABEL_MSG* msg) override;
  void DoButtonClicked(ZYNS::CButtonBase* button) override;

  // Binds layout 2: tab strip, list view, right panel and the depth toggle.
  void InitLayout();
  void CreateTabLabel();
  void CreateListView();
  void CreateRightView();
  // Mode em_send_all, em_send_stock (a new contract) or em_send_custom (the favourites
  // changed). 1 when the combined request was sent; 0 before the market initialisation.
  int SendRequests(int mode);
  // Gives up the page's push subscriptions and sends the subscription of what the route
  // still holds (count 0 when nothing).
  void ReleaseSubscriptions();
  // The selected row's stock record, or null.
  const BYTE* GetSelCode() const;
  // Puts a technical-analysis page record of the contract into the page history and asks
  // the main window to open it; false for a null code.
  bool OpenTechPage(const BYTE* code, int kind, int param);
  bool OpenTechPageOfRow(int row);

  const st_show_view_info& GetInfo() const { return m_info; }
  ZYNS::CTextLabel* GetTabLabel() const { return m_pTabLabel; }
  CQuoteListViews* GetListView() const { return m_pListView; }
  CRightView* GetRightView() const { return m_pRightView; }
  ZYNS::CCheckButton* GetDepthToggle() const { return m_pToggle; }
  // The codes of the list's rows as the list view was built.
  const std::vector<st_code_info>& GetListCodes() const { return m_listCodes; }

 private:
  void DeleteTabLabel();
  void DeleteListView();
  void DeleteRightView();
  void DeleteToggle();
  CQuoteList* GetQuoteList() const { return m_pListView ? m_pListView->GetQuoteList() : nullptr; }
  bool IsShowPanKou() const;
  // The context's contract code when the store gave its stock record.
  bool ContextCode(st_code_info& code) const;

  ZYNS::CLayoutCfgInfo* m_pLayout = nullptr;
  st_show_view_info m_info;
  ZYNS::CTextLabel* m_pTabLabel = nullptr;
  CQuoteListViews* m_pListView = nullptr;
  CRightView* m_pRightView = nullptr;
  ZYNS::CCheckButton* m_pToggle = nullptr;
  int m_nCreated = 0;
  std::vector<st_code_info> m_listCodes;
};

// Builds a quote-list page from its record: the market configuration of the record's item in
// tab strip 1, the record's code or that configuration's first contract. Null for a null
// record or an unknown item. Destroyed through DestroyDataShowView.
extern "C" ZYQUOTE_API CDataShowViewInterface* CreateQuoteShowView(ZYNS::st_quote_list_page_info* record);
