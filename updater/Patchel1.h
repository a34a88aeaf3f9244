// The updater's application object: the start sequence and the exit clean-up.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

class CPatchel1App : public CWinApp {
 public:
  BOOL InitInstance() override;
  int ExitInstance() override;
};
