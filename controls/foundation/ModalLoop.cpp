/*
 * Fetches messages for modal loops, treating GetMessageA's -1 as the end.
 */
#include "ModalLoop.h"

namespace ZYNS {

bool GetModalMessage(MSG& msg) {
  BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
  if (got == 0) ::PostQuitMessage(static_cast<int>(msg.wParam));
  return got > 0;
}

}  // namespace ZYNS
