// System metrics and parameters, system colours, keyboard translation, the in-process
// clipboard and the input-method calls.
#include <algorithm>
#include <cstring>
#include <map>

#include "internal.h"
#include "plat/userdrv.h"
#include "plat/winbase.h"
#include "wm.h"

using namespace plat::user;

namespace {
// The mutex is allocated once and not deleted, so it stays usable while static objects are
// destroyed at exit. It guards hover_time and the brush cache in GetSysColorBrush; the clipboard
// has a mutex of its own.
std::mutex& sys_mutex() {
  static auto* m = new std::mutex;
  return *m;
}
DWORD hover_time = 400;
// Nothing writes this, so SPI_GETWHEELSCROLLLINES reads it without the lock.
int wheel_lines = 3;
}  // namespace

// Metrics that depend on the screen are worked out from the driver's size and the others are
// fixed. An index without a case gives 0, which is also the true answer for some metrics, so a
// caller cannot tell the two apart.
int GetSystemMetrics(int index) {
  // With no driver the screen counts as 1920 by 1080, so the size-based metrics still have usable
  // values.
  SIZE scr = driver() ? driver()->screen_size() : SIZE{1920, 1080};
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CXMAXIMIZED:
      return scr.cx;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
      return scr.cy;
    case SM_CYMAXIMIZED:
    case SM_CYFULLSCREEN:
      // 40 pixels are left for the task bar, the same amount the SPI_GETWORKAREA fallback takes
      // off: 1080 gives 1040. The two numbers have to change together.
      return scr.cy - 40;
    case SM_CXFULLSCREEN: return scr.cx;
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN: return 0;
    // A window may be sized a little beyond the screen: 1920 gives 1932.
    case SM_CXMAXTRACK: return scr.cx + 12;
    case SM_CYMAXTRACK: return scr.cy + 12;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CYSMCAPTION: return 18;
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_CXFOCUSBORDER:
    case SM_CYFOCUSBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYMENU:
    case SM_CYMENUSIZE:
    case SM_CXMENUSIZE: return 20;
    case SM_CXSIZE:
    case SM_CYSIZE: return 23;
    case SM_CXSMSIZE:
    case SM_CYSMSIZE: return 18;
    case SM_CXMIN: return 136;
    case SM_CYMIN: return 39;
    case SM_CXMINTRACK: return 136;
    case SM_CYMINTRACK: return 39;
    case SM_CXMINIMIZED: return 160;
    case SM_CYMINIMIZED: return 28;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return 75;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_CMONITORS: return 1;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_SWAPBUTTON:
    case SM_REMOTESESSION: return 0;
  }
  return 0;
}

