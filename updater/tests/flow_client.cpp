// Stand-in for the main program in the updater's flow tests: records its arguments (one
// line per start: "<pid> [<arguments>]" in client_args.txt beside it) and shows a window
// until it is closed or ended.
#include <unistd.h>
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  std::string args;
  for (int i = 1; i < argc; ++i) args += (i > 1 ? " " : "") + std::string(argv[i]);
  char exe[4096] = {0};
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string dir(exe, n > 0 ? (size_t)n : 0);
  dir = dir.substr(0, dir.find_last_of('/') + 1);
  if (FILE* f = fopen((dir + "client_args.txt").c_str(), "ab")) {
    fprintf(f, "%d [%s]\n", (int)getpid(), args.c_str());
    fclose(f);
  }
  WNDCLASSA wc = {};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(h, m, w, l);
  };
  wc.lpszClassName = "UpdFlowClient";
  wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
  RegisterClassA(&wc);
  HWND w = CreateWindowExA(0, "UpdFlowClient", "客户端", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200, nullptr,
                           nullptr, nullptr, nullptr);
  if (!w) return 2;
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return 0;
}
