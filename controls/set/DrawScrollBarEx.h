// A scroll bar drawn as a windowless element: arrows, page areas and thumb, speaking the
// Win32 scroll-bar vocabulary (SCROLLINFO; WM_HSCROLL/WM_VSCROLL with the bar as lParam)
// to its owner window. UI thread, except OnTimer (the system timer thread).
#pragma once
#include <windows.h>

#include <atomic>

#include "Primitive.h"
#include "Timer.h"
#include "ZYControlsDef.h"

namespace ZYNS {

class CColorProperty;

// Holds values, geometry and mouse handling, and leaves the look to the Draw virtuals of derived
// classes. The owner must answer each command by setting the position, or the thumb stays where it
// was. A new bar is hidden until SetShow is called.
class ZYCONTROLS_API CDrawScrollBarEx : public CPrimitive {
 public:
  enum E_TYPE_STYLE { E_TYPE_HORZ = 0, E_TYPE_VERT = 1 };
  // Bits that can be combined. E_SHOW_WINDOW makes the bar's coordinates count from the window's
  // corner; without it they count from the client area.
  enum E_SHOW_STYLE { E_SHOW_CLIENT = 1, E_SHOW_WINDOW = 2, E_SHOW_LIST = 4 };
  // SetRangeState packs these into four signed bits, so a new value must lie between -8 and 7.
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

  CDrawScrollBarEx();
  ~CDrawScrollBarEx() override;

  void Draw(CDC* pDC) override;
  // Sets the wanted arrow length to the bar's thickness, which makes the arrows square where they
  // fit.
  void UpdateRect() override;
  // A bar hidden by its own flag is never hit.
  int PtInRect(const CPoint& point) const override { return m_bShow ? CPrimitive::PtInRect(point) : 0; }
  // Takes the point in the coordinates of m_rect. Returns 1 when the bar has handled the message
  // and 0 when the point is outside it.
  int DoMouseMessage(UINT message, CPoint point, LRESULT* result) override;
  int DoNcHitTestMessage(CPoint point, LRESULT* result) override;
  // The drawing hooks are empty by default, so a part that is not overridden shows the background.
  virtual void DrawBackground(HDC dc, const CRect& rect) {}
  virtual void DrawArrow1(HDC dc, const CRect& rect, int state) {}
  virtual void DrawArrow2(HDC dc, const CRect& rect, int state) {}
  virtual void DrawPage1(HDC dc, const CRect& rect, int state) {}
  virtual void DrawPage2(HDC dc, const CRect& rect, int state) {}
  virtual void DrawThumb(HDC dc, const CRect& rect, int state) {}

  // The redraw argument has no effect, so the caller must repaint. Returns 0 for a null record.
  int SetScrollInfo(LPCSCROLLINFO info, BOOL redraw = TRUE);
  // Fills only the fields named by the mask argument; the record's own fMask is not read.
  int GetScrollInfo(LPSCROLLINFO info, UINT mask);
  int SetScrollPos(int pos, BOOL redraw = TRUE);
  int GetScrollPos() const { return m_info.nPos; }
  void SetScrollRange(int min, int max, BOOL = TRUE) {
    m_info.nMin = min;
    m_info.nMax = max;
  }
  // Either pointer may be null when that limit is not wanted.
  void GetScrollRange(int* min, int* max) const {
    if (min) *min = m_info.nMin;
    if (max) *max = m_info.nMax;
  }
  void SetShow(BOOL show) { m_bShow = show; }
  BOOL IsShow() const { return m_bShow; }
  void SetTypeStyle(E_TYPE_STYLE style) { m_eType = style; }
  BOOL IsVertical() const { return m_eType == E_TYPE_VERT; }
  void SetShowStyle(int style) { m_eShow = style; }
  BOOL IsShowStyle(int style) const { return (m_eShow & style) == style; }
  // Holds only until the next UpdateRect, which replaces it with the thickness.
  void SetArrowLeng(int length) { m_nArrowLeng = length; }
  static const char* GetRangeName(int range);
  static const char* GetStateName(int state);

 protected:
  void Draw(HDC dc);
  int GetRangeState(int& state) const;
  int SetRangeState(int range, int state);
  int GetArrowLength() const;
  int GetSlideLength() const;
  int GetThumbMinLeng() const;
  int GetThumbLength() const;
  int ThumbPosToOffset(int pos) const;
  int ThumbOffsetToPos(int offset) const;
  void GetRangeRect(int range, CRect& rect) const;
  int HitTestRange(const CPoint& point) const;
  void GetOwnerWndRect(CRect& rect) const;
  void ScreenToClient(POINT& point) const;
  void ScreenToClient(POINT& point, HWND owner) const;
  int Length() const { return IsVertical() ? m_rect.Height() : m_rect.Width(); }
  int Thickness() const { return IsVertical() ? m_rect.Width() : m_rect.Height(); }

  int m_eShow = 0;
  E_TYPE_STYLE m_eType = E_TYPE_HORZ;
  BOOL m_bShow = FALSE;
  SCROLLINFO m_info{};
  std::atomic<BYTE> m_byRangeState{0};  // pressed part (high four bits, signed), its state (low)
  int m_nArrowLeng = 0;
  // -1 outside a drag, so that a first offset of 0 is not taken for a repeated one.
  int m_nLastDragOffset = -1;
  // Pixels from the start of the slide area to the drawn thumb. MoveThumb sets it straight from
  // the cursor, so the thumb moves smoothly even where one position spans several pixels.
  int m_nThumbOffset = 0;
  std::atomic<BOOL> m_bButtonDown{FALSE};
  std::atomic<HWND> m_hPressOwner{nullptr};  // the owner window at the press, for the timer thread

 private:
  void OnLButtonDown(CPoint point);
  void OnLButtonUp(CPoint point);
  void OnMouseMove(CPoint point) {}
  void OnTimer(UINT timer_id);
  void HandMoveThumb(CPoint point);
  void MoveThumb(int offset);
  void SendMsgSBClick(int range, HWND owner);
  void SendMsgSBSlide(int pos);
  void SendMsgSBSlideEnd();
  // The coordinate on the bar's axis, counted from the owner's origin and not from the start of
  // the bar.
  int Along(const POINT& pt) const { return IsVertical() ? pt.y : pt.x; }

 protected:
  // The timers are declared after the state that their callback reads, so they are destroyed
  // before it.
  timer<CDrawScrollBarEx> m_delayTimer;
  timer<CDrawScrollBarEx> m_repeatTimer;
};

// Painted with three theme colours (background, front, border); not owned.
class ZYCONTROLS_API CColorScrollBarEx : public CDrawScrollBarEx {
 public:
  void DrawBackground(HDC dc, const CRect& rect) override;
  void DrawArrow1(HDC dc, const CRect& rect, int state) override;
  void DrawArrow2(HDC dc, const CRect& rect, int state) override;
  void DrawThumb(HDC dc, const CRect& rect, int state) override;
  // Keeps the pointer and reads the colour at each paint, so the property must outlive its use
  // here.
  void SetBackColor(const CColorProperty* c) { m_pBack = c; }
  void SetFrontColor(const CColorProperty* c) { m_pFront = c; }
  void SetBorderColor(const CColorProperty* c) { m_pBorder = c; }

 protected:
  void DrawArrow(HDC dc, const CRect& rect, int state, bool first);

  // A null colour leaves out whatever is painted with it.
  const CColorProperty* m_pBack = nullptr;
  const CColorProperty* m_pFront = nullptr;
  const CColorProperty* m_pBorder = nullptr;
};

}  // namespace ZYNS
