// Helper program of the tools-sys tests.
//   instance            prints the single-instance result
//   hold <file>         takes the instance, prints HELD, waits (at most 60 s) until file exists
//   args <file> ...     writes its arguments to file, one a line
//   unique              prints the computer identifier
//   serve <file>        takes the instance, shows a main window, prints HELD <result> <pid>,
//                       prints HANDED when a hand-over names that window; ends once file exists
//   handover <pid>      prints the single-instance result; when taken, hands over to pid
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <unistd.h>

#include <windows.h>

#include "ZYTools.h"

namespace {

LRESULT CALLBACK serve_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COPYDATA) {
    ZYNS::ShowProcessWnd((const COPYDATASTRUCT*)lp, h);
    return 1;
  }
  if (m == WM_SYSCOMMAND && (wp & 0xFFF0) == SC_MINIMIZE) {  // the hand-over's first step
    printf("HANDED\n");
    fflush(stdout);
  }
  return DefWindowProcA(h, m, wp, lp);
}

int serve(const char* stop) {
  int held = ZYNS::CheckRunInSameDirectory();
  WNDCLASSA wc;
  memset(&wc, 0, sizeof(wc));
  wc.lpfnWndProc = serve_proc;
  wc.lpszClassName = "ZySysServe";
  if (!RegisterClassA(&wc)) return 3;
  HWND main = CreateWindowExA(0, "ZySysServe", "serve", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                              nullptr, nullptr, nullptr);
  if (!main) return 3;
  printf("HELD %d %lu\n", held, (unsigned long)GetCurrentProcessId());
  fflush(stdout);
  for (int i = 0; i < 600 && access(stop, F_OK) != 0; ++i) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  DestroyWindow(main);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string mode = argv[1];
  if (mode == "instance") {
    printf("%d\n", ZYNS::CheckRunInSameDirectory());
    return 0;
  }
  if (mode == "hold" && argc > 2) {
    printf("HELD %d\n", ZYNS::CheckRunInSameDirectory());
    fflush(stdout);
    for (int i = 0; i < 600 && access(argv[2], F_OK) != 0; ++i) usleep(100 * 1000);
    return 0;
  }
  if (mode == "args" && argc > 2) {
    std::ofstream out(argv[2]);
    for (int i = 3; i < argc; ++i) out << argv[i] << "\n";
    return 0;
  }
  if (mode == "serve" && argc > 2) return serve(argv[2]);
  if (mode == "handover" && argc > 2) {
    int taken = ZYNS::CheckRunInSameDirectory();
    if (taken) ZYNS::ShowProcessWnd(strtoul(argv[2], nullptr, 10));
    printf("%d\n", taken);
    return 0;
  }
  if (mode == "unique") {
    printf("%s\n", ZYNS::GetComputerUnique());
    return 0;
  }
  return 2;
}
