// Windows, classes, messages, input, timers, hooks and system parameters (user32).
// Multi-byte build: the A forms take GBK; the plain names are functions of their own
// that forward to the A forms (no macro renaming).
#pragma once
#include "wintypes.h"
#include "wingdi.h"

// Returns the answer to the message, and what WPARAM, LPARAM and the result mean depends on the
// message number. A procedure hands what it does not handle to DefWindowProc, or to the procedure
// it replaced through CallWindowProc, and returns that result.
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// Receives the window, WM_TIMER, the timer id and the tick count. DispatchMessage calls it from
// the message loop in place of the window procedure, so it does not run while the thread is busy
// elsewhere.
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
// A negative code means the hook must pass the call to CallNextHookEx and return that result
// without acting on it. For codes of zero and above, what wParam and lParam hold depends on the
// WH_ type the hook was installed with.
typedef LRESULT(CALLBACK* HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);
// Return TRUE to go on to the next window and FALSE to stop the enumeration. The LPARAM is the
// caller's own value, handed through unchanged, which is the usual way to pass a pointer to a
// result.
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);
typedef void(CALLBACK* SENDASYNCPROC)(HWND, UINT, ULONG_PTR, LRESULT);
// Unlike a WNDPROC, it returns TRUE for "handled" and FALSE to let the dialog manager act. For
// most messages the real result goes into DWLP_MSGRESULT before returning TRUE. A dialog procedure
// does not call DefWindowProc itself.
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL(CALLBACK* PROPENUMPROCA)(HWND, LPCSTR, HANDLE);

// ---- Window messages -------------------------------------------------------------
#define WM_NULL 0x0000
// Sent from inside CreateWindowEx, so the procedure runs before the creator has the handle.
// Returning -1 destroys the window and makes CreateWindowEx return NULL; returning 0 continues.
#define WM_CREATE 0x0001
// Arrives while the child windows still exist; they are destroyed after it. WM_NCDESTROY follows
// later, so data that children or late messages still need should outlive this message.
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
// Produced while the window has an update region and nothing more urgent is queued. The handler
// has to validate that region, normally with BeginPaint and EndPaint; otherwise the message comes
// back again and again and keeps the thread busy.
#define WM_PAINT 0x000F
// A request, not a notice: DefWindowProc answers it by calling DestroyWindow. A handler that
// returns 0 without passing it on keeps the window open, which is where a "save changes?" prompt
// belongs.
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
// Makes GetMessage return 0 and so ends the loop. It belongs to the thread rather than a window,
// so no window procedure sees it through DispatchMessage. PostQuitMessage is the way to raise it.
#define WM_QUIT 0x0012
#define WM_QUERYOPEN 0x0013
// wParam carries the device context. A nonzero result says the background is done; zero leaves
// fErase set in the PAINTSTRUCT, so the paint handler knows it must erase.
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_ENDSESSION 0x0016
#define WM_SHOWWINDOW 0x0018
#define WM_CTLCOLOR 0x0019
#define WM_WININICHANGE 0x001A
// Same number as WM_WININICHANGE, so a switch that lists both as cases does not compile.
#define WM_SETTINGCHANGE WM_WININICHANGE
#define WM_DEVMODECHANGE 0x001B
#define WM_ACTIVATEAPP 0x001C
#define WM_FONTCHANGE 0x001D
#define WM_TIMECHANGE 0x001E
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_CHILDACTIVATE 0x0022
#define WM_QUEUESYNC 0x0023
// An overlapped window can get this before WM_NCCREATE, so a procedure that looks up its
// per-window data here must cope with finding none yet.
#define WM_GETMINMAXINFO 0x0024
#define WM_PAINTICON 0x0026
#define WM_ICONERASEBKGND 0x0027
#define WM_NEXTDLGCTL 0x0028
#define WM_SPOOLERSTATUS 0x002A
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_VKEYTOITEM 0x002E
#define WM_CHARTOITEM 0x002F
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_SETHOTKEY 0x0032
#define WM_GETHOTKEY 0x0033
#define WM_QUERYDRAGICON 0x0037
#define WM_COMPAREITEM 0x0039
#define WM_GETOBJECT 0x003D
#define WM_COMPACTING 0x0041
// lParam points to a WINDOWPOS that the handler may edit, and the edited values are what gets
// applied. SWP_NOSENDCHANGING suppresses this message.
#define WM_WINDOWPOSCHANGING 0x0046
// DefWindowProc derives WM_MOVE and WM_SIZE from this message. A handler that does not pass it on
// stops those two from arriving.
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_POWER 0x0048
// Must be sent, not posted: the COPYDATASTRUCT and the bytes it points to are valid just for the
// length of the call. A receiver that needs them later makes its own copy.
#define WM_COPYDATA 0x004A
#define WM_CANCELJOURNAL 0x004B
#define WM_NOTIFY 0x004E
#define WM_INPUTLANGCHANGEREQUEST 0x0050
#define WM_INPUTLANGCHANGE 0x0051
#define WM_TCARD 0x0052
#define WM_HELP 0x0053
#define WM_USERCHANGED 0x0054
#define WM_NOTIFYFORMAT 0x0055
#define WM_CONTEXTMENU 0x007B
#define WM_STYLECHANGING 0x007C
#define WM_STYLECHANGED 0x007D
#define WM_DISPLAYCHANGE 0x007E
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
// Comes before WM_CREATE, and returning FALSE cancels the creation. It is the usual place to take
// the pointer from CREATESTRUCT.lpCreateParams and store it in the window.
#define WM_NCCREATE 0x0081
// The last message a window receives, after its children are gone. Per-window data can be freed
// here, and the stored pointer should be cleared at the same time.
#define WM_NCDESTROY 0x0082
// With wParam TRUE, lParam points to NCCALCSIZE_PARAMS; with FALSE it points to a single RECT. In
// both cases the first rectangle comes in as the window area and goes out as the client area.
#define WM_NCCALCSIZE 0x0083
// lParam holds screen coordinates, while the client mouse messages carry client coordinates. The
// HT code returned decides the cursor and whether a click becomes a client or a non-client
// message.
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_SYNCPAINT 0x0088
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
#define WM_NCRBUTTONDBLCLK 0x00A6
#define WM_NCMBUTTONDOWN 0x00A7
#define WM_NCMBUTTONUP 0x00A8
#define WM_NCMBUTTONDBLCLK 0x00A9
// WM_KEYFIRST and WM_KEYLAST are inclusive bounds for the range filter of GetMessage and
// PeekMessage, not messages of their own. WM_KEYFIRST equals WM_KEYDOWN, so the two cannot both be
// cases of one switch.
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
// Sent in place of WM_KEYDOWN while Alt is held, and for F10. DefWindowProc turns these into menu
// keys and Alt+F4, so a handler that swallows them disables both.
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
#define WM_UNICHAR 0x0109
#define WM_KEYLAST 0x0109
#define WM_IME_STARTCOMPOSITION 0x010D
#define WM_IME_ENDCOMPOSITION 0x010E
#define WM_IME_COMPOSITION 0x010F
// Sent before the dialog is shown. Return TRUE to let the dialog manager set the default focus,
// and FALSE when the handler has already called SetFocus itself.
#define WM_INITDIALOG 0x0110
// LOWORD(wParam) is the control or menu id. HIWORD(wParam) is the notification code for a control,
// 0 for a menu and 1 for an accelerator. lParam is the control's handle, or 0 for a menu or
// accelerator.
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
// wParam is the timer id. Like WM_PAINT it has low priority and repeated ticks merge into one, so
// count elapsed time from a clock and not from the number of messages.
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_MENUCHAR 0x0120
#define WM_ENTERIDLE 0x0121
#define WM_MENURBUTTONUP 0x0122
#define WM_UNINITMENUPOPUP 0x0125
#define WM_CHANGEUISTATE 0x0127
#define WM_UPDATEUISTATE 0x0128
#define WM_QUERYUISTATE 0x0129
// This block runs without a gap from 0x0132 to 0x0138, one message for each kind of control.
// wParam is the control's device context, lParam its handle, and the result is the brush for its
// background; the caller keeps ownership of that brush.
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
// Goes to the window with the focus, and lParam is in screen coordinates, unlike the button
// messages. Convert with ScreenToClient before hit testing.
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSEHWHEEL 0x020E
// Equal to WM_MOUSEHWHEEL, so a WM_MOUSEFIRST to WM_MOUSELAST filter covers both wheel messages as
// well as moves and buttons. The non-client mouse messages lie outside this range.
#define WM_MOUSELAST 0x020E
#define WM_PARENTNOTIFY 0x0210
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_NEXTMENU 0x0213
#define WM_SIZING 0x0214
// Tells a window that it has lost the mouse capture, including through its own ReleaseCapture
// call. A drag should end its state here, because the button-up message may go elsewhere.
#define WM_CAPTURECHANGED 0x0215
#define WM_MOVING 0x0216
#define WM_POWERBROADCAST 0x0218
#define WM_DEVICECHANGE 0x0219
#define WM_MDICREATE 0x0220
#define WM_MDIDESTROY 0x0221
#define WM_MDIACTIVATE 0x0222
#define WM_MDIRESTORE 0x0223
#define WM_MDINEXT 0x0224
#define WM_MDIMAXIMIZE 0x0225
#define WM_MDITILE 0x0226
#define WM_MDICASCADE 0x0227
#define WM_MDIICONARRANGE 0x0228
#define WM_MDIGETACTIVE 0x0229
#define WM_MDISETMENU 0x0230
#define WM_ENTERSIZEMOVE 0x0231
#define WM_EXITSIZEMOVE 0x0232
#define WM_DROPFILES 0x0233
#define WM_MDIREFRESHMENU 0x0234
#define WM_IME_SETCONTEXT 0x0281
#define WM_IME_NOTIFY 0x0282
#define WM_IME_CONTROL 0x0283
#define WM_IME_COMPOSITIONFULL 0x0284
#define WM_IME_SELECT 0x0285
#define WM_IME_CHAR 0x0286
#define WM_IME_KEYDOWN 0x0290
#define WM_IME_KEYUP 0x0291
#define WM_NCMOUSEHOVER 0x02A0
#define WM_MOUSEHOVER 0x02A1
#define WM_NCMOUSELEAVE 0x02A2
// Arrives after TrackMouseEvent was called with TME_LEAVE. Each request is used up when the
// message is sent, so the next WM_MOUSEMOVE has to ask again.
#define WM_MOUSELEAVE 0x02A3
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
#define WM_RENDERFORMAT 0x0305
#define WM_RENDERALLFORMATS 0x0306
#define WM_DESTROYCLIPBOARD 0x0307
#define WM_DRAWCLIPBOARD 0x0308
#define WM_PAINTCLIPBOARD 0x0309
#define WM_VSCROLLCLIPBOARD 0x030A
#define WM_SIZECLIPBOARD 0x030B
#define WM_ASKCBFORMATNAME 0x030C
#define WM_CHANGECBCHAIN 0x030D
#define WM_HSCROLLCLIPBOARD 0x030E
#define WM_QUERYNEWPALETTE 0x030F
#define WM_PALETTEISCHANGING 0x0310
#define WM_PALETTECHANGED 0x0311
#define WM_HOTKEY 0x0312
#define WM_PRINT 0x0317
#define WM_PRINTCLIENT 0x0318
#define WM_APPCOMMAND 0x0319
#define WM_THEMECHANGED 0x031A
#define WM_DDE_FIRST 0x03E0
#define WM_DDE_INITIATE 0x03E0
#define WM_DDE_TERMINATE 0x03E1
#define WM_DDE_ADVISE 0x03E2
#define WM_DDE_UNADVISE 0x03E3
#define WM_DDE_ACK 0x03E4
#define WM_DDE_DATA 0x03E5
#define WM_DDE_REQUEST 0x03E6
#define WM_DDE_POKE 0x03E7
#define WM_DDE_EXECUTE 0x03E8
// 0x0400 to 0x7FFF is for messages private to a window class. Standard controls use numbers from
// this range themselves, so the same number can mean different things to different classes and
// must not be broadcast.
#define WM_USER 0x0400
// 0x8000 to 0xBFFF is for messages private to the application. Names registered with
// RegisterWindowMessage get numbers from 0xC000 up, so the two ranges do not collide.
#define WM_APP 0x8000

