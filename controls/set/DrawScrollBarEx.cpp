/*
 * Turns presses on a windowless bar into scroll commands for its owner, and computes and paints
 * the bar's parts. A press is hit-tested, recorded and sent as a line or page command, which two
 * timers then repeat; a press on the thumb runs its own message loop instead. The commands leave
 * nPos alone: the owner answers through SetScrollPos or SetScrollInfo, which also update the
 * stored thumb offset used for painting. Hit tests work from nPos, so the two offsets may differ
 * during a drag.
 */
#include "DrawScrollBarEx.h"

#include <windowsx.h>

#include <algorithm>

#include "DrawFunc.h"
#include "GdiProperty.h"

namespace ZYNS {

namespace {
// The part auto-repeat last repeated, shared by every bar of the process.
std::atomic<int> g_last_repeat{-1};
}  // namespace

CDrawScrollBarEx::CDrawScrollBarEx()
    : m_delayTimer(this, &CDrawScrollBarEx::OnTimer), m_repeatTimer(this, &CDrawScrollBarEx::OnTimer) {
  m_info.cbSize = sizeof(SCROLLINFO);
}

// The delay first: its callback may start the repeat timer.
CDrawScrollBarEx::~CDrawScrollBarEx() {
  // Cleared before the stops, so a delay callback that reads the flag from now on does not start
  // the repeat timer.
  m_bButtonDown = FALSE;
  m_delayTimer.Stop();
  m_repeatTimer.Stop();
}

const char* CDrawScrollBarEx::GetRangeName(int range) {
  switch (range) {
    case E_RANGE_ARROW1: return "箭头1";
    case E_RANGE_ARROW2: return "箭头2";
    case E_RANGE_SLIDE: return "整个滑动区域";
    case E_RANGE_PAGE1: return "滑动区域1";
    case E_RANGE_PAGE2: return "滑动区域2";
    case E_RANGE_THUMB: return "滑块";
    case E_RANGE_THUMB_MID: return "滑块中间不拉伸区域";
    default: return "未知区域";
  }
}

const char* CDrawScrollBarEx::GetStateName(int state) {
  switch (state) {
    case E_STATE_NORMAL: return "常态";
    case E_STATE_ACTIVE: return "激活";
    case E_STATE_DOWN: return "按下";
    default: return "未知状态";
  }
}

// ---- values --------------------------------------------------------------------------------------
int CDrawScrollBarEx::SetScrollInfo(LPCSCROLLINFO info, BOOL) {
  if (!info) return 0;
  // Page and range are stored ahead of the position because ThumbPosToOffset reads them. The
  // position is kept as given; only the offset computation limits it.
  if (info->fMask & SIF_PAGE) m_info.nPage = info->nPage;
  if (info->fMask & SIF_RANGE) {
    m_info.nMin = info->nMin;
    m_info.nMax = info->nMax;
  }
  if (info->fMask & SIF_POS) {
    m_info.nPos = info->nPos;
    m_nThumbOffset = ThumbPosToOffset(m_info.nPos);
  }
  if (info->fMask & SIF_TRACKPOS) m_info.nTrackPos = info->nTrackPos;
  return 1;
}

int CDrawScrollBarEx::GetScrollInfo(LPSCROLLINFO info, UINT mask) {
  if (!info) return 0;
  if (mask & SIF_PAGE) info->nPage = m_info.nPage;
  if (mask & SIF_RANGE) {
    info->nMin = m_info.nMin;
    info->nMax = m_info.nMax;
  }
  if (mask & SIF_POS) info->nPos = m_info.nPos;
  if (mask & SIF_TRACKPOS) info->nTrackPos = m_info.nTrackPos;
  return 1;
}

// Returns pos itself, not the previous position as the Win32 function of this name does.
int CDrawScrollBarEx::SetScrollPos(int pos, BOOL) {
  m_info.nPos = pos;
  m_nThumbOffset = ThumbPosToOffset(pos);
  return pos;
}

int CDrawScrollBarEx::GetRangeState(int& state) const {
  BYTE v = m_byRangeState;
  state = v & 0x0F;
  // The signed cast lets the shift carry the sign: 0x52 gives part 5 in state 2, and 0xF0 gives
  // part -1, E_RANGE_NONE, in state 0.
  return (int)(signed char)v >> 4;
}

// Returns 1 only on a change, which the mouse handlers use to decide on a repaint. Part and state
// share one byte, so the timer thread reads a matching pair in one load.
int CDrawScrollBarEx::SetRangeState(int range, int state) {
  int old_state;
  int old_range = GetRangeState(old_state);
  if (old_range == range && old_state == state) return 0;
  m_byRangeState = (BYTE)(((range & 0x0F) << 4) | (state & 0x0F));
  return 1;
}

// ---- geometry (floating point, truncated) ------------------------------------------------------------
void CDrawScrollBarEx::UpdateRect() { m_nArrowLeng = Thickness(); }

// Both arrows shrink when they do not fit: with a wanted length of 20, a bar of 30 gets two arrows
// of 15 and no slide area.
int CDrawScrollBarEx::GetArrowLength() const { return Length() < 2 * m_nArrowLeng ? Length() / 2 : m_nArrowLeng; }
int CDrawScrollBarEx::GetSlideLength() const { return Length() - 2 * GetArrowLength(); }
int CDrawScrollBarEx::GetThumbMinLeng() const { return Thickness(); }

// Range 0 to 99, page 25 and a slide of 160 give 25 / 100 * 160 = 40. Page 5 would give 8 and is
// raised to the bar's thickness. A slide no longer than that minimum gets no thumb at all.
int CDrawScrollBarEx::GetThumbLength() const {
  int s = GetSlideLength(), min_len = GetThumbMinLeng();
  if (s <= min_len) return 0;
  double range = (double)m_info.nMax - m_info.nMin + 1;
  int len = range > 0 ? (int)((double)m_info.nPage / range * s) : 0;
  return std::max(len, min_len);
}

namespace {
// c = maximum - minimum + 1 - page; positions are raised to the minimum, then lowered to c
// compared as unsigned numbers.
int Span(const SCROLLINFO& si) { return (int)((long long)si.nMax - si.nMin + 1 - (long long)si.nPage); }
int ClampPos(int pos, const SCROLLINFO& si) {
  int c = Span(si);
  if (pos < si.nMin) pos = si.nMin;
  if ((unsigned)pos > (unsigned)c) pos = c;
  return pos;
}
}  // namespace

// Pixels from the start of the slide area. With range 0 to 99, page 25, slide 160 and thumb 40, c
// is 75 and room is 120, so position 30 lies at 30 / 75 * 120 = 48. Returns 0 when there is
// nothing to scroll or no room to move.
int CDrawScrollBarEx::ThumbPosToOffset(int pos) const {
  int c = Span(m_info);
  int room = GetSlideLength() - GetThumbLength();
  if (c <= 0 || room <= 0) return 0;
  pos = ClampPos(pos, m_info);
  return (int)((double)(pos - m_info.nMin) / c * room);
}

// Both directions truncate, so a round trip can lose a pixel: with the same numbers, offset 60
// gives position 37, and position 37 gives offset 59.
int CDrawScrollBarEx::ThumbOffsetToPos(int offset) const {
  int c = Span(m_info);
  int s = GetSlideLength(), len = GetThumbLength(), room = s - len;
  if (offset < 0) offset = 0;
  if (offset + len > s) offset = s - len;
  if (c <= 0 || room <= 0) return m_info.nMin;
  int pos = (int)((double)offset / room * c + m_info.nMin);
  return ClampPos(pos, m_info);
}

// Cuts the bar along its axis. From 0 to 200, with arrows of 20, thumb 40 and offset 48, the first
// page area is 20 to 68, the thumb 68 to 108 and the second page area 108 to 180. Values without a
// case, such as E_RANGE_NONE, give the whole bar.
void CDrawScrollBarEx::GetRangeRect(int range, CRect& rect) const {
  rect = m_rect;
  int a = GetArrowLength(), len = GetThumbLength(), o = ThumbPosToOffset(m_info.nPos);
  int b = IsVertical() ? m_rect.top : m_rect.left;
  int e = IsVertical() ? m_rect.bottom : m_rect.right;
  int from, to;
  switch (range) {
    case E_RANGE_ARROW1: from = b, to = b + a; break;
    case E_RANGE_ARROW2: from = e - a, to = e; break;
    case E_RANGE_SLIDE: from = b + a, to = e - a; break;
    case E_RANGE_PAGE1: from = b + a, to = b + a + o; break;
    case E_RANGE_PAGE2: from = b + a + o + len, to = e - a; break;
    case E_RANGE_THUMB: from = b + a + o, to = b + a + o + len; break;
    default: return;
  }
  if (IsVertical()) rect.top = from, rect.bottom = to;
  else rect.left = from, rect.right = to;
}

// E_RANGE_SLIDE is left out because it covers the page areas and the thumb. PtInRect excludes the
// right and bottom edges, so neighbouring parts share no pixel.
int CDrawScrollBarEx::HitTestRange(const CPoint& point) const {
  for (int range : {E_RANGE_ARROW1, E_RANGE_ARROW2, E_RANGE_PAGE1, E_RANGE_PAGE2, E_RANGE_THUMB}) {
    CRect rc;
    GetRangeRect(range, rc);
    if (rc.PtInRect(point)) return range;
  }
  return E_RANGE_NONE;
}

void CDrawScrollBarEx::GetOwnerWndRect(CRect& rect) const {
  HWND owner = GetOwnerWnd();
  if (IsShowStyle(E_SHOW_WINDOW)) {
    ::GetWindowRect(owner, &rect);
    return;
  }
  ::GetClientRect(owner, &rect);
  POINT origin{0, 0};
  ::ClientToScreen(owner, &origin);
  rect.OffsetRect(origin.x, origin.y);
}

void CDrawScrollBarEx::ScreenToClient(POINT& point) const { ScreenToClient(point, GetOwnerWnd()); }

// Takes the owner as an argument so that OnTimer can pass the window recorded at the press. The
// origin depends on the show style, and the bar's rectangle must be given from that same origin.
void CDrawScrollBarEx::ScreenToClient(POINT& point, HWND owner) const {
  POINT origin{0, 0};
  if (IsShowStyle(E_SHOW_WINDOW)) {
    RECT wr{};
    ::GetWindowRect(owner, &wr);
    origin = POINT{wr.left, wr.top};
  } else {
    ::ClientToScreen(owner, &origin);
  }
  point.x -= origin.x;
  point.y -= origin.y;
}

// ---- drawing ----------------------------------------------------------------------------------------
void CDrawScrollBarEx::Draw(CDC* pDC) {
  if (m_bShow && pDC) Draw(pDC->GetSafeHdc());
}

void CDrawScrollBarEx::Draw(HDC dc) {
  DrawBackground(dc, m_rect);
  CRect arrow1, arrow2, page1, page2, thumb;
  GetRangeRect(E_RANGE_ARROW1, arrow1);
  GetRangeRect(E_RANGE_ARROW2, arrow2);
  GetRangeRect(E_RANGE_PAGE1, page1);
  GetRangeRect(E_RANGE_PAGE2, page2);
  GetRangeRect(E_RANGE_THUMB, thumb);
  // the drawn thumb follows the stored offset (set by a drag)
  int len = IsVertical() ? thumb.Height() : thumb.Width();
  // The page areas are adjusted together with the thumb, so the three still meet when the stored
  // offset differs from the one for nPos.
  if (IsVertical()) {
    page1.bottom = page1.top + m_nThumbOffset;
    thumb.top = page1.bottom, thumb.bottom = thumb.top + len;
    page2.top = thumb.bottom;
  } else {
    page1.right = page1.left + m_nThumbOffset;
    thumb.left = page1.right, thumb.right = thumb.left + len;
    page2.left = thumb.right;
  }
  int state;
  int pressed = GetRangeState(state);
  auto st = [&](int range) { return range == pressed ? state : 0; };
  DrawArrow1(dc, arrow1, st(E_RANGE_ARROW1));
  DrawArrow2(dc, arrow2, st(E_RANGE_ARROW2));
  DrawPage1(dc, page1, st(E_RANGE_PAGE1));
  DrawPage2(dc, page2, st(E_RANGE_PAGE2));
  if (!thumb.IsRectEmpty()) DrawThumb(dc, thumb, st(E_RANGE_THUMB));
}

// ---- mouse ----------------------------------------------------------------------------------------
int CDrawScrollBarEx::DoMouseMessage(UINT message, CPoint point, LRESULT* result) {
  CPrimitive::DoMouseMessage(message, point, result);
  if (!m_rect.PtInRect(point)) return 0;
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE: OnMouseMove(point); return 1;
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN: OnLButtonDown(point); return 1;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP: OnLButtonUp(point); return 1;
    default: return 0;
  }
}

