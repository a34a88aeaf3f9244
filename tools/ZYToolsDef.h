// Export macro and common definitions of the ZYTools library.
#pragma once

#define ZYTOOLS_API __attribute__((visibility("default")))

namespace ZYNS {}
