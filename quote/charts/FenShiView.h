// The time-share chart of one contract: price and average lines, per-minute volumes and
// open interest, the time axis, the cross cursor with its floating data box, and up to 29
// earlier trading days in front of today. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxbase.h>
#include <plat/afxgdi.h>

#include <memory>
#include <vector>

#include "AxisTime.h"
#include "ChartCanvas.h"
#include "PairArray.h"
#include "PrimitiveButton.h"
#include "QuoteStruct.h"
#include "QuoteText.h"
#include "ZYQuoteDef.h"

class CBoxInfoWnd;
class CCrossCursorCanvas;
class CFenShiCanvas;
class CZongChiCanvas;
class st_fenshi_view_setting;
class st_market_info;
struct st_show_view_info;
namespace ZYNS {
class CAutoShowView;
class CLayoutCfgInfo;
class CText;
}  // namespace ZYNS

// The page's mode, shared with its view by pointer.
struct st_fenshi_mode {
  int mode = 0;  // 0 today (with the multi-day option), 1 one past day
  int days = 0;  // earlier days asked for at creation; nothing sets it
  int date = 0;  // mode 1: YYYYMMDD of the day shown
};

// One past day as its 0x0304 answer holds it (message offset 16): date at 0, reference
// price at 4, high at 12, low at 16.
enum { FENSHI_DAY_SIZE = 176, FENSHI_MAX_PAST_DAYS = 29 };
struct st_fenshi_day {
  BYTE data[FENSHI_DAY_SIZE];
};

class ZYQUOTE_API CFenShiView : public CDrawView, public ZYNS::IButtonEvent {
 public:
  enum { em_cursor_hide = 0, em_cursor_locked = 1, em_cursor_follow = 2 };
  enum { em_row_date, em_row_time, em_row_price, em_row_change, em_row_average, em_row_volume, em_row_holding, em_rows };

  // The mode record and the stock context are the page's and outlive the view.
  CFenShiView(HWND owner, st_fenshi_mode* mode, st_show_view_info* info);
  ~CFenShiView() override;

  // ---- elements ----
  void UpdateRect() override;
  // The contract of the stock context; null while its stock record is unknown.
  const st_code_info* GetCode() override;
  int DoMouseMessage(UINT message, CPoint point, LRESULT* result) override;
  void DoChildMouseMessageNotify(ZYNS::CPrimitive* child, UINT message, CPoint point) override;
  int DoKeyMessage(UINT message, UINT vk, UINT flags, LRESULT* result) override;
  void DoShowWindow(BOOL shown) override;
  int DoOtherMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void DoButtonClicked(ZYNS::CButtonBase* button) override;

  // ---- data: each message was checked by the quote module's reply validation (its count
  // fits the sub-message); writes stay inside the capacity ----
  void OnTodayData(const BYTE* message);    // 0x0301
  void OnHistoryData(const BYTE* message);  // 0x0304
  void OnHoldingData(const BYTE* message);  // 0x060B
  // One realtime record of a 0x0A01 push, read within its length by kind; 1 when it was this
  // contract's and applied (a redraw was asked for), else 0.
  int OnPushData(const BYTE* record);
  // 1 asks the owner for one more past day (req_data 1, 0), 0 drops the oldest one.
  void ChangeDays(int direction);
  void BuildDayButtons();

  int GetDays() const { return m_nPastDays; }
  bool IsMultiDay() const { return m_pMode->mode == 0 && m_nPastDays > 0; }
  bool ShowsVolume() const { return m_kind.IsCategory(1); }
  bool ShowsHolding() const { return m_kind.IsChildType(3) && m_pMode->mode != 1; }
  bool IsZeroPriceValid() const { return m_cZeroValid != 0; }
  bool IsHistoryPending() const { return m_cHistoryPending != 0; }

