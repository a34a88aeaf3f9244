// The base of every page of the options window: the check, save, fill and list-name slots, the
// modified flag that tells the options window of a change (2043), and the writes of section
// system of the user file, each also taken into the settings manager's memory. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <string>

#include "BaseDialog.h"

// The options notifications: 2043 goes from a page to its parent; the others are broadcast,
// posted, through clibc_mgr after a save that changed the setting.
enum : UINT {
  WM_OPTION_PAGE_MODIFIED = WM_USER + 1019,         // 2043
  WM_OPTION_DEFER_MODE_CHANGED = WM_USER + 1020,    // 2044
  WM_OPTION_COLUMNS_CHANGED = WM_USER + 1021,       // 2045, wParam the column page id
  WM_OPTION_ACTIVE_ORDER_CHANGED = WM_USER + 1023,  // 2047
};

class COptionBaseDlg : public ZYNS::CBaseDialog {
 public:
  COptionBaseDlg(UINT nIDTemplate, CWnd* pParent);
  ~COptionBaseDlg() override = default;

  // Slots after CBaseDialog's, in this order.
  // Whether the page may be left or saved; true in the base.
  virtual bool CheckInput() { return true; }
  // True when the page has nothing to save; true in the base.
  virtual bool IsUnchanged() { return true; }
  // Fills the controls while the page initialises; empty in the base.
  virtual void InitData() {}
  // Writes the page's settings; empty in the base.
  virtual void SaveSetting() {}
  // Gives a column page its list; empty in the base.
  virtual void SetParam(const std::string& listName, const std::string& text) {}

  void SetNotifyId(int id) { m_nNotifyId = id; }
  int GetNotifyId() const { return m_nNotifyId; }
  void SetPageId(int id) { m_nPageId = id; }
  int GetPageId() const { return m_nPageId; }
  bool IsModified() const { return m_bModified; }
  // Only ever sets the flag (Apply of the options window).
  void SetModifiedFlag() { m_bModified = true; }
  // Sets the flag and sends 2043 (0, 0) to the parent window.
  void SetModified();

  // The in-memory flag of key follows the box (1 when checked and 0, 0 when unchecked and not 0);
  // then the flag is written under section system, changed or not.
  void SaveCheckOption(const CButton& box, const char* key);

  // The user file's key as an integer or a text, with the in-memory value set as well; section
  // "system" unless given. INI writes are not checked.
  static void WriteSystemInt(const char* key, int value, const char* section = "system");
  static void WriteSystemText(const char* key, const std::string& value, const char* section = "system");
  // Posts msg (0, 0) to every window subscribed to it.
  static void Broadcast(UINT msg);

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override {}
  void OnCancel() override {}
  // 0x300 of the page's numeric edits: SetModified, answered 1.
  afx_msg LRESULT OnEditChange(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

  int m_nNotifyId = 0;
  bool m_bModified = false;
  int m_nPageId = 0;
};

namespace trade_options {
// Registers the option dialogs' templates (504, 506 to 509, 512, 513) once; their module.
HMODULE AddOptionTemplates();
}  // namespace trade_options
