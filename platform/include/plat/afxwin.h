// MFC's window framework: CCmdTarget and message maps, CWnd, CWinThread, CWinApp,
// module state, and the window DCs CPaintDC/CClientDC/CWindowDC.
// Message maps: each entry holds a small function that cracks the message and calls the
// handler of the class named in BEGIN_MESSAGE_MAP (the handlers keep MFC's signatures).
#pragma once
#include "afxbase.h"
#include "afxgdi.h"
#include "commdlg.h"
#include "winbase.h"
#include "shellapi.h"
#include "winuser.h"

#ifndef afx_msg
#define afx_msg
#endif
#define AFX_WNDCLASS_NAME "AfxWnd80sd"
// Offset that keeps a notification handed back to the control itself apart from the same message
// sent to its parent: WM_COMMAND (0x0111) becomes 0xBD11 and WM_NOTIFY (0x004E) becomes 0xBC4E.
// Standard messages below 0x0400 stay under 0xC000, the number the registered-message entries use.
#define WM_REFLECT_BASE 0xBC00
#define WM_IDLEUPDATECMDUI 0x0363
#define WM_KICKIDLE 0x036A
#define CN_COMMAND 0
// As a UINT this is 0xFFFFFFFF. A notification code taken from the high word of wParam is at most
// 0xFFFF, so a UI update can never be mistaken for a real WM_COMMAND notification. An int code of
// -1 converts to the same value.
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))
// Equal to CN_COMMAND, so ON_BN_CLICKED(id, f) and ON_COMMAND(id, f) build entries with the same
// message, code and id. Do not list both for one id in a map and expect them to be told apart.
#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_MAXTEXT 0x0501
// List box and combo box codes overlap (LBN_SELCHANGE and CBN_SELCHANGE are both 1). An entry
// records the code and the control id but not the kind of control, so the id is what keeps them
// apart.
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10
#define STN_CLICKED 0
#define STN_DBLCLK 1

class CCmdTarget;
class CWnd;
class CMenu;
class CCmdUI;
class CScrollBar;
class CWinThread;
class CWinApp;
class CPrintDialog;

// ---- message maps --------------------------------------------------------------------
struct AFX_MSGMAP_ENTRY;
// Returns FALSE when the handler declines (ON_NOTIFY_EX, ON_COMMAND_EX) and the search goes on.
typedef BOOL (*AFX_HANDLER)(CCmdTarget* target, WPARAM wp, LPARAM lp, LRESULT* result, const AFX_MSGMAP_ENTRY* e);
// One row of a message map. ZY_ENTRY and END_MESSAGE_MAP fill it by position, so the fields cannot
// be reordered or extended without changing both macros.
struct AFX_MSGMAP_ENTRY {
  UINT nMessage;    // WM_*, WM_COMMAND, WM_NOTIFY, WM_REFLECT_BASE + x, or 0xC000 for registered
  UINT nCode;       // notification code
  UINT nID;         // control id, or first of a range
  UINT nLastID;     // last of a range
  UINT_PTR nSig;    // registered messages: address of the UINT holding the id
  AFX_HANDLER pfn;  // null ends the table
};
// One class's link in the chain of maps. A search reads lpEntries up to the row with a null pfn,
// then moves to the base class through pfnGetBaseMap.
struct AFX_MSGMAP {
  // A function and not a pointer to data, because the base's tables are static locals of its
  // GetThisMessageMap and cannot be named from outside it.
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// Leaves the access level at protected, so members declared after this macro in a class are
// protected until another access specifier appears. The override makes it usable just in classes
// whose base already has a virtual GetMessageMap.
#define DECLARE_MESSAGE_MAP()                         \
 protected:                                           \
  static const AFX_MSGMAP* PASCAL GetThisMessageMap(); \
  virtual const AFX_MSGMAP* GetMessageMap() const override;

// Defines both map functions and leaves the second one open inside the entry array, so nothing but
// entry macros may stand between this and END_MESSAGE_MAP. The virtual GetMessageMap yields the
// map of the object's real class, while the static one names the map of a given class. ThisClass
// is what the entries cast to, and TheBaseClass is what END_MESSAGE_MAP links to. As the entries'
// functions are written inside a member function, they may call protected and private handlers.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                          \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }      \
  const AFX_MSGMAP* PASCAL theClass::GetThisMessageMap() {                              \
    typedef theClass ThisClass;                                                         \
    typedef baseClass TheBaseClass;                                                     \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
// Adds the terminating row, whose null pfn is the sole end mark since the table stores no length,
// and closes the function begun by BEGIN_MESSAGE_MAP. Without it the map neither compiles nor has
// an end.
#define END_MESSAGE_MAP()                                                       \
  {0, 0, 0, 0, 0, nullptr}                                                      \
  };                                                                            \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                           \
  }

// Builds one row, including its trailing comma, so entries follow one another without separators.
// The lambda captures nothing, which is what lets it convert to the plain function pointer
// AFX_HANDLER. The body is pasted in as is and must return a BOOL; commas in it must sit inside
// parentheses or they would split the macro's arguments. Handler names are pasted after _p->, so a
// map lists the bare method name (OnOk), not &CMyDlg::OnOk, and arguments that do not fit the
// method are compile errors.
#define ZY_ENTRY(msg, code, id, last, sig, body)                                                        \
  {(UINT)(msg), (UINT)(code), (UINT)(id), (UINT)(last), (UINT_PTR)(sig),                              \
   [](CCmdTarget* _t, WPARAM wParam, LPARAM lParam, LRESULT* _r, const AFX_MSGMAP_ENTRY* _e) -> BOOL { \
     ThisClass* _p = static_cast<ThisClass*>(_t);                                                        \
     (void)_p; (void)wParam; (void)lParam; (void)_r; (void)_e;                                             \
     body                                                                                                \
   }},
// Reads both halves as signed 16-bit values, because coordinates go negative on monitors left of
// or above the primary one, or while the mouse is captured. For example, lParam 0x0010FFFB gives
// (-5, 16); plain LOWORD would give 65531.
#define ZY_PT(lp) CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp))

// generic
#define ON_MESSAGE(message, memberFxn) ZY_ENTRY(message, 0, 0, 0, 0, *_r = _p->memberFxn(wParam, lParam); return TRUE;)
// The number of a registered message is known at run time, so the row holds the fixed number
// 0xC000 and the address of the variable. The variable must be an lvalue that outlives the static
// table, and it is to be read when a message is matched, not when the table is built.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) \
  ZY_ENTRY(0xC000, 0, 0, 0, &nMessageVariable, *_r = _p->memberFxn(wParam, lParam); return TRUE;)
