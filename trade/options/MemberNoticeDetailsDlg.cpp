/*
 * Shows one notice in a dialog whose template is built in memory. The constructor registers the
 * template, SetNotice stores the texts, and OnInitDialog copies them into the controls, so
 * SetNotice has to come before the dialog runs. Labels come from the language manager with
 * built-in Chinese text as fallback. DoUpdateGDI applies font and text colour, both at start and
 * on later theme changes.
 */
#include "MemberNoticeDetailsDlg.h"

#include <plat/winuser_dlg.h>

#include "GDIMgr.h"
#include "LanguageMgr.h"

namespace {
// Passes its own address to find the module this code was linked into, which is where the template
// is registered.
HMODULE Module() { return plat::resource_module_for(reinterpret_cast<const void*>(&Module)); }

// The result points into text or at the literal, so it must be used while text lives unchanged.
const char* TextOr(const std::string& text, const char* def) { return text.empty() ? def : text.c_str(); }
}  // namespace

BEGIN_MESSAGE_MAP(CMemberNoticeDetailsDlg, ZYNS::CBaseDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

void CMemberNoticeDetailsDlg::RegisterTemplate() {
  // The initialiser of a local static runs once, so constructing further dialogs adds no second
  // template.
  static const bool done = [] {
    constexpr DWORD kStatic = WS_CHILD | WS_VISIBLE | SS_LEFT;
    plat::DialogTemplate t(DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 491, 235,
                           "公告详情", 9, "宋体");
    t.add("Static", "公告标题", IDC_TITLE_LABEL, kStatic, 12, 7, 55, 12)
        .add("Static", "发布时间", IDC_TIME_LABEL, kStatic, 12, 23, 55, 12)
        .add("Static", "公告内容", IDC_CONTENT_LABEL, kStatic, 12, 39, 55, 12)
        .add("Static", "", IDC_TITLE, kStatic, 77, 7, 407, 12)
        .add("Static", "", IDC_TIME, kStatic, 77, 23, 407, 12)
        .add(RICHEDIT_CLASSA, "", IDC_CONTENT,
             WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 6, 56, 478,
             172);
    plat::resource_add(Module(), RT_DIALOG, MAKEINTRESOURCEA(IDD), t.bytes());
    return true;
  }();
  (void)done;
}

CMemberNoticeDetailsDlg::CMemberNoticeDetailsDlg(CWnd* parent)
    : CBaseDialog(IDD, parent, em_option_esc | em_option_enter) {
  RegisterTemplate();
}

void CMemberNoticeDetailsDlg::SetNotice(const std::string& title, const std::string& time,
                                        const std::string& content) {
  m_strTitle = title;
  m_strTime = time;
  m_strContent = content;
}

void CMemberNoticeDetailsDlg::DoDataExchange(CDataExchange* pDX) {
  CBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CONTENT, m_richContent);
}

BOOL CMemberNoticeDetailsDlg::OnInitDialog() {
  // Has to come first: it leads to DoDataExchange, which attaches m_richContent before its text is
  // set below.
  CBaseDialog::OnInitDialog();
  SetWindowText(TextOr(gLanguageMgr.NoticeDetail, "公告详情"));
  ::SetDlgItemTextA(m_hWnd, IDC_TITLE_LABEL, TextOr(gLanguageMgr.NoticeTitle, "公告标题"));
  ::SetDlgItemTextA(m_hWnd, IDC_TIME_LABEL, TextOr(gLanguageMgr.NoticeTime, "发布时间"));
  ::SetDlgItemTextA(m_hWnd, IDC_CONTENT_LABEL, TextOr(gLanguageMgr.NoticeContent, "公告内容"));
  ::SetDlgItemTextA(m_hWnd, IDC_TITLE, m_strTitle.c_str());
  ::SetDlgItemTextA(m_hWnd, IDC_TIME, m_strTime.c_str());
  m_richContent.SetWindowText(m_strContent.c_str());
  DoUpdateGDI();
  CenterWindow();
  return TRUE;
}

// The content box gets font 32, the other children font 0. When the manager has no such property,
// font stays as the caller passed it.
void CMemberNoticeDetailsDlg::IsSetChildFont(HWND child, HFONT& font, int& set) {
  const ZYNS::CFontProperty* f = ZYNS::gdi_mgr.GetFontProperty(child == m_richContent.m_hWnd ? 32 : 0);
  if (f) font = f->GetFont();
  (void)set;
}

void CMemberNoticeDetailsDlg::DoUpdateGDI() {
  if (::IsWindow(m_hWnd)) {
    const ZYNS::CFontProperty* f = ZYNS::gdi_mgr.GetFontProperty(0);
    SetChildFont(f ? f->GetFont() : nullptr, m_hWnd);
  }
  // Tested separately from the dialog, since the box may not be attached yet.
  if (::IsWindow(m_richContent.m_hWnd)) {
    CHARFORMAT cf = {};
    cf.cbSize = sizeof cf;
    // Only the colour is marked as valid, so the box keeps its other character attributes.
    cf.dwMask = CFM_COLOR;
    cf.dwEffects = 0;  // automatic colour off
    // Without a colour property crTextColor stays 0, which is black.
    if (const ZYNS::CColorProperty* c = ZYNS::gdi_mgr.GetColorProperty(1)) cf.crTextColor = c->GetColor();
    m_richContent.SetDefaultCharFormat(cf);
  }
  CBaseDialog::DoUpdateGDI();
}
