/*
 * Lets a customer apply for physical delivery, list earlier applications, cancel one and preview
 * its bill. OnInitDialog attaches the controls and fills the choices; picking a city, taker or
 * variety then drives the dependent fields. OnApply goes through CheckInput and a question before
 * it sends. Applying, querying and cancelling share one request type, told apart by oper_flag 2, 1
 * and 3, and a successful application or cancellation runs OnQuery again. Cancel and print read
 * their keys back from the list's cells, so the column order is part of the logic.
 */
#include "TakeGoodDlg.h"

#include <plat/paths.h>
#include <plat/winuser_dlg.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "CodeTableMgr.h"
#include "NameMgr.h"
#include "CustomInfo.h"
#include "DeliveryTrans.h"
#include "FormatHelper.h"
#include "GDIMgr.h"
#include "GlobalFunc.h"
#include "LanguageMgr.h"
#include "PrintFrame.h"
#include "SeqNumHander.h"
#include "SettingMgr.h"
#include "StorInfoMgr.h"
#include "TradeContext.h"
#include "TradeHandler.h"
#include "VarietyMgr.h"

namespace {
// Finds the module by the function's own address, so the template is added to the resources of the
// module holding this code.
HMODULE Module() { return plat::resource_module_for(reinterpret_cast<const void*>(&Module)); }

HFONT DefaultFont() {
  const ZYNS::CFontProperty* f = ZYNS::gdi_mgr.GetFontProperty(0);
  return f ? f->GetFont() : nullptr;
}

// An empty string passes, so callers test for emptiness first. The cast matters because isdigit is
// undefined for negative values, which bytes of Chinese text can give.
bool AllDigits(const CString& s) {
  for (int i = 0; i < s.GetLength(); ++i)
    if (!isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// A null window gives an empty string, and longer text is cut to 511 bytes.
std::string WindowText(HWND w) {
  char t[512] = {};
  if (w) ::GetWindowTextA(w, t, sizeof t);
  return t;
}

const char* kSection = "TakeDelivery";
}  // namespace

void CTakeGoodDlg::RegisterTemplate() {
  // The initialiser of a static local runs once, so the template is added a single time however
  // many dialogs are built.
  static const bool done = [] {
    plat::DialogTemplate t(WS_CHILD | DS_SETFONT | DS_CONTROL, 0, 0, 0, 630, 302, "提货", 8, "MS Shell Dlg");
    const DWORD label = WS_CHILD | WS_VISIBLE | SS_RIGHT, list = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL |
                                                              CBS_DROPDOWNLIST;
    const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                edit = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    // The label numbers given here are used again in AddLayoutItems; change both together.
    t.add("Static", "开始日期：", 1110, label, 17, 17, 54, 13);
    t.add("SysDateTimePick32", "", IDC_START, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 82, 17, 103, 16);
    t.add("Static", "结束日期：", 1112, label, 201, 17, 54, 13);
    t.add("SysDateTimePick32", "", IDC_END, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 263, 17, 103, 16);
    t.add("Button", "查询", IDC_QUERY, button, 368, 17, 50, 14);
    t.add("Button", "提货单打印", IDC_PRINT, button, 426, 17, 65, 14);
    t.add("Button", "撤销申请", IDC_CANCEL_APP, button, 496, 17, 65, 14);
    t.add("SysListView32", "", IDC_LIST, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS,
          13, 43, 602, 98);
    t.add("Static", "提货城市：", 1114, label, 12, 169, 76, 12);
    t.add("ComboBox", "", IDC_CITY, list, 105, 167, 87, 73);
    t.add("Static", "提货仓库：", 1120, label, 208, 168, 76, 12);
    t.add("ComboBox", "", IDC_STOR, list, 301, 167, 87, 75);
    t.add("Static", "提货品种：", 1049, label, 412, 169, 76, 12);
    t.add("ComboBox", "", IDC_VARIETY, list, 502, 167, 87, 70);
    t.add("Static", "提货人：", 1116, label, 12, 188, 76, 12);
    t.add("ComboBox", "", IDC_TAKE_MAN, list, 105, 188, 87, 50);
    t.add("Static", "证件类型：", 1122, label, 208, 188, 76, 12);
    t.add("ComboBox", "", IDC_CERT_TYPE, list, 301, 188, 87, 57);
    t.add("Static", "证件编号：", 1124, label, 418, 188, 76, 12);
    t.add("Edit", "", IDC_CERT_NUM, edit, 502, 188, 87, 12);
    t.add("Static", "提货密码：", 1118, label, 12, 207, 76, 12);
    t.add("Edit", "", IDC_PWD, edit | ES_PASSWORD, 104, 207, 87, 14);
    t.add("Static", "密码确认：", 1087, label, 208, 207, 76, 12);
    t.add("Edit", "", IDC_PWD2, edit | ES_PASSWORD, 301, 207, 87, 14);
    t.add("Static", "申请提货重量(克)：", 1051, label, 418, 209, 76, 12);
    t.add("Edit", "", IDC_WEIGHT, edit, 502, 209, 87, 12);
    t.add("Static", "最近提货日：", IDC_TAKE_DATE_LABEL, label, 12, 223, 76, 12);
    t.add("ComboBox", "", IDC_TAKE_DATE, list, 105, 228, 87, 70);
    t.add("Static", "请选择提货品种", IDC_MIN_WEIGHT, label, 278, 247, 311, 16);
    t.add("Button", "申请提货", IDC_APPLY, button, 495, 271, 92, 17);
    // the frames last: below the controls they hold
    t.add("Button", "提货流水", 0xFFFF, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 7, 7, 616, 144);
    t.add("Button", "提货信息录入", 0xFFFF, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 7, 155, 616, 140);
    plat::resource_add(Module(), RT_DIALOG, MAKEINTRESOURCEA(IDD), t.bytes());
    return true;
  }();
  (void)done;
}

BEGIN_MESSAGE_MAP(CTakeGoodDlg, ZYNS::CBaseDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

CTakeGoodDlg::CTakeGoodDlg(CWnd* pParent) : CBaseDialog(IDD, pParent, 5) {
  RegisterTemplate();
  m_cmbCertType.SetCodeType("cert_type", false);
  m_nTakeDays = 5;
}

// Loads the section anew on each call, so no text is cached; def is the fallback handed to
// GetProperty.
std::string CTakeGoodDlg::Text(const char* section, const char* key, const char* def) {
  CConfigMgrVC reader;
  reader.Load2(section);
  std::string out;
  reader.m_cfg.GetProperty(out, key, def);
  return out;
}

bool CTakeGoodDlg::ReadShowTakeDate() {
  // Room for one character and the terminator: "1", or a missing key, turns the date on and "0"
  // turns it off. A longer value is cut to its first character.
  char buf[2] = {};
  ::GetPrivateProfileStringA("info", "show_take_sheet_date", "1", buf, sizeof buf, gSettingMgr.GetSysCfgFile().c_str());
  return std::string(buf) == "1";
}

// Used by OnApply when the password boxes are disabled. A missing key gives an empty string.
std::string CTakeGoodDlg::DefaultTakePwd() {
  char buf[64] = {};
  ::GetPrivateProfileStringA("info", "default_take_pwd", "", buf, sizeof buf, gSettingMgr.GetSysCfgFile().c_str());
  return buf;
}

// Keeps the dates from the exchange date to that date plus days, both ends included: from 3 May
// with 5 days, 8 May passes and 9 May does not. Order and duplicates stay as received. An exchange
// date that converts to time 0 gives an empty result, and such items are skipped.
std::vector<std::string> CTakeGoodDlg::DatesInWindow(const CResultNode& dates, const std::string& exchDate, int days) {
  std::vector<std::string> out;
  const CTime d = DateStringToCTime(exchDate);
  if (d.GetTime() == 0) return out;
  const CTime last = d + CTimeSpan(days, 0, 0, 0);
  for (int i = 0; i < dates.GetItemCount(); ++i) {
    // An item is a row whose first cell is the date, or the date itself.
    std::string text = dates.GetSubCell(i, 0);
    if (text.empty()) text = dates.GetCell(i);
    const CTime t = DateStringToCTime(text);
    if (t.GetTime() != 0 && d <= t && t <= last) out.push_back(text);
  }
  return out;
}

// Returns the key of the message to show, or an empty string for a valid weight. Steps are counted
// from the minimum, not from zero: with minimum 30 and step 20, 50 passes, 40 gives NotMultiple
// and 20 gives LessThanMinWeight.
std::string CTakeGoodDlg::CheckWeight(long long weight, double minPickup, double pickupBase) {
  if (weight < static_cast<long long>(minPickup)) return "LessThanMinWeight";
  const long long step = static_cast<long long>(pickupBase);
  // The step has lost its fraction by now, so a base of 0.5 became 0. The first test then skips
  // the check and also keeps the remainder from dividing by zero.
  if (step >= 1 && (weight - static_cast<long long>(minPickup)) % step != 0) return "NotMultiple";
  return "";
}

void CTakeGoodDlg::DoDataExchange(CDataExchange* pDX) {
  // Covers the edit boxes alone; CheckInput and OnApply read the combo boxes directly.
  CBaseDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_WEIGHT, m_strWeight);
  DDX_Text(pDX, IDC_CERT_NUM, m_strCertNum);
  DDX_Text(pDX, IDC_PWD, m_strPwd);
  DDX_Text(pDX, IDC_PWD2, m_strPwd2);
}

BOOL CTakeGoodDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  // The controls are attached before anything below fills, limits or disables them.
  m_edtWeight.SubclassDlgItem(IDC_WEIGHT, this);
  m_edtPwd.SubclassDlgItem(IDC_PWD, this);
  m_edtPwd2.SubclassDlgItem(IDC_PWD2, this);
  m_edtCertNum.SubclassDlgItem(IDC_CERT_NUM, this);
  for (ZYNS::CLimitInputEdit* e : {&m_edtWeight, &m_edtPwd, &m_edtPwd2, &m_edtCertNum}) e->InitCtrl(e->m_hWnd);
  m_btnQuery.SubclassDlgItem(IDC_QUERY, this);
  m_btnPrint.SubclassDlgItem(IDC_PRINT, this);
  m_btnCancel.SubclassDlgItem(IDC_CANCEL_APP, this);
  m_btnApply.SubclassDlgItem(IDC_APPLY, this);
  m_cmbCity.SubclassDlgItem(IDC_CITY, this);
  m_cmbStor.SubclassDlgItem(IDC_STOR, this);
  m_cmbTakeMan.SubclassDlgItem(IDC_TAKE_MAN, this);
  m_cmbCertType.SubclassDlgItem(IDC_CERT_TYPE, this);
  m_cmbVariety.SubclassDlgItem(IDC_VARIETY, this);
  m_cmbTakeDate.SubclassDlgItem(IDC_TAKE_DATE, this);
  m_list.SubclassDlgItem(IDC_LIST, this);
  m_dtStart.SubclassDlgItem(IDC_START, this);
  m_dtEnd.SubclassDlgItem(IDC_END, this);
  m_cmbCertType.InitData();
  m_cmbVariety.InitData();
  // 2: the list style
  global_func::SetListCtrlStyle(&m_list, 24);
  // 3: the take-date flag and the columns
  m_bShowTakeDate = ReadShowTakeDate();
  m_list.InitColumns(gSettingMgr.GetListCfgFile("TakeGood"));
  m_list.InitCtrl(m_list.m_hWnd);
  // 4: a single stored variety is preselected
  const auto storage = gCustomInfo.GetStorageMap();
  if (storage.size() == 1) {
    const std::string id = gVarietyMgr.GetVarietyId(storage.begin()->first.strCode);
    // Selecting from code sends no CBN_SELCHANGE, so the handler is called by hand to set the
    // weight hint and the password boxes.
    if (!id.empty() && m_cmbVariety.SetCurSelByData(id.c_str())) OnVarietyChange();
  }
  // 5 to 7: cities, take dates, takers
  global_func::FillCityCombo(&m_cmbCity);
  // Needs the take-date flag read above and the attached Apply button, which it may disable.
  InitTakeDates();
  const CResultNode& men = gTradeContext.GetTakeManList();
  // Added in list order to an unsorted box, so the selected index is also the row that
  // OnTakeManChange reads.
  for (int i = 0; i < men.GetItemCount(); ++i) m_cmbTakeMan.AddString(men.GetSubCell(i, 0).c_str());
  if (men.GetItemCount() > 0) m_cmbTakeMan.SetCurSel(0);
  // Also called with an empty list, where it leaves the certificate fields open for typing.
  OnTakeManChange();
  // 8: input limits
  m_edtWeight.SetInt(12, 1);
  for (ZYNS::CLimitInputEdit* e : {&m_edtPwd, &m_edtPwd2}) {
    e->SetNum(kPwdLength);
    e->SetDisableAccelerator(1);
  }
  m_edtCertNum.SetEnNum(20);
  // 9: a week back
  m_dtStart.SetTime(CTime::GetCurrentTime() - CTimeSpan(7, 0, 0, 0));
  // 10
  SetChildFont(DefaultFont(), m_hWnd);
  SubClassChildCtrl(m_hWnd);
  CCtrlAutoLayout::Init(m_hWnd);
  UpdateSize();
  return TRUE;
}

// A theme change may find the controls not yet attached or already gone, hence the test before
// each one.
void CTakeGoodDlg::DoUpdateGDI() {
  if (::IsWindow(m_list.m_hWnd)) global_func::SetListCtrlStyle(&m_list, 24);
  if (::IsWindow(m_dtStart.m_hWnd)) global_func::SetDateTimeCtrlColor(&m_dtStart);
  if (::IsWindow(m_dtEnd.m_hWnd)) global_func::SetDateTimeCtrlColor(&m_dtEnd);
  if (::IsWindow(m_hWnd)) SetChildFont(DefaultFont(), m_hWnd);
  CBaseDialog::DoUpdateGDI();
}

void CTakeGoodDlg::AddLayoutItems(ZYNS::CMateLayoutMgr* first, ZYNS::CMateLayoutMgr* second) {
  SetFirstTop(1110);
  first->AddPair(::GetDlgItem(m_hWnd, 1110), m_dtStart.m_hWnd);
  first->AddPair(::GetDlgItem(m_hWnd, 1112), m_dtEnd.m_hWnd);
  first->AddGroup(3, m_btnQuery.m_hWnd, m_btnCancel.m_hWnd, m_btnPrint.m_hWnd);
  SetSecondTop(1114);
  for (auto [label, ctl] : {std::pair{1114, 1044}, {1120, 1046}, {1049, 1055}, {1116, 1091}, {1122, 1053},
                            {1124, 1057}, {1118, 1081}, {1087, 1089}, {1051, 1059}})
    AddSecondPair(label, ctl);
  // A hidden take-date pair is left out of the layout, so it claims no place there.
  if (m_bShowTakeDate) AddSecondPair(IDC_TAKE_DATE_LABEL, IDC_TAKE_DATE);
  (void)second;
}

void CTakeGoodDlg::OnSize(UINT nType, int cx, int cy) {
  CBaseDialog::OnSize(nType, cx, cy);
  // WM_SIZE can arrive while the dialog is still being created; the list's window tells whether
  // the controls are attached yet.
  if (::IsWindow(m_list.m_hWnd)) Relayout(cx, cy);
}

void CTakeGoodDlg::InitTakeDates() {
  const int show = m_bShowTakeDate ? SW_SHOW : SW_HIDE;
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_TAKE_DATE_LABEL), show);
  m_cmbTakeDate.ShowWindow(show);
  // Without the date box OnApply sends the exchange date instead.
  if (!m_bShowTakeDate) return;
  m_cmbTakeDate.ResetContent();
  // Asks the server just when no dates are held. A failed query leaves the list empty and ends in
  // the same "cannot take" message as having no date in the window.
  if (m_takeDates.GetItemCount() == 0) {
    Req504101 req;
    req.branch_id = gTradeContext.GetBranchId();
    req.is_search_usefull = "1";
    req.search_num = "10";
    Rsp504101 rsp;
    if (gTradeHandler.QueryTakeDate(req, rsp, 2) == 0) m_takeDates = rsp.dates;
  }
  for (const std::string& d : DatesInWindow(m_takeDates, gTradeContext.GetExchDate(), m_nTakeDays))
    m_cmbTakeDate.AddString(d.c_str());
  // A single date leaves nothing to choose, so it is selected and locked.
  if (m_cmbTakeDate.GetCount() == 1) {
    m_cmbTakeDate.SetCurSel(0);
    m_cmbTakeDate.EnableWindow(FALSE);
  }
  // With no date in the window there is nothing valid to apply for, so Apply is switched off along
  // with the box.
  if (m_cmbTakeDate.GetCount() == 0) {
    gTradeContext.MessageBox(Text(kSection, "CannotTake", "当前不是提货日，不能提货").c_str(), m_hWnd);
    m_btnApply.EnableWindow(FALSE);
    m_cmbTakeDate.EnableWindow(FALSE);
  }
}