int CDrawScrollBarEx::DoNcHitTestMessage(CPoint point, LRESULT* result) {
  POINT pt = point;
  ScreenToClient(pt);
  if (!m_rect.PtInRect(pt)) return 0;
  // HTBORDER makes the system deliver mouse input over the bar as WM_NC messages, which
  // DoMouseMessage accepts as well.
  if (result) *result = HTBORDER;
  return 1;
}

void CDrawScrollBarEx::OnLButtonDown(CPoint point) {
  m_bButtonDown = TRUE;
  m_hPressOwner = GetOwnerWnd();
  int range = HitTestRange(point);
  if (SetRangeState(range, E_STATE_DOWN)) {
    m_nThumbOffset = ThumbPosToOffset(m_info.nPos);
    Refresh(nullptr);
  }
  if (range == E_RANGE_THUMB) {
    // Returns only when the drag is over, so a press on the thumb never starts auto-repeat.
    HandMoveThumb(point);
    return;
  }
  // The first command goes out at once. The next follows after about 600 ms, the 500 ms delay plus
  // one period of 100 ms, and then one comes every 100 ms.
  SendMsgSBClick(range, m_hPressOwner);
  m_delayTimer.Start(500, TIME_ONESHOT);
}

void CDrawScrollBarEx::OnLButtonUp(CPoint point) {
  m_bButtonDown = FALSE;
  if (SetRangeState(HitTestRange(point), E_STATE_NORMAL)) {
    m_nThumbOffset = ThumbPosToOffset(m_info.nPos);
    Refresh(nullptr);
  }
  m_delayTimer.Stop();
  m_repeatTimer.Stop();
}

