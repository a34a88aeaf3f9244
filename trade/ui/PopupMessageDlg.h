// The notice that slides in beside the task bar, stays and slides out (CPopupMessageDlg), and
// the reminder of unconfirmed daily statements built on it (CPoupMessageExDlg). UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <memory>
#include <string>

#include "BaseDialog.h"
#include "CustomButton.h"

class CPopupMessageDlg : public ZYNS::CBaseDialog {
 public:
  enum E_STATE { em_hidden = 0, em_sliding_in = 1, em_staying = 2, em_sliding_out = 3, em_held = 4, em_closing = -1 };
  enum E_DIRECTION { em_down = 1, em_right = 2, em_left = 3, em_up = 4 };
  enum { em_timer_in = 1, em_timer_stay = 2, em_timer_out = 3 };

  explicit CPopupMessageDlg(CWnd* pParent);

  // Slides the popup in from beside the task bar (state 0), or, shown already, restarts the
  // stay (state 2) or brings it back from sliding out (state 3). hold: stay until closed.
  void Show(int slideIn, int stay, int slideOut, int, BOOL hold);
  void SetText(const std::string& text);
  virtual void OnView() {}

  int GetState() const { return m_nState; }
  int GetDirection() const { return m_nDirection; }
  CPoint GetStartPos() const { return {m_nStartX, m_nStartY}; }
  CPoint GetCurPos() const { return {m_nCurX, m_nCurY}; }
  int GetSlideInInterval() const { return m_nSlideInInterval; }

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnClose();
  DECLARE_MESSAGE_MAP()

 private:
  void SetPos() const;
  CPoint ShownPos() const;

  int m_nWidth = 0, m_nHeight = 0;
  int m_nSlideIn = 0, m_nStay = 0, m_nSlideOut = 0;
  int m_nSlideInInterval = 0, m_nSlideOutInterval = 0;
  int m_nStartX = 0, m_nStartY = 0;
  int m_nCurX = 0, m_nCurY = 0;
  int m_nDirection = 0;
  int m_nStep = 2;
  int m_nState = em_hidden;
  unsigned char m_bHold = 0;
  CRect m_rcWork{0, 0, 0, 0};
  ZYNS::CTextBtn m_btnView;
};

// Kind 1: the unconfirmed daily statements (view opens the settlement report); kind 2: a
// risk notice whose data the popup owns and hands on with the view request.
class CPoupMessageExDlg : public CPopupMessageDlg {
 public:
  enum { em_kind_day_report = 1, em_kind_risk = 2 };
  enum { em_dlg_settlement_report = 39, em_dlg_risk_notice = 40 };

  explicit CPoupMessageExDlg(CWnd* pParent) : CPopupMessageDlg(pParent) {}

  // Caption and message of the kind (empty for kinds other than 1); applied to an open window.
  void SetData(int kind);
  // Kind 2's data, sent as lParam of the view request; owned from here on.
  template <class T>
  void SetAttachData(std::unique_ptr<T> data) {
    m_pData = std::move(data);
  }
  const void* GetAttachData() const { return m_pData.get(); }
  int GetKind() const { return m_nKind; }
  const std::string& GetMessage() const { return m_strMessage; }
  void OnView() override;

 protected:
  BOOL OnInitDialog() override;

 private:
  void Apply();

  int m_nKind = 0;
  bool m_bDataSet = false;  // SetData ran: a new window shows its texts
  std::shared_ptr<void> m_pData;  // freed with its own type
  std::string m_strCaption, m_strMessage;
};
