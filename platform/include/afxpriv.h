/*
 * Supplies message numbers 0x0361 to 0x0367 on top of the window headers, each guarded so that an
 * earlier definition stands.
 */
#pragma once
#include <windows.h>
#include "plat/afxbase.h"
#include "plat/afxgdi.h"
#include "plat/afxwin.h"

// MFC's private window messages.
#ifndef WM_SIZEPARENT
#define WM_SIZEPARENT 0x0361
#endif
#ifndef WM_SETMESSAGESTRING
#define WM_SETMESSAGESTRING 0x0362
#endif
#ifndef WM_IDLEUPDATECMDUI
#define WM_IDLEUPDATECMDUI 0x0363
#endif
#ifndef WM_INITIALUPDATE
#define WM_INITIALUPDATE 0x0364
#endif
#ifndef WM_COMMANDHELP
#define WM_COMMANDHELP 0x0365
#endif
#ifndef WM_HELPHITTEST
#define WM_HELPHITTEST 0x0366
#endif
#ifndef WM_EXITHELPMODE
// Stays below WM_USER (0x0400), where application-defined messages begin.
#define WM_EXITHELPMODE 0x0367
#endif
