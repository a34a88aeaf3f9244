// Dialogs, resources, message boxes and the basic standard controls (button, static,
// edit). Included at the end of winuser.h.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "wintypes.h"

// ---- Resource types ----------------------------------------------------------------
#define RT_CURSOR MAKEINTRESOURCEA(1)
// These ids are small integers placed in a string pointer by MAKEINTRESOURCEA, so code that takes
// a type must tell an id from real text before it reads through the pointer.
#define RT_BITMAP MAKEINTRESOURCEA(2)
#define RT_ICON MAKEINTRESOURCEA(3)
#define RT_MENU MAKEINTRESOURCEA(4)
#define RT_DIALOG MAKEINTRESOURCEA(5)
#define RT_STRING MAKEINTRESOURCEA(6)
#define RT_RCDATA MAKEINTRESOURCEA(10)
// A group resource is the directory of one icon or cursor, and the images it lists are separate
// RT_ICON or RT_CURSOR resources. Each group id is the image id plus 11: 1 gives 12, 3 gives 14.
#define RT_GROUP_CURSOR MAKEINTRESOURCEA(12)
#define RT_GROUP_ICON MAKEINTRESOURCEA(14)

// Reading a resource takes three steps: this handle goes to LoadResource, whose result goes to
// LockResource for the bytes. SizeofResource wants the HRSRC from this first step, not the loaded
// handle, so keep it until the size is known.
HRSRC FindResourceA(HMODULE mod, LPCSTR name, LPCSTR type);
HRSRC FindResource(HMODULE mod, LPCSTR name, LPCSTR type);
HGLOBAL LoadResource(HMODULE mod, HRSRC res);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE mod, HRSRC res);
BOOL FreeResource(HGLOBAL data);
int LoadStringA(HINSTANCE inst, UINT id, LPSTR buf, int max);
int LoadString(HINSTANCE inst, UINT id, LPSTR buf, int max);
HICON LoadIconA(HINSTANCE inst, LPCSTR name);
HICON LoadIcon(HINSTANCE inst, LPCSTR name);

namespace plat {
// Registers a resource of a module (null: the main program). Names and types are
// MAKEINTRESOURCE ids or strings (compared without case). Replaces an earlier one.
void resource_add(HMODULE mod, LPCSTR type, LPCSTR name, std::vector<uint8_t> bytes);
// A string table entry (GBK text).
void resource_add_string(HMODULE mod, UINT id, const std::string& text);
// A filter the modal dialog loop consults for each message before IsDialogMessage (a
// framework's PreTranslateMessage). It answers 1 when it handled the message, 0 to have
// it translated and dispatched as it stands, -1 to leave it to IsDialogMessage.
using ModalMessageFilter = int (*)(HWND dlg, MSG* msg);
// The filter is a plain function pointer with no context argument, so a capturing lambda does not
// fit. Any state it needs has to be reached through the dialog handle or from static data.
void set_modal_message_filter(ModalMessageFilter filter);
// Makes a template's control given by class id (its class text "{xxxxxxxx-...}"): the control's
// window, or null, which fails the dialog as an unknown class does. Set by the framework's
// control container; null: such controls are unknown classes.
using DialogControlFactory = HWND (*)(const char* clsid, HWND dlg, const RECT& rect, UINT id, DWORD style,
                                      const char* text);
void set_dialog_control_factory(DialogControlFactory factory);
// The module that holds an address of this program (for the embedded resources).
HMODULE resource_module_for(const void* addr);
// Called by the code the zy_resources() build step generates.
struct EmbeddedResource {
  // An integer id is spelled as # and its decimal number, which lets a table of plain strings
  // carry both kinds: MAKEINTRESOURCEA(2) becomes "#2".
  const char* type;  // "PNG", "#2" for RT_BITMAP ...
  const char* name;  // "LOGO", "#101" ...
  const unsigned char* data;
  // The length must be carried separately because binary data may contain zero bytes and has no
  // terminator.
  size_t size;
};
// The list arrives as a bare pointer, so n must be the number of entries, not a size in bytes.
void resource_register_embedded(const void* module_addr, const EmbeddedResource* list, size_t n);

// Builds a dialog template in the binary form DialogBoxIndirectParam reads
// (DLGTEMPLATE + DLGITEMTEMPLATE, UTF-16 strings, DS_SETFONT). Texts are GBK.
class DialogTemplate {
 public:
  DialogTemplate(DWORD style, DWORD exstyle, short x, short y, short cx, short cy, const std::string& caption,
                 WORD font_points = 9, const std::string& font_face = "宋体");
  // class: a name ("Button", "WndEdit") or an atom 0x0080..0x0085 as MAKEINTRESOURCE
  DialogTemplate& add(LPCSTR cls, const std::string& text, WORD id, DWORD style, short x, short y, short cx,
                      short cy, DWORD exstyle = 0);
  // Writes the extended layout (DLGTEMPLATEEX / DLGITEMTEMPLATEEX) with a help id and
  // the font's weight, italic flag and character set.
  DialogTemplate& extended(DWORD help_id, WORD weight = 400, BYTE italic = 0, BYTE charset = 1);
  // The help id of the last added item (extended layout only).
  DialogTemplate& item_help(DWORD help_id);
  // The menu bar: a menu resource id of the dialog's module.
  DialogTemplate& menu(WORD id) {
    // Zero is also the starting value, so menu(0) leaves the same state as never calling this.
    menu_id_ = id;
    return *this;
  }
  // The result owns the memory, so the vector must outlive the call that is given a DLGTEMPLATE
  // pointer into it. In the standard layout each item starts on a four-byte boundary: one that
  // ends at offset 54 is followed by two bytes of padding, and the next starts at 56.
  std::vector<uint8_t> bytes() const;

