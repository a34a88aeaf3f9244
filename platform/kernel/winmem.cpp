// psapi's K32 alias of EnumProcesses (kernel/psapi.cpp).
#include "windows.h"

BOOL K32EnumProcesses(DWORD* ids, DWORD bytes, DWORD* needed) { return EnumProcesses(ids, bytes, needed); }