// WM_ACTIVATE
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2
// WM_SIZE
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
#define SIZE_MAXSHOW 3
#define SIZE_MAXHIDE 4
// WM_MOUSEACTIVATE
#define MA_ACTIVATE 1
// Activates the window and throws the mouse message away, so the click that brings the window
// forward does not also press what lies under it. The NOACTIVATE pair makes the same choice
// without activating.
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4
// WM_SHOWWINDOW lParam
#define SW_PARENTCLOSING 1
#define SW_OTHERZOOM 2
#define SW_PARENTOPENING 3
#define SW_OTHERUNZOOM 4
// WM_NCHITTEST
#define HTERROR (-2)
// Passes the hit on to the windows beneath that belong to the same thread. A decorative child can
// return this so its parent gets the mouse.
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTGROWBOX 4
#define HTSIZE HTGROWBOX
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
// The eight values 10 to 17 are the sizing edges and corners. Returning one of them from
// WM_NCHITTEST gives a window without a standard frame the matching resize behaviour.
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18
#define HTREDUCE HTMINBUTTON
#define HTZOOM HTMAXBUTTON
#define HTCLOSE 20
#define HTHELP 21
// WM_SYSCOMMAND
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_VSCROLL 0xF070
#define SC_HSCROLL 0xF080
#define SC_MOUSEMENU 0xF090
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120
#define SC_TASKLIST 0xF130
#define SC_CONTEXTHELP 0xF180
#define SC_ICON SC_MINIMIZE
#define SC_ZOOM SC_MAXIMIZE
// WM_NCCALCSIZE results
#define WVR_ALIGNTOP 0x0010
// Used with WM_NCCALCSIZE when wParam is TRUE. It says that rgrc[1] and rgrc[2] hold the
// destination and source rectangles of the pixels to keep.
#define WVR_VALIDRECTS 0x0400
// Mouse key flags
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010
#define WHEEL_DELTA 120
// The cast to short keeps the direction: a notch toward the user has 0xFF88 in the high word,
// which reads as -120, not 65416. Fine-grained wheels send less than WHEEL_DELTA at a time, so add
// up the remainders.
#define GET_WHEEL_DELTA_WPARAM(w) ((short)HIWORD(w))
#define GET_KEYSTATE_WPARAM(w) (LOWORD(w))
// Coordinates can be negative, for example on a monitor left of the primary one or while the mouse
// is captured. The low word 0xFFF6 must read as -10; LOWORD alone would give 65526.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
// WM_SETICON / WM_GETICON
#define ICON_SMALL 0
#define ICON_BIG 1
// WM_PRINT
#define PRF_CHECKVISIBLE 0x01
#define PRF_NONCLIENT 0x02
#define PRF_CLIENT 0x04
#define PRF_ERASEBKGND 0x08
#define PRF_CHILDREN 0x10
#define PRF_OWNED 0x20