// The handler's return value is dropped and the result is left untouched, since a posted thread
// message has no sender waiting for an answer. The handler may therefore return void.
#define ON_THREAD_MESSAGE(message, memberFxn) ZY_ENTRY(message, 0, 0, 0, 0, _p->memberFxn(wParam, lParam); return TRUE;)
// Combines the variable's address used by ON_REGISTERED_MESSAGE with the dropped result of
// ON_THREAD_MESSAGE.
#define ON_REGISTERED_THREAD_MESSAGE(nMessageVariable, memberFxn) \
  ZY_ENTRY(0xC000, 0, 0, 0, &nMessageVariable, _p->memberFxn(wParam, lParam); return TRUE;)
// commands and notifications
#define ON_COMMAND(id, memberFxn) ZY_ENTRY(WM_COMMAND, CN_COMMAND, id, id, 0, _p->memberFxn(); return TRUE;)
// The handler gets the command id and its own return value is passed back. Returning FALSE leaves
// the command unhandled, so the search continues, which plain ON_COMMAND cannot do.
#define ON_COMMAND_EX(id, memberFxn) ZY_ENTRY(WM_COMMAND, CN_COMMAND, id, id, 0, return _p->memberFxn((UINT)LOWORD(wParam));)
// One method serves the ids from id to idLast inclusive and is told which one fired. With a range
// of 100 to 109, a wParam whose low word is 104 calls the handler with 104.
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
  ZY_ENTRY(WM_COMMAND, CN_COMMAND, id, idLast, 0, _p->memberFxn((UINT)LOWORD(wParam)); return TRUE;)
// Here lParam is not a window handle but the CCmdUI being filled in, and the special code keeps
// the row from matching an ordinary command of the same id.
#define ON_UPDATE_COMMAND_UI(id, memberFxn) \
  ZY_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, id, 0, _p->memberFxn((CCmdUI*)lParam); return TRUE;)
// The handler receives no separate id argument, so a method serving a range reads m_nID from the
// CCmdUI to learn which command it is asked about.
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn) \
  ZY_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, idLast, 0, _p->memberFxn((CCmdUI*)lParam); return TRUE;)
// ON_COMMAND with a notification code of the caller's choice; the handler takes no arguments and
// the notification counts as handled.
#define ON_CONTROL(code, id, memberFxn) ZY_ENTRY(WM_COMMAND, code, id, id, 0, _p->memberFxn(); return TRUE;)
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn) \
  ZY_ENTRY(WM_COMMAND, code, id, idLast, 0, _p->memberFxn((UINT)LOWORD(wParam)); return TRUE;)
// The handler writes its answer through the result pointer it is given, and the notification
// counts as handled whatever it writes. Use ON_NOTIFY_EX when the handler must be able to decline.
#define ON_NOTIFY(code, id, memberFxn) \
  ZY_ENTRY(WM_NOTIFY, code, id, id, 0, _p->memberFxn((NMHDR*)lParam, _r); return TRUE;)
// The id comes from the notification header (idFrom), not from wParam, and is passed first so that
// a shared handler can tell the controls apart.
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn) \
  ZY_ENTRY(WM_NOTIFY, code, id, idLast, 0, _p->memberFxn((UINT)((NMHDR*)lParam)->idFrom, (NMHDR*)lParam, _r); return TRUE;)
// The BOOL returned by the handler decides whether the search stops; the LRESULT for the control
// travels separately through the result pointer.
#define ON_NOTIFY_EX(code, id, memberFxn) \
  ZY_ENTRY(WM_NOTIFY, code, id, id, 0, return _p->memberFxn((UINT)((NMHDR*)lParam)->idFrom, (NMHDR*)lParam, _r);)
#define ON_NOTIFY_EX_RANGE(code, id, idLast, memberFxn) \
  ZY_ENTRY(WM_NOTIFY, code, id, idLast, 0, return _p->memberFxn((UINT)((NMHDR*)lParam)->idFrom, (NMHDR*)lParam, _r);)
// Goes in the map of the control's own class, so the control can react to what it tells its
// parent. The id is stored as 0 because the class cannot know which id a dialog gives it; the code
// alone tells such rows apart.
#define ON_CONTROL_REFLECT(code, memberFxn) \
  ZY_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, 0, _p->memberFxn(); return TRUE;)
// As ON_CONTROL_REFLECT, but a handler that returns FALSE leaves the notification unhandled.
#define ON_CONTROL_REFLECT_EX(code, memberFxn) \
  ZY_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, 0, return _p->memberFxn();)
// The reflected WM_NOTIFY keeps its NMHDR in lParam, so the handler has the same header and result
// arguments as under ON_NOTIFY.
#define ON_NOTIFY_REFLECT(code, memberFxn) \
  ZY_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0, 0, _p->memberFxn((NMHDR*)lParam, _r); return TRUE;)
#define ON_NOTIFY_REFLECT_EX(code, memberFxn) \
  ZY_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0, 0, return _p->memberFxn((NMHDR*)lParam, _r);)
// A null brush from CtlColor makes the entry return FALSE, so the message counts as not handled
// and another handler can supply the colour. The kind of control arrives in lParam as one of the
// CTLCOLOR_ values.
#define ON_WM_CTLCOLOR_REFLECT() \
  ZY_ENTRY(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, 0, 0, *_r = (LRESULT)_p->CtlColor(CDC::FromHandle((HDC)wParam), (UINT)lParam); return *_r != 0;)
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)
// STN_CLICKED is 0 like BN_CLICKED, so this makes the same entry as ON_BN_CLICKED for that id.
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)

