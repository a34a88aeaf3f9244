/*
 * Provides helpers that cut text, convert numbers between radixes, find a process's windows and
 * describe system errors and window messages. Most results go into buffers, lists or records owned
 * by the caller; st_enum_window needs its dwProcessId set before EnumProcessWnd walks the
 * top-level windows. The parsers answer a bad digit with kRadixInvalid instead of a partial value.
 * The conversion to text shares g_radixPos between _10__2_8_16 and put_digits.
 */
#include "ToolFunc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace TOOL {

namespace {

// One row of the table that MyTraceMsg scans. Ids of 0x0400 and above are answered before the
// scan, so a row for one of them would not be reached.
struct MsgName {
  UINT id;
  const char* name;
};
// Searched from the start: the first entry with the id wins (0x001A: WM_WININICHANGE).
const MsgName kMessages[] = {
  {0x0001, "WM_CREATE"}, {0x0002, "WM_DESTROY"}, {0x0003, "WM_MOVE"}, {0x0005, "WM_SIZE"}, {0x0006, "WM_ACTIVATE"},
  {0x0007, "WM_SETFOCUS"}, {0x0008, "WM_KILLFOCUS"}, {0x000A, "WM_ENABLE"}, {0x000B, "WM_SETREDRAW"},
  {0x000C, "WM_SETTEXT"}, {0x000D, "WM_GETTEXT"}, {0x000E, "WM_GETTEXTLENGTH"}, {0x000F, "WM_PAINT"},
  {0x0010, "WM_CLOSE"}, {0x0011, "WM_QUERYENDSESSION"}, {0x0012, "WM_QUIT"}, {0x0013, "WM_QUERYOPEN"},
  {0x0014, "WM_ERASEBKGND"}, {0x0015, "WM_SYSCOLORCHANGE"}, {0x0016, "WM_ENDSESSION"}, {0x0018, "WM_SHOWWINDOW"},
  {0x0132, "WM_CTLCOLORMSGBOX"}, {0x0133, "WM_CTLCOLOREDIT"}, {0x0134, "WM_CTLCOLORLISTBOX"},
  {0x0135, "WM_CTLCOLORBTN"}, {0x0136, "WM_CTLCOLORDLG"}, {0x0137, "WM_CTLCOLORSCROLLBAR"},
  {0x0138, "WM_CTLCOLORSTATIC"}, {0x001A, "WM_WININICHANGE"}, {0x001A, "WM_SETTINGCHANGE"},
  {0x001B, "WM_DEVMODECHANGE"}, {0x001C, "WM_ACTIVATEAPP"}, {0x001D, "WM_FONTCHANGE"}, {0x001E, "WM_TIMECHANGE"},
  {0x001F, "WM_CANCELMODE"}, {0x0020, "WM_SETCURSOR"}, {0x0021, "WM_MOUSEACTIVATE"}, {0x0022, "WM_CHILDACTIVATE"},
  {0x0023, "WM_QUEUESYNC"}, {0x0024, "WM_GETMINMAXINFO"}, {0x0027, "WM_ICONERASEBKGND"}, {0x0028, "WM_NEXTDLGCTL"},
  {0x002A, "WM_SPOOLERSTATUS"}, {0x002B, "WM_DRAWITEM"}, {0x002C, "WM_MEASUREITEM"}, {0x002D, "WM_DELETEITEM"},
  {0x002E, "WM_VKEYTOITEM"}, {0x002F, "WM_CHARTOITEM"}, {0x0030, "WM_SETFONT"}, {0x0031, "WM_GETFONT"},
  {0x0037, "WM_QUERYDRAGICON"}, {0x0039, "WM_COMPAREITEM"}, {0x0041, "WM_COMPACTING"}, {0x0081, "WM_NCCREATE"},
  {0x0082, "WM_NCDESTROY"}, {0x0083, "WM_NCCALCSIZE"}, {0x0084, "WM_NCHITTEST"}, {0x0085, "WM_NCPAINT"},
  {0x0086, "WM_NCACTIVATE"}, {0x0087, "WM_GETDLGCODE"}, {0x00A0, "WM_NCMOUSEMOVE"}, {0x00A1, "WM_NCLBUTTONDOWN"},
  {0x00A2, "WM_NCLBUTTONUP"}, {0x00A3, "WM_NCLBUTTONDBLCLK"}, {0x00A4, "WM_NCRBUTTONDOWN"},
  {0x00A5, "WM_NCRBUTTONUP"}, {0x00A6, "WM_NCRBUTTONDBLCLK"}, {0x00A7, "WM_NCMBUTTONDOWN"},
  {0x00A8, "WM_NCMBUTTONUP"}, {0x00A9, "WM_NCMBUTTONDBLCLK"}, {0x0100, "WM_KEYDOWN"}, {0x0101, "WM_KEYUP"},
  {0x0102, "WM_CHAR"}, {0x0103, "WM_DEADCHAR"}, {0x0104, "WM_SYSKEYDOWN"}, {0x0105, "WM_SYSKEYUP"},
  {0x0106, "WM_SYSCHAR"}, {0x0107, "WM_SYSDEADCHAR"}, {0x0109, "WM_KEYLAST"}, {0x0110, "WM_INITDIALOG"},
  {0x0111, "WM_COMMAND"}, {0x0112, "WM_SYSCOMMAND"}, {0x0113, "WM_TIMER"}, {0x0114, "WM_HSCROLL"},
  {0x0115, "WM_VSCROLL"}, {0x0116, "WM_INITMENU"}, {0x0117, "WM_INITMENUPOPUP"}, {0x011F, "WM_MENUSELECT"},
  {0x0120, "WM_MENUCHAR"}, {0x0121, "WM_ENTERIDLE"}, {0x020A, "WM_MOUSEWHEEL"}, {0x0200, "WM_MOUSEMOVE"},
  {0x0201, "WM_LBUTTONDOWN"}, {0x0202, "WM_LBUTTONUP"}, {0x0203, "WM_LBUTTONDBLCLK"}, {0x0204, "WM_RBUTTONDOWN"},
  {0x0205, "WM_RBUTTONUP"}, {0x0206, "WM_RBUTTONDBLCLK"}, {0x0207, "WM_MBUTTONDOWN"}, {0x0208, "WM_MBUTTONUP"},
  {0x0209, "WM_MBUTTONDBLCLK"}, {0x0210, "WM_PARENTNOTIFY"}, {0x0220, "WM_MDICREATE"}, {0x0221, "WM_MDIDESTROY"},
  {0x0222, "WM_MDIACTIVATE"}, {0x0223, "WM_MDIRESTORE"}, {0x0224, "WM_MDINEXT"}, {0x0225, "WM_MDIMAXIMIZE"},
  {0x0226, "WM_MDITILE"}, {0x0227, "WM_MDICASCADE"}, {0x0228, "WM_MDIICONARRANGE"}, {0x0229, "WM_MDIGETACTIVE"},
  {0x0230, "WM_MDISETMENU"}, {0x0300, "WM_CUT"}, {0x004A, "WM_COPYDATA"}, {0x0301, "WM_COPY"}, {0x0302, "WM_PASTE"},
  {0x0303, "WM_CLEAR"}, {0x0304, "WM_UNDO"}, {0x0305, "WM_RENDERFORMAT"}, {0x0306, "WM_RENDERALLFORMATS"},
  {0x0307, "WM_DESTROYCLIPBOARD"}, {0x0308, "WM_DRAWCLIPBOARD"}, {0x0309, "WM_PAINTCLIPBOARD"},
  {0x030A, "WM_VSCROLLCLIPBOARD"}, {0x030B, "WM_SIZECLIPBOARD"}, {0x030C, "WM_ASKCBFORMATNAME"},
  {0x030D, "WM_CHANGECBCHAIN"}, {0x030E, "WM_HSCROLLCLIPBOARD"}, {0x030F, "WM_QUERYNEWPALETTE"},
  {0x0310, "WM_PALETTEISCHANGING"}, {0x0311, "WM_PALETTECHANGED"}, {0x03E0, "WM_DDE_INITIATE"},
  {0x03E1, "WM_DDE_TERMINATE"}, {0x03E2, "WM_DDE_ADVISE"}, {0x03E3, "WM_DDE_UNADVISE"}, {0x03E4, "WM_DDE_ACK"},
  {0x03E5, "WM_DDE_DATA"}, {0x03E6, "WM_DDE_REQUEST"}, {0x03E7, "WM_DDE_POKE"}, {0x03E8, "WM_DDE_EXECUTE"},
  {0x0233, "WM_DROPFILES"}, {0x0048, "WM_POWER"}, {0x0047, "WM_WINDOWPOSCHANGED"}, {0x0046, "WM_WINDOWPOSCHANGING"},
  {0x0361, "WM_SIZEPARENT"}, {0x0362, "WM_SETMESSAGESTRING"}, {0x0363, "WM_IDLEUPDATECMDUI"},
  {0x0364, "WM_INITIALUPDATE"}, {0x0365, "WM_COMMANDHELP"}, {0x0366, "WM_HELPHITTEST"}, {0x0367, "WM_EXITHELPMODE"},
  {0x0053, "WM_HELP"}, {0x004E, "WM_NOTIFY"}, {0x007B, "WM_CONTEXTMENU"}, {0x0052, "WM_TCARD"},
  {0x0234, "WM_MDIREFRESHMENU"}, {0x0216, "WM_MOVING"}, {0x007D, "WM_STYLECHANGED"}, {0x007C, "WM_STYLECHANGING"},
  {0x0214, "WM_SIZING"}, {0x0032, "WM_SETHOTKEY"}, {0x0317, "WM_PRINT"}, {0x0318, "WM_PRINTCLIENT"},
  {0x0218, "WM_POWERBROADCAST"}, {0x0312, "WM_HOTKEY"}, {0x007F, "WM_GETICON"}, {0x0212, "WM_EXITMENULOOP"},
  {0x0211, "WM_ENTERMENULOOP"}, {0x007E, "WM_DISPLAYCHANGE"}, {0x007D, "WM_STYLECHANGED"},
  {0x007C, "WM_STYLECHANGING"}, {0x007F, "WM_GETICON"}, {0x0080, "WM_SETICON"}, {0x0214, "WM_SIZING"},
  {0x0216, "WM_MOVING"}, {0x0215, "WM_CAPTURECHANGED"}, {0x0219, "WM_DEVICECHANGE"}
};

int g_radixPos = 0;  // the write position of _10__2_8_16 while it recurses

void put_digits(unsigned int value, unsigned int radix, char* out) {
  // Recursing first puts the higher digits in front. For 10 in radix 2 the calls see 10, 5, 2 and
  // 1 and write 1, 0, 1, 0; a value of 0 still writes one digit.
  if (value >= radix) put_digits(value / radix, radix, out);
  out[g_radixPos++] = "0123456789ABCDEF"[value % radix];
}

BOOL CALLBACK collect_process_window(HWND hwnd, LPARAM param) {
  auto* rec = reinterpret_cast<st_enum_window*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != rec->dwProcessId) return TRUE;
  // The array grows by one handle per match, and realloc of null serves the first. The result goes
  // to a separate pointer because the old array stays allocated when growing fails and must still
  // be freed.
  auto* grown = static_cast<HWND*>(std::realloc(rec->pHwnds, sizeof(HWND) * (size_t)(rec->nCount + 1)));
  if (!grown) {
    std::free(rec->pHwnds);
    rec->pHwnds = nullptr;
    rec->nCount = 0;
    // The record is left empty rather than partly filled; FALSE ends the enumeration and makes
    // EnumProcessWnd return FALSE.
    return FALSE;
  }
  rec->pHwnds = grown;
  rec->pHwnds[rec->nCount++] = hwnd;
  return TRUE;
}

}  // namespace

