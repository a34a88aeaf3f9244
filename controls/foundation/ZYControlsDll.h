// Start and release of the control library, called once each by the main program: the start
// after the log is up and before the trading and quote modules, the release at exit after
// the trading module. UI thread; no lock.
#pragma once
#include "ZYControlsDef.h"

extern "C" {
// 1 when the library is started (or already was); 0 after the failing step's message box,
// with the earlier steps' effects kept.
ZYCONTROLS_API int InitZYControlsDll();
// Releases what a successful start set up; nothing before one.
ZYCONTROLS_API void ReleaseZYControlsDll();
// A debugging hook called at exit; does nothing.
ZYCONTROLS_API void DebugControlsMemTrack();
}
