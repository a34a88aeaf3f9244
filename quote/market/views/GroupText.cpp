/*
 * Builds, places and draws a row of cells: a title followed by quote values. The factory picks the
 * cell's type from the property, and the group owns the cells it receives. Widths are set when a
 * cell is made; UpdateRect then places the cells, so it must run after a cell is added or the
 * rectangle changes, and before Draw. The factory is borrowed and must outlive the group, whose
 * destructor still uses it.
 */
#include "GroupText.h"

#include <GDIMgr.h>
#include <Guards.h>

#include "QuoteCfgBase.h"

ZYNS::CCell* CGroupTextCellFactory::CreateDataCell(ZYNS::CCellProperty* property) {
  auto* p = dynamic_cast<CGroupTextCellProperty*>(property);
  if (!p) return nullptr;
  if (p->m_strTitle.IsEmpty()) {
    auto* cell = new CGValue;
    // Only the width counts here; CGroupText::UpdateRect later replaces the position and the zero
    // height.
    cell->SetRect(CRect(0, 0, p->m_nWidth, 0));
    cell->SetFieldCfg(p->m_pFieldCfg);
    cell->GetCellData()->m_nFieldId = p->m_pFieldCfg ? p->m_pFieldCfg->get_id() : -1;
    return cell;
  }
  auto* cell = new CGTitle;
  cell->SetRect(CRect(0, 0, p->m_nWidth, 0));
  cell->SetText(p->m_strTitle);
  return cell;
}

void CGTitle::Draw(ZYNS::st_cell_draw& info) {
  if (!info.pDC) return;
  HDC dc = info.pDC->GetSafeHdc();
  ZYNS::CDcRestores keep(dc);
  if (const ZYNS::CFontProperty* f = ZYNS::gdi_mgr.GetFontProperty(57)) ::SelectObject(dc, f->GetFont());
  const ZYNS::CColorProperty* text = ZYNS::gdi_mgr.GetColorProperty(134);
  ::SetTextColor(dc, text ? text->GetColor() & 0xFFFFFF : RGB(0, 0, 0));
  ::SetBkMode(dc, TRANSPARENT);
  CRect rc = GetRect();
  if (const ZYNS::CColorProperty* back = ZYNS::gdi_mgr.GetColorProperty(0)) {
    COLORREF old = ::SetBkColor(dc, back->GetColor() & 0xFFFFFF);
    ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
    ::SetBkColor(dc, old);
  }
  // The inset follows the fill, so it moves the text but not the background.
  rc.DeflateRect(2, 0);
  if (!m_strText.empty()) ::DrawTextA(dc, m_strText.c_str(), -1, &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

CGroupText::~CGroupText() {
  if (m_pTitle && m_pFactory) m_pFactory->DeleteCell(m_pTitle);
  else if (m_pTitle) m_pTitle->Delete();
  for (int i = 0; i < m_values.GetCount(); ++i) m_values.GetAt(i)->Delete();
  m_values.Clear();
}

void CGroupText::SetTitle(ZYNS::CCellProperty* property) {
  if (!m_pFactory) return;
  if (m_pTitle) m_pFactory->DeleteCell(m_pTitle);
  m_pTitle = nullptr;
  ZYNS::CCell* cell = m_pFactory->CreateDataCell(property);
  m_pTitle = dynamic_cast<CGTitle*>(cell);
  // A property with an empty title yields a value cell; the cast fails, the cell is given back and
  // the group has no title.
  if (cell && !m_pTitle) m_pFactory->DeleteCell(cell);
}

void CGroupText::AddValue(int key, ZYNS::CCellProperty* property) {
  if (!m_pFactory || m_values.FindIndex(key) >= 0) return;
  ZYNS::CCell* cell = m_pFactory->CreateDataCell(property);
  auto* value = dynamic_cast<CGValue*>(cell);
  if (!value) {
    if (cell) m_pFactory->DeleteCell(cell);
    return;
  }
  value->DisableHighlight();
  m_values.Add(key, value);
}

void CGroupText::UpdateRect() {
  const CRect& r = GetRect();
  int x = r.left;
  auto place = [&](ZYNS::CCell* cell) {
    // With left 10 and widths 40 and 60 the cells span 10..50 and 50..110.
    int w = cell->GetRect().Width();
    cell->SetRect(CRect(x, r.top, x + w, r.bottom));
    x += w;
  };
  if (m_pTitle) place(m_pTitle);
  for (int i = 0; i < m_values.GetCount(); ++i) place(m_values.GetAt(i));
}

void CGroupText::Draw(CDC* pDC) {
  if (!pDC) return;
  ZYNS::st_cell_draw info;
  info.pDC = pDC;
  info.bDrawLine = 0;
  if (m_pTitle) m_pTitle->Draw(info);
  for (int i = 0; i < m_values.GetCount(); ++i) m_values.GetAt(i)->Draw(info);
}
