// Cross-thread SendMessage round trips and PostMessage throughput (every pushed quote
// crosses from a network thread to the window thread this way); composing and presenting
// a window after a one-cell change against a full composition.
#include <benchmark/benchmark.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "fill_window.h"
#include "plat/userheadless.h"
#include "plat/wingdi.h"
#include "plat/winuser.h"

namespace {

std::atomic<long> g_received{0};

LRESULT CALLBACK proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER) {
    g_received.fetch_add(1, std::memory_order_relaxed);
    return (LRESULT)wp + 1;
  }
  return DefWindowProcA(h, m, wp, lp);
}

// A window whose thread runs a message loop.
struct Receiver {
  std::thread t;
  HWND hwnd = nullptr;
  DWORD tid = 0;
  Receiver() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = "BenchRecv";
    RegisterClassA(&wc);
    std::promise<HWND> p;
    auto f = p.get_future();
    t = std::thread([&p] {
      HWND h = CreateWindowExA(0, "BenchRecv", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
      p.set_value(h);
      MSG m;
      while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
      DestroyWindow(h);
    });
    hwnd = f.get();
    tid = GetWindowThreadProcessId(hwnd, nullptr);
  }
  ~Receiver() {
    PostThreadMessageA(tid, WM_QUIT, 0, 0);
    t.join();
  }
};

Receiver& receiver() {
  static Receiver r;
  return r;
}

void BM_SendMessageCrossThread(benchmark::State& state) {
  HWND h = receiver().hwnd;
  WPARAM i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(SendMessageA(h, WM_USER, i++, 0));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendMessageCrossThread);

void BM_PostMessageThroughput(benchmark::State& state) {
  HWND h = receiver().hwnd;
  const long batch = state.range(0);
  for (auto _ : state) {
    long start = g_received.load();
    for (long i = 0; i < batch; ++i) PostMessageA(h, WM_USER, (WPARAM)i, 0);
    while (g_received.load() - start < batch) std::this_thread::yield();
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_PostMessageThroughput)->Arg(1000);

void BM_SendMessageSameThread(benchmark::State& state) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = "BenchLocal";
  RegisterClassA(&wc);
  HWND h = CreateWindowExA(0, "BenchLocal", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(SendMessageA(h, WM_USER, 1, 0));
  DestroyWindow(h);
}
BENCHMARK(BM_SendMessageSameThread);

// A 1920x1080 top-level window with 40 child windows, shown and painted.
struct Grid {
  HWND top;
  std::vector<HWND> kids;
  Grid() {
    zytest::register_fill_class("BenchGrid");
    top = CreateWindowExA(0, "BenchGrid", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1920, 1080, nullptr,
                          nullptr, nullptr, nullptr);
    for (int i = 0; i < 40; ++i)
      kids.push_back(CreateWindowExA(0, "BenchGrid", "", WS_CHILD | WS_VISIBLE, 20 + (i % 8) * 236, 40 + (i / 8) * 206,
                                     200, 180, top, nullptr, nullptr, nullptr));
    UpdateWindow(top);
    plat::headless::pump();
  }
  ~Grid() { DestroyWindow(top); }
};

// One 100x20 cell of one child repainted: composed and presented.
void BM_ComposeOneCell(benchmark::State& state) {
  Grid g;
  RECT cell{40, 60, 140, 80};
  for (auto _ : state) {
    zytest::fill_colour() += 0x010203;
    InvalidateRect(g.kids[17], &cell, FALSE);
    UpdateWindow(g.kids[17]);
  }
}
BENCHMARK(BM_ComposeOneCell)->Unit(benchmark::kMicrosecond);

// The same window composed and presented whole.
void BM_ComposeFull(benchmark::State& state) {
  Grid g;
  for (auto _ : state) plat::headless::present_window(g.top);
}
BENCHMARK(BM_ComposeFull)->Unit(benchmark::kMicrosecond);

}  // namespace