// windows messages with MFC's handler signatures
#define ZY_WM(msg, body) ZY_ENTRY(msg, 0, 0, 0, 0, body)
// The handler's int becomes the message result: 0 lets creation go on, and -1 makes Windows
// destroy the window and the create call fail.
#define ON_WM_CREATE() ZY_WM(WM_CREATE, *_r = _p->OnCreate((LPCREATESTRUCT)lParam); return TRUE;)
#define ON_WM_DESTROY() ZY_WM(WM_DESTROY, _p->OnDestroy(); return TRUE;)
#define ON_WM_NCDESTROY() ZY_WM(WM_NCDESTROY, _p->OnNcDestroy(); return TRUE;)
#define ON_WM_NCCREATE() ZY_WM(WM_NCCREATE, *_r = _p->OnNcCreate((LPCREATESTRUCT)lParam); return TRUE;)
#define ON_WM_SIZE() ZY_WM(WM_SIZE, _p->OnSize((UINT)wParam, (short)LOWORD(lParam), (short)HIWORD(lParam)); return TRUE;)
// The casts to short keep the sign: a low word of 0xFFF6 is x = -10, where LOWORD alone would give
// 65526.
#define ON_WM_MOVE() ZY_WM(WM_MOVE, _p->OnMove((short)LOWORD(lParam), (short)HIWORD(lParam)); return TRUE;)
// The handler changes the proposed rectangle in place through the pointer. The result is set to
// TRUE here because the handler returns void and Windows expects TRUE from a program that
// processes this message.
#define ON_WM_SIZING() ZY_WM(WM_SIZING, _p->OnSizing((UINT)wParam, (LPRECT)lParam); *_r = TRUE; return TRUE;)
#define ON_WM_MOVING() ZY_WM(WM_MOVING, _p->OnMoving((UINT)wParam, (LPRECT)lParam); *_r = TRUE; return TRUE;)
#define ON_WM_PAINT() ZY_WM(WM_PAINT, _p->OnPaint(); return TRUE;)
#define ON_WM_NCPAINT() ZY_WM(WM_NCPAINT, _p->OnNcPaint(); return TRUE;)
// A nonzero result tells Windows that the background is done. With zero, the update region stays
// marked for erasing, and BeginPaint reports this in fErase.
#define ON_WM_ERASEBKGND() ZY_WM(WM_ERASEBKGND, *_r = _p->OnEraseBkgnd(CDC::FromHandle((HDC)wParam)); return TRUE;)
#define ON_WM_TIMER() ZY_WM(WM_TIMER, _p->OnTimer((UINT_PTR)wParam); return TRUE;)
#define ON_WM_CLOSE() ZY_WM(WM_CLOSE, _p->OnClose(); return TRUE;)
#define ON_WM_SHOWWINDOW() ZY_WM(WM_SHOWWINDOW, _p->OnShowWindow((BOOL)wParam, (UINT)lParam); return TRUE;)
// wParam is the window losing the focus. The CWnd made from it may be a temporary wrapper that
// AfxDeleteTempMaps frees later, so a handler should keep the HWND and not the pointer. The same
// holds for the other entries that call FromHandle.
#define ON_WM_SETFOCUS() ZY_WM(WM_SETFOCUS, _p->OnSetFocus(CWnd::FromHandle((HWND)wParam)); return TRUE;)
#define ON_WM_KILLFOCUS() ZY_WM(WM_KILLFOCUS, _p->OnKillFocus(CWnd::FromHandle((HWND)wParam)); return TRUE;)
#define ON_WM_ENABLE() ZY_WM(WM_ENABLE, _p->OnEnable((BOOL)wParam); return TRUE;)
// The handler's order differs from the packing: the state is the low word of wParam, the minimized
// flag its high word, and the other window comes from lParam.
#define ON_WM_ACTIVATE() \
  ZY_WM(WM_ACTIVATE, _p->OnActivate(LOWORD(wParam), CWnd::FromHandle((HWND)lParam), (BOOL)HIWORD(wParam)); return TRUE;)
#define ON_WM_ACTIVATEAPP() ZY_WM(WM_ACTIVATEAPP, _p->OnActivateApp((BOOL)wParam, (DWORD)lParam); return TRUE;)
#define ON_WM_NCACTIVATE() ZY_WM(WM_NCACTIVATE, *_r = _p->OnNcActivate((BOOL)wParam); return TRUE;)
#define ON_WM_MOUSEACTIVATE() \
  ZY_WM(WM_MOUSEACTIVATE, *_r = _p->OnMouseActivate(CWnd::FromHandle((HWND)wParam), LOWORD(lParam), HIWORD(lParam)); return TRUE;)
// A TRUE result stops further processing of the message, so a handler that sets its own cursor
// must return TRUE or the default cursor may replace it.
#define ON_WM_SETCURSOR() \
  ZY_WM(WM_SETCURSOR, *_r = _p->OnSetCursor(CWnd::FromHandle((HWND)wParam), LOWORD(lParam), HIWORD(lParam)); return TRUE;)
// The point is in screen coordinates, unlike that of the client mouse messages; convert it with
// ScreenToClient before comparing it with client rectangles.
#define ON_WM_NCHITTEST() ZY_WM(WM_NCHITTEST, *_r = (LRESULT)_p->OnNcHitTest(ZY_PT(lParam)); return TRUE;)
// The handler edits the rectangles in place and returns nothing, and this entry does not write the
// message result.
#define ON_WM_NCCALCSIZE() \
  ZY_WM(WM_NCCALCSIZE, _p->OnNcCalcSize((BOOL)wParam, (NCCALCSIZE_PARAMS*)lParam); return TRUE;)
#define ON_WM_GETMINMAXINFO() ZY_WM(WM_GETMINMAXINFO, _p->OnGetMinMaxInfo((MINMAXINFO*)lParam); return TRUE;)
#define ON_WM_WINDOWPOSCHANGING() ZY_WM(WM_WINDOWPOSCHANGING, _p->OnWindowPosChanging((WINDOWPOS*)lParam); return TRUE;)
#define ON_WM_WINDOWPOSCHANGED() ZY_WM(WM_WINDOWPOSCHANGED, _p->OnWindowPosChanged((WINDOWPOS*)lParam); return TRUE;)
#define ON_WM_STYLECHANGING() ZY_WM(WM_STYLECHANGING, _p->OnStyleChanging((int)wParam, (LPSTYLESTRUCT)lParam); return TRUE;)
#define ON_WM_STYLECHANGED() ZY_WM(WM_STYLECHANGED, _p->OnStyleChanged((int)wParam, (LPSTYLESTRUCT)lParam); return TRUE;)
#define ON_WM_SYSCOMMAND() ZY_WM(WM_SYSCOMMAND, _p->OnSysCommand((UINT)wParam, lParam); return TRUE;)
#define ON_WM_CAPTURECHANGED() ZY_WM(WM_CAPTURECHANGED, _p->OnCaptureChanged(CWnd::FromHandle((HWND)lParam)); return TRUE;)
#define ON_WM_CANCELMODE() ZY_WM(WM_CANCELMODE, _p->OnCancelMode(); return TRUE;)
// A menu asked for from the keyboard has lParam -1, which ZY_PT turns into the point (-1, -1).
// Handlers should test for it and choose a position themselves.
#define ON_WM_CONTEXTMENU() ZY_WM(WM_CONTEXTMENU, _p->OnContextMenu(CWnd::FromHandle((HWND)wParam), ZY_PT(lParam)); return TRUE;)
#define ON_WM_COPYDATA() \
  ZY_WM(WM_COPYDATA, *_r = _p->OnCopyData(CWnd::FromHandle((HWND)wParam), (COPYDATASTRUCT*)lParam); return TRUE;)