// System timer thread: reads the pressed part and the cursor, reaches the owner by a send
// that is its last use of the bar.
void CDrawScrollBarEx::OnTimer(UINT timer_id) {
  int state;
  int pressed = GetRangeState(state);
  if (timer_id && timer_id == m_delayTimer.GetId()) {
    m_delayTimer.Stop();
    if (m_bButtonDown && pressed != E_RANGE_THUMB) {
      m_repeatTimer.Start(100, TIME_PERIODIC);
      g_last_repeat = pressed;
    }
    return;
  }
  if (!timer_id || timer_id != m_repeatTimer.GetId()) return;
  HWND owner = m_hPressOwner;
  POINT cursor{0, 0};
  ::GetCursorPos(&cursor);
  ScreenToClient(cursor, owner);
  CRect rc;
  GetRangeRect(pressed, rc);
  // Repeating ends when the button is up, the part has changed or the cursor has left it. The
  // rectangle follows nPos, so paging stops by itself once the owner has moved the thumb under the
  // cursor.
  if (m_bButtonDown && pressed == g_last_repeat && rc.PtInRect(cursor)) {
    SendMsgSBClick(pressed, owner);  // the last use of the bar on this thread
    return;
  }
  m_repeatTimer.Stop();
  g_last_repeat = -1;
}

