#include "LockScreenDlg.h"

#include <cmath>
#include <string>

#include "DrawFunc.h"
#include "GDIMgr.h"
#include "GlobalFunc.h"
#include "GlobalMsg.h"
#include "LanguageMgr.h"
#include "NameMgr.h"
#include "PrimitiveHandle.h"
#include "SettingMgr.h"
#include "TradeContext.h"
#include "TradeHandler.h"
#include "UiKit.h"
#include "ZYControlsApp.h"

using namespace ZYNS;

HMODULE trade_ui::AddLockScreenTemplate() {
  return AddTemplateOnce(CLockScreenDlg::IDD, [] {
    plat::DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT, 0, 0, 0, 509, 292,
                           "Kelvo", 8, "MS Shell Dlg");
    t.add("Button", "解锁", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 229, 200, 50, 14)
        .add("Static", "请输入登录密码解锁", CLockScreenDlg::IDC_TIPS, WS_CHILD | WS_VISIBLE | SS_CENTER, 194, 150,
             120, 10)
        .add("Edit", "", CLockScreenDlg::IDC_PWD, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL,
             194, 170, 120, 14);
    return t;
  });
}

namespace {
int IdleMinutes() { return gSettingMgr.GetSystemInt("AutoLockScreenFreeTime"); }

CString SectionText(const char* key, const char* def) {
  CConfigMgrVC reader;
  reader.Load2("LockScreen");
  std::string out;
  reader.m_cfg.GetProperty(out, key, def);
  return CString(out.c_str());
}
}  // namespace

BEGIN_MESSAGE_MAP(CLockScreenDlg, ZYNS::CBaseDialog)
ON_REGISTERED_MESSAGE(::hook_message, OnHookMessage)
ON_WM_SYSCOMMAND()
ON_WM_KEYDOWN()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CLockScreenDlg::CLockScreenDlg(CWnd* parent) : CBaseDialog(IDD, parent, em_option_esc | em_option_enter) {
  trade_ui::AddLockScreenTemplate();
}

CLockScreenDlg::~CLockScreenDlg() = default;

void CLockScreenDlg::DoDataExchange(CDataExchange* pDX) {
  CBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PWD, m_editPwd);
  DDX_Control(pDX, IDOK, m_btnUnlock);
}

BOOL CLockScreenDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  hLockScreenWnd = m_hWnd;
  if (!m_pPassHandle) {
    m_pPassHandle = std::make_unique<CWndMsgPassHandle>();
    m_pPassHandle->Start(m_hWnd);
  }
  global_func::InitOskEdit(m_editPwd, m_pPassHandle.get(), true);
  ModifyStyleEx(0, WS_EX_APPWINDOW);
  m_rcPicture.SetRect(0, 0, 0, 0);
  if (const CImageProperty* img = gdi_mgr.GetImageProperty(42)) {
    BITMAP bm{};
    if (img->GetBitmap() && ::GetObjectA(img->GetBitmap(), sizeof bm, &bm)) m_rcPicture.SetRect(0, 0, bm.bmWidth, bm.bmHeight);
  }
  CWnd* main = CWnd::FromHandle(gTradeContext.GetMainWnd());
  CenterWindow(main);
  m_editPwd.SetFocus();
  clibc_mgr.Subscribe(::hook_message, m_hWnd);
  SetLanguage();
  StartCountdown();
  return FALSE;
}

void CLockScreenDlg::SetLanguage() {
  m_btnUnlock.SetWindowText(SectionText("UnLock", "解锁"));
  ::SetDlgItemTextA(m_hWnd, IDC_TIPS, SectionText("InputLoginPwdUnLock", "请输入登录密码解锁"));
}

void CLockScreenDlg::StartCountdown() {
  SetTimer(TIMER_COUNTDOWN, 60000, nullptr);
  ::InterlockedExchange(&m_nCountdown, IdleMinutes());
}

void CLockScreenDlg::StopCountdown() {
  if (::IsWindow(m_hWnd)) KillTimer(TIMER_COUNTDOWN);
  ::InterlockedExchange(&m_nCountdown, IdleMinutes());
}

void CLockScreenDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == TIMER_COUNTDOWN) {
    if (gTradeContext.GetLockScreen()) {
      StopCountdown();
    } else {
      const LONG left = ::InterlockedDecrement(&m_nCountdown);
      if (left == 0) {
        StopCountdown();
        gTradeContext.SendMsgToMain(global_msg::lock_screen, 1, 0);
      } else if (left == -1) {
        ::InterlockedExchange(&m_nCountdown, IdleMinutes());
      }
    }
  }
  CBaseDialog::OnTimer(nIDEvent);
}