void CTakeGoodDlg::OnVarietyChange() {
  CString name;
  if (m_cmbVariety.GetCurSel() >= 0) m_cmbVariety.GetLBText(m_cmbVariety.GetCurSel(), name);
  // The box shows names, so the lookup passes false; OnQuery has ids and passes true. With nothing
  // selected the name is empty, and an unknown variety leaves hint and boxes unchanged.
  const VarietyInfo* v = gVarietyMgr.FindVariety(name.GetString(), false);
  if (!v) return;
  char text[256];
  // The configured text serves as the format, so a changed MinTakeWeight entry must keep two
  // placeholders for doubles: minimum first, then step.
  snprintf(text, sizeof text, Text(kSection, "MinTakeWeight", "提货重量最小为%.0f克，且为%.0f的整数倍。").c_str(),
           v->dMinPickup, v->dPickupBase);
  ::SetDlgItemTextA(m_hWnd, IDC_MIN_WEIGHT, text);
  // This variety takes no typed password: disabling the boxes makes CheckInput skip the password
  // tests and OnApply send the default.
  const BOOL enable = v->strName == "PGC30g" ? FALSE : TRUE;
  m_edtPwd.EnableWindow(enable);
  m_edtPwd2.EnableWindow(enable);
}

// The warehouses on offer depend on the city, so the second box is refilled on every city change.
void CTakeGoodDlg::OnCityChange() { global_func::FillStorCombo(&m_cmbStor, m_cmbCity.GetCurSelData().GetString()); }