  // ---- read-outs for the page and the tests ----
  int GetCount() const { return m_nCount; }
  int GetCapacity() const { return m_nCapacity; }
  int GetFirstIndex() const { return m_nFirst; }
  int GetDayMinutes() const { return m_nDayMinutes; }
  int GetReferencePrice() const { return m_nRefPrice; }
  int GetTradeDate() const { return m_nTradeDate; }
  int GetCursorIndex() const { return m_nCursor; }
  int GetMaxVolume() const { return m_nMaxVolume; }
  void GetRange(int& high, int& low) const {
    high = m_nRangeHigh;
    low = m_nRangeLow;
  }
  void GetMarks(int& high, int& low) const {
    high = m_nHighMark;
    low = m_nLowMark;
  }
  void GetHoldingRange(int& maximum, int& minimum) const {
    maximum = m_nHoldMax;
    minimum = m_nHoldMin;
  }
  void GetExtremeIndexes(int& high, int& low) const {
    high = m_nHighIndex;
    low = m_nLowIndex;
  }
  const CPairArray<int, int>& GetPrices() const { return m_prices; }
  const CPairArray<int, int>& GetAverages() const { return m_averages; }
  const CPairArray<int, int>& GetHoldings() const { return m_holdings; }
  const CPairArray<int, int>& GetVolumes() const { return m_volumes; }
  const std::vector<int>& GetXs() const { return m_xs; }
  const CPairArray<int, int>& GetPriceLabels() const { return m_priceLabels; }
  const CPairArray<CString, CString>& GetPriceLabelTexts() const { return m_priceLabelTexts; }
  const CPairArray<int, int>& GetVolumeLabels() const { return m_volumeLabels; }
  const CPairArray<CString, CString>& GetVolumeLabelTexts() const { return m_volumeLabelTexts; }
  const CPairArray<st_axis_time, int>& GetTimeMarks() const { return m_timeMarks; }
  const CPairArray<CString, int>& GetTimeMarkTexts() const { return m_timeMarkTexts; }
  const CPairArray<st_fenshi_day, int>& GetDayRecords() const { return m_days; }
  CFenShiCanvas* GetPricePane() const { return m_pPricePane; }
  CZongChiCanvas* GetVolumePane() const { return m_pVolumePane; }
  CTimeAxesCanvas* GetTimeAxis() const { return m_pTimeAxis; }
  CCrossCursorCanvas* GetCursor() const { return m_pCursor; }
  CBoxInfoWnd* GetBoxWnd() const { return m_pBoxWnd; }
  ZYNS::CText* GetBoxText(int row) const { return (unsigned)row < em_rows ? m_pBoxTexts[row] : nullptr; }
  ZYNS::CImageButton* GetMoreButton() const { return m_pMoreButton; }
  ZYNS::CImageButton* GetFewerButton() const { return m_pFewerButton; }
  CString GetDaysCaption() const;
  // "%02d:%02d" of the point's clock time within its day; empty without a market.
  CString GetCursorTimeText(int index) const;

  // ---- layout steps (run after every data change and by UpdateRect); each is skipped
  // while the capacity is 0 ----
  void LayoutPricePane();
  void LayoutVolumePane();
  void LayoutTimeAxis();
  void UpdateMarks();
  void PlaceCursor();
  void UpdateDataBox();
  void UpdateCursorTags();
  void UpdateCursorAndBox() {
    UpdateDataBox();
    UpdateCursorTags();
  }
  void UpdateDaysCaption();
  void ShowDataBox(BOOL show);

 private:
  CFenShiView(const CFenShiView&) = delete;
  CFenShiView& operator=(const CFenShiView&) = delete;

  void Init();
  void BuildTitle();
  void BuildDataBox();
  void BuildTimeMarks();
  void SetCapacity(int n);
  void SetDayMinutes();
  void BindLayout();
  // The market whose trading times apply to the days shown (a copy holding the old times
  // of the date when they apply), or null.
  const st_market_info* Times() const;
  st_market_info* Market() const;
  CString Price(int value) const;

