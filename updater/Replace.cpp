/*
 * Replaces installed files as one transaction that can be undone even after a crash. Begin creates
 * an empty backup folder with a journal; each Replace records its step there before it moves the
 * old file into the backup and the new one into place. Commit writes a final mark and deletes the
 * backup, while Rollback undoes the steps held in memory. After an interrupted run, Recover
 * rebuilds the same steps from the journal and must be called before the next Begin.
 */
#include "Replace.h"

#include <fcntl.h>
#include <plat/paths.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Logs.h"
#include "UpdUtil.h"
#include "UpdateFileList.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kJournal = "journal";

bool EndsWithNoCase(const std::string& s, const char* tail) {
  size_t n = strlen(tail);
  return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, tail) == 0;
}

bool CopyHost(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  return !ec;
}

// A rename or a new file is an entry in its folder, so the folder itself must be synced for the
// change to survive a power loss. Errors are ignored.
void SyncFolder(const std::string& hostFile) {
  int fd = open(fs::path(hostFile).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}
}  // namespace

CReplaceTransaction::CReplaceTransaction(const std::string& installDir, const std::string& backupDir)
    : m_strInstallDir(installDir), m_strBackupDir(backupDir), m_strBackupHost(plat::to_host_path(backupDir)) {}

CReplaceTransaction::~CReplaceTransaction() {
  // Leaving the scope without a successful Commit undoes the replacements.
  if (m_bActive) Rollback();
  if (m_fdJournal >= 0) close(m_fdJournal);
}

std::string CReplaceTransaction::TargetHostPath(const std::string& installDir, const std::string& name, bool* program) {
  std::string win = installDir + name;
  std::string host = plat::to_host_path(win, true);
  bool exe = EndsWithNoCase(name, ".exe"), dll = EndsWithNoCase(name, ".dll");
  if (program) *program = exe || dll;
  struct stat st;
  // A file that exists under the mapped path keeps that name, as does anything that is neither
  // .exe nor .dll. Otherwise a new "tool.exe" becomes "tool" and a new "core.dll" becomes
  // "libcore.so".
  if (lstat(host.c_str(), &st) == 0 || (!exe && !dll)) return host;
  // a new program or library: the name the layer maps it to
  fs::path p(host);
  std::string stem = p.filename().string();
  stem.resize(stem.size() - 4);
  return (p.parent_path() / (exe ? stem : "lib" + stem + ".so")).string();
}

// Returns true only once the line has been synced to disk, so callers may change files relying on
// the record.
bool CReplaceTransaction::Journal(const std::string& line) {
  if (m_fdJournal < 0) return false;
  std::string l = line + "\n";
  if (write(m_fdJournal, l.data(), l.size()) != (ssize_t)l.size()) return false;
  return fsync(m_fdJournal) == 0;
}

