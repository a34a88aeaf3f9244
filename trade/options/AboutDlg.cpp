#include "AboutDlg.h"

#include <cstdio>
#include <string>

#include "BasicPrimitive.h"
#include "DrawFunc.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "IniFile.h"
#include "MDC.h"
#include "PrimitiveButton.h"
#include "ProcessHelper.h"
#include "SettingMgr.h"
#include "TipsButton.h"
#include "UISettingMgr.h"
#include "UiKit.h"

using namespace ZYNS;

namespace {
const int kFrameEntry = 17;

CColorProperty* Color(int id) { return const_cast<CColorProperty*>(gdi_mgr.GetColorProperty(id)); }
CFontProperty* Font(int id) { return const_cast<CFontProperty*>(gdi_mgr.GetFontProperty(id)); }
COLORREF ColorOf(int id, COLORREF def) {
  const CColorProperty* c = gdi_mgr.GetColorProperty(id);
  return c ? c->GetColor() : def;
}

CSize OwnSize(CPrimitive* p) {
  CSize size(0, 0);
  if (!p->DoRecalcSize(size) || size.cx <= 0) size = p->GetRect().Size();
  return size;
}

CSize ImageSize(int id) {
  const CImageProperty* img = gdi_mgr.GetImageProperty(id);
  BITMAP bm{};
  if (!img || !img->GetBitmap() || !::GetObjectA(img->GetBitmap(), sizeof bm, &bm)) return CSize(0, 0);
  const int states = img->GetStateCount() > 1 ? img->GetStateCount() : 1;
  return CSize(bm.bmWidth / states, bm.bmHeight);
}

// A text of section info of config.ini.
std::string InfoText(const char* key) {
  char buf[512] = {};
  ::GetPrivateProfileStringA("info", key, "", buf, sizeof buf, gSettingMgr.GetSysCfgFile().c_str());
  return buf;
}
}  // namespace

HMODULE trade_options::AddAboutTemplate() {
  static const bool done = [] {
    plat::DialogTemplate t(WS_POPUP | DS_SETFONT, 0, 0, 0, 390, 214, "");
    t.add("Edit", "", CAboutDlg::IDC_TEXT,
          WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 24, 145, 341, 49);
    plat::resource_add(trade_ui::TemplateModule(), RT_DIALOG, MAKEINTRESOURCEA(CAboutDlg::IDD), t.bytes());
    return true;
  }();
  (void)done;
  return trade_ui::TemplateModule();
}

BEGIN_MESSAGE_MAP(CAboutDlg, ZYNS::CBaseDialog)
ON_WM_PAINT()
ON_WM_DESTROY()
ON_WM_CTLCOLOR()
ON_REGISTERED_MESSAGE(::button_click, OnElementClicked)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg(CWnd* pParent) : CBaseDialog(IDD, pParent, em_option_esc | em_option_enter) {
  trade_options::AddAboutTemplate();
}

void CAboutDlg::DoDataExchange(CDataExchange* pDX) {
  CBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TEXT, m_editText);
}

CPrimitive* CAboutDlg::GetItem(int id) { return dynamic_cast<CPrimitive*>(GetChild(id)); }

BOOL CAboutDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  if (HICON icon = gdi_mgr.GetMainIcon()) {
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }
  InitCtrl();
  Layout();
  return TRUE;
}

void CAboutDlg::InitCtrl() {
  SetOwnerWnd(m_hWnd);
  auto text = [this](int id, const std::string& t) {
    auto* x = new CText;
    x->SetParent(static_cast<CPrimitive*>(this));
    x->SetId(id);
    x->SetText(t.c_str());
    x->SetColor(Color(113));
    x->SetFont(Font(0));
    return x;
  };
  auto picture = [this](int id, int image) {
    auto* p = new CPicture;
    p->SetParent(static_cast<CPrimitive*>(this));
    p->SetId(id);
    p->SetImage(gdi_mgr.GetImageProperty(image));
    const CSize s = ImageSize(image);
    p->SetRect(CRect(0, 0, s.cx, s.cy));
    p->ModifyStyle(0, 1);
  };
  text(EL_TITLE, "  关于");
  picture(EL_PICTURE, 63);
  picture(EL_LOGO, 27);
  text(EL_BLANK, "");
  // the version line from the program folder's update configuration
  CIniFile update((ui_setting_mgr.GetSysPath() + "update.ini").c_str());
  char version[128] = {};
  update.GetIniString("Update", "VERSION", version, "");
  char line[512];
  snprintf(line, sizeof line, "%s    v%s", InfoText("AboutProgramName").c_str(), version);
  text(EL_VERSION, line);
  auto* link = new CLinkButton;
  link->SetParent(static_cast<CPrimitive*>(this));
  link->SetId(EL_UPDATE);
  link->SetText("检查更新");
  link->SetTextColor(Color(113), Color(113), Color(113), Color(113));
  link->SetFont(Font(0));
  link->ModifyStyle(1, 0);
  snprintf(line, sizeof line, "%s    %s", "联系我们", InfoText("AboutTelephone").c_str());
  text(EL_CONTACT, line);
  text(EL_RIGHTS, InfoText("AboutRights"));
  auto* close = CImageButton::New();
  close->SetParent(static_cast<CPrimitive*>(this));
  close->SetId(EL_CLOSE);
  close->SetIcon(gdi_mgr.GetImageProperty(0));
  close->SetTipsStyle(1);
  close->SetTipsText("关闭");
  const CSize cs = ImageSize(0);
  close->SetRect(CRect(0, 0, cs.cx, cs.cy));
  close->ModifyStyle(0, 1);

  if (!::IsWindow(m_editText.m_hWnd)) return;
  const std::string path = ui_setting_mgr.GetSettingPath() + "Copyright.txt";
  HANDLE f = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  std::string body;
  char chunk[4096];
  DWORD n = 0;
  while (::ReadFile(f, chunk, sizeof chunk, &n, nullptr) && n > 0) body.append(chunk, n);
  ::CloseHandle(f);
  m_editText.SetWindowText(body.c_str());
  m_editText.SetSel(0, 1);
  m_editText.SendMessage(EM_SCROLLCARET, 0, 0);
}