// The thumb and E_RANGE_NONE send nothing. The send returns only after the owner's handler has
// run, also when it comes from the timer thread.
void CDrawScrollBarEx::SendMsgSBClick(int range, HWND owner) {
  int code;
  switch (range) {
    case E_RANGE_ARROW1: code = SB_LINEUP; break;
    case E_RANGE_ARROW2: code = SB_LINEDOWN; break;
    case E_RANGE_PAGE1: code = SB_PAGEUP; break;
    case E_RANGE_PAGE2: code = SB_PAGEDOWN; break;
    default: return;
  }
  bool up = code == SB_LINEUP || code == SB_PAGEUP;
  if (up && m_info.nPos == m_info.nMin) code = SB_TOP;
  if (!up && m_info.nPos == Span(m_info)) code = SB_BOTTOM;
  ::SendMessageA(owner, IsVertical() ? WM_VSCROLL : WM_HSCROLL, code, (LPARAM)this);
}

// wParam holds only the low 16 bits, so position 70000 arrives as 4464; nTrackPos keeps the full
// value for GetScrollInfo with SIF_TRACKPOS. Being posted, the message is handled later, through
// the drag loop.
void CDrawScrollBarEx::SendMsgSBSlide(int pos) {
  m_info.nTrackPos = pos;
  ::PostMessageA(GetOwnerWnd(), IsVertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, pos & 0xFFFF),
                 (LPARAM)this);
}

