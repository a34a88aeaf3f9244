/*
 * Draws scroll bars onto another window and runs their mouse input, without a scroll bar control.
 * A bar is bound to an owner window, whose procedure is replaced so that each message reaches the
 * original procedure first and the window's bars after it. Position, range and page live in m_si,
 * and the geometry methods turn them into pixels for drawing and hit testing and back again during
 * a drag. Clicks, timed repeats and drags go to the notify window as scroll messages, or as
 * LVM_SCROLL for a list. Subclasses paint the parts with brushes or with an image.
 */
#include "DrawScrollBar.h"

#include <algorithm>
#include <cmath>

#include <commctrl.h>
#include <plat/afxcmn_listview.h>

#include "DrawFunc.h"
#include "MDC.h"
#include "ModalLoop.h"

namespace ZYNS {

// Shared by all bars: for each owner window, the procedure it had before and the bars bound to it.
CWndProcDataMgr CDrawScrollBar::sm_procData;
// The part seen by the previous timer tick, shared by all bars; -1 once a repeat has stopped. A
// repeat goes on only while this matches the bar's current part.
std::atomic<int> CDrawScrollBar::sm_nLastRange{-1};

namespace {

// Owner window coordinates of a screen point.
POINT ToWindow(HWND wnd, POINT screen) {
  // Measured from the window's outer corner, not its client area, so the result counts borders and
  // caption.
  RECT w{};
  ::GetWindowRect(wnd, &w);
  return POINT{screen.x - w.left, screen.y - w.top};
}

}  // namespace

// Both timers call the same OnTimer, which tells them apart by id.
CDrawScrollBar::CDrawScrollBar()
    : m_delayTimer(this, &CDrawScrollBar::OnTimer), m_repeatTimer(this, &CDrawScrollBar::OnTimer) {
  m_si.cbSize = sizeof(SCROLLINFO);
}

// Stops the timers but does not unbind. A bound bar needs Release first, because sm_procData holds
// its raw address and _WndProc calls through it.
CDrawScrollBar::~CDrawScrollBar() { StopTimers(); }

void CDrawScrollBar::StopTimers() {
  // Taken so that the timers are not stopped in the middle of a tick that may be starting the
  // repeat timer.
  std::lock_guard<std::mutex> guard(m_timerLock);
  m_bPressed = 0;
  m_delayTimer.Stop();
  m_repeatTimer.Stop();
}

// ---- binding --------------------------------------------------------------------------------

int CDrawScrollBar::SetOwnerWnd(HWND owner, HWND notify) {
  // A bar binds once: a later call reports success and leaves the first windows in place.
  if (m_hOwner || m_hNotify) return 1;
  if (!::IsWindow(owner) || !::IsWindow(notify)) return 0;
  m_hOwner = owner;
  m_hNotify = notify;
  sm_procData.Lock();
  WNDPROC previous = nullptr;
  // Only the first bar on a window replaces its procedure. A second replacement would save
  // _WndProc itself as the previous procedure, and every message would then call back into it
  // without end.
  if (!sm_procData.IsValid(owner)) {
    previous = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CDrawScrollBar::_WndProc)));
    // Held only by the bar that installed _WndProc; its Release puts the procedure back from here.
    m_pfnOldProc = previous;
  }
  sm_procData.Add(owner, reinterpret_cast<DWORD_PTR>(this), previous);
  sm_procData.Unlock();
  return 1;
}

void CDrawScrollBar::Release() {
  StopTimers();
  sm_procData.Del(m_hOwner, reinterpret_cast<DWORD_PTR>(this));
  if (m_pfnOldProc) {
    if (::IsWindow(m_hOwner)) ::SetWindowLongPtrA(m_hOwner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnOldProc));
    m_pfnOldProc = nullptr;
  }
  ReleaseDC();
}

LRESULT CALLBACK CDrawScrollBar::_WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWndProcDataMgr::DATA data;
  // Copies the entry before the call, as the original procedure may release bars or destroy the
  // window while it runs.
  sm_procData.Get(hwnd, data);
  LRESULT result = data.pfnProc ? ::CallWindowProcA(data.pfnProc, hwnd, message, wParam, lParam)
                                : ::DefWindowProcA(hwnd, message, wParam, lParam);
  // Bars released while the message was handled are left out.
  CWndProcDataMgr::DATA now;
  sm_procData.Get(hwnd, now);
  for (DWORD_PTR owner : data.vOwner) {
    if (std::find(now.vOwner.begin(), now.vOwner.end(), owner) == now.vOwner.end()) continue;
    // Runs after the original procedure so that the bar paints over what the window drew and can
    // replace its result, as the hit test does.
    reinterpret_cast<CDrawScrollBar*>(owner)->WndProc(hwnd, message, wParam, lParam, result);
  }
  return result;
}

