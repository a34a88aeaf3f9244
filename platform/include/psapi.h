#pragma once
#include <windows.h>
// The ids of the running processes (from /proc); `needed` gets the bytes written.
BOOL EnumProcesses(DWORD* ids, DWORD bytes, DWORD* needed);
