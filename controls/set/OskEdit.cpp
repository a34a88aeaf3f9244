/*
 * Implements a masked edit with its own on-screen keyboard. Each character, typed in OnChar or
 * sent by the popup as a registered message, becomes a scrambled record in m_values, keyed by its
 * one-based position, while the window text is a row of asterisks. Put and Del keep the map, the
 * count and the asterisks in step and take the place of the edit's own editing. The popup never
 * takes activation, so the edit keeps its focus and caret while keys are clicked. CPwdEdit wraps
 * such an edit in a control whose button toggles the popup.
 */
#include "OskEdit.h"

#include <string.h>

#include <algorithm>
#include <ctime>

#include "DrawFunc.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "Guards.h"

namespace ZYNS {

namespace {

// Registering the same string gives the same number in every module, so sender and receiver agree
// without a shared constant. Failure gives 0, which WindowProc tests for.
const UINT g_uMsgChar = ::RegisterWindowMessageA("CCPopWnd MsgChar");
const UINT g_uMsgBackspace = ::RegisterWindowMessageA("CCPopWnd Backspace");

// A plain memset just before a buffer is released may be dropped by the optimiser; explicit_bzero
// is not.
void Wipe(void* p, size_t n) {
  if (p && n) explicit_bzero(p, n);
}

bool IsLetter(UINT c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(UINT c) { return c >= '0' && c <= '9'; }
bool KeyDown(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }

COLORREF ThemeColor(int id, COLORREF fallback) {
  const CColorProperty* c = gdi_mgr.GetColorProperty(id);
  return c ? c->GetColor() : fallback;
}
// The fallback is a stock font, and theme fonts are borrowed, so callers must not delete what they
// get.
HFONT ThemeFont(int id) {
  const CFontProperty* f = gdi_mgr.GetFontProperty(id);
  HFONT h = f ? f->GetFont() : nullptr;
  return h ? h : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}
HBITMAP ThemeBitmap(int id) {
  const CImageProperty* p = gdi_mgr.GetImageProperty(id);
  return p ? p->GetBitmap() : nullptr;
}
SIZE BitmapSize(HBITMAP bmp) {
  BITMAP bm{};
  if (!bmp || !::GetObjectA(bmp, sizeof bm, &bm)) return SIZE{0, 0};
  return SIZE{bm.bmWidth, bm.bmHeight};
}

struct KeyDef {
  char normal, shifted;
};
// The tables' order is the order of the keys on screen, because Layout places keys by index.
const KeyDef kDigits[10] = {{'1', '!'}, {'2', '@'}, {'3', '#'}, {'4', '$'}, {'5', '%'},
                            {'6', '^'}, {'7', '&'}, {'8', '*'}, {'9', '('}, {'0', ')'}};
const KeyDef kSigns[11] = {{'`', '~'}, {'-', '_'}, {'=', '+'}, {'[', '{'}, {']', '}'}, {'\\', '|'},
                           {';', ':'}, {'\'', '"'}, {',', '<'}, {'.', '>'}, {'/', '?'}};
const char kBackspaceLabel[] = "←Backspace";

}  // namespace

UINT OskMsgChar() { return g_uMsgChar; }
UINT OskMsgBackspace() { return g_uMsgBackspace; }

// ---- st_osk_key ---------------------------------------------------------------------------

int st_osk_key::IsActivate() const { return COskWnd::sm_pActiveKey == this ? 1 : 0; }
int st_osk_key::IsDown() const { return COskWnd::sm_pDownKey == this ? 1 : 0; }

// The range test leans on the enum's order: the types that carry characters must lie between
// OSK_KEY_NUMBER and OSK_KEY_LETTER. State 0 gives the normal character, 1 the shifted one, and 2,
// a disabled key, gives 0, which the caller takes as nothing to send.
char st_osk_key::GetChar() const {
  if (eType < OSK_KEY_NUMBER || eType > OSK_KEY_LETTER) return 0;
  if (nState == 0) return cNormal;
  if (nState == 1) return cShift;
  return 0;
}

// ---- COskWnd ------------------------------------------------------------------------------

st_osk_key* COskWnd::sm_pActiveKey = nullptr;
// Both pointers are static, so hover and press are shared by every keyboard window. They borrow
// from m_keys, which is why ClearKeys resets them before deleting a key.
st_osk_key* COskWnd::sm_pDownKey = nullptr;

IMPLEMENT_DYNAMIC(COskWnd, CWnd)

BEGIN_MESSAGE_MAP(COskWnd, CWnd)
ON_WM_PAINT()
ON_WM_DESTROY()
ON_WM_CREATE()
END_MESSAGE_MAP()

COskWnd::~COskWnd() {
  // Destroying the window clears the keys by way of OnDestroy; the ClearKeys that follows covers
  // keys built without a window.
  if (::IsWindow(m_hWnd)) DestroyWindow();
  ClearKeys();
}

int COskWnd::OnCreate(LPCREATESTRUCT create) {
  if (CWnd::OnCreate(create) == -1) return -1;
  InitKeys();
  return 0;
}

void COskWnd::OnDestroy() {
  CWnd::OnDestroy();
  ClearKeys();
}

void COskWnd::ClearKeys() {
  for (st_osk_key* k : m_keys) {
    if (sm_pActiveKey == k) sm_pActiveKey = nullptr;
    if (sm_pDownKey == k) sm_pDownKey = nullptr;
    delete k;
  }
  m_keys.clear();
}

// The order of the add calls fixes the indexes that Layout and Shuffle use: digits 0 to 9,
// Backspace 10, Shift 11, signs 12 to 22, Caps Lock 23, letters 24 to 49 and close 50. A key added
// or moved here needs the same change there.
int COskWnd::InitKeys() {
  if (::IsWindow(m_hWnd)) {
    ModifyStyle(WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
                WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    ModifyStyleEx(0, WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
  }
  ClearKeys();
  auto add = [this](E_OSK_KEY_TYPE type, char normal, char shifted, const char* label) {
    auto* k = new st_osk_key;
    k->eType = type, k->cNormal = normal, k->cShift = shifted, k->pLabel = label;
    m_keys.push_back(k);
  };
  for (const KeyDef& d : kDigits) add(OSK_KEY_NUMBER, d.normal, d.shifted, nullptr);
  add(OSK_KEY_BACKSPACE, 0, 0, kBackspaceLabel);
  add(OSK_KEY_SHIFT, 0, 0, "Shift");
  for (const KeyDef& d : kSigns) add(OSK_KEY_SIGN, d.normal, d.shifted, nullptr);
  add(OSK_KEY_CAPSLOCK, 0, 0, "Caps Lock");
  for (char c = 'a'; c <= 'z'; ++c) add(OSK_KEY_LETTER, c, (char)(c - 'a' + 'A'), nullptr);
  add(OSK_KEY_CLOSE, 0, 0, nullptr);
  // Flags set before the window existed met an empty key list, so they are applied again to the
  // new keys.
  if (m_bSignDisabled) DisableSign(1);
  if (m_bLetterDisabled) DisableLetter(1);
  Layout();
  return (int)m_keys.size();
}

void COskWnd::Layout() {
  if (::IsWindow(m_hWnd))
    SetWindowPos(nullptr, 0, 0, WIDTH, HEIGHT, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (m_keys.size() != KEY_COUNT) return;
  const int h = 24, gap = 2;
  // Lays keys first to last from left to right, with a gap of 2 between them. In the first row the
  // digits start at 21, 48, 75 and so on, and Backspace runs from 291 to 371. Rows are 26 apart,
  // the height of 24 plus the gap.
  auto row = [&](int first, int last, int left, int top, auto width) {
    for (int i = first; i <= last; ++i) {
      int w = width(i);
      m_keys[i]->rect = RECT{left, top, left + w, top + h};
      left += w + gap;
    }
  };
  row(0, 10, 21, 4, [](int i) { return i == 10 ? 80 : 25; });
  row(11, 23, 3, 30, [](int i) { return i == 11 ? 35 : i == 23 ? 66 : 25; });
  row(24, 36, 21, 56, [](int) { return 25; });
  row(37, 49, 21, 82, [](int) { return 25; });
  // the close key right of the first row, as large as its image (20 by 20), inside the window
  m_keys[50]->rect = RECT{WIDTH - 4 - kCloseSide, 4, WIDTH - 4, 4 + kCloseSide};
}

void COskWnd::Shuffle() {
  if (m_keys.size() != KEY_COUNT) return;
  auto shuffle = [this](int first, int last) {
    // Swaps each place with a random one at or before it in the range: for i = 49 and first = 24
    // the remainder is 0 to 25, so the partner is 24 to 49. Only pointers move; the Layout call
    // below then gives each key the rectangle of its new index.
    for (int i = last; i > first; --i) std::swap(m_keys[i], m_keys[first + OskRand() % (i - first + 1)]);
  };
  if (m_bRandNumber) shuffle(0, 9);
  if (m_bRandLetter && !m_bLetterDisabled) shuffle(24, 49);
  Layout();
}

void COskWnd::Repaint() {
  if (::IsWindow(m_hWnd)) Invalidate(FALSE);
}

// Letters show the exclusive or of Caps Lock and Shift: with both on, nState is 0 and they are
// lower case. Does nothing while letters are disabled.
void COskWnd::SetCapsLock(int on) {
  if (m_bLetterDisabled) return;
  on = on ? 1 : 0;
  m_bCaps = on;
  for (st_osk_key* k : m_keys) {
    if (k->IsCapsLockKey()) k->nState = on;
    else if (k->IsLetterKey() && !k->IsDisable()) k->nState = m_bShift ? !on : on;
  }
}

// Digits and signs follow Shift alone, letters follow Shift combined with Caps Lock. While signs
// are disabled Shift cannot be switched at all, not even for the letters.
void COskWnd::SetShift(int on) {
  if (m_bSignDisabled) return;
  on = on ? 1 : 0;
  m_bShift = on;
  for (st_osk_key* k : m_keys) {
    if (k->IsShiftKey()) k->nState = on;
    else if (k->IsDisable()) continue;
    else if (k->IsLetterKey()) k->nState = m_bCaps ? !on : on;
    else if (k->IsNumberKey() || k->IsSignKey()) k->nState = on;
  }
}

void COskWnd::DisableSign(int on) {
  // Shift must be released before the flag is set, because SetShift returns at once when signs are
  // disabled.
  if (on) SetShift(0);
  m_bSignDisabled = on;
  for (st_osk_key* k : m_keys) {
    if (k->IsSignKey() || k->IsShiftKey()) k->nState = on ? 2 : 0;
    else if (k->IsNumberKey()) k->nState = 0;
    else if (on && !m_bLetterDisabled && k->IsLetterKey()) k->nState = m_bCaps;
  }
  if (::IsWindow(m_hWnd) && IsWindowVisible()) Repaint();
}

void COskWnd::DisableLetter(int on) {
  // As with signs, Caps Lock is released before the flag blocks SetCapsLock. When letters come
  // back, Caps Lock is off, so their state is that of Shift alone.
  if (on) SetCapsLock(0);
  m_bLetterDisabled = on;
  for (st_osk_key* k : m_keys) {
    if (k->IsLetterKey()) k->nState = on ? 2 : m_bShift;
    else if (k->IsCapsLockKey()) k->nState = on ? 2 : 0;
  }
  if (::IsWindow(m_hWnd) && IsWindowVisible()) Repaint();
}

// PtInRect leaves out the right and bottom edges, and the gaps between keys belong to no key, so
// null is an ordinary result.
st_osk_key* COskWnd::KeyAt(CPoint pt) const {
  for (st_osk_key* k : m_keys)
    if (::PtInRect(&k->rect, pt)) return k;
  return nullptr;
}

LRESULT COskWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEACTIVATE:
      // A click must not activate the popup: the edit would lose the focus, and OnEnKillfocus
      // would hide the keyboard.
      return MA_NOACTIVATE;
    case WM_MOUSEMOVE: {
      if (!m_bTracking) {
        // A leave request is good for one WM_MOUSELEAVE only, so it is made again on the first
        // move after each leave.
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&tme);
        m_bTracking = 1;
      }
      CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      if (st_osk_key* k = KeyAt(pt)) {
        sm_pActiveKey = k, sm_pDownKey = nullptr;
        Repaint();
        return 0;
      }
      if (sm_pActiveKey) {
        sm_pActiveKey = nullptr;
        Repaint();
      }
      break;
    }
    case WM_MOUSELEAVE:
      m_bTracking = 0;
      if (sm_pActiveKey) {
        sm_pActiveKey = nullptr;
        Repaint();
      }
      break;
    case WM_LBUTTONDOWN: {
      st_osk_key* k = KeyAt(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      if (!k) break;
      // The hover mark is cleared because DrawKey tests it before the pressed one and would hide
      // the pressed look.
      sm_pDownKey = k, sm_pActiveKey = nullptr;
      if (!k->IsDisable()) {
        bool target = m_hTarget && ::IsWindow(m_hTarget);
        if (k->IsShiftKey()) {
          // Each click toggles: state 0 switches on, state 1 off. On the real keyboard Shift
          // follows the held key instead.
          SetShift(k->nState == 0);
        } else if (k->IsCapsLockKey()) {
          SetCapsLock(k->nState == 0);
        } else if (k->IsBackspaceKey()) {
          if (target) ::SendMessageA(m_hTarget, g_uMsgBackspace, 0, 0);
        } else if (k->IsCloseKey()) {
          ShowWindow(SW_HIDE);
          sm_pActiveKey = sm_pDownKey = nullptr;
        } else if (char c = k->GetChar()) {
          // Keys act on the press, not the release. The record is made only when there is a
          // target, because ownership goes with the message: Put either stores it or deletes it.
          if (target) ::SendMessageA(m_hTarget, g_uMsgChar, (WPARAM)KeepScrambledChar(c), 0);
        }
      }
      Repaint();
      break;
    }
    case WM_LBUTTONUP: {
      if (st_osk_key* k = KeyAt(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))) {
        sm_pActiveKey = k, sm_pDownKey = nullptr;
        Repaint();
      }
      break;
    }
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void COskWnd::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  CRect client;
  GetClientRect(&client);
  // Everything is drawn into a memory bitmap and copied once, which avoids flicker and fits the
  // repaints that skip background erasing.
  HDC mem = ::CreateCompatibleDC(dc);
  HBITMAP bmp = ::CreateCompatibleBitmap(dc, std::max(1, client.Width()), std::max(1, client.Height()));
  HGDIOBJ old = ::SelectObject(mem, bmp);
  // Colours are looked up at each paint, so a changed theme shows at the next one; without a theme
  // record the last colour stays.
  m_crBack = ThemeColor(36, m_crBack);
  HBRUSH back = ::CreateSolidBrush(m_crBack);
  ::FillRect(mem, &client, back);
  ::DeleteObject(back);
  HBRUSH frame = ::CreateSolidBrush(ThemeColor(45, m_crBack));
  ::FrameRect(mem, &client, frame);
  ::DeleteObject(frame);
  ::SetBkMode(mem, TRANSPARENT);
  for (const st_osk_key* k : m_keys) DrawKey(mem, *k);
  ::BitBlt(dc, 0, 0, client.Width(), client.Height(), mem, 0, 0, SRCCOPY);
  ::SelectObject(mem, old);
  ::DeleteObject(bmp);
  ::DeleteDC(mem);
  ::EndPaint(m_hWnd, &ps);
}

void COskWnd::DrawKey(HDC dc, const st_osk_key& key) {
  RECT r = key.rect;
  if (key.IsCloseKey()) {
    HBITMAP img = ThemeBitmap(key.IsActivate() || key.IsDown() ? 21 : 20);
    SIZE sz = BitmapSize(img);
    // never past the key: an image larger than the key is shrunk into it
    int w = std::min<int>(sz.cx, r.right - r.left), h = std::min<int>(sz.cy, r.bottom - r.top);
    if (img) AlphaBlendEx(dc, r.left, r.top, w, h, &img, 0, 0, sz.cx, sz.cy, 255);
    return;
  }
  COLORREF main = ThemeColor(38, 0), second = ThemeColor(39, 0x808080);
  COLORREF face;
  // The order sets the priority: disabled beats hover, and hover beats pressed.
  if (key.IsDisable()) {
    face = ThemeColor(43, 0xC0C0C0);
    main = second;
  } else if (key.IsActivate()) {
    face = ThemeColor(41, 0xF0F0F0);
  } else if (key.IsDown()) {
    face = ThemeColor(42, 0xD0D0D0);
  } else {
    face = ThemeColor(40, 0xFFFFFF);
  }
  // Coming after the choice above, this lets an engaged Shift or Caps Lock keep its own face even
  // under the mouse.
  if ((key.IsBackspaceKey() || key.IsShiftKey() || key.IsCapsLockKey()) && key.nState == 1)
    face = ThemeColor(44, face);
  HBRUSH br = ::CreateSolidBrush(face);
  ::FillRect(dc, &r, br);
  ::DeleteObject(br);
  const UINT fmt = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
  if (key.IsNumberKey() || key.IsSignKey()) {
    // The character the key would type goes on the right, the other one lower on the left, and
    // they trade places with Shift. A key 25 wide splits at 11 (25 / 2.2, cut to a whole number),
    // which leaves 14 for the active character.
    int split = r.left + (int)((r.right - r.left) / 2.2);
    char first = key.nState == 1 ? key.cShift : key.cNormal;
    char other = key.nState == 1 ? key.cNormal : key.cShift;
    RECT a{split, r.top, r.right, r.bottom - 2};
    RECT b{r.left + 2, r.top + (r.bottom - r.top) / 3, split, r.bottom};
    ::SelectObject(dc, ThemeFont(5));
    ::SetTextColor(dc, main);
    ::DrawTextA(dc, &first, 1, &a, fmt);
    ::SelectObject(dc, ThemeFont(6));
    ::SetTextColor(dc, second);
    ::DrawTextA(dc, &other, 1, &b, fmt);
  } else if (key.IsLetterKey()) {
    char c = key.nState == 1 ? key.cShift : key.cNormal;
    ::SelectObject(dc, ThemeFont(5));
    ::SetTextColor(dc, main);
    ::DrawTextA(dc, &c, 1, &r, fmt);
  } else if (key.pLabel) {
    ::SelectObject(dc, ThemeFont(7));
    ::SetTextColor(dc, main);
    ::DrawTextA(dc, key.pLabel, -1, &r, fmt);
  }
  HBRUSH fr = ::CreateSolidBrush(ThemeColor(46, 0x808080));
  ::FrameRect(dc, &r, fr);
  ::DeleteObject(fr);
}

// ---- COskEdit -----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(COskEdit, CEdit)

BEGIN_MESSAGE_MAP(COskEdit, CBaseEdit)
ON_WM_DESTROY()
ON_CONTROL_REFLECT(EN_SETFOCUS, OnEnSetfocus)
ON_CONTROL_REFLECT(EN_KILLFOCUS, OnEnKillfocus)
ON_WM_CHAR()
ON_WM_NCACTIVATE()
ON_WM_NCCALCSIZE()
END_MESSAGE_MAP()

COskEdit::COskEdit() { OskSrand((unsigned int)::time(nullptr)); }

COskEdit::~COskEdit() {
  FreeWide();
  for (auto& [pos, v] : m_values) delete v;
  m_values.clear();
}

int COskEdit::InitCtrl(int skin) {
  if (!::IsWindow(m_hWnd)) return 0;
  if (skin) CBaseEdit::InitCtrl(m_hWnd);
  m_hShowPosWnd = m_hWnd;
  // With no input context attached, an input method cannot compose text here, so characters arrive
  // one by one as WM_CHAR. The context fetched must still be released.
  if (HIMC imc = ::ImmGetContext(m_hWnd)) {
    ::ImmAssociateContext(m_hWnd, nullptr);
    ::ImmReleaseContext(m_hWnd, imc);
  }
  return 1;
}

void COskEdit::DisableSign(int on) {
  m_bDisableSign = on;
  m_osk.DisableSign(on);
}

void COskEdit::DisableLetter(int on) {
  m_bDisableLetter = on;
  m_osk.DisableLetter(on);
}

void COskEdit::DisableOskButton(int on) {
  ShowBtn(!on);
  if (::IsWindow(m_hWnd)) Invalidate();
}

// SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE again, where OnNcCalcSize reserves the
// button's strip or gives it back.
void COskEdit::ShowBtn(int show) {
  m_bShowBtn = show;
  if (::IsWindow(m_hWnd))
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int COskEdit::IsShowOsk() const { return ::IsWindow(m_osk.m_hWnd) && ::IsWindowVisible(m_osk.m_hWnd) ? 1 : 0; }

void COskEdit::CreateOskWnd() {
  if (::IsWindow(m_osk.m_hWnd)) return;
  // The window class is registered under the DLL's own MFC module state, whichever module is
  // calling.
  CModuleState state(GetZYControlsDllHandle());
  LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW), (HBRUSH)::GetStockObject(NULL_BRUSH), nullptr);
  m_osk.m_hTarget = m_hWnd;
  // The zero size is only a start: OnCreate builds the keys and Layout sets the real size. There
  // is no owner window, so OnDestroy has to destroy the popup explicitly.
  m_osk.CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, cls, "",
                 WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), nullptr, 0, nullptr);
}