void CDrawScrollBar::WndProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
  // A hidden bar neither draws nor claims the mouse; the original procedure's result stands.
  if (!m_nShow) return;
  switch (message) {
    case WM_PAINT:
    case WM_NCPAINT:
      Draw(nullptr, ThumbPosToOffset(m_si.nPos));
      break;
    case WM_NCHITTEST: {
      POINT p = ToWindow(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      // Reporting a border makes Windows send the mouse over the bar as non-client messages, which
      // the cases below handle. Without it the owner would get client mouse messages there.
      if (m_rect.PtInRect(p)) result = HTBORDER;
      break;
    }
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP: {
      POINT p = ToWindow(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (!m_rect.PtInRect(p)) break;
      ScreenToClient(&p);
      if (message == WM_NCMOUSEMOVE)
        OnMouseMove(p);
      else if (message == WM_NCLBUTTONDOWN)
        OnLButtonDown(p);
      else
        OnLButtonUp(p);
      break;
    }
    default:
      break;
  }
}

// ---- values ---------------------------------------------------------------------------------

void CDrawScrollBar::Move(const CRect& rect) {
  m_rect = rect;
  // The bar's thickness serves as arrow length, which makes the arrows square when there is room
  // for them.
  m_nArrowLeng = IsVertical() ? rect.Width() : rect.Height();
}

void CDrawScrollBar::Refresh() { Draw(nullptr, ThumbPosToOffset(m_si.nPos)); }

// The mask argument selects the fields, not info->fMask; fields left out keep the caller's values.
int CDrawScrollBar::GetScrollInfo(SCROLLINFO* info, UINT mask) const {
  if (!info) return 0;
  if (mask & SIF_RANGE) info->nMin = m_si.nMin, info->nMax = m_si.nMax;
  if (mask & SIF_PAGE) info->nPage = m_si.nPage;
  if (mask & SIF_POS) info->nPos = m_si.nPos;
  if (mask & SIF_TRACKPOS) info->nTrackPos = m_si.nTrackPos;
  return 1;
}

int CDrawScrollBar::SetScrollInfo(SCROLLINFO* info, int) {
  if (!info) return 0;
  if (info->fMask & SIF_RANGE) m_si.nMin = info->nMin, m_si.nMax = info->nMax;
  if (info->fMask & SIF_PAGE) m_si.nPage = info->nPage;
  if (info->fMask & SIF_POS) m_si.nPos = info->nPos;
  if (info->fMask & SIF_TRACKPOS) m_si.nTrackPos = info->nTrackPos;
  return 1;
}

void CDrawScrollBar::SetScrollRange(int minimum, int maximum, int) {
  m_si.nMin = minimum;
  m_si.nMax = maximum;
}

void CDrawScrollBar::GetScrollRange(int* minimum, int* maximum) const {
  if (minimum) *minimum = m_si.nMin;
  if (maximum) *maximum = m_si.nMax;
}

// Stores the value as given, with no clamping and no redraw; ThumbPosToOffset clamps it for
// display, and Refresh shows it.
int CDrawScrollBar::SetScrollPos(int pos, int) {
  m_si.nPos = pos;
  return pos;
}

// ---- geometry -------------------------------------------------------------------------------

int CDrawScrollBar::GetArrowLength() const {
  const int len = Length();
  // A bar too short for two full arrows gives each one half: length 30 with arrow length 17 gives
  // 15 each and a slide of 0.
  return len < 2 * m_nArrowLeng ? len / 2 : m_nArrowLeng;
}

int CDrawScrollBar::GetSlideLength() const { return Length() - 2 * GetArrowLength(); }

int CDrawScrollBar::GetThumbMinLeng() const { return Thickness(); }

int CDrawScrollBar::GetThumbLength() const {
  const int slide = GetSlideLength(), minimum = GetThumbMinLeng();
  // No room for even the smallest thumb, so there is none; Draw skips it and its empty rectangle
  // cannot be hit.
  if (slide <= minimum) return 0;
  // Computed in double because a range such as 0 to INT_MAX would overflow an int when 1 is added.
  const double span = static_cast<double>(m_si.nMax) - m_si.nMin + 1;
  if (span <= 0) return minimum;
  // The thumb takes the page's share of the slide: range 0 to 99, page 10 and slide 200 give 20
  // pixels. Page 5 would give 10, which is raised to the minimum, the bar's thickness.
  int thumb = static_cast<int>(std::trunc(m_si.nPage / span * slide));
  return std::max(thumb, minimum);
}

// The highest position that still shows a full page: range 0 to 99 with page 10 gives 90.
int CDrawScrollBar::GetLastPos() const { return m_si.nMax - static_cast<int>(m_si.nPage) + 1; }

// Maps a position to the thumb's distance from the first arrow. With range 0 to 99, page 10, slide
// 200 and thumb 20, room is 90 and travel is 180, so position 45 gives offset 90. When the page
// covers the range there is nothing to scroll and the offset is 0.
int CDrawScrollBar::ThumbPosToOffset(int pos) const {
  const int room = m_si.nMax - m_si.nMin + 1 - static_cast<int>(m_si.nPage);
  if (room <= 0) return 0;
  pos = std::max(m_si.nMin, std::min(pos, GetLastPos()));
  const int travel = GetSlideLength() - GetThumbLength();
  return static_cast<int>(std::trunc(static_cast<double>(pos - m_si.nMin) / room * travel));
}

// The inverse of ThumbPosToOffset: with room 90 and travel 180, offset 90 gives position 45. Both
// truncate, so when travel is shorter than room several positions share a pixel and a round trip
// may not return the starting value.
int CDrawScrollBar::ThumbOffsetToPos(int offset) const {
  const int room = m_si.nMax - m_si.nMin + 1 - static_cast<int>(m_si.nPage);
  const int travel = GetSlideLength() - GetThumbLength();
  if (room <= 0 || travel <= 0) return m_si.nMin;
  offset = std::max(0, std::min(offset, travel));
  int pos = static_cast<int>(std::trunc(static_cast<double>(offset) / travel * room)) + m_si.nMin;
  return std::max(m_si.nMin, std::min(pos, GetLastPos()));
}

// Lays the parts end to end along the bar. For length 234, arrows 17, thumb 20 and offset 90:
// first arrow 0 to 17, first page 17 to 107, thumb 107 to 127, second page 127 to 217, second
// arrow 217 to 234. The offset is a parameter so that a drag can place the thumb between
// positions.
CRect CDrawScrollBar::PartRect(int range, int offset) const {
  const int len = Length(), thick = Thickness(), arrow = GetArrowLength(), thumb = GetThumbLength();
  int from = 0, to = 0;
  switch (range) {
    case E_RANGE_ARROW1: from = 0, to = arrow; break;
    case E_RANGE_ARROW2: from = len - arrow, to = len; break;
    case E_RANGE_SLIDE: from = arrow, to = len - arrow; break;
    case E_RANGE_PAGE1: from = arrow, to = arrow + offset; break;
    case E_RANGE_PAGE2: from = arrow + offset + thumb, to = len - arrow; break;
    case E_RANGE_THUMB: from = arrow + offset, to = arrow + offset + thumb; break;
    default: return CRect();
  }
  return IsVertical() ? CRect(0, from, thick, to) : CRect(from, 0, to, thick);
}

CRect CDrawScrollBar::GetRangeRect(int range) const { return PartRect(range, ThumbPosToOffset(m_si.nPos)); }

int CDrawScrollBar::HitTestRange(const CPoint& point) const {
  // E_RANGE_SLIDE is not tested, since it covers both pages and the thumb and would hide which of
  // them was hit.
  for (int r : {E_RANGE_ARROW1, E_RANGE_ARROW2, E_RANGE_PAGE1, E_RANGE_PAGE2, E_RANGE_THUMB})
    if (GetRangeRect(r).PtInRect(point)) return r;
  return E_RANGE_NONE;
}

void CDrawScrollBar::GetRangeState(int& range, int& state) const {
  // Part and state share one atomic byte, so a timer tick never reads the part of one update with
  // the state of another.
  const uint8_t b = m_byRangeState.load();
  range = static_cast<int8_t>(b) >> 4;  // all ones read back as -1
  state = b & 0x0F;
}

int CDrawScrollBar::SetRangeState(int range, int state) {
  // Part in the high four bits, state in the low four: part 5 with state 2 is stored as 0x52.
  // Parts must stay below 8, as GetRangeState reads the high bits as signed.
  const auto b = static_cast<uint8_t>(((range & 0x0F) << 4) | (state & 0x0F));
  // Returns 1 only on a change, which lets callers skip a needless redraw.
  return m_byRangeState.exchange(b) != b ? 1 : 0;
}

const char* CDrawScrollBar::GetRangeName(int range) {
  static const char* const names[] = {"箭头1", "箭头2", "整个滑动区域", "滑动区域1", "滑动区域2", "滑块",
                                      "滑块中间不拉伸区域"};
  return range >= 0 && range <= 6 ? names[range] : "未知区域";
}

const char* CDrawScrollBar::GetStateName(int state) {
  switch (state) {
    case E_STATE_NORMAL: return "常态";
    case E_STATE_ACTIVE: return "激活";
    case E_STATE_DOWN: return "按下";
    default: return "未知状态";
  }
}

void CDrawScrollBar::GetClientRect(CRect& rect) const { rect = CRect(0, 0, m_rect.Width(), m_rect.Height()); }

void CDrawScrollBar::ScreenToClient(POINT* point) const {
  point->x -= m_rect.left;
  point->y -= m_rect.top;
}

void CDrawScrollBar::ScreenToClient(RECT* rect) const { ::OffsetRect(rect, -m_rect.left, -m_rect.top); }

// ---- drawing --------------------------------------------------------------------------------

HDC CDrawScrollBar::GetDC() {
  // The context is cached after the first call and kept until ReleaseDC.
  if (m_hDC || !::IsWindow(m_hOwner)) return m_hDC;
  // The client styles are tested first, so they win if a non-client style is set as well.
  if (IsShowStyle(E_SHOW_CLIENT) || IsShowStyle(E_SHOW_LIST))
    m_hDC = ::GetDC(m_hOwner);
  else if (IsShowStyle(E_SHOW_NONCLIENT))
    m_hDC = ::GetWindowDC(m_hOwner);
  return m_hDC;
}

void CDrawScrollBar::ReleaseDC() {
  if (m_hDC) ::ReleaseDC(m_hOwner, m_hDC);
  m_hDC = nullptr;
}

// Takes the thumb's pixel offset rather than a position, so that the thumb follows the mouse
// smoothly in a drag. Everything is painted in a memory context and copied once, which avoids
// flicker.
void CDrawScrollBar::Draw(HDC dc, int thumbOffset) {
  if (!dc) dc = GetDC();
  if (!dc || m_rect.IsRectEmpty()) return;
  CMDC mdc(m_hOwner, m_rect.Width(), m_rect.Height());
  CRect all;
  GetClientRect(all);
  DrawBackground(mdc, all);
  int range = 0, state = 0;
  GetRangeState(range, state);
  // Only the part recorded by SetRangeState shows its state; the others are drawn as normal.
  auto stateOf = [&](int part) { return static_cast<E_STATE>(range == part ? state : E_STATE_NORMAL); };
  DrawArrow1(mdc, PartRect(E_RANGE_ARROW1, thumbOffset), stateOf(E_RANGE_ARROW1));
  DrawArrow2(mdc, PartRect(E_RANGE_ARROW2, thumbOffset), stateOf(E_RANGE_ARROW2));
  DrawPage1(mdc, PartRect(E_RANGE_PAGE1, thumbOffset), stateOf(E_RANGE_PAGE1));
  DrawPage2(mdc, PartRect(E_RANGE_PAGE2, thumbOffset), stateOf(E_RANGE_PAGE2));
  CRect thumb = PartRect(E_RANGE_THUMB, thumbOffset);
  if (!thumb.IsRectEmpty()) DrawThumb(mdc, thumb, stateOf(E_RANGE_THUMB));
  ::BitBlt(dc, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), mdc, 0, 0, SRCCOPY);
}