// The queries write through pv with the type that belongs to the action, and answer a null pv with
// FALSE without setting an error. An action that has no case reaches the end and sets
// ERROR_INVALID_PARAMETER. The last argument is ignored, so a change is neither saved nor
// announced.
BOOL SystemParametersInfoA(UINT action, UINT param, PVOID pv, UINT) {
  switch (action) {
    case SPI_GETWORKAREA: {
      if (!pv) return FALSE;
      // The driver's own work area wins. If there is no driver or it declines, the rectangle is
      // computed: a 1920 by 1080 screen gives 0, 0, 1920, 1040.
      if (driver() && driver()->work_area((RECT*)pv)) return TRUE;
      // a task bar of 40 pixels at the bottom, as a person's desktop has
      *(RECT*)pv = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - 40};
      return TRUE;
    }
    case SPI_GETMOUSEHOVERTIME: {
      if (!pv) return FALSE;
      std::lock_guard<std::mutex> lk(sys_mutex());
      *(UINT*)pv = hover_time;
      return TRUE;
    }
    case SPI_SETMOUSEHOVERTIME: {
      std::lock_guard<std::mutex> lk(sys_mutex());
      // A time of 0 puts the default of 400 back, so the stored value does not become zero.
      hover_time = param ? param : 400;
      return TRUE;
    }
    case SPI_GETMOUSEHOVERWIDTH:
    case SPI_GETMOUSEHOVERHEIGHT:
      if (!pv) return FALSE;
      *(UINT*)pv = 4;
      return TRUE;
    case SPI_GETWHEELSCROLLLINES:
      if (!pv) return FALSE;
      *(UINT*)pv = (UINT)wheel_lines;
      return TRUE;
    case SPI_GETBORDER:
      if (!pv) return FALSE;
      *(int*)pv = 1;
      return TRUE;
    case SPI_GETKEYBOARDDELAY:
      if (!pv) return FALSE;
      *(int*)pv = 1;
      return TRUE;
    case SPI_GETKEYBOARDSPEED:
      if (!pv) return FALSE;
      *(DWORD*)pv = 31;
      return TRUE;
    case SPI_GETMENUSHOWDELAY:
      if (!pv) return FALSE;
      *(DWORD*)pv = 400;
      return TRUE;
    case SPI_GETCARETWIDTH:
      if (!pv) return FALSE;
      *(DWORD*)pv = 1;
      return TRUE;
    case SPI_GETSCREENSAVETIMEOUT:
      if (!pv) return FALSE;
      *(int*)pv = 0;
      return TRUE;
    case SPI_GETDRAGFULLWINDOWS:
    case SPI_GETFONTSMOOTHING:
    case SPI_GETKEYBOARDCUES:
    case SPI_GETHOTTRACKING:
    case SPI_GETGRADIENTCAPTIONS:
    case SPI_GETSHOWIMEUI:
      // Of this group, keyboard cues and the input-method window are reported off and the other
      // four on.
      if (!pv) return FALSE;
      *(BOOL*)pv = action == SPI_GETDRAGFULLWINDOWS || action == SPI_GETFONTSMOOTHING ||
                   action == SPI_GETHOTTRACKING || action == SPI_GETGRADIENTCAPTIONS;
      return TRUE;
    case SPI_GETMENUANIMATION:
    case SPI_GETCOMBOBOXANIMATION:
    case SPI_GETLISTBOXSMOOTHSCROLLING:
    case SPI_GETMENUFADE:
    case SPI_GETSELECTIONFADE:
    case SPI_GETTOOLTIPANIMATION:
    case SPI_GETFLATMENU:
    case SPI_GETDROPSHADOW:
    case SPI_GETHIGHCONTRAST:
      if (!pv) return FALSE;
      // Here pv is a HIGHCONTRAST and not a BOOL. The test has to come before the common write
      // below, which would put FALSE over cbSize.
      if (action == SPI_GETHIGHCONTRAST) {
        // HIGHCONTRAST: cbSize, dwFlags (none), lpszDefaultScheme
        ((DWORD*)pv)[1] = 0;
        return TRUE;
      }
      *(BOOL*)pv = FALSE;
      return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
      if (!pv) return FALSE;
      auto* m = (NONCLIENTMETRICSA*)pv;
      UINT size = m->cbSize;
      // The structure is accepted with or without its last int, the padded border width, which
      // some callers leave out.
      if (size != sizeof(NONCLIENTMETRICSA) && size != sizeof(NONCLIENTMETRICSA) - sizeof(int)) {
        SetLastErrorUser(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      // Only as many bytes as the caller declared are cleared, so the shorter form is not overrun.
      // The size was read first because this wipes cbSize as well.
      memset(m, 0, size);
      m->cbSize = size;
      m->iBorderWidth = 1;
      m->iScrollWidth = m->iScrollHeight = 17;
      m->iCaptionWidth = m->iCaptionHeight = 22;
      m->iSmCaptionWidth = m->iSmCaptionHeight = 17;
      m->iMenuWidth = m->iMenuHeight = 19;
      LOGFONTA lf{};
      // A negative height asks for a character height of 12, not a cell height.
      lf.lfHeight = -12;
      lf.lfWeight = 400;
      lf.lfCharSet = 134;  // GB2312_CHARSET
      strcpy(lf.lfFaceName, "微软雅黑");
      m->lfCaptionFont = lf;
      m->lfSmCaptionFont = lf;
      m->lfMenuFont = lf;
      m->lfStatusFont = lf;
      m->lfMessageFont = lf;
      return TRUE;
    }
    case SPI_GETICONTITLELOGFONT: {
      if (!pv) return FALSE;
      LOGFONTA lf{};
      lf.lfHeight = -12;
      lf.lfWeight = 400;
      lf.lfCharSet = 134;
      strcpy(lf.lfFaceName, "微软雅黑");
      *(LOGFONTA*)pv = lf;
      return TRUE;
    }
  }
  SetLastErrorUser(ERROR_INVALID_PARAMETER);
  return FALSE;
}
BOOL SystemParametersInfo(UINT action, UINT param, PVOID pv, UINT winini) {
  return SystemParametersInfoA(action, param, pv, winini);
}


