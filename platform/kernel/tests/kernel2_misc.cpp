/*
 * Tests data protection, multimedia timers, system information, crash handling and sound of the
 * Windows layer on a POSIX system. Timer callbacks run on a thread of their own, so those tests
 * share atomics with them and poll or wait with a limit. Crashes cannot happen in the test process
 * itself: a child program is started with a mode word, and the tests judge it by its exit code and
 * by the files it leaves in a fresh temporary directory. Tests that change process-wide settings,
 * such as the time zone or a handler, put them back at the end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <windows.h>
#include <iphlpapi.h>
#include <nb30.h>
#include <intrin.h>
#include <winsock2.h>

#include "plat/kernel2.h"

namespace {

// mkdtemp writes the generated name over the six X characters, so it needs the string's own
// writable buffer.
std::string temp_dir(const char* tag) {
  std::string t = std::string("/tmp/k2") + tag + "XXXXXX";
  return mkdtemp(t.data());
}

// A file that cannot be opened gives an empty string. The callers use this: they poll for a file
// that does not exist yet, or expect an empty marker where no filter ran. Binary mode and the
// stream copy keep NUL bytes.
std::string slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// ---- data protection

class Kernel2Crypt : public ::testing::Test {
 protected:
  // The key file is created below this directory. A new one for each test means a new key file, so
  // the test that loosens the file's mode cannot disturb the others. The variable must be set
  // before the first protection call of the test.
  void SetUp() override {
    dir_ = temp_dir("dp");
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  }
  std::string dir_;
};

TEST_F(Kernel2Crypt, RoundTripAndKeyFileMode) {
  std::string secret = "proxy-pass\x01\x02";
  DATA_BLOB in{(DWORD)secret.size(), (BYTE*)secret.data()}, out{}, back{};
  ASSERT_TRUE(CryptProtectData(&in, u"desc", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out));
  // The blob carries more than the encrypted data, so it must be longer than the secret.
  ASSERT_GT(out.cbData, secret.size());
  EXPECT_EQ(std::string::npos, std::string((char*)out.pbData, out.cbData).find("proxy-pass"));
  LPWSTR desc = nullptr;
  ASSERT_TRUE(CryptUnprotectData(&out, &desc, nullptr, nullptr, nullptr, 0, &back));
  EXPECT_EQ(secret, std::string((char*)back.pbData, back.cbData));
  ASSERT_NE(nullptr, desc);
  EXPECT_EQ(std::u16string(u"desc"), std::u16string(desc));
  // The description and the data are separate allocations of the call, and the caller releases
  // each with LocalFree.
  LocalFree(desc);
  LocalFree(back.pbData);
  struct stat st;
  ASSERT_EQ(0, stat((dir_ + "/kwtr/dpapi.key").c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 0777);
  // Two protections of the same data differ (random IV).
  DATA_BLOB out2{};
  ASSERT_TRUE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out2));
  EXPECT_NE(std::string((char*)out.pbData, out.cbData), std::string((char*)out2.pbData, out2.cbData));
  LocalFree(out.pbData);
  LocalFree(out2.pbData);
}

TEST_F(Kernel2Crypt, TamperedBlobsAndOtherEntropyAreRefused) {
  std::string secret = "s3cret";
  BYTE ent[] = {1, 2, 3};
  DATA_BLOB in{(DWORD)secret.size(), (BYTE*)secret.data()}, e{3, ent}, out{}, back{};
  ASSERT_TRUE(CryptProtectData(&in, nullptr, &e, nullptr, nullptr, 0, &out));
  ASSERT_TRUE(CryptUnprotectData(&out, nullptr, &e, nullptr, nullptr, 0, &back));
  LocalFree(back.pbData);
  // The entropy is part of what must match: the blob opened above with the same three bytes, and
  // without them it is refused.
  EXPECT_FALSE(CryptUnprotectData(&out, nullptr, nullptr, nullptr, nullptr, 0, &back));
  // Flips one bit in one byte at a time. The second XOR restores the byte, so each round tests
  // exactly one change, and a failure names the byte that was not covered by the check.
  for (DWORD i = 0; i < out.cbData; ++i) {
    out.pbData[i] ^= 0x40;
    EXPECT_FALSE(CryptUnprotectData(&out, nullptr, &e, nullptr, nullptr, 0, &back)) << "byte " << i;
    out.pbData[i] ^= 0x40;
  }
  // Shares the buffer of the full blob and only claims one byte less, so there is nothing of its
  // own to free.
  DATA_BLOB cut{out.cbData - 1, out.pbData};
  EXPECT_FALSE(CryptUnprotectData(&cut, nullptr, &e, nullptr, nullptr, 0, &back));
  EXPECT_EQ((DWORD)ERROR_INVALID_DATA, GetLastError());
  LocalFree(out.pbData);
}

TEST_F(Kernel2Crypt, KeyReadableByOthersIsNotUsed) {
  std::string secret = "x";
  DATA_BLOB in{1, (BYTE*)secret.data()}, out{}, back{};
  ASSERT_TRUE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out));
  // Only the file mode changes, not the key or the blob, so the refusal below must come from the
  // permission check.
  chmod((dir_ + "/kwtr/dpapi.key").c_str(), 0644);
  EXPECT_FALSE(CryptUnprotectData(&out, nullptr, nullptr, nullptr, nullptr, 0, &back));
  EXPECT_EQ((DWORD)ERROR_ACCESS_DENIED, GetLastError());
  LocalFree(out.pbData);
}

// ---- multimedia timers

struct Counter {
  // Raised on the timer thread and read on the test thread, hence atomic.
  std::atomic<int> n{0};
  // 0 until the callback has tried to kill its own timer, then 1 if the kill succeeded or 2 if it
  // did not.
  std::atomic<UINT> self_kill{0};
};

// The user value carries the address of a Counter, which must outlive the timer. The tests
// therefore see the timer fired or killed before their Counter goes out of scope.
void count_cb(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) { ++((Counter*)user)->n; }

TEST(Kernel2MmTimer, OneShotFiresOnce) {
  Counter c;
  // Taken before the timer is set, so the measured time includes the whole delay.
  auto t0 = std::chrono::steady_clock::now();
  UINT id = timeSetEvent(30, 1, count_cb, (DWORD_PTR)&c, TIME_ONESHOT);
  ASSERT_NE(0u, id);
  while (c.n == 0 && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(10)) Sleep(1);
  auto elapsed = std::chrono::steady_clock::now() - t0;
  EXPECT_EQ(1, c.n.load());
  EXPECT_GE(elapsed, std::chrono::milliseconds(29));  // never early
  EXPECT_EQ((MMRESULT)MMSYSERR_INVALPARAM, timeKillEvent(id));  // a one-shot is gone once fired ...
  EXPECT_EQ(1, c.n.load());                                      // ... so it cannot fire again
}

TEST(Kernel2MmTimer, PeriodicKeepsItsRate) {
  Counter c;
  auto t0 = std::chrono::steady_clock::now();
  UINT id = timeSetEvent(10, 1, count_cb, (DWORD_PTR)&c, TIME_PERIODIC);
  ASSERT_NE(0u, id);
  Sleep(500);
  EXPECT_EQ((MMRESULT)TIMERR_NOERROR, timeKillEvent(id));
  int n = c.n.load();
  // Measured after the kill, so it covers every tick that was counted. For 500 ms the upper limit
  // is 500 / 10 + 1 = 51 ticks.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  // One tick per 10 ms of the time that really passed: never more (no bursts), and
  // loosely not far fewer (no stalls), for loaded machines.
  EXPECT_LE(n, ms / 10 + 1);
  EXPECT_GE(n, 15);
  Sleep(50);
  EXPECT_EQ(n, c.n.load());  // nothing after the kill
}

TEST(Kernel2MmTimer, CallbackMayKillItsOwnTimer) {
  static Counter c;
  c.n = 0;
  auto cb = [](UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    auto* k = (Counter*)user;
    // The third tick kills the timer from inside its own callback. The kill must not wait for the
    // running callback here, as it would wait for itself.
    if (++k->n == 3) k->self_kill = timeKillEvent(id) == TIMERR_NOERROR ? 1 : 2;
  };
  ASSERT_NE(0u, timeSetEvent(5, 1, cb, (DWORD_PTR)&c, TIME_PERIODIC));
  for (int i = 0; i < 2000 && c.self_kill == 0; ++i) Sleep(5);
  // Ten more periods, in which a timer that survived its kill would raise the count above 3.
  Sleep(50);
  EXPECT_EQ(1u, c.self_kill.load());
  EXPECT_EQ(3, c.n.load());
}

// The timer thread sleeps until its first due time: a timer due earlier wakes it, a later one
// (also behind a killed first one) is found when it wakes.
TEST(Kernel2MmTimer, TimersSetWhileTheThreadSleepsFireInDueOrder) {
  Counter distant_count, killed_count;
  // Due in ten minutes, this timer gives the thread a long sleep to be woken from.
  const UINT distant = timeSetEvent(600000, 1, count_cb, (DWORD_PTR)&distant_count, TIME_ONESHOT);
  ASSERT_NE(0u, distant);
  HANDLE early = CreateEventA(nullptr, TRUE, FALSE, nullptr), later = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // With this flag the callback argument is an event handle, which the timer sets instead of
  // calling a function.
  ASSERT_NE(0u, timeSetEvent(20, 1, (LPTIMECALLBACK)(void*)early, 0, TIME_ONESHOT | TIME_CALLBACK_EVENT_SET));
  // The limit of 60 s is far below the 600 s of the distant timer, so a thread that slept through
  // to that one fails the test.
  EXPECT_EQ((DWORD)WAIT_OBJECT_0, WaitForSingleObject(early, 60000));
  // Due before the 40 ms timer. Killing it leaves the thread with a wake-up time that belongs to
  // no timer, and the later one must still fire.
  const UINT killed = timeSetEvent(30, 1, count_cb, (DWORD_PTR)&killed_count, TIME_ONESHOT);
  ASSERT_NE(0u, killed);
  ASSERT_NE(0u, timeSetEvent(40, 1, (LPTIMECALLBACK)(void*)later, 0, TIME_ONESHOT | TIME_CALLBACK_EVENT_SET));
  EXPECT_EQ((MMRESULT)TIMERR_NOERROR, timeKillEvent(killed));
  EXPECT_EQ((DWORD)WAIT_OBJECT_0, WaitForSingleObject(later, 60000));
  EXPECT_EQ(0, killed_count.n.load());
  // Success shows that the distant timer was still pending, undisturbed by the others.
  EXPECT_EQ((MMRESULT)TIMERR_NOERROR, timeKillEvent(distant));
  EXPECT_EQ(0, distant_count.n.load());
  CloseHandle(early);
  CloseHandle(later);
}

// A one-shot has left the table when its callback runs: its kill answers MMSYSERR_INVALPARAM
// but waits all the same.
const struct KillCase {
  UINT kind;
  // What timeKillEvent answers while the callback of such a timer is running.
  MMRESULT result;
} kill_cases[] = {{TIME_PERIODIC, TIMERR_NOERROR}, {TIME_ONESHOT, MMSYSERR_INVALPARAM}};

TEST(Kernel2MmTimer, KillWaitsForARunningCallback) {
  static std::atomic<int> pstate{0};  // 1 running, 2 finished
  // The 200 ms sleep gives the test time to call the kill while the callback runs. State 2 is set
  // last, so reading 2 right after the kill proves that it waited.
  auto pcb = [](UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
    pstate = 1;
    Sleep(200);
    pstate = 2;
  };
  for (const KillCase& c : kill_cases) {
    pstate = 0;
    UINT id = timeSetEvent(1, 1, pcb, 0, c.kind);
    ASSERT_NE(0u, id);
    while (pstate == 0) Sleep(1);
    EXPECT_EQ(c.result, timeKillEvent(id)) << c.kind;
    EXPECT_EQ(2, pstate.load()) << c.kind;  // the running callback had finished
  }
}

// The thread that the timer thread is said to be blocked on.
std::atomic<DWORD> g_blocked_target{0};
// Stands in for the message system: it reports a blocked send only from the timer thread to the
// chosen target, and false for any other pair.
bool blocked_query(DWORD sender, DWORD target) {
  return sender == plat::mmtimer_thread_id() && target == g_blocked_target.load();
}

TEST(Kernel2MmTimer, KillReturnsAtOnceWhenTheCallbackSendsToTheKiller) {
  static std::atomic<int> pstate{0};
  static std::atomic<bool> release{false};
  auto pcb = [](UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
    pstate = 1;
    while (!release) Sleep(1);  // stands for a SendMessage to the killing thread
    pstate = 2;
  };
  // The kill can learn through this query that the callback waits on the killing thread. Without
  // it both would wait for ever, since release is set only after the kill returns.
  plat::set_sendmessage_blocked_query(blocked_query);
  g_blocked_target = GetCurrentThreadId();
  for (const KillCase& c : kill_cases) {
    pstate = 0;
    release = false;
    UINT id = timeSetEvent(1, 1, pcb, 0, c.kind);
    while (pstate == 0) Sleep(1);
    EXPECT_EQ(c.result, timeKillEvent(id)) << c.kind;
    EXPECT_EQ(1, pstate.load()) << c.kind;  // returned while the callback still waits on us
    // Lets the callback end and waits for it, so that it cannot write its state into the next
    // case.
    release = true;
    while (pstate != 2) Sleep(1);
  }
  // Later tests need the ordinary kill again, which waits for the callback.
  plat::set_sendmessage_blocked_query(nullptr);
}

TEST(Kernel2MmTimer, BadArguments) {
  // An id of 0 means that no timer was set; here a zero delay and a null callback are refused.
  EXPECT_EQ(0u, timeSetEvent(0, 1, count_cb, 0, TIME_ONESHOT));
  EXPECT_EQ(0u, timeSetEvent(10, 1, nullptr, 0, TIME_ONESHOT));
  EXPECT_EQ((MMRESULT)MMSYSERR_INVALPARAM, timeKillEvent(0));
  EXPECT_EQ((MMRESULT)MMSYSERR_INVALPARAM, timeKillEvent(0x7FFFFFF0));
}

// ---- system information

TEST(Kernel2SysInfo, VersionMemoryNamesAndProcessor) {
  OSVERSIONINFOA v{};
  v.dwOSVersionInfoSize = sizeof(v);
  ASSERT_TRUE(GetVersionExA(&v));
  // Major and minor version as one number: 6.1 gives 6 * 100 + 1 = 601, the lowest version
  // accepted.
  EXPECT_GE(v.dwMajorVersion * 100 + v.dwMinorVersion, 601u);
  // The caller states the structure size, and a size that fits no known layout is refused.
  v.dwOSVersionInfoSize = 3;
  EXPECT_FALSE(GetVersionExA(&v));
  SYSTEM_INFO si;
  GetNativeSystemInfo(&si);
#if defined(__x86_64__)
  EXPECT_EQ(PROCESSOR_ARCHITECTURE_AMD64, si.wProcessorArchitecture);
#endif
  EXPECT_GE(si.dwNumberOfProcessors, 1u);
  MEMORYSTATUSEX m{};
  m.dwLength = sizeof(m);
  ASSERT_TRUE(GlobalMemoryStatusEx(&m));
  EXPECT_GT(m.ullTotalPhys, 0u);
  EXPECT_LE(m.ullAvailPhys, m.ullTotalPhys);
  m.dwLength = 8;
  EXPECT_FALSE(GlobalMemoryStatusEx(&m));

  char name[80];
  DWORD n = sizeof(name);
  ASSERT_TRUE(GetUserNameA(name, &n));
  // The user name's length includes the closing NUL, while the computer name's length below does
  // not.
  EXPECT_EQ(strlen(name) + 1, n);
  DWORD small = 1;
  EXPECT_FALSE(GetUserNameA(name, &small));
  EXPECT_EQ((DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
  // On failure the size is replaced by the one needed, so a caller can allocate and try again.
  EXPECT_EQ(strlen(name) + 1, small);
  n = sizeof(name);
  ASSERT_TRUE(GetComputerNameA(name, &n));
  EXPECT_EQ(strlen(name), n);
  EXPECT_LE(n, (DWORD)MAX_COMPUTERNAME_LENGTH);

#if defined(__x86_64__)
  int regs[4];
  __cpuid(regs, 0);
  EXPECT_GE(regs[0], 1);
  char vendor[13] = {};
  // Leaf 0 returns the vendor text in EBX, EDX, ECX order, which is regs[1], regs[3], regs[2]. The
  // thirteenth byte stays 0 and ends the string.
  memcpy(vendor, &regs[1], 4);
  memcpy(vendor + 4, &regs[3], 4);
  memcpy(vendor + 8, &regs[2], 4);
  EXPECT_EQ(12u, strlen(vendor));
  unsigned long long a = __rdtsc();
  Sleep(5);
  EXPECT_GT(__rdtsc(), a);
#endif
}

TEST(Kernel2SysInfo, AdaptersAndNetbiosAgree) {
  ULONG size = 0;
  // The first call has no buffer and only asks for the size; the second one fills a buffer of that
  // size.
  DWORD r = GetAdaptersInfo(nullptr, &size);
  if (r == ERROR_NO_DATA) GTEST_SKIP() << "no Ethernet adapter on this machine";
  ASSERT_EQ((DWORD)ERROR_BUFFER_OVERFLOW, r);
  std::string buf(size, '\0');
  auto* info = (PIP_ADAPTER_INFO)buf.data();
  ASSERT_EQ((DWORD)ERROR_SUCCESS, GetAdaptersInfo(info, &size));
  EXPECT_EQ(6u, info->AddressLength);
  EXPECT_EQ('{', info->AdapterName[0]);
  for (auto* p = &info->IpAddressList; p; p = p->Next) EXPECT_NE(INADDR_NONE, inet_addr(p->IpAddress.String));

  NCB ncb{};
  LANA_ENUM le{};
  ncb.ncb_command = NCBENUM;
  ncb.ncb_buffer = (UCHAR*)&le;
  ncb.ncb_length = sizeof(le);
  ASSERT_EQ(NRC_GOODRET, Netbios(&ncb));
  ASSERT_GE(le.length, 1);
  memset(&ncb, 0, sizeof(ncb));
  ncb.ncb_command = NCBRESET;
  ncb.ncb_lana_num = le.lana[0];
  ASSERT_EQ(NRC_GOODRET, Netbios(&ncb));
  // The status is followed by the adapter's name table, so the buffer has room for both.
  struct {
    ADAPTER_STATUS st;
    BYTE names[600];
  } as{};
  memset(&ncb, 0, sizeof(ncb));
  ncb.ncb_command = NCBASTAT;
  ncb.ncb_lana_num = le.lana[0];
  // An asterisk padded with blanks to 16 characters asks for the local adapter's own status.
  memcpy(ncb.ncb_callname, "*               ", NCBNAMSZ);
  ncb.ncb_buffer = (UCHAR*)&as;
  ncb.ncb_length = sizeof(as);
  ASSERT_EQ(NRC_GOODRET, Netbios(&ncb));
  // Both interfaces must give the same six-byte hardware address for the first adapter.
  EXPECT_EQ(0, memcmp(as.st.adapter_address, info->Address, 6));
  ncb.ncb_lana_num = 200;
  EXPECT_NE(NRC_GOODRET, Netbios(&ncb));
}

// ---- crash handling

std::vector<std::string> crash_child(const std::string& how, DWORD* exit_code) {
  // Runs the child's crash mode and returns the marker text and the dump, in that order. The
  // vector is empty when the child could not be started, which is why callers check for two
  // elements before they index it.
  std::string dir = temp_dir("crash");
  std::string dump = dir + "/x.dmp", marker = dir + "/marker";
  std::string cmd = plat::quote_argument(KERNEL2_CHILD) + " crash " + dump + " " + marker + " " + how;
  PROCESS_INFORMATION pi{};
  // CreateProcessA takes a writable command line, hence data() of a non-const string.
  if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi)) return {};
  WaitForSingleObject(pi.hProcess, 30000);
  GetExitCodeProcess(pi.hProcess, exit_code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return {slurp(marker), slurp(dump)};
}

TEST(Kernel2Crash, FaultReachesTheFilterAndTheDumpIsWritten) {
  DWORD code = 0;
  auto r = crash_child("segv", &code);
  ASSERT_EQ(2u, r.size());
  // The exception code of an access violation and the signal behind it, SIGSEGV, as the child's
  // filter writes them.
  EXPECT_EQ("C0000005 11\n", r[0]);
  // Position 0 means that the dump starts with this line.
  EXPECT_EQ(0u, r[1].find("KWTR-DUMP 1\n"));
  EXPECT_NE(std::string::npos, r[1].find("exception c0000005"));
  EXPECT_NE(std::string::npos, r[1].find("signal 11"));
  EXPECT_NE(std::string::npos, r[1].find("registers rip="));
  EXPECT_NE(std::string::npos, r[1].find("\nstack\n"));
  EXPECT_NE(std::string::npos, r[1].find("kernel2_child"));  // module map
  EXPECT_NE(std::string::npos, r[1].find("\nend\n"));
  // A POSIX exit status keeps only the low byte: C0000005 becomes 05.
  EXPECT_EQ(0x05u, code & 0xFF);  // the process ended with the exception code
}

TEST(Kernel2Crash, AbortAndArithmeticSignals) {
  DWORD code = 0;
  auto r = crash_child("abort", &code);
  ASSERT_EQ(2u, r.size());
  EXPECT_EQ("40000015 6\n", r[0]);
  r = crash_child("fpe", &code);
  ASSERT_EQ(2u, r.size());
  EXPECT_EQ("C0000094 8\n", r[0]);
  EXPECT_NE(std::string::npos, r[1].find("signal 8"));
  // A stack overflow is still reported: the handler runs on its own stack.
  r = crash_child("overflow", &code);
  ASSERT_EQ(2u, r.size());
  // Running out of stack arrives as SIGSEGV too, so it has the same code as a bad pointer.
  EXPECT_EQ("C0000005 11\n", r[0]);
  EXPECT_EQ(0u, r[1].find("KWTR-DUMP 1\n"));
}

// Runs the child with a command line; its exit code.
DWORD run_child(const std::string& args) {
  // 999 stands for a child that did not start. Its low byte is 0xE7, which none of the callers
  // expects, so a failed start cannot pass for a result even after masking with 0xFF.
  std::string cmd = plat::quote_argument(KERNEL2_CHILD) + " " + args;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi)) return 999;
  WaitForSingleObject(pi.hProcess, 60000);
  DWORD code = 999;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

TEST(Kernel2Crash, FaultInsideTheFilterReachesTheFilterInstalledThen) {
  std::string marker = temp_dir("nest") + "/marker";
  DWORD code = run_child("nested " + marker);
  // The child's first filter writes its line, installs the other filter and faults again. The
  // order of the two lines shows that the second fault went to the filter installed at that
  // moment.
  EXPECT_EQ("first\nprevious C0000005\n", slurp(marker));
  EXPECT_EQ(0x05u, code & 0xFF);
}

TEST(Kernel2Crash, PreparedProgramStartsFromTheFilter) {
  std::string dir = temp_dir("start");
  std::string out = dir + "/args";
  // the child started from the filter writes its arguments, which arrive in UTF-8
  std::string args = "args " + out + " 0 a\\\"b \"c d\" \xB2\xE2\xCA\xD4|x?y";
  // The inner command line is quoted as a whole, so it reaches the child as one argument and is
  // split only when the second program starts.
  DWORD code = run_child("start " + plat::quote_argument(KERNEL2_CHILD) + " " + plat::quote_argument(args));
  // The filter exits with 7 only if starting the prepared program gave a non-zero result.
  EXPECT_EQ(7u, code);
  // The child writes its arguments from the fifth on, each with a NUL. The escaped quote becomes a
  // plain one, the quoted pair stays one argument, and the GBK bytes arrive as UTF-8.
  std::string want = std::string("a\"b") + '\0' + "c d" + '\0' + "\xE6\xB5\x8B\xE8\xAF\x95|x?y" + '\0';
  std::string got;
  for (int i = 0; i < 600 && got != want; ++i) {  // written by a process nobody waits for
    Sleep(100);
    got = slurp(out);
  }
  EXPECT_EQ(want, got);
  // a program that cannot be found is refused before any fault
  plat::CrashProgram none;
  EXPECT_FALSE(plat::crash_prepare_program("Z:\\no\\such\\Dumpora.exe", &none));
  EXPECT_EQ(0u, plat::crash_start_program(none, "x"));
}

TEST(Kernel2Crash, LocalTimeOfTheFilterIsTheLocalTime) {
  std::string old = getenv("TZ") ? getenv("TZ") : "";
  // In the last zone the POSIX sign counts westwards, so it is UTC-3:30 and tests an offset that
  // is not a whole number of hours.
  for (const char* tz : {"Asia/Shanghai", "UTC0", "<-0330>3:30"}) {
    setenv("TZ", tz, 1);
    tzset();
    // Called after each change of TZ, as crash_local_time is to give the time of the new zone.
    plat::crash_prepare_local_time();
    SYSTEMTIME a, c, b;
    FILETIME fa, fc, fb;
    for (int tries = 0; tries < 5; ++tries) {  // the same second on both sides
      // The filter's time is read between two ordinary readings, so it must lie between them. A
      // new second in between means another try, five at most.
      GetLocalTime(&a);
      plat::crash_local_time(&c);
      GetLocalTime(&b);
      if (a.wSecond == b.wSecond) break;
    }
    ASSERT_TRUE(SystemTimeToFileTime(&a, &fa) && SystemTimeToFileTime(&c, &fc) && SystemTimeToFileTime(&b, &fb));
    EXPECT_LE(CompareFileTime(&fa, &fc), 0) << tz;
    EXPECT_LE(CompareFileTime(&fc, &fb), 0) << tz;
    EXPECT_EQ(a.wDayOfWeek, c.wDayOfWeek) << tz;
  }
  if (old.empty()) unsetenv("TZ"); else setenv("TZ", old.c_str(), 1);
  tzset();
  plat::crash_prepare_local_time();
}

TEST(Kernel2Crash, NullFormatIsAnInvalidParameter) {
  struct Case {
    const char* how;
    const char* marker;
    DWORD code;  // low byte of the exit code
  } cases[] = {
      {"handler", "handler\nreturned -1 1\n", 0},  // the handler returns: -1 and EINVAL
      {"default", "", 0x17},                       // the run time removes the filter first
      {"pinned", "C0000417 0\n", 0x17},            // a pinned filter stays and is reached
  };
  for (auto& c : cases) {
    std::string marker = temp_dir("inv") + "/marker";
    DWORD code = run_child(std::string("invalid ") + marker + " " + c.how);
    EXPECT_EQ(c.marker, slurp(marker)) << c.how;
    EXPECT_EQ(c.code, code & 0xFF) << c.how;
  }
  // in this process: with a handler set the checked calls fail with EINVAL
  static int calls = 0;
  // The handler is process-wide, so the previous one is kept and restored below. It counts in a
  // static because a lambda passed as a plain function pointer cannot capture.
  auto prev = _set_invalid_parameter_handler([](const WCHAR*, const WCHAR*, const WCHAR*, unsigned, uintptr_t) { ++calls; });
  char buf[8] = "x";
  errno = 0;
  EXPECT_EQ(-1, sprintf_s(buf, sizeof buf, nullptr));
  EXPECT_EQ(EINVAL, errno);
  // The failed call also empties the buffer, which held "x" before.
  EXPECT_STREQ("", buf);
  EXPECT_EQ(-1, _snprintf(buf, sizeof buf, nullptr));
  EXPECT_EQ(-1, _scprintf(nullptr));
  EXPECT_EQ(3, calls);
  EXPECT_EQ(2, sprintf_s(buf, sizeof buf, "%d", 12));
  // A valid format does not reach the handler, so the count stays at the three failed calls.
  EXPECT_EQ(3, calls);
  _set_invalid_parameter_handler(prev);
  EXPECT_EQ(prev, _get_invalid_parameter_handler());
}

TEST(Kernel2Misc, SoundAndDebugOutputNeverFail) {
  EXPECT_TRUE(PlaySoundA(nullptr, nullptr, 0));
  // The missing file is reported at once, even though the sound would play asynchronously.
  EXPECT_FALSE(PlaySoundA("Z:\\no\\such\\sound.wav", nullptr, SND_FILENAME | SND_ASYNC));
  EXPECT_TRUE(Beep(1000, 1));
  // 5 Hz is below the 37 Hz at which the range of Beep starts.
  EXPECT_FALSE(Beep(5, 10));
  OutputDebugStringA("k2 debug line\n");
}

}  // namespace