// ---- input ----------------------------------------------------------------------------------

void CDrawScrollBar::OnLButtonDown(const CPoint& point) {
  m_bPressed = 1;
  const int hit = HitTestRange(point);
  if (SetRangeState(hit, E_STATE_DOWN)) Refresh();
  if (hit == E_RANGE_THUMB) {
    // Runs its own message loop and returns when the drag is over, so no repeat timer is started
    // for the thumb.
    HandMoveThumb(point);
    return;
  }
  // Sent before the lock is taken: a handler that reaches StopTimers on this thread would
  // otherwise lock the same mutex twice.
  SendMsgSBClick(hit);
  std::lock_guard<std::mutex> guard(m_timerLock);
  // The first repeat waits for this delay; its tick then starts the periodic timer if the button
  // is still down.
  m_delayTimer.Start(DELAY_MS, TIME_ONESHOT);
}

void CDrawScrollBar::OnLButtonUp(const CPoint& point) {
  m_bPressed = 0;
  if (SetRangeState(HitTestRange(point), E_STATE_NORMAL)) Refresh();
  StopTimers();
}

void CDrawScrollBar::OnTimer(UINT id) {
  // The UI thread holds the lock only to start or stop these timers; a tick that meets it
  // is skipped, so stopping never waits on a callback that waits on the lock.
  std::unique_lock<std::mutex> lock(m_timerLock, std::try_to_lock);
  if (!lock.owns_lock()) return;
  int range = 0, state = 0;
  GetRangeState(range, state);
  if (id && id == m_delayTimer.GetId()) {
    m_delayTimer.Stop();
    if (m_bPressed && range != E_RANGE_THUMB) m_repeatTimer.Start(REPEAT_MS, TIME_PERIODIC);
    sm_nLastRange = range;
    return;
  }
  if (!id || id != m_repeatTimer.GetId()) {
    sm_nLastRange = range;
    return;
  }
  auto stop = [&] {
    m_repeatTimer.Stop();
    sm_nLastRange = -1;
  };
  // A release, or a move to another part since the last tick, ends the repeat.
  if (!m_bPressed || sm_nLastRange != range) return stop();
  POINT p{};
  ::GetCursorPos(&p);
  p = ToWindow(m_hOwner, p);
  ScreenToClient(&p);
  // Also ends the repeat when the cursor has left the part, or when a page click has brought the
  // thumb under it.
  if (!GetRangeRect(range).PtInRect(p)) return stop();
  sm_nLastRange = range;
  // Released before sending, because SendMessage waits for the receiving thread, which may itself
  // be waiting for this lock in StopTimers.
  lock.unlock();
  // The send is this callback's last use of the bar.
  SendMsgSBClick(range);
}

