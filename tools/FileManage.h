// File and folder operations on Windows-view paths, registry values, the shell version and rounding.
#pragma once
#include <windows.h>

#include "ZYToolsDef.h"

namespace ZYNS {

// A non-zero result ends the walk. Files: folder ends with a backslash, flag 1.
// End of a folder: folder as the walk received it, name and data null, flag 1.
typedef int (*TRAVERSE_CALLBACK)(const char* folder, const char* name, void* user, const WIN32_FIND_DATAA* data,
                                 int flag);
typedef int (*DELETE_NOTIFY)(const char* folder, const char* name, void* user, int success, DWORD error);
typedef int (*COPY_NOTIFY)(const char* src_folder, const char* dst_folder, const char* name, void* user,
                           int success, DWORD error);

class ZYTOOLS_API CFileManage {
 public:
  CFileManage();
  ~CFileManage();

  static int IsValid(const char* path);
#ifdef ZY_TOOL_COPY
  // TOOL's: the file time in local time as "yyyy-mm-dd hh:mm:ss" into 30 bytes; 0 when a
  // conversion fails.
  static int FormatFileTime(const FILETIME& time, char* buffer);
#endif
  static int DefaultAttrib(const char* path);
  static int CopyFile_(const char* from, const char* to, DWORD* error);
  static int CreateFolder(const char* path, DWORD* error);
  static int DeleteFolder(const char* path, DWORD* error);
  // 1 on success, 0 on any failure (the code in error).
  static int DeleteFileEx(const char* path, DWORD* error);
  static void CreateFolderEx(const char* path);
  static void TraverseFolder(const char* folder, TRAVERSE_CALLBACK callback, void* user, int& stop, int recurse);

  void Init(void* user);
  // mode 2 keeps the folder itself.
  int DeleteFolder(const char* folder, int mode, DELETE_NOTIFY notify);
  // mode 1 copies the folder itself into target, mode 2 only its top-level files, else its content.
  int CopyFolder(const char* source, const char* target, int mode, COPY_NOTIFY notify);

 private:
  void* m_pUser;
};

class ZYTOOLS_API CSysVersion {
 public:
  enum VERSION {
    VER_UNKNOWN = -1,
    VER_NEWER = 5,
    VER_4_0 = 0x40000,
    VER_5_0 = 0x50000,
    VER_6_0 = 0x60000,
    VER_6_1 = 0x60001,
  };
  virtual ~CSysVersion() {}
  // Shell32.dll's version packed as major << 16 | minor; 0 when it cannot be read.
  static void GetSysVersion(DWORD& out);
  static VERSION GetSysVersion();
  static VERSION VersionOf(DWORD packed);
  int IsOsVersionVistaOrGreater();
};

// Rounds value half up to decimals places (2.35 -> 2.4, -2.35 -> -2.3, -2.36 -> -2.4); also returned.
ZYTOOLS_API double FRound(double& value, unsigned short decimals);

}  // namespace ZYNS

namespace RegUtil {
ZYTOOLS_API LONG GetRegValue(char* buffer, HKEY root, const char* sub, const char* name, DWORD* size, DWORD type);
ZYTOOLS_API LONG GetRegValue(char* buffer, HKEY root, const char* sub, const char* name, DWORD type);
ZYTOOLS_API LONG SetRegValue(HKEY root, const char* sub, const char* name, const BYTE* data, DWORD size, DWORD type);
ZYTOOLS_API LONG SetRegValue(HKEY root, const char* sub, const char* name, const char* text);
ZYTOOLS_API LONG SetRegValue(HKEY root, const char* sub, const char* name, DWORD value);
}  // namespace RegUtil
