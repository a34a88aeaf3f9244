// Pieces of the quote page benchmarks: a private copy of the program folder, the market
// answer of one gold market and a pane that keeps its picture in a memory DC, draws only
// where the window is invalid and counts the pixels it presents.
#pragma once
#include <windows.h>

#include <MDC.h>
#include <QuoteStruct.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zybench {

// A new folder under /tmp holding a copy of the program folder's Setting and Res, removed
// with everything in it when the object goes; dir is empty when it could not be made.
struct ProgramFolderCopy {
  std::filesystem::path dir;
  explicit ProgramFolderCopy(const std::string& prefix) {
    namespace fs = std::filesystem;
    std::string tmpl = "/tmp/" + prefix + ".XXXXXX";
    if (!mkdtemp(tmpl.data())) return;
    dir = tmpl;
    std::error_code ec;
    fs::copy(fs::path(ZY_DIST_DIR) / "Setting", dir / "Setting", fs::copy_options::recursive, ec);
    fs::copy(fs::path(ZY_DIST_DIR) / "Res", dir / "Res", fs::copy_options::recursive, ec);
  }
  ~ProgramFolderCopy() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  ProgramFolderCopy(const ProgramFolderCopy&) = delete;
  ProgramFolderCopy& operator=(const ProgramFolderCopy&) = delete;
};

// A 0x0101 answer of market 0x6100 (570-690 and 780-900, price unit 100) with these
// contracts (code, GBK name), each with this previous close.
inline std::string GoldMarketAnswer(const std::vector<std::pair<std::string, std::string>>& contracts, UINT close,
                                    UINT date = 0) {
  std::string a(20, '\0');
  QPutU16((BYTE*)&a[0], 0x0101);
  QPutU16((BYTE*)&a[16], 1);
  std::string h(32, '\0'), e(80, '\0'), n(4, '\0');
  QPutU16((BYTE*)&h[20], 0x6100);
  QPutU16((BYTE*)&h[22], 1);
  QPutU32((BYTE*)&h[24], date);
  QPutU16((BYTE*)&e[20], 0x6100);
  QPutU16((BYTE*)&e[26], 100);
  QPutU16((BYTE*)&e[28], 240);
  for (int s = 0; s < 11; ++s) QPutU32((BYTE*)&e[32 + 4 * s], 0xFFFFFFFFu);
  QPutU16((BYTE*)&e[32], 570);
  QPutU16((BYTE*)&e[34], 690);
  QPutU16((BYTE*)&e[36], 780);
  QPutU16((BYTE*)&e[38], 900);
  QPutU16((BYTE*)&n[0], (WORD)contracts.size());
  a += h + e + n;
  for (const auto& [code, name] : contracts) {
    std::string r(32, '\0');
    memcpy(&r[0], name.data(), std::min<size_t>(name.size(), 16));
    QPutU16((BYTE*)&r[16], 0x6100);
    memcpy(&r[18], code.data(), std::min<size_t>(code.size(), 6));
    QPutU32((BYTE*)&r[24], close);
    a += r;
  }
  return a;
}

// A visible popup at (0, 0) whose paints draw through `draw` into the kept picture.
struct PresentingPane {
  HWND hwnd = nullptr;
  std::unique_ptr<ZYNS::CMDC> back;
  long presented = 0;
  std::function<void(CDC*)> draw;
  // Answers a message before the paint handling (true: handled, result in *r).
  std::function<bool(UINT, WPARAM, LPARAM, LRESULT*)> hook;

  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = (PresentingPane*)GetWindowLongPtrA(h, GWLP_USERDATA);
    if (self) {
      LRESULT r = 0;
      if (self->hook && self->hook(m, w, l, &r)) return r;
      if (m == WM_PAINT && self->draw) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        HDC mem = self->back->GetDC();
        int saved = SaveDC(mem);
        IntersectClipRect(mem, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom);
        self->draw(CDC::FromHandle(mem));
        RestoreDC(mem, saved);
        BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
               ps.rcPaint.bottom - ps.rcPaint.top, mem, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
        self->presented += (long)(ps.rcPaint.right - ps.rcPaint.left) * (ps.rcPaint.bottom - ps.rcPaint.top);
        EndPaint(h, &ps);
        return 0;
      }
    }
    return DefWindowProcA(h, m, w, l);
  }
  PresentingPane(const char* cls, int w, int h) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = cls;
    RegisterClassA(&wc);
    hwnd = CreateWindowExA(0, cls, "", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, (LONG_PTR)this);
    back = std::make_unique<ZYNS::CMDC>(hwnd, w, h);
  }
  ~PresentingPane() {
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
  }
  PresentingPane(const PresentingPane&) = delete;
  PresentingPane& operator=(const PresentingPane&) = delete;
};

}  // namespace zybench