// ---- Styles -----------------------------------------------------------------------
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// Two bits, WS_BORDER and WS_DLGFRAME: 0x00800000 | 0x00400000 = 0x00C00000. Test for a caption
// with (style & WS_CAPTION) == WS_CAPTION, since a plain nonzero test is also true for a window
// with just a border.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
// WS_GROUP and WS_TABSTOP share their bits with WS_MINIMIZEBOX and WS_MAXIMIZEBOX. The bits mean
// group and tab stop on a control in a dialog, and caption buttons on a window with a system menu.
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_TILED WS_OVERLAPPED
#define WS_ICONIC WS_MINIMIZE
#define WS_SIZEBOX WS_THICKFRAME
// Works out to 0x00CF0000. WS_OVERLAPPED adds nothing because it is 0, so it cannot be tested for
// with a mask.
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_TILEDWINDOW WS_OVERLAPPEDWINDOW
// The system menu in this combination shows when WS_CAPTION is added as well.
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_MDICHILD 0x00000040L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTEXTHELP 0x00000400L
#define WS_EX_RIGHT 0x00001000L
// The LEFT, LTRREADING and RIGHTSCROLLBAR values are 0 and name the defaults. Check for them by
// the absence of the opposite bit, because an AND with 0 is never true.
#define WS_EX_LEFT 0x00000000L
#define WS_EX_RTLREADING 0x00002000L
#define WS_EX_LTRREADING 0x00000000L
#define WS_EX_LEFTSCROLLBAR 0x00004000L
#define WS_EX_RIGHTSCROLLBAR 0x00000000L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_APPWINDOW 0x00040000L
// A layered window stays invisible until SetLayeredWindowAttributes or UpdateLayeredWindow has
// been called for it.
#define WS_EX_LAYERED 0x00080000L
#define WS_EX_NOINHERITLAYOUT 0x00100000L
#define WS_EX_LAYOUTRTL 0x00400000L
#define WS_EX_COMPOSITED 0x02000000L
#define WS_EX_NOACTIVATE 0x08000000L
#define WS_EX_OVERLAPPEDWINDOW (WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE)
#define WS_EX_PALETTEWINDOW (WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST)

// The two REDRAW styles invalidate the whole client area when its height or width changes. Without
// them just the newly exposed part is repainted, which leaves centred or stretched content wrong.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
// Without this class style, a double click arrives as two ordinary down and up pairs and no DBLCLK
// message is sent.
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_BYTEALIGNCLIENT 0x1000
#define CS_BYTEALIGNWINDOW 0x2000
#define CS_GLOBALCLASS 0x4000
#define CS_DROPSHADOW 0x00020000

// The lowest int value, so it does not clash with real coordinates. As x it lets the system choose
// the position, and as width the size. It is meant for overlapped windows; for a popup or child it
// yields 0.
#define CW_USEDEFAULT ((int)0x80000000)

// ---- Window longs, class longs ------------------------------------------------------
#define GWL_WNDPROC (-4)
#define GWL_HINSTANCE (-6)
#define GWL_HWNDPARENT (-8)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)
#define GWL_ID (-12)
// The GWLP_ values equal their GWL_ counterparts. What differs is the function: pointers and
// handles need the LongPtr calls, because the plain ones carry a 32-bit LONG and would cut a
// 64-bit pointer in half.
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_USERDATA (-21)
#define GWLP_ID (-12)
// Class longs belong to the class, so a change affects the windows that share it. Negative indices
// name system fields; indices from 0 up address the cbClsExtra bytes.
#define GCL_MENUNAME (-8)
#define GCL_HBRBACKGROUND (-10)
#define GCL_HCURSOR (-12)
#define GCL_HICON (-14)
#define GCL_HMODULE (-16)
#define GCL_CBWNDEXTRA (-18)
#define GCL_CBCLSEXTRA (-20)
#define GCL_WNDPROC (-24)
#define GCL_STYLE (-26)
#define GCW_ATOM (-32)
#define GCL_HICONSM (-34)
#define GCLP_MENUNAME (-8)
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_HCURSOR (-12)
#define GCLP_HICON (-14)
#define GCLP_HMODULE (-16)
#define GCLP_WNDPROC (-24)
#define GCLP_HICONSM (-34)
// An offset into the dialog window's extra bytes, unlike the negative GWLP_ indices. Set it just
// before returning TRUE, since a nested message to the same dialog can overwrite it.
#define DWLP_MSGRESULT 0
#define DWL_MSGRESULT 0

// ---- ShowWindow, SetWindowPos, GetWindow, RedrawWindow -----------------------------
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
// Shows the window in its current size and state without activating it. SW_SHOWNOACTIVATE is
// similar but uses the most recent normal size and position.
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
#define SW_FORCEMINIMIZE 11
#define SW_MAX 11

// Most of these flags switch something off, so passing 0 moves, resizes, reorders and activates
// all at once. To change just the size, for instance, pass SWP_NOMOVE | SWP_NOZORDER |
// SWP_NOACTIVATE.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
// Forces WM_NCCALCSIZE even when the size stays the same. It is needed after changing frame styles
// with SetWindowLong, because the cached frame is otherwise kept.
#define SWP_FRAMECHANGED 0x0020
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOREPOSITION SWP_NOOWNERZORDER
#define SWP_NOSENDCHANGING 0x0400
#define SWP_DEFERERASE 0x2000
#define SWP_ASYNCWINDOWPOS 0x4000
#define SWP_STATECHANGED 0x8000

// HWND_TOP, HWND_BOTTOM, HWND_TOPMOST and HWND_NOTOPMOST are insert-after values for SetWindowPos,
// not real windows. HWND_TOP and HWND_DESKTOP are both 0, so a null handle passed there means "top
// of the Z order", not "leave it alone".
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)
// Given as the parent at creation, it makes a message-only window: not visible, not enumerated and
// not reached by broadcasts.
#define HWND_MESSAGE ((HWND)-3)
#define HWND_BROADCAST ((HWND)0xffff)
#define HWND_DESKTOP ((HWND)0)

#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
#define GW_ENABLEDPOPUP 6
// GetAncestor with GA_PARENT returns the true parent and ignores owners, while GetParent can
// return the owner of a popup. GA_ROOTOWNER follows both kinds of link.
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

#define CWP_ALL 0x0000
#define CWP_SKIPINVISIBLE 0x0001
#define CWP_SKIPDISABLED 0x0002
#define CWP_SKIPTRANSPARENT 0x0004

// Many flags come in opposing pairs, such as INVALIDATE and VALIDATE or ERASE and NOERASE.
// RDW_ERASE and RDW_FRAME take effect together with RDW_INVALIDATE.
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

// Flags for ScrollWindowEx that share a prefix with the ShowWindow commands but not their meaning:
// SW_INVALIDATE is 2, and so is SW_SHOWMINIMIZED.
#define SW_SCROLLCHILDREN 0x0001
#define SW_INVALIDATE 0x0002
#define SW_ERASE 0x0004
#define SW_SMOOTHSCROLL 0x0010

#define DCX_WINDOW 0x00000001L
#define DCX_CACHE 0x00000002L
#define DCX_NORESETATTRS 0x00000004L
#define DCX_CLIPCHILDREN 0x00000008L
#define DCX_CLIPSIBLINGS 0x00000010L
#define DCX_PARENTCLIP 0x00000020L
#define DCX_EXCLUDERGN 0x00000040L
#define DCX_INTERSECTRGN 0x00000080L
#define DCX_EXCLUDEUPDATE 0x00000100L
#define DCX_INTERSECTUPDATE 0x00000200L
#define DCX_LOCKWINDOWUPDATE 0x00000400L
#define DCX_VALIDATE 0x00200000L

// LWA_COLORKEY and LWA_ALPHA are bits that say which argument of SetLayeredWindowAttributes
// counts; the other argument is ignored.
#define LWA_COLORKEY 0x00000001
#define LWA_ALPHA 0x00000002
#define ULW_COLORKEY 0x00000001
#define ULW_ALPHA 0x00000002
#define ULW_OPAQUE 0x00000004

#define WPF_SETMINPOSITION 0x0001
// Applies to a minimised window: the next restore brings it back maximised, whatever it was before
// it was minimised.
#define WPF_RESTORETOMAXIMIZED 0x0002

