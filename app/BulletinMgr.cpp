#include "BulletinMgr.h"

#include <plat/afxwin.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "BulletinDlg.h"
#include "CommTrade.h"
#include "FileManage.h"
#include "IniFile.h"
#include "UISettingMgr.h"

CBulletinMgr bulletin_mgr;

namespace bulletin {

std::vector<CString> SplitIds(const CString& text, const char* separator) {
  std::vector<CString> pieces;
  if (text.IsEmpty() || !separator || !*separator) return pieces;
  const std::string s(text.GetString());
  const size_t step = std::strlen(separator);
  size_t from = 0;
  for (size_t at; (at = s.find(separator, from)) != std::string::npos; from = at + step)
    pieces.emplace_back(s.substr(from, at - from).c_str());
  if (from < s.size()) pieces.emplace_back(s.substr(from).c_str());
  return pieces;
}

namespace {
bool Digits(const char* p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i] < '0' || p[i] > '9') return false;
  return true;
}
int Number(const char* p, int n) {
  int v = 0;
  for (int i = 0; i < n; ++i) v = v * 10 + (p[i] - '0');
  return v;
}
}  // namespace

bool DaysSince(const CString& pubtime, time_t now, long& days) {
  const char* p = pubtime.GetString();
  if (pubtime.GetLength() < 10 || !Digits(p, 4) || !Digits(p + 5, 2) || !Digits(p + 8, 2)) return false;
  const int year = Number(p, 4), month = Number(p + 5, 2), day = Number(p + 8, 2);
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1900 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return false;
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_isdst = -1;
  const time_t date = std::mktime(&tm);
  if (date == static_cast<time_t>(-1) || tm.tm_mday != day) return false;  // 29 February of a common year
  double span = std::difftime(now, date) / 86400.0;
  span += (span >= 0 ? 0.5 : -0.5) / 86400.0;
  days = static_cast<long>(std::trunc(span));
  return true;
}

int QueryList(st_bulletin_list_req& req, st_bulletin_list_rsp& rsp) {
  if (!comm_trade) return -1;
  const int result = comm_trade->QueryBulletinList(req, rsp, "100510", CCommTrade::kReplyTimeout);
  return result == 0 && rsp.code == "0" ? 0 : -1;
}

int QueryDetail(st_bulletin_detail_req& req, st_bulletin_detail& rsp) {
  if (!comm_trade) return -1;
  const int result = comm_trade->QueryBulletinDetail(req, rsp, "100511", CCommTrade::kReplyTimeout);
  return result == 0 && rsp.code == "0" ? 0 : -1;
}

void CheckAtTimer(HWND main) {
  bulletin_mgr.Refresh();
  if (!bulletin_mgr.HasUnread()) return;
  if (::MessageBoxA(main, "您有未读公告，是否现在查看？", "会员公告", MB_YESNO | MB_ICONINFORMATION) == IDYES)
    bulletin_mgr.ShowBulletinDlg(false, CBulletinDlg::MODE_UNREAD);
}

void ShowList(bool refresh, int mode) { bulletin_mgr.ShowBulletinDlg(refresh, mode); }

}  // namespace bulletin

CString CBulletinMgr::ReadFilePath() {
  CString path;
  path.Format("%sreaded_bulletin.ini", ZYNS::ui_setting_mgr.GetSettingPath().c_str());
  return path;
}

void CBulletinMgr::LoadReadList() {
  m_read.Clear();
  const CString path = ReadFilePath();
  m_bReadFile = ZYNS::CFileManage::IsValid(path) != 0;
  if (!m_bReadFile) return;
  ZYNS::CIniFile ini(path);
  for (const CString& piece : bulletin::SplitIds(ini.GetIniStringEx("info", "id", ""), ",")) {
    const CString id = bulletin::Normalise(piece);
    m_read.Add(id, id);
  }
}

void CBulletinMgr::SaveReadList() {
  while (m_read.GetCount() > kMaxReadIds) m_read.RemoveAt(0);
  const int n = m_read.GetCount();
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j)
      if (std::atoi(m_read.GetKeyAt(j)) < std::atoi(m_read.GetKeyAt(i))) m_read.Swap(i, j);
  CString joined;
  for (int i = 0; i < n; ++i) {
    if (i) joined += ",";
    joined += m_read.GetKeyAt(i);
  }
  ZYNS::CIniFile(ReadFilePath()).SetIniString("info", "id", joined);
}

bool CBulletinMgr::QueryBulletins(bool showError) {
  st_bulletin_list_req req{"", "0", "10", "1"};
  m_rsp.Clear();
  m_unread.Clear();
  if (bulletin::QueryList(req, m_rsp) != 0) {
    if (showError) {
      CString text;
      text.Format("查询公告失败[err:%s]", m_rsp.code.GetString());
      AfxMessageBox(text, MB_OK);
    }
    return false;
  }
  const time_t now = m_pNow ? m_pNow() : std::time(nullptr);
  for (int row = m_rsp.rows.GetRowCount() - 1; row >= 0; --row) {
    long days = 0;
    if (!bulletin::DaysSince(m_rsp.rows.GetValue(row, "pubtime"), now, days) || days >= 7) continue;
    const CString id = bulletin::Normalise(m_rsp.rows.GetValue(row, "id"));
    if (m_read.FindIndex(id) < 0) m_unread.Add(id, id);
  }
  if (!m_bReadFile) {
    m_read = m_unread;
    m_unread.Clear();
    SaveReadList();
    m_bReadFile = true;
  }
  return true;
}

bool CBulletinMgr::Refresh() {
  LoadReadList();
  return QueryBulletins(false);
}

bool CBulletinMgr::MarkRead(const CString& id) {
  const int pos = m_unread.FindIndex(id);
  if (pos < 0) return false;
  m_unread.RemoveAt(pos);
  m_read.Add(id, id);
  return true;
}

void CBulletinMgr::ShowBulletinDlg(bool refresh, int mode) {
  if (refresh) Refresh();
  CBulletinDlg dlg(nullptr, this, mode);
  dlg.DoModal();
}
