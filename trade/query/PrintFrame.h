// Print preview and printing of the reports: a top-level frame holding a print view that owns
// its report manager; the preview (with the standard preview toolbar) is shown first and
// printing starts from its toolbar. While it runs the opener is hidden and the frame is the
// module's main window. Frames and views delete themselves when their windows go. UI thread.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include "ReportMgr.h"

class CPrintView : public CScrollView {
  DECLARE_DYNCREATE(CPrintView)
 public:
  CPrintView() = default;
  CReportMgr& GetReportMgr() { return m_reportMgr; }
  int GetPageWidth() const { return m_nPageWidth; }
  int GetPageHeight() const { return m_nPageHeight; }

  void OnDraw(CDC* pDC) override;
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  // Printable size as page size, scale = printable size / screen size, then the measuring
  // draw on the view's own window DC and the page calculation.
  void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
  void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  // Ends the preview, then destroys the frame.
  void OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT point, CPreviewView* pView) override;

 protected:
  CReportMgr m_reportMgr;
  int m_nPageWidth = 0;
  int m_nPageHeight = 0;
  DECLARE_MESSAGE_MAP()
};

class CPrintFrame : public CFrameWnd {
 public:
  // Creates the frame "打印预览" (800 x 600, centred) with a view of viewClass (a CPrintView)
  // as its first pane.
  explicit CPrintFrame(CWnd* owner, CRuntimeClass* viewClass = RUNTIME_CLASS(CPrintView));
  ~CPrintFrame() override;
  // Shows the frame maximised, hides the owner and starts the preview; the command-failure
  // message when the platform refuses it. After a failed creation: only that message, and
  // the frame object is deleted.
  void StartPreview();
  CPrintView* GetPrintView() { return m_pPrintView; }
  void SetNotifyWnd(CWnd* wnd) { m_hNotifyWnd = wnd ? wnd->GetSafeHwnd() : nullptr; }
  CWnd* GetOwnerWnd() { return ::IsWindow(m_hOwner) ? CWnd::FromHandle(m_hOwner) : nullptr; }
  // The preview state's close procedure: the frame's close box ends the preview as Close does.
  static BOOL CALLBACK ClosePreview(CFrameWnd* frame);

  CWnd* m_pOwner = nullptr;
  CPrintView* m_pPrintView = nullptr;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  void PostNcDestroy() override;
  DECLARE_MESSAGE_MAP()

  CRuntimeClass* m_pViewClass;
  bool m_bCreating = false;
  bool m_bCreateFailed = false;
  HWND m_hOwner = nullptr;
  HWND m_hNotifyWnd = nullptr;
};

class CPreviewPrint : public CPreviewView {
  DECLARE_DYNCREATE(CPreviewPrint)
 public:
  bool m_bClosing = false;
  // Close: the owner becomes the module's main window again; the frame goes unless closing.
  afx_msg void OnClose();
  // Print: ID_FILE_PRINT to the print view; the preview stays.
  afx_msg void OnPrint();

 protected:
  void UpdateBar();
  afx_msg void OnNumPage();
  afx_msg void OnNext();
  afx_msg void OnPrev();
  afx_msg void OnZoomInEx();
  afx_msg void OnZoomOutEx();
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
