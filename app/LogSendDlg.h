// The log-sending dialog (template 130, "日志"): the log sources of Other.xml item 2 with their
// date folders, packing one date's *.log files and the system information into an archive
// uploaded to object storage, the temporary debug level, and decoding of dropped log folders
// and archives. Modal, UI thread only; the upload blocks the dialog and drives its progress.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <cstdint>
#include <string>
#include <vector>

#include "InputListCtrl.h"

struct st_log_source_info {
  CString name;
  CString channel;
  CString folder;  // relative to the program folder; after scanning the full path ending in "\"
  int found = 0;
  std::vector<CString> dates;  // digit-named folders, newest first
};

class CLogSendDlg : public CDialog, public ZYNS::IColEditCtrlFactory {
 public:
  enum : UINT { IDD = 130 };
  enum : UINT { IDC_SEND = 1, IDC_DEBUG = 1000, IDC_LIST = 1003, IDC_DATE = 1004, IDC_STATUS = 1005, IDC_PROGRESS = 1006 };

  explicit CLogSendDlg(CWnd* parent = nullptr);
  static void RegisterTemplate();

  void CreateEditCtrl(ZYNS::CInputListCtrl* list, int column, int row, int kind, CWnd** editor, CRect rect,
                      UINT id) override;
  void DestroyEditCtrl(ZYNS::CInputListCtrl* list, int column, int row, int kind, CWnd** editor) override;

  // "log_path": entries of exactly three parts (name, channel, folder), in order.
  static std::vector<st_log_source_info> ReadSources(const CString& logPath);
  // The source's full folder and dates; a "%0" folder without a logged-in user stays unscanned.
  static void ScanSource(st_log_source_info& source);
  // "日志上传中 %s/%s" in KB below 1 MB, else MB; and the bar's position (0 for an empty total).
  static CString ProgressText(int64_t done, int64_t total);
  static int ProgressPos(int64_t done, int64_t total);
  // Decodes the first dropped path: a folder (no "."), or an archive unpacked beside itself.
  static void DecodeDropped(const CString& path);
  // Every log file under the folder decoded in place; other files stay as they are.
  static void DecodeFolder(const CString& folder);

  // The sending of the chosen date's checked sources.
  void SendLog();
  void SetDebugMode();

  const std::vector<st_log_source_info>& GetSources() const { return m_sources; }
  ZYNS::CInputListCtrl& GetList() { return m_list; }
  CComboBox& GetDateBox() { return m_dateBox; }
  const CString& GetArchivePath() const { return m_strArchive; }
  const CString& GetWorkPath() const { return m_strWork; }

  // Seams of the program's services: the logged-in user (GetLoginId) and the local time.
  static void SetLoginIdSource(int (*get)(char* out));
  static void SetClock(void (*now)(SYSTEMTIME* out));

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnSend() { SendLog(); }
  afx_msg void OnDebug() { SetDebugMode(); }
  afx_msg void OnDropFiles(HDROP drop);
  DECLARE_MESSAGE_MAP()

  void FillControls();
  void SetStatus(const char* text);
  // Copies the checked sources' files of the date into the package folder; false when a target
  // folder cannot be made.
  bool CollectFiles(const CString& date);
  bool Pack();
  bool Upload();
  static void OnProgress(int64_t done, int64_t total);

 private:
  ZYNS::CInputListCtrl m_list;
  CComboBox m_dateBox;
  CProgressCtrl m_progress;
  std::vector<st_log_source_info> m_sources;
  CString m_strWork;
  CString m_strPackage;
  CString m_strArchive;
};

// Menu command 104: the dialog modally without parent.
void RunLogSendDlg();