// ---- Queue status, PeekMessage, waits, SendMessageTimeout ---------------------------
#define PM_NOREMOVE 0x0000
// PeekMessage does not take WM_PAINT off the queue even with this flag while the update region is
// not empty. A loop that drains the queue must dispatch it or validate the window, or it does not
// end.
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002
#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_HOTKEY 0x0080
#define QS_ALLPOSTMESSAGE 0x0100
#define QS_RAWINPUT 0x0400
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
// Evaluates to 0x0407: keyboard 1, mouse 2 and 4, raw input 0x0400.
#define QS_INPUT (QS_MOUSE | QS_KEY | QS_RAWINPUT)
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY)
// QS_ALLEVENTS (0x04BF) plus QS_SENDMESSAGE (0x0040) gives 0x04FF. A wait that omits the
// sent-message bit does not wake for messages sent by other threads.
#define QS_ALLINPUT (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY | QS_SENDMESSAGE)
// The queue bits sit in the high word of the PeekMessage flags, clear of PM_REMOVE and PM_NOYIELD
// in the low word: 0x0407 becomes 0x04070000. With none of the PM_QS_ bits set, all kinds of
// message are considered.
#define PM_QS_INPUT (QS_INPUT << 16)
#define PM_QS_POSTMESSAGE ((QS_POSTMESSAGE | QS_HOTKEY | QS_TIMER) << 16)
#define PM_QS_PAINT (QS_PAINT << 16)
#define PM_QS_SENDMESSAGE (QS_SENDMESSAGE << 16)
#define MWMO_WAITALL 0x0001
#define MWMO_ALERTABLE 0x0002
// Wakes the wait for input that is already queued but was seen by an earlier peek. Without it the
// wait looks for new input, so a loop that peeks with PM_NOREMOVE and then waits can sleep on a
// message that is still there.
#define MWMO_INPUTAVAILABLE 0x0004
#define SMTO_NORMAL 0x0000
#define SMTO_BLOCK 0x0001
#define SMTO_ABORTIFHUNG 0x0002
#define SMTO_NOTIMEOUTIFNOTHUNG 0x0008
#define ISMEX_NOSEND 0x00000000
#define ISMEX_SEND 0x00000001
#define ISMEX_NOTIFY 0x00000002
#define ISMEX_CALLBACK 0x00000004
// A bit combined with the others. The sender is still blocked when (result & (ISMEX_REPLIED |
// ISMEX_SEND)) == ISMEX_SEND.
#define ISMEX_REPLIED 0x00000008
#define USER_TIMER_MINIMUM 0x0000000A
#define USER_TIMER_MAXIMUM 0x7FFFFFFF

// ---- Hooks -----------------------------------------------------------------------
#define WH_MSGFILTER (-1)
#define WH_JOURNALRECORD 0
#define WH_JOURNALPLAYBACK 1
#define WH_KEYBOARD 2
#define WH_GETMESSAGE 3
#define WH_CALLWNDPROC 4
#define WH_CBT 5
#define WH_SYSMSGFILTER 6
#define WH_MOUSE 7
#define WH_DEBUG 9
#define WH_SHELL 10
#define WH_FOREGROUNDIDLE 11
#define WH_CALLWNDPROCRET 12
// The low-level hooks are called in the thread that installed them, so that thread has to run a
// message loop. A slow callback delays the input itself.
#define WH_KEYBOARD_LL 13
#define WH_MOUSE_LL 14
#define HC_ACTION 0
#define HC_GETNEXT 1
#define HC_SKIP 2
// The message was peeked without being removed, so the hook will see the same key or click again.
// A hook that counts events should ignore calls with this code.
#define HC_NOREMOVE 3
#define HC_NOREM HC_NOREMOVE
// The code parameter of a WH_CBT hook. For most of these a nonzero result forbids the operation
// about to happen, so a hook that just watches should return what CallNextHookEx gives.
#define HCBT_MOVESIZE 0
#define HCBT_MINMAX 1
#define HCBT_QS 2
#define HCBT_CREATEWND 3
#define HCBT_DESTROYWND 4
#define HCBT_ACTIVATE 5
#define HCBT_CLICKSKIPPED 6
#define HCBT_KEYSKIPPED 7
#define HCBT_SYSCOMMAND 8
#define HCBT_SETFOCUS 9
#define MSGF_DIALOGBOX 0
#define MSGF_MESSAGEBOX 1
#define MSGF_MENU 2
#define MSGF_SCROLLBAR 5
#define MSGF_NEXTWINDOW 6
#define MSGF_USER 4096

// ---- Keys -------------------------------------------------------------------------
#define VK_LBUTTON 0x01
// Digits and letters have no names here; their codes are the ASCII values of '0' to '9' and 'A' to
// 'Z'. The mouse button codes are for GetKeyState and GetAsyncKeyState and do not arrive in key
// messages.
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
// WM_KEYDOWN and WM_KEYUP carry these side-neutral codes for Shift, Ctrl and Alt. The left and
// right codes from 0xA0 on serve GetKeyState and GetAsyncKeyState.
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_EXECUTE 0x2B
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
// The digits run without a gap, so vk - VK_NUMPAD0 is the digit: 0x67 - 0x60 = 7. These codes
// appear with Num Lock on; with it off the same keys report VK_HOME, VK_LEFT and so on.
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
// Contiguous as well: VK_F1 + n - 1 is function key n, so F5 is 0x70 + 4 = 0x74.
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
// The character on the OEM keys depends on the keyboard layout, except for PLUS, COMMA, MINUS and
// PERIOD. To get text, use WM_CHAR instead of mapping these codes by hand.
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE
#define VK_PROCESSKEY 0xE5

// ---- Cursors, system metrics, system parameters, colours -------------------------------
#define IDC_ARROW MAKEINTRESOURCEA(32512)
// These are integers wrapped as string pointers and must not be read as text. Load them with a
// null instance; the program's own instance would search its own resources.
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_UPARROW MAKEINTRESOURCEA(32516)
#define IDC_SIZE MAKEINTRESOURCEA(32640)
#define IDC_ICON MAKEINTRESOURCEA(32641)
#define IDC_SIZENWSE MAKEINTRESOURCEA(32642)
#define IDC_SIZENESW MAKEINTRESOURCEA(32643)
#define IDC_SIZEWE MAKEINTRESOURCEA(32644)
#define IDC_SIZENS MAKEINTRESOURCEA(32645)
#define IDC_SIZEALL MAKEINTRESOURCEA(32646)
#define IDC_NO MAKEINTRESOURCEA(32648)
#define IDC_HAND MAKEINTRESOURCEA(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEA(32650)
#define IDC_HELP MAKEINTRESOURCEA(32651)

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_SWAPBUTTON 23
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXICONSPACING 38
#define SM_CYICONSPACING 39
// The FIXEDFRAME and SIZEFRAME names are second names for the DLGFRAME and FRAME indices:
// SM_CXFIXEDFRAME is 7, SM_CXSIZEFRAME is 32.
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CXSIZEFRAME SM_CXFRAME
#define SM_CYSIZEFRAME SM_CYFRAME
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CYSMCAPTION 51
#define SM_CXSMSIZE 52
#define SM_CYSMSIZE 53
#define SM_CXMENUSIZE 54
#define SM_CYMENUSIZE 55
#define SM_CXMINIMIZED 57
#define SM_CYMINIMIZED 58
#define SM_CXMAXTRACK 59
#define SM_CYMAXTRACK 60
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62
#define SM_MOUSEPRESENT 19
#define SM_CMOUSEBUTTONS 43
#define SM_CXDRAG 68
#define SM_CYDRAG 69
#define SM_CXMENUCHECK 71
#define SM_CYMENUCHECK 72
#define SM_MOUSEWHEELPRESENT 75
// The origin of the rectangle around all monitors, negative when one lies left of or above the
// primary. Code that treats a negative screen position as off-screen must compare with this origin
// instead of 0.
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80
#define SM_CXFOCUSBORDER 83
#define SM_CYFOCUSBORDER 84
#define SM_REMOTESESSION 0x1000

