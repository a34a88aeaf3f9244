// The dialog manager: templates, creation, the modal loop, DefDlgProc and keyboard
// navigation (IsDialogMessage).
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>

#include "plat/textconv.h"
#include "plat/wingdi.h"
#include "plat/winuser.h"
#include "wm.h"


namespace plat::user {
// Builds dialogs from binary templates and runs them. A template is parsed into a DlgT, the window
// and its controls are created from it, and a DlgInfo record keeps font, default button and result
// until WM_NCDESTROY. For a modal dialog, modal_loop pumps messages through IsDialogMessageA until
// EndDialog sets the ended flag; a modeless one relies on its caller's loop. DefDlgProcA gives the
// dialog procedure the first chance at a message and then applies the dialog defaults.
// DialogTemplate writes the same binary format that parse_template reads, so the two must change
// together.
void register_control_classes();
}

namespace {
std::atomic<plat::DialogControlFactory>& control_factory() {
  static std::atomic<plat::DialogControlFactory> f{nullptr};
  return f;
}

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  long long r = (long long)a * b;
  r = r >= 0 ? (r + c / 2) / c : (r - c / 2) / c;
  return (int)r;
}

// Shared ownership lets modal_loop keep reading ended and result after WM_NCDESTROY has removed
// the record from the map.
struct DlgInfo {
  HFONT font = nullptr;
  // Set when the font was created for this dialog and must be deleted with it; a stock font leaves
  // it false.
  bool own_font = false;
  int bux = 6, buy = 13;  // pixels per 4 horizontal / 8 vertical dialog units (x: avg width, y: height)
  bool modal = false, ended = false;
  INT_PTR result = 0;
  // The button Enter presses when no push button has the focus. It stays IDOK unless a control or
  // DM_SETDEFID names another.
  UINT defid = IDOK;
  HWND saved_focus = nullptr;
};

std::mutex& info_mu() {
  static std::mutex m;
  return m;
}
// Use this map only while holding info_mu(); code that needs a record for longer takes a
// shared_ptr through info().
std::map<HWND, std::shared_ptr<DlgInfo>>& infos() {
  static std::map<HWND, std::shared_ptr<DlgInfo>> m;
  return m;
}
std::shared_ptr<DlgInfo> info(HWND dlg) {
  std::lock_guard<std::mutex> lk(info_mu());
  auto it = infos().find(dlg);
  return it == infos().end() ? nullptr : it->second;
}

// Base units of a font: average width of the Latin letters and the line height.
void font_units(HFONT font, int* bux, int* buy) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font ? (HGDIOBJ)font : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SIZE sz{};
  const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // Dividing by 26 and then halving with a rounding step gives the average of the 52 letters. A
  // width of 338 gives 13, then 14 / 2 = 7, where the exact average is 6.5.
  GetTextExtentPoint32A(dc, letters, 52, &sz);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  *bux = sz.cx > 0 ? (int)((sz.cx / 26 + 1) / 2) : 6;
  *buy = tm.tmHeight > 0 ? (int)tm.tmHeight : 13;
}

// ---- template parsing (bounded: a malformed template fails instead of overreading) ----
struct Reader {
  const uint8_t* p;
  const uint8_t* end;
  bool ok = true;
  WORD word() {
    // The comma expression clears ok and returns 0; p does not move, so a single leftover byte is
    // not consumed.
    if (end - p < 2) return ok = false, 0;
    WORD v = (WORD)(p[0] | (p[1] << 8));
    p += 2;
    return v;
  }
  DWORD dword() {
    DWORD lo = word();
    return lo | ((DWORD)word() << 16);
  }
  // sz_Or_Ord: 0 (none), 0xFFFF + ordinal, or a UTF-16 string
  void sz_or_ord(std::string* s, WORD* ord) {
    *ord = 0;
    s->clear();
    WORD first = word();
    if (!ok || first == 0) return;
    if (first == 0xFFFF) {
      *ord = word();
      return;
    }
    // The first unit was already read to tell the three forms apart, so it has to be put back at
    // the front of the string.
    std::u16string u(1, (char16_t)first);
    for (;;) {
      WORD c = word();
      if (!ok || c == 0) break;
      u.push_back((char16_t)c);
    }
    *s = plat::utf16_to_gbk(u);
  }
  // Alignment is counted from the start of the template, not from the memory address: offset 26
  // skips 2 bytes, offset 28 none. If the padding does not fit, p moves to the end and the next
  // read fails.
  void align4(const uint8_t* base) {
    size_t off = (size_t)(p - base);
    size_t pad = (4 - off % 4) % 4;
    if ((size_t)(end - p) < pad) p = end; else p += pad;
  }
};

struct ItemT {
  DWORD style, exstyle;
  short x, y, cx, cy;
  WORD id;
  DWORD help = 0;
  std::string cls, text;
  WORD cls_ord, text_ord;
  std::vector<uint8_t> data;  // creation data, passed to the control at creation
};
struct DlgT {
  DWORD style, exstyle;
  short x, y, cx, cy;
  std::string menu, cls, caption, face;
  WORD menu_ord, cls_ord, cap_ord;
  WORD points = 0;
  bool ex = false;
  DWORD help = 0;
  WORD weight = FW_NORMAL;
  BYTE italic = 0, charset = DEFAULT_CHARSET;
  std::vector<ItemT> items;
};

