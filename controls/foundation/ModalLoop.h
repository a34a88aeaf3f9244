// The message read of the library's own modal loops (bar and thumb drags).
#pragma once
#include <windows.h>

#include "ZYControlsDef.h"

namespace ZYNS {

// Reads the next message of the thread. False ends the loop: on WM_QUIT, which is posted
// again so that the outer loop still sees it, and on an error.
ZYCONTROLS_API bool GetModalMessage(MSG& msg);

}  // namespace ZYNS