#define SPI_GETBORDER 0x0005
#define SPI_GETKEYBOARDSPEED 0x000A
#define SPI_ICONHORIZONTALSPACING 0x000D
#define SPI_GETSCREENSAVETIMEOUT 0x000E
#define SPI_GETKEYBOARDDELAY 0x0016
#define SPI_GETICONTITLELOGFONT 0x001F
#define SPI_SETDOUBLECLICKTIME 0x0020
#define SPI_GETDRAGFULLWINDOWS 0x0026
// pv points to a NONCLIENTMETRICS whose cbSize must be filled in first. What pv points to differs
// with each SPI_ action, and the compiler cannot check it because the parameter is an untyped
// pointer.
#define SPI_GETNONCLIENTMETRICS 0x0029
#define SPI_GETWORKAREA 0x0030
#define SPI_GETHIGHCONTRAST 0x0042
#define SPI_GETKEYBOARDCUES 0x100A
#define SPI_GETMENUANIMATION 0x1002
#define SPI_GETCOMBOBOXANIMATION 0x1004
#define SPI_GETLISTBOXSMOOTHSCROLLING 0x1006
#define SPI_GETGRADIENTCAPTIONS 0x1008
#define SPI_GETHOTTRACKING 0x100E
#define SPI_GETMENUFADE 0x1012
#define SPI_GETSELECTIONFADE 0x1014
#define SPI_GETTOOLTIPANIMATION 0x1016
#define SPI_GETFLATMENU 0x1022
#define SPI_GETDROPSHADOW 0x1024
#define SPI_GETMOUSEHOVERWIDTH 0x0062
#define SPI_GETMOUSEHOVERHEIGHT 0x0064
#define SPI_GETMOUSEHOVERTIME 0x0066
#define SPI_SETMOUSEHOVERTIME 0x0067
// Lines to scroll for one full WHEEL_DELTA. With a setting of 3, a delta of -240 is -240 / 120 * 3
// = -6, six lines down. The largest UINT value means a page per notch, so test for it before
// multiplying.
#define SPI_GETWHEELSCROLLLINES 0x0068
#define SPI_GETMENUSHOWDELAY 0x006A
#define SPI_GETSHOWIMEUI 0x006E
#define SPI_GETFONTSMOOTHING 0x004A
#define SPI_GETCARETWIDTH 0x2006
#define SPIF_UPDATEINIFILE 0x0001
#define SPIF_SENDCHANGE 0x0002

#define COLOR_SCROLLBAR 0
// A class background may be given as a colour index plus one cast to HBRUSH, for example
// COLOR_WINDOW + 1 = 6. The added one keeps COLOR_SCROLLBAR, which is 0, apart from a null brush.
#define COLOR_BACKGROUND 1
#define COLOR_DESKTOP COLOR_BACKGROUND
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_BTNSHADOW 16
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_BTNHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30

// ---- TrackMouseEvent, FlashWindowEx, clipboard ---------------------------------------
#define TME_HOVER 0x00000001
#define TME_LEAVE 0x00000002
#define TME_NONCLIENT 0x00000010
#define TME_QUERY 0x40000000
// Combined with the flag to be withdrawn: TME_CANCEL | TME_LEAVE drops a pending leave request.
#define TME_CANCEL 0x80000000
#define HOVER_DEFAULT 0xFFFFFFFF
#define FLASHW_STOP 0
#define FLASHW_CAPTION 0x00000001
#define FLASHW_TRAY 0x00000002
#define FLASHW_ALL (FLASHW_CAPTION | FLASHW_TRAY)
#define FLASHW_TIMER 0x00000004
// Contains the FLASHW_TIMER bit (0x0C = 0x08 | 0x04), so a test for FLASHW_TIMER is true for this
// value as well. It flashes until the window comes to the foreground, whereas FLASHW_TIMER runs
// until FLASHW_STOP.
#define FLASHW_TIMERNOFG 0x0000000C
#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_UNICODETEXT 13
#define CF_HDROP 15
#define CF_LOCALE 16

// ---- Scroll bars ------------------------------------------------------------------
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
// Accepted by ShowScrollBar and EnableScrollBar. The calls that read or set a position or range
// work on one bar at a time.
#define SB_BOTH 3
#define SB_LINEUP 0
// The horizontal names repeat the vertical values, so one handler can serve WM_HSCROLL and
// WM_VSCROLL, but a switch must list just one name of each pair.
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
// The position that comes with the two THUMB codes is 16 bits wide. For ranges beyond that, call
// GetScrollInfo with SIF_TRACKPOS during the drag and read nTrackPos.
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
#define SIF_DISABLENOSCROLL 0x0008
#define SIF_TRACKPOS 0x0010
// Equals 0x17 and leaves out SIF_DISABLENOSCROLL (0x08), which is an option for SetScrollInfo and
// not a field to read or write.
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)
#define ESB_ENABLE_BOTH 0x0000
// The two arrow bits together, 1 | 2. LEFT, UP and LTUP are the same bit, and so are RIGHT, DOWN
// and RTDN.
#define ESB_DISABLE_BOTH 0x0003
#define ESB_DISABLE_LEFT 0x0001
#define ESB_DISABLE_RIGHT 0x0002
#define ESB_DISABLE_UP 0x0001
#define ESB_DISABLE_DOWN 0x0002
#define ESB_DISABLE_LTUP 0x0001
#define ESB_DISABLE_RTDN 0x0002
#define SBM_SETPOS 0x00E0
#define SBM_GETPOS 0x00E1
#define SBM_SETRANGE 0x00E2
#define SBM_SETRANGEREDRAW 0x00E6
#define SBM_GETRANGE 0x00E3
#define SBM_ENABLE_ARROWS 0x00E4
#define SBM_SETSCROLLINFO 0x00E9
#define SBM_GETSCROLLINFO 0x00EA
#define SBM_GETSCROLLBARINFO 0x00EB
#define SBS_HORZ 0x0000L
#define SBS_VERT 0x0001L
#define SBS_TOPALIGN 0x0002L
#define SBS_LEFTALIGN 0x0002L
#define SBS_BOTTOMALIGN 0x0004L
#define SBS_RIGHTALIGN 0x0004L
#define SBS_SIZEBOXTOPLEFTALIGN 0x0002L
#define SBS_SIZEBOXBOTTOMRIGHTALIGN 0x0004L
#define SBS_SIZEBOX 0x0008L
#define SBS_SIZEGRIP 0x0010L
// As LONG these are small negative numbers: 0xFFFFFFFA is -6, then -5 for the vertical bar and -4
// for the client area. The cast keeps comparisons with a LONG parameter signed on both sides.
#define OBJID_HSCROLL ((LONG)0xFFFFFFFA)
#define OBJID_VSCROLL ((LONG)0xFFFFFFFB)
#define OBJID_CLIENT ((LONG)0xFFFFFFFC)
#define CCHILDREN_SCROLLBAR 5
#define STATE_SYSTEM_UNAVAILABLE 0x00000001
#define STATE_SYSTEM_PRESSED 0x00000008
#define STATE_SYSTEM_INVISIBLE 0x00008000
#define STATE_SYSTEM_OFFSCREEN 0x00010000

// ---- Structures --------------------------------------------------------------------
typedef struct tagMSG {
  // Null for a message posted to the thread with PostThreadMessage. DispatchMessage has no window
  // to give such a message to, so the loop must handle it itself.
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  // Milliseconds in 32 bits, wrapping after about 49.7 days. Subtract two times as unsigned values
  // and compare the difference, not the times themselves.
  DWORD time;
  POINT pt;
} MSG, *PMSG, *LPMSG, *NPMSG;

typedef struct tagWNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  // Extra bytes for each window, zeroed at creation and reached through GetWindowLong with indices
  // from 0 up. A class used for dialogs with its own procedure must reserve the dialog manager's
  // share here.
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  // May be a real brush or a system colour index plus one. Null leaves erasing to the window's own
  // WM_ERASEBKGND or paint code.
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
} WNDCLASSA, *PWNDCLASSA, *LPWNDCLASSA, WNDCLASS, *PWNDCLASS, *LPWNDCLASS;

typedef struct tagWNDCLASSEXA {
  // Set to sizeof(WNDCLASSEX) before the call; registration fails otherwise.
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
} WNDCLASSEXA, *PWNDCLASSEXA, *LPWNDCLASSEXA, WNDCLASSEX, *PWNDCLASSEX, *LPWNDCLASSEX;

typedef struct tagCREATESTRUCTA {
  // The last argument of CreateWindowEx, passed through untouched. It commonly carries the object
  // pointer that WM_NCCREATE attaches to the window.
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  // The order here is cy, cx, y, x, the reverse of the CreateWindowEx arguments, so positional
  // initialisation copied from a call would swap the values.
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTA, *LPCREATESTRUCTA, CREATESTRUCT, *LPCREATESTRUCT;

typedef struct tagWINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  // The SWP_ flags decide which fields count: with SWP_NOMOVE the x and y above are meaningless,
  // and with SWP_NOSIZE so are cx and cy.
  UINT flags;
} WINDOWPOS, *LPWINDOWPOS, *PWINDOWPOS;

