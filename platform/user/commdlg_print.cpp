// The print and page-setup dialogs, drawn by the layer: the printer (CUPS destination or
// PDF), where the file goes, page range, copies, paper and orientation.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include <windows.h>

#include "plat/paths.h"
#include "plat/winuser_dlg.h"

namespace {

// Per-thread result of the last common dialog call. Both dialog entry points reset it to 0 first,
// so FALSE together with 0 means the user cancelled, while FALSE with a non-zero code means a
// failure.
thread_local DWORD g_cd_error = 0;

// Sizes are portrait, in tenths of a millimetre: A4 is 2100 by 2970, that is 210 by 297 mm.
// Landscape is made by swapping the two, not by a second entry.
struct PaperName {
  short id;
  const char* name;
  int w_mm10, h_mm10;
};
// The first entry doubles as the fallback: the paper combo selects index 0 for a size not listed
// here, and PageSetupDlgA starts its size lookup from it.
const PaperName kPapers[] = {{DMPAPER_A4, "A4", 2100, 2970},
                             {DMPAPER_A3, "A3", 2970, 4200},
                             {DMPAPER_A5, "A5", 1480, 2100},
                             {DMPAPER_B5, "B5 (JIS)", 1820, 2570},
                             {DMPAPER_LETTER, "Letter", 2159, 2794}};

// Builds a complete DEVMODE from nothing. dmFields must name each member that is meant to count,
// because readers such as read_devmode ignore a value whose bit is missing. A printer name too
// long for dmDeviceName is cut and still terminated.
DEVMODEA default_devmode(const std::string& printer) {
  DEVMODEA dm{};
  snprintf((char*)dm.dmDeviceName, sizeof dm.dmDeviceName, "%s", printer.c_str());
  dm.dmSpecVersion = 0x0401;
  dm.dmSize = sizeof dm;
  dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_COLLATE;
  dm.dmOrientation = DMORIENT_PORTRAIT;
  dm.dmPaperSize = DMPAPER_A4;
  dm.dmCopies = 1;
  dm.dmPrintQuality = 600;
  dm.dmYResolution = 600;
  dm.dmCollate = DMCOLLATE_TRUE;
  return dm;
}

// Starts from the defaults and takes over just paper, orientation, copies and quality, each one
// only if its dmFields bit is set and the value is plausible. Everything else in the caller's
// block is dropped, so a null or too short handle simply yields the defaults.
DEVMODEA read_devmode(HGLOBAL h, const std::string& printer) {
  DEVMODEA dm = default_devmode(printer);
  // The block must reach dmColor, the member right after dmPrintQuality, so that the four members
  // read below really lie inside it.
  if (h && GlobalSize(h) >= offsetof(DEVMODEA, dmColor)) {
    DEVMODEA in{};
    // The copy is bounded on both sides: a block with extra driver data is cut to the structure,
    // and a shorter one leaves the tail of the zeroed structure at 0.
    memcpy(&in, GlobalLock(h), std::min<size_t>(GlobalSize(h), sizeof in));
    GlobalUnlock(h);
    if ((in.dmFields & DM_PAPERSIZE) && in.dmPaperSize) dm.dmPaperSize = in.dmPaperSize;
    if ((in.dmFields & DM_ORIENTATION) && (in.dmOrientation == DMORIENT_PORTRAIT || in.dmOrientation == DMORIENT_LANDSCAPE))
      dm.dmOrientation = in.dmOrientation;
    if ((in.dmFields & DM_COPIES) && in.dmCopies > 0) dm.dmCopies = in.dmCopies;
    if ((in.dmFields & DM_PRINTQUALITY) && in.dmPrintQuality > 0) dm.dmPrintQuality = in.dmPrintQuality;
  }
  return dm;
}

// Writes a block into a handle, reusing it when it is large enough.
HGLOBAL store(HGLOBAL h, const void* data, size_t n) {
  // A block that is too small is freed and replaced, so the result can differ from h. Callers have
  // to keep the returned handle and forget the one they passed in.
  if (!h || GlobalSize(h) < n) {
    if (h) GlobalFree(h);
    h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n);
    if (!h) return nullptr;
  }
  memcpy(GlobalLock(h), data, n);
  GlobalUnlock(h);
  return h;
}

