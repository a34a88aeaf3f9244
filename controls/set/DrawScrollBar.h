// Scroll bars drawn inside an existing window (the owner), which is subclassed through a
// procedure shared by all bars of that window; clicks, held buttons and thumb drags become
// WM_HSCROLL / WM_VSCROLL commands to the notify window, with the bar's address in lParam.
// UI thread, except OnTimer, which runs on the multimedia timer thread.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <atomic>
#include <mutex>

#include "ScrollBarSetting.h"
#include "StateImage.h"
#include "Timer.h"
#include "ZYControlsDef.h"

namespace ZYNS {

class ZYCONTROLS_API CDrawScrollBar {
 public:
  enum E_TYPE_STYLE { E_TYPE_HORZ = 0, E_TYPE_VERT = 1 };
  enum E_SHOW_STYLE { E_SHOW_CLIENT = 1, E_SHOW_NONCLIENT = 2, E_SHOW_LIST = 4 };
  enum E_RANGE {
    E_RANGE_NONE = -1,
    E_RANGE_ARROW1 = 0,
    E_RANGE_ARROW2 = 1,
    E_RANGE_SLIDE = 2,
    E_RANGE_PAGE1 = 3,
    E_RANGE_PAGE2 = 4,
    E_RANGE_THUMB = 5,
    E_RANGE_THUMB_MID = 6,
  };
  enum E_STATE { E_STATE_NORMAL = 0, E_STATE_ACTIVE = 1, E_STATE_DOWN = 2 };
  enum { DELAY_MS = 500, REPEAT_MS = 100 };

  static CWndProcDataMgr sm_procData;

  CDrawScrollBar();
  virtual ~CDrawScrollBar();
  CDrawScrollBar(const CDrawScrollBar&) = delete;
  CDrawScrollBar& operator=(const CDrawScrollBar&) = delete;

  virtual void DrawBackground(HDC, const CRect&) {}
  virtual void DrawArrow1(HDC, const CRect&, E_STATE) {}
  virtual void DrawArrow2(HDC, const CRect&, E_STATE) {}
  virtual void DrawPage1(HDC, const CRect&, E_STATE) {}
  virtual void DrawPage2(HDC, const CRect&, E_STATE) {}
  virtual void DrawThumb(HDC, const CRect&, E_STATE) {}

  // Binds once: 1 when bound (or already bound), 0 when a window does not exist.
  int SetOwnerWnd(HWND owner, HWND notify);
  // Leaves the owner's table entry and gives back the procedure this bar installed; no timer
  // callback of this bar runs after it returns.
  void Release();
  // The bar's rectangle in owner window coordinates; the arrow length follows its thickness.
  void Move(const CRect& rect);
  void Refresh();
  void SetShow(int show) { m_nShow = show; }
  int IsShow() const { return m_nShow; }
  BOOL IsVertical() const { return m_nTypeStyle == E_TYPE_VERT; }
  void SetTypeStyle(int style) { m_nTypeStyle = style; }
  void SetShowStyle(int style) { m_nShowStyle = style; }
  BOOL IsShowStyle(int bits) const { return (m_nShowStyle & bits) == bits; }
  void SetArrowLeng(int length) { m_nArrowLeng = length; }
  const CRect& GetRect() const { return m_rect; }
  HWND GetOwnerWnd() const { return m_hOwner; }

  // By the mask argument; the record's own mask is not read. 1.
  int GetScrollInfo(SCROLLINFO* info, UINT mask) const;
  // By the record's mask; no repaint. 1.
  int SetScrollInfo(SCROLLINFO* info, int redraw);
  void SetScrollRange(int minimum, int maximum, int redraw);
  void GetScrollRange(int* minimum, int* maximum) const;
  int SetScrollPos(int pos, int redraw);
  int GetScrollPos() const { return m_si.nPos; }

