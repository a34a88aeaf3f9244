// The process list (psapi's EnumProcesses).
#pragma once
#include "wintypes.h"

// The ids of the running processes; *needed is the bytes written (a short buffer is cut).
BOOL EnumProcesses(DWORD* ids, DWORD bytes, DWORD* needed);
BOOL K32EnumProcesses(DWORD* ids, DWORD bytes, DWORD* needed);
