// Lines of one "[name]" section of a text file, the name matched without regard to case.
#pragma once
#include <windows.h>
#include <plat/afxbase.h>  // CString

#include <vector>

#include "ZYToolsDef.h"

namespace ZYNS {

class ZYTOOLS_API CCfgFile {
 public:
  // Appends the section's lines (trimmed; empty lines, "::" and "#" comments skipped) to out.
  // 0 when the file is empty or cannot be opened for reading and writing, else 1.
  static int ReadConfigSectionEntry(const char* file, const char* section, std::vector<CString>& out);
};

}  // namespace ZYNS
