// The fuzz targets' private folders go when the process ends.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../fuzz_dir.h"

// Checks from outside that folders vanish at a normal exit, using a child process. The child makes
// two folders with the same prefix, fills the first and sends both paths through a pipe. The
// parent reads the paths, waits for the child to end and only then looks for the folders on disk.
TEST(FuzzDir, FoldersAreRemovedAtExit) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // as a target does: a folder with files and subfolders, then a normal end
    std::string d = zyfuzz::make_dir("zy_fuzzdir_test");
    std::filesystem::create_directories(d + "/kwtr/sub");
    if (FILE* f = fopen((d + "/kwtr/sub/file").c_str(), "w")) fclose(f);
    std::string second = zyfuzz::make_dir("zy_fuzzdir_test");
    std::string both = d + "\n" + second;
    if (write(fds[1], both.data(), both.size()) != (ssize_t)both.size()) _exit(2);
    close(fds[1]);
    // Unlike _exit, exit runs the exit handlers and static destructors.
    exit(0);
  }
  // While the parent held its own write end open, the read loop would never see end of file.
  close(fds[1]);
  std::string got;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, (size_t)n);
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  size_t nl = got.find('\n');
  ASSERT_NE(nl, std::string::npos);
  for (const std::string& d : {got.substr(0, nl), got.substr(nl + 1)}) {
    ASSERT_NE(d.find("zy_fuzzdir_test."), std::string::npos) << d;
    EXPECT_FALSE(std::filesystem::exists(d)) << d;
  }
}
