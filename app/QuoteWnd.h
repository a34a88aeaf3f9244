// The panes that host the quote module's pages: CQuoteWnd (quote list and technical analysis,
// in the page area) and CFenShiWnd (time-share and K-line charts: the time-share popup and the
// chart windows of the trade panels). Each holds one page at a time and gives the old page
// back before it creates the next one. UI thread only.
#pragma once
#include "ClientWnd.h"
#include "PrimitiveHandle.h"

class CDataShowViewInterface;
namespace ZYNS {
struct st_quote_list_page_info;
struct st_fenshi_page_info;
struct st_kline_page_info;
}  // namespace ZYNS

// Opens a page of the element host's window class, hidden or shown by style; "#32770" for the
// windows the Parts give the dialog class (separate panes, chart windows).
BOOL CreateDialogClassWnd(CWnd* wnd, DWORD ex_style, const char* name, DWORD style, const RECT& rect, HWND parent,
                          UINT id);

class CQuoteWnd : public CClientWnd, public ZYNS::CPrimitiveHandle {
 public:
  CQuoteWnd() = default;
  ~CQuoteWnd() override;

  HWND GetWnd() override { return m_hWnd; }

  // Kind 0 the quote list (the record's own-list flag taken over), 1 to 3 technical analysis.
  void OpenPage(ZYNS::st_page_info* page) override;
  // The selected instrument's code of the view; empty without a view.
  std::string GetCurCode() override;
  int DoHookKey(UINT message, UINT key, LPARAM lParam) override;
  LRESULT DoReqData(WPARAM wParam, LPARAM lParam) override;
  LRESULT DoRspData(WPARAM wParam, LPARAM lParam) override;

  // The list group of the quote list when the own list is not asked for; -1 keeps it.
  void SetListGroup(int group) {
    if (group != -1) m_nListGroup = group;
  }
  int GetListGroup() const { return m_nListGroup; }
  bool IsOwnList() const { return m_bOwnList; }
  CDataShowViewInterface* GetView() const { return m_pView; }
  ZYNS::st_page_info* GetShownPage() const { return m_pPage; }

  void OpenQuoteView(ZYNS::st_quote_list_page_info* page);
  void OpenJSFXView(ZYNS::st_page_info* page);
  void ResizeView();

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg LRESULT OnInitMarket(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnUpdateStock(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  void ReleaseView();

  bool m_bOwnList = false;
  int m_nListGroup = 0;
  CDataShowViewInterface* m_pView = nullptr;
  ZYNS::st_page_info* m_pPage = nullptr;  // belongs to the page history
};

class CFenShiWnd : public CClientWnd, public ZYNS::CPrimitiveHandle {
 public:
  CFenShiWnd() = default;
  ~CFenShiWnd() override;

  HWND GetWnd() override { return m_hWnd; }

  // Kind 4 a time-share, kind 5 a K-line chart; the record is copied.
  void OpenPage(ZYNS::st_page_info* page) override;
  LRESULT DoReqData(WPARAM wParam, LPARAM lParam) override;
  LRESULT DoRspData(WPARAM wParam, LPARAM lParam) override;
  // A K-line record's period and parameters, only while a K-line shows.
  virtual void ChangeKLinePeriod(ZYNS::st_page_info* page);

  void OpenFenShiView();
  void OpenKLineView();
  // "[code] name 分时走势" or "[code] periodK线图".
  void UpdateTitle();
  void ResizeView();

  CDataShowViewInterface* GetView() const { return m_pView; }
  const ZYNS::st_page_info* GetPageCopy() const { return m_pPage; }

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnClose();
  afx_msg LRESULT OnInitMarket(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  void ReleaseView();
  void DeleteCopy();

  CDataShowViewInterface* m_pView = nullptr;
  ZYNS::st_page_info* m_pPage = nullptr;  // the pane's own copy
};
