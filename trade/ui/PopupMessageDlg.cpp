/*
 * Moves a notice window in beside the task bar, lets it stay and moves it out again, driven by
 * three timers. Show places the window just outside the work area and starts the slide-in timer;
 * OnTimer then hands over from the in timer to the stay timer to the out timer, which ends by
 * posting WM_CLOSE. m_nState records the phase, and a repeated Show picks its action from it. The
 * derived dialog sets its texts by kind, before or after the window exists, and turns the view
 * button into a request to the main window.
 */
#include "PopupMessageDlg.h"

#include "DialogTemplates.h"
#include "GDIMgr.h"
#include "GlobalMsg.h"
#include "LanguageMgr.h"
#include "TradeContext.h"

using namespace trade_ui;

BEGIN_MESSAGE_MAP(CPopupMessageDlg, ZYNS::CBaseDialog)
ON_WM_TIMER()
ON_WM_CLOSE()
END_MESSAGE_MAP()

CPopupMessageDlg::CPopupMessageDlg(CWnd* pParent) : CBaseDialog(IDD_POPUP, pParent, 3) { AddDialogTemplates(); }

BOOL CPopupMessageDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_btnView.SubclassDlgItem(IDC_POPUP_VIEW, this);
  const ZYNS::CFontProperty* font = ZYNS::gdi_mgr.GetFontProperty(0);
  SetChildFont(font ? font->GetFont() : nullptr, m_hWnd);
  SubClassChildCtrl(m_hWnd);
  m_nState = em_hidden;  // a window made again on the same object shows again
  return TRUE;
}

void CPopupMessageDlg::SetText(const std::string& text) { ::SetDlgItemTextA(m_hWnd, IDC_POPUP_TEXT, text.c_str()); }

void CPopupMessageDlg::Show(int slideIn, int stay, int slideOut, int, BOOL hold) {
  if (!::IsWindow(m_hWnd)) return;
  CRect wr;
  GetWindowRect(&wr);
  m_nWidth = wr.Width();
  m_nHeight = wr.Height();
  m_nSlideIn = slideIn, m_nStay = stay, m_nSlideOut = slideOut;
  m_bHold = hold ? 1 : 0;
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &m_rcWork, 0);
  const int cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
  // the side of the task bar, as the work area leaves it, gives the slide's direction
  int direction = em_up;
  // The work area is the screen less the task bar. On a screen 1920 wide, a work area from 0 to
  // 1860 means a bar on the right, so the popup slides left; 60 to 1920 means a bar on the left.
  // With no bar found it slides up.
  if (m_rcWork.Width() < cx)
    direction = m_rcWork.left == 0 ? em_left : em_right;
  else if (m_rcWork.Height() < cy && m_rcWork.top != 0)
    direction = em_down;
  const bool across = direction == em_left || direction == em_right;
  // The step is the popup's full extent along the slide, so ticks below is 1 and the interval is
  // the whole slideIn or slideOut: a popup 120 high moves 120 in one tick.
  m_nStep = across ? m_nWidth : m_nHeight;
  switch (m_nState) {
    case em_hidden: {
      const int ticks = m_nStep > 0 ? (across ? m_nWidth : m_nHeight) / m_nStep : 0;
      m_nSlideInInterval = ticks > 0 ? slideIn / ticks : slideIn;
      m_nSlideOutInterval = ticks > 0 ? slideOut / ticks : slideOut;
      m_nDirection = direction;
      switch (direction) {
        case em_left:  // task bar on the right
          m_nStartX = m_rcWork.right, m_nStartY = m_rcWork.bottom - m_nHeight;
          break;
        case em_right:  // on the left
          m_nStartX = m_rcWork.left - m_nWidth, m_nStartY = m_rcWork.bottom - m_nHeight;
          break;
        case em_down:  // at the top
          m_nStartX = m_rcWork.right - m_nWidth, m_nStartY = m_rcWork.top - m_nHeight;
          break;
        default:  // at the bottom, or none
          m_nStartX = m_rcWork.right - m_nWidth, m_nStartY = m_rcWork.bottom;
          break;
      }
      m_nCurX = m_nStartX, m_nCurY = m_nStartY;
      SetPos();
      ShowWindow(SW_SHOWNOACTIVATE);
      SetTimer(em_timer_in, m_nSlideInInterval, nullptr);
      break;
    }
    case em_sliding_in: RedrawWindow(); break;
    case em_staying:
      RedrawWindow();
      // Setting a running timer again under the same id restarts it, so the full stay begins anew.
      SetTimer(em_timer_stay, m_nStay, nullptr);
      break;
    case em_sliding_out: {
      // Stopped first, or its next tick would move the popup out again after it is put back.
      KillTimer(em_timer_out);
      SetTimer(em_timer_stay, m_nStay, nullptr);
      const CPoint shown = ShownPos();
      m_nCurX = shown.x, m_nCurY = shown.y;
      m_nState = em_staying;
      SetPos();
      RedrawWindow();
      break;
    }
    default: break;  // held or closing
  }
}

