// Memory regions (VirtualQuery) and the process list (EnumProcesses).
#pragma once
#include "wintypes.h"

typedef struct _MEMORY_BASIC_INFORMATION {
  PVOID BaseAddress;
  PVOID AllocationBase;  // for an address inside a module: the module's handle
  DWORD AllocationProtect;
  SIZE_T RegionSize;
  DWORD State;
  DWORD Protect;
  DWORD Type;
} MEMORY_BASIC_INFORMATION, *PMEMORY_BASIC_INFORMATION;

#define MEM_COMMIT 0x1000
#define MEM_RESERVE 0x2000
#define MEM_FREE 0x10000
#define MEM_PRIVATE 0x20000
#define MEM_MAPPED 0x40000
#define MEM_IMAGE 0x1000000
#ifndef PAGE_NOACCESS
#define PAGE_NOACCESS 0x01
#define PAGE_READONLY 0x02
#define PAGE_READWRITE 0x04
#define PAGE_EXECUTE 0x10
#define PAGE_EXECUTE_READ 0x20
#define PAGE_EXECUTE_READWRITE 0x40
#endif

// The region of this process that holds addr; 0 (ERROR_INVALID_PARAMETER) outside every region.
SIZE_T VirtualQuery(LPCVOID addr, PMEMORY_BASIC_INFORMATION info, SIZE_T length);
// The ids of the running processes; *needed is the bytes written.
BOOL EnumProcesses(DWORD* ids, DWORD bytes, DWORD* needed);
BOOL K32EnumProcesses(DWORD* ids, DWORD bytes, DWORD* needed);
