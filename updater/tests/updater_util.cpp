// The updater's process and folder services and its transactional replacement, in process.
#include <gtest/gtest.h>
#include <plat/paths.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <windows.h>

#include <filesystem>
#include <fstream>

#include "Logs.h"
#include "Replace.h"
#include "UpdUtil.h"
#include "upd_test_util.h"

namespace fs = std::filesystem;
using updtest::slurp;
using updtest::TempDir;

// These tests call the updater's process, folder and replacement code with Windows paths and check
// the results through host paths, so they also exercise the mapping between the two. The UpdUtil
// tests use bare temporary folders, while the UpdReplace tests share the Install fixture. A
// transaction runs Begin, then one Replace per file, then Commit or Rollback. The last test
// rebuilds an interrupted run on disk and hands it to Recover, which works from the journal and
// the backups alone.
extern char** environ;

namespace {
std::string Win(const std::string& host) { return plat::to_windows_path(host); }
// a folder's Windows path, ending in "\"
std::string WinDir(const std::string& host) { return plat::to_windows_path(host) + "\\"; }
}  // namespace

// The folder keeps its trailing separator, so folder + name is the whole path. Mapped back to the
// host, it must name the running binary.
TEST(UpdUtil, ProgramPathSplitsAtTheLastSeparator) {
  std::string folder, name;
  upd::GetProgramPath(folder, name);
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '\\');
  EXPECT_EQ(name, "test_updater_flow.exe");
  EXPECT_EQ(plat::to_host_path(folder + name, true), fs::canonical("/proc/self/exe").string());
}

TEST(UpdUtil, FolderTreeCreatesParentsFirst) {
  // A plain path, one ending in a separator and one with a doubled separator must all yield the
  // full tree.
  struct Case {
    const char* path;
  } cases[] = {{"a\\b\\c"}, {"a\\b\\c\\"}, {"x\\\\y\\z"}};
  for (const auto& c : cases) {
    TempDir t;
    std::string root = WinDir(t.path);
    upd::CreateFolderTree((root + c.path).c_str());
    std::string host = t.path + c.path;
    // The doubled separator becomes "x//y/z", which the host reads as x/y/z.
    for (char& ch : host)
      if (ch == '\\') ch = '/';
    EXPECT_TRUE(fs::is_directory(host)) << c.path;
  }
  upd::CreateFolderTree("Z:\\");  // a root: nothing to do
  // There is no result to check: the call only has to return.
  upd::CreateFolderTree(nullptr);
}

