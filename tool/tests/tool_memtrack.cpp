// MemTrack's dump, read back from the debugger output of a child process.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "MemTrack.h"
#include "temp_dir.h"

extern char** environ;

// Run by the test below with ZY_DEBUG_OUTPUT=1 and its standard error in a file.
TEST(ToolMemTrack, DISABLED_Child) {
  OutputDebugStringA("BEGIN\n");
  MemTrack::_TrackDumpBlocks();  // nothing recorded
  static char blocks[3][16];
  // recorded out of address order; the dump lists them in address order
  MemTrack::_malloc(new MemTrack::CMemStamp("c.cpp", 3, 30), blocks[2]);
  MemTrack::_malloc(new MemTrack::CMemStamp("a.cpp", 1, 10), blocks[0]);
  MemTrack::_malloc(new MemTrack::CMemStamp("b.cpp", 2, 20), blocks[1]);
  MemTrack::_free(blocks[1]);
  static char other;
  MemTrack::_free(&other);  // never recorded: nothing changes
  auto* unused = new MemTrack::CMemStamp("n.cpp", 4, 40);
  EXPECT_EQ(MemTrack::_malloc(unused, nullptr), nullptr);
  delete unused;  // a null block is not recorded, so its stamp stays the caller's
  MemTrack::_TrackDumpBlocks();
  MemTrack::_TrackDumpBlocks();  // the first dump forgot them
  OutputDebugStringA("END\n");
  TOOL::CCrtMemCheck check;
}

TEST(ToolMemTrack, DumpToTheDebuggerOutput) {
  auto dir = zytest::make_temp_dir("tool_memtrack");
  std::string err = (dir / "stderr.txt").string();
  setenv("ZY_DEBUG_OUTPUT", "1", 1);
  std::string filter = "--gtest_filter=ToolMemTrack.DISABLED_Child", also = "--gtest_also_run_disabled_tests";
  char* argv[] = {(char*)"/proc/self/exe", filter.data(), also.data(), nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, "/proc/self/exe", &fa, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  unsetenv("ZY_DEBUG_OUTPUT");
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream f(err);
  std::stringstream ss;
  ss << f.rdbuf();
  std::string out = ss.str();
  size_t b = out.find("BEGIN\n"), e = out.find("END\n");
  ASSERT_NE(b, std::string::npos);
  ASSERT_NE(e, std::string::npos);
  std::string got = out.substr(b + 6, e - b - 6);
  const std::string heading = "\n=======================\nCurrent Memory Blocks C\n=======================\n\n";
  std::string want = heading + heading + "*** #0" + std::string(9, ' ') + "10 bytes \n... a.cpp:1\n" + "*** #1" +
                     std::string(9, ' ') + "30 bytes \n... c.cpp:3\n" + heading;
  EXPECT_EQ(got, want);
  zytest::remove_temp_dir(dir);
}
