// The application object: starts every deliverable in a fixed order on the UI thread, lets the
// user log in, runs the main dialog modally and releases everything in a second fixed order.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <string>
#include <vector>

#include "SystemInfo.h"

class CKWTRApp : public CWinApp {
 public:
  CKWTRApp();

  // The start-up in its eleven steps; always false, so that the framework ends the program
  // (and runs ExitInstance) after the main dialog has closed or a step stopped.
  BOOL InitInstance() override;
  // The shut-down in its eight steps, on every path.
  int ExitInstance() override;

  // True at once after a trading login; otherwise the login dialog (false when cancelled,
  // nothing changed), test mode after an offline login, the new login kind and the start
  // usage report.
  bool Login();
  // 0 before any login, 1 trading (offline included), 2 guest.
  int GetLoginKind() const { return m_nLoginKind; }
  void ResetLoginKind() { m_nLoginKind = 2; }
  // One usage record to Countor when item 0 of Other.xml names a server: "P002" at exit,
  // else "P000" (guest) or "P001" (trading, with the user id).
  void SendUsageReport(bool exit);
  // system_info.txt in the cache folder, rewritten at every start; then an extra crash file.
  void WriteSystemInfo();
  std::string GetSystemInfoPath() const;
  // The text WriteSystemInfo writes (GBK, CR LF): this machine's facts and one block of
  // four lines per adapter.
  static std::string MakeSystemInfo(const std::vector<ZYNS::st_network_info>& adapters);
  // 1: another instance was asked to come forward, start-up stops. 0: go on.
  int StartUpdater();
  // The command line as the program got it.
  const char* GetCmdLine() const { return m_lpCmdLine ? m_lpCmdLine : ""; }

 private:
  int m_nLoginKind = 0;
};

// Another instance of this program folder runs: its windows were asked to come forward.
bool IsAnotherInstanceRunning();

extern CKWTRApp theApp;
