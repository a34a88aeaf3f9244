// The packet viewer of the quote test window: a quote traffic log dropped on it is cut back
// into packets and listed; chosen packets are decoded, described, searched and replayed to
// the main window. UI thread.
#pragma once
#include <windows.h>
#include <afxcmn.h>
#include <plat/afxwin.h>

#include <memory>
#include <string>
#include <vector>

#include "MsgPacket.h"
#include "ZYQuoteDef.h"

enum {
  IDD_QUOTE_TEST = 9003,
  IDD_MSG_DATA = 9004,
  IDD_INPUT = 105,
  IDC_MSG_LIST = 1004,
  IDC_INPUT_EDIT = 1031,
  IDR_QUOTE_TEST_MENU = 200,
  IDR_MSG_DATA_MENU = 201,
  ID_MSG_DATA_VIEW = 32772,
  ID_ANALYSE_ALL = 32774,
  ID_FIND_TYPE = 32775,
  ID_SEND_TO_MAIN = 32783,
};

// The viewer list's styles: report view, full-row selection, header drag and drop, grid
// lines, selection always shown, no label wrapping or editing.
ZYQUOTE_API void SetReportListStyle(CListCtrl& list);
// Selects a row as a click would (scrolled into view, the list clicked at the row's top-left
// corner, the dialog told); false for -1 or a row past the end. True when the row became the
// list's selection mark (the list then has the focus).
ZYQUOTE_API bool SelectListRow(CWnd* dialog, CListCtrl& list, int row);

// Asks for one line of text; an empty text is refused ("输入数据不能为空").
class ZYQUOTE_API CInputDlg : public CDialog {
 public:
  explicit CInputDlg(CWnd* parent = nullptr);
  // Runs the dialog with the quote module's template.
  INT_PTR DoModal() override;

  CString m_strText;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
};

class ZYQUOTE_API CMsgDataDlg : public CDialog {
 public:
  using Packets = std::vector<std::unique_ptr<CMsgPacket>>;

  CMsgDataDlg();
  ~CMsgDataDlg() override;

  // Creates the page (template 9004) as a hidden child of parent.
  BOOL CreatePage(CWnd* parent);

  // Replaces the packets by those of a quote traffic log; false when it cannot be opened.
  bool LoadLogFile(const std::string& path);
  // Cuts complete packets off the gathered hex text (see the log form in the source); an
  // incomplete packet, or a rest of fewer than 16 characters, stays for the next call.
  void SplitPackets(const st_msg_log_info& start, const st_msg_log_info& current, std::string& text, int& pending);
  void ClearPackets();
  void FillList();
  // Decodes the row's packet; column 4 the packet's length or "报文长度有误", column 5 the
  // parts of a combined packet.
  void OnDblClk(int row);
  // The context menu's commands (32774, 32775, 32783); false for any other.
  bool DoMenuCommand(UINT id);
  // Decodes and describes the packets of the rows in runs (a compressed packet with its
  // continuations is one run); false on the first failure.
  bool AnalyseSelection(const std::vector<int>& rows);
  bool AnalyseGroup(const std::vector<int>& rows);
  // Appends "type|count|-" for the message, or for each part of a combined message.
  static void DescribeMessage(const BYTE* msg, size_t len, std::string& text);
  void Find(const std::string& text, bool down);
  // The first row from row on (in the direction) whose column 2 or 5 holds the search text;
  // -1 when none, -2 without a search text.
  int FindFrom(int row, bool down);
  void OpenFindDialog();
  void OnListKeyDown(UINT vk);
  // Sends each packet of the rows to the main window as rsp_data (wParam the packet).
  void SendToMain(const std::vector<int>& rows);

  Packets& GetPackets() { return m_packets; }
  CListCtrl& GetList() { return m_list; }
  const std::string& GetFindText() const { return m_strFind; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}
  void InitList();
  std::vector<int> SelectedRows() const;
  void ShowMessage(const char* text);

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDropFiles(HDROP hDrop);
  afx_msg void OnDestroy();
  afx_msg void OnListDblClk(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnListRClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnListKey(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

 private:
  CListCtrl m_list;
  Packets m_packets;
  HMENU m_hMenu = nullptr;
  std::string m_strFind;
  int m_nFindRow = -1;
};