void CAboutDlg::Layout() {
  const CFrameProperty* cfg = gdi_mgr.GetFrameCfgInfo(kFrameEntry);
  if (!cfg) return;
  int W = 460, Hw = 400;
  sscanf((LPCTSTR)cfg->GetValue(0, "460,400"), "%d,%d", &W, &Hw);
  const int T = atoi(cfg->GetValue(1, "30"));
  const int L = atoi(cfg->GetValue(3, "30"));
  const int gapPicture = atoi(cfg->GetValue(4, "10"));
  const int gapRows = atoi(cfg->GetValue(5, "10"));
  const int boxHeight = atoi(cfg->GetValue(6, "150"));
  const int gapLink = atoi(cfg->GetValue(7, "10"));
  SetWindowPos(nullptr, 0, 0, W, Hw, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_rcTitle.SetRect(1, 1, W - 2, T - 1);

  auto place = [](CPrimitive* p, int x, int y) {
    const CSize s = OwnSize(p);
    p->SetRect(CRect(CPoint(x, y), s));
    return s;
  };
  if (CPrimitive* title = GetItem(EL_TITLE)) place(title, 3, (T - OwnSize(title).cy) / 2);
  int H = 0;
  if (CPrimitive* pic = GetItem(EL_PICTURE)) H = place(pic, (W - OwnSize(pic).cx) / 2, T).cy;
  int below = T + 10;
  if (CPrimitive* logo = GetItem(EL_LOGO)) below += place(logo, (W - OwnSize(logo).cx) / 2, T + 10).cy;
  if (CPrimitive* blank = GetItem(EL_BLANK)) place(blank, (W - OwnSize(blank).cx) / 2, below + 10);

  int y = T + H + gapPicture;
  int rowHeight = 0;
  if (CPrimitive* version = GetItem(EL_VERSION)) {
    const CSize s = place(version, L, y);
    rowHeight = s.cy;
    if (CPrimitive* link = GetItem(EL_UPDATE)) {
      const CSize ls = OwnSize(link);
      link->SetRect(CRect(L + s.cx + gapLink, y, L + s.cx + gapLink + ls.cx, y + s.cy));
    }
  }
  y += rowHeight + gapRows;
  for (int id : {EL_CONTACT, EL_RIGHTS})
    if (CPrimitive* row = GetItem(id)) y += place(row, L, y).cy + gapRows;
  if (::IsWindow(m_editText.m_hWnd)) {
    m_editText.MoveWindow(L, y, W - 2 * L, boxHeight);
    m_rcTextFrame.SetRect(L - 1, y - 1, W - L + 1, y + boxHeight + 1);
  }
  if (CPrimitive* close = GetItem(EL_CLOSE)) {
    const CSize s = OwnSize(close);
    close->SetRect(CRect(CPoint(W - s.cx - (T - s.cy) / 2 - 5, (T - s.cy) / 2), s));
  }
}

void CAboutDlg::OnPaint() {
  CPaintDC paint(this);
  CRect rc;
  GetClientRect(&rc);
  CMDC mem(m_hWnd, rc.Width(), rc.Height());
  CDC* dc = CDC::FromHandle(mem);
  dc->FillSolidRect(&rc, ColorOf(112, RGB(255, 255, 255)));
  CBrush frame(ColorOf(114, RGB(128, 128, 128)));
  dc->FrameRect(&rc, &frame);
  if (!m_rcTextFrame.IsRectEmpty()) dc->FrameRect(&m_rcTextFrame, &frame);
  if (!m_rcTitle.IsRectEmpty()) dc->FillSolidRect(&m_rcTitle, ColorOf(115, RGB(230, 230, 230)));
  DrawView(dc);
  mem.BitBlt(paint.GetSafeHdc(), rc);
}

HBRUSH CAboutDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  return reinterpret_cast<HBRUSH>(Default());
}

LRESULT CAboutDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  if (HandMouseMessage(message, wParam, lParam, &r) == 0 && HandOtherMessage(message, wParam, lParam, &r)) return r;
  return CBaseDialog::WindowProc(message, wParam, lParam);
}

LRESULT CAboutDlg::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT r = CBaseDialog::DefWindowProc(message, wParam, lParam);
  if (message == WM_LBUTTONDOWN) DragFromBackground(*this, lParam);
  return r;
}

LRESULT CAboutDlg::OnElementClicked(WPARAM wParam, LPARAM) {
  if (HIWORD(wParam)) return 0;
  switch (LOWORD(wParam)) {
    case EL_CLOSE:
      OnCancel();
      break;
    case EL_UPDATE: {
      unsigned long error = 0;
      ZYNS::RunFileExe((ui_setting_mgr.GetSysPath() + "patchel2.exe").c_str(), "UPDATE", SW_HIDE, &error);
      break;
    }
    default:
      break;
  }
  return 0;
}

void CAboutDlg::OnDestroy() {
  CBaseDialog::OnDestroy();
  DeleteChildPrimitives(*this);
}

void OpenAboutDlg() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CAboutDlg dlg(nullptr);
  dlg.DoModal();
}
