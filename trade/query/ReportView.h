// The statement on screen: a child dialog over the statement dialog that renders the whole report
// after each resize (a measuring pass, then the drawing pass) into off-screen bands and paints the
// part the scroll position shows. Repaints after scrolling are batched by a 40 ms timer. UI thread.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <memory>
#include <vector>

#include "BaseDialog.h"
#include "ReportMgr.h"

// Posted once to the parent: wParam the height of the statement's first part.
#define WM_REPORT_HEIGHT (WM_USER + 798)

class CReportView : public ZYNS::CBaseDialog {
 public:
  enum { IDD = 133, TIMER_REPAINT = 1000 };
  // The drawing layer's images end at 32,767 pixels: the report is kept in bands this high.
  static constexpr int kBandHeight = 8192;

  CReportView();
  ~CReportView() override;

  // The manager gets the answer and the title, then the child dialog is created.
  BOOL Create(UINT nIDTemplate, CWnd* pParent, const Rsp600701& rsp, const char* title);
  CReportMgr& GetReportMgr() { return m_reportMgr; }
  void UpdateScrollBars();

  int GetContentWidth() const { return m_nContentWidth; }
  int GetContentHeight() const { return m_nContentHeight; }
  // A repaint waits for the next timer tick.
  bool IsRepaintPending() const { return m_bRepaintOnTick; }
  int GetBandCount() const { return static_cast<int>(m_bands.size()); }
  // Renders the report into the bands and updates the content height (one pass).
  void Render();
  // Copies the part of the bands at the scroll position (sx, sy) into dc at (x, y), w x h.
  void CopyFromBands(HDC dc, int x, int y, int w, int h, int sx, int sy) const;

  // The template, built in code, in the module's resource table.
  static void RegisterTemplate();

  // Swallows key-down and key-up of Esc and Enter.
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}

  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint pt);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  struct Band {
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    HGDIOBJ old = nullptr;
    int top = 0, width = 0, height = 0;
  };
  static void FreeBand(Band& b);
  void FreeBands();
  void Scroll(int bar, UINT code, int trackPos);

  CReportMgr m_reportMgr;
  std::vector<Band> m_bands;
  int m_nContentWidth = 900;
  int m_nContentHeight = 600;
  bool m_bRerender = true;
  bool m_bRepaintOnTick = true;
  bool m_bPostHeight = true;
  bool m_bSecondPass = false;
};
