// Page 5 of the options window: per kind of order feedback a popup switch and a sound (none,
// the computer speaker or a wave file); two hidden sound choices and a lead time are written
// back as loaded.
#pragma once
#include <string>

#include "OptionBaseDlg.h"
#include "PriceEdit.h"
#include "TipsCombox.h"

class COptionTipsAndFeedBackDlg : public COptionBaseDlg {
 public:
  enum { IDD = 507 };
  enum : UINT {
    IDC_ORDER_GROUP = 1296, IDC_CANCEL_GROUP = 1308, IDC_SYSTEM_GROUP = 1228,
    IDC_ORDER_SUCCEED = 1297, IDC_ORDER_FAIL = 1299, IDC_DEAL_SUCCEED = 1300, IDC_CANCEL_SUCCEED = 1311,
    IDC_CANCEL_FAIL = 1313, IDC_OPEN_CLOSE_REST = 1315, IDC_BEFORE_DEAL = 1317,
    IDC_POPUP_ORDER_SUCCEED = 1103, IDC_POPUP_ORDER_FAIL = 1104, IDC_POPUP_DEAL_SUCCEED = 1137,
    IDC_POPUP_CANCEL_SUCCEED = 1105, IDC_POPUP_CANCEL_FAIL = 1107,
    IDC_SOUND_ORDER_SUCCEED = 1110, IDC_SOUND_ORDER_FAIL = 1114, IDC_SOUND_DEAL_SUCCEED = 1125,
    IDC_SOUND_CANCEL_SUCCEED = 1118, IDC_SOUND_CANCEL_FAIL = 1139, IDC_SOUND_OPEN_CLOSE_REST = 1127,
    IDC_SOUND_BEFORE_DEAL = 1129,
    IDC_SOUND_LABEL_FIRST = 1301,  // 1301 to 1307, one per sound combo in the same order
    IDC_LEAD_TIME = 1131, IDC_LEAD_UNIT = 1319,
  };
  enum { POPUP_COUNT = 5, SOUND_COUNT = 7 };
  // Item 2 of a combo that shows a file; the choose-a-file text is always last.
  enum { ITEM_NO_SOUND = 0, ITEM_SPEAKER = 1, ITEM_FILE = 2 };
  static const UINT kPopupIds[POPUP_COUNT];
  static const char* const kPopupKeys[POPUP_COUNT];
  static const UINT kSoundIds[SOUND_COUNT];
  static const char* const kSoundKeys[SOUND_COUNT];
  static const char kLeadTimeKey[];

  explicit COptionTipsAndFeedBackDlg(CWnd* pParent = nullptr);

  // The page's own slot after COptionBaseDlg's: fills the controls from the settings manager.
  virtual void LoadSettings();
  bool CheckInput() override;
  void SaveSetting() override;

  // The stored form of a combo's choice: "" none, "s" the speaker, else item 2's text.
  std::string GetSoundValue(int index);
  CTipsCombox& GetSoundCombo(int index) { return m_cmbSound[index]; }
  CScrollEditEx& GetLeadTimeEdit() { return m_editLeadTime; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void SetLanguage() override;
  void DoUpdateGDI() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The choice step of a sound combo's selection change.
  void OnSoundSelChange(int index);
  void FillSoundCombo(int index, const std::string& value);
  CString SectionText(const char* key, const char* def) const;

  int m_nPopup[POPUP_COUNT] = {};
  CTipsCombox m_cmbSound[SOUND_COUNT];
  CScrollEditEx m_editLeadTime;
  CString m_strNoSound = "不发声";
  CString m_strSpeaker = "电脑喇叭声音";
  CString m_strSelectFile = "选择音频文件";
};
