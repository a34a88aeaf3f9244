// MessageBox: a dialog built at run time with an icon, the text and the MB_ buttons.
#include <algorithm>
#include <string>
#include <vector>

#include "plat/kernel2.h"
#include "plat/wingdi.h"
#include "plat/winuser.h"
#include "wm.h"

namespace {

// Describes one open box. It lives on the stack of message_box_texts while the modal dialog runs,
// and box_proc reaches it through DWLP_USER. The order of ids is the order of the buttons from
// left to right, and it must not be empty, because box_proc subtracts 1 from its size.
struct Box {
  UINT type;
  std::vector<int> ids;
  bool has_cancel;
};

// Every path yields at least one id: MB_OK and unknown type values fall through to a lone OK.
std::vector<int> buttons_of(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
  }
  return {IDOK};
}

const char* label_of(int id) {
  switch (id) {
    case IDOK: return "确定";
    case IDCANCEL: return "取消";
    case IDABORT: return "中止(&A)";
    case IDRETRY: return "重试(&R)";
    case IDIGNORE: return "忽略(&I)";
    case IDYES: return "是(&Y)";
    case IDNO: return "否(&N)";
    case IDTRYAGAIN: return "重试(&T)";
    case IDCONTINUE: return "继续(&C)";
    case IDHELP: return "帮助";
  }
  return "";
}

constexpr WORD kIconId = 20;

LPCSTR icon_of(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
  }
  return nullptr;
}

INT_PTR CALLBACK box_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    // Stored first so that later WM_COMMAND messages can find the Box; until then the slot is null
    // and clicks are declined.
    SetWindowLongPtrA(dlg, DWLP_USER, lp);
    auto* b = (Box*)lp;
    // The default-button bits are moved down to a zero-based index, then clamped to the last
    // button. MB_DEFBUTTON3 with MB_YESNO gives min(2, 1) = 1, so No becomes the default.
    size_t def = std::min<size_t>(((b->type & MB_DEFMASK) >> 8), b->ids.size() - 1);
    SendMessageA(dlg, DM_SETDEFID, b->ids[def], 0);
    // The control exists only when icon_of returned a name for this type, so LoadIconA is not
    // reached with a null one.
    if (HWND icon = GetDlgItem(dlg, kIconId)) SendMessageA(icon, STM_SETICON, (WPARAM)LoadIconA(nullptr, icon_of(b->type)), 0);
    SetFocus(GetDlgItem(dlg, b->ids[def]));
    if (b->type & (MB_SYSTEMMODAL | MB_TOPMOST))
      SetWindowPos(dlg, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // FALSE tells the dialog manager to keep the focus set above instead of moving it to the first
    // tab stop.
    return FALSE;
  }
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
    auto* b = (Box*)GetWindowLongPtrA(dlg, DWLP_USER);
    int id = LOWORD(wp);
    if (!b) return FALSE;
    // The dialog manager reports Esc as IDCANCEL with a zero high word, which equals BN_CLICKED,
    // so it passes the test above. A Yes/No box swallows it here and stays open.
    if (id == IDCANCEL && !b->has_cancel) {
      // Esc or the close box: only a box with a single OK button takes it (as OK)
      if (b->ids.size() == 1 && b->ids[0] == IDOK) EndDialog(dlg, IDOK);
      return TRUE;
    }
    if (std::find(b->ids.begin(), b->ids.end(), id) != b->ids.end()) EndDialog(dlg, id);
    return TRUE;
  }
  return FALSE;
}

