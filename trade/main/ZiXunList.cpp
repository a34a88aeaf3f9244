#include "ZiXunList.h"

#include <algorithm>

#include "GDIMgr.h"
#include "MDC.h"

using namespace ZYNS;

UINT CZiXunList::sm_uMsgItemSelChange = ::RegisterWindowMessageA("CZiXunList::sm_uMsgItemSelChange");
UINT CZiXunList::sm_uMsgItemScrollState = ::RegisterWindowMessageA("CZiXunList::sm_uMsgItemScrollState");

namespace {
COLORREF ThemeColor(int id, COLORREF def) {
  const CColorProperty* c = gdi_mgr.GetColorProperty(id);
  return c ? c->GetColor() : def;
}
}  // namespace

// ---- CZiXunItem ----------------------------------------------------------------------------

CZiXunItem::CZiXunItem() = default;

void CZiXunItem::Draw(CDC* pDC) {
  if (!pDC) return;
  const int saved = pDC->SaveDC();
  if (const CFontProperty* font = gdi_mgr.GetFontProperty(29)) ::SelectObject(pDC->GetSafeHdc(), font->GetFont());
  pDC->SetTextColor(ThemeColor(17, RGB(0, 0, 0)));
  pDC->SetBkMode(TRANSPARENT);
  const CRect rc = GetRect();
  const int back = IsSelected() ? 22 : (IsState(em_state_hover) ? 24 : 23);
  pDC->FillSolidRect(&rc, ThemeColor(back, RGB(255, 255, 255)));
  CRect title(rc.left + m_margin.GetL(), rc.top + m_margin.GetT(), rc.right - CZiXunList::em_time_width,
              rc.bottom - m_margin.GetB());
  pDC->DrawText(m_strTitle.c_str(), -1, &title, DT_WORD_ELLIPSIS | DT_SINGLELINE | DT_VCENTER);
  CRect time(rc.right - CZiXunList::em_time_width, title.top, rc.right - m_margin.GetR(), title.bottom);
  pDC->DrawText(m_strTime.c_str(), -1, &time, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
  pDC->RestoreDC(saved);
}

int CZiXunItem::DoMouseMessage(UINT message, CPoint point, LRESULT* result) {
  switch (message) {
    case WM_LBUTTONDOWN: {
      if (!m_ppSelected) return 1;
      if (*m_ppSelected == this) return 0;
      CZiXunItem* previous = *m_ppSelected;
      *m_ppSelected = this;
      if (previous && IsPrimitiveValid(previous)) previous->Refresh();
      Refresh();
      HWND owner = GetOwnerWnd();
      if (::IsWindow(owner))
        ::PostMessageA(owner, CZiXunList::sm_uMsgItemSelChange, reinterpret_cast<WPARAM>(this), 0);
      return 1;
    }
    case WM_MOUSEHOVER:
      SetState(em_state_hover);
      Refresh();
      return 1;
    case WM_MOUSELEAVE:
      SetState(em_state_normal);
      Refresh();
      return 1;
    default:
      return 1;
  }
}

// ---- CZiXunList ----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CZiXunList, CWnd)

BEGIN_MESSAGE_MAP(CZiXunList, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_REGISTERED_MESSAGE(CZiXunList::sm_uMsgItemSelChange, OnItemSelChange)
END_MESSAGE_MAP()

CZiXunList::CZiXunList() = default;

CZiXunList::~CZiXunList() {
  // Items left when the window never existed or was not destroyed through it.
  for (CZiXunItem* item : m_removed) delete item;
  m_removed.clear();
  for (CZiXunItem* item : m_items) delete item;
  m_items.clear();
}

BOOL CZiXunList::Create(CWnd* parent, const RECT& rect, UINT id) {
  LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW), nullptr, nullptr);
  return CWnd::CreateEx(0, cls, "资讯列表", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent, id);
}

CZiXunItem* CZiXunList::NewItem() { return new CZiXunItem; }

bool CZiXunList::InsertItem(CZiXunItem* item, int position) {
  if (!item || position != -1) return false;
  CRect client(0, 0, 0, 0);
  if (::IsWindow(m_hWnd)) GetClientRect(&client);
  const int top = m_items.empty() ? client.top : m_items.back()->GetRect().bottom;
  item->SetParent(static_cast<CPrimitive*>(this));
  item->SetId(static_cast<int>(m_items.size()));
  item->m_ppSelected = &m_pSelected;
  item->SetRect(CRect(0, top, client.Width(), top + m_nItemHeight));
  m_items.push_back(item);
  return true;
}

CZiXunItem* CZiXunList::GetItem(int index) const {
  return index >= 0 && index < GetItemCount() ? m_items[static_cast<size_t>(index)] : nullptr;
}

