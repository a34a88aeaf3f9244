// Member bulletins: the last list reply, the unread and read ids (normalised, insertion
// order) and the read-id file readed_bulletin.ini of the setting folder. One static instance,
// bulletin_mgr; UI thread only. The queries block for one exchange with the bulletin server.
#pragma once
#include <ctime>

#include "BulletinCheck.h"
#include "BulletinPacket.h"
#include "XmlCfgBase.h"

typedef ZYNS::CMapArray<CString, CString, const CString&, CString> BulletinIdList;

class CBulletinMgr {
 public:
  enum { kMaxReadIds = 20 };

  // Empties the read ids and reloads them from the file; the read-file flag tells whether it
  // existed.
  void LoadReadList();
  // Keeps the last 20 read ids, sorted by value, in the file (section "info", key "id").
  void SaveReadList();
  // The list query ("0", "10", "1") and the seven-day unread rule; false when the query
  // failed (with showError, "查询公告失败[err:%s]" is shown first). A first run announces
  // nothing: the recent ids become read and are saved.
  bool QueryBulletins(bool showError);
  bool Refresh();
  bool HasUnread() const { return m_unread.GetCount() > 0; }
  // Runs the list dialog modally without parent (refresh first when asked); mode 0 all
  // bulletins of the last reply, 1 unread ones only.
  void ShowBulletinDlg(bool refresh, int mode);

  const st_bulletin_list_rsp& GetListRsp() const { return m_rsp; }
  BulletinIdList& GetUnread() { return m_unread; }
  BulletinIdList& GetRead() { return m_read; }
  bool HasReadFile() const { return m_bReadFile; }
  // Marks an id read (out of the unread ids, into the read ids); false when it was not unread.
  bool MarkRead(const CString& id);

  // The local time the seven-day rule measures from (time() unless set).
  void SetClock(time_t (*now)()) { m_pNow = now; }
  // The read-id file's path.
  static CString ReadFilePath();

 private:
  st_bulletin_list_rsp m_rsp;
  BulletinIdList m_unread;
  BulletinIdList m_read;
  bool m_bReadFile = false;
  time_t (*m_pNow)() = nullptr;
};

extern CBulletinMgr bulletin_mgr;

namespace bulletin {
// The pieces of text between separators (empty ones included); the rest after the last
// separator when not empty. Nothing for an empty text or separator.
std::vector<CString> SplitIds(const CString& text, const char* separator);
// Whole days from pubtime's date (00:00 local) to now, moved half a second away from zero and
// truncated; false when pubtime gives no valid date ("YYYY-MM-DD", month and day in range).
bool DaysSince(const CString& pubtime, time_t now, long& days);
// The wrappers of the bulletin socket: 0 when the query returned 0 and the code is "0".
int QueryList(st_bulletin_list_req& req, st_bulletin_list_rsp& rsp);
int QueryDetail(st_bulletin_detail_req& req, st_bulletin_detail& rsp);
}  // namespace bulletin
