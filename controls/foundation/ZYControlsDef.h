// Export macro and common definitions of the ZYControls library.
#pragma once

#define ZYCONTROLS_API __attribute__((visibility("default")))

namespace ZYNS {}