typedef struct tagNCCALCSIZE_PARAMS {
  // On entry: the new window rectangle, the old window rectangle and the old client rectangle. On
  // return rgrc[0] holds the new client rectangle. Coordinates are the parent's client area for a
  // child and the screen for a top-level window.
  RECT rgrc[3];
  PWINDOWPOS lppos;
} NCCALCSIZE_PARAMS, *LPNCCALCSIZE_PARAMS;

typedef struct tagSCROLLINFO {
  UINT cbSize;
  // The SIF_ bits select which fields are read or filled; the others are left alone. A field read
  // without its bit in the mask still holds whatever the caller put there.
  UINT fMask;
  int nMin;
  int nMax;
  // With a page set, the highest reachable position is nMax - (nPage - 1): for a range of 0 to 99
  // and a page of 10 that is 90. The field is unsigned, so cast it before mixing it with possibly
  // negative ints.
  UINT nPage;
  int nPos;
  int nTrackPos;
} SCROLLINFO, *LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;
typedef struct tagSCROLLBARINFO {
  DWORD cbSize;
  RECT rcScrollBar;  // screen coordinates
  int dxyLineButton;
  int xyThumbTop;  // relative to rcScrollBar
  int xyThumbBottom;
  int reserved;
  DWORD rgstate[CCHILDREN_SCROLLBAR + 1];  // bar, up arrow, page up, thumb, page down, down arrow
} SCROLLBARINFO, *PSCROLLBARINFO, *LPSCROLLBARINFO;

typedef struct tagMINMAXINFO {
  POINT ptReserved;
  // Size and position when maximised, followed by the limits for dragging the border. The
  // structure arrives filled with defaults, so a handler changes just the fields it cares about.
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
} MINMAXINFO, *PMINMAXINFO, *LPMINMAXINFO;

typedef struct tagPAINTSTRUCT {
  HDC hdc;
  // Nonzero when the background still has to be erased, that is when WM_ERASEBKGND did not do it.
  // The rectangle that follows is in client coordinates and bounds the area to redraw.
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
} PAINTSTRUCT, *PPAINTSTRUCT, *LPPAINTSTRUCT;

typedef struct tagNMHDR {
  // This header is the first member of larger notification structures. Check code, and hwndFrom or
  // idFrom, before casting the WM_NOTIFY lParam to the larger type.
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
} NMHDR, *LPNMHDR;

typedef struct tagSTYLESTRUCT {
  DWORD styleOld;
  // In WM_STYLECHANGING the handler may edit this value to alter the style about to be set; in
  // WM_STYLECHANGED the change has already happened.
  DWORD styleNew;
} STYLESTRUCT, *LPSTYLESTRUCT;

typedef struct tagWINDOWPLACEMENT {
  // Set to sizeof(WINDOWPLACEMENT) before GetWindowPlacement and SetWindowPlacement.
  UINT length;
  UINT flags;
  UINT showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  // The restored position, kept even while the window is minimised or maximised. It uses workspace
  // coordinates, which differ from screen coordinates when the taskbar is at the top or left, so
  // do not pass it to SetWindowPos.
  RECT rcNormalPosition;
} WINDOWPLACEMENT, *PWINDOWPLACEMENT, *LPWINDOWPLACEMENT;

typedef struct tagCOPYDATASTRUCT {
  ULONG_PTR dwData;
  DWORD cbData;
  PVOID lpData;
} COPYDATASTRUCT, *PCOPYDATASTRUCT;

typedef struct tagTRACKMOUSEEVENT {
  DWORD cbSize;
  DWORD dwFlags;
  HWND hwndTrack;
  DWORD dwHoverTime;
} TRACKMOUSEEVENT, *LPTRACKMOUSEEVENT;

typedef struct {
  UINT cbSize;
  HWND hwnd;
  DWORD dwFlags;
  UINT uCount;
  DWORD dwTimeout;
} FLASHWINFO, *PFLASHWINFO;

typedef struct tagMOUSEHOOKSTRUCT {
  POINT pt;
  HWND hwnd;
  UINT wHitTestCode;
  ULONG_PTR dwExtraInfo;
} MOUSEHOOKSTRUCT, *LPMOUSEHOOKSTRUCT, *PMOUSEHOOKSTRUCT;

typedef struct tagCBT_CREATEWNDA {
  struct tagCREATESTRUCTA* lpcs;
  HWND hwndInsertAfter;
} CBT_CREATEWNDA, *LPCBT_CREATEWNDA, CBT_CREATEWND, *LPCBT_CREATEWND;

typedef struct tagCBTACTIVATESTRUCT {
  BOOL fMouse;
  HWND hWndActive;
} CBTACTIVATESTRUCT, *LPCBTACTIVATESTRUCT;

typedef struct tagCWPSTRUCT {
  // The fields run in the reverse order of a window procedure's arguments, so assign them by name.
  LPARAM lParam;
  WPARAM wParam;
  UINT message;
  HWND hwnd;
} CWPSTRUCT, *PCWPSTRUCT, *LPCWPSTRUCT;

typedef struct tagHELPINFO {
  UINT cbSize;
  int iContextType;
  int iCtrlId;
  HANDLE hItemHandle;
  DWORD_PTR dwContextId;
  POINT MousePos;
} HELPINFO, *LPHELPINFO;

typedef struct tagNONCLIENTMETRICSA {
  // Names the layout the caller expects, with the trailing iPaddedBorderWidth counted in. A system
  // that knows just the shorter layout rejects the full size.
  UINT cbSize;
  int iBorderWidth;
  int iScrollWidth;
  int iScrollHeight;
  int iCaptionWidth;
  int iCaptionHeight;
  LOGFONTA lfCaptionFont;
  int iSmCaptionWidth;
  int iSmCaptionHeight;
  LOGFONTA lfSmCaptionFont;
  int iMenuWidth;
  int iMenuHeight;
  LOGFONTA lfMenuFont;
  LOGFONTA lfStatusFont;
  LOGFONTA lfMessageFont;
  int iPaddedBorderWidth;
} NONCLIENTMETRICSA, *LPNONCLIENTMETRICSA, NONCLIENTMETRICS, *LPNONCLIENTMETRICS;

#ifndef GET_SC_WPARAM
// The system uses the low four bits of a WM_SYSCOMMAND wParam itself, so a direct comparison can
// miss: dragging by the caption sends 0xF012, and 0xF012 & 0xFFF0 = 0xF010, which is SC_MOVE.
#define GET_SC_WPARAM(w) ((int)(w) & 0xFFF0)
#endif

// ---- Functions ---------------------------------------------------------------------
// Classes
ATOM RegisterClassA(const WNDCLASSA* wc);
ATOM RegisterClass(const WNDCLASSA* wc);
ATOM RegisterClassExA(const WNDCLASSEXA* wc);
ATOM RegisterClassEx(const WNDCLASSEXA* wc);
BOOL UnregisterClassA(LPCSTR name, HINSTANCE inst);
BOOL UnregisterClass(LPCSTR name, HINSTANCE inst);
BOOL GetClassInfoA(HINSTANCE inst, LPCSTR name, WNDCLASSA* wc);
BOOL GetClassInfo(HINSTANCE inst, LPCSTR name, WNDCLASSA* wc);
BOOL GetClassInfoExA(HINSTANCE inst, LPCSTR name, WNDCLASSEXA* wc);
BOOL GetClassInfoEx(HINSTANCE inst, LPCSTR name, WNDCLASSEXA* wc);
// max counts the terminating zero, and a longer name is cut to fit. The result is the number of
// characters copied, or 0 on failure.
int GetClassNameA(HWND hwnd, LPSTR buf, int max);
int GetClassName(HWND hwnd, LPSTR buf, int max);
DWORD GetClassLongA(HWND hwnd, int index);
DWORD GetClassLong(HWND hwnd, int index);
DWORD SetClassLongA(HWND hwnd, int index, LONG value);
DWORD SetClassLong(HWND hwnd, int index, LONG value);
ULONG_PTR GetClassLongPtrA(HWND hwnd, int index);
ULONG_PTR GetClassLongPtr(HWND hwnd, int index);
ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value);
ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value);