#define ON_WM_DROPFILES() ZY_WM(WM_DROPFILES, _p->OnDropFiles((HDROP)wParam); return TRUE;)
#define ON_WM_SETTINGCHANGE() ZY_WM(WM_SETTINGCHANGE, _p->OnSettingChange((UINT)wParam, (LPCTSTR)lParam); return TRUE;)
#define ON_WM_SYSCOLORCHANGE() ZY_WM(WM_SYSCOLORCHANGE, _p->OnSysColorChange(); return TRUE;)
#define ON_WM_GETDLGCODE() ZY_WM(WM_GETDLGCODE, *_r = (LRESULT)_p->OnGetDlgCode(); return TRUE;)
#define ON_WM_QUERYDRAGICON() ZY_WM(WM_QUERYDRAGICON, *_r = (LRESULT)_p->OnQueryDragIcon(); return TRUE;)
#define ON_WM_HELPINFO() ZY_WM(WM_HELP, *_r = _p->OnHelpInfo((HELPINFO*)lParam); return TRUE;)
#define ON_WM_ENTERSIZEMOVE() ZY_WM(WM_ENTERSIZEMOVE, _p->OnEnterSizeMove(); return TRUE;)
#define ON_WM_EXITSIZEMOVE() ZY_WM(WM_EXITSIZEMOVE, _p->OnExitSizeMove(); return TRUE;)
// Windows sends a separate message for each kind of control, while the handler has a single kind
// argument, so this macro expands to six rows. Their numbers 1 to 6 must agree with the CTLCOLOR_
// constants below: WM_CTLCOLORSTATIC, for instance, calls OnCtlColor with 6. The returned brush
// handle becomes the message result.
#define ON_WM_CTLCOLOR()                                                                                 \
  ZY_WM(WM_CTLCOLOREDIT, *_r = (LRESULT)_p->OnCtlColor(CDC::FromHandle((HDC)wParam), CWnd::FromHandle((HWND)lParam), 1); return TRUE;) \
  ZY_WM(WM_CTLCOLORLISTBOX, *_r = (LRESULT)_p->OnCtlColor(CDC::FromHandle((HDC)wParam), CWnd::FromHandle((HWND)lParam), 2); return TRUE;) \
  ZY_WM(WM_CTLCOLORBTN, *_r = (LRESULT)_p->OnCtlColor(CDC::FromHandle((HDC)wParam), CWnd::FromHandle((HWND)lParam), 3); return TRUE;) \
  ZY_WM(WM_CTLCOLORDLG, *_r = (LRESULT)_p->OnCtlColor(CDC::FromHandle((HDC)wParam), CWnd::FromHandle((HWND)lParam), 4); return TRUE;) \
  ZY_WM(WM_CTLCOLORSCROLLBAR, *_r = (LRESULT)_p->OnCtlColor(CDC::FromHandle((HDC)wParam), CWnd::FromHandle((HWND)lParam), 5); return TRUE;) \
  ZY_WM(WM_CTLCOLORSTATIC, *_r = (LRESULT)_p->OnCtlColor(CDC::FromHandle((HDC)wParam), CWnd::FromHandle((HWND)lParam), 6); return TRUE;)
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6
// For messages whose wParam holds the key and button flags and whose lParam holds a point in
// client coordinates.
#define ZY_MOUSE(msg, fn) ZY_WM(msg, _p->fn((UINT)wParam, ZY_PT(lParam)); return TRUE;)
#define ON_WM_MOUSEMOVE() ZY_MOUSE(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() ZY_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() ZY_MOUSE(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() ZY_MOUSE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() ZY_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() ZY_MOUSE(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() ZY_MOUSE(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() ZY_MOUSE(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() ZY_MOUSE(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MBUTTONDBLCLK() ZY_MOUSE(WM_MBUTTONDBLCLK, OnMButtonDblClk)
#define ON_WM_MOUSEHOVER() ZY_MOUSE(WM_MOUSEHOVER, OnMouseHover)
#define ON_WM_MOUSELEAVE() ZY_WM(WM_MOUSELEAVE, _p->OnMouseLeave(); return TRUE;)
#define ON_WM_NCMOUSELEAVE() ZY_WM(WM_NCMOUSELEAVE, _p->OnNcMouseLeave(); return TRUE;)
// The expansion suits this message too, but wParam then carries the hit-test code and the point is
// in screen coordinates.
#define ON_WM_NCMOUSEHOVER() ZY_MOUSE(WM_NCMOUSEHOVER, OnNcMouseHover)
// The high word is signed: 0xFF88 is -120, one notch towards the user. The point is in screen
// coordinates, unlike that of the button messages.
#define ON_WM_MOUSEWHEEL() \
  ZY_WM(WM_MOUSEWHEEL, *_r = _p->OnMouseWheel(LOWORD(wParam), (short)HIWORD(wParam), ZY_PT(lParam)); return TRUE;)
// Expands just as ZY_MOUSE does, but the meaning differs: wParam is the hit-test code and the
// point is in screen coordinates.
#define ZY_NCMOUSE(msg, fn) ZY_WM(msg, _p->fn((UINT)wParam, ZY_PT(lParam)); return TRUE;)
#define ON_WM_NCMOUSEMOVE() ZY_NCMOUSE(WM_NCMOUSEMOVE, OnNcMouseMove)
#define ON_WM_NCLBUTTONDOWN() ZY_NCMOUSE(WM_NCLBUTTONDOWN, OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP() ZY_NCMOUSE(WM_NCLBUTTONUP, OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() ZY_NCMOUSE(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
#define ON_WM_NCRBUTTONDOWN() ZY_NCMOUSE(WM_NCRBUTTONDOWN, OnNcRButtonDown)
#define ON_WM_NCRBUTTONUP() ZY_NCMOUSE(WM_NCRBUTTONUP, OnNcRButtonUp)
#define ON_WM_NCMBUTTONDOWN() ZY_NCMOUSE(WM_NCMBUTTONDOWN, OnNcMButtonDown)
// Splits lParam into the repeat count (low word) and the flags (high word): 0x00210001 gives a
// count of 1 and flags 0x21. Bits counted in the full lParam move down by 16, so bit 30, the
// previous key state, is 0x4000 in nFlags.
#define ZY_KEY(msg, fn) ZY_WM(msg, _p->fn((UINT)wParam, (UINT)LOWORD(lParam), (UINT)HIWORD(lParam)); return TRUE;)
#define ON_WM_KEYDOWN() ZY_KEY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() ZY_KEY(WM_KEYUP, OnKeyUp)
#define ON_WM_SYSKEYDOWN() ZY_KEY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() ZY_KEY(WM_SYSKEYUP, OnSysKeyUp)
#define ON_WM_CHAR() ZY_KEY(WM_CHAR, OnChar)
#define ON_WM_SYSCHAR() ZY_KEY(WM_SYSCHAR, OnSysChar)
// The position is sign-extended before it becomes a UINT, so 0xFFFB arrives as 0xFFFFFFFB and
// (int)nPos is -5. The message carries just 16 bits; for larger ranges read the position with
// GetScrollInfo. For the window's own scroll bar lParam is null, as no control sent the message.
#define ON_WM_HSCROLL() \
  ZY_WM(WM_HSCROLL, _p->OnHScroll(LOWORD(wParam), (UINT)(short)HIWORD(wParam), (CScrollBar*)CWnd::FromHandle((HWND)lParam)); return TRUE;)
