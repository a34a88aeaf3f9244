// The Win32 API as the system sees it. Each part of the layer adds its own header.
#pragma once
#include "plat/wintypes.h"
#include "plat/winerror.h"
#include "plat/crt.h"        // CRT helpers of the Windows C runtime
#include "plat/winbase.h"    // threads, sync, time, files, INI, modules
#include "plat/winnls.h"     // code pages
#include "plat/kernel2.h"    // registry, processes, system info, pipes, crypto, crash, mm timers, sound
#include "plat/wingdi.h"     // GDI
#include "plat/winspool.h"   // printer DCs and print jobs
#include "plat/commdlg.h"    // common dialogs
#include "plat/winuser.h"    // windows, messages, input, dialogs, controls, menus
#include "plat/winuser_extra.h"  // edges, frame controls, flat scroll bars, clipboard names
#include "plat/shellapi.h"   // file drops
#include "plat/winmem.h"     // process list
