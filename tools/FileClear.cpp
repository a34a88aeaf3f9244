/*
 * Deletes old files by ending and age below folders listed in an ini file, at most once per date
 * given by the caller. RunClearEx reads the entries, checks each folder and queues one cleaner
 * object per valid entry on threadedJobQ. The job calls JobExecute, which walks the folder through
 * RunClear; the static callback passes every find to CallFindFile, where IsDelete decides. The
 * path and endings must be set before the job is queued, because RunClear does nothing without
 * them.
 */
#include "FileClear.h"

#include <plat/paths.h>
#include <scribex.h>
#include <strings.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "FileManage.h"
#include "IniFile.h"
#include "TextHelper.h"

namespace ZYNS {

namespace {

const char kSection[] = "LogClear";

// Links and ".." are resolved, so paths can be compared as text. An error gives an empty string,
// which is_within rejects.
std::string canonical_host(const std::string& win) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::weakly_canonical(plat::to_host_path(win), ec);
  if (ec) return {};
  std::string s = p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// inner is base or lies below it.
bool is_within(const std::string& base, const std::string& inner) {
  if (base.empty() || inner.empty()) return false;
  if (inner == base) return true;
  // The added slash keeps "/data/logs" from counting as lying inside "/data/log".
  std::string prefix = base == "/" ? base : base + "/";
  return inner.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

CFileClear::CFileClear() : m_nMaxDay(7) {}

CFileClear::~CFileClear() {}

std::vector<std::string> CFileClear::Split(const std::string& text, const std::string& sep) {
  std::vector<std::string> out;
  if (sep.empty()) return out;
  size_t start = 0;
  while (true) {
    size_t at = text.find(sep, start);
    if (at == std::string::npos) {
      // An empty piece at the end is dropped: "a;b;" gives "a" and "b".
      if (start < text.size()) out.push_back(text.substr(start));
      break;
    }
    out.push_back(text.substr(start, at - start));
    start = at + sep.size();
  }
  return out;
}

void CFileClear::RunClearEx(const CString& folder, const CString& ini_name, const CString& today) {
  // The names are joined as they are, so folder must end with a separator.
  CString path = folder + ini_name;
  CIniFile ini((const char*)path);
  if (ini.GetIniStringEx(kSection, "mode", "0") != "1") return;
  CString last = ini.GetIniStringEx(kSection, "last_date", "");
  if (!last.IsEmpty() && last == today) return;
  std::string info = (const char*)ini.GetIniStringEx(kSection, "info", "");
  std::string base = canonical_host((const char*)folder);
  std::vector<std::string> entries = Split(info, "｜");
  for (size_t i = 0; i < entries.size(); i++) {
    // An entry has three fields: subfolder, days to keep, and endings parted by semicolons. Others
    // are skipped.
    std::vector<std::string> fields = Split(entries[i], "ˇ");
    if (fields.size() != 3) continue;
    CFileClear* clear = new CFileClear();
    CString joined = folder + fields[0].c_str();
    if (!clear->SetLogPath(joined)) {
      SXL_LOG("sys", 2, "日志清理路径不存在,%s", (const char*)joined);
      delete clear;
      continue;
    }
    if (!is_within(base, canonical_host((const char*)joined))) {
      SXL_LOG("sys", 2, "日志清理路径不在配置目录内,%s", (const char*)joined);
      delete clear;
      continue;
    }
    clear->SetMaxDay(StringToInt(fields[1].c_str()));
    std::vector<std::string> types = Split(fields[2], ";");
    if (types.empty()) {
      delete clear;
      continue;
    }
    for (const std::string& t : types) clear->AddFileTypeName(t.c_str());
    // The cleaner is not deleted here once queued; JobDelete deletes it together with its job.
    threadedJobQ.addJob(new CJobEx<CFileClear>(clear, (int)i));
  }
  // The date is stored once the jobs are queued, not when they finish, and also if entries were
  // skipped.
  ini.SetIniString(kSection, "last_date", today);
}

int CFileClear::SetLogPath(const char* path) {
  if (!CFileManage::IsValid(path)) return 0;
  m_strPath = path;
  return 1;
}

void CFileClear::SetMaxDay(int days) { m_nMaxDay = days < 1 ? 1 : days; }

void CFileClear::AddFileTypeName(const char* ending) {
  if (ending) m_vtFileType.push_back(CString(ending));
}

int CFileClear::RunClear() {
  if (m_strPath.IsEmpty() || !CFileManage::IsValid(m_strPath) || m_vtFileType.empty()) return 0;
  m_strHostRoot = canonical_host((const char*)m_strPath);
  int stop = 0;
  CFileManage::TraverseFolder(m_strPath, CallFindFileFunc, this, stop, 1);
  return 1;
}

int CFileClear::IsDelete(const WIN32_FIND_DATAA* data) {
  if (!data) return 0;
  ULONGLONG ft = ((ULONGLONG)data->ftLastWriteTime.dwHighDateTime << 32) | data->ftLastWriteTime.dwLowDateTime;
  // File times count 100 ns steps from 1601; this turns them into seconds since 1970, to match
  // time().
  int64_t written = ((int64_t)ft - 116444736000000000LL) / 10000000LL;
  int64_t age = ((int64_t)time(nullptr) - written) / 86400;
  // Age is in whole days: with a limit of 7, a file 6 days and 23 hours old counts as 6 and stays.
  if (age < m_nMaxDay) return 0;
  if (m_vtFileType.empty()) return 0;
  size_t len = strlen(data->cFileName);
  for (const CString& t : m_vtFileType) {
    size_t n = (size_t)t.GetLength();
    // The name must be longer than the ending, so a file called just ".log" survives the ending
    // ".log". Case is ignored.
    if (n < len && strcasecmp(data->cFileName + len - n, (const char*)t) == 0) return 1;
  }
  return 0;
}

int CFileClear::CallFindFile(const char* folder, const char* name, const WIN32_FIND_DATAA* data, int) {
  if (!name || !folder) return 0;
  // A link inside the folder must not lead the clean-up elsewhere.
  if (!m_strHostRoot.empty() && !is_within(m_strHostRoot, canonical_host(folder))) return 0;
  if (IsDelete(data)) {
    std::string path = std::string(folder) + name;
    DWORD err = 0;
    CFileManage::DeleteFileEx(path.c_str(), &err);
  }
  // Runs after the deletion, so a folder that has just lost its last file goes too. The starting
  // folder itself is kept.
  if (*folder && strcasecmp(folder, (const char*)m_strPath) != 0 && PathIsDirectoryEmptyA(folder)) {
    DWORD err = 0;
    CFileManage::DeleteFolder(folder, &err);
  }
  return 0;
}

int CFileClear::CallFindFileFunc(const char* folder, const char* name, void* user, const WIN32_FIND_DATAA* data,
                                 int flag) {
  if (!user) return 1;
  return static_cast<CFileClear*>(user)->CallFindFile(folder, name, data, flag);
}

void CFileClear::JobExecute(CJob*) { RunClear(); }

void CFileClear::JobDelete(CJob* job) {
  delete job;
  // The object must come from new, and nothing may touch it after this call.
  delete this;
}

}  // namespace ZYNS