  void UpdateRange(int price);
  void UpdateMaxVolume(int v) {
    if (v > m_nMaxVolume) m_nMaxVolume = v;
  }
  void UpdateHoldingRange(int v);
  void RecalcRange(bool today_only);
  void AddDaySlots();
  void RemoveDaySlots();
  void AddDayMark();
  void RemoveDayMark();
  int TodayStart() const { return IsMultiDay() ? (m_nDayMinutes + 1) * m_nPastDays : 0; }
  int DayDate(int day) const;
  // The larger distance of the range ends from the reference price.
  double HalfRange() const;
  // A computed value as an int, kept inside the int range (values come from the wire).
  static int ToInt(double v);
  // The price pane's drawing height reduced to an even number.
  int EvenHeight(const CRect& draw) const { return draw.Height() - (draw.Height() & 1); }

  void MoveCursorByKey(int direction);
  void SnapCursor();
  void HideCursor();
  void LockCursor();
  void FollowCursor();
  bool HitPane(CPoint point) const;
  int FindPoint(int x) const;
  void ShowMessage(const char* text);

  CFenShiCanvas* m_pPricePane = nullptr;
  CZongChiCanvas* m_pVolumePane = nullptr;
  CTimeAxesCanvas* m_pTimeAxis = nullptr;
  CCrossCursorCanvas* m_pCursor = nullptr;
  CBoxInfoWnd* m_pBoxWnd = nullptr;
  CPairArray<int, int> m_prices;    // companions: y in the price pane
  CPairArray<int, int> m_averages;  // companions: y in the price pane
  CPairArray<int, int> m_holdings;  // companions: y in the volume pane
  CPairArray<int, int> m_volumes;
  std::vector<int> m_xs;  // x of each point, one per point of the capacity
  CPairArray<int, int> m_priceLabels;   // values and y
  CPairArray<int, int> m_volumeLabels;  // values and y
  CPairArray<st_axis_time, int> m_timeMarks;  // companions: x
  CPairArray<CString, CString> m_priceLabelTexts;   // price, change ratio
  CPairArray<CString, CString> m_volumeLabelTexts;  // volume, open interest
  CPairArray<CString, int> m_timeMarkTexts;
  ZYNS::CText* m_pBoxTexts[em_rows] = {};
  ZYNS::CLayoutCfgInfo* m_pLayout = nullptr;
  ZYNS::CAutoShowView* m_pButtonBar = nullptr;
  int m_nRangeHigh = 0, m_nRangeLow = 0;
  int m_nHighMark = 0, m_nLowMark = 0;
  int m_nTodayHigh = 0, m_nTodayLow = 0;
  int m_nRefA = 0, m_nRefB = 0;
  double m_dLastVolume = 0;
  double m_dPriceVolume = 0;
  int m_nMaxVolume = 0;
  int m_nHoldMax = 0, m_nHoldMin = 0;
  int m_nCapacity = 0;
  int m_nCount = -1;
  int m_nFirst = 0;
  int m_nMarkStep = 30;
  CStockKind m_kind;
  int m_nRefPrice = 120;
  int m_nTradeDate = 0;
  int m_nDayMinutes = 0;
  BYTE m_cZeroValid = 0;
  CCursorMoveCheck m_moveCheck;
  int m_nCursor = -1;
  int m_nLowIndex = -1, m_nHighIndex = -1;
  st_fenshi_mode* m_pMode;
  st_show_view_info* m_pInfo;
  const st_fenshi_view_setting* m_pSetting;
  int m_nPastDays = 0;
  BYTE m_cHistoryPending = 0;
  CPairArray<st_fenshi_day, int> m_days;  // oldest first; companions: the day's date
  int m_nDownLatch = 0;
  ZYNS::CImageButton* m_pMoreButton = nullptr;
  ZYNS::CImageButton* m_pFewerButton = nullptr;
  st_code_info m_code;
  std::unique_ptr<st_market_info> m_pOldTimes;  // the market with old trading times, when they apply
};