DWORD GetSysColor(int index) {
  return plat::gdi_sys_color(index);
}

// A colour's brush is made on first use and then shared by later callers, so a caller must not
// delete it. The bounds check keeps index within the 31 slots, 0 to COLOR_MENUBAR.
HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index > COLOR_MENUBAR) return nullptr;
  static HBRUSH cache[31];
  std::lock_guard<std::mutex> lk(sys_mutex());
  if (!cache[index]) cache[index] = CreateSolidBrush(plat::gdi_sys_color(index));
  return cache[index];
}

// ---- keyboard -----------------------------------------------------------------------
namespace {
// A punctuation key with its character without and with shift. key_char and VkKeyScanA search the
// same table, so the two directions agree.
struct OemKey {
  UINT vk;
  char plain, shifted;
};
const OemKey kOem[] = {{VK_OEM_1, ';', ':'},   {VK_OEM_PLUS, '=', '+'},  {VK_OEM_COMMA, ',', '<'},
                       {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
                       {VK_OEM_3, '`', '~'},   {VK_OEM_4, '[', '{'},     {VK_OEM_5, '\\', '|'},
                       {VK_OEM_6, ']', '}'},   {VK_OEM_7, '\'', '"'}};
// Indexed by the digit: shift with 2 gives entry 2, the '@'.
const char kShiftDigits[] = ")!@#$%^&*(";

// The character a key makes with the given modifiers, or 0.
int key_char(UINT vk, bool shift, bool caps, bool ctrl) {
  if (vk >= 'A' && vk <= 'Z') {
    // Ctrl with a letter gives the codes 1 to 26: for 'C' that is 67 - 65 + 1 = 3.
    if (ctrl) return (int)(vk - 'A' + 1);
    // Shift and caps lock cancel each other. This holds for letters; digits and punctuation below
    // do not look at caps lock.
    bool upper = shift != caps;
    return upper ? (int)vk : (int)(vk - 'A' + 'a');
  }
  // Keys without a control code must give 0 here. If they went on to the tables below, Ctrl with a
  // digit would type the digit.
  if (ctrl) {
    if (vk == VK_RETURN) return '\n';
    if (vk == VK_BACK) return 0x7F;
    if (vk == VK_OEM_4) return 0x1B;
    if (vk == VK_OEM_5) return 0x1C;
    if (vk == VK_OEM_6) return 0x1D;
    return 0;
  }
  if (vk >= '0' && vk <= '9') return shift ? kShiftDigits[vk - '0'] : (int)vk;
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return (int)('0' + vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_TAB: return '\t';
    case VK_BACK: return '\b';
    case VK_ESCAPE: return 0x1B;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
  }
  for (auto& o : kOem)
    if (o.vk == vk) return shift ? o.shifted : o.plain;
  return 0;
}
}  // namespace

// The reverse of key_char: the low byte is the key and 0x100 is added when shift is needed. So 'a'
// gives 0x41, 'A' gives 0x141 and '(' gives 0x139. A character that no key in the tables makes
// gives -1.
SHORT VkKeyScanA(CHAR ch) {
  unsigned char c = (unsigned char)ch;
  if (c >= 'a' && c <= 'z') return (SHORT)(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return (SHORT)(0x100 | c);
  if (c >= '0' && c <= '9') return (SHORT)c;
  // The numeric pad is not considered, so '*' comes out as shift with 8, 0x138, and not as
  // VK_MULTIPLY.
  for (int d = 0; d < 10; ++d)
    if (kShiftDigits[d] == (char)c) return (SHORT)(0x100 | ('0' + d));
  switch (c) {
    case ' ': return VK_SPACE;
    case '\r':
    case '\n': return VK_RETURN;
    case '\t': return VK_TAB;
    case '\b': return VK_BACK;
    case 0x1B: return VK_ESCAPE;
  }
  for (auto& o : kOem) {
    if (o.plain == (char)c) return (SHORT)o.vk;
    if (o.shifted == (char)c) return (SHORT)(0x100 | o.vk);
  }
  return -1;
}
SHORT VkKeyScan(CHAR ch) { return VkKeyScanA(ch); }

UINT MapVirtualKeyA(UINT code, UINT type) {
  // a fixed US layout: scan codes of the common keys
  static const std::map<UINT, UINT> scan = {
      {VK_ESCAPE, 0x01}, {'1', 0x02}, {'2', 0x03}, {'3', 0x04}, {'4', 0x05}, {'5', 0x06}, {'6', 0x07},
      {'7', 0x08}, {'8', 0x09}, {'9', 0x0A}, {'0', 0x0B}, {VK_OEM_MINUS, 0x0C}, {VK_OEM_PLUS, 0x0D},
      {VK_BACK, 0x0E}, {VK_TAB, 0x0F}, {'Q', 0x10}, {'W', 0x11}, {'E', 0x12}, {'R', 0x13}, {'T', 0x14},
      {'Y', 0x15}, {'U', 0x16}, {'I', 0x17}, {'O', 0x18}, {'P', 0x19}, {VK_OEM_4, 0x1A}, {VK_OEM_6, 0x1B},
      {VK_RETURN, 0x1C}, {VK_CONTROL, 0x1D}, {'A', 0x1E}, {'S', 0x1F}, {'D', 0x20}, {'F', 0x21},
      {'G', 0x22}, {'H', 0x23}, {'J', 0x24}, {'K', 0x25}, {'L', 0x26}, {VK_OEM_1, 0x27}, {VK_OEM_7, 0x28},
      {VK_OEM_3, 0x29}, {VK_SHIFT, 0x2A}, {VK_OEM_5, 0x2B}, {'Z', 0x2C}, {'X', 0x2D}, {'C', 0x2E},
      {'V', 0x2F}, {'B', 0x30}, {'N', 0x31}, {'M', 0x32}, {VK_OEM_COMMA, 0x33}, {VK_OEM_PERIOD, 0x34},
      {VK_OEM_2, 0x35}, {VK_MENU, 0x38}, {VK_SPACE, 0x39}, {VK_CAPITAL, 0x3A}, {VK_F1, 0x3B},
      {VK_F2, 0x3C}, {VK_F3, 0x3D}, {VK_F4, 0x3E}, {VK_F5, 0x3F}, {VK_F6, 0x40}, {VK_F7, 0x41},
      {VK_F8, 0x42}, {VK_F9, 0x43}, {VK_F10, 0x44}, {VK_HOME, 0x47}, {VK_UP, 0x48}, {VK_PRIOR, 0x49},
      {VK_LEFT, 0x4B}, {VK_RIGHT, 0x4D}, {VK_END, 0x4F}, {VK_DOWN, 0x50}, {VK_NEXT, 0x51},
      {VK_INSERT, 0x52}, {VK_DELETE, 0x53}, {VK_F11, 0x57}, {VK_F12, 0x58}};
  switch (type) {
    case 0: {  // MAPVK_VK_TO_VSC
      auto it = scan.find(code);
      return it == scan.end() ? 0 : it->second;
    }
    case 1:  // MAPVK_VSC_TO_VK
      // The scan codes in the table are distinct, so the first match is the sole one: 0x1E gives
      // 'A'. A linear search is enough for a table of this size.
      for (auto& e : scan)
        if (e.second == code) return e.first;
      return 0;
    case 2: {  // MAPVK_VK_TO_CHAR
      int c = key_char(code, false, false, false);
      // The character is the one without shift, except that letters are reported as capitals: key
      // 'A' makes 'a', and 97 - 32 = 65.
      return c >= 'a' && c <= 'z' ? (UINT)(c - 32) : (UINT)c;
    }
  }
  return 0;
}
UINT MapVirtualKey(UINT code, UINT type) { return MapVirtualKeyA(code, type); }

// Posts a character message for a key press and leaves the key message as it is. The result is
// TRUE for the four key messages, whether or not a character came out, and FALSE for other
// messages and for null.
BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) {
    return msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
  }
  // GetKeyState is negative while a key is down; its lowest bit is the toggle, which is what
  // matters for caps lock.
  bool shift = GetKeyState(VK_SHIFT) < 0, caps = GetKeyState(VK_CAPITAL) & 1, ctrl = GetKeyState(VK_CONTROL) < 0;
  // Bit 29 of lParam is set while Alt is held.
  bool alt = msg->lParam & (1L << 29);
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_F1 && !shift && !ctrl) {
    if (auto w = get_window(msg->hwnd)) post_to(w->queue, msg->hwnd, WM_KEYF1, 0, 0);  // becomes WM_HELP
    return TRUE;
  }
  // Ctrl together with Alt counts as AltGr and not as a control key. Without this, Ctrl+Alt+Q
  // would post code 17 instead of 'q'.
  int c = key_char((UINT)msg->wParam, shift, caps, ctrl && !alt);
  if (!c) return TRUE;
  auto w = get_window(msg->hwnd);
  if (!w) return TRUE;
  // The character goes to the queue of the target window as a later message, carrying the key's
  // own lParam. A press that came with WM_SYSKEYDOWN stays a system character.
  post_to(w->queue, msg->hwnd, msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, (WPARAM)c, msg->lParam);
  return TRUE;
}