// A taker from the list brings its own certificate: cell 1 is the type and cell 2 the number, and
// both fields are locked. Without a selection or a list they stay open for input.
void CTakeGoodDlg::OnTakeManChange() {
  const CResultNode& men = gTradeContext.GetTakeManList();
  const int sel = m_cmbTakeMan.GetCurSel();
  if (sel >= 0 && men.GetItemCount() > 0) {
    m_edtCertNum.SetWindowText(men.GetSubCell(sel, 2).c_str());
    m_cmbCertType.SetCurCode(men.GetSubCell(sel, 1).c_str());
    m_edtCertNum.EnableWindow(FALSE);
    m_cmbCertType.EnableWindow(FALSE);
  } else {
    m_edtCertNum.EnableWindow(TRUE);
    m_cmbCertType.EnableWindow(TRUE);
  }
}

// The result is false in every case, so a check can return it directly. An empty text shows no box
// and just moves the focus.
bool CTakeGoodDlg::Fail(const std::string& text, int focus, HWND owner) {
  if (!text.empty()) gTradeContext.MessageBox(text.c_str(), owner);
  if (HWND f = ::GetDlgItem(m_hWnd, focus)) ::SetFocus(f);
  return false;
}

// Stops at the first failed check, shows its message and puts the focus on a field to correct.
// UpdateData comes first because the tests read the member strings.
bool CTakeGoodDlg::CheckInput() {
  UpdateData(TRUE);
  if (m_cmbCity.GetCurSelData().IsEmpty()) return Fail(kSection, "ChooseCity", "请选择提货城市", IDC_CITY);
  if (m_cmbStor.GetCurSelData().IsEmpty()) return Fail(kSection, "Choosewarehouse", "请选择提货仓库", IDC_STOR);
  if (m_cmbTakeMan.GetCurSel() < 0) return Fail(kSection, "ChooseTakeMan", "请选择提货人", IDC_TAKE_MAN);
  if (WindowText(m_cmbTakeMan.m_hWnd).empty()) return Fail(kSection, "EditTakeMan", "请填写提货人姓名", IDC_TAKE_MAN);
  if (m_cmbCertType.GetCurSel() < 0) return Fail(kSection, "ChooseIdType", "请选择证件类型", IDC_CERT_TYPE);
  if (m_cmbVariety.GetCurSel() < 0) return Fail(kSection, "ChooseProcode", "请选择交割品种", IDC_VARIETY);
  CString name;
  m_cmbVariety.GetLBText(m_cmbVariety.GetCurSel(), name);
  const VarietyInfo* v = gVarietyMgr.FindVariety(name.GetString(), false);
  // A variety that cannot be found is refused without a message.
  if (!v) return Fail(std::string(), IDC_WEIGHT, m_hWnd);
  // A weight that is no whole number fails the step test.
  const bool number = !m_strWeight.IsEmpty() && m_strWeight.GetLength() <= 12 && AllDigits(m_strWeight);
  // A weight reaches atoll with at most 12 digits, which a 64-bit value holds easily. An empty box
  // or "12.5" counts as NotMultiple.
  const std::string weightKey =
      number ? CheckWeight(atoll(m_strWeight.GetString()), v->dMinPickup, v->dPickupBase) : "NotMultiple";
  if (weightKey == "LessThanMinWeight")
    return Fail(kSection, "LessThanMinWeight", "输入提货重量小于最小提货重量", IDC_WEIGHT);
  if (weightKey == "NotMultiple") return Fail(kSection, "NotMultiple", "输入提货重量不满足步长要求", IDC_WEIGHT);
  if (m_strCertNum.IsEmpty()) return Fail(kSection, "InputIdentify", "请输入证件编号", IDC_CERT_NUM);
  // The enabled state set by OnVarietyChange decides whether a password is required.
  if (m_edtPwd.IsWindowEnabled()) {
    if (m_strPwd.IsEmpty()) return Fail("ModifyPwdDlg", "PwdNull", "密码不能为空", IDC_PWD);
    if (!AllDigits(m_strPwd)) return Fail("ModifyPwdDlg", "BeNum", "密码必须为数字", IDC_PWD);
    if (m_strPwd2.IsEmpty()) return Fail("ModifyPwdDlg", "ConfirmPwdNull", "确认密码不能为空", IDC_PWD2);
    if (!AllDigits(m_strPwd2)) return Fail("ModifyPwdDlg", "ConfirmBeNum", "确认密码必须为数字", IDC_PWD2);
    // Testing the length of the first entry is enough, as the comparison below forces the second
    // to match it.
    if (m_strPwd.GetLength() != kPwdLength) {
      char text[128];
      snprintf(text, sizeof text, "提货密码必须为%d位数字！", static_cast<int>(kPwdLength));
      return Fail(text, IDC_PWD2, nullptr);
    }
    if (m_strPwd != m_strPwd2) return Fail("ModifyPwdDlg", "PswDiff", "两次输入密码不一致!", IDC_PWD2);
  }
  if (m_bShowTakeDate && m_cmbTakeDate.GetCurSel() < 0)
    return Fail(kSection, "ChooseTakeDate", "请选择提货日", IDC_TAKE_DATE);
  return true;
}