// Size of a text in dialog units of the box's font.
SIZE text_dlu(const std::string& s) {
  HDC dc = GetDC(nullptr);
  // Must match the face and size given to the dialog template, or the measured text will not fit
  // its control: 9 points at 96 dpi is 12 pixels.
  HFONT f = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
  HGDIOBJ old = SelectObject(dc, f);
  RECT rc{0, 0, 400, 0};
  // DT_CALCRECT draws nothing; it wraps at the 400 pixel width and writes the needed size back
  // into rc. DT_NOPREFIX agrees with SS_NOPREFIX on the control, so an ampersand is measured as
  // shown.
  DrawTextA(dc, s.c_str(), (int)s.size(), &rc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SIZE az{};
  GetTextExtentPoint32A(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &az);
  // The font has to leave the DC before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(f);
  ReleaseDC(nullptr, dc);
  // The horizontal base unit is the average letter width, rounded: 312 pixels for 52 letters gives
  // (12 + 1) / 2 = 6. A line of 120 pixels then becomes 120 * 4 / 6 + 2 = 82 units. The lower
  // bound of 1 prevents a division by zero.
  int bux = std::max(1, (int)((az.cx / 26 + 1) / 2)), buy = std::max(1, (int)tm.tmHeight);
  return SIZE{(rc.right - rc.left) * 4 / bux + 2, (rc.bottom - rc.top) * 8 / buy + 2};
}

}  // namespace

namespace plat {
int message_box_texts(HWND owner, LPCSTR text, LPCSTR caption, UINT type, const std::vector<std::string>& texts) {
  Box b{type, buttons_of(type), false};
  // Appended last so the default-button index still counts the standard buttons from the left.
  if (type & MB_HELP) b.ids.push_back(IDHELP);
  b.has_cancel = std::find(b.ids.begin(), b.ids.end(), IDCANCEL) != b.ids.end();
  std::string body = text ? text : "";
  SIZE ts = text_dlu(body);
  UINT icon = type & MB_ICONMASK;
  short icon_w = icon ? 30 : 0;
  short bw = 50, bh = 14, gap = 6;
  short nb = (short)b.ids.size();
  // Three buttons take 3 * 50 + 2 * 6 = 162 units, which makes the box at least 182 wide.
  short buttons_w = (short)(nb * bw + (nb - 1) * gap);
  short cx = (short)std::max<int>(buttons_w + 20, icon_w + ts.cx + 20);
  cx = std::max<short>(cx, 120);
  short body_h = (short)std::max<int>(ts.cy, icon ? 22 : 8);
  // Top margin, body, gap, button row and bottom margin: with an icon and one line of text, 10 +
  // 22 + 10 + 14 + 8 = 64. The buttons' y of cy - bh - 8 depends on the same bottom margin.
  short cy = (short)(10 + body_h + 10 + bh + 8);
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  plat::DialogTemplate t(style, 0, 0, 0, cx, cy, caption ? caption : "错误", 9, "宋体");
  if (icon_of(type)) t.add("Static", "", kIconId, WS_VISIBLE | SS_ICON, 10, 10, 21, 20);
  t.add("Static", body, 0xFFFF, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, (short)(10 + icon_w), 10, (short)(ts.cx + 2),
        (short)ts.cy);
  short x = (short)((cx - buttons_w) / 2);
  for (size_t i = 0; i < b.ids.size(); ++i) {
    // Caller texts replace labels by position, not by id; a missing or empty entry keeps the
    // standard label.
    std::string label = i < texts.size() && !texts[i].empty() ? texts[i] : label_of(b.ids[i]);
    // Only the first button opens a group, so the arrow keys move among all the buttons.
    DWORD bs = WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | BS_PUSHBUTTON;
    t.add("Button", label, (WORD)b.ids[i], bs, x, (short)(cy - bh - 8), bw, bh);
    x = (short)(x + bw + gap);
  }
  auto bytes = t.bytes();
  if (icon) MessageBeep(icon);
  HWND parent = owner && IsWindow(owner) ? owner : nullptr;
  // The call is modal, so the local template bytes and b stay alive for as long as box_proc uses
  // them.
  INT_PTR r = DialogBoxIndirectParamA(nullptr, (LPCDLGTEMPLATE)bytes.data(), parent, box_proc, (LPARAM)&b);
  // A failed dialog gives a negative result, reported as 0, the MessageBox failure value.
  return r < 0 ? 0 : (int)r;
}
}  // namespace plat

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return plat::message_box_texts(owner, text, caption, type, {});
}
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) { return MessageBoxA(owner, text, caption, type); }
// The language argument is ignored; labels come from label_of.
int MessageBoxExA(HWND owner, LPCSTR text, LPCSTR caption, UINT type, WORD) {
  return MessageBoxA(owner, text, caption, type);
}
