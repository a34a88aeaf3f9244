// Daily clean-up of old log files below the folders listed in FileClear.ini.
#pragma once
#include <windows.h>
#include <plat/afxbase.h>  // CString

#include <string>
#include <vector>

#include "MThreadedJobQ.h"
#include "ZYToolsDef.h"

namespace ZYNS {

class ZYTOOLS_API CFileClear {
 public:
  CFileClear();
  virtual ~CFileClear();

  // Reads section "LogClear" of folder + ini_name and, once per today text, queues one
  // clean-up job per listed folder on threadedJobQ. Folders that lead outside folder are
  // logged and skipped.
  static void RunClearEx(const CString& folder, const CString& ini_name, const CString& today);

  int SetLogPath(const char* path);
  void SetMaxDay(int days);
  void AddFileTypeName(const char* ending);
  int RunClear();
  int IsDelete(const WIN32_FIND_DATAA* data);
  int CallFindFile(const char* folder, const char* name, const WIN32_FIND_DATAA* data, int flag);
  static int CallFindFileFunc(const char* folder, const char* name, void* user, const WIN32_FIND_DATAA* data,
                              int flag);
  void JobExecute(CJob* job);
  void JobDelete(CJob* job);

  // Splits text at the byte separator sep: empty pieces between separators are kept, a
  // last piece only when it is not empty.
  static std::vector<std::string> Split(const std::string& text, const std::string& sep);

 private:
  CString m_strPath;
  int m_nMaxDay;
  std::vector<CString> m_vtFileType;
  std::string m_strHostRoot;  // canonical host form of the root, set by RunClear
};

}  // namespace ZYNS
