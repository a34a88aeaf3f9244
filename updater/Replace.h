// Replacement of installed files as one transaction. Each existing target is first moved
// into the backup folder under its local name, then the new file is renamed into place
// (copied beside the target first when a rename cannot reach it). A journal in the backup
// folder, written before each step, lets a later start roll back a replacement that was
// interrupted; Commit marks it complete. The first failure rolls back every file done so
// far, in reverse order: a backup goes back, a file that did not exist before is removed.
#pragma once
#include <string>
#include <vector>

class CLogs;

class CReplaceTransaction {
 public:
  enum Result { kDone = 0, kFolderFailed = 1, kReplaceFailed = 2 };

  // installDir and backupDir: Windows paths ending in "\".
  CReplaceTransaction(const std::string& installDir, const std::string& backupDir);
  ~CReplaceTransaction();
  CReplaceTransaction(const CReplaceTransaction&) = delete;
  CReplaceTransaction& operator=(const CReplaceTransaction&) = delete;

  // Starts an empty journal; false when the backup folder or the journal cannot be made.
  bool Begin();
  // Puts source (a Windows path) in place of installDir + name. move: the source may be
  // renamed away (a downloaded file); otherwise it is copied. folder receives the target's
  // folder on kFolderFailed; error the system's error number on a failure.
  Result Replace(const std::string& source, const std::string& name, bool move, std::string* folder = nullptr,
                 int* error = nullptr);
  bool Commit();
  void Rollback();
  bool Active() const { return m_bActive; }

  // At start: rolls back what an incomplete journal records, then drops the journal and
  // the backups. 0 nothing to do, 1 rolled back, -1 a file could not be restored.
  static int Recover(const std::string& installDir, const std::string& backupDir, CLogs* log);

  // The host path that installDir + name stands for: an existing file as the layer finds
  // it, a new program or library under the name the layer loads it by.
  static std::string TargetHostPath(const std::string& installDir, const std::string& name, bool* program = nullptr);

 private:
  struct Step {
    bool existed;
    std::string name;
  };
  bool Journal(const std::string& line);
  static bool Undo(const std::string& installDir, const std::string& backupDir, const Step& step);

  std::string m_strInstallDir, m_strBackupDir, m_strBackupHost;
  std::vector<Step> m_steps;
  int m_fdJournal = -1;
  bool m_bActive = false;
};