// The resting place: the coordinate along the slide is pinned to the work area's edge, the other
// keeps its current value.
CPoint CPopupMessageDlg::ShownPos() const {
  switch (m_nDirection) {
    case em_left: return {m_rcWork.right - m_nWidth, m_nCurY};
    case em_right: return {m_rcWork.left, m_nCurY};
    case em_down: return {m_nCurX, m_rcWork.top};
    default: return {m_nCurX, m_rcWork.bottom - m_nHeight};
  }
}

void CPopupMessageDlg::SetPos() const {
  ::SetWindowPos(m_hWnd, nullptr, m_nCurX, m_nCurY, m_nWidth, m_nHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void CPopupMessageDlg::OnTimer(UINT_PTR id) {
  switch (id) {
    case em_timer_in: {
      m_nState = em_sliding_in;
      bool moved = true;
      switch (m_nDirection) {
        // Each case takes a step while the distance is not yet covered, and the comma expression
        // makes moved true just then. Sliding up from 1040 with height 120: 920 < 1040, so m_nCurY
        // becomes 920; on the next tick 920 < 920 fails, moved is false and the slide ends.
        case em_down: moved = m_nCurY - m_nStartY < m_nHeight && (m_nCurY += m_nStep, true); break;
        case em_right: moved = m_nCurX - m_nStartX < m_nWidth && (m_nCurX += m_nStep, true); break;
        case em_left: moved = m_nStartX - m_nWidth < m_nCurX && (m_nCurX -= m_nStep, true); break;
        default: moved = m_nStartY - m_nHeight < m_nCurY && (m_nCurY -= m_nStep, true); break;
      }
      if (!moved) {
        KillTimer(em_timer_in);
        if (m_bHold) {
          m_nState = em_held;
        } else {
          SetTimer(em_timer_stay, m_nStay, nullptr);
          m_nState = em_staying;
        }
      }
      SetPos();
      break;
    }
    case em_timer_stay:
      // Windows timers repeat, so the stay timer is stopped here to fire once.
      KillTimer(em_timer_stay);
      SetTimer(em_timer_out, m_nSlideOutInterval, nullptr);
      break;
    case em_timer_out: {
      m_nState = em_sliding_out;
      bool moved = true;
      switch (m_nDirection) {
        case em_down: moved = m_nStartY < m_nCurY && (m_nCurY -= m_nStep, true); break;
        case em_right: moved = m_nStartX < m_nCurX && (m_nCurX -= m_nStep, true); break;
        case em_left: moved = m_nCurX < m_nStartX && (m_nCurX += m_nStep, true); break;
        default: moved = m_nCurY < m_nStartY && (m_nCurY += m_nStep, true); break;
      }
      if (!moved) {
        KillTimer(em_timer_out);
        m_nState = em_closing;
        // Posted, so the window still exists for the SetPos below.
        PostMessage(WM_CLOSE);
      }
      SetPos();
      break;
    }
    default: CBaseDialog::OnTimer(id); break;
  }
}

void CPopupMessageDlg::OnClose() {
  for (UINT_PTR id : {em_timer_in, em_timer_stay, em_timer_out}) KillTimer(id);
  DestroyWindow();
}

BOOL CPopupMessageDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_POPUP_VIEW) {
    OnView();
    PostMessage(WM_CLOSE);
    return TRUE;
  }
  return CBaseDialog::OnCommand(wParam, lParam);
}

// ---- CPoupMessageExDlg -----------------------------------------------------------------------

namespace {
// The first "%d" of the text replaced by the number; the rest stays as written.
std::string WithCount(std::string text, int count) {
  // Plain text replacement rather than formatting, so other percent signs in the tip have no
  // effect.
  const size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(count));
  return text;
}
}  // namespace

void CPoupMessageExDlg::SetData(int kind) {
  m_nKind = kind;
  m_bDataSet = true;
  m_strCaption.clear();
  m_strMessage.clear();
  if (kind == em_kind_day_report) {
    m_strCaption = "交易公告";
    m_strMessage = WithCount(gLanguageMgr.GetTips("NoCommitDayReport", "您有%d天的日结单未确认"),
                             gTradeContext.GetNoAffirmRptNum());
  }
  // Without a window the texts wait for OnInitDialog.
  if (::IsWindow(m_hWnd)) Apply();
}

BOOL CPoupMessageExDlg::OnInitDialog() {
  CPopupMessageDlg::OnInitDialog();
  if (m_bDataSet) Apply();
  return TRUE;
}

void CPoupMessageExDlg::Apply() {
  SetWindowText(m_strCaption.c_str());
  SetText(m_strMessage);
}

// For kind 2 the popup keeps ownership, so the pointer in lParam is valid just while this object
// holds the data; it is null when none was attached.
void CPoupMessageExDlg::OnView() {
  if (m_nKind == em_kind_day_report)
    gTradeContext.SendMsgToMain(global_msg::popup_child_dlg, em_dlg_settlement_report, 0);
  else if (m_nKind == em_kind_risk)
    gTradeContext.SendMsgToMain(global_msg::popup_child_dlg, em_dlg_risk_notice,
                                reinterpret_cast<LPARAM>(m_pData.get()));
}
