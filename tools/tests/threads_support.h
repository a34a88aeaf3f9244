// Helpers of the thread tests: polling with a generous limit and windows on threads of
// their own that run a message loop.
#pragma once
#include <windows.h>

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace thrtest {

// Polls pred until it holds or limit_ms ran out; the last value of pred.
inline bool wait_until(const std::function<bool()>& pred, int limit_ms = 10000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return pred();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

inline void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

inline HWND make_window(const char* cls, WNDPROC proc) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = cls;
  RegisterClassA(&wc);  // a second registration of the class fails harmlessly
  return CreateWindowExA(0, cls, "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
}

// A window on its own thread, pumping messages until destroyed.
struct UiThread {
  std::thread t;
  HWND hwnd = nullptr;
  DWORD tid = 0;
  UiThread(const char* cls, WNDPROC proc) {
    std::promise<void> ready;
    auto f = ready.get_future();
    t = std::thread([&, cls, proc] {
      hwnd = make_window(cls, proc);
      tid = GetCurrentThreadId();
      ready.set_value();
      MSG m;
      while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
      DestroyWindow(hwnd);
    });
    f.get();
  }
  ~UiThread() {
    PostThreadMessageA(tid, WM_QUIT, 0, 0);
    t.join();
  }
};

// Thread-safe record of values.
template <class T>
struct Record {
  std::mutex mu;
  std::vector<T> v;
  void add(T x) {
    std::lock_guard<std::mutex> lk(mu);
    v.push_back(x);
  }
  std::vector<T> get() {
    std::lock_guard<std::mutex> lk(mu);
    return v;
  }
  void clear() {
    std::lock_guard<std::mutex> lk(mu);
    v.clear();
  }
  size_t size() {
    std::lock_guard<std::mutex> lk(mu);
    return v.size();
  }
};

}  // namespace thrtest
