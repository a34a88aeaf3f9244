// The message broadcast manager.
#include <gtest/gtest.h>

#include <atomic>

#include "ZYTools.h"
#include "threads_support.h"

using namespace ZYNS;
using thrtest::sleep_ms;
using thrtest::wait_until;

namespace {

// The window procedure records this message and kMsg + 1, while kMsg + 5 is used as a message
// without subscribers. Values from WM_APP up are left to applications, so the system's own
// messages do not end up in the record.
const UINT kMsg = WM_APP + 40;

struct Hit {
  HWND hwnd;
  DWORD tid;
  WPARAM wp;
};
// Filled from whichever thread owns the receiving window, so it must lock. The order of its
// entries is the order in which the handlers began.
thrtest::Record<Hit> g_hits;
CClientBroadcastMgr* g_mgr = nullptr;
// What a receiver does on top of recording: 1 unsubscribe b, 2 broadcast again, 3 subscribe c.
std::atomic<int> g_action{0};
// The window procedure gets no fixture pointer and may run on another thread, so it finds the
// windows through these atomics.
std::atomic<HWND> g_b{nullptr}, g_c{nullptr};

LRESULT CALLBACK rec_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == kMsg || m == kMsg + 1) {
    // Recording comes before the action, so the hits of a nested broadcast land after the hit that
    // caused it.
    g_hits.add({h, GetCurrentThreadId(), w});
    // Taking the action and resetting it in one step lets only the first receiver act. With a
    // plain load, action 2 would make the receiver of kMsg + 1 broadcast kMsg + 1 again, without
    // end.
    int a = g_action.exchange(0);
    if (a == 1) g_mgr->Unsubscribe(kMsg, g_b);
    if (a == 2) g_mgr->Broadcast(kMsg + 1, 0, 0, false);
    if (a == 3) g_mgr->Subscribe(kMsg, g_c);
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

std::vector<HWND> hit_windows() {
  std::vector<HWND> v;
  for (auto& h : g_hits.get()) v.push_back(h.hwnd);
  return v;
}

struct BroadcastTest : ::testing::Test {
  CClientBroadcastMgr mgr;
  HWND a = nullptr, b = nullptr, c = nullptr;
  void SetUp() override {
    g_mgr = &mgr;
    g_hits.clear();
    g_action = 0;
    a = thrtest::make_window("ThrBcast", rec_proc);
    b = thrtest::make_window("ThrBcast", rec_proc);
    c = thrtest::make_window("ThrBcast", rec_proc);
    g_b = b;
    g_c = c;
  }
  void TearDown() override {
    // A window can only be destroyed by the thread that created it, which here is the test's
    // thread, as in SetUp.
    for (HWND h : {a, b, c}) DestroyWindow(h);
    g_mgr = nullptr;
  }
  // Posted messages are dispatched by the loop. PeekMessageA also runs the handlers of messages
  // sent from other threads, even when it returns FALSE, so calling this repeatedly keeps a
  // cross-thread send from blocking.
  void pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  }
};

TEST_F(BroadcastTest, SentBroadcastReachesSubscribersInOrderBeforeItReturns) {
  for (HWND h : {a, b, c}) mgr.Subscribe(kMsg, h);
  mgr.Broadcast(kMsg, 9, 0, false);
  EXPECT_EQ(hit_windows(), (std::vector<HWND>{a, b, c}));
  EXPECT_EQ(g_hits.get()[0].wp, 9u);

  g_hits.clear();
  // Leaving and joining again moves a to the end: a, b, c becomes b, c and then b, c, a.
  mgr.Unsubscribe(kMsg, a);
  mgr.Subscribe(kMsg, a);
  mgr.Subscribe(kMsg, b);  // already there: no change
  mgr.Broadcast(kMsg, 0, 0, false);
  EXPECT_EQ(hit_windows(), (std::vector<HWND>{b, c, a}));
}

TEST_F(BroadcastTest, SubscribeTwiceUnsubscribeOnceLeavesItUnsubscribed) {
  mgr.Subscribe(kMsg, a);
  mgr.Subscribe(kMsg, a);
  mgr.Unsubscribe(kMsg, a);
  mgr.Unsubscribe(kMsg, b);  // never subscribed
  mgr.Broadcast(kMsg, 0, 0, false);
  mgr.Broadcast(kMsg + 5, 0, 0, true);  // nobody subscribed
  // Without this, a message wrongly posted would stay in the queue and the zero below would prove
  // nothing.
  pump();
  EXPECT_EQ(g_hits.size(), 0u);
}

