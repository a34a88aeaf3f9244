// A dialog whose client area scrolls over a larger document with two drawn bars in its
// non-client area. Scrolling stays off until a derived dialog sets m_bEnableScroll (as a
// rule in its constructor). UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include "DrawScrollBar.h"
#include "ZYControlsDef.h"

namespace ZYNS {

class ZYCONTROLS_API CScrollDlg : public CDialog {
  DECLARE_DYNAMIC(CScrollDlg)

 public:
  CScrollDlg(UINT nIDTemplate, CWnd* pParent);
  ~CScrollDlg() override;

  // Bars: 0 horizontal, 1 vertical.
  virtual void GetClientRect(LPRECT rect) const { CWnd::GetClientRect(rect); }
  virtual void GetDocSize(CSize& size) const { size = m_sizeDoc; }
  virtual void ShowScrollBar(UINT bar, int show);
  virtual void ScrollWindow(int dx, int dy) { CWnd::ScrollWindow(dx, dy); }
  virtual void IsScrollBarShow(int& horz, int& vert);
  virtual void GetScrollBarWidth(int& horz, int& vert) { horz = vert = m_nBarWidth; }
  virtual void InitScrollBarInfo(UINT bar, int client, int document, int pixelPos, int unit, int shown);
  virtual void GetPosPixel(int bar, int unit, int& pixels);
  virtual void DrawNcPaint();

  void SetDocSize(const CSize& size, int update);
  void GetOriginPoint(CPoint& origin) const { origin = m_ptOrigin; }
  void SetXUnitPixel(int unit) { m_nXUnit = unit > 0 ? unit : 1; }
  void SetYUnitPixel(int unit) { m_nYUnit = unit > 0 ? unit : 1; }
  static int GetPixelPos(int pixels, int unit) { return CScrollBarSetting::GetPixelPos(pixels, unit); }
  CColorScrollBar& GetScrollBar(UINT bar) { return bar == 0 ? m_hBar : m_vBar; }
  void UpdateScrollBar();
  void CorrectScroll();
  void SetSBRect();
  void SetSBGdi();
  // 1 when the command moved the bar's position.
  int ScrollBarMessageDispose(UINT message, WPARAM wParam, LPARAM lParam);
  int MouseWheelMessageDispose(UINT message, WPARAM wParam, LPARAM lParam, UINT bar);

 protected:
  void DoDataExchange(CDataExchange*) override {}
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void InitScrollBar();
  // The client rectangle (virtual GetClientRect) in window coordinates.
  CRect ClientInWindow();
  BOOL RecalcLayout();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  DECLARE_MESSAGE_MAP()

  int m_bEnableScroll = 0;
  CPoint m_ptOrigin{0, 0};
  CSize m_sizeDoc{0, 0};
  int m_nXUnit = 1;
  int m_nYUnit = 1;
  CColorScrollBar m_vBar;
  CColorScrollBar m_hBar;
  int m_nBarWidth = 17;

 private:
  bool m_bUpdating = false;  // UpdateScrollBar runs: the sizes its frame changes send wait for it
};

}  // namespace ZYNS