void CTakeGoodDlg::OnApply() {
  if (!CheckInput()) return;
  const std::string caption = gLanguageMgr.GetTips("tip", "提示");
  if (gTradeContext.MessageBoxEx(Text(kSection, "SureToTake", "确实要申请提货吗?").c_str(), caption.c_str(), m_hWnd,
                                 MB_YESNO | MB_ICONINFORMATION) != IDYES)
    return;
  Req510101 req;
  req.oper_flag = 2;
  req.city_code = m_cmbCity.GetCurSelData().GetString();
  req.stor_id = m_cmbStor.GetCurSelData().GetString();
  req.variety_id = m_cmbVariety.GetCurSelData().GetString();
  req.app_amount = m_strWeight.GetString();
  req.take_man = WindowText(m_cmbTakeMan.m_hWnd);
  req.cert_type_id = m_cmbCertType.GetCurCode().GetString();
  req.cert_num = m_strCertNum.GetString();
  // The same test as in CheckInput, so a typed password is sent just when it was checked.
  req.app_pwd = m_edtPwd.IsWindowEnabled() ? std::string(m_strPwd.GetString()) : DefaultTakePwd();
  if (m_bShowTakeDate) {
    CString d;
    if (m_cmbTakeDate.GetCurSel() >= 0) m_cmbTakeDate.GetLBText(m_cmbTakeDate.GetCurSel(), d);
    req.take_date = d.GetString();
  } else {
    req.take_date = gTradeContext.GetExchDate();
  }
  RspTable rsp;
  // A failure keeps the input on screen for another attempt.
  if (gTradeHandler.TakeGoods(req, rsp, "提货申请", 2) != 0) return;
  gTradeContext.MessageBox(
      Text(kSection, "HaveApplyedClickQuery", "已向交易所发送提货申请，您可以点击查询按钮重新查询提货申请列表！").c_str(),
      nullptr);
  OnQuery();
}

