// Developer tool: feeds the lines of a packet file of the offline simulation, all or the
// selected ones, straight into the push dispatcher on the UI thread.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <string>
#include <vector>

#include "ChildMove.h"

class CBroadcastTestDlg : public CDialog {
 public:
  enum { IDD = 121, IDC_LIST = 1027, IDC_LOAD = 1018, IDC_SEND_SEL = 1056, IDC_SEND_ALL = 1057, IDC_FILE_LABEL = 1119,
         IDC_FILE = 1125 };
  CBroadcastTestDlg();

  // Creates the window on first use (modeless, from template 121) and shows it.
  static CBroadcastTestDlg* Open(CWnd* parent);
  // The window of the one dialog (null before the first Open or after its end).
  static CBroadcastTestDlg* Get();
  // Closes and frees the one dialog.
  static void Release();

  BOOL OnInitDialog() override;
  void FillFileList();
  void LoadFile();
  void OnSendAll();
  void OnSendSelected();
  void AddLine(const std::string& text);
  int GetMaxWidth() const { return m_nMaxWidth; }

  // The chosen file's name, kept for the whole module.
  static std::string& FileName();

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnSize(UINT type, int cx, int cy);
  void OnCancel() override;
  DECLARE_MESSAGE_MAP()

 private:
  std::string GetLineText(int index);

  CListBox m_list;
  CComboBox m_combo;
  int m_nMaxWidth = 0;
  std::vector<int> m_selection;
  ZYNS::CChildMove m_mover;
};

namespace global_func {
// Registers dialog template 121 in the module's resources (once).
void RegisterBroadcastTestTemplate();
}  // namespace global_func