// free matches the realloc in collect_process_window and accepts the null of an empty record.
st_enum_window::~st_enum_window() { std::free(pHwnds); }

// With ',' the text ",a,,b," gives "a", "" and "b". Pieces go behind what the list already holds,
// and the result counts those earlier entries too. A null text adds nothing.
int GetForamtString(char separator, const char* text, std::list<has_ptr<std::string>>& pieces) {
  std::string piece;
  size_t n = text ? std::strlen(text) : 0;
  for (size_t i = 0; i < n; ++i) {
    if (text[i] != separator) {
      piece += text[i];
      continue;
    }
    if (i == 0) continue;  // a separator at the start is skipped
    pieces.push_back(has_ptr<std::string>(new std::string(piece)));
    piece.clear();
    if (i + 1 == n) break;  // one at the end ends the walk
  }
  if (!piece.empty()) pieces.push_back(has_ptr<std::string>(new std::string(piece)));
  return (int)pieces.size();
}

void Test_GetFormatString() {
  // The :: picks the global CString rather than a class of that name in TOOL.
  std::vector<::CString> pieces;
  GetForamtString("#@", ::CString("Au(T+D)#@Ag(T+D)#@#@mAu(T+D)#@"), pieces);
}

unsigned int _16__10BTI(char c) {
  if (c >= '0' && c <= '9') return (unsigned)(c - '0');
  if (c >= 'A' && c <= 'F') return (unsigned)(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return (unsigned)(c - 'a' + 10);
  return kRadixInvalid;
}

unsigned int _2__10(const char* text) {
  unsigned int v = 0;
  for (const char* p = text ? text : ""; *p; ++p) {
    // One bad character rejects the whole text. For "101" the value goes 1, 2, 5.
    if (*p != '0' && *p != '1') return kRadixInvalid;
    v = (v << 1) | (unsigned)(*p - '0');
  }
  return v;
}

unsigned int _16__10(const char* text) {
  const char* p = text ? text : "";
  // p[1] is read only once p[0] is known to be '0', so an empty text is not read past its end. For
  // "0x1F" the value then goes 1, 31.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
  unsigned int v = 0;
  for (; *p; ++p) {
    unsigned int d = _16__10BTI(*p);
    if (d == kRadixInvalid) return kRadixInvalid;
    v = (v << 4) | d;
  }
  return v;
}

char* _10__2_8_16(unsigned int value, int radix, char* out) {
  if (!out) return nullptr;
  // put_digits relies on these bounds: radix 0 would divide by zero, 1 would never shrink the
  // value, and one above 16 could index past the digit table.
  if (radix < 2 || radix > 16) {
    out[0] = '\0';
    return out;
  }
  // The counter still holds the length of the previous conversion.
  g_radixPos = 0;
  put_digits(value, (unsigned)radix, out);
  out[g_radixPos] = '\0';
  return out;
}

void TraversalChildWnd(HWND parent, std::list<HWND>& out) {
  std::vector<HWND> all;
  // The vector overload does the walk; its windows are then added behind those already in out.
  TraversalChildWnd(parent, all);
  out.insert(out.end(), all.begin(), all.end());
}

HWND ProcessToHwnd(DWORD processId, const char* title) {
  // Top-level windows are visited from the top of the Z order down, so the topmost match wins.
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid != processId) continue;
    if (!title) return h;
    char text[199] = {};
    GetWindowTextA(h, text, sizeof text);
    if (std::strcmp(text, title) == 0) return h;
  }
  return nullptr;
}