bool CZiXunList::IsListed(const CZiXunItem* item) const {
  return item && std::find(m_items.begin(), m_items.end(), item) != m_items.end();
}

void CZiXunList::Clear() {
  for (CZiXunItem* item : m_items) {
    SplitChild(item);
    item->SetState(em_state_normal);
    m_removed.push_back(item);
  }
  m_items.clear();
  m_pHoverElement = nullptr;
  m_pSelected = nullptr;
}

int CZiXunList::GetPageRows() {
  CRect client(0, 0, 0, 0);
  if (::IsWindow(m_hWnd)) GetClientRect(&client);
  const int h = client.Height();
  return h / m_nItemHeight + h % m_nItemHeight;
}

void CZiXunList::Select(CZiXunItem* item) {
  CZiXunItem* previous = m_pSelected;
  m_pSelected = item;
  if (previous) previous->Refresh();
  item->Refresh();
  ::PostMessageA(m_hWnd, sm_uMsgItemSelChange, reinterpret_cast<WPARAM>(item), 0);
}

bool CZiXunList::MoveSelection(bool forward) {
  if (!m_pSelected) {
    if (m_items.empty() || !forward) return false;
    Select(m_items.front());
    return true;
  }
  auto at = std::find(m_items.begin(), m_items.end(), m_pSelected);
  if (at == m_items.end()) return false;
  if (forward) {
    if (at + 1 == m_items.end()) return false;
    Select(*(at + 1));
  } else {
    if (at == m_items.begin()) return false;
    Select(*(at - 1));
  }
  return true;
}

bool CZiXunList::IsAtTop() {
  if (m_items.empty()) return true;
  CRect client;
  GetClientRect(&client);
  return m_items.front()->GetRect().top == client.top;
}

bool CZiXunList::IsAtEnd() {
  if (m_items.empty()) return true;
  CRect client;
  GetClientRect(&client);
  return m_items.back()->GetRect().bottom <= client.bottom;
}

void CZiXunList::MoveItems(int dy) {
  for (CZiXunItem* item : m_items) {
    CRect r = item->GetRect();
    r.OffsetRect(0, dy);
    item->SetRect(r);
  }
}

void CZiXunList::PostToParent(UINT message, WPARAM wParam) {
  HWND parent = ::GetParent(m_hWnd);
  if (::IsWindow(parent)) ::PostMessageA(parent, message, wParam, 0);
}

LRESULT CZiXunList::OnWheel(WPARAM wParam, LPARAM lParam) {
  const short delta = static_cast<short>(HIWORD(wParam));
  const CPoint cursor(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
  CRect window;
  GetWindowRect(&window);
  if (!window.PtInRect(cursor)) return CWnd::WindowProc(WM_MOUSEWHEEL, wParam, lParam);
  if (delta <= 0) {
    if (IsAtEnd()) {
      PostToParent(sm_uMsgItemScrollState, 1);
      return 0;
    }
    MoveItems(-m_nItemHeight);
  } else {
    if (IsAtTop()) {
      PostToParent(sm_uMsgItemScrollState, 0);
      return 0;
    }
    MoveItems(m_nItemHeight);
  }
  Refresh();
  return CWnd::WindowProc(WM_MOUSEWHEEL, wParam, lParam);
}

LRESULT CZiXunList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!HandMouseMessage(message, wParam, lParam, &result) && HandOtherMessage(message, wParam, lParam, &result))
    return result;
  if (message == WM_LBUTTONDOWN && ::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
  if (message == WM_MOUSEWHEEL) return OnWheel(wParam, lParam);
  return CWnd::WindowProc(message, wParam, lParam);
}

int CZiXunList::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  SetOwnerWnd(m_hWnd);
  return 0;
}

void CZiXunList::OnDestroy() {
  CWnd::OnDestroy();
  m_items.clear();
  m_pSelected = nullptr;
  m_pHoverElement = nullptr;
  DeleteChildPrimitives(*this);
  for (CZiXunItem* item : m_removed) item->Delete();
  m_removed.clear();
}

void CZiXunList::OnPaint() {
  CPaintDC paint(this);
  CRect rc;
  GetClientRect(&rc);
  if (rc.IsRectEmpty()) return;
  CMDC mem(m_hWnd, rc.Width(), rc.Height());
  CDC* dc = CDC::FromHandle(mem);
  dc->FillSolidRect(&rc, ThemeColor(18, RGB(255, 255, 255)));
  DrawView(dc);
  mem.BitBlt(paint.GetSafeHdc(), rc);
}

void CZiXunList::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  for (CZiXunItem* item : m_items) {
    CRect r = item->GetRect();
    r.right = r.left + cx;
    item->SetRect(r);
  }
}

LRESULT CZiXunList::OnItemSelChange(WPARAM wParam, LPARAM) {
  PostToParent(sm_uMsgItemSelChange, wParam);
  return 0;
}