  // Geometry, in bar coordinates.
  int GetArrowLength() const;
  int GetSlideLength() const;
  int GetThumbLength() const;
  int GetThumbMinLeng() const;
  int ThumbPosToOffset(int pos) const;
  int ThumbOffsetToPos(int offset) const;
  int GetLastPos() const;  // maximum - page + 1
  CRect GetRangeRect(int range) const;
  int HitTestRange(const CPoint& point) const;
  void GetRangeState(int& range, int& state) const;
  int SetRangeState(int range, int state);
  static const char* GetRangeName(int range);
  static const char* GetStateName(int state);

 protected:
  static LRESULT CALLBACK _WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  void Draw(HDC dc, int thumbOffset);
  HDC GetDC();
  void ReleaseDC();
  void GetClientRect(CRect& rect) const;
  void ScreenToClient(POINT* point) const;
  void ScreenToClient(RECT* rect) const;
  int Length() const { return IsVertical() ? m_rect.Height() : m_rect.Width(); }
  int Thickness() const { return IsVertical() ? m_rect.Width() : m_rect.Height(); }
  // A part's rectangle with the thumb at offset.
  CRect PartRect(int range, int offset) const;

  virtual void OnMouseMove(const CPoint&) {}
  void OnLButtonDown(const CPoint& point);
  void OnLButtonUp(const CPoint& point);
  void OnTimer(UINT id);
  void MoveThumb(int offset);
  void HandMoveThumb(const CPoint& point);
  void SendMsgSBClick(int range);
  void SendMsgSBSlide(int pos);
  void SendMsgSBSlideEnd();
  void StopTimers();

  CRect m_rect;
  int m_nShowStyle = 0;
  int m_nTypeStyle = 0;
  HWND m_hOwner = nullptr;
  HWND m_hNotify = nullptr;
  int m_nShow = 0;
  SCROLLINFO m_si{};
  std::atomic<uint8_t> m_byRangeState{0};
  int m_nArrowLeng = 0;
  WNDPROC m_pfnOldProc = nullptr;
  HDC m_hDC = nullptr;
  int m_bDragging = 0;
  int m_nLastDragOffset = -1;
  std::atomic<int> m_bPressed{0};
  timer<CDrawScrollBar> m_delayTimer;
  timer<CDrawScrollBar> m_repeatTimer;
  std::mutex m_timerLock;  // serialises starting and stopping the two timers

  static std::atomic<int> sm_nLastRange;
};

class ZYCONTROLS_API CColorScrollBar : public CDrawScrollBar {
 public:
  CColorScrollBar();
  ~CColorScrollBar() override;
  void SetBackColor(COLORREF color);
  void SetFrontColor(COLORREF color);
  void SetBorderColor(COLORREF color);

  void DrawBackground(HDC dc, const CRect& rect) override;
  void DrawArrow1(HDC dc, const CRect& rect, E_STATE state) override;
  void DrawArrow2(HDC dc, const CRect& rect, E_STATE state) override;
  void DrawThumb(HDC dc, const CRect& rect, E_STATE state) override;

 protected:
  HBRUSH m_hBack = nullptr;
  HBRUSH m_hFront = nullptr;
  HBRUSH m_hBorder = nullptr;
};

class ZYCONTROLS_API CImgScrollbar : public CColorScrollBar {
 public:
  CImgScrollbar() = default;
  ~CImgScrollbar() override = default;
  // Elements 0 first arrow, 1 thumb, 2 second arrow; states 0 normal, 1 pressed.
  void SetImage(const CMoreBitImage& image) { m_image = image; }

  void DrawArrow1(HDC dc, const CRect& rect, E_STATE state) override;
  void DrawArrow2(HDC dc, const CRect& rect, E_STATE state) override;
  void DrawThumb(HDC dc, const CRect& rect, E_STATE state) override;

 private:
  void DrawElement(HDC dc, const CRect& rect, int element, E_STATE state);
  CMoreBitImage m_image;
};

}  // namespace ZYNS