// Turns a part into a scroll command, and at either end into SB_TOP or SB_BOTTOM: with range 0 to
// 99 and page 10, the second arrow at position 90 sends SB_BOTTOM. m_si is not changed here; the
// receiver has to set the new position. The lParam is this object's address, not a window handle.
void CDrawScrollBar::SendMsgSBClick(int range) {
  int command = -1;
  const int pos = m_si.nPos;
  switch (range) {
    case E_RANGE_ARROW1: command = pos == m_si.nMin ? SB_TOP : SB_LINEUP; break;
    case E_RANGE_ARROW2: command = pos == GetLastPos() ? SB_BOTTOM : SB_LINEDOWN; break;
    case E_RANGE_PAGE1: command = pos == m_si.nMin ? SB_TOP : SB_PAGEUP; break;
    case E_RANGE_PAGE2: command = pos == GetLastPos() ? SB_BOTTOM : SB_PAGEDOWN; break;
    default: return;
  }
  ::SendMessageA(m_hNotify, IsVertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(command, 0),
                 reinterpret_cast<LPARAM>(this));
}

void CDrawScrollBar::SendMsgSBSlide(int pos) {
  if (!IsShowStyle(E_SHOW_LIST)) {
    // Set before posting because the message carries only the low 16 bits of the position: 70000
    // arrives as 4464. The full value stays here.
    m_si.nTrackPos = pos;
    ::PostMessageA(m_hNotify, IsVertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, pos),
                   reinterpret_cast<LPARAM>(this));
    return;
  }
  // The list style needs a notify window that has a permanent CListCtrl object; otherwise the drag
  // scrolls nothing.
  CWnd* list = CWnd::FromHandlePermanent(m_hNotify);
  if (!list || !list->IsKindOf(RUNTIME_CLASS(CListCtrl))) return;
  RECT client{};
  ::GetClientRect(m_hNotify, &client);
  SCROLLINFO v{sizeof v, SIF_ALL}, h{sizeof h, SIF_ALL};
  ::GetScrollInfo(m_hNotify, SB_VERT, &v);
  ::GetScrollInfo(m_hNotify, SB_HORZ, &h);
  // Uses the list's own scroll values, not m_si, as the distance must start from where the list
  // really stands.
  const SCROLLINFO& s = IsVertical() ? v : h;
  const long long span = static_cast<long long>(s.nMax) + 1;
  if (s.nPage == 0 || span <= 0) return;  // nothing to measure a pixel by
  const long long extent = IsVertical() ? client.bottom : client.right;
  // The whole content's size in pixels, scaled from what one page shows: 100 rows, page 10 and a
  // client height of 200 give 2000. Moving from position 10 to 30 is then 20 * 2000 / 100 = 400
  // pixels, the unit LVM_SCROLL takes.
  const long long pixels = static_cast<long long>(static_cast<unsigned long long>(span * extent) / s.nPage);
  const int delta = static_cast<int>((pos - s.nPos) * pixels / span);
  ::SendMessageA(m_hNotify, LVM_SCROLL, IsVertical() ? 0 : delta, IsVertical() ? delta : 0);
  // The list has already scrolled, so the position is stored at once; the other styles leave nPos
  // to the receiver.
  m_si.nTrackPos = m_si.nPos = pos;
}