#define ON_WM_VSCROLL() \
  ZY_WM(WM_VSCROLL, _p->OnVScroll(LOWORD(wParam), (UINT)(short)HIWORD(wParam), (CScrollBar*)CWnd::FromHandle((HWND)lParam)); return TRUE;)

// ---- module state ----------------------------------------------------------------------
struct AFX_MODULE_STATE {
  // Null also means "not filled in yet" to AfxGetStaticModuleState.
  HINSTANCE m_hCurrentInstanceHandle = nullptr;
  // Kept apart from the instance handle so that resources can come from another module than the
  // code, as with a language library.
  HINSTANCE m_hCurrentResourceHandle = nullptr;
  CWinApp* m_pCurrentWinApp = nullptr;
  // A bare pointer with no ownership here, so the text must outlive the state.
  const char* m_lpszCurrentAppName = nullptr;
  BOOL m_bDLL = FALSE;
};
AFX_MODULE_STATE* AfxGetModuleState();
// The program's own state, which a library falls back on for the application object.
// AfxGetStaticModuleState uses the result without a null test, so it must not return null.
AFX_MODULE_STATE* AfxGetAppModuleState();
// Makes `state` the current module state of this thread; returns the previous one.
AFX_MODULE_STATE* AfxSetModuleState(AFX_MODULE_STATE* state);
// The calling module's own state: defined with hidden visibility so that each library
// (each shared object) has its own instance, as each MFC DLL has.
__attribute__((visibility("hidden"))) inline AFX_MODULE_STATE* AfxGetStaticModuleState() {
  static AFX_MODULE_STATE state;
  extern HINSTANCE zy_module_of_address(const void* addr);
  // Runs until a handle has been found, in practice on the first call. Later calls leave the
  // handles alone, so a resource handle changed in this state is not reset.
  if (!state.m_hCurrentInstanceHandle) {
    // The function's own address identifies the library. This relies on the hidden visibility: if
    // the libraries shared one copy of the function, they would all find the same module here.
    state.m_hCurrentInstanceHandle = zy_module_of_address((const void*)&AfxGetStaticModuleState);
    state.m_hCurrentResourceHandle = state.m_hCurrentInstanceHandle;
    state.m_bDLL = TRUE;
  }
  // a library's own application object, else the program's
  extern CWinApp* zy_module_app(HINSTANCE module);
  // Looked up on each call, unlike the handles, so an application object created after the first
  // call is still found.
  CWinApp* own = zy_module_app(state.m_hCurrentInstanceHandle);
  // The fallback is read again every time too, so a library without its own application object
  // follows the program's current one.
  state.m_pCurrentWinApp = own ? own : AfxGetAppModuleState()->m_pCurrentWinApp;
  return &state;
}
// Switches the module state for the length of a scope. The constructor installs the new state and
// remembers the one it replaced, and the destructor puts that back, also on an early return or an
// exception. Nested switches unwind in reverse order. Do not copy one, as the copy's destructor
// would restore the state a second time.
struct AFX_MAINTAIN_STATE2 {
  explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* s) : prev(AfxSetModuleState(s)) {}
  ~AFX_MAINTAIN_STATE2() { AfxSetModuleState(prev); }
  AFX_MODULE_STATE* prev;
};
// Declares a local variable, so the switch lasts to the end of the enclosing block and can appear
// once per block. An exported library function puts AFX_MANAGE_STATE(AfxGetStaticModuleState())
// first, before anything that loads resources or asks for the application.
#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 _ctlState(p)
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE h);
CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
CWinThread* AfxGetThread();
LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                            HICON hIcon = nullptr);
BOOL AfxRegisterClass(WNDCLASSA* wc);
LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
WNDPROC AfxGetAfxWndProc();
// Frees the temporary CWnd (and GDI) wrappers FromHandle made on this thread.
void AfxDeleteTempMaps();

// ---- CCmdTarget ------------------------------------------------------------------------
class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  CCmdTarget() = default;
  ~CCmdTarget() override = default;
  // Commands (WM_COMMAND entries) by id and code; pExtra: CCmdUI* for CN_UPDATE_COMMAND_UI.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);
  // Pair each call with EndWaitCursor, since nesting is counted (CWinApp::m_nWaitCursorCount). A
  // CWaitCursor local is the easier way, as it ends with its scope.
  void BeginWaitCursor();
  void EndWaitCursor();
  void RestoreWaitCursor();

 protected:
  // Written out by hand because DECLARE_MESSAGE_MAP marks GetMessageMap as override, and here at
  // the root of the chain there is nothing to override.
  static const AFX_MSGMAP* PASCAL GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
  // Finds and calls the entry for a message; false when the map has none (or it declined).
  BOOL DispatchMap(UINT message, UINT code, UINT id, WPARAM wp, LPARAM lp, LRESULT* result);
  // Lets CWnd use the protected map functions on targets that are not windows; ordinary protected
  // access would cover just objects of CWnd and classes derived from it.
  friend class CWnd;
};

// Command-UI state passed to ON_UPDATE_COMMAND_UI handlers.
class CCmdUI {
 public:
  // The command being asked about. A handler shared by a range of ids tells them apart by this.
  UINT m_nID = 0;
  UINT m_nIndex = 0;
  CWnd* m_pOther = nullptr;
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bEnabled = TRUE;
  int m_nCheck = 0;
  CString m_strText;
  virtual ~CCmdUI() = default;
  virtual void Enable(BOOL bOn = TRUE);
  // The base versions just record the state in the object. A class for a real menu item or button
  // overrides them to change that item.
  virtual void SetCheck(int nCheck = 1) { m_nCheck = nCheck; }
  // Stored in the same field as a check mark, so in the base class a radio mark and a check with
  // value 1 look alike afterwards.
  virtual void SetRadio(BOOL bOn = TRUE) { m_nCheck = bOn ? 1 : 0; }
  virtual void SetText(LPCTSTR text) { m_strText = text; }
  // The object itself travels to the ON_UPDATE_COMMAND_UI handler as its argument, and the handler
  // answers by calling Enable, SetCheck and the others on it.
  BOOL DoUpdate(CCmdTarget* target, BOOL bDisableIfNoHndler);
};

// ---- CWnd ------------------------------------------------------------------------------
class CWnd : public CCmdTarget {
  DECLARE_DYNCREATE(CWnd)
 public:
  // Null while the object has no window. The C++ object and the window have separate lifetimes, so
  // test it before calling methods that need a window.
  HWND m_hWnd = nullptr;
  WNDPROC m_pfnSuper = nullptr;  // the procedure subclassing replaced