LRESULT CLockScreenDlg::OnHookMessage(WPARAM wParam, LPARAM) {
  const st_hook_msg_info* info = reinterpret_cast<const st_hook_msg_info*>(wParam);
  if (!info || (info->message != WM_MOUSEMOVE && info->message != WM_KEYDOWN)) return 0;
  if (!gTradeContext.GetLockScreen()) {
    if (info->message == WM_MOUSEMOVE) {
      const CPoint pt(static_cast<short>(LOWORD(info->param1)), static_cast<short>(HIWORD(info->param1)));
      if (pt == m_ptLastMouse) return 0;
      m_ptLastMouse = pt;
    }
    StopCountdown();
    StartCountdown();
  } else if (info->message == WM_KEYDOWN && info->param1 == VK_RETURN && ::GetFocus() == m_editPwd.m_hWnd) {
    TryUnlock();
  }
  return 0;
}

void CLockScreenDlg::TryUnlock() {
  if (!gSettingMgr.IsOffline()) {
    std::string typed;
    m_editPwd.GetText(typed);
    if (typed.empty()) {
      gTradeContext.MessageBoxEx(gLanguageMgr.GetTips("PwdIsNull", "").c_str(), gLanguageMgr.GetTips("Login", "").c_str(),
                                 m_hWnd, MB_ICONWARNING);
      return;
    }
    const int checked = gTradeHandler.CheckPwd(typed);
    typed.assign(typed.size(), '\0');
    if (checked != 0) {
      gTradeContext.MessageBox(gLanguageMgr.GetTips("UnLockPwdError", "密码错误！").c_str(), m_hWnd);
      return;
    }
  }
  Unlock();
  CBaseDialog::OnOK();
}

void CLockScreenDlg::Unlock() {
  gTradeContext.SendMsgToMain(global_msg::lock_screen, 0, 0);
  StopCountdown();
  StartCountdown();
  m_editPwd.Clear();
}

void CLockScreenDlg::OnOK() { TryUnlock(); }

void CLockScreenDlg::OnClose() {
  int answer = 0;
  gTradeContext.SendMsgToMain(global_msg::sys_shutdown, 0, reinterpret_cast<LPARAM>(&answer));
  if (answer != 1) return;
  Unlock();
  CBaseDialog::OnClose();
}

void CLockScreenDlg::OnSysCommand(UINT nID, LPARAM lParam) {
  CBaseDialog::OnSysCommand(nID, lParam);
  // The id whole: a restore with other low bits is carried out but brings nothing to the front.
  if (nID == SC_RESTORE) SetForegroundWindow();
}

void CLockScreenDlg::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  CBaseDialog::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CLockScreenDlg::OnSize(UINT nType, int cx, int cy) {
  CBaseDialog::OnSize(nType, cx, cy);
  if (!::IsWindow(m_editPwd.m_hWnd)) return;
  // Fraction of the height the block centres on, gap under the picture, gap between rows; a
  // theme without the three values gets 0.5 and 10 pixels.
  double fraction = 0.5;
  int gapPicture = 10, gapRows = 10;
  if (const CFrameProperty* cfg = gdi_mgr.GetFrameCfgInfo(5)) {
    if (cfg->Get().size() >= 3) {
      fraction = atof((LPCTSTR)cfg->Get()[0]);
      gapPicture = atoi((LPCTSTR)cfg->Get()[1]);
      gapRows = atoi((LPCTSTR)cfg->Get()[2]);
    }
  }
  CWnd* label = GetDlgItem(IDC_TIPS);
  CRect rl, re, rb;
  if (label) label->GetWindowRect(&rl);
  m_editPwd.GetWindowRect(&re);
  m_btnUnlock.GetWindowRect(&rb);
  const int total = m_rcPicture.Height() + gapPicture + rl.Height() + gapRows + re.Height() + gapRows + rb.Height();
  const int top = static_cast<int>(cy * fraction - total / 2.0);
  m_rcPicture.OffsetRect((cx - m_rcPicture.Width()) / 2 - m_rcPicture.left, top - m_rcPicture.top);
  int y = m_rcPicture.bottom + gapPicture;
  auto place = [&](CWnd* w, const CRect& r) {
    if (w) w->SetWindowPos(nullptr, (cx - r.Width()) / 2, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    y += r.Height() + gapRows;
  };
  place(label, rl);
  place(&m_editPwd, re);
  place(&m_btnUnlock, rb);
  Invalidate();
}

void CLockScreenDlg::OnPaint() {
  CPaintDC paint(this);
  CPrimitiveDC dc(m_hWnd);
  if (const CImageProperty* img = gdi_mgr.GetImageProperty(42)) {
    HBITMAP bmp = img->GetBitmap();
    if (bmp)
      AlphaBlendEx(dc, m_rcPicture.left, m_rcPicture.top, m_rcPicture.Width(), m_rcPicture.Height(), &bmp, 0, 0, -1, -1,
                   255);
  }
  dc.BitBlt(paint.GetSafeHdc(), m_hWnd);
}

void CLockScreenDlg::OnDestroy() {
  clibc_mgr.Unsubscribe(::hook_message, m_hWnd);
  if (m_pPassHandle) {
    m_pPassHandle->Stop();
    m_pPassHandle.reset();
  }
  StopCountdown();
  if (hLockScreenWnd == m_hWnd) hLockScreenWnd = nullptr;
  CBaseDialog::OnDestroy();
}