TEST_F(BroadcastTest, PostedBroadcastReturnsBeforeAnyReceiverRuns) {
  mgr.Subscribe(kMsg, a);
  mgr.Subscribe(kMsg, b);
  mgr.Broadcast(kMsg, 1, 2, true);
  EXPECT_EQ(g_hits.size(), 0u);
  pump();
  EXPECT_EQ(hit_windows(), (std::vector<HWND>{a, b}));
}

TEST_F(BroadcastTest, ReceiverChangingSubscriptionsOnTheSameThreadIsSafe) {
  for (HWND h : {a, b}) mgr.Subscribe(kMsg, h);
  g_action = 1;  // a's handler unsubscribes b before b's turn
  mgr.Broadcast(kMsg, 0, 0, false);
  EXPECT_EQ(hit_windows(), (std::vector<HWND>{a}));
  g_hits.clear();
  g_action = 3;  // a's handler subscribes c: c hears the next broadcast
  mgr.Broadcast(kMsg, 0, 0, false);
  EXPECT_EQ(hit_windows(), (std::vector<HWND>{a}));
  // The record was not cleared since the previous broadcast, so the expected list holds a from
  // that one, then a and c from this one.
  mgr.Broadcast(kMsg, 0, 0, false);
  EXPECT_EQ(hit_windows(), (std::vector<HWND>{a, a, c}));
}

TEST_F(BroadcastTest, ReceiverOnAnotherThreadCallingTheManagerDuringASendDoesNotDeadlock) {
  thrtest::UiThread ui("ThrBcast", rec_proc);
  mgr.Subscribe(kMsg, ui.hwnd);
  mgr.Subscribe(kMsg, b);
  mgr.Subscribe(kMsg + 1, c);
  g_action = 1;  // the other thread's receiver unsubscribes b while we broadcast
  std::atomic<bool> returned{false};
  // Broadcasting from a third thread leaves this one free to pump for b and c, whose handlers can
  // only run here.
  std::thread caster([&] {
    mgr.Broadcast(kMsg, 0, 0, false);
    returned = true;
  });
  // b lives on this thread: serve the send that may come to it while waiting.
  ASSERT_TRUE(wait_until([&] {
    pump();
    return returned.load();
  }));
  caster.join();
  EXPECT_EQ(hit_windows(), (std::vector<HWND>{ui.hwnd}));

  g_hits.clear();
  // By now b is unsubscribed, so kMsg goes to ui alone. Its handler sends kMsg + 1 to c, so the
  // caster waits for ui's thread, which in turn waits for this one to pump.
  g_action = 2;  // ... or broadcasts itself, to c on this thread
  returned = false;
  std::thread caster2([&] {
    mgr.Broadcast(kMsg, 0, 0, false);
    returned = true;
  });
  ASSERT_TRUE(wait_until([&] {
    pump();
    return returned.load();
  }));
  caster2.join();
  EXPECT_EQ(hit_windows(), (std::vector<HWND>{ui.hwnd, c}));
}

TEST_F(BroadcastTest, BroadcastFromAWorkerReachesWindowsOfTwoUiThreads) {
  thrtest::UiThread ui1("ThrBcast", rec_proc);
  thrtest::UiThread ui2("ThrBcast", rec_proc);
  mgr.Subscribe(kMsg, ui1.hwnd);
  mgr.Subscribe(kMsg, ui2.hwnd);
  std::thread worker([&] { mgr.Broadcast(kMsg, 5, 0, false); });
  worker.join();  // sent: both handled before the broadcast returned
  auto hits = g_hits.get();
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].hwnd, ui1.hwnd);
  EXPECT_EQ(hits[0].tid, ui1.tid);
  EXPECT_EQ(hits[1].hwnd, ui2.hwnd);
  EXPECT_EQ(hits[1].tid, ui2.tid);

  std::thread poster([&] { mgr.Broadcast(kMsg, 6, 0, true); });
  poster.join();
  // Two hits from the send plus two from the post make 4. Their order is not checked, as the two
  // threads handle posted messages independently.
  EXPECT_TRUE(wait_until([&] { return g_hits.size() == 4; }));
}

}  // namespace