void CDrawScrollBarEx::SendMsgSBSlideEnd() {
  ::SendMessageA(GetOwnerWnd(), IsVertical() ? WM_VSCROLL : WM_HSCROLL,
                 MAKEWPARAM(SB_THUMBPOSITION, m_info.nTrackPos & 0xFFFF), (LPARAM)this);
}

// Limits the thumb to 0 through room and drops moves that change nothing: with room 120, offsets
// 130 and then 135 send a single notification, for 120.
void CDrawScrollBarEx::MoveThumb(int offset) {
  if (offset == m_nLastDragOffset) return;
  int room = GetSlideLength() - GetThumbLength();
  if (offset <= 0) {
    if (m_nLastDragOffset == 0) return;
    offset = 0;
  } else if (offset >= room) {
    if (m_nLastDragOffset == room) return;
    offset = room;
  }
  m_nLastDragOffset = offset;
  m_nThumbOffset = offset;
  Refresh(nullptr);
  SendMsgSBSlide(ThumbOffsetToPos(offset));
}

void CDrawScrollBarEx::HandMoveThumb(CPoint point) {
  HWND owner = GetOwnerWnd();
  ::SetFocus(owner);
  ::SetCapture(owner);
  HWND foreground = ::GetForegroundWindow();
  // Includes the bar's own start, which cancels out again in the loop. For a bar starting at 300
  // with arrow 20 and offset 48, a press at 380 gives 312; the cursor at 390 then gives 390 - 20 -
  // 312 = 58, ten pixels further.
  int grab = Along(point) - GetArrowLength() - ThumbPosToOffset(m_info.nPos);
  MSG msg;
  for (;;) {
    BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      ::PostQuitMessage((int)msg.wParam);  // a quit during the drag still ends the program
      break;
    }
    if (got < 0) break;
    if (msg.message == WM_MOUSEMOVE) {
      POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
      MoveThumb(Along(p) - GetArrowLength() - grab);
      ::DispatchMessageA(&msg);
      continue;
    }
    if (msg.message == WM_LBUTTONUP || ::GetForegroundWindow() != foreground) break;
    ::DispatchMessageA(&msg);
  }
  SetRangeState(E_RANGE_THUMB, E_STATE_NORMAL);
  // Back to the offset of nPos: the thumb settles where the owner has put the position, not where
  // the cursor let go.
  m_nThumbOffset = ThumbPosToOffset(m_info.nPos);
  Refresh(nullptr);
  ::ReleaseCapture();
  m_nLastDragOffset = -1;
  m_bButtonDown = FALSE;
  // Sent last, when the drag state is already reset, so the owner's handler finds the bar idle.
  SendMsgSBSlideEnd();
}

// ---- CColorScrollBarEx ------------------------------------------------------------------------------
void CColorScrollBarEx::DrawBackground(HDC dc, const CRect& rect) {
  CRect rc = rect;
  if (m_pBack) DrawFillRect(dc, &rc, m_pBack->GetColor());
  if (m_pBorder) DrawFrame(dc, &rc, m_pBorder->GetColor());
}

void CColorScrollBarEx::DrawArrow(HDC dc, const CRect& rect, int state, bool first) {
  CRect rc = rect;
  if (m_pBorder) DrawFrame(dc, &rc, m_pBorder->GetColor());
  if (!m_pFront) return;
  int shift = state == E_STATE_DOWN ? 1 : 0;
  HBRUSH brush = m_pFront->GetBrush();
  if (IsVertical()) (first ? DrawUpArrow : ZYNS::DrawDownArrow)(dc, brush, rc, 0.4f, shift);
  else (first ? DrawLeftArrow : DrawRightArrow)(dc, brush, rc, 0.4f, shift);
}

void CColorScrollBarEx::DrawArrow1(HDC dc, const CRect& rect, int state) { DrawArrow(dc, rect, state, true); }
void CColorScrollBarEx::DrawArrow2(HDC dc, const CRect& rect, int state) { DrawArrow(dc, rect, state, false); }

// Ignores the state. One pixel stays free on each long side, so a vertical bar 20 wide gets a
// thumb 18 wide and the edge of the background remains visible.
void CColorScrollBarEx::DrawThumb(HDC dc, const CRect& rect, int) {
  if (!m_pFront) return;
  CRect rc = rect;
  if (IsVertical()) rc.DeflateRect(1, 0);
  else rc.DeflateRect(0, 1);
  DrawFillRect(dc, &rc, m_pFront->GetColor());
}

}  // namespace ZYNS