 private:
  WORD menu_id_ = 0;
  struct Item {
    // A class is given either by this name or by the atom below. The accepted atoms run from
    // 0x0080 to 0x0085, so an atom of zero is free to mean that the name counts.
    std::string cls;
    WORD atom = 0;
    std::string text;
    // The id, styles and geometry have no default, so whoever creates an Item must set them all
    // before it is written out.
    WORD id;
    DWORD style, exstyle;
    short x, y, cx, cy;
    DWORD help = 0;
  };
  // Selects the extended layout. The plain structures have no field for a help id, and the plain
  // font data holds just a size and a face, so the help, weight, italic and character set members
  // matter only when this is true.
  bool ex_ = false;
  DWORD help_ = 0;
  WORD weight_ = 400;
  BYTE italic_ = 0, charset_ = 1;
  DWORD style_, exstyle_;
  short x_, y_, cx_, cy_;
  std::string caption_, face_;
  WORD points_;
  // Kept in the order of the add() calls, because the order of items in a template sets the tab
  // order of the dialog. item_help() refers to the last entry, so it needs an add() before it.
  std::vector<Item> items_;
};
}  // namespace plat

// ---- Dialog templates ----------------------------------------------------------------
#pragma pack(push, 2)
typedef struct {
  // Two-byte packing keeps this header at 18 bytes (4 + 4 + 2 + 8). With normal alignment it would
  // grow to 20, and the menu, class and caption that follow it directly would be read from the
  // wrong place.
  DWORD style;
  DWORD dwExtendedStyle;
  // The number of item records after the header. A reader has nothing else to tell it where the
  // list ends, so it must match the items written.
  WORD cdit;
  short x, y, cx, cy;
} DLGTEMPLATE, *LPDLGTEMPLATEA, *LPDLGTEMPLATE;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEA;
typedef const DLGTEMPLATE* LPCDLGTEMPLATE;
typedef struct {
  DWORD style;
  DWORD dwExtendedStyle;
  short x, y, cx, cy;
  WORD id;
} DLGITEMTEMPLATE, *LPDLGITEMTEMPLATE;
#pragma pack(pop)

#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
// Announces that a point size and a face name follow the caption. Without this bit those fields
// are absent, and reading them anyway would take item data for a font.
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L
#define DS_SETFOREGROUND 0x200L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
// Two bits, 0x40 + 0x08 = 0x48. A test has to compare the masked value with the whole constant,
// since a nonzero result also comes from DS_SETFONT alone.
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#define IDTRYAGAIN 10
#define IDCONTINUE 11
// For controls that are not looked up by id. The plain template stores ids in a WORD, so -1
// becomes 0xFFFF, and many controls may share it.
#define IDC_STATIC (-1)

#define DWL_MSGRESULT 0
#define DWLP_MSGRESULT 0
// Byte offsets into the window's extra data, 8 apart so that each slot holds a 64-bit pointer. The
// last slot ends at 24, inside the DLGWINDOWEXTRA bytes that a private dialog class must reserve.
#define DWLP_DLGPROC 8
#define DWLP_USER 16
#define DLGWINDOWEXTRA 48
#define WC_DIALOG MAKEINTRESOURCEA(0x8002)

