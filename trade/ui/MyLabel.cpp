/*
 * Draws tabs that can carry a red dot and keeps the strip's list of marked tabs. Marking sets two
 * things: an entry in the list, guarded by the lock, and the tab's own flag, which is what drawing
 * reads. The list holds plain pointers that are compared and not followed, and it owns no tab.
 */
#include "MyLabel.h"

#include <plat/gdiplus.h>

#include "DrawFunc.h"
#include "GDIMgr.h"

namespace {
// A COLORREF is laid out as 0x00BBGGRR, so this is pure red.
const COLORREF kMarkColor = 0x0000FF;
const int kMarkSize = 8;
}  // namespace

CMyTabPage::CMyTabPage(CMyLabel* strip, const char* caption, int length, DWORD_PTR data)
    : CTextTabPage(strip, caption, length, data) {}

void CMyTabPage::Draw(CDC* pDC) {
  CTextTabPage::Draw(pDC);
  if (!m_bMarked || !pDC) return;
  const CRect& r = GetRect();
  Gdiplus::Graphics g(pDC->GetSafeHdc());
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  // With r.right 100 and r.top 0 the dot fills x 92 to 100 and y 0 to 8.
  ZYNS::DrawEllipse(kMarkColor, CRect(r.right - kMarkSize, r.top, r.right, r.top + kMarkSize), g);
}

void CMyLabel::MarkTab(CMyTabPage* tab) {
  if (!tab) return;
  {
    // The inner block frees the lock before SetMarked and Refresh run.
    ZYNS::CAutoLock lock(m_lock);
    m_marked.push_back(MarkEntry{tab});
  }
  tab->SetMarked(true);
  Refresh();
}

void CMyLabel::UnmarkTab(CMyTabPage* tab) {
  if (!tab) return;
  ZYNS::CAutoLock lock(m_lock);
  if (m_marked.empty()) return;
  for (auto it = m_marked.begin(); it != m_marked.end(); ++it)
    if (it->tab == tab) {
      m_marked.erase(it);
      break;
    }
  if (tab->IsMarked()) tab->SetMarked(false);
}

int CMyLabel::MarkCount(const CMyTabPage* tab) {
  ZYNS::CAutoLock lock(m_lock);
  int n = 0;
  for (const MarkEntry& e : m_marked) n += e.tab == tab;
  return n;
}

CMyTabPage* CreateMarkableTab(CMyLabel* strip, const char* caption, DWORD_PTR data) {
  return new CMyTabPage(strip, caption, 80, data);
}

void CMyLabel::ApplyTabDlgLook() {
  auto colour = [](int id) { return ZYNS::gdi_mgr.GetColorProperty(id); };
  m_pBackColor = colour(63);
  m_pFrameColor = colour(64);
  m_pArrowColor = colour(68);
  m_pArrowBackColor = colour(69);
  m_pDisableArrowColor = colour(70);
  SetItemFont(ZYNS::gdi_mgr.GetFontProperty(14));
  SetItemTextColor(colour(62));
  SetItemHighBackColor(colour(65));
  SetItemSelBackColor(colour(66));
  SetItemBackColor(colour(67));
}
