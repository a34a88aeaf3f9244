#include "QuoteTestDlg.h"

#include <Guards.h>

#include "MsgDataDlg.h"

namespace {
constexpr UINT_PTR kViewerTimer = 1000;
CQuoteTestDlg* g_testDlg = nullptr;
}  // namespace

BEGIN_MESSAGE_MAP(CQuoteTestDlg, CDialog)
  ON_WM_TIMER()
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_COMMAND_RANGE(32768, 65535, OnMenuCommand)
END_MESSAGE_MAP()

CQuoteTestDlg::CQuoteTestDlg() = default;

CQuoteTestDlg::~CQuoteTestDlg() {
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CQuoteTestDlg::CreateWindowFor(CWnd* parent) {
  ZYNS::CModuleState state(QuoteToolsModule());
  return Create(IDD_QUOTE_TEST, parent);
}

CWnd* CQuoteTestDlg::GetPage(UINT command) const {
  auto it = m_pages.find(command);
  return it == m_pages.end() ? nullptr : it->second;
}

BOOL CQuoteTestDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_hMenu = ::LoadMenuA(QuoteToolsModule(), MAKEINTRESOURCEA(IDR_QUOTE_TEST_MENU));
  ::SetMenu(m_hWnd, m_hMenu);
  SetWindowPos(nullptr, 0, 0, 900, 600, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetTimer(kViewerTimer, 1000, nullptr);
  return TRUE;
}

void CQuoteTestDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kViewerTimer) {
    CDialog::OnTimer(nIDEvent);
    return;
  }
  KillTimer(kViewerTimer);
  if (m_pages.count(ID_MSG_DATA_VIEW)) return;
  auto* viewer = new CMsgDataDlg();
  if (!viewer->CreatePage(this)) {
    delete viewer;
    return;
  }
  m_pages[ID_MSG_DATA_VIEW] = viewer;
}

void CQuoteTestDlg::OnMenuCommand(UINT nID) {
  CWnd* page = GetPage(nID);
  if (!page || !::IsWindow(page->GetSafeHwnd())) return;
  if (m_pCurPage && m_pCurPage != page && m_pCurPage->GetSafeHwnd()) m_pCurPage->ShowWindow(SW_HIDE);
  page->ShowWindow(SW_SHOW);
  m_pCurPage = page;
  FitPage();
}

void CQuoteTestDlg::FitPage() {
  if (!m_pCurPage || !m_pCurPage->GetSafeHwnd()) return;
  CRect rc;
  GetClientRect(&rc);
  m_pCurPage->MoveWindow(&rc);
}

void CQuoteTestDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  FitPage();
}

void CQuoteTestDlg::OnDestroy() {
  ::SetMenu(m_hWnd, nullptr);
  if (m_hMenu) ::DestroyMenu(m_hMenu);
  m_hMenu = nullptr;
  for (auto& [id, page] : m_pages) {
    if (page->GetSafeHwnd()) page->DestroyWindow();
    delete page;
  }
  m_pages.clear();
  m_pCurPage = nullptr;
  CDialog::OnDestroy();
}

CQuoteTestDlg* GetTestDlg() { return g_testDlg; }

void OpenTestDlg(HWND parent) {
  if (!g_testDlg) {
    auto* dlg = new CQuoteTestDlg();
    if (!dlg->CreateWindowFor(parent ? CWnd::FromHandle(parent) : nullptr)) {
      delete dlg;
      return;
    }
    g_testDlg = dlg;
  }
  g_testDlg->ShowWindow(SW_SHOW);
}

void ReleaseTestDlg() {
  if (!g_testDlg) return;
  if (g_testDlg->GetSafeHwnd()) g_testDlg->DestroyWindow();
  delete g_testDlg;
  g_testDlg = nullptr;
}