void CDrawScrollBar::SendMsgSBSlideEnd() {
  ::SendMessageA(m_hNotify, IsVertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, m_si.nTrackPos),
                 reinterpret_cast<LPARAM>(this));
}

void CDrawScrollBar::MoveThumb(int offset) {
  if (offset == m_nLastDragOffset) return;
  const int travel = GetSlideLength() - GetThumbLength();
  // Holds the thumb at the end and reports that only once: with travel 180, a move to 250 draws at
  // 180 and a further one to 300 does nothing.
  if (offset > 0 && offset >= travel) {
    if (m_nLastDragOffset == travel) return;
    offset = travel;
  } else if (offset <= 0) {
    if (m_nLastDragOffset == 0) return;
    offset = 0;
  }
  m_nLastDragOffset = offset;
  Draw(nullptr, offset);
  SendMsgSBSlide(ThumbOffsetToPos(offset));
}

// Runs a drag from button down to release in a nested message loop. Capture sends the mouse to the
// owner as client messages even outside the bar, hence the conversion in toBar.
void CDrawScrollBar::HandMoveThumb(const CPoint& point) {
  ::SetFocus(m_hOwner);
  ::SetCapture(m_hOwner);
  HWND foreground = ::GetForegroundWindow();
  m_bDragging = 1;
  const int arrow = GetArrowLength();
  // The distance from the thumb's start to the cursor, kept during the drag so that the thumb does
  // not jump. With arrow 17 and offset 90, a press at 112 gives 5, and a move to 122 gives offset
  // 100.
  const int grab = (IsVertical() ? point.y : point.x) - arrow - ThumbPosToOffset(m_si.nPos);
  POINT last = point;
  auto toBar = [&](const MSG& msg) {
    POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    ::ClientToScreen(msg.hwnd, &p);
    p = ToWindow(msg.hwnd, p);
    ScreenToClient(&p);
    return p;
  };
  for (;;) {
    MSG msg{};
    if (!GetModalMessage(msg)) break;  // a quit ends the drag and reaches the outer loop
    if (msg.message == WM_MOUSEMOVE) {
      last = toBar(msg);
      MoveThumb((IsVertical() ? last.y : last.x) - arrow - grab);
      ::DispatchMessageA(&msg);
      continue;
    }
    if (msg.message == WM_LBUTTONUP) {
      last = toBar(msg);
      // The button-up is not dispatched, so the pressed state is cleared below instead of in
      // OnLButtonUp.
      break;
    }
    // Another window coming to the foreground ends the drag, as the button-up may never arrive
    // here.
    if (::GetForegroundWindow() != foreground) break;
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  const int hit = HitTestRange(last);
  if (hit == E_RANGE_NONE) {
    int range = 0, state = 0;
    GetRangeState(range, state);
    // Released off the bar: the part last recorded loses its pressed look.
    if (range != E_RANGE_NONE) SetRangeState(range, E_STATE_NORMAL);
  } else {
    SetRangeState(hit, E_STATE_NORMAL);
  }
  // Draws from m_si.nPos, so the thumb leaves its drag offset for the place of the stored
  // position.
  Refresh();
  ::ReleaseCapture();
  m_bDragging = 0;
  m_bPressed = 0;
  m_nLastDragOffset = -1;
  // Sent last, when the drag fields are already reset, so the handler finds the bar idle.
  SendMsgSBSlideEnd();
}

// ---- colour and image bars --------------------------------------------------------------------

CColorScrollBar::CColorScrollBar()
    : m_hBack(::CreateSolidBrush(0xFFFFFF)), m_hFront(::CreateSolidBrush(0x2A2A2A)),
      m_hBorder(::CreateSolidBrush(0x000000)) {}

// The bar owns its three brushes; the setters free the old one through Replace.
CColorScrollBar::~CColorScrollBar() {
  for (HBRUSH b : {m_hBack, m_hFront, m_hBorder})
    if (b) ::DeleteObject(b);
}

namespace {
void Replace(HBRUSH& brush, COLORREF color) {
  if (brush) ::DeleteObject(brush);
  brush = ::CreateSolidBrush(color);
}
}  // namespace

// The setters change only the brush; the new colour shows at the next draw.
void CColorScrollBar::SetBackColor(COLORREF color) { Replace(m_hBack, color); }
void CColorScrollBar::SetFrontColor(COLORREF color) { Replace(m_hFront, color); }
void CColorScrollBar::SetBorderColor(COLORREF color) { Replace(m_hBorder, color); }

void CColorScrollBar::DrawBackground(HDC dc, const CRect& rect) {
  ::FillRect(dc, &rect, m_hBack);
  ::FrameRect(dc, &rect, m_hBorder);
}

void CColorScrollBar::DrawThumb(HDC dc, const CRect& rect, E_STATE) {
  // One pixel is left free on each long side so that the border drawn by DrawBackground stays
  // visible.
  CRect r = rect;
  if (IsVertical())
    r.DeflateRect(1, 0);
  else
    r.DeflateRect(0, 1);
  ::FillRect(dc, &r, m_hFront);
}

void CColorScrollBar::DrawArrow1(HDC dc, const CRect& rect, E_STATE state) {
  ::FrameRect(dc, &rect, m_hBorder);
  // A pressed arrow is drawn with a shift of 1; the other states use 0.
  const int shift = state == E_STATE_DOWN ? 1 : 0;
  if (IsVertical())
    DrawUpArrow(dc, m_hBorder, rect, 0.4f, shift);
  else
    DrawLeftArrow(dc, m_hBorder, rect, 0.4f, shift);
}

void CColorScrollBar::DrawArrow2(HDC dc, const CRect& rect, E_STATE state) {
  ::FrameRect(dc, &rect, m_hBorder);
  const int shift = state == E_STATE_DOWN ? 1 : 0;
  if (IsVertical())
    DrawDownArrow(dc, m_hBorder, rect, 0.4f, shift);
  else
    DrawRightArrow(dc, m_hBorder, rect, 0.4f, shift);
}

// Elements are 0 for the first arrow, 1 for the thumb and 2 for the second arrow. Only the pressed
// state selects image 1, so an active part looks like a normal one. Nothing is drawn without the
// image or the element's rectangle.
void CImgScrollbar::DrawElement(HDC dc, const CRect& rect, int element, E_STATE state) {
  if (!static_cast<HBITMAP>(m_image)) return;
  CRect src;
  if (!m_image.GetRect(element, state == E_STATE_DOWN ? 1 : 0, src)) return;
  AlphaBlendEx(dc, rect.left, rect.top, rect.Width(), rect.Height(), m_image, src.left, src.top, src.Width(),
               src.Height(), 255);
}

void CImgScrollbar::DrawArrow1(HDC dc, const CRect& rect, E_STATE state) { DrawElement(dc, rect, 0, state); }
void CImgScrollbar::DrawThumb(HDC dc, const CRect& rect, E_STATE state) { DrawElement(dc, rect, 1, state); }
void CImgScrollbar::DrawArrow2(HDC dc, const CRect& rect, E_STATE state) { DrawElement(dc, rect, 2, state); }

}  // namespace ZYNS