int COskEdit::ShowOsk(int show) {
  CreateOskWnd();
  if (!::IsWindow(m_osk.m_hWnd)) return 1;
  if (!show) {
    m_osk.ShowWindow(SW_HIDE);
    return 1;
  }
  // The low bit of GetKeyState is the toggle state, so the popup opens in upper case when Caps
  // Lock is already on.
  if (::GetKeyState(VK_CAPITAL) & 1) m_osk.SetCapsLock(1);
  // Keys are shuffled before the window appears, giving a new arrangement at each showing when the
  // random flags are on.
  m_osk.Shuffle();
  CRect pos;
  ::GetWindowRect(m_hShowPosWnd && ::IsWindow(m_hShowPosWnd) ? m_hShowPosWnd : m_hWnd, &pos);
  m_osk.SetWindowPos(nullptr, pos.left + m_ptOffset.x, pos.bottom + m_ptOffset.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  m_osk.Invalidate(FALSE);
  // The keyboard is hidden when the edit loses the focus, so the edit must have it first. The
  // popup is already visible here, so OnEnSetfocus does not show it a second time.
  if (::IsWindow(m_hWnd) && ::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
  return 1;
}

// Walks the map in position order, which is text order. The buffer starts as zeros and the last
// byte is never written, so the result is always terminated; 3 characters get 8 bytes. Records
// that fail to decode are skipped, which makes the text shorter than m_nCount. The caller has to
// wipe the buffer.
std::vector<char> COskEdit::Decode() const {
  std::vector<char> out((size_t)m_nCount + 5, 0);
  size_t n = 0;
  for (const auto& [pos, v] : m_values) {
    char c = 0;
    if (RestoreScrambledChar(v, c) && c && n + 1 < out.size()) out[n++] = c;
  }
  return out;
}

// Only the working buffer is wiped here; wiping the string is up to the caller, as CPwdEdit does.
void COskEdit::GetText(std::string& out) {
  std::vector<char> clear = Decode();
  out.assign(clear.data());
  Wipe(clear.data(), clear.size());
}

void COskEdit::FreeWide() {
  if (!m_bstrText) return;
  Wipe(m_bstrText, m_nWideBytes);
  ::SysFreeString(m_bstrText);
  m_bstrText = nullptr;
  m_nWideBytes = 0;
}

// The string handed out still belongs to the edit: the next call, Clear or the window's
// destruction wipes and frees it, so the caller must neither free nor keep it.
void COskEdit::GetText(BSTR* out) {
  FreeWide();
  std::vector<char> clear = Decode();
  std::vector<WCHAR> wide((size_t)m_nCount + 2, 0);
  int n = ::MultiByteToWideChar(CP_ACP, 0, clear.data(), -1, wide.data(), (int)wide.size());
  Wipe(clear.data(), clear.size());
  if (n <= 0) wide[0] = 0;
  m_bstrText = ::SysAllocString(wide.data());
  // The byte count includes the terminator, so 4 characters give 10 bytes for FreeWide to wipe.
  m_nWideBytes = m_bstrText ? (::SysStringLen(m_bstrText) + 1) * sizeof(WCHAR) : 0;
  Wipe(wide.data(), wide.size() * sizeof(WCHAR));
  if (out) *out = m_bstrText;
}

// Null or empty text leaves the held text as it is; Clear is the way to empty it. Clear puts the
// caret at 0 and each Put moves it on by one, so the characters land in order. Put drops records
// while there is no window, so the window must exist first.
void COskEdit::SetText(const char* text) {
  if (!text || !*text) return;
  Clear();
  for (const char* p = text; *p; ++p) Put(KeepScrambledChar(*p));
}

void COskEdit::Clear() {
  FreeWide();
  for (auto& [pos, v] : m_values) delete v;
  m_values.clear();
  m_nRecords = 0;
  m_nCount = 0;
  if (::IsWindow(m_hWnd)) {
    ::SetWindowTextA(m_hWnd, "");
    SetSel(0, 0);
  }
}

// Takes ownership of the record: it ends up in m_values or is deleted. It is decoded only to see
// that it can be, and the clear character is wiped at once.
void COskEdit::Put(_PDVALUE* value) {
  if (!value) return;
  char c = 0;
  int ok = RestoreScrambledChar(value, c);
  Wipe(&c, 1);
  if (!ok || !::IsWindow(m_hWnd) || m_nCount >= m_nMaxTextLength) {  // a record that does not decode is dropped
    delete value;
    return;
  }
  int s = 0, e = 0;
  GetSel(s, e);
  if (s > m_nCount) {
    delete value;
    return;
  }
  if (s < m_nCount) {
    std::map<int, _PDVALUE*> moved;
    // The caret s counts from 0 and records from 1. With "abc" and the caret at 1, records 2 and 3
    // move to 3 and 4 and the new one becomes 2. Building a second map keeps a moved record from
    // landing on one not yet moved.
    for (auto& [pos, v] : m_values) moved[pos > s ? pos + 1 : pos] = v;
    m_values.swap(moved);
  }
  m_values[s + 1] = value;
  m_nRecords = (int)m_values.size();
  ++m_nCount;
  ShowStars(s + 1, e + 1);
}

void COskEdit::ResetSel() {
  int s = 0, e = 0;
  GetSel(s, e);
  SetSel(s, e);
}

// Setting the window text puts the caret back at the start, so the selection is set afterwards.
// Put and Del find their place from that caret.
void COskEdit::ShowStars(int start, int end) {
  std::string stars((size_t)m_nCount, '*');
  ::SetWindowTextA(m_hWnd, stars.c_str());
  SetSel(start, end);
}

// Removes the character before the caret, as Backspace does. With "abcd" and the caret at 2,
// record 2 is deleted, 3 and 4 become 2 and 3, and the caret goes to 1. At position 0 nothing
// happens.
void COskEdit::Del() {
  if (!::IsWindow(m_hWnd) || m_nCount == 0) return;
  int s = 0, e = 0;
  GetSel(s, e);
  if (s == 0 || s > m_nCount) return;
  auto it = m_values.find(s);
  if (it != m_values.end()) {
    delete it->second;
    m_values.erase(it);
  }
  std::map<int, _PDVALUE*> moved;
  for (auto& [pos, v] : m_values) moved[pos > s ? pos - 1 : pos] = v;
  m_values.swap(moved);
  m_nRecords = (int)m_values.size();
  --m_nCount;
  ShowStars(s - 1, e - 1);
}

void COskEdit::OnChar(UINT nChar, UINT, UINT) {
  // m_bDisableKey blocks only the real keyboard; the popup's messages reach Put without passing
  // here.
  if (m_bDisableKey || KeyDown(VK_CONTROL)) return;
  if (nChar == VK_BACK) {
    // The base handler is not called on any path, so the edit never inserts or removes a character
    // by itself.
    Del();
  } else if (nChar >= 0x21 && nChar <= 0x7E) {
    // Letters obey one flag, digits pass under both, and everything else printable counts as a
    // sign. Space (0x20) lies below the accepted range.
    if (IsLetter(nChar) ? m_bDisableLetter : !IsDigit(nChar) && m_bDisableSign) return;
    Put(KeepScrambledChar((char)nChar));
  } else {
    return;
  }
  SendMessage(EM_EMPTYUNDOBUFFER, 0, 0);
}

void COskEdit::SupportFrameMoveHide(CWndMsgPassHandle* handle) {
  if (handle) handle->Add(this);
}

LRESULT COskEdit::PassMsgProcBegin(HWND, UINT message, WPARAM, LPARAM) {
  // The popup is a separate top-level window and would stay behind while the frame is dragged, so
  // it is hidden.
  if (message == WM_MOVING && IsShowOsk()) ShowOsk(0);
  return 0;
}

// The records are not deleted here; they last until Clear or the destructor, so the text can still
// be read after the window is gone.
void COskEdit::OnDestroy() {
  CBaseEdit::OnDestroy();
  CCustomBorder::Release();
  if (::IsWindow(m_osk.m_hWnd)) m_osk.DestroyWindow();
  FreeWide();
}

void COskEdit::OnEnSetfocus() {
  int s = 0, e = 0;
  GetSel(s, e);
  // Collapses a selection, such as the one a dialog makes when tabbing in, to its end. Put inserts
  // at the start of the selection and would otherwise add in front of the text.
  SetSel(e, e);
  if (m_bAutoShowOsk && !IsShowOsk()) ShowOsk(1);
}

void COskEdit::OnEnKillfocus() {
  HWND to = ::GetFocus();
  // Focus going to the surrounding control does not count as leaving. If the popup were hidden
  // here, a click on the control's button would find it hidden and show it again instead of
  // closing it.
  if (to && to == m_hFocusReturner) return;
  if (IsShowOsk()) ShowOsk(0);
}

BOOL COskEdit::OnNcActivate(BOOL active) {
  if (!active && IsShowOsk()) ShowOsk(0);
  return CBaseEdit::OnNcActivate(active);
}

void COskEdit::OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) {
  if (m_bShowBtn && params) {
    CRect btn;
    GetBtnRect(btn);
    // Takes the button and a margin of 5 out of the client area, so a button 20 wide costs 25. The
    // button thus lies in the non-client area and gets its clicks as WM_NC messages. With
    // calcValidRects FALSE Windows passes a single rectangle, so only rgrc[0] may be touched.
    params->rgrc[0].right -= btn.Width() + 5;
  }
  CBaseEdit::OnNcCalcSize(calcValidRects, params);
}

// Gives a square at the right end, in window coordinates. A 120 by 22 window with a border of 1
// yields 99 to 119 across and 1 to 21 down. The left edge is held inside windows narrower than
// they are high.
void COskEdit::GetBtnRect(CRect& rect) {
  ::GetWindowRect(m_hWnd, &rect);
  rect.OffsetRect(-rect.left, -rect.top);
  if (::GetWindowLongA(m_hWnd, GWL_STYLE) & WS_BORDER)
    rect.DeflateRect(::GetSystemMetrics(SM_CXBORDER), ::GetSystemMetrics(SM_CYBORDER));
  rect.left = std::max(rect.left, rect.right - rect.Height());
  m_rcBtn = rect;
}

void COskEdit::SetGDI() {
  m_hBtnIcon = ThemeBitmap(22);
  m_crBtnBack = ThemeColor(0, m_crBtnBack);
  m_crBtnFrame = ThemeColor(37, m_crBtnFrame);
}

void COskEdit::DrawBtn() {
  SetGDI();
  CRect r;
  GetBtnRect(r);
  // The window DC covers the non-client area and has its origin at the window's corner, which
  // matches the coordinates of GetBtnRect.
  HDC dc = ::GetWindowDC(m_hWnd);
  if (!dc) return;
  HBRUSH back = ::CreateSolidBrush(m_crBtnBack);
  ::FillRect(dc, &r, back);
  ::DeleteObject(back);
  HBRUSH frame = ::CreateSolidBrush(m_crBtnFrame);
  ::FrameRect(dc, &r, frame);
  ::DeleteObject(frame);
  if (m_hBtnIcon) {
    SIZE sz = BitmapSize(m_hBtnIcon);
    AlphaBlendEx(dc, r.left + (r.Width() - sz.cx) / 2, r.top + (r.Height() - sz.cy) / 2, sz.cx, sz.cy, &m_hBtnIcon,
                 0, 0, sz.cx, sz.cy, 255);
  }
  ::ReleaseDC(m_hWnd, dc);
}

bool COskEdit::InBtn(LPARAM screenPoint) {
  CRect win, btn;
  ::GetWindowRect(m_hWnd, &win);
  GetBtnRect(btn);
  // Hit-test points are in screen coordinates and can be negative on a monitor left of the main
  // one, hence the signed macros.
  return btn.PtInRect(CPoint(GET_X_LPARAM(screenPoint) - win.left, GET_Y_LPARAM(screenPoint) - win.top)) != FALSE;
}

LRESULT COskEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The second test matters if registration failed: the number would be 0, and every WM_NULL would
  // be taken for a character.
  if (message == g_uMsgChar && g_uMsgChar) {
    Put(reinterpret_cast<_PDVALUE*>(wParam));
    SendMessage(EM_EMPTYUNDOBUFFER, 0, 0);
    return 0;
  }
  if (message == g_uMsgBackspace && g_uMsgBackspace) {
    Del();
    SendMessage(EM_EMPTYUNDOBUFFER, 0, 0);
    return 0;
  }
  switch (message) {
    case WM_MOUSEMOVE:
      // Moves never reach the edit, so dragging cannot extend a selection.
      if (wParam & (MK_LBUTTON | MK_SHIFT)) ResetSel();
      return 0;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
      ResetSel();
      return 0;
    case WM_CONTEXTMENU:
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case WM_COPY:
      return 0;  // the clipboard never sees or feeds the held text
    case EM_UNDO:
      return FALSE;
    case WM_KEYDOWN:
    // No key message handled here reaches the edit, so arrows do not move the caret and Delete
    // removes nothing. Characters still come through, since WM_CHAR is posted separately by
    // TranslateMessage.
    case WM_KEYUP:
      switch (wParam) {
        case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
        case VK_PRIOR: case VK_NEXT: case VK_HOME: case VK_END:
          return KeyDown(VK_SHIFT) ? 1 : 0;
        case VK_ESCAPE:
          if (IsShowOsk()) ShowOsk(0);
          return 1;
        case VK_CONTROL:
        case VK_CANCEL:
          return 1;
        case VK_CAPITAL:
          // Waits for the release and then copies the toggle bit, so the popup follows the real
          // Caps Lock.
          if (message == WM_KEYUP && ::IsWindow(m_osk.m_hWnd)) {
            m_osk.SetCapsLock(::GetKeyState(VK_CAPITAL) & 1);
            m_osk.Invalidate(FALSE);
          }
          return 1;
        case VK_SHIFT:
          if (::IsWindow(m_osk.m_hWnd)) {
            m_osk.SetShift(message == WM_KEYDOWN);
            m_osk.Invalidate(FALSE);
          }
          return 0;
        default:
          return 0;
      }
    case WM_LBUTTONDOWN:
      if (m_bAutoShowOsk && !IsShowOsk()) ShowOsk(1);
      break;
    case WM_PAINT:
    case WM_NCPAINT: {
      // The edit paints first, and the button goes over its result; both messages are covered
      // because either can repaint the frame.
      LRESULT r = CBaseEdit::WindowProc(message, wParam, lParam);
      if (m_bShowBtn) DrawBtn();
      return r;
    }
    case WM_NCHITTEST: {
      LRESULT r = CBaseEdit::WindowProc(message, wParam, lParam);
      // Reporting the button as border makes Windows send WM_NCLBUTTONDOWN for a press there;
      // HTNOWHERE would bring no such message.
      if ((r == HTNOWHERE || r == HTBORDER) && m_bShowBtn && InBtn(lParam)) return HTBORDER;
      return r;
    }
    case WM_NCLBUTTONDOWN:
      if (m_bShowBtn && InBtn(lParam)) ShowOsk(!IsShowOsk());
      break;
  }
  return CBaseEdit::WindowProc(message, wParam, lParam);
}