// Windows found are added to those already in the record, so using it twice keeps both results.
BOOL EnumProcessWnd(st_enum_window& windows) {
  return EnumWindows(&collect_process_window, reinterpret_cast<LPARAM>(&windows));
}

void SwitchToThisWindow(HWND hwnd) {
  if (!IsWindow(hwnd) || !IsWindowVisible(hwnd)) return;
  HMODULE user32 = LoadLibraryA("user32");
  typedef void(WINAPI * SwitchFn)(HWND, BOOL);
  auto fn = user32 ? reinterpret_cast<SwitchFn>(GetProcAddress(user32, "SwitchToThisWindow")) : nullptr;
  SendMessageA(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);  // every time, unlike the utility library's
  if (fn) fn(hwnd, TRUE);
  // Released last, because fn points into this library.
  if (user32) FreeLibrary(user32);
}

void GetErrorString(const char* prefix, BOOL show, char* out) {
  // Read first, since the calls below may replace the thread's last error.
  DWORD code = GetLastError();
  char system[1024] = {};
  // IGNORE_INSERTS keeps sequences such as %1 as plain text, as no arguments are passed for them.
  // When the system has no text for the code, the zeroed buffer leaves the brackets empty.
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                 MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), system, sizeof system, nullptr);
  char text[1024];
  std::snprintf(text, sizeof text, "%s, 错误信息:\r\n[%s]", prefix ? prefix : "空", system);
  // The message box takes precedence: with show set, out is left untouched.
  if (show)
    MessageBoxA(nullptr, text, nullptr, MB_ICONINFORMATION);
  else if (out)
    std::memcpy(out, text, std::strlen(text) + 1);
}

void MyTraceMsg(char* out, UINT message) {
  if (!out) return;
  const int size = 51;  // 50 characters and the terminator
  // Ids from 0xC000 up belong to messages registered by name at run time. Windows keeps these
  // names together with those of registered clipboard formats, so the clipboard call can look them
  // up; the hex number is the fallback.
  if (message >= 0xC000) {
    if (GetClipboardFormatNameA(message, out, size) > 0) return;
    std::snprintf(out, size, "0x%X", message);
    return;
  }
  // For example, 0x0401 becomes "WM_USER+0x0001" and 0x8000 becomes "WM_USER+0x7C00".
  if (message >= 0x0400) {
    std::snprintf(out, size, "WM_USER+0x%04X", message - 0x0400);
    return;
  }
  for (const MsgName& m : kMessages)
    if (m.id == message) {
      std::snprintf(out, size, "%s", m.name);
      return;
    }
  // An id without a row comes out in hex: 0x0004 gives "0x4".
  std::snprintf(out, size, "0x%X", message);
}

}  // namespace TOOL