void CTakeGoodDlg::OnQuery() {
  CTime start, end;
  m_dtStart.GetTime(start);
  m_dtEnd.GetTime(end);
  if (start > end) {
    gTradeContext.MessageBoxEx(gLanguageMgr.GetTips("TimeError", "").c_str(), gLanguageMgr.GetTips("Tips", "").c_str(),
                               m_hWnd, MB_ICONWARNING | MB_OK);
    return;
  }
  // Cleared before the request, so after a failure the list is empty and does not show rows of an
  // earlier period.
  m_list.DeleteAllItems();
  Req510101 req;
  req.oper_flag = 1;
  GetDateTimeCtrlDate(req.start_date, m_dtStart);
  GetDateTimeCtrlDate(req.end_date, m_dtEnd);
  RspTable rsp;
  if (gTradeHandler.TakeGoods(req, rsp, "提货流水查询", 2) != 0) return;
  const CResultTable& t = rsp.table;
  for (int r = 0; r < t.GetRowCount(); ++r) {
    auto s = [&](const char* c) { return t.GetString(r, c); };
    const VarietyInfo* v = gVarietyMgr.FindVariety(s("variety_id"), true);
    // The order here is the column order. Other methods read back 0 (local number), 1 (sheet
    // number), 2 (variety name), 6 (status) and 15 (taker), so moving a cell means changing
    // OnCancelApp and OnPrintBill as well.
    const std::string cells[kColumns] = {
        s("local_sheet_no"),
        s("sheet_no"),
        v ? v->strName : std::string(),
        s("app_amount"),
        s("city_code"),
        CStorInfoMgr::GetInstance().GetStorName(s("stor_id")),
        gCodeTableMgr.GetCodeDesc("b_sheet_stat", s("stat")),
        global_func::FormatDateText(s("app_date")),
        global_func::FormatDateText(s("app_end_date")),
        global_func::FormatMoney(t.GetDouble(r, "take_margin"), 2),
        global_func::FormatDateText(s("cancel_date")),
        global_func::FormatTimeText(s("cancel_time")),
        gCodeTableMgr.GetCodeDesc("b_pickup_type", s("draw_type")),
        s("self_draw"),
        s("trade_draw"),
        s("take_man"),
        gCodeTableMgr.GetCodeDesc("cert_type", s("cert_type_id")),
        s("cert_num"),
        s("rsp_msg"),
    };
    // Column 0 is the item itself, so the loop fills the others from 1.
    const int row = m_list.InsertItem(m_list.GetItemCount(), cells[0].c_str());
    for (int c = 1; c < kColumns; ++c) m_list.SetItemText(row, c, cells[c].c_str());
  }
}