// Windows
HWND CreateWindowExA(DWORD exstyle, LPCSTR cls, LPCSTR name, DWORD style, int x, int y, int w, int h, HWND parent,
                     HMENU menu, HINSTANCE inst, LPVOID param);
HWND CreateWindowEx(DWORD exstyle, LPCSTR cls, LPCSTR name, DWORD style, int x, int y, int w, int h, HWND parent,
                    HMENU menu, HINSTANCE inst, LPVOID param);
HWND CreateWindowA(LPCSTR cls, LPCSTR name, DWORD style, int x, int y, int w, int h, HWND parent, HMENU menu,
                   HINSTANCE inst, LPVOID param);
HWND CreateWindow(LPCSTR cls, LPCSTR name, DWORD style, int x, int y, int w, int h, HWND parent, HMENU menu,
                  HINSTANCE inst, LPVOID param);
// Works for windows of the calling thread. For another thread's window, post WM_CLOSE and let its
// owner destroy it.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
// Minimises the window; it does not destroy it. DestroyWindow is the call that ends a window.
BOOL CloseWindow(HWND hwnd);
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Subclassing code passes messages on to the saved procedure through this call instead of calling
// the pointer, because the value returned by GetWindowLongPtr may be a handle and not a callable
// address.
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LONG GetWindowLongA(HWND hwnd, int index);
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLongA(HWND hwnd, int index, LONG value);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
// Returns the previous value, and 0 on failure. As 0 can also be a genuine old value, call
// SetLastError(0) first and check GetLastError to tell the two apart.
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
WORD GetWindowWord(HWND hwnd, int index);
// The window stores the handle without owning what it refers to. Remove each property with
// RemoveProp before the window is gone and free the data separately.
BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data);
BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data);
HANDLE GetPropA(HWND hwnd, LPCSTR name);
HANDLE GetProp(HWND hwnd, LPCSTR name);
HANDLE RemovePropA(HWND hwnd, LPCSTR name);
HANDLE RemoveProp(HWND hwnd, LPCSTR name);
int EnumPropsA(HWND hwnd, PROPENUMPROCA proc);

HWND GetParent(HWND hwnd);
// Does not touch the WS_CHILD and WS_POPUP bits. When turning a popup into a child or back, change
// the style as well.
HWND SetParent(HWND child, HWND parent);
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetTopWindow(HWND hwnd);
HWND GetNextWindow(HWND hwnd, UINT cmd);
HWND GetLastActivePopup(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lp);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lp);
BOOL EnumThreadWindows(DWORD tid, WNDENUMPROC proc, LPARAM lp);
HWND FindWindowA(LPCSTR cls, LPCSTR name);
HWND FindWindow(LPCSTR cls, LPCSTR name);
HWND FindWindowExA(HWND parent, HWND after, LPCSTR cls, LPCSTR name);
HWND FindWindowEx(HWND parent, HWND after, LPCSTR cls, LPCSTR name);
HWND GetDesktopWindow();
HWND GetShellWindow();
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD pid);
int GetDlgCtrlID(HWND hwnd);
HWND GetDlgItem(HWND dlg, int id);

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int w, int h, BOOL repaint);
// n is a starting size, and the list can grow. Carry on with the handle each DeferWindowPos
// returns, since it may differ from the one passed in; if it is null, abandon the batch without
// calling EndDeferWindowPos.
HDWP BeginDeferWindowPos(int n);
HDWP DeferWindowPos(HDWP dwp, HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
BOOL EndDeferWindowPos(HDWP dwp);
BOOL GetWindowRect(HWND hwnd, LPRECT rc);
BOOL GetClientRect(HWND hwnd, LPRECT rc);
BOOL ClientToScreen(HWND hwnd, LPPOINT pt);
BOOL ScreenToClient(HWND hwnd, LPPOINT pt);
// A null window stands for the screen. A RECT can be converted as two points with n = 2, which
// also keeps left and right in order when one of the windows is mirrored.
int MapWindowPoints(HWND from, HWND to, LPPOINT pts, UINT n);
HWND WindowFromPoint(POINT pt);
HWND ChildWindowFromPoint(HWND parent, POINT pt);
HWND ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags);
HWND RealChildWindowFromPoint(HWND parent, POINT pt);
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp);
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp);
// Grows a wanted client rectangle to the window rectangle. Left and top usually turn negative, so
// take the size as right - left and bottom - top. Scroll bars are not included.
BOOL AdjustWindowRect(LPRECT rc, DWORD style, BOOL menu);
BOOL AdjustWindowRectEx(LPRECT rc, DWORD style, BOOL menu, DWORD exstyle);
BOOL BringWindowToTop(HWND hwnd);
// Returns whether the window was visible before, not whether the call succeeded. The first call in
// a program may follow the start-up settings instead of cmd.
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL ShowWindowAsync(HWND hwnd, int cmd);
BOOL ShowOwnedPopups(HWND hwnd, BOOL show);
// Also checks the ancestors: a child with WS_VISIBLE set still gives FALSE when its parent is
// hidden. Being covered by other windows does not matter.
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL OpenIcon(HWND hwnd);
// The result tells whether the window was disabled before the call. When closing a modal window,
// enable its owner before destroying it, or activation may jump to another program.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsWindowUnicode(HWND hwnd);
BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
BOOL SetWindowText(HWND hwnd, LPCSTR text);
int GetWindowTextA(HWND hwnd, LPSTR buf, int max);
int GetWindowText(HWND hwnd, LPSTR buf, int max);
int GetWindowTextLengthA(HWND hwnd);
int GetWindowTextLength(HWND hwnd);
// After success the system owns the region, so the caller must neither use nor delete it.
// GetWindowRgn copies into a region the caller has already created.
int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw);
int GetWindowRgn(HWND hwnd, HRGN rgn);
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags);
BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags);
// pblend points to a BLENDFUNCTION (declared with the drawing functions).
BOOL UpdateLayeredWindow(HWND hwnd, HDC dst, POINT* pos, SIZE* size, HDC src, POINT* srcpos, COLORREF key,
                         const void* pblend, DWORD flags);
BOOL LockWindowUpdate(HWND hwnd);

// Scroll bars of a window (SB_HORZ, SB_VERT) or of a scroll-bar control (SB_CTL)
int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO si, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO si);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, LPINT min, LPINT max);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
BOOL EnableScrollBar(HWND hwnd, UINT bars, UINT arrows);
BOOL GetScrollBarInfo(HWND hwnd, LONG object, PSCROLLBARINFO info);

// Messages
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Runs the receiver before it returns. Sending to another thread blocks until that thread handles
// messages, and meanwhile this thread can be re-entered by messages sent to it.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT flags, UINT timeout,
                            PDWORD_PTR result);
