/*
 * Keeps a locked stack of page records and posts a message asking the main window to open a page.
 * The message carries no record, so AddPage should come before OpenEndPage. The stack owns its
 * records: a pointer from GetBackPage lasts until DeleteCurPage or Clear removes it.
 */
#include "PageMgr.h"

#include "GlobalMsg.h"

namespace ZYNS {

st_page_info::~st_page_info() {}
st_quote_list_page_info::~st_quote_list_page_info() {}
st_quote_jsfx_page_info::~st_quote_jsfx_page_info() {}
st_fenshi_page_info::~st_fenshi_page_info() {}
st_kline_page_info::~st_kline_page_info() {}

COpenPageMgr::COpenPageMgr() { ::open_page = ::RegisterWindowMessageA("global_msg::open_page"); }

COpenPageMgr::~COpenPageMgr() { Clear(); }

void COpenPageMgr::AddPage(st_page_info* page) {
  if (!page) return;
  CAutoLock lock(m_lock);
  m_pages.push_back(page);
}

st_page_info* COpenPageMgr::GetBackPage() {
  CAutoLock lock(m_lock);
  return m_pages.empty() ? nullptr : m_pages.back();
}

void COpenPageMgr::DeleteCurPage() {
  CAutoLock lock(m_lock);
  // GetBackPage takes m_lock again on the same thread, so the lock must allow nesting.
  if (st_page_info* page = GetBackPage()) {
    m_pages.pop_back();
    page->Delete();
  }
}

bool COpenPageMgr::IsGoBack() {
  CAutoLock lock(m_lock);
  return m_pages.size() > 1;
}

void COpenPageMgr::OpenEndPage() {
  // a post to no window would be a stray thread message: nothing opens either way
  if (HWND main = GetMainWindow()) ::PostMessageA(main, ::open_page, 0, 0);
}

void COpenPageMgr::Clear() {
  CAutoLock lock(m_lock);
  while (!m_pages.empty()) {
    st_page_info* page = m_pages.back();
    m_pages.pop_back();
    page->Delete();
  }
}

}  // namespace ZYNS