// Templates carry no length; a resource's size bounds them, an in-memory one gets a
// generous limit (the reader stops at its terminators).
// DLGTEMPLATE + DLGITEMTEMPLATE, or DLGTEMPLATEEX + DLGITEMTEMPLATEEX (version 1,
// signature 0xFFFF: help ids, 32-bit item ids, font weight, italic flag and charset).
bool parse_template(const void* data, size_t size, DlgT* t) {
  Reader r{(const uint8_t*)data, (const uint8_t*)data + size};
  const uint8_t* base = r.p;
  // The first four bytes tell the forms apart. The extended form then stores the extended style
  // before the style, the plain form the other way round.
  if (size >= 4 && r.p[0] == 1 && r.p[1] == 0 && r.p[2] == 0xFF && r.p[3] == 0xFF) {
    t->ex = true;
    r.p += 4;
    t->help = r.dword();
    t->exstyle = r.dword();
    t->style = r.dword();
  } else {
    t->style = r.dword();
    t->exstyle = r.dword();
  }
  WORD n = r.word();
  t->x = (short)r.word();
  t->y = (short)r.word();
  t->cx = (short)r.word();
  t->cy = (short)r.word();
  r.sz_or_ord(&t->menu, &t->menu_ord);
  r.sz_or_ord(&t->cls, &t->cls_ord);
  r.sz_or_ord(&t->caption, &t->cap_ord);
  // Font fields exist just when this flag is set; reading them without it would shift everything
  // that follows.
  if (t->style & DS_SETFONT) {
    t->points = r.word();
    if (t->ex) {
      t->weight = r.word();
      // Italic and charset are single bytes, so they are read directly and need their own bounds
      // check.
      if (r.end - r.p < 2) return false;
      t->italic = r.p[0];
      t->charset = r.p[1];
      r.p += 2;
    }
    WORD dummy;
    r.sz_or_ord(&t->face, &dummy);
  }
  // The item count comes from the data and may be too large, so the loop also ends at the first
  // failed read.
  for (WORD i = 0; i < n && r.ok; ++i) {
    r.align4(base);
    ItemT it{};
    if (t->ex) {
      it.help = r.dword();
      it.exstyle = r.dword();
      it.style = r.dword();
    } else {
      it.style = r.dword();
      it.exstyle = r.dword();
    }
    it.x = (short)r.word();
    it.y = (short)r.word();
    it.cx = (short)r.word();
    it.cy = (short)r.word();
    // The extended form stores 32 bits here, of which the low 16 are kept; all 32 must be read to
    // stay in step.
    it.id = t->ex ? (WORD)r.dword() : r.word();
    r.sz_or_ord(&it.cls, &it.cls_ord);
    r.sz_or_ord(&it.text, &it.text_ord);
    WORD extra = r.word();
    // The size is checked against what is left before the copy. With 4 bytes of data the control
    // gets 6, starting with 04 00.
    if ((size_t)(r.end - r.p) < extra) {
      r.ok = false;
    } else if (extra) {
      // the control receives the data with its size in front, as a WORD
      it.data.resize(extra + 2);
      it.data[0] = (uint8_t)extra;
      it.data[1] = (uint8_t)(extra >> 8);
      memcpy(it.data.data() + 2, r.p, extra);
      r.p += extra;
    }
    if (r.ok) t->items.push_back(std::move(it));
  }
  return r.ok;
}

// These ordinals are the predefined class numbers of the template format. An unknown one gives
// null, which the caller replaces with "Static".
const char* atom_class(WORD a) {
  switch (a) {
    case 0x80: return "Button";
    case 0x81: return "Edit";
    case 0x82: return "Static";
    case 0x83: return "ListBox";
    case 0x84: return "ScrollBar";
    case 0x85: return "ComboBox";
  }
  return nullptr;
}

// True from the moment the record is stored after window creation until WM_NCDESTROY removes it.
bool is_dialog(HWND h) { return info(h) != nullptr; }