  CWnd();
  explicit CWnd(HWND h);
  ~CWnd() override;

  // MFC code calls these on null pointers (pWnd->GetSafeHwnd()); the volatile copy keeps
  // the compiler from assuming `this` is never null.
  operator HWND() const { return GetSafeHwnd(); }
  // Must stay non-virtual: a virtual call on a null pointer would read the object's vtable before
  // the test below could run.
  HWND GetSafeHwnd() const {
    const CWnd* volatile self = this;
    return self ? self->m_hWnd : nullptr;
  }
  // Compares the windows, not the objects: two wrappers of one handle are equal, and so are two
  // objects that have no window yet.
  BOOL operator==(const CWnd& w) const { return m_hWnd == w.m_hWnd; }
  BOOL operator!=(const CWnd& w) const { return m_hWnd != w.m_hWnd; }

  // handle maps
  static CWnd* PASCAL FromHandle(HWND h);           // a temporary wrapper when there is no permanent one
  static CWnd* PASCAL FromHandlePermanent(HWND h);  // null when no CWnd owns the window
  BOOL Attach(HWND h);
  HWND Detach();
  // Puts the framework's window procedure in place of the window's own, which is kept in
  // m_pfnSuper so that unhandled messages can still reach it and UnsubclassWindow can put it back.
  BOOL SubclassWindow(HWND h);
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  HWND UnsubclassWindow();

