// Object-storage upload through oss_c_sdk, loaded at run time from the program folder.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "ZYToolsDef.h"

namespace ZYNS {

class ZYTOOLS_API COssUserInfo {
 public:
  std::string m_strInfo;
};

class ZYTOOLS_API COss {
 public:
  typedef void (*PROGRESS)(int64_t, int64_t);

  COss();
  ~COss();

  int Init();
  int CreateDir(const char* remote_folder);
  int UpLoadFile(const char* local_path, const char* object_name, PROGRESS progress);

 private:
  COss(const COss&) = delete;
  COss& operator=(const COss&) = delete;
  void Destroy();

  int (*m_pInitialize)();
  void (*m_pDeinitialize)();
  int (*m_pCreateDir)(void*, const char*);
  int (*m_pPutObjectToDir)(void*, const char*, const char*);
  int (*m_pMultipartUpload)(void*, const char*, const char*, int64_t, int, int64_t, int64_t, PROGRESS);
  HMODULE m_hModule;
};

}  // namespace ZYNS

// The remote folder prefix of uploads; 1.
ZYTOOLS_API int GetOssUserInfo(std::string& out);
