// The K-line chart of one contract: the bar store fed by 0x0402 replies and live pushes, the
// visible range, the layout of the main pane and the indicator panes, the value scale, the
// time marks, the high and low marks, the cross cursor's tags and the data box. UI thread.
#pragma once
#include <AxisTime.h>
#include <PairArray.h>

#include <vector>

#include "ChartCanvas.h"
#include "CrossCursor.h"
#include "DataBox.h"
#include "KLineData.h"
#include "QuoteText.h"
#include "ShowView.h"
#include "TechCanvas.h"

namespace ZYNS {
class CMenuEx;
class CMenuItem;
}
class st_kline_view_setting;
class st_kline_col_width;

// The page's period: type 0 to 5 minutes, 6 day, 7 week, 8 month, 9 custom (unit 0 a count
// of minutes, 1 a count of days).
struct ZYQUOTE_API st_kline_period {
  int type = 6;
  int unit = 1;
  int count = 0;
};

// The zoom's cursor memory: the cursor bar and its pixel offset from the first visible bar.
struct ZYQUOTE_API st_kline_sel {
  int index = -1;
  int offset = 0;
  void Reset() { *this = st_kline_sel(); }
  // The same bar again keeps the offset of the first step.
  void Set(int bar, int pixels) {
    if (bar != index) offset = pixels;
    index = bar;
  }
};

// The main pane: candles with the high and low marks under an overlay indicator.
class ZYQUOTE_API CKLineCanvas : public CTechCanvas {
 public:
  explicit CKLineCanvas(ZYNS::CPrimitive* parent);
  ~CKLineCanvas() override;
  // The contract's name and display name, the caption, the indicator title; sized.
  void ClearTitle() override;
  // The parameter button only.
  void AddTitleButtons() override;

  void SetKLineData(const st_kline_row* rows, const int* x, int count);
  void SetHighMark(const char* text, CPoint point, const CRect& bound, int open, int close);
  void SetLowMark(const char* text, CPoint point, const CRect& bound, int open, int close);
  // The indicator, a new title, axis and grid; candles and marks drawn over the lines.
  void SetTech(const char* code);

  CKLine& GetKLine() { return m_kline; }
  const st_kline_candles& GetCandles() const { return m_candles; }
  CMarkText& GetHighMark() { return m_high; }
  CMarkText& GetLowMark() { return m_low; }

 private:
  CKLine m_kline;
  st_kline_candles m_candles;
  CMarkText m_high;
  CMarkText m_low;
};

class ZYQUOTE_API CKLineView : public CDrawView {
 public:
  static UINT sm_uMsgTechParamSetting;
  static UINT sm_uMsgTechVasDel;
  static UINT sm_uMsgTechUpdate;

  // owner: the page's window (requests and the data box); period and info: the page's.
  CKLineView(HWND owner, const st_kline_period* period, st_show_view_info* info);
  ~CKLineView() override;

  void Draw(CDC* pDC) override { ZYNS::CPrimitive::Draw(pDC); }
  void UpdateRect() override;
  const st_code_info* GetCode() override { return m_pInfo ? &m_code : nullptr; }
  virtual void ApplyRanges();
  void ShowContextMenu(int x, int y) override;

  // ---- input ----
  int DoMouseMessage(UINT message, CPoint point, LRESULT* result) override;
  void DoChildMouseMessageNotify(ZYNS::CPrimitive* child, UINT message, CPoint point) override;
  int DoKeyMessage(UINT message, UINT vk, UINT flags, LRESULT* result) override;
  void DoShowWindow(BOOL shown) override;
  int DoOtherMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // The context menu's messages, handed on by the page.
  void OnMenuShow(ZYNS::CMenuEx* menu);
  int OnMenuItemState(ZYNS::CMenuItem* item);
  int OnMenuCommand(ZYNS::CMenuItem* item);
  void MoveCursorByKey(bool left);
  void Zoom(bool next);
  void SetDragging(int on);
  int IsDragging() const { return m_nDragging; }
  void SelectPaneAt(CPoint point);
  void NotifyActivePane();
  // The parameter dialog, modal, for the main pane (-1) or indicator pane k.
  void OpenParamDialog(int pane);
  // The visible bar nearest to x (the left one on a tie), -1 without bars.
  int FindBarAt(int x);
  bool HitPane(CPoint point) const;
  bool HitTimeAxis(CPoint point) const;
  int GetContextPane() const { return m_nContextPane; }
  void SetContextPane(int pane) { m_nContextPane = pane; }
  const st_kline_sel& GetCursorMemory() const { return m_sel; }
  // The x of a visible bar.
  int GetBarX(int index) const { return m_times.IsIndex(index) ? m_times.SecondAt(index) : 0; }

  // ---- the pages' operations ----
  // A 0x0402 reply body: merges its block of older bars (the count as the body gives it,
  // bounded by the body's length).
  void UpdateData(const BYTE* body, int len);
  // One realtime record of a push, read within its length; nonzero when applied.
  int OnPushData(const BYTE* record, int len);
  void SetNoMoreData() {
    m_nNoMoreData = 1;
    m_nRequestPending = 0;
  }
  // The position that follows a block; the one after a block that brought no bars (a reply
  // the module refused) is not applied, so the next request asks for that block again.
  void SetBeginPosition(int position) {
    if (!m_bKeepPosition) m_nBeginPosition = position;
    m_bKeepPosition = false;
  }
  int IsNoMoreData() const { return m_nNoMoreData; }
  int GetBeginPosition() const { return m_nBeginPosition < 0 ? 0 : m_nBeginPosition + 1; }
  int GetRequestCount() { return GetVisibleCount() + 30; }
  int IsRequestPending() const { return m_nRequestPending; }