  // creation
  virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                      CWnd* pParentWnd, UINT nID, void* pContext = nullptr);
  // nIDorHMenu is the menu handle for a top-level window but the control id, cast to HMENU, for a
  // child window.
  virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                        int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
  // Overriding just one of the two CreateEx forms in a derived class hides the other from callers
  // of that class unless a using declaration brings it back.
  virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                        const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
  virtual BOOL DestroyWindow();
  // An ActiveX control of the class as this object's child window of the parent (plat/olecontrol.h);
  // FALSE, and no window, when the control container is not enabled, the class is unknown or
  // its object makes no window. The object lives until the window is destroyed.
  BOOL CreateControl(const CLSID& clsid, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID);
  // The control object this window hosts (not AddRef'd), or null.
  struct IUnknown* GetControlUnknown();
  // The creation data is passed by reference, so an override can change the style, class or size
  // before the window exists. It should call its base first, and returning FALSE gives up the
  // creation.
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  virtual void PreSubclassWindow() {}
  // The last hook, after the window is gone. It does nothing here, so a window object made with
  // new is not freed by this version; a derived class that owns itself overrides it, usually with
  // delete this.
  virtual void PostNcDestroy() {}
  virtual void CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType = 0);

  // messages
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Whether the message was handled and what it answers are separate: the return value says the
  // first and *pResult holds the second. A handled message may well have the result 0.
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Called before a message is dispatched. TRUE means the message has been used up and must not be
  // translated or dispatched.
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // The low word of wParam is the command or control id and the high word the notification code.
  // lParam is the control's handle, or null for menus and accelerators.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // The child's side of reflection: the parent offers the control its own notification before
  // handling it itself. TRUE means that the control has dealt with it.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  BOOL ReflectOwnerDraw(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  static BOOL PASCAL ReflectLastMsg(HWND hWndChild, LRESULT* pResult = nullptr);
  // Takes no arguments because it hands on the message being processed, with its original
  // parameters. Values a handler has changed in its own arguments are not passed along.
  LRESULT Default();
  const MSG* GetCurrentMessage();
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL SendNotifyMessage(UINT message, WPARAM wParam, LPARAM lParam) const;
  // bDeep includes children of children; bOnlyPerm limits the call to windows that have a
  // permanent CWnd object.
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE,
                                BOOL bOnlyPerm = FALSE);

  // styles
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  // nFlags takes SetWindowPos flags. Styles that affect the frame need SWP_FRAMECHANGED there, or
  // the old frame stays until it is next recalculated.
  BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);

  // tree
  CWnd* GetParent() const;
  CWnd* SetParent(CWnd* pWndNewParent);
  CWnd* GetOwner() const;
  void SetOwner(CWnd* pOwnerWnd);
  CWnd* GetTopLevelParent() const;
  CWnd* GetParentOwner() const;
  CWnd* GetDlgItem(int nID) const;
  int GetDlgCtrlID() const;
  int SetDlgCtrlID(int nID);
  CWnd* GetWindow(UINT nCmd) const;
  CWnd* GetNextWindow(UINT nFlag = GW_HWNDNEXT) const;
  CWnd* GetTopWindow() const;
  BOOL IsChild(const CWnd* pWnd) const;
  CWnd* ChildWindowFromPoint(POINT point) const;
  static CWnd* PASCAL WindowFromPoint(POINT point);
  static CWnd* PASCAL GetDesktopWindow();
  static CWnd* PASCAL FindWindow(LPCTSTR lpszClassName, LPCTSTR lpszWindowName);
  int GetClassName(LPTSTR buf, int max) const { return ::GetClassNameA(m_hWnd, buf, max); }

  // geometry and state
  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
  void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
  BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
  void GetWindowRect(LPRECT lpRect) const;
  void GetClientRect(LPRECT lpRect) const;
  void ClientToScreen(LPPOINT lpPoint) const;
  void ClientToScreen(LPRECT lpRect) const;
  void ScreenToClient(LPPOINT lpPoint) const;
  void ScreenToClient(LPRECT lpRect) const;
  void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const;
  void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const;
  BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const;
  BOOL SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl);
  void CenterWindow(CWnd* pAlternateOwner = nullptr);
  BOOL ShowWindow(int nCmdShow);
  BOOL IsWindowVisible() const;
  BOOL IsWindowEnabled() const;
  BOOL EnableWindow(BOOL bEnable = TRUE);
  // The :: is needed: without it the name would find this method, which takes a BOOL, and not the
  // system function.
  void DragAcceptFiles(BOOL bAccept = TRUE) { ::DragAcceptFiles(m_hWnd, bAccept); }
  BOOL IsIconic() const;
  BOOL IsZoomed() const;
  void BringWindowToTop();
  // After a successful call the system owns the region, so the caller must neither use nor delete
  // the handle. Detach it first from a CRgn that would delete it.
  int SetWindowRgn(HRGN hRgn, BOOL bRedraw);

  // text and font
  void SetWindowText(LPCTSTR lpszString);
  int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
  void GetWindowText(CString& rString) const;
  int GetWindowTextLength() const;
  // The window keeps using the font without owning it, so the CFont must live until the window is
  // destroyed or gets another font. A local CFont would be deleted too soon.
  void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
  CFont* GetFont() const;

  // painting
  void Invalidate(BOOL bErase = TRUE);
  void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
  void InvalidateRgn(CRgn* pRgn, BOOL bErase = TRUE);
  void ValidateRect(LPCRECT lpRect);
  void UpdateWindow();
  // With the default flags the area is invalidated, erased and painted before the call returns,
  // unlike Invalidate, which leaves the painting to a later WM_PAINT.
  BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, CRgn* prgnUpdate = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  BOOL GetUpdateRect(LPRECT lpRect, BOOL bErase = FALSE);
  // Turning redraw back on does not by itself repaint what changed meanwhile, so follow
  // SetRedraw(TRUE) with Invalidate.
  void SetRedraw(BOOL bRedraw = TRUE);
  // Each DC obtained here or from GetWindowDC must go back through ReleaseDC. CClientDC and
  // CWindowDC do this in their destructors.
  CDC* GetDC();
  CDC* GetWindowDC();
  int ReleaseDC(CDC* pDC);
  // For use while handling WM_PAINT: it validates the update region, which stops further WM_PAINT
  // messages for it. Each call needs an EndPaint with the same structure.
  CDC* BeginPaint(LPPAINTSTRUCT lpPaint);
  void EndPaint(LPPAINTSTRUCT lpPaint);
  void ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect = nullptr, LPCRECT lpClipRect = nullptr);
  BOOL FlashWindow(BOOL bInvert);

  // the window's own scroll bars
  BOOL SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
  // Gives positions at their full 32 bits, while the scroll messages carry 16. During a thumb
  // drag, nTrackPos has the current place.
  BOOL GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL);
  int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);
  int GetScrollPos(int nBar) const;
  void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
  void GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const;
  void ShowScrollBar(UINT nBar, BOOL bShow = TRUE);
  int GetScrollLimit(int nBar);

  // input
  CWnd* SetFocus();
  static CWnd* PASCAL GetFocus();
  CWnd* SetCapture();
  static CWnd* PASCAL GetCapture();
  CWnd* SetActiveWindow();
  static CWnd* PASCAL GetActiveWindow();
  BOOL SetForegroundWindow();
  static CWnd* PASCAL GetForegroundWindow();
  // With a null callback the timer arrives as WM_TIMER and reaches OnTimer. Using an nIDEvent
  // again on the same window replaces the earlier timer.
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void(CALLBACK* lpfnTimer)(HWND, UINT, UINT_PTR, DWORD));
  BOOL KillTimer(UINT_PTR nIDEvent);
  // A message queue has a single caret, so windows create it when they gain the focus and destroy
  // it when they lose it.
  BOOL CreateCaret(CBitmap* pBitmap);
  void CreateSolidCaret(int nWidth, int nHeight);
  static void PASCAL SetCaretPos(POINT point);
  static CPoint PASCAL GetCaretPos();
  void ShowCaret();
  void HideCaret();

  // default handlers: each passes the message on to DefWindowProc
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg BOOL OnNcCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  // The last message a window receives, after its children are gone. An override must call the
  // base version, or the object is not properly parted from its handle.
  afx_msg void OnNcDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnMove(int x, int y);
  afx_msg void OnSizing(UINT fwSide, LPRECT pRect);
  afx_msg void OnMoving(UINT fwSide, LPRECT pRect);
  afx_msg void OnPaint();
  afx_msg void OnNcPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnClose();
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnEnable(BOOL bEnable);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
  afx_msg BOOL OnNcActivate(BOOL bActive);
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg LRESULT OnNcHitTest(CPoint point);
  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
  afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
  afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  afx_msg void OnStyleChanging(int nStyleType, LPSTYLESTRUCT lpStyleStruct);
  afx_msg void OnStyleChanged(int nStyleType, LPSTYLESTRUCT lpStyleStruct);
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnCaptureChanged(CWnd* pWnd);
  afx_msg void OnCancelMode();
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
  // menus (platform/mfc/menu.cpp)
  CMenu* GetMenu() const;
  BOOL SetMenu(CMenu* pMenu);
  CMenu* GetSystemMenu(BOOL bRevert) const;
  void DrawMenuBar();
  afx_msg void OnInitMenu(CMenu* pMenu);
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
  afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  // The data belongs to the sender and is valid during the call alone, so copy what must be kept.
  afx_msg BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
  // The drop handle must be released with DragFinish once the file names have been read.
  afx_msg void OnDropFiles(HDROP hDropInfo);
  afx_msg void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);
  afx_msg void OnSysColorChange();
  afx_msg UINT OnGetDlgCode();
  afx_msg HCURSOR OnQueryDragIcon();
  afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
  afx_msg void OnEnterSizeMove();
  afx_msg void OnExitSizeMove();
  // Windows does not free the returned brush, so it must be one the program keeps, not one created
  // anew for each message. Text colours are set on pDC before returning.
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnMouseHover(UINT nFlags, CPoint point);
  afx_msg void OnMouseLeave();
  afx_msg void OnNcMouseLeave();
  afx_msg void OnNcMouseHover(UINT nHitTest, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnNcMouseMove(UINT nHitTest, CPoint point);
  afx_msg void OnNcLButtonDown(UINT nHitTest, CPoint point);
  afx_msg void OnNcLButtonUp(UINT nHitTest, CPoint point);
  afx_msg void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
  afx_msg void OnNcRButtonDown(UINT nHitTest, CPoint point);
  afx_msg void OnNcRButtonUp(UINT nHitTest, CPoint point);
  afx_msg void OnNcMButtonDown(UINT nHitTest, CPoint point);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSysChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);

  DECLARE_MESSAGE_MAP()

 protected:
  // WM_COMMAND and WM_NOTIFY routing
  BOOL DispatchCommand(UINT nID, int nCode, LPARAM lParam, LRESULT* pResult);
  friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
  friend LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
};

LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// Routes window creation of this thread to pWnd (the CBT hook attaches and subclasses).
void AfxHookWindowCreate(CWnd* pWnd);
// Call it once the creation has succeeded or failed. A hook left in place would tie the next
// window created on this thread to the wrong object.
BOOL AfxUnhookWindowCreate();

