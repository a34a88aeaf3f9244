// TOOL's copies of the utility library's classes: the utility library's own headers read
// with their namespace renamed to TOOL, as TOOL compiles those sources (tool/CMakeLists.txt).
// Include it before TOOL's String.h and before any header of tools/: one translation unit
// sees either the utility library's forms or TOOL's.
#pragma once
#ifndef ZY_TOOL_COPY
#define ZY_TOOL_COPY
#endif
#pragma push_macro("ZYNS")
#undef ZYNS
#define ZYNS TOOL
#include "../tools/CharsetConvert.h"
#include "../tools/FileManage.h"
#include "../tools/MDC.h"
#include "../tools/ProcessHelper.h"
#include "../tools/Proxy.h"
#include "../tools/Socket.h"
#include "../tools/TextHelper.h"
#include "../tools/ThreadEx.h"
#include "../tools/TreeList.h"
#pragma pop_macro("ZYNS")