// Creates the dialog hidden, adds its controls, sends WM_INITDIALOG and shows it last. Returns
// null if the template is malformed, if a window cannot be created, or if the dialog was destroyed
// while initialising.
HWND create_from_template(HINSTANCE inst, const void* data, size_t size, HWND parent, DLGPROC proc, LPARAM init,
                          bool modal) {
  plat::user::register_control_classes();
  DlgT t;
  if (!data || !parse_template(data, size, &t)) {
    SetLastErrorUser(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto di = std::make_shared<DlgInfo>();
  di->modal = modal;
  if (t.style & DS_SETFONT) {
    // Points become pixels at 96 dpi: 9 points give 12. The minus sign asks CreateFontA for a
    // character height rather than a cell height.
    int h = -MulDiv(t.points ? t.points : 9, 96, 72);
    // Plain templates have no charset field, so they get GB2312_CHARSET, as do extended ones that
    // say DEFAULT_CHARSET.
    BYTE charset = t.ex && t.charset != DEFAULT_CHARSET ? t.charset : (BYTE)GB2312_CHARSET;
    di->font = CreateFontA(h, 0, 0, 0, t.ex ? t.weight : FW_NORMAL, t.ex ? t.italic : 0, 0, 0, charset, 0, 0, 0, 0,
                           t.face.c_str());
    di->own_font = di->font != nullptr;
  }
  if (!di->font) di->font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  // Must follow the choice of font, as the conversions below depend on its size. With units 6 and
  // 13, a button of 50 by 14 dialog units becomes 75 by 23 pixels.
  font_units(di->font, &di->bux, &di->buy);
  auto mx = [&](int v) { return MulDiv(v, di->bux, 4); };
  auto my = [&](int v) { return MulDiv(v, di->buy, 8); };

  // The visible bit is held back so that the user does not see controls appear one by one; t.style
  // still has it for the end of this function.
  DWORD style = t.style & ~(DWORD)(WS_VISIBLE | DS_SETFONT);
  if (!(style & WS_CHILD) && (style & DS_MODALFRAME)) style |= WS_DLGFRAME;
  DWORD exstyle = t.exstyle | ((t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
  if (style & DS_CONTROL) exstyle |= WS_EX_CONTROLPARENT;
  RECT rc{0, 0, mx(t.cx), my(t.cy)};
  HMENU menu = nullptr;  // the template's menu bar (top-level dialogs only)
  if (!(style & WS_CHILD) && (t.menu_ord || !t.menu.empty()))
    menu = LoadMenuA(inst, t.menu_ord ? MAKEINTRESOURCEA(t.menu_ord) : t.menu.c_str());
  // The template gives the size of the client area, so frame, caption and menu bar are added
  // around it.
  AdjustWindowRectEx(&rc, style, menu != nullptr, exstyle);
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  int x = mx(t.x), y = my(t.y);
  if (!(style & WS_CHILD)) {
    HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // Positions of a top-level dialog count from the owner's client area, so its screen origin is
    // added.
    if (owner && !(t.style & DS_CENTER)) {
      POINT o{0, 0};
      ClientToScreen(owner, &o);
      x += o.x, y += o.y;
    }
    // A position of 0,0 is treated like DS_CENTER. A dialog 300 wide over an area from 0 to 800
    // starts at 250.
    if ((t.style & DS_CENTER) || (t.x == 0 && t.y == 0)) {
      if (owner) GetWindowRect(owner, &area);
      x = area.left + ((area.right - area.left) - w) / 2;
      y = area.top + ((area.bottom - area.top) - h) / 2;
    }
  }
  const char* cls = t.cls.empty() ? (t.cls_ord ? (LPCSTR)(ULONG_PTR)t.cls_ord : "#32770") : t.cls.c_str();
  HWND dlg = CreateWindowExA(exstyle, cls, t.caption.c_str(), style, x, y, w, h, parent, menu, inst, nullptr);
  if (!dlg) {
    // No window exists to own the menu and no record has been stored for the font, so both are
    // released by hand.
    if (menu) DestroyMenu(menu);
    if (di->own_font) DeleteObject(di->font);
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> lk(info_mu());
    // The record must be in place before the messages below, since DefDlgProcA looks up the font
    // and default button through it.
    infos()[dlg] = di;
  }
  // Set after creation, so the dialog procedure does not see WM_NCCREATE or WM_CREATE; WM_SETFONT
  // below is sent with it in place.
  SetWindowLongPtrA(dlg, DWLP_DLGPROC, (LONG_PTR)proc);
  if (t.help) SetWindowContextHelpId(dlg, t.help);
  SendMessageA(dlg, WM_SETFONT, (WPARAM)di->font, FALSE);
  for (auto& it : t.items) {
    const char* ccls = !it.cls.empty() ? it.cls.c_str() : atom_class(it.cls_ord);
    if (!ccls) ccls = "Static";
    DWORD cstyle = it.style | WS_CHILD;
    HWND c = nullptr;
    // A class name starting with a brace goes to the registered factory. Without a factory the
    // control counts as one that could not be created.
    if (ccls[0] == '{') {
      RECT r{mx(it.x), my(it.y), mx(it.x) + mx(it.cx), my(it.y) + my(it.cy)};
      plat::DialogControlFactory make = control_factory().load();
      c = make ? make(ccls, dlg, r, it.id, cstyle, it.text.c_str()) : nullptr;
    } else {
      c = CreateWindowExA(it.exstyle | WS_EX_NOPARENTNOTIFY, ccls, it.text.c_str(), cstyle, mx(it.x), my(it.y),
                             mx(it.cx), my(it.cy), dlg, (HMENU)(UINT_PTR)it.id, inst,
                             it.data.empty() ? nullptr : it.data.data());
    }
    if (!c) {
      // With DS_NOFAILCREATE a missing control is skipped; otherwise the whole dialog is
      // destroyed, and its WM_NCDESTROY releases the record and the font.
      if (t.style & DS_NOFAILCREATE) continue;
      DestroyWindow(dlg);
      return nullptr;
    }
    if (it.help) SetWindowContextHelpId(c, it.help);
    SendMessageA(c, WM_SETFONT, (WPARAM)di->font, FALSE);
    // A control that reports itself as the default button sets the default id; if several do, the
    // last one counts.
    if ((DWORD)(SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)) di->defid = it.id;
  }
  HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
  // A nonzero answer asks for the default focus. The tab stop is looked up again, because the
  // handler may have hidden, disabled or added controls.
  if (SendMessageA(dlg, WM_INITDIALOG, (WPARAM)first, init) && IsWindow(dlg)) {
    HWND f = GetNextDlgTabItem(dlg, nullptr, FALSE);
    if (f) {
      SetFocus(f);
      if (SendMessageA(f, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageA(f, EM_SETSEL, 0, -1);
    }
  }
  if (!IsWindow(dlg)) return nullptr;
  if (t.style & WS_VISIBLE) ShowWindow(dlg, SW_SHOWNORMAL);
  return dlg;
}

std::atomic<plat::ModalMessageFilter>& modal_filter() {
  static std::atomic<plat::ModalMessageFilter> f{nullptr};
  return f;
}

// Runs the dialog until it has ended, its window is gone or WM_QUIT arrives, then destroys it. The
// result is the value given to EndDialog, or -1 if it was not called.
INT_PTR modal_loop(HWND dlg, HWND owner) {
  auto di = info(dlg);
  // An owner that was already disabled on entry is left alone here.
  bool reenable = owner && IsWindowEnabled(owner);
  if (reenable) EnableWindow(owner, FALSE);
  // EndDialog may have been called during WM_INITDIALOG; then the dialog is not shown here and the
  // loop does not run.
  if (!di->ended) {
    ShowWindow(dlg, SW_SHOWNORMAL);
    if (!GetFocus() || !IsChild(dlg, GetFocus())) {
      HWND f = GetNextDlgTabItem(dlg, nullptr, FALSE);
      SetFocus(f ? f : dlg);
    }
  }
  while (!di->ended && IsWindow(dlg)) {
    MSG m;
    if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      WaitMessage();
      continue;
    }
    if (m.message == WM_QUIT) {
      // Posted again so that the application's outer loop also sees the request to quit.
      PostQuitMessage((int)m.wParam);
      break;
    }
    plat::ModalMessageFilter filter = modal_filter().load();
    // The filter answers 1 if it dealt with the message, 0 to dispatch it without keyboard
    // navigation, and another value to handle it as usual, which is also the case without a
    // filter.
    int f = filter ? filter(dlg, &m) : -1;
    if (f == 1) continue;
    if (f == 0 || !IsDialogMessageA(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
  // The owner is enabled before the dialog is destroyed, so that activation can return to it and
  // not to another application's window.
  if (reenable) EnableWindow(owner, TRUE);
  INT_PTR r = di->ended ? di->result : -1;
  if (IsWindow(dlg)) DestroyWindow(dlg);
  return r;
}

// Looks at the control's own style bits, not at those of its parents.
bool takes_focus(HWND h) {
  DWORD s = (DWORD)GetWindowLongA(h, GWL_STYLE);
  return (s & WS_VISIBLE) && !(s & WS_DISABLED);
}

// The message pointer lets a control decide for that one key; without it the control describes
// itself in general.
UINT dlg_code(HWND h, MSG* m = nullptr) {
  return (UINT)SendMessageA(h, WM_GETDLGCODE, m ? m->wParam : 0, (LPARAM)m);
}

// The direct child of dlg holding h (or null).
HWND child_of(HWND dlg, HWND h) {
  while (h && GetParent(h) != dlg) h = GetParent(h);
  return h;
}

// Of the push buttons, the one with this id gets the default style and the others the plain one.
// If no button has the id, none stays default. Buttons already right are skipped, which saves a
// redraw.
void set_default(HWND dlg, UINT id) {
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    UINT code = dlg_code(c);
    if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) continue;
    bool want = (UINT)GetDlgCtrlID(c) == id;
    bool is = (code & DLGC_DEFPUSHBUTTON) != 0;
    if (want != is) SendMessageA(c, BM_SETSTYLE, want ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
}

// Use this instead of a bare SetFocus inside a dialog: it also selects the text of an edit field
// and moves the default button mark. On leaving a button, the mark goes back to defid.
void focus_control(HWND dlg, HWND c) {
  if (!c) return;
  auto di = info(dlg);
  SetFocus(c);
  UINT code = dlg_code(c);
  if (code & DLGC_HASSETSEL) SendMessageA(c, EM_SETSEL, 0, -1);
  // a focused push button is the default one while it has the focus
  if (di) {
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) set_default(dlg, (UINT)GetDlgCtrlID(c));
    else set_default(dlg, di->defid);
  }
}

// Returns the letter after a single ampersand in upper case, or 0 if there is none. "&Open" gives
// O, while "A && B" gives 0, since a doubled ampersand stands for the character itself.
char mnemonic_of(const std::string& s) {
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    // Both bytes of a GBK character are skipped, so the second one is not examined as a character
    // of its own.
    if (plat::is_gbk_lead((unsigned char)s[i])) {
      ++i;
      continue;
    }
    if (s[i] == '&') {
      if (s[i + 1] == '&') {
        ++i;
        continue;
      }
      char c = s[i + 1];
      return (c >= 'a' && c <= 'z') ? (char)(c - 32) : c;
    }
  }
  return 0;
}

// Callers pass codes above the space and below 0x80, so the 0 that stands for "no mnemonic" cannot
// match.
bool do_mnemonic(HWND dlg, char ch) {
  if (ch >= 'a' && ch <= 'z') ch = (char)(ch - 32);
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    // Hidden controls are passed over, but a disabled label still works, because it just points to
    // the control after it.
    if (!takes_focus(c) && !(GetWindowLongA(c, GWL_STYLE) & WS_VISIBLE)) continue;
    char buf[256];
    GetWindowTextA(c, buf, sizeof buf);
    if (mnemonic_of(buf) != ch) continue;
    UINT code = dlg_code(c);
    if (code & DLGC_STATIC) {  // a label: the next control that takes the focus
      HWND n = GetWindow(c, GW_HWNDNEXT);
      while (n && !(takes_focus(n) && (GetWindowLongA(n, GWL_STYLE) & WS_TABSTOP))) n = GetWindow(n, GW_HWNDNEXT);
      if (n) focus_control(dlg, n);
      // The key counts as used even when no control follows the label.
      return true;
    }
    if (!takes_focus(c)) continue;
    if (code & DLGC_BUTTON) {
      focus_control(dlg, c);
      SendMessageA(c, BM_CLICK, 0, 0);
    } else {
      focus_control(dlg, c);
    }
    return true;
  }
  return false;
}

}  // namespace

// ---- template builder -------------------------------------------------------------------
namespace plat {
// The loop loads the filter anew for each message, so a change takes effect at the next one, even
// in a dialog already running. Null removes it.
void set_modal_message_filter(ModalMessageFilter filter) { modal_filter().store(filter); }
void set_dialog_control_factory(DialogControlFactory factory) { control_factory().store(factory); }

// DS_SETFONT is forced on because bytes() writes the font fields without a condition, and a reader
// skips nothing: without the flag it would take them for the first item.
DialogTemplate::DialogTemplate(DWORD style, DWORD exstyle, short x, short y, short cx, short cy,
                               const std::string& caption, WORD font_points, const std::string& font_face)
    : style_(style | DS_SETFONT), exstyle_(exstyle), x_(x), y_(y), cx_(cx), cy_(cy), caption_(caption),
      face_(font_face), points_(font_points) {}

DialogTemplate& DialogTemplate::add(LPCSTR cls, const std::string& text, WORD id, DWORD style, short x, short y,
                                    short cx, short cy, DWORD exstyle) {
  Item it;
  // A small integer in place of a name is a class ordinal and is stored as an atom; bytes() writes
  // it as 0xFFFF followed by the number.
  if (IS_INTRESOURCE(cls)) it.atom = (WORD)(ULONG_PTR)cls; else it.cls = cls;
  it.text = text;
  it.id = id;
  it.style = style;
  it.exstyle = exstyle;
  it.x = x, it.y = y, it.cx = cx, it.cy = cy;
  items_.push_back(std::move(it));
  return *this;
}

// Switches to the extended format. Help ids, weight, italic and charset have no place in the plain
// one, so without this call they are not written.
DialogTemplate& DialogTemplate::extended(DWORD help_id, WORD weight, BYTE italic, BYTE charset) {
  ex_ = true;
  help_ = help_id;
  weight_ = weight;
  italic_ = italic;
  charset_ = charset;
  return *this;
}

// Applies to the item added last, so call it right after add(); with no items it does nothing.
DialogTemplate& DialogTemplate::item_help(DWORD help_id) {
  if (!items_.empty()) items_.back().help = help_id;
  return *this;
}

// Writes the fields in the order in which parse_template reads them, low byte first.
std::vector<uint8_t> DialogTemplate::bytes() const {
  std::vector<uint8_t> b;
  auto w = [&](WORD v) { b.push_back((uint8_t)v), b.push_back((uint8_t)(v >> 8)); };
  auto d = [&](DWORD v) { w((WORD)v), w((WORD)(v >> 16)); };
  auto str = [&](const std::string& s) {
    for (char16_t c : plat::gbk_to_utf16(s)) w((WORD)c);
    w(0);
  };
  if (ex_) {
    // Version 1 and signature 0xFFFF produce the bytes 01 00 FF FF that the parser looks for.
    w(1), w(0xFFFF);
    d(help_);
    d(exstyle_);
    d(style_);
  } else {
    d(style_);
    d(exstyle_);
  }
  w((WORD)items_.size());
  w((WORD)x_), w((WORD)y_), w((WORD)cx_), w((WORD)cy_);
  if (menu_id_) w(0xFFFF), w(menu_id_);  // menu
  else w(0);
  w(0);  // class
  str(caption_);
  w(points_);
  if (ex_) {
    w(weight_);
    b.push_back(italic_);
    b.push_back(charset_);
  }
  str(face_);
  // Padding comes before each item and counts from the start of the buffer, just as align4 does
  // when reading.
  for (auto& it : items_) {
    while (b.size() % 4) b.push_back(0);
    if (ex_) {
      d(it.help);
      d(it.exstyle);
      d(it.style);
    } else {
      d(it.style);
      d(it.exstyle);
    }
    w((WORD)it.x), w((WORD)it.y), w((WORD)it.cx), w((WORD)it.cy);
    if (ex_) d(it.id); else w(it.id);
    if (it.atom) w(0xFFFF), w(it.atom); else str(it.cls);
    str(it.text);
    // Zero bytes of creation data; the field itself must be there.
    w(0);
  }
  return b;
}
}  // namespace plat

// ---- creation ---------------------------------------------------------------------------
static const size_t kIndirectLimit = 1 << 20;

// The data pointer belongs to the loaded module and is not freed by the callers. The size limits
// how far the parser may read.
static bool template_resource(HINSTANCE inst, LPCSTR name, const void** data, size_t* size) {
  HRSRC r = FindResourceA(inst, name, RT_DIALOG);
  if (!r) return false;
  *data = LockResource(LoadResource(inst, r));
  *size = SizeofResource(inst, r);
  return *data != nullptr;
}

HWND CreateDialogIndirectParamA(HINSTANCE inst, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc, LPARAM init) {
  return create_from_template(inst, tmpl, kIndirectLimit, parent, proc, init, false);
}
HWND CreateDialogIndirectParam(HINSTANCE inst, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc, LPARAM init) {
  return CreateDialogIndirectParamA(inst, tmpl, parent, proc, init);
}
HWND CreateDialogParamA(HINSTANCE inst, LPCSTR name, HWND parent, DLGPROC proc, LPARAM init) {
  const void* data;
  size_t size;
  if (!template_resource(inst, name, &data, &size)) return nullptr;
  return create_from_template(inst, data, size, parent, proc, init, false);
}
HWND CreateDialogParam(HINSTANCE inst, LPCSTR name, HWND parent, DLGPROC proc, LPARAM init) {
  return CreateDialogParamA(inst, name, parent, proc, init);
}

static INT_PTR modal(HINSTANCE inst, const void* data, size_t size, HWND parent, DLGPROC proc, LPARAM init) {
  // The owner is the top-level window above parent, since disabling just a child control would
  // leave the rest of its window usable.
  HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
  HWND dlg = create_from_template(inst, data, size, owner, proc, init, true);
  if (!dlg) return -1;
  return modal_loop(dlg, owner);
}
INT_PTR DialogBoxIndirectParamA(HINSTANCE inst, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc, LPARAM init) {
  return modal(inst, tmpl, kIndirectLimit, parent, proc, init);
}
INT_PTR DialogBoxIndirectParam(HINSTANCE inst, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc, LPARAM init) {
  return DialogBoxIndirectParamA(inst, tmpl, parent, proc, init);
}
INT_PTR DialogBoxParamA(HINSTANCE inst, LPCSTR name, HWND parent, DLGPROC proc, LPARAM init) {
  const void* data;
  size_t size;
  if (!template_resource(inst, name, &data, &size)) return -1;
  return modal(inst, data, size, parent, proc, init);
}
INT_PTR DialogBoxParam(HINSTANCE inst, LPCSTR name, HWND parent, DLGPROC proc, LPARAM init) {
  return DialogBoxParamA(inst, name, parent, proc, init);
}

// Records the result; the window itself lives on until modal_loop destroys it. A modeless dialog
// just gets the flags, and its owner has to call DestroyWindow.
BOOL EndDialog(HWND dlg, INT_PTR result) {
  auto di = info(dlg);
  if (!di) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  di->ended = true;
  di->result = result;
  if (di->modal) {
    HWND owner = GetWindow(dlg, GW_OWNER);
    // Enabled before the dialog is hidden, so that the owner can become active again when it
    // disappears.
    if (owner) EnableWindow(owner, TRUE);
    ShowWindow(dlg, SW_HIDE);
    PostMessageA(dlg, WM_NULL, 0, 0);  // wake the modal loop
  }
  return TRUE;
}

// ---- DefDlgProc -------------------------------------------------------------------------
static bool returns_directly(UINT msg) {
  return (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || msg == WM_COMPAREITEM || msg == WM_VKEYTOITEM ||
         msg == WM_CHARTOITEM || msg == WM_QUERYDRAGICON || msg == WM_INITDIALOG;
}

LRESULT DefDlgProcA(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  DLGPROC proc = (DLGPROC)GetWindowLongPtrA(dlg, DWLP_DLGPROC);
  if (proc) {
    // Cleared first, so that a procedure that returns TRUE without setting a result answers 0 and
    // not a value from an earlier message.
    SetWindowLongPtrA(dlg, DWLP_MSGRESULT, 0);
    INT_PTR r = proc(dlg, msg, wp, lp);
    if (r) {
      if (returns_directly(msg)) return r;
      return IsWindow(dlg) ? GetWindowLongPtrA(dlg, DWLP_MSGRESULT) : 0;
    }
    // The procedure may have destroyed the dialog, after which the defaults below have no window
    // to work on.
    if (!IsWindow(dlg)) return 0;
  }
  auto di = info(dlg);
  switch (msg) {
    case WM_INITDIALOG: return 0;
    case WM_GETFONT: return di ? (LRESULT)di->font : 0;
    case WM_SETFONT:
      return 0;
    case DM_GETDEFID:
      return di && di->defid ? MAKELRESULT(di->defid, DC_HASDEFID) : 0;
    case DM_SETDEFID:
      if (di) {
        di->defid = (UINT)wp;
        set_default(dlg, (UINT)wp);
      }
      return TRUE;
    case WM_NEXTDLGCTL: {
      HWND target;
      // With a nonzero low word of lp, wp is the control to focus. Otherwise wp gives the
      // direction: zero for the next tab stop, nonzero for the previous one.
      if (LOWORD(lp)) target = (HWND)wp;
      else target = GetNextDlgTabItem(dlg, child_of(dlg, GetFocus()), wp != 0);
      focus_control(dlg, target);
      return 0;
    }
    case WM_ACTIVATE:
      if (di && LOWORD(wp) == WA_INACTIVE) {
        HWND f = GetFocus();
        // Remembered so that the same control gets the focus when the dialog is activated again:
        // the default WM_ACTIVATE focuses the dialog itself, and WM_SETFOCUS below passes the
        // focus on.
        if (f && IsChild(dlg, f)) di->saved_focus = f;
      }
      break;
    case WM_SETFOCUS: {
      HWND f = di && di->saved_focus && IsWindow(di->saved_focus) && IsChild(dlg, di->saved_focus)
                   ? di->saved_focus
                   : GetNextDlgTabItem(dlg, nullptr, FALSE);
      if (f) SetFocus(f);
      return 0;
    }
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(dlg, IDCANCEL);
      // Closing is turned into a press of Cancel, so the dialog procedure decides what happens. A
      // disabled Cancel button blocks it; a missing one does not.
      if (!cancel || IsWindowEnabled(cancel)) PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)cancel);
      return 0;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      SetBkColor((HDC)wp, GetSysColor(COLOR_BTNFACE));
      return (LRESULT)GetSysColorBrush(COLOR_BTNFACE);
    case WM_ERASEBKGND: {
      RECT rc;
      GetClientRect(dlg, &rc);
      // Sent to the dialog itself so that its procedure can supply its own background brush.
      HBRUSH br = (HBRUSH)SendMessageA(dlg, WM_CTLCOLORDLG, wp, (LPARAM)dlg);
      FillRect((HDC)wp, &rc, br ? br : GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_NCDESTROY: {
      std::shared_ptr<DlgInfo> gone;
      {
        std::lock_guard<std::mutex> lk(info_mu());
        auto it = infos().find(dlg);
        // The record is moved out under the lock, and the font is deleted after the lock is
        // released.
        if (it != infos().end()) gone = it->second, infos().erase(it);
      }
      if (gone && gone->own_font) DeleteObject(gone->font);
      break;
    }
  }
  return DefWindowProcA(dlg, msg, wp, lp);
}
LRESULT DefDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) { return DefDlgProcA(dlg, msg, wp, lp); }

LONG GetDialogBaseUnits() {
  static int bux = 0, buy = 0;
  // Measured once with the default GUI font and kept for later calls.
  if (!bux) font_units(nullptr, &bux, &buy);
  return MAKELONG(bux, buy);
}

BOOL MapDialogRect(HWND dlg, LPRECT rc) {
  auto di = info(dlg);
  if (!di || !rc) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // With base units 6 and 13, a right edge of 40 becomes 60 pixels and a bottom edge of 16 becomes
  // 26. The rectangle is changed in place.
  rc->left = MulDiv(rc->left, di->bux, 4);
  rc->right = MulDiv(rc->right, di->bux, 4);
  rc->top = MulDiv(rc->top, di->buy, 8);
  rc->bottom = MulDiv(rc->bottom, di->buy, 8);
  return TRUE;
}

// ---- navigation --------------------------------------------------------------------------
HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous) {
  std::vector<HWND> all;
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) all.push_back(c);
  if (all.empty()) return nullptr;
  auto ok = [](HWND c) { return takes_focus(c) && (GetWindowLongA(c, GWL_STYLE) & WS_TABSTOP); };
  int n = (int)all.size();
  int start = -1;
  ctl = child_of(dlg, ctl);
  for (int i = 0; i < n; ++i)
    if (all[i] == ctl) start = i;
  // With no starting control the search begins at the first child, or at the last one when going
  // backwards, and may find nothing.
  if (start < 0) {
    for (int k = 0; k < n; ++k) {
      HWND c = all[previous ? n - 1 - k : k];
      if (ok(c)) return c;
    }
    return nullptr;
  }
  for (int k = 1; k <= n; ++k) {
    // Adding n after the remainder keeps the index positive: from 0 backwards in a list of 3, -1
    // becomes 2. The last step reaches the starting control again.
    HWND c = all[((start + (previous ? -k : k)) % n + n) % n];
    if (ok(c)) return c;
  }
  return ctl;
}

HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous) {
  std::vector<HWND> all;
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) all.push_back(c);
  ctl = child_of(dlg, ctl);
  int n = (int)all.size(), at = -1;
  for (int i = 0; i < n; ++i)
    if (all[i] == ctl) at = i;
  if (at < 0) return GetNextDlgTabItem(dlg, nullptr, previous);
  // A group runs from a control with WS_GROUP up to the one before the next such control. Before
  // the first mark it starts at the first child.
  int first = at;
  while (first > 0 && !(GetWindowLongA(all[first], GWL_STYLE) & WS_GROUP)) --first;
  int last = at;
  while (last + 1 < n && !(GetWindowLongA(all[last + 1], GWL_STYLE) & WS_GROUP)) ++last;
  int size = last - first + 1;
  for (int k = 1; k <= size; ++k) {
    // Wraps inside the group. With first 2, size 3 and at 4, the next item is 2 + (3 % 3) = 2.
    // Hidden and disabled items are passed over.
    int i = first + (((at - first) + (previous ? -k : k)) % size + size) % size;
    if (takes_focus(all[i])) return all[i];
  }
  return ctl;
}