// ---- threads and the application --------------------------------------------------------
class CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)
 public:
  CWnd* m_pMainWnd = nullptr;
  CWnd* m_pActiveWnd = nullptr;
  // When set, the object deletes itself as the thread ends, so a pointer from AfxBeginThread may
  // already be dead. To wait on m_hThread, start the thread suspended, clear this flag, then
  // resume it; the caller must then delete the object.
  BOOL m_bAutoDelete = TRUE;
  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  MSG m_msgCur{};

  CWinThread();
  ~CWinThread() override;
  // FALSE means that start-up failed or there is nothing to run, and the message loop is not
  // entered.
  virtual BOOL InitInstance();
  virtual int ExitInstance();
  virtual int Run();
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  virtual BOOL PumpMessage();
  // lCount grows with successive calls in one idle period. Returning TRUE asks for another call;
  // returning FALSE lets the thread wait for the next message.
  virtual BOOL OnIdle(LONG lCount);
  // Tells whether a message should start a new round of idle work. Without this filter, timers and
  // mouse moves that go nowhere would keep idle processing running.
  virtual BOOL IsIdleMessage(MSG* pMsg);
  virtual CWnd* GetMainWnd();
  // The message loop's body without waiting: false when nothing was ready (used by the
  // headless display's pump so that tests go through PreTranslateMessage).
  BOOL PumpReadyMessage();

  // threads of AfxBeginThread (platform/mfc/threads.cpp)
  UINT (*m_pfnThreadProc)(LPVOID) = nullptr;
  LPVOID m_pThreadParams = nullptr;
  BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
  // The :: picks the system function; the plain name would find this method, which takes no
  // argument.
  DWORD ResumeThread() { return ::ResumeThread(m_hThread); }
  DWORD SuspendThread() { return ::SuspendThread(m_hThread); }
  int GetThreadPriority() { return ::GetThreadPriority(m_hThread); }
  BOOL SetThreadPriority(int nPriority) { return ::SetThreadPriority(m_hThread, nPriority); }
  // The target thread must already have a message queue, or the post fails and returns FALSE. Such
  // messages have no window and are received through ON_THREAD_MESSAGE entries.
  BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostThreadMessageA(m_nThreadID, message, wParam, lParam);
  }
  operator HANDLE() const { return m_hThread; }

 protected:
  // Together with m_nMsgLast, remembers the last mouse message, so that IsIdleMessage can
  // recognise a repeated move at the same place.
  POINT m_ptCursorLast{-1, -1};
  UINT m_nMsgLast = 0;
};

class CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)
 public:
  LPCTSTR m_pszAppName = nullptr;
  LPCTSTR m_pszExeName = nullptr;
  LPCTSTR m_pszProfileName = nullptr;
  // Selects where settings are kept: null until SetRegistryKey is called, and the INI file is used
  // until then.
  LPCTSTR m_pszRegistryKey = nullptr;
  HINSTANCE m_hInstance = nullptr;
  LPTSTR m_lpCmdLine = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;
  // Nesting depth of wait cursors; the earlier cursor may come back when the count returns to
  // zero.
  int m_nWaitCursorCount = 0;
  HCURSOR m_hcurWaitCursorRestore = nullptr;

  explicit CWinApp(LPCTSTR lpszAppName = nullptr);
  ~CWinApp() override;
  BOOL InitInstance() override;
  int ExitInstance() override;
  int Run() override;
  BOOL OnIdle(LONG lCount) override;
  virtual void DoWaitCursor(int nCode);  // 1 begin, -1 end, 0 restore
  // The null module handle asks for the system's predefined cursors, such as IDC_ARROW; LoadCursor
  // is for the application's own resources.
  HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const { return ::LoadCursorA(nullptr, lpszCursorName); }
  HCURSOR LoadCursor(LPCTSTR lpszResourceName) const;
  // Packs the number into a pointer value: id 128 becomes the pointer 0x80. Resource functions
  // recognise such small values as ids, so the pointer must never be read as text.
  HCURSOR LoadCursor(UINT nIDResource) const { return LoadCursor(MAKEINTRESOURCEA(nIDResource)); }

  // printing (platform/mfc/docview.cpp): the application's printer settings
  HGLOBAL m_hDevMode = nullptr;
  HGLOBAL m_hDevNames = nullptr;
  UINT m_nNumPreviewPages = 0;  // pages the preview shows side by side; 0: one
  BOOL GetPrinterDeviceDefaults(PRINTDLGA* pPrintDlg);
  virtual INT_PTR DoPrintDialog(CPrintDialog* pPD);
  BOOL CreatePrinterDC(CDC& dc);
  // The object takes over both handles. bFreeOld decides whether the previous ones are freed; pass
  // FALSE when someone else still holds them.
  void SelectPrinter(HANDLE hDevNames, HANDLE hDevMode, BOOL bFreeOld = TRUE);
  afx_msg void OnFilePrintSetup();

  // settings (platform/mfc/threads.cpp): HKCU\Software\<registry key>\<profile name>\<section>
  // after SetRegistryKey, else the INI file m_pszProfileName
  void SetRegistryKey(LPCTSTR lpszRegistryKey);
  void SetRegistryKey(UINT nIDRegistryKey);
  // Returns UINT although the default is an int: a default of -1 comes back as 0xFFFFFFFF, so cast
  // the result to int where negative values count.
  UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
  CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
  BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
  BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
  HKEY GetAppRegistryKey();
  HKEY GetSectionKey(LPCTSTR lpszSection);
};

typedef UINT (*AFX_THREADPROC)(LPVOID);
// A worker thread running pfnThreadProc(pParam), or a user-interface thread of a class
// derived from CWinThread (InitInstance, Run, ExitInstance); the object deletes itself
// at the end when m_bAutoDelete is set.
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = THREAD_PRIORITY_NORMAL,
                           UINT nStackSize = 0, DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
// The object is created from its run-time class, so that class needs DECLARE_DYNCREATE and a
// default constructor.
CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
void AfxEndThread(UINT nExitCode, BOOL bDelete = TRUE);
// Makes t the calling thread's CWinThread object (AfxGetThread).
void AfxSetThreadObject(CWinThread* t);

// Shows the wait cursor for the length of a scope, so it must be a named local; an unnamed
// temporary would end at once.
class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  // Shows the wait cursor again after something else, such as a message box, has changed it during
  // the wait.
  void Restore();
};

// The program's entry: sets up the application object and runs it.
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);
BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);

// ---- window DCs ---------------------------------------------------------------------------
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* pWnd);
  ~CPaintDC() override;
  // Kept by value so that the destructor can end the painting without needing the CWnd object.
  HWND m_hWnd;
  // Filled by BeginPaint and needed again unchanged by EndPaint. Its rcPaint tells a handler which
  // part needs drawing.
  PAINTSTRUCT m_ps;
};

// For drawing in the client area outside WM_PAINT. It does not validate the update region, so an
// OnPaint that used it in place of CPaintDC would be sent WM_PAINT over and over.
class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* pWnd);
  ~CClientDC() override;
  HWND m_hWnd;
};

// Covers the whole window with its frame and caption; (0, 0) is the window's top left corner, not
// that of the client area.
class CWindowDC : public CDC {
 public:
  explicit CWindowDC(CWnd* pWnd);
  ~CWindowDC() override;
  HWND m_hWnd;
};
#include "afxdlg.h"
#include "afxdocview.h"