void CTakeGoodDlg::OnCancelApp() {
  const int row = m_list.GetSelectionMark();
  if (row < 0) {
    gTradeContext.MessageBox(gLanguageMgr.GetTips("SelNull", "当前没有选中项！").c_str(), m_hWnd);
    return;
  }
  const std::string caption = gLanguageMgr.GetTips("tip", "提示");
  if (gTradeContext.MessageBoxEx(Text(kSection, "SureToCancel", "确实要撤销申请吗?").c_str(), caption.c_str(), m_hWnd,
                                 MB_YESNO | MB_ICONINFORMATION) != IDYES)
    return;
  Req510101 req;
  req.oper_flag = 3;
  // Taken from the row as displayed: column 0 is the local sheet number and column 15 the taker.
  req.local_sheet_no = m_list.GetItemText(row, 0).GetString();
  req.take_man = m_list.GetItemText(row, 15).GetString();
  RspTable rsp;
  if (gTradeHandler.TakeGoods(req, rsp, "提货申请撤销", 2) != 0) return;
  gTradeContext.MessageBox("已向交易所发送撤销提货申请，您可点击查询按钮重新查询提货申请列表！", m_hWnd);
  OnQuery();
}

void CTakeGoodDlg::OnPrintBill() {
  const int row = m_list.GetSelectionMark();
  if (row < 0) {
    gTradeContext.MessageBox(gLanguageMgr.GetTips("SelNull", "当前没有选中项！").c_str(), m_hWnd);
    return;
  }
  const std::string sheet = m_list.GetItemText(row, 1).GetString();
  // The list holds the status as a description, so it is mapped back to its code; that works while
  // the code table gives each description one code.
  const std::string stat = gCodeTableMgr.GetCodeId("b_sheet_stat", m_list.GetItemText(row, 6).GetString());
  // A bill needs both a sheet number and status "1".
  if (sheet.empty() || stat != "1") {
    gTradeContext.MessageBox(Text(kSection, "CannotPrint", "该提货单没有申请成功！不能打印").c_str(), m_hWnd);
    return;
  }
  Req510301 req;
  req.sheet_no = sheet;
  RspNode rsp;
  if (gTradeHandler.PrintTakeBill(req, rsp, 2) != 0) return;
  // The answer without an item would preview an empty form: refused as a bill that cannot print.
  if (rsp.node.GetItemCount() == 0) {
    gTradeContext.MessageBox(Text(kSection, "CannotPrint", "该提货单没有申请成功！不能打印").c_str(), m_hWnd);
    return;
  }
  // For this variety the taker cells of the answer are overwritten with fixed texts before the
  // report sees them.
  if (m_list.GetItemText(row, 2) == "PGC30g") {
    rsp.node.SetSubCell(0, 21, "中国金币指定提货人");
    rsp.node.SetSubCell(0, 22, "身份证");
    rsp.node.SetSubCell(0, 23, "1");
  }
  // The report type, print mode and data go into the manager before StartPreview, so the preview
  // starts with a complete report.
  auto* frame = new CPrintFrame(this);
  if (CPrintView* view = frame->GetPrintView()) {
    CReportMgr& mgr = view->GetReportMgr();
    mgr.SetReportType(CReportBase::TYPE_TAKEGOODS);
    mgr.SetPrintMode(1);
    mgr.SetBillData(rsp);
  }
  frame->StartPreview();
}

// Buttons and combo boxes are dispatched here, as the message map handles just WM_SIZE. The
// notification code is tested before the id, so other notices from the same controls, such as a
// drop-down opening, go on to the base class.
BOOL CTakeGoodDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (code == BN_CLICKED) {
    switch (id) {
      case IDC_QUERY: OnQuery(); return TRUE;
      case IDC_APPLY: OnApply(); return TRUE;
      case IDC_CANCEL_APP: OnCancelApp(); return TRUE;
      case IDC_PRINT: OnPrintBill(); return TRUE;
      default: break;
    }
  }
  if (code == CBN_SELCHANGE) {
    switch (id) {
      case IDC_CITY: OnCityChange(); return TRUE;
      case IDC_TAKE_MAN: OnTakeManChange(); return TRUE;
      case IDC_VARIETY: OnVarietyChange(); return TRUE;
      default: break;
    }
  }
  return CBaseDialog::OnCommand(wParam, lParam);
}