// Lays out a DEVNAMES header followed by three terminated strings, with offsets counted from the
// start of the block. For a device "P1" the driver is at 8, the device at 8 + 8 + 1 = 17, the
// output at 17 + 2 + 1 = 20, and the block is 25 bytes long.
HGLOBAL store_devnames(HGLOBAL h, const std::string& device) {
  std::string driver = "WINSPOOL", output = "PDF:";
  size_t n = sizeof(DEVNAMES) + driver.size() + device.size() + output.size() + 3;
  // The buffer is zero-filled, which supplies the three terminators: the copies below write the
  // characters alone, and the + 3 in the size reserves the gaps.
  std::string buf(n, '\0');
  DEVNAMES dn{};
  dn.wDriverOffset = sizeof(DEVNAMES);
  dn.wDeviceOffset = (WORD)(dn.wDriverOffset + driver.size() + 1);
  dn.wOutputOffset = (WORD)(dn.wDeviceOffset + device.size() + 1);
  dn.wDefault = DN_DEFAULTPRN;
  memcpy(&buf[0], &dn, sizeof dn);
  memcpy(&buf[dn.wDriverOffset], driver.c_str(), driver.size());
  memcpy(&buf[dn.wDeviceOffset], device.c_str(), device.size());
  memcpy(&buf[dn.wOutputOffset], output.c_str(), output.size());
  return store(h, buf.data(), n);
}

// Where jobs go, as the dialog says it.
std::string where_text() {
  std::string folder = plat::print_output_folder();
  if (folder.empty()) return "输出文件夹不可用";
  if (plat::print_has_cups()) return "PDF 文件保存到 " + folder + "，并交给打印机 " + plat::print_printer_name();
  return "没有打印机：PDF 文件保存到 " + folder;
}

bool folder_writable() {
  std::string folder = plat::print_output_folder();
  // The folder name has to go through to_host_path before access() can test it. An empty name
  // counts as not writable.
  return !folder.empty() && access(plat::to_host_path(folder).c_str(), W_OK) == 0;
}

// Carries the settings into the dialog and back. The caller owns it on its stack, the dialog holds
// a plain pointer to it, and print_proc writes to it only when OK passes its checks, so a
// cancelled dialog leaves it as it was.
struct DlgState {
  bool setup_only;   // print setup or page setup: no range or copies
  DWORD flags;
  WORD from, to, min, max, copies;
  DEVMODEA dm;
  std::string printer;
};

std::vector<uint8_t> print_template(bool setup_only, const char* caption) {
  plat::DialogTemplate t(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 244, 150, caption, 9, "宋体");
  t.add("Static", "打印机:", 0xFFFF, WS_CHILD | WS_VISIBLE, 10, 10, 40, 10);
  t.add("Static", "", ZY_PD_PRINTER, WS_CHILD | WS_VISIBLE, 52, 10, 182, 10);
  t.add("Static", "", ZY_PD_WHERE, WS_CHILD | WS_VISIBLE, 10, 24, 224, 20);
  if (!setup_only) {
    t.add("Button", "打印范围", 0xFFFF, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 10, 48, 138, 56);
    // WS_GROUP here opens the group of the two range buttons. The second one has no WS_TABSTOP of
    // its own, since BM_SETCHECK moves that style to whichever radio button is checked.
    t.add("Button", "全部(&A)", ZY_PD_ALL, WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 18, 62,
          60, 10);
    t.add("Button", "页码(&G)", ZY_PD_RANGE, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 18, 80, 44, 10);
    // WS_GROUP on this edit box closes the radio group before it. Without it the button's search
    // for group members would run on through the following controls.
    t.add("Edit", "", ZY_PD_FROM, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_GROUP | ES_NUMBER, 64, 79, 28, 12);
    t.add("Static", "到", 0xFFFF, WS_CHILD | WS_VISIBLE, 96, 81, 10, 10);
    t.add("Edit", "", ZY_PD_TO, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_NUMBER, 110, 79, 28, 12);
    t.add("Static", "份数:", 0xFFFF, WS_CHILD | WS_VISIBLE, 158, 52, 30, 10);
    t.add("Edit", "", ZY_PD_COPIES, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_NUMBER, 192, 50, 40, 12);
  }
  t.add("Static", "纸张:", 0xFFFF, WS_CHILD | WS_VISIBLE, 158, 68, 30, 10);
  // The height of 80 covers the field and the dropped list together: the combo box shrinks itself
  // to its field and keeps the remainder as the list height.
  t.add("ComboBox", "", ZY_PD_PAPER, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 158, 80, 76,
        80);
  t.add("Button", "纵向", ZY_PD_PORTRAIT, WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 158, 98,
        36, 10);
  t.add("Button", "横向", ZY_PD_LANDSCAPE, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 198, 98, 36, 10);
  t.add("Button", "确定", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 124, 128, 52, 14);
  t.add("Button", "取消", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 182, 128, 52, 14);
  return t.bytes();
}

