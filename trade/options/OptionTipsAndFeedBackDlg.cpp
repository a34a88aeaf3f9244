/*
 * Lets the user pick a popup flag and a sound per order event and keeps both in the system
 * settings. The id and key tables run in parallel, so one index links a control to its setting.
 * Opening the page loads the texts first and then the values, because the sound combos are filled
 * with those texts. Changes pass through OnCommand, which marks the page as modified, and a sound
 * choice may open a file dialog on the way. The settings are written only in SaveSetting, which
 * reads the controls back.
 */
#include "OptionTipsAndFeedBackDlg.h"

#include <plat/afxdocview.h>

#include <initializer_list>

#include "NameMgr.h"
#include "SettingMgr.h"
#include "UISettingMgr.h"
#include "UiKit.h"

// Entry i belongs to kPopupKeys[i] and m_nPopup[i]; reordering one table alone would store a flag
// under another event's key.
const UINT COptionTipsAndFeedBackDlg::kPopupIds[POPUP_COUNT] = {
    IDC_POPUP_ORDER_SUCCEED, IDC_POPUP_ORDER_FAIL, IDC_POPUP_DEAL_SUCCEED, IDC_POPUP_CANCEL_SUCCEED,
    IDC_POPUP_CANCEL_FAIL};
const char* const COptionTipsAndFeedBackDlg::kPopupKeys[POPUP_COUNT] = {
    "TipsAndFeedBackOrderSucceed", "TipsAndFeedBackOrderFail", "TipsAndFeedBackDealSucceed",
    "TipsAndFeedBackCancelSucceed", "TipsAndFeedBackCancelFail"};
// The order is shared with kSoundKeys, m_cmbSound and the label ids counted from
// IDC_SOUND_LABEL_FIRST.
const UINT COptionTipsAndFeedBackDlg::kSoundIds[SOUND_COUNT] = {
    IDC_SOUND_ORDER_SUCCEED,  IDC_SOUND_ORDER_FAIL,      IDC_SOUND_DEAL_SUCCEED, IDC_SOUND_CANCEL_SUCCEED,
    IDC_SOUND_CANCEL_FAIL, IDC_SOUND_OPEN_CLOSE_REST, IDC_SOUND_BEFORE_DEAL};
const char* const COptionTipsAndFeedBackDlg::kSoundKeys[SOUND_COUNT] = {
    "TipsAndFeedBackOrderSucceedSoundFile",  "TipsAndFeedBackOrderFailSoundFile",
    "TipsAndFeedBackDealSucceedSoundFile",   "TipsAndFeedBackCancelSucceedSoundFile",
    "TipsAndFeedBackCancelFailSoundFile",    "TipsAndFeedBackOpenCloseRestSoundFile",
    "TipsAndFeedBackBeforeDealSoundFile"};
const char COptionTipsAndFeedBackDlg::kLeadTimeKey[] = "TipsAndFeedBackBeforeDealTime";

namespace {
const char kSection[] = "OptionTipsAndFeedBackDlg";
const char kSpeaker[] = "s";
}  // namespace

COptionTipsAndFeedBackDlg::COptionTipsAndFeedBackDlg(CWnd* pParent) : COptionBaseDlg(IDD, pParent) {}

void COptionTipsAndFeedBackDlg::DoDataExchange(CDataExchange* pDX) {
  COptionBaseDlg::DoDataExchange(pDX);
  for (int i = 0; i < POPUP_COUNT; ++i) DDX_Check(pDX, kPopupIds[i], m_nPopup[i]);
  for (int i = 0; i < SOUND_COUNT; ++i) DDX_Control(pDX, kSoundIds[i], m_cmbSound[i]);
  DDX_Control(pDX, IDC_LEAD_TIME, m_editLeadTime);
}