// These occupy the start of the WM_USER range, so a dialog's own private messages must use higher
// numbers or they will be taken for these.
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DM_REPOSITION (WM_USER + 2)
// Stands in the high word of the DM_GETDEFID answer, with the id in the low word: a default button
// IDOK gives 0x534B0001. It tells a real id from the zero that means no default button.
#define DC_HASDEFID 0x534B

#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
// The same bit as DLGC_WANTALLKEYS. A control that wants only certain keys looks at the message
// passed with WM_GETDLGCODE and sets the bit for those alone.
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// Creates a modeless dialog and returns at once. The caller's message loop must pass messages to
// IsDialogMessage for keyboard navigation, and the dialog is closed with DestroyWindow, not
// EndDialog.
HWND CreateDialogParamA(HINSTANCE inst, LPCSTR tmpl, HWND parent, DLGPROC proc, LPARAM init);
HWND CreateDialogParam(HINSTANCE inst, LPCSTR tmpl, HWND parent, DLGPROC proc, LPARAM init);
HWND CreateDialogIndirectParamA(HINSTANCE inst, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc, LPARAM init);
HWND CreateDialogIndirectParam(HINSTANCE inst, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc, LPARAM init);
// Runs its own message loop and returns the value given to EndDialog. Creation failure is reported
// as -1, so a dialog should not use that as a normal result.
INT_PTR DialogBoxParamA(HINSTANCE inst, LPCSTR tmpl, HWND parent, DLGPROC proc, LPARAM init);
INT_PTR DialogBoxParam(HINSTANCE inst, LPCSTR tmpl, HWND parent, DLGPROC proc, LPARAM init);
INT_PTR DialogBoxIndirectParamA(HINSTANCE inst, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc, LPARAM init);
INT_PTR DialogBoxIndirectParam(HINSTANCE inst, LPCDLGTEMPLATE tmpl, HWND parent, DLGPROC proc, LPARAM init);
// Passes 0 as the init value, so WM_INITDIALOG receives a zero lParam. Call the Param form when
// the dialog needs data at start.
inline HWND CreateDialog(HINSTANCE inst, LPCSTR tmpl, HWND parent, DLGPROC proc) {
  return CreateDialogParamA(inst, tmpl, parent, proc, 0);
}
inline INT_PTR DialogBox(HINSTANCE inst, LPCSTR tmpl, HWND parent, DLGPROC proc) {
  return DialogBoxParamA(inst, tmpl, parent, proc, 0);
}
// Only marks the modal loop to finish. The dialog procedure keeps running after the call, and the
// window goes away once control is back in the loop.
BOOL EndDialog(HWND dlg, INT_PTR result);
// For window procedures of private dialog classes. A DLGPROC must return FALSE instead of calling
// this, because this function calls the DLGPROC and the two would recurse.
LRESULT DefDlgProcA(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);
LRESULT DefDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);
LONG GetDialogBaseUnits();
// Converts dialog units to pixels in place, using the dialog's own font: x times the base width
// over 4, y times the base height over 8. With a base of 8 by 16, a width of 50 becomes 100.
BOOL MapDialogRect(HWND dlg, LPRECT rc);
// A nonzero result means the message has been handled, and translating or dispatching it again
// would process it twice.
BOOL IsDialogMessageA(HWND dlg, LPMSG msg);
BOOL IsDialogMessage(HWND dlg, LPMSG msg);
BOOL SetDlgItemTextA(HWND dlg, int id, LPCSTR text);
BOOL SetDlgItemText(HWND dlg, int id, LPCSTR text);
UINT GetDlgItemTextA(HWND dlg, int id, LPSTR buf, int max);
UINT GetDlgItemText(HWND dlg, int id, LPSTR buf, int max);
BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL is_signed);
// A result of 0 may be the number zero or a failed conversion, and only the ok flag tells them
// apart.
UINT GetDlgItemInt(HWND dlg, int id, BOOL* ok, BOOL is_signed);
LRESULT SendDlgItemMessageA(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp);
LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp);
BOOL CheckDlgButton(HWND dlg, int id, UINT check);
UINT IsDlgButtonChecked(HWND dlg, int id);
// Clears the buttons with ids from first to last and then checks the one given, so a group's ids
// must be consecutive and hold no unrelated button.
BOOL CheckRadioButton(HWND dlg, int first, int last, int check);
HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous);
BOOL SetWindowContextHelpId(HWND hwnd, DWORD id);
DWORD GetWindowContextHelpId(HWND hwnd);
HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous);