// TRUE means that the message has been dealt with, including the dispatch at the end, so the
// caller must not dispatch it again. FALSE means it belongs to another window.
BOOL IsDialogMessageA(HWND dlg, LPMSG m) {
  if (!m || !dlg) return FALSE;
  if (m->hwnd != dlg && !IsChild(dlg, m->hwnd)) return FALSE;
  HWND focus = GetFocus();
  if (m->message == WM_KEYDOWN || m->message == WM_CHAR || m->message == WM_SYSCHAR) {
    UINT code = m->hwnd ? dlg_code(m->hwnd, m) : 0;
    // A control that asks for this message gets it undisturbed, so the navigation keys are left to
    // it.
    if (m->message == WM_KEYDOWN && !(code & DLGC_WANTMESSAGE)) {
      switch (m->wParam) {
        case VK_TAB:
          // The break leaves the switch, and the key is then dispatched to the control like
          // ordinary input.
          if (code & DLGC_WANTTAB) break;
          SendMessageA(dlg, WM_NEXTDLGCTL, (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0, 0);
          return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
          if (code & DLGC_WANTARROWS) break;
          bool prev = m->wParam == VK_LEFT || m->wParam == VK_UP;
          HWND n = GetNextDlgGroupItem(dlg, focus, prev);
          // The search returns the same control when the group has no other choice, and then
          // nothing needs to change.
          if (n && n != child_of(dlg, focus)) {
            focus_control(dlg, n);
            if (dlg_code(n) & DLGC_RADIOBUTTON) {
              DWORD t = (DWORD)GetWindowLongA(n, GWL_STYLE) & BS_TYPEMASK;
              // An automatic radio button is clicked as well, so the selection follows the arrow
              // keys.
              if (t == BS_AUTORADIOBUTTON) SendMessageA(n, BM_CLICK, 0, 0);
            }
          }
          return TRUE;
        }
        case VK_RETURN: {
          HWND f = focus && IsChild(dlg, focus) ? focus : nullptr;
          UINT id;
          HWND ctl;
          // A focused push button takes Enter itself; otherwise the dialog is asked for its
          // default id through a message, which lets the dialog procedure answer.
          if (f && (dlg_code(f) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
            id = (UINT)GetDlgCtrlID(f);
            ctl = f;
          } else {
            LRESULT d = SendMessageA(dlg, DM_GETDEFID, 0, 0);
            id = HIWORD(d) == DC_HASDEFID ? LOWORD(d) : IDOK;
            ctl = GetDlgItem(dlg, (int)id);
          }
          // A disabled button swallows the key, so Enter cannot trigger a command that the user
          // could not click.
          if (ctl && !IsWindowEnabled(ctl)) return TRUE;
          SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)ctl);
          return TRUE;
        }
        case VK_ESCAPE: {
          HWND c = GetDlgItem(dlg, IDCANCEL);
          if (c && !IsWindowEnabled(c)) return TRUE;
          // The command is sent even when there is no Cancel button; lp is then null.
          SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)c);
          return TRUE;
        }
      }
    }
    // A plain letter works as a mnemonic when the focused control does not want characters, for
    // example on a button. With Alt it arrives as WM_SYSCHAR and is tried without asking the
    // control.
    if (m->message == WM_CHAR && !(code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE))) {
      if (m->wParam > ' ' && m->wParam < 0x80 && do_mnemonic(dlg, (char)m->wParam)) return TRUE;
    }
    if (m->message == WM_SYSCHAR && m->wParam > ' ' && m->wParam < 0x80) {
      if (do_mnemonic(dlg, (char)m->wParam)) return TRUE;
    }
  }
  TranslateMessage(m);
  DispatchMessageA(m);
  return TRUE;
}
BOOL IsDialogMessage(HWND dlg, LPMSG m) { return IsDialogMessageA(dlg, m); }