BOOL COptionTipsAndFeedBackDlg::OnInitDialog() {
  COptionBaseDlg::OnInitDialog();
  // Must precede LoadSettings, which puts m_strNoSound and its siblings into the combos; the other
  // way round they would show the built-in defaults.
  SetLanguage();
  LoadSettings();
  for (CTipsCombox& c : m_cmbSound) c.InitCtrl(c.m_hWnd);
  // The system group's rows stay hidden; their values are written back as loaded.
  for (UINT id : std::initializer_list<UINT>{IDC_SYSTEM_GROUP, IDC_OPEN_CLOSE_REST, IDC_BEFORE_DEAL, IDC_SOUND_OPEN_CLOSE_REST,
                  IDC_SOUND_BEFORE_DEAL, IDC_LEAD_TIME, IDC_LEAD_UNIT, IDC_SOUND_LABEL_FIRST + 5,
                  IDC_SOUND_LABEL_FIRST + 6})
    if (CWnd* w = GetDlgItem(id)) w->ShowWindow(SW_HIDE);
  SubClassChildCtrl(m_hWnd);
  return TRUE;
}

// Loads the section anew on each call, so one SetLanguage run loads it 16 times.
CString COptionTipsAndFeedBackDlg::SectionText(const char* key, const char* def) const {
  CConfigMgrVC reader;
  reader.Load2(kSection);
  return reader.GetProperty(key, def);
}

void COptionTipsAndFeedBackDlg::SetLanguage() {
  struct Text {
    UINT id;
    const char* key;
    const char* def;
  } texts[] = {{IDC_ORDER_SUCCEED, "OrderSucceed", "下单成功"},
               {IDC_ORDER_FAIL, "OrderFail", "下单失败"},
               {IDC_DEAL_SUCCEED, "DealSucceed", "挂单成交"},
               {IDC_CANCEL_SUCCEED, "CancelSucceed", "撤单成功"},
               {IDC_CANCEL_FAIL, "CancelFail", "撤单失败"},
               {IDC_OPEN_CLOSE_REST, "OpenCloseRest", "开盘收盘及小结休息"},
               {IDC_BEFORE_DEAL, "BeforeDeal", "有持仓的合约交易结束前"},
               {IDC_LEAD_UNIT, "Second", "秒"},
               {IDC_ORDER_GROUP, "OrderFeedback", "下单反馈"},
               {IDC_CANCEL_GROUP, "CancelFeedback", "撤单反馈"},
               {IDC_SYSTEM_GROUP, "System", "系统"}};
  for (const Text& t : texts) SetDlgItemTextA(m_hWnd, t.id, SectionText(t.key, t.def));
  const CString popup = SectionText("PopUpTips", "弹出提示框");
  for (UINT id : kPopupIds) SetDlgItemTextA(m_hWnd, id, popup);
  const CString sound = SectionText("SoundTips", "声音提示");
  for (int i = 0; i < SOUND_COUNT; ++i) SetDlgItemTextA(m_hWnd, IDC_SOUND_LABEL_FIRST + i, sound);
  m_strNoSound = SectionText("NoSound", "不发声");
  m_strSpeaker = SectionText("ComputerSound", "电脑喇叭声音");
  m_strSelectFile = SectionText("SelectSound", "选择音频文件");
}

// Rebuilds the combo from a stored value. An empty value selects item 0 and "s" item 1, both with
// three items in the list; any other value is taken as a file path and gives four items.
void COptionTipsAndFeedBackDlg::FillSoundCombo(int index, const std::string& value) {
  CTipsCombox& c = m_cmbSound[index];
  c.ResetContent();
  c.InsertString(ITEM_NO_SOUND, m_strNoSound);
  c.InsertString(ITEM_SPEAKER, m_strSpeaker);
  c.InsertString(ITEM_FILE, m_strSelectFile);
  if (value.empty()) {
    c.SetCurSel(ITEM_NO_SOUND);
  } else if (value == kSpeaker) {
    c.SetCurSel(ITEM_SPEAKER);
  } else {
    // Inserting at 2 pushes the choose-a-file text to 3. It thus stays last, which
    // OnSoundSelChange relies on.
    c.InsertString(ITEM_FILE, value.c_str());
    c.SetCurSel(ITEM_FILE);
  }
}