bool CReplaceTransaction::Begin() {
  std::error_code ec;
  // Deletes any earlier backup and journal; an unfinished replacement not yet recovered could no
  // longer be undone.
  fs::remove_all(m_strBackupHost, ec);
  fs::create_directories(m_strBackupHost, ec);
  if (ec) return false;
  if (m_fdJournal >= 0) close(m_fdJournal);
  m_fdJournal = open((m_strBackupHost + "/" + kJournal).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (m_fdJournal < 0) return false;
  SyncFolder(m_strBackupHost + "/" + kJournal);
  m_steps.clear();
  m_bActive = true;
  return true;
}

CReplaceTransaction::Result CReplaceTransaction::Replace(const std::string& source, const std::string& name, bool move,
                                                         std::string* folder, int* error) {
  auto fail = [&](Result r, int e) {
    if (error) *error = e;
    return r;
  };
  if (!m_bActive || !upd::IsConfinedName(name)) return fail(kReplaceFailed, EINVAL);
  std::string win = m_strInstallDir + name;
  std::string winFolder = win.substr(0, win.find_last_of('\\') + 1);
  // The folder is tested again afterwards instead of relying on the result of the creation. For
  // "bin\a.dll" it is the install folder plus "bin\".
  if (!upd::FolderExists(winFolder.c_str())) upd::CreateFolderTree(winFolder.c_str());
  if (!upd::FolderExists(winFolder.c_str())) {
    if (folder) *folder = winFolder;
    return fail(kFolderFailed, ENOENT);
  }
  bool program = false;
  std::string target = TargetHostPath(m_strInstallDir, name, &program);
  std::string src = plat::to_host_path(source);
  struct stat tst, sst;
  bool existed = lstat(target.c_str(), &tst) == 0;
  if (existed && S_ISDIR(tst.st_mode)) return fail(kReplaceFailed, EISDIR);
  if (stat(src.c_str(), &sst) != 0 || !S_ISREG(sst.st_mode)) return fail(kReplaceFailed, ENOENT);

  // the new file beside the target when a rename cannot bring it there
  std::string staged = src;
  bool copied = false;
  // When the source must stay, its copy is first written beside the target. The final step is then
  // a rename within one folder, and a half-written file never appears under the target's name.
  if (!move) {
    staged = target + ".upd~";
    if (!CopyHost(src, staged)) return fail(kReplaceFailed, errno ? errno : EIO);
    copied = true;
  }
  // Recorded before the target is touched: "B" for a file that existed, "N" for a new one. After a
  // crash between this line and the move, Undo finds no backup and leaves the old file alone.
  if (!Journal(std::string(existed ? "B " : "N ") + name)) {
    if (copied) unlink(staged.c_str());
    return fail(kReplaceFailed, EIO);
  }
  // From here on a failure restores nothing by itself: the step stays listed, and the caller has
  // to roll back to get the old file back.
  m_steps.push_back({existed, name});
  if (existed) {
    std::string backup = plat::to_host_path(m_strBackupDir + name);
    std::error_code ec;
    fs::create_directories(fs::path(backup).parent_path(), ec);
    if (rename(target.c_str(), backup.c_str()) != 0) {
      int e = errno;
      if (copied) unlink(staged.c_str());
      return fail(kReplaceFailed, e);
    }
  }
  if (rename(staged.c_str(), target.c_str()) != 0) {
    int e = errno;
    // rename cannot cross file systems. The file is then copied beside the target and renamed
    // there, and the source stays where it was.
    if (e == EXDEV && !copied) {
      std::string beside = target + ".upd~";
      if (CopyHost(staged, beside) && rename(beside.c_str(), target.c_str()) == 0) e = 0;
      else unlink(beside.c_str());
    }
    if (copied) unlink(staged.c_str());
    if (e) return fail(kReplaceFailed, e);
  }
  // the mode of the file replaced; a new program or library can be run or loaded
  mode_t mode = existed ? (tst.st_mode & 07777) : program ? 0755 : 0644;
  chmod(target.c_str(), mode);
  SyncFolder(target);
  return kDone;
}

bool CReplaceTransaction::Commit() {
  if (!m_bActive) return false;
  // This line is the turning point: without it Recover restores the old files, with it Recover
  // keeps the new ones and only deletes the backup, even if the removal below was cut short.
  if (!Journal("C")) return false;  // still active: the caller rolls back
  m_bActive = false;
  m_steps.clear();
  close(m_fdJournal);
  m_fdJournal = -1;
  std::error_code ec;
  fs::remove_all(m_strBackupHost, ec);
  return true;
}

// Can be repeated: once a backup has been moved back it is missing, which counts as done, and so
// does a new file that is already gone.
bool CReplaceTransaction::Undo(const std::string& installDir, const std::string& backupDir, const Step& step) {
  std::string target = TargetHostPath(installDir, step.name);
  if (step.existed) {
    std::string backup = plat::to_host_path(backupDir + step.name);
    struct stat st;
    if (lstat(backup.c_str(), &st) != 0) return true;  // not moved yet: the target is untouched
    return rename(backup.c_str(), target.c_str()) == 0;
  }
  return unlink(target.c_str()) == 0 || errno == ENOENT;
}

void CReplaceTransaction::Rollback() {
  if (!m_bActive) return;
  bool ok = true;
  // Newest step first: if a name was added and then replaced, the replacement is undone before the
  // added file is removed. Undo stands left of && so that it runs for the remaining steps even
  // after one has failed.
  for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it) ok = Undo(m_strInstallDir, m_strBackupDir, *it) && ok;
  m_steps.clear();
  m_bActive = false;
  if (m_fdJournal >= 0) close(m_fdJournal);
  m_fdJournal = -1;
  // After a failure the backup and its journal stay, so that Recover can try again.
  if (ok) {
    std::error_code ec;
    fs::remove_all(m_strBackupHost, ec);
  }
}

// Returns 0 when there was nothing to restore, 1 when all listed steps were undone and -1 when at
// least one failed.
int CReplaceTransaction::Recover(const std::string& installDir, const std::string& backupDir, CLogs* log) {
  std::string backupHost = plat::to_host_path(backupDir);
  std::ifstream in(backupHost + "/" + kJournal, std::ios::binary);
  if (!in) return 0;
  std::vector<Step> steps;
  bool complete = false;
  std::string line;
  while (std::getline(in, line)) {
    // "B bin\a.dll" gives a step with existed set and the name taken from the third character on.
    // Lines of another form, or with a name that is not confined, are skipped.
    if (line == "C") complete = true;
    else if (line.size() > 2 && (line[0] == 'B' || line[0] == 'N') && line[1] == ' ' && upd::IsConfinedName(line.substr(2)))
      steps.push_back({line[0] == 'B', line.substr(2)});
  }
  in.close();
  int result = 0;
  if (!complete && !steps.empty()) {
    if (log) log->Write(upd::LOG_ABNORMAL, "上次替换文件未完成, 恢复 %d 个文件", (int)steps.size());
    result = 1;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
      if (!Undo(installDir, backupDir, *it)) {
        if (log) log->Write(upd::LOG_ABNORMAL, "恢复文件 %s%s 失败", installDir.c_str(), it->name.c_str());
        result = -1;
      }
    }
  }
  // After -1 the journal and the remaining backups are kept for another attempt.
  if (result >= 0) {
    std::error_code ec;
    fs::remove_all(backupHost, ec);
  }
  return result;
}
