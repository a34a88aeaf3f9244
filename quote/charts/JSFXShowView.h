// The technical-analysis page: one contract's chart (time-share, K-line or tick view, chosen by
// the period tabs) beside the favourites list it is picked from and a right panel of depth
// and ticks. It sends one combined request for its parts, keeps their contracts subscribed to
// pushes and hands every reply and push to the part it belongs to. UI thread.
#pragma once
#include <Label.h>
#include <ListCanvas.h>
#include <PrimitiveButton.h>

#include <vector>

#include "FenShiView.h"
#include "KLineView.h"
#include "PushHold.h"
#include "ShowView.h"

class CQuoteListViews;
class CRightView;
class CTickView;
namespace ZYNS {
class CLayoutCfgInfo;
struct st_quote_jsfx_page_info;
}  // namespace ZYNS

class ZYQUOTE_API CJSFXShowView : public CDataShowViewBase,
                                  public ZYNS::IListEvent,
                                  public ZYNS::ITabEvent,
                                  public ZYNS::IButtonEvent {
 public:
  enum { em_chart_fenshi = 0, em_chart_kline = 1, em_chart_tick = 2 };
  // What RequestParts asks for.
  enum { em_parts_all = 0, em_parts_chart = 1, em_parts_list = 3 };
  // Period tab ids with a meaning of their own; 1 to 9 are K-line periods.
  enum { em_tab_fenshi = 0, em_tab_day = 1, em_tab_tick = 10, em_tab_custom = 11 };
  // Tab looks and layout items of the page.
  enum { kPeriodLook = 2, kListLook = 3, kMainTechLook = 4, kPaneTechLook = 5, kLayout = 3 };

  CJSFXShowView() = default;
  // Releases the push subscription, then deletes every part.
  ~CJSFXShowView() override;

  void UpdateStockInfo() override { m_info.UpdateStockInfo(); }
  int RequestData() override { return RequestParts(em_parts_all); }
  void DoInitMarket() override;
  void DoWorkEvent() override { DoInitMarket(); }
  void DoRspData(WPARAM wParam, LPARAM lParam) override { OnUpdateData(wParam, lParam); }
  // wParam 0: older K-line bars; 1: one more past time-share day.
  void DoReqData(WPARAM wParam, LPARAM lParam) override;
  // Enter, F1, F5 and F8 on key-down; 1 when used.
  int DoHookKey(UINT message, UINT vk, LPARAM lParam) override;
  CString GetTitle() override { return m_info.code; }
  void DrawView(CDC* pDC) override { ZYNS::CPrimitiveHandle::DrawView(pDC); }
  void SetRect(const CRect& rect) override { ZYNS::CPrimitive::SetRect(rect); }
  HWND GetWnd() override { return GetOwnerWnd(); }
  // Layout 3 again, the indicator strips centred in their area.
  void UpdateRect() override;
  int DoOtherMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // A row chosen by the mouse or the arrows changes nothing; a double click switches contract.
  void DoListRowChanged(ZYNS::CListCanvas*, int, int) override {}
  void DoListDblclkRow(ZYNS::CListCanvas* list, int row) override;
  ZYNS::CLabel::E_MESSAGE_RETURN DoTabNotify(ZYNS::CLabel* strip, ZYNS::LABEL_MSG* msg) override;
  void DoButtonClicked(ZYNS::CButtonBase* button) override;

  // Owner window, the context resolved, the chart kind from its page kind, the page built.
  void SetData(const st_show_view_info& info, HWND owner);
  void BuildPage();
  void CreateChart();
  void CreateList();
  void CreateRightPanel();
  // parts: em_parts_all, em_parts_chart (chart and right panel) or em_parts_list; nothing
  // before the markets are initialised. 1 when the combined request was sent.
  int RequestParts(int parts);
  void RequestMoreKLine();
  void RequestMoreDays();
  // Removes the pairs the page subscribed from the 0x0A01 route and, when it held any,
  // sends the subscription of what remains (count 0 only when nothing does).
  void UnsubscribeAll();
  // A reply (tag: its request's value) or a push (tag: the realtime record): 0 for the types
  // the page knows, -1 for any other.
  int OnUpdateData(WPARAM packet, LPARAM tag);
  // The chart kind (time-share or ticks) with a new chart and panel; the new view is focused.
  void SwitchChart(int kind);
  // The contract of a favourites row; nothing for an empty code or the page's own contract.
  void SwitchContract(const st_code_info& code);
  // The pane indicator tab of the K-line view's active pane is selected.
  void OnActivePaneChanged();

  int GetChartKind() const { return m_nChartKind; }
  const st_kline_period& GetPeriod() const { return m_period; }
  const st_show_view_info& GetInfo() const { return m_info; }
  CFenShiView* GetFenShiView() const { return m_pFenShi; }
  CKLineView* GetKLineView() const { return m_pKLine; }
  CTickView* GetTickView() const { return m_pTick; }
  CQuoteListViews* GetList() const { return m_pList; }
  CRightView* GetRightPanel() const { return m_pPanel; }
  ZYNS::CTextLabel* GetPeriodTabs() const { return m_pPeriodTabs; }
  ZYNS::CTextLabel* GetListTabs() const { return m_pListTabs; }
  ZYNS::CTextLabel* GetMainTechTabs() const { return m_pMainTechTabs; }
  ZYNS::CTextLabel* GetPaneTechTabs() const { return m_pPaneTechTabs; }
  ZYNS::CCheckButton* GetPanelButton() const { return m_pPanelButton; }
  ZYNS::CCheckButton* GetListButton() const { return m_pListButton; }
  // The id of the selected period tab, -1 without one.
  int GetSelPeriodId() const;

 private:
  st_code_info Code() const { return st_code_info::Read(m_info.GetCode()); }
  // The favourites' contracts found in the market store.
  std::vector<st_code_info> FavouriteCodes() const;
  void BindLayout();
  void SelectPeriod(int id, BOOL notify);
  void OnPeriodSelected(int id);
  void DeleteCharts();
  void FocusChart();
  // The indicator strips and their layout item, shown with a K-line chart only.
  void ShowIndicatorTabs();
  ZYNS::CTextLabel* MakeTechTabs(int look);
  ZYNS::CCheckButton* MakeCheckButton(int image, bool shown, const char* hide_tips, const char* show_tips);

  st_show_view_info m_info;
  st_fenshi_mode m_fenshiMode;
  st_kline_period m_period;
  int m_nChartKind = em_chart_fenshi;
  ZYNS::CTextLabel* m_pPeriodTabs = nullptr;
  ZYNS::CTextLabel* m_pListTabs = nullptr;
  CQuoteListViews* m_pList = nullptr;
  CFenShiView* m_pFenShi = nullptr;
  CKLineView* m_pKLine = nullptr;
  CTickView* m_pTick = nullptr;
  CRightView* m_pPanel = nullptr;
  ZYNS::CTextLabel* m_pMainTechTabs = nullptr;
  ZYNS::CTextLabel* m_pPaneTechTabs = nullptr;
  ZYNS::CCheckButton* m_pPanelButton = nullptr;
  ZYNS::CCheckButton* m_pListButton = nullptr;
  ZYNS::CLayoutCfgInfo* m_pLayout = nullptr;
  CPushHold m_push;
};

// Builds a technical-analysis page from its record (kind 1 time-share, 2 K-line, 3 ticks;
// period type, custom unit and count; market id, code, owner window); null for a null record.
// Destroyed through DestroyDataShowView.
extern "C" ZYQUOTE_API CDataShowViewInterface* CreateJSFXShowView(ZYNS::st_quote_jsfx_page_info* record);