// ---- items ----------------------------------------------------------------------------------
BOOL SetDlgItemTextA(HWND dlg, int id, LPCSTR text) {
  HWND c = GetDlgItem(dlg, id);
  return c ? SetWindowTextA(c, text) : FALSE;
}
BOOL SetDlgItemText(HWND dlg, int id, LPCSTR text) { return SetDlgItemTextA(dlg, id, text); }
UINT GetDlgItemTextA(HWND dlg, int id, LPSTR buf, int max) {
  HWND c = GetDlgItem(dlg, id);
  if (!c) {
    // The buffer is terminated even when the control is missing, so the caller does not read
    // leftover contents.
    if (buf && max > 0) buf[0] = 0;
    return 0;
  }
  return (UINT)GetWindowTextA(c, buf, max);
}
UINT GetDlgItemText(HWND dlg, int id, LPSTR buf, int max) { return GetDlgItemTextA(dlg, id, buf, max); }

BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL is_signed) {
  // The value 0xFFFFFFFF is written as -1 when signed and as 4294967295 otherwise.
  std::string s = is_signed ? std::to_string((int)value) : std::to_string(value);
  return SetDlgItemTextA(dlg, id, s.c_str());
}
UINT GetDlgItemInt(HWND dlg, int id, BOOL* ok, BOOL is_signed) {
  // Set to FALSE first, so that each early return reports failure; the returned 0 alone cannot be
  // told from a real zero.
  if (ok) *ok = FALSE;
  char buf[64];
  HWND c = GetDlgItem(dlg, id);
  if (!c) return 0;
  GetWindowTextA(c, buf, sizeof buf);
  const char* p = buf;
  while (*p == ' ' || *p == '\t') ++p;
  bool neg = false;
  if (is_signed && (*p == '-' || *p == '+')) neg = *p++ == '-';
  if (*p < '0' || *p > '9') return 0;
  unsigned long long v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (unsigned)(*p++ - '0');
    // Checked after each digit, so v cannot overflow however many digits the text has.
    if (v > 0xFFFFFFFFull) return 0;
  }
  while (*p == ' ' || *p == '\t') ++p;
  // Spaces and tabs are allowed around the number, but other characters make it fail: "12 " gives
  // 12, "12a" fails.
  if (*p) return 0;
  if (is_signed) {
    // The negative range is one larger: -2147483648 is accepted, +2147483648 is not.
    if (neg ? v > 0x80000000ull : v > 0x7FFFFFFFull) return 0;
    if (ok) *ok = TRUE;
    return neg ? (UINT)(-(long long)v) : (UINT)v;
  }
  if (ok) *ok = TRUE;
  return (UINT)v;
}
LRESULT SendDlgItemMessageA(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp) {
  HWND c = GetDlgItem(dlg, id);
  return c ? SendMessageA(c, msg, wp, lp) : 0;
}
LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp) {
  return SendDlgItemMessageA(dlg, id, msg, wp, lp);
}
BOOL CheckDlgButton(HWND dlg, int id, UINT check) {
  HWND c = GetDlgItem(dlg, id);
  if (!c) return FALSE;
  SendMessageA(c, BM_SETCHECK, check, 0);
  return TRUE;
}
UINT IsDlgButtonChecked(HWND dlg, int id) {
  HWND c = GetDlgItem(dlg, id);
  return c ? (UINT)SendMessageA(c, BM_GETCHECK, 0, 0) : 0;
}
// Clears the ids from first to last and checks just the given one. Ids without a control are
// skipped; the result is FALSE if none exists.
BOOL CheckRadioButton(HWND dlg, int first, int last, int check) {
  bool any = false;
  for (int id = first; id <= last; ++id) {
    HWND c = GetDlgItem(dlg, id);
    if (!c) continue;
    any = true;
    SendMessageA(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return any;
}

static const char kHelpProp[] = "ZY.ContextHelpId";
BOOL SetWindowContextHelpId(HWND hwnd, DWORD id) {
  if (!IsWindow(hwnd)) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Id 0 means "no help", so the property is removed; reading a missing property gives 0 again.
  if (!id) {
    RemovePropA(hwnd, kHelpProp);
    return TRUE;
  }
  return SetPropA(hwnd, kHelpProp, (HANDLE)(ULONG_PTR)id);
}
DWORD GetWindowContextHelpId(HWND hwnd) { return (DWORD)(ULONG_PTR)GetPropA(hwnd, kHelpProp); }

namespace plat::user {
// the dialog class, registered with the controls
void register_dialog_class() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS | CS_SAVEBITS;
  wc.lpfnWndProc = DefDlgProcA;
  // Reserves the window bytes that hold the dialog procedure and message result, which DefDlgProcA
  // reads through the DWLP_ offsets.
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszClassName = "#32770";
  RegisterClassExA(&wc);
}
bool dialog_is(HWND h) { return is_dialog(h); }
}  // namespace plat::user