LRESULT SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT flags, UINT timeout, PDWORD_PTR result);
BOOL SendNotifyMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
BOOL SendNotifyMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
BOOL SendMessageCallbackA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, SENDASYNCPROC cb, ULONG_PTR data);
BOOL SendMessageCallback(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, SENDASYNCPROC cb, ULONG_PTR data);
// Returns before the message is handled, so pointers to locals in wp or lp will be stale by then.
// Pass heap data and let the receiver free it, and free it at the sender when this returns FALSE.
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
BOOL PostThreadMessageA(DWORD tid, UINT msg, WPARAM wp, LPARAM lp);
BOOL PostThreadMessage(DWORD tid, UINT msg, WPARAM wp, LPARAM lp);
void PostQuitMessage(int code);
BOOL InSendMessage();
DWORD InSendMessageEx(LPVOID reserved);
BOOL ReplyMessage(LRESULT result);
BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last);
// Returns 0 for WM_QUIT and -1 on error, so a loop written as while (GetMessage(...)) keeps
// running on errors. Compare the result with > 0.
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last);
BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT flags);
BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT flags);
// Posts the WM_CHAR that belongs to a key press and leaves the key message as it is. Call it
// before DispatchMessage; without it, edit controls receive no text.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
BOOL WaitMessage();
// A result of WAIT_OBJECT_0 + n, one past the last handle, means messages are waiting. Empty the
// queue before waiting again, since messages already seen do not end the next wait.
DWORD MsgWaitForMultipleObjects(DWORD n, const HANDLE* handles, BOOL wait_all, DWORD timeout, DWORD mask);
DWORD MsgWaitForMultipleObjectsEx(DWORD n, const HANDLE* handles, DWORD timeout, DWORD mask, DWORD flags);
DWORD GetQueueStatus(UINT flags);
BOOL GetInputState();
UINT RegisterWindowMessageA(LPCSTR name);
UINT RegisterWindowMessage(LPCSTR name);
// Packs the screen position at the time of the last message. Unpack it with GET_X_LPARAM and
// GET_Y_LPARAM to keep negative coordinates.
DWORD GetMessagePos();
LONG GetMessageTime();
LPARAM GetMessageExtraInfo();
BOOL CallMsgFilterA(LPMSG msg, int code);
BOOL CallMsgFilter(LPMSG msg, int code);

// Timers
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
// A WM_TIMER already in the queue is not withdrawn, so the handler should tolerate one late tick.
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Painting
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
// Closes each BeginPaint, on early exits too. It releases the device context and shows the caret
// again that BeginPaint had hidden.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
BOOL InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase);
BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rc);
BOOL ValidateRgn(HWND hwnd, HRGN rgn);
// Sends WM_PAINT straight to the window procedure, past the queue, if the update region is not
// empty. Otherwise it does nothing.
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, const RECT* rc, HRGN rgn, UINT flags);
BOOL GetUpdateRect(HWND hwnd, LPRECT rc, BOOL erase);
int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase);
HDC GetDC(HWND hwnd);
HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags);
HDC GetWindowDC(HWND hwnd);
// Pairs with GetDC, GetDCEx and GetWindowDC, on the same thread. A context from BeginPaint goes
// back through EndPaint, and one from CreateDC through DeleteDC.
int ReleaseDC(HWND hwnd, HDC dc);
HWND WindowFromDC(HDC dc);
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, LPRECT rcupdate,
                   UINT flags);
BOOL FlashWindow(HWND hwnd, BOOL invert);
BOOL FlashWindowEx(PFLASHWINFO info);

// Input
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
// Restores a minimised window and makes it the foreground one (what Alt+Tab does).
void SwitchToThisWindow(HWND hwnd, BOOL alt_tab);
// The high bit means pressed, so the result is negative while the key is down; the low bit is the
// toggle state of Caps Lock and the like. It reflects the messages read so far, while
// GetAsyncKeyState asks for the state at this moment.
SHORT GetKeyState(int vk);
SHORT GetAsyncKeyState(int vk);
BOOL GetKeyboardState(PBYTE state);
BOOL SetKeyboardState(PBYTE state);
UINT MapVirtualKeyA(UINT code, UINT type);
UINT MapVirtualKey(UINT code, UINT type);
// The low byte is the virtual key and the high byte the shift state: 1 Shift, 2 Ctrl, 4 Alt. 'A'
// on a US layout gives 0x0141. Both bytes are -1 when no key produces the character.
SHORT VkKeyScanA(CHAR ch);
SHORT VkKeyScan(CHAR ch);
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme);
BOOL _TrackMouseEvent(LPTRACKMOUSEEVENT tme);
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT ms);
BOOL SwapMouseButton(BOOL swap);
void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extra);
void keybd_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR extra);
#define KEYEVENTF_EXTENDEDKEY 0x0001
// Without this flag keybd_event presses the key. Each press needs a matching release, or the key
// stays down for the programs that follow.
#define KEYEVENTF_KEYUP 0x0002
#define MOUSEEVENTF_MOVE 0x0001
#define MOUSEEVENTF_LEFTDOWN 0x0002
#define MOUSEEVENTF_LEFTUP 0x0004
#define MOUSEEVENTF_RIGHTDOWN 0x0008
#define MOUSEEVENTF_RIGHTUP 0x0010
#define MOUSEEVENTF_MIDDLEDOWN 0x0020
#define MOUSEEVENTF_MIDDLEUP 0x0040
#define MOUSEEVENTF_WHEEL 0x0800
// With this flag dx and dy are positions from 0 to 65535 across the primary screen, not pixels:
// the middle is about 32768 on any resolution. Without it they are relative movement.
#define MOUSEEVENTF_ABSOLUTE 0x8000

// Cursors and caret
HCURSOR LoadCursorA(HINSTANCE inst, LPCSTR name);
HCURSOR LoadCursor(HINSTANCE inst, LPCSTR name);
// Lasts until the next WM_SETCURSOR, when DefWindowProc puts the class cursor back. To keep a
// cursor, set it in that handler and return TRUE.
HCURSOR SetCursor(HCURSOR cur);
HCURSOR GetCursor();
BOOL GetCursorPos(LPPOINT pt);
BOOL SetCursorPos(int x, int y);
BOOL ClipCursor(const RECT* rc);
BOOL GetClipCursor(LPRECT rc);
// Changes a counter and returns the new count; the cursor shows while it is 0 or more. Each hide
// has to be matched by one show.
int ShowCursor(BOOL show);
BOOL DestroyCursor(HCURSOR cur);
BOOL CreateCaret(HWND hwnd, HBITMAP bmp, int w, int h);
// A thread's queue has one caret, so create it on WM_SETFOCUS and destroy it on WM_KILLFOCUS.
// Holding it longer disturbs the window that gets the focus next.
BOOL DestroyCaret();
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(LPPOINT pt);
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT ms);

// Hooks
HHOOK SetWindowsHookExA(int type, HOOKPROC proc, HINSTANCE mod, DWORD tid);
HHOOK SetWindowsHookEx(int type, HOOKPROC proc, HINSTANCE mod, DWORD tid);
BOOL UnhookWindowsHookEx(HHOOK hook);
// Passes the call to the next hook in the chain. Leaving it out cuts off hooks that were installed
// earlier.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wp, LPARAM lp);

// System
int GetSystemMetrics(int index);
BOOL SystemParametersInfoA(UINT action, UINT param, PVOID pv, UINT winini);
BOOL SystemParametersInfo(UINT action, UINT param, PVOID pv, UINT winini);
DWORD GetSysColor(int index);
// The system owns these brushes, so they must not be passed to DeleteObject.
HBRUSH GetSysColorBrush(int index);

// Clipboard (in process)
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Open the clipboard, empty it, set the data and close it, in that order. Emptying frees the old
// contents and makes the window that opened the clipboard its owner.
BOOL EmptyClipboard();
// On success the clipboard takes over the handle, and the caller must not free it. On failure it
// stays with the caller.
HANDLE SetClipboardData(UINT fmt, HANDLE data);
// The handle still belongs to the clipboard: copy the contents before CloseClipboard and do not
// free it.
HANDLE GetClipboardData(UINT fmt);
BOOL IsClipboardFormatAvailable(UINT fmt);
HWND GetClipboardOwner();
int CountClipboardFormats();
// Registered formats share the registered messages' names and numbers (0xC000 up).
UINT RegisterClipboardFormatA(LPCSTR name);
UINT RegisterClipboardFormat(LPCSTR name);
int GetClipboardFormatNameA(UINT format, LPSTR buf, int max);  // characters copied; 0 for predefined formats
int GetClipboardFormatName(UINT format, LPSTR buf, int max);

// IME: no input method editor here; the calls succeed and do nothing.
typedef HANDLE HIMC;
HIMC ImmGetContext(HWND hwnd);
BOOL ImmReleaseContext(HWND hwnd, HIMC imc);
HIMC ImmAssociateContext(HWND hwnd, HIMC imc);
BOOL ImmSetOpenStatus(HIMC imc, BOOL open);
BOOL ImmGetOpenStatus(HIMC imc);

#include "winuser_dlg.h"