void COptionTipsAndFeedBackDlg::LoadSettings() {
  for (int i = 0; i < POPUP_COUNT; ++i) m_nPopup[i] = gSettingMgr.GetSystemInt(kPopupKeys[i]);
  // Copies the flags just loaded into the check boxes; the combos are not part of this value
  // transfer and are filled one by one below.
  UpdateData(FALSE);
  for (int i = 0; i < SOUND_COUNT; ++i) FillSoundCombo(i, gSettingMgr.GetSystemText(kSoundKeys[i]));
  m_editLeadTime.IniInt(CNumCommn::MIN_MAX, 100, 1, 0, 9999, false);
  m_editLeadTime.SetText(CString(gSettingMgr.GetSystemText(kLeadTimeKey).c_str()), false);
  m_editLeadTime.SetRelatedWnd(this);
}

std::string COptionTipsAndFeedBackDlg::GetSoundValue(int index) {
  CTipsCombox& c = m_cmbSound[index];
  const int sel = c.GetCurSel();
  if (sel == ITEM_SPEAKER) return kSpeaker;
  // Index 3 is the choose-a-file text of a four-item combo and still yields the file at item 2. No
  // selection (-1) falls through to the empty string, meaning no sound.
  if (sel == ITEM_FILE || sel == ITEM_FILE + 1) {
    CString text;
    c.GetLBText(ITEM_FILE, text);
    return text.GetString();
  }
  return std::string();
}

BOOL COptionTipsAndFeedBackDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  // BN_CLICKED is 0, a code that menu commands carry too, so the id has to be compared as well.
  if (code == BN_CLICKED)
    for (UINT p : kPopupIds)
      if (p == id) SetModified();
  if (code == CBN_SELCHANGE)
    for (int i = 0; i < SOUND_COUNT; ++i)
      if (kSoundIds[i] == id) OnSoundSelChange(i);
  return COptionBaseDlg::OnCommand(wParam, lParam);
}

void COptionTipsAndFeedBackDlg::OnSoundSelChange(int index) {
  CTipsCombox& c = m_cmbSound[index];
  const int last = c.GetCount() - 1;
  // The choose-a-file text is at 2 without a file and at 3 with one, hence the test against the
  // last index. Picking a listed file at 2 of four items opens no dialog.
  if (c.GetCurSel() == last) {
    // The dialog structure keeps only a pointer to this text, so the string must live until
    // DoModal returns.
    const std::string folder = ZYNS::ui_setting_mgr.GetSoundsPath();
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, "wav文件(*.wav)|*.wav||", this);
    dlg.m_ofn.lpstrInitialDir = folder.c_str();
    if (dlg.DoModal() == IDOK) {
      // Four items mean a file is already listed. Removing it first keeps the combo at one file
      // and four items, the layout GetSoundValue expects.
      if (c.GetCount() == 4) c.DeleteString(ITEM_FILE);
      c.InsertString(ITEM_FILE, dlg.GetPathName());
      c.SetCurSel(ITEM_FILE);
    } else {
      c.SetCurSel(ITEM_NO_SOUND);
    }
  }
  SetModified();
}

bool COptionTipsAndFeedBackDlg::CheckInput() {
  UpdateData(TRUE);
  return true;
}

void COptionTipsAndFeedBackDlg::SaveSetting() {
  UpdateData(TRUE);
  if (!CheckInput()) return;
  for (int i = 0; i < POPUP_COUNT; ++i) WriteSystemInt(kPopupKeys[i], m_nPopup[i] != 0 ? 1 : 0);
  // The two hidden combos take part as well; they still hold the choice made from the loaded
  // value.
  for (int i = 0; i < SOUND_COUNT; ++i) WriteSystemText(kSoundKeys[i], GetSoundValue(i));
  WriteSystemText(kLeadTimeKey, m_editLeadTime.GetText().GetString());
}

void COptionTipsAndFeedBackDlg::DoUpdateGDI() {
  // A theme update may come before the edit has a window, and colours can be set only once it
  // exists.
  if (::IsWindow(m_editLeadTime.m_hWnd)) {
    m_editLeadTime.SetTextColor(GetThemeColor(1, m_editLeadTime.GetTextColor()));
    m_editLeadTime.SetBkgndColor(GetThemeColor(0, m_editLeadTime.GetBkgndColor()));
  }
  COptionBaseDlg::DoUpdateGDI();
}