// Reads an unsigned number, with *ok false when the field is empty or not a number. A value above
// INT_MAX turns negative in the cast, and callers reject it through their lower bound or through
// the from > to test.
int get_number(HWND dlg, int id, bool* ok) {
  BOOL tr = FALSE;
  UINT v = GetDlgItemInt(dlg, id, &tr, FALSE);
  *ok = tr != FALSE;
  return (int)v;
}

// Fills the controls from the DlgState on WM_INITDIALOG and writes them back on OK. Returning TRUE
// from the OK branch without EndDialog keeps the dialog open, which is how each failed check lets
// the user correct the input.
INT_PTR CALLBACK print_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // This is null until WM_INITDIALOG stores the pointer, and commands can arrive before that,
  // hence the test under WM_COMMAND.
  auto* s = (DlgState*)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (msg) {
    case WM_INITDIALOG: {
      s = (DlgState*)lp;
      SetWindowLongPtrA(dlg, DWLP_USER, (LONG_PTR)s);
      SetDlgItemTextA(dlg, ZY_PD_PRINTER, s->printer.c_str());
      SetDlgItemTextA(dlg, ZY_PD_WHERE, where_text().c_str());
      HWND combo = GetDlgItem(dlg, ZY_PD_PAPER);
      for (auto& p : kPapers) {
        int i = (int)SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)p.name);
        // The paper id travels as item data, so the OK branch can read it from the selected row
        // without relying on the order of kPapers.
        SendMessageA(combo, CB_SETITEMDATA, i, p.id);
        if (p.id == s->dm.dmPaperSize) SendMessageA(combo, CB_SETCURSEL, i, 0);
      }
      // A paper size that is not in the list leaves nothing selected, so the first row is chosen.
      // Pressing OK then replaces the caller's size with A4.
      if (SendMessageA(combo, CB_GETCURSEL, 0, 0) < 0) SendMessageA(combo, CB_SETCURSEL, 0, 0);
      CheckRadioButton(dlg, ZY_PD_PORTRAIT, ZY_PD_LANDSCAPE,
                       s->dm.dmOrientation == DMORIENT_LANDSCAPE ? ZY_PD_LANDSCAPE : ZY_PD_PORTRAIT);
      if (!s->setup_only) {
        // PD_NOPAGENUMS wins over PD_PAGENUMS: a caller that forbids ranges gets "all" checked
        // even if it also asked for a range.
        bool range = (s->flags & PD_PAGENUMS) && !(s->flags & PD_NOPAGENUMS);
        CheckRadioButton(dlg, ZY_PD_ALL, ZY_PD_RANGE, range ? ZY_PD_RANGE : ZY_PD_ALL);
        SetDlgItemInt(dlg, ZY_PD_FROM, s->from, FALSE);
        SetDlgItemInt(dlg, ZY_PD_TO, s->to, FALSE);
        SetDlgItemInt(dlg, ZY_PD_COPIES, s->copies, FALSE);
        if (s->flags & PD_NOPAGENUMS)
          for (int id : {ZY_PD_RANGE, ZY_PD_FROM, ZY_PD_TO}) EnableWindow(GetDlgItem(dlg, id), FALSE);
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (!s) return FALSE;
      if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      if (LOWORD(wp) == IDOK) {
        // Edits go to a copy, and *s is assigned once at the end, so a check that fails halfway
        // leaves the earlier settings whole.
        DlgState v = *s;
        if (!s->setup_only) {
          bool ok;
          int copies = get_number(dlg, ZY_PD_COPIES, &ok);
          if (!ok || copies < 1 || copies > 999) {
            MessageBoxA(dlg, "份数应在 1 到 999 之间。", "打印", MB_OK | MB_ICONEXCLAMATION);
            return TRUE;
          }
          v.copies = (WORD)copies;
          // With both bits cleared the result means all pages. PD_PAGENUMS comes back below only
          // when the range button is checked and its numbers hold.
          v.flags &= ~(DWORD)(PD_PAGENUMS | PD_SELECTION);
          if (IsDlgButtonChecked(dlg, ZY_PD_RANGE) == BST_CHECKED) {
            bool ok_from, ok_to;
            int from = get_number(dlg, ZY_PD_FROM, &ok_from), to = get_number(dlg, ZY_PD_TO, &ok_to);
            // Together these tests give min <= from <= to <= max. With limits 1 to 10, the input 3
            // to 12 fails on max and 5 to 2 fails on from > to.
            if (!ok_from || !ok_to || from < s->min || to > s->max || from > to) {
              char text[96];
              snprintf(text, sizeof text, "页码应在 %u 到 %u 之间。", s->min, s->max);
              MessageBoxA(dlg, text, "打印", MB_OK | MB_ICONEXCLAMATION);
              return TRUE;
            }
            v.flags |= PD_PAGENUMS;
            v.from = (WORD)from;
            v.to = (WORD)to;
          }
          if (!folder_writable()) {
            std::string text = "无法写入输出文件夹：" + plat::print_output_folder();
            MessageBoxA(dlg, text.c_str(), "打印", MB_OK | MB_ICONEXCLAMATION);
            return TRUE;
          }
        }
        HWND combo = GetDlgItem(dlg, ZY_PD_PAPER);
        int sel = (int)SendMessageA(combo, CB_GETCURSEL, 0, 0);
        if (sel >= 0) v.dm.dmPaperSize = (short)SendMessageA(combo, CB_GETITEMDATA, sel, 0);
        v.dm.dmOrientation =
            IsDlgButtonChecked(dlg, ZY_PD_LANDSCAPE) == BST_CHECKED ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        v.dm.dmCopies = (short)v.copies;
        *s = v;
        EndDialog(dlg, IDOK);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

// Runs the dialog; IDOK, IDCANCEL or -1.
INT_PTR run_dialog(HWND owner, DlgState* s, const char* caption) {
  // The template bytes must live until the dialog ends. The call is modal, so this local buffer
  // and the caller's DlgState both outlast it.
  auto bytes = print_template(s->setup_only, caption);
  return DialogBoxIndirectParamA(nullptr, (LPCDLGTEMPLATE)bytes.data(), owner, print_proc, (LPARAM)s);
}

}  // namespace

DWORD WINAPI CommDlgExtendedError() { return g_cd_error; }
namespace plat::user {
void set_commdlg_error(DWORD e) { g_cd_error = e; }
}  // namespace plat::user

// Validates the structure, gathers the settings in a DlgState, runs the dialog unless
// PD_RETURNDEFAULT is set, then writes back the pages, the two handles and, on request, a device
// context. A cancel returns before any of the caller's fields are changed.
BOOL WINAPI PrintDlgA(LPPRINTDLGA pd) {
  g_cd_error = 0;
  if (!pd) {
    g_cd_error = CDERR_INITIALIZATION;
    return FALSE;
  }
  if (pd->lStructSize != sizeof(PRINTDLGA)) {
    g_cd_error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  std::string printer = plat::print_printer_name();
  DlgState s{};
  s.setup_only = (pd->Flags & PD_PRINTSETUP) != 0;
  s.flags = pd->Flags;
  // The order of these four lines matters: each uses the limits fixed above it, and std::clamp
  // needs low <= high. Limits of 0 and 0 become 1 and 1. With limits 1 to 10, a request of 0 to
  // 65535 becomes 1 to 10.
  s.min = pd->nMinPage ? pd->nMinPage : 1;
  s.max = std::max(s.min, pd->nMaxPage);
  s.from = std::clamp(pd->nFromPage, s.min, s.max);
  s.to = std::clamp(pd->nToPage, s.from, s.max);
  s.dm = read_devmode(pd->hDevMode, printer);
  // A count of 0, or one above 32767 that turns negative as a short, becomes 1.
  s.copies = (WORD)std::max<short>(1, (pd->Flags & PD_USEDEVMODECOPIES) ? s.dm.dmCopies : (short)pd->nCopies);
  s.printer = printer;
  // Defaults are returned without a dialog, and both handles must be null on entry. The page and
  // copy fields are not touched on this path.
  if (pd->Flags & PD_RETURNDEFAULT) {
    if (pd->hDevMode || pd->hDevNames) {
      g_cd_error = PDERR_RETDEFFAILURE;
      return FALSE;
    }
  } else {
    INT_PTR r = run_dialog(pd->hwndOwner, &s, s.setup_only ? "打印设置" : "打印");
    if (r == -1) {
      g_cd_error = CDERR_DIALOGFAILURE;
      return FALSE;
    }
    if (r != IDOK) return FALSE;  // cancel: no error
    pd->Flags = s.flags;
    pd->nFromPage = s.from;
    pd->nToPage = s.to;
    // With PD_USEDEVMODECOPIES the count is carried by dmCopies in the DEVMODE, so nCopies is
    // reported as 1.
    pd->nCopies = (pd->Flags & PD_USEDEVMODECOPIES) ? 1 : s.copies;
  }
  HGLOBAL dm = store(pd->hDevMode, &s.dm, sizeof s.dm);
  HGLOBAL dn = store_devnames(pd->hDevNames, printer);
  if (!dm || !dn) {
    g_cd_error = CDERR_MEMALLOCFAILURE;
    return FALSE;
  }
  pd->hDevMode = dm;
  pd->hDevNames = dn;
  if (pd->Flags & (PD_RETURNDC | PD_RETURNIC)) {
    HDC dc = CreateDCA("WINSPOOL", printer.c_str(), nullptr, &s.dm);
    if (!dc) {
      g_cd_error = PDERR_CREATEICFAILURE;
      return FALSE;
    }
    if (pd->hDC) DeleteDC(pd->hDC);
    pd->hDC = dc;
  }
  return TRUE;
}
BOOL WINAPI PrintDlg(LPPRINTDLGA pd) { return PrintDlgA(pd); }

// Shares the dialog with PrintDlgA in its setup_only form, then turns the chosen paper and
// orientation into a paper size and margins in the caller's unit.
BOOL WINAPI PageSetupDlgA(LPPAGESETUPDLGA psd) {
  g_cd_error = 0;
  if (!psd) {
    g_cd_error = CDERR_INITIALIZATION;
    return FALSE;
  }
  if (psd->lStructSize != sizeof(PAGESETUPDLGA)) {
    g_cd_error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  std::string printer = plat::print_printer_name();
  DlgState s{};
  s.setup_only = true;
  s.dm = read_devmode(psd->hDevMode, printer);
  s.printer = printer;
  if (psd->Flags & PSD_RETURNDEFAULT) {
    if (psd->hDevMode || psd->hDevNames) {
      g_cd_error = PDERR_RETDEFFAILURE;
      return FALSE;
    }
  } else {
    INT_PTR r = run_dialog(psd->hwndOwner, &s, "页面设置");
    if (r == -1) {
      g_cd_error = CDERR_DIALOGFAILURE;
      return FALSE;
    }
    if (r != IDOK) return FALSE;
  }
  psd->hDevMode = store(psd->hDevMode, &s.dm, sizeof s.dm);
  psd->hDevNames = store_devnames(psd->hDevNames, printer);
  const PaperName* p = &kPapers[0];
  for (auto& k : kPapers)
    if (k.id == s.dm.dmPaperSize) p = &k;
  // tenths of a millimetre to the caller's unit
  bool inches = (psd->Flags & PSD_INTHOUSANDTHSOFINCHES) != 0;
  // Division truncates. A4's width of 2100 becomes 8267 thousandths of an inch, or 21000
  // hundredths of a millimetre when the inch flag is not set.
  auto unit = [&](int mm10) { return inches ? (LONG)(mm10 * 1000 / 254) : (LONG)(mm10 * 10); };
  int w = p->w_mm10, h = p->h_mm10;
  // The table is portrait, so landscape A4 is reported as 2970 by 2100 before the unit conversion.
  if (s.dm.dmOrientation == DMORIENT_LANDSCAPE) std::swap(w, h);
  psd->ptPaperSize = {unit(w), unit(h)};
  LONG min_margin = unit(42);  // a sixth of an inch, the printer's unprintable edge
  psd->rtMinMargin = {min_margin, min_margin, min_margin, min_margin};
  // Margins given with PSD_MARGINS stay as the caller set them. Otherwise each side gets 25 mm,
  // which is 2500 in metric units or 984 in thousandths of an inch.
  if (!(psd->Flags & PSD_MARGINS)) {
    LONG m = unit(250);
    psd->rtMargin = {m, m, m, m};
  }
  return TRUE;
}
BOOL WINAPI PageSetupDlg(LPPAGESETUPDLGA psd) { return PageSetupDlgA(psd); }
