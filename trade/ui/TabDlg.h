// A dialog with a drawn tab strip whose pages are other windows: the tab element of the trade
// window's layout, and the base of the tabbed windows. The strip is a windowless element of the
// dialog; its side and page height come from the theme's frame record 0. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include "BaseDialog.h"
#include "MyLabel.h"
#include "PrimitiveHandle.h"
#include "TradeSplitter.h"

class ZYTRADE_API CTabDlg : public ZYNS::CBaseDialog, public CCfgTab, public ZYNS::CPrimitiveHandle {
 public:
  enum : UINT { IDD = 123 };
  explicit CTabDlg(CWnd* parent);
  // Template 123 in the module's resource table; once.
  static void RegisterTemplate();

  // The window becomes a page titled with its text; the page index, or -1 when refused.
  int AddPage(CWnd* wnd);
  // Selects (with notification) a page in range; other indexes are ignored.
  void SelectPage(int index);
  // The page the layout's "select" names (text that is no number: page 0).
  void SelectCfgPage();
  int GetPageCount() { return m_strip.GetPageCount(); }
  int GetSelPageIndex() { return m_strip.GetSelPageIndex(); }
  CMyLabel& Strip() { return m_strip; }
  // The page area: the client rectangle without the strip's band.
  CRect GetPageRect();

  // Called when a page is shown.
  virtual void OnSelectPage(CWnd* page) {}

  HWND GetWnd() override { return m_hWnd; }
  // "select" with the selected index, then one "wnd" per layout page in page order.
  void SaveNode(pugi::xml_node& node) override;
  void DoPaint(CDC* pDC) override { DrawView(pDC); }

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  void InitStrip();
  void Layout();
  LRESULT OnTabNotify(ZYNS::LABEL_MSG* msg);
  // wParam the page's window handle, lParam its state.
  LRESULT OnFlashTab(WPARAM wParam, LPARAM lParam);
  CMyTabPage* FindTab(HWND window);
  CRect StripRect(const CRect& client) const;

  CMyLabel m_strip;
};