TEST(UpdUtil, RemoveFolderTreeDepthFirstWithoutFollowingLinks) {
  // The second folder is the link's target. A removal that followed the link would delete
  // keep.txt.
  TempDir t, outside;
  t.write("tree/a.txt", "a");
  t.write("tree/sub/deep/b.txt", "b");
  outside.write("keep.txt", "keep");
  fs::create_directory_symlink(outside.path, t.path + "tree/link");
  EXPECT_TRUE(upd::RemoveFolderTree(Win(t.path + "tree").c_str()));
  EXPECT_FALSE(fs::exists(t.path + "tree"));
  EXPECT_EQ(slurp(outside.path + "keep.txt"), "keep");  // the link went, not what it named

  // a file the layer holds open without delete sharing fails the removal
  t.write("held/x.bin", "x");
  HANDLE h = CreateFileA(Win(t.path + "held/x.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(upd::RemoveFolderTree(Win(t.path + "held\\").c_str()));
  EXPECT_TRUE(fs::exists(t.path + "held/x.bin"));
  CloseHandle(h);
  // The same call now succeeds, which shows that the open handle caused the failure and not the
  // form of the path.
  EXPECT_TRUE(upd::RemoveFolderTree(Win(t.path + "held\\").c_str()));
  EXPECT_FALSE(fs::exists(t.path + "held"));
}

TEST(UpdUtil, ProcessesFoundByProgramFileStartedWithArguments) {
  TempDir t;
  // The copy has no extension but is started as Client.exe. Its own folder keeps the path search
  // from matching another running client.
  fs::copy_file(std::string(ZY_TEST_BIN_DIR) + "/upd_flow_client", t.path + "Client");
  std::string exe = WinDir(t.path) + "Client.exe";
  EXPECT_EQ(upd::FindProcessByPath(exe.c_str()), -1);
  DWORD err = 0;
  int first = upd::StartProgram(exe.c_str(), "UUPDATE \"two words\"", &err);
  ASSERT_GT(first, 0) << err;
  int second = upd::StartProgram(exe.c_str(), "", &err);
  ASSERT_GT(second, 0);
  // Each client adds one line to the shared file, its process id and then its arguments in
  // brackets. Counting newlines ignores a line still being written.
  auto lines = [&] {
    std::string s = slurp(t.path + "client_args.txt");
    return std::count(s.begin(), s.end(), '\n');
  };
  // The clients run on their own, so this polls for both lines, for at most 6000 * 20 ms, or about
  // two minutes.
  for (int i = 0; i < 6000 && lines() < 2; ++i) Sleep(20);
  std::string args = slurp(t.path + "client_args.txt");
  EXPECT_NE(args.find(std::to_string(first) + " [UUPDATE two words]"), std::string::npos) << args;
  EXPECT_NE(args.find(std::to_string(second) + " []"), std::string::npos) << args;
  // the first of the two in the snapshot (ids ascend), without case
  std::string upper = exe;
  for (char& c : upper) c = (char)toupper((unsigned char)c);
  // Ids can wrap around, so the second client may have the lower one; hence min rather than first.
  EXPECT_EQ(upd::FindProcessByPath(upper.c_str()), std::min(first, second));
  for (int pid : {first, second}) {
    HANDLE h = OpenProcess(PROCESS_ALL_ACCESS, FALSE, (DWORD)pid);
    ASSERT_TRUE(h);
    TerminateProcess(h, 0);
    // Termination completes asynchronously. Without this wait the search below could still find a
    // client.
    EXPECT_EQ(WaitForSingleObject(h, 60000), WAIT_OBJECT_0);
    CloseHandle(h);
  }
  EXPECT_EQ(upd::FindProcessByPath(exe.c_str()), -1);
  // a program that is not there: -1 and the system's code
  err = 0;
  EXPECT_EQ(upd::StartProgram((WinDir(t.path) + "Missing.exe").c_str(), "", &err), -1);
  EXPECT_EQ(err, (DWORD)ERROR_FILE_NOT_FOUND);
}

namespace {
// Lays out an install folder, a tmp folder and, once something is staged, a dl folder for new
// files. Backup itself is not created, only its parent. inst and backup both end in "\", as the
// tests append relative names directly.
struct Install {
  TempDir dir;
  std::string inst, backup;
  Install() {
    inst = Win(dir.path + "inst") + "\\";
    backup = Win(dir.path + "tmp") + "\\Backup\\";
    fs::create_directories(dir.path + "inst");
    fs::create_directories(dir.path + "tmp");
  }
  std::string host(const std::string& rel) const { return dir.path + "inst/" + rel; }
  std::string stage(const std::string& name, const std::string& content) const {
    return Win(dir.write("dl/" + name, content));
  }
};
}  // namespace

TEST(UpdReplace, CommittedFilesKeepModesAndNewProgramsRun) {
  Install in;
  in.dir.write("inst/tool.sh", "old");
  // 0750 differs from the 0755 expected of a new program, so the later check proves the old mode
  // was carried over.
  chmod(in.host("tool.sh").c_str(), 0750);
  in.dir.write("inst/data.txt", "old data");
  CReplaceTransaction tx(in.inst, in.backup);
  ASSERT_TRUE(tx.Begin());
  EXPECT_EQ(tx.Replace(in.stage("a", "new tool"), "tool.sh", true), CReplaceTransaction::kDone);
  EXPECT_EQ(tx.Replace(in.stage("b", "new data"), "data.txt", false), CReplaceTransaction::kDone);
  // bin does not exist yet, so Replace has to create it.
  EXPECT_EQ(tx.Replace(in.stage("c", "prog"), "bin\\Client.exe", true), CReplaceTransaction::kDone);
  EXPECT_EQ(tx.Replace(in.stage("d", "lib"), "bin\\ZyExtra.dll", true), CReplaceTransaction::kDone);
  // A path leading out of the install folder is refused, yet the transaction stays usable: the
  // Commit below still succeeds.
  EXPECT_EQ(tx.Replace(in.stage("e", "x"), "..\\escape.txt", true), CReplaceTransaction::kReplaceFailed);
  ASSERT_TRUE(tx.Commit());
  EXPECT_EQ(slurp(in.host("tool.sh")), "new tool");
  EXPECT_EQ(slurp(in.host("data.txt")), "new data");
  EXPECT_EQ(fs::status(in.host("tool.sh")).permissions() & fs::perms::all, fs::perms(0750));
  EXPECT_EQ(slurp(in.host("bin/Client")), "prog");  // the name the layer starts it by
  EXPECT_EQ(slurp(in.host("bin/libZyExtra.so")), "lib");
  EXPECT_EQ(fs::status(in.host("bin/Client")).permissions() & fs::perms::all, fs::perms(0755));
  EXPECT_FALSE(fs::exists(in.dir.path + "escape.txt"));
  EXPECT_FALSE(fs::exists(in.dir.path + "tmp/Backup"));
}

TEST(UpdReplace, AFailureRollsBackEveryFileDone) {
  Install in;
  in.dir.write("inst/a.txt", "A1");
  in.dir.write("inst/sub/b.txt", "B1");
  fs::create_directories(in.host("c.txt"));  // a folder where the third file goes
  CReplaceTransaction tx(in.inst, in.backup);
  ASSERT_TRUE(tx.Begin());
  EXPECT_EQ(tx.Replace(in.stage("1", "A2"), "a.txt", true), CReplaceTransaction::kDone);
  EXPECT_EQ(tx.Replace(in.stage("2", "B2"), "sub\\b.txt", true), CReplaceTransaction::kDone);
  // Neither the file nor its folder existed, so undoing this step means deleting the file, not
  // restoring a backup.
  EXPECT_EQ(tx.Replace(in.stage("3", "N"), "new\\n.txt", true), CReplaceTransaction::kDone);
  int err = 0;
  EXPECT_EQ(tx.Replace(in.stage("4", "C2"), "c.txt", true, nullptr, &err), CReplaceTransaction::kReplaceFailed);
  EXPECT_NE(err, 0);
  tx.Rollback();
  EXPECT_EQ(slurp(in.host("a.txt")), "A1");
  EXPECT_EQ(slurp(in.host("sub/b.txt")), "B1");
  EXPECT_FALSE(fs::exists(in.host("new/n.txt")));
  EXPECT_TRUE(fs::is_directory(in.host("c.txt")));

  // a folder that cannot be made: its name is a file
  in.dir.write("inst/plain", "file");
  // After a rollback, the same install and backup folders must accept a new transaction.
  CReplaceTransaction tx2(in.inst, in.backup);
  ASSERT_TRUE(tx2.Begin());
  std::string folder;
  EXPECT_EQ(tx2.Replace(in.stage("5", "x"), "plain\\x.txt", true, &folder), CReplaceTransaction::kFolderFailed);
  EXPECT_EQ(folder, in.inst + "plain\\");
}

TEST(UpdReplace, AnInterruptedReplacementIsRolledBackAtTheNextStart) {
  Install in;
  in.dir.write("inst/a.txt", "A1");
  in.dir.write("inst/b.txt", "B1");
  {
    CReplaceTransaction tx(in.inst, in.backup);
    ASSERT_TRUE(tx.Begin());
    ASSERT_EQ(tx.Replace(in.stage("1", "A2"), "a.txt", true), CReplaceTransaction::kDone);
    ASSERT_EQ(tx.Replace(in.stage("2", "B2"), "b.txt", true), CReplaceTransaction::kDone);
    ASSERT_EQ(tx.Replace(in.stage("3", "N"), "n.txt", true), CReplaceTransaction::kDone);
    // the process ends here: the journal stays as it is
    std::string journal = slurp(in.dir.path + "tmp/Backup/journal");
    // One line per step, in order: B marks a file that existed and was backed up, N a file that is
    // new.
    EXPECT_EQ(journal, "B a.txt\nB b.txt\nN n.txt\n");
    // Copied while tx is alive, because its destructor rolls back and would leave no interrupted
    // state to recover.
    fs::copy(in.dir.path + "tmp/Backup", in.dir.path + "saved", fs::copy_options::recursive);
  }
  // what the destructor's rollback undid, done again from the saved journal and backups
  fs::remove_all(in.dir.path + "tmp/Backup");
  fs::copy(in.dir.path + "saved", in.dir.path + "tmp/Backup", fs::copy_options::recursive);
  in.dir.write("inst/a.txt", "A2");
  in.dir.write("inst/b.txt", "B2");
  in.dir.write("inst/n.txt", "N");
  // and a step that had only its journal line
  std::ofstream(in.dir.path + "tmp/Backup/journal", std::ios::app) << "B c.txt\n";
  in.dir.write("inst/c.txt", "C1");
  CLogs log;
  ASSERT_TRUE(log.Open((in.dir.path + "Update.log").c_str()));
  // 1 reports that a replacement was rolled back; the finished journal further down gives 0.
  EXPECT_EQ(CReplaceTransaction::Recover(in.inst, in.backup, &log), 1);
  EXPECT_EQ(slurp(in.host("a.txt")), "A1");
  EXPECT_EQ(slurp(in.host("b.txt")), "B1");
  EXPECT_EQ(slurp(in.host("c.txt")), "C1");
  EXPECT_FALSE(fs::exists(in.host("n.txt")));
  EXPECT_FALSE(fs::exists(in.dir.path + "tmp/Backup"));
  log.Close();
  EXPECT_NE(slurp(in.dir.path + "Update.log").find(upd::LOG_ABNORMAL), std::string::npos);
  // a complete journal: nothing to undo
  in.dir.write("tmp/Backup/journal", "B a.txt\nC\n");
  in.dir.write("tmp/Backup/a.txt", "A0");
  EXPECT_EQ(CReplaceTransaction::Recover(in.inst, in.backup, nullptr), 0);
  EXPECT_EQ(slurp(in.host("a.txt")), "A1");
}