  // ---- what the panes use ----
  const st_kline_data* GetRecords() const { return m_records.GetValues(); }
  const int* GetPositions() const { return m_times.GetSeconds(); }
  const st_axis_time* GetAxisTimes() const { return m_times.GetValues(); }
  int GetBarCount() const { return m_nBarCount; }
  int GetFirstVisible();
  int GetVisibleCount() const;
  int GetBarWidth() const;
  int GetBarStep() const;
  int GetCursorIndex() const { return m_nCursorIndex; }
  int GetActivePane() const { return m_nActivePane; }
  CTechCanvas* GetTechPane(int index) const;
  int GetTechPaneCount() const { return (int)m_panes.size(); }
  bool HasVolume() const { return m_kind.IsCategory(1); }
  // The technical-analysis page marks its view (the view's parent is that page).
  bool IsInJSFXPage() const { return m_bInJSFXPage; }
  void SetInJSFXPage(bool on) { m_bInJSFXPage = on; }
  void SetActivePane(int index) { m_nActivePane = index; }

  // ---- panes ----
  CTechCanvas* AddTechPane(const char* code, bool remember);
  // index -1: the main pane (for an overlay indicator); out of range: the last pane.
  void SetTech(const char* code, int index);
  // Never removes the last pane.
  void DeleteTechPane(int index);
  CKLineCanvas* GetMainPane() const { return m_pMainPane; }
  CTimeAxesCanvas* GetTimeAxes() const { return m_pTimeAxes; }
  CCrossCursorCanvas* GetCursor() const { return m_pCursor; }
  CBoxInfoWnd* GetBoxWnd() const { return m_pBoxWnd; }

  void UpdateTitle();
  void InitPanes();
  void LayoutPanes();
  void LayoutKLine();
  // pane -1 the main pane only, -2 every pane, else indicator pane k.
  void CalcTechs(int pane = -2);
  void BuildTimeMarks();
  void UpdateMarks();
  void Recalc();
  // Scrolls n bars (negative: towards older bars, asking for more near the start).
  void Scroll(int n);
  void GetShownRange(int& low, int& high) const {
    low = m_nShownLow;
    high = m_nShownHigh;
  }
  int GetHighestIndex() const { return m_nHighestIndex; }
  int GetLowestIndex() const { return m_nLowestIndex; }
  int GetCurrentSlot() const { return m_nCurrentSlot; }
  const CString* GetTimeLabels() const { return m_labels.GetValues(); }
  int GetTimeLabelCount() const { return m_labels.GetCount(); }

  // ---- cursor and data box ----
  void HideCursor();
  void LockCursor();
  void FollowCursor();
  void SetCursorPoint(CPoint point);
  // The cursor point to the cursor bar's x and close ordinate.
  void SnapCursor();
  void SetCursorIndex(int index) { m_nCursorIndex = index; }
  void PlaceCursor();
  void BuildDataBox();
  void UpdateDataBox();
  void UpdateCursorTags();
  void UpdateTechTitles();
  void ShowDataBox(bool show);
  bool IsDataBoxVisible() const { return m_pBoxWnd && m_pBoxWnd->IsVisible(); }
  void UpdateTexts();
  // The value text of a data box row by its label, or null.
  const CString* GetDataBoxText(const char* label) const;
  int GetDataBoxDirection(const char* label) const;

 private:
  bool IsMinutePeriod() const;
  int PeriodMinutes() const;
  int AxisKind() const;
  st_market_info* GetMarket() const;
  void PostRequest();
  // The value at y in the main pane, else in the first indicator pane that has one.
  bool ValueAt(int y, CString& text);
  void ApplyPaneSettings(CTechCanvas* pane, int labelGap);

  CKLineCanvas* m_pMainPane = nullptr;
  CCrossCursorCanvas* m_pCursor = nullptr;
  CTimeAxesCanvas* m_pTimeAxes = nullptr;
  std::vector<CTechCanvas*> m_panes;
  int m_nActivePane = -1;
  int m_nContextPane = -2;
  CBoxInfoWnd* m_pBoxWnd = nullptr;
  CPairArray<st_kline_data, st_kline_row> m_records;
  CPairArray<st_axis_time, int> m_times;
  CPairArray<CString, int> m_labels;
  ZYNS::CText* m_dataTexts[10] = {};
  const char* m_dataLabels[10] = {};
  int m_nShownLow = 0, m_nShownHigh = 0;
  int m_nKeptLow = -1, m_nKeptHigh = -1;
  double m_dPrevTotalVolume = 0.0;
  int m_nBarCount = 0;
  int m_nCurrentSlot = -1;
  int m_nFirstVisible = -1;
  int m_nCursorIndex = -1;
  int m_nReplayLeftMove = 0;
  int m_nDragging = 0;
  int m_nDragAnchor = -1;
  st_kline_sel m_sel;
  CCursorMoveCheck m_moveCheck;
  int m_nHighestIndex = -1, m_nLowestIndex = -1;
  int m_nNoMoreData = 0;
  int m_nBeginPosition = -1;
  bool m_bKeepPosition = false;  // the last block came empty: its position is not taken
  int m_nLastVisibleCount = -1;
  st_kline_view_setting* m_pSetting = nullptr;
  int m_nRequestPending = 0;
  st_kline_col_width* m_pColWidth = nullptr;
  const st_kline_period* m_pPeriod = nullptr;
  st_show_view_info* m_pInfo = nullptr;
  st_code_info m_code;
  CStockKind m_kind;
  bool m_bInJSFXPage = false;
  // The records' defaults, used when the settings files lack them.
  st_kline_view_setting* m_pOwnSetting = nullptr;
  st_kline_col_width* m_pOwnColWidth = nullptr;
};