// ---- Message boxes -------------------------------------------------------------------
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_CANCELTRYCONTINUE 0x00000006L
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFBUTTON4 0x00000300L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_HELP 0x00004000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L
// The type argument packs separate numbers into hex digits, so mask before comparing. MB_YESNO |
// MB_ICONQUESTION | MB_DEFBUTTON2 is 0x124, which the three masks split into 0x4, 0x20 and 0x100.
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONMASK 0x000000F0L
#define MB_DEFMASK 0x00000F00L

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
int MessageBoxExA(HWND owner, LPCSTR text, LPCSTR caption, UINT type, WORD lang);
namespace plat {
// A message box whose buttons carry the given texts (GBK) in place of the standard ones
// (index by position: texts[0] labels the first button of the MB_ type).
int message_box_texts(HWND owner, LPCSTR text, LPCSTR caption, UINT type, const std::vector<std::string>& texts);
}  // namespace plat

// ---- Buttons -------------------------------------------------------------------------
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_3STATE 0x00000005L
#define BS_AUTO3STATE 0x00000006L
#define BS_GROUPBOX 0x00000007L
#define BS_USERBUTTON 0x00000008L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_PUSHBOX 0x0000000AL
#define BS_OWNERDRAW 0x0000000BL
// The button kinds are numbers, not flags. BS_AUTOCHECKBOX is 3 and so contains the bit of
// BS_DEFPUSHBUTTON, which makes masking and comparing the only correct test.
#define BS_TYPEMASK 0x0000000FL
#define BS_LEFTTEXT 0x00000020L
#define BS_TEXT 0x00000000L
#define BS_ICON 0x00000040L
#define BS_BITMAP 0x00000080L
#define BS_LEFT 0x00000100L
#define BS_RIGHT 0x00000200L
#define BS_CENTER 0x00000300L
#define BS_TOP 0x00000400L
#define BS_BOTTOM 0x00000800L
#define BS_VCENTER 0x00000C00L
#define BS_PUSHLIKE 0x00001000L
#define BS_MULTILINE 0x00002000L
#define BS_NOTIFY 0x00004000L
#define BS_FLAT 0x00008000L

#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BM_GETIMAGE 0x00F6
#define BM_SETIMAGE 0x00F7
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
// The check state takes the low two bits as a number, and this bit and BST_FOCUS are added to it
// in BM_GETSTATE: a checked button held down gives 0x0005.
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008

// Sent in the high word of WM_COMMAND's wParam. Menu commands have zero there too, so a null
// lParam is what marks a menu.
#define BN_CLICKED 0
#define BN_PAINT 1
#define BN_HILITE 2
#define BN_UNHILITE 3
#define BN_DISABLE 4
#define BN_DOUBLECLICKED 5
#define BN_PUSHED BN_HILITE
#define BN_UNPUSHED BN_UNHILITE
#define BN_DBLCLK BN_DOUBLECLICKED
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7

// Owner draw
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5
#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010
#define ODS_DEFAULT 0x0020
#define ODS_COMBOBOXEDIT 0x1000
#define ODS_HOTLIGHT 0x0040
#define ODS_INACTIVE 0x0080
#define ODS_NOACCEL 0x0100
#define ODS_NOFOCUSRECT 0x0200
typedef struct tagDRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  // An empty list box that gets the focus sends -1 here, so check for it before using the value as
  // an index.
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  // Lent for the duration of the message. Objects selected into it must be put back before
  // returning.
  HDC hDC;
  RECT rcItem;
  ULONG_PTR itemData;
} DRAWITEMSTRUCT, *LPDRAWITEMSTRUCT, *PDRAWITEMSTRUCT;
typedef struct tagMEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  // Filled in by the owner in answer to WM_MEASUREITEM, unlike the drawing structure, which the
  // owner only reads.
  UINT itemHeight;
  ULONG_PTR itemData;
} MEASUREITEMSTRUCT, *LPMEASUREITEMSTRUCT, *PMEASUREITEMSTRUCT;