// ---- CPwdEdit -----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPwdEdit, CBtnEdit)

CPwdEdit::~CPwdEdit() { CPwdEdit::Release(); }

void CPwdEdit::GetWindowTextA(CString& out) {
  std::string clear;
  m_edit.GetText(clear);
  out = clear.c_str();
  Wipe(clear.data(), clear.size());
}

void CPwdEdit::SetWindowTextA(const char* text) {
  m_edit.SetText(text);
  CheckShowEdit();
}

int CPwdEdit::InitCtrl() {
  if (!CBtnEdit::InitCtrl()) return 0;
  // The inner edit goes without the skin (0). The pass handle below is made once only, so InitCtrl
  // can be called again.
  m_edit.InitCtrl(0);
  if (!m_pPassHandle) {
    m_pPassHandle = new CWndMsgPassHandle;
    if (HWND parent = ::GetParent(m_hWnd)) m_pPassHandle->Start(parent);
  }
  if (::IsWindow(m_edit.m_hWnd)) {
    m_edit.SupportFrameMoveHide(m_pPassHandle);
    // The popup opens under the whole control rather than under the inner edit.
    m_edit.SetShowPosWnd(m_hWnd);
    m_edit.m_hFocusReturner = m_hWnd;
  }
  return 1;
}

// Can run more than once: the destructor calls it again, and by then the handle is null and the
// window gone. The handle is stopped before it is deleted, so no message is passed through it
// afterwards.
void CPwdEdit::Release() {
  if (m_pPassHandle) {
    m_pPassHandle->Stop();
    delete m_pPassHandle;
    m_pPassHandle = nullptr;
  }
  m_edit.CCustomBorder::Release();
  CBtnEdit::Release();
  if (::IsWindow(m_edit.m_hWnd)) m_edit.DestroyWindow();
}

void CPwdEdit::DoClickBtn(int) { m_edit.ShowOsk(!m_edit.IsShowOsk()); }

}  // namespace ZYNS
