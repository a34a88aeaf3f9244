// Cross-thread SendMessage round trips and PostMessage throughput (every pushed quote
// crosses from a network thread to the window thread this way).
#include <benchmark/benchmark.h>

#include <atomic>
#include <future>
#include <thread>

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

}  // namespace