// ---- clipboard (in process) ----------------------------------------------------------------
namespace {
// The process has one of these, and its fields are used under m. From OpenClipboard to
// CloseClipboard it belongs to the thread open_tid; emptying, setting and getting data are refused
// to other threads. A handle in data belongs to the clipboard, not to the program that gave it.
struct Clipboard {
  std::mutex m;
  bool open = false;
  DWORD open_tid = 0;
  HWND open_hwnd = nullptr;
  HWND owner = nullptr;
  std::map<UINT, HANDLE> data;
  bool changed = false;  // emptied or set since opened
};
// Allocated once and left alive at exit, for the same reason as the mutex in sys_mutex.
Clipboard& clip() {
  static auto* c = new Clipboard;
  return *c;
}
}  // namespace

BOOL OpenClipboard(HWND owner) {
  auto& c = clip();
  std::lock_guard<std::mutex> lk(c.m);
  // The thread that has the clipboard open may open it again, which merely replaces the window.
  // Another thread is refused until it is closed.
  if (c.open && c.open_tid != current_tid()) {
    SetLastErrorUser(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  c.open = true;
  c.open_tid = current_tid();
  c.open_hwnd = owner;
  return TRUE;
}

BOOL CloseClipboard() {
  auto& c = clip();
  std::lock_guard<std::mutex> lk(c.m);
  if (!c.open || c.open_tid != current_tid()) {
    SetLastErrorUser(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  c.open = false;
  // Only a session that emptied or set something is published. Reading leaves changed alone, so it
  // does not replace what another program has copied.
  if (c.changed) {
    // hand the text to the system clipboard (the driver copies it)
    c.changed = false;
    auto it = c.data.find(CF_TEXT);
    std::string text;
    bool has = false;
    if (it != c.data.end() && it->second) {
      const char* p = (const char*)GlobalLock(it->second);
      SIZE_T n = GlobalSize(it->second);
      if (p) {
        // The text ends at the first zero byte or at the end of the block, whichever comes first,
        // because the block need not be terminated.
        text.assign(p, strnlen(p, n));
        has = true;
      }
      GlobalUnlock(it->second);
    }
    // A null pointer says there is no text, which differs from an empty text.
    if (driver()) driver()->clipboard_publish(has ? &text : nullptr);
  }
  return TRUE;
}

// The clipboard owns what it was given: bitmaps and palettes are drawing objects, every
// other format is global memory.
static void free_clip_data(UINT fmt, HANDLE h) {
  enum : UINT { kPalette = 9, kEnhMetaFile = 14, kDspBitmap = 0x82, kDspEnhMetaFile = 0x8E };
  // A slot is null when SetClipboardData has just created it, or when a program set a null handle.
  if (!h) return;
  if (fmt == CF_BITMAP || fmt == kDspBitmap || fmt == kPalette) DeleteObject((HGDIOBJ)h);
  else if (fmt != kEnhMetaFile && fmt != kDspEnhMetaFile) GlobalFree(h);
}

BOOL EmptyClipboard() {
  auto& c = clip();
  std::lock_guard<std::mutex> lk(c.m);
  if (!c.open || c.open_tid != current_tid()) {
    SetLastErrorUser(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // The handles die here, so one obtained earlier from GetClipboardData must not be used
  // afterwards.
  for (const auto& [fmt, h] : c.data) free_clip_data(fmt, h);
  c.data.clear();
  // The owner changes on emptying and not on opening: it becomes the window that was given to
  // OpenClipboard.
  c.owner = c.open_hwnd;
  c.changed = true;
  return TRUE;
}

// The clipboard keeps the handle it is given (global memory); GetClipboardData returns it.
HANDLE SetClipboardData(UINT fmt, HANDLE data) {
  auto& c = clip();
  std::lock_guard<std::mutex> lk(c.m);
  if (!c.open || c.open_tid != current_tid()) {
    SetLastErrorUser(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  HANDLE& slot = c.data[fmt];
  // Setting the same handle again must not free it, as it is stored again right below.
  if (slot != data) free_clip_data(fmt, slot);
  slot = data;
  c.changed = true;
  return data;
}

HANDLE GetClipboardData(UINT fmt) {
  auto& c = clip();
  std::lock_guard<std::mutex> lk(c.m);
  if (!c.open || c.open_tid != current_tid()) {
    SetLastErrorUser(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  if (fmt == CF_TEXT || fmt == CF_OEMTEXT) {
    // another program's text: copied into global memory the clipboard then keeps
    std::string text;
    if (driver() && driver()->clipboard_foreign_text(&text)) {
      // One byte more than the text, for the terminating zero that c_str supplies.
      HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
      if (g) {
        char* p = (char*)GlobalLock(g);
        memcpy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(g);
        auto old = c.data.find(CF_TEXT);
        if (old != c.data.end() && old->second) GlobalFree(old->second);
        // The map keeps the block, so the caller must not free what it gets. changed stays as it
        // was, so closing does not publish this text back.
        c.data[CF_TEXT] = g;
      }
    }
  }
  auto it = c.data.find(fmt);
  // OEM text is answered with the CF_TEXT handle itself, with no conversion between code pages.
  if (it == c.data.end() && fmt == CF_OEMTEXT) it = c.data.find(CF_TEXT);
  return it == c.data.end() ? nullptr : it->second;
}

// This works without opening the clipboard. The formats held here are looked at first, so the
// driver is asked just for text that is missing from them.
BOOL IsClipboardFormatAvailable(UINT fmt) {
  auto& c = clip();
  std::lock_guard<std::mutex> lk(c.m);
  if (c.data.count(fmt) || (fmt == CF_OEMTEXT && c.data.count(CF_TEXT))) return TRUE;
  std::string text;
  return (fmt == CF_TEXT || fmt == CF_OEMTEXT) && driver() && driver()->clipboard_foreign_text(&text);
}

HWND GetClipboardOwner() {
  std::lock_guard<std::mutex> lk(clip().m);
  return clip().owner;
}

// Text offered by another program is not counted until GetClipboardData has copied it into the
// map.
int CountClipboardFormats() {
  std::lock_guard<std::mutex> lk(clip().m);
  return (int)clip().data.size();
}

// ---- input method: there is none; the calls succeed and change nothing ----------------------
HIMC ImmGetContext(HWND) { return (HIMC)(uintptr_t)0x10; }
BOOL ImmReleaseContext(HWND, HIMC) { return TRUE; }
// Null means that no context was associated before.
HIMC ImmAssociateContext(HWND, HIMC) { return nullptr; }
BOOL ImmSetOpenStatus(HIMC, BOOL) { return TRUE; }
BOOL ImmGetOpenStatus(HIMC) { return FALSE; }