// ---- Statics -------------------------------------------------------------------------
#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_ICON 0x00000003L
#define SS_BLACKRECT 0x00000004L
#define SS_GRAYRECT 0x00000005L
#define SS_WHITERECT 0x00000006L
#define SS_BLACKFRAME 0x00000007L
#define SS_GRAYFRAME 0x00000008L
#define SS_WHITEFRAME 0x00000009L
#define SS_SIMPLE 0x0000000BL
#define SS_LEFTNOWORDWRAP 0x0000000CL
#define SS_OWNERDRAW 0x0000000DL
#define SS_BITMAP 0x0000000EL
#define SS_ETCHEDHORZ 0x00000010L
#define SS_ETCHEDVERT 0x00000011L
#define SS_ETCHEDFRAME 0x00000012L
// Five bits wide because the etched kinds start at 0x10. SS_ETCHEDFRAME is 0x12 and would pass a
// bit test for SS_RIGHT, so compare the masked value.
#define SS_TYPEMASK 0x0000001FL
#define SS_NOPREFIX 0x00000080L
#define SS_NOTIFY 0x00000100L
#define SS_CENTERIMAGE 0x00000200L
#define SS_SUNKEN 0x00001000L
#define STM_SETICON 0x0170
#define STM_GETICON 0x0171
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173
#define STN_CLICKED 0
#define STN_DBLCLK 1
#define STN_ENABLE 2
#define STN_DISABLE 3
#define IMAGE_BITMAP_STM 0

// ---- Edits ---------------------------------------------------------------------------
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_OEMCONVERT 0x0400L
#define ES_READONLY 0x0800L
#define ES_WANTRETURN 0x1000L
#define ES_NUMBER 0x2000L

#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_GETRECT 0x00B2
#define EM_SETRECT 0x00B3
#define EM_SCROLL 0x00B5
#define EM_LINESCROLL 0x00B6
#define EM_SCROLLCARET 0x00B7
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_GETLINECOUNT 0x00BA
#define EM_LINEINDEX 0x00BB
#define EM_LINELENGTH 0x00C1
#define EM_REPLACESEL 0x00C2
// The first WORD of the buffer must hold its size before the call, and the copied line gets no
// terminator, so the returned length is needed to end it.
#define EM_GETLINE 0x00C4
#define EM_LIMITTEXT 0x00C5
#define EM_CANUNDO 0x00C6
#define EM_UNDO 0x00C7
#define EM_LINEFROMCHAR 0x00C9
#define EM_EMPTYUNDOBUFFER 0x00CD
#define EM_SETPASSWORDCHAR 0x00CC
#define EM_GETFIRSTVISIBLELINE 0x00CE
#define EM_SETREADONLY 0x00CF
#define EM_GETPASSWORDCHAR 0x00D2
#define EM_SETMARGINS 0x00D3
#define EM_GETMARGINS 0x00D4
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_GETLIMITTEXT 0x00D5
#define EM_POSFROMCHAR 0x00D6
#define EM_CHARFROMPOS 0x00D7
#define ECM_FIRST 0x1500
#define EM_SHOWBALLOONTIP (ECM_FIRST + 3)
#define EM_HIDEBALLOONTIP (ECM_FIRST + 4)
// Chooses which halves of EM_SETMARGINS' lParam apply, left in the low word and right in the high
// word: margins of 4 and 6 make 0x00060004.
#define EC_LEFTMARGIN 0x0001
#define EC_RIGHTMARGIN 0x0002
#define EC_USEFONTINFO 0xffff

#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
// Comes before the changed text is drawn, while EN_CHANGE comes after it.
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501
#define EN_HSCROLL 0x0601
#define EN_VSCROLL 0x0602

typedef struct _tagEDITBALLOONTIP {
  // Must be set to the structure's size before sending. The texts are UTF-16 even though the
  // functions around here take narrow strings.
  DWORD cbStruct;
  LPCWSTR pszTitle;
  LPCWSTR pszText;
  INT ttiIcon;
} EDITBALLOONTIP, *PEDITBALLOONTIP;

#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304

#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDI_HAND MAKEINTRESOURCEA(32513)
#define IDI_QUESTION MAKEINTRESOURCEA(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEA(32515)
#define IDI_ASTERISK MAKEINTRESOURCEA(32516)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

#include "plat/winuser_lists.h"
#include "plat/winuser_menu.h"
