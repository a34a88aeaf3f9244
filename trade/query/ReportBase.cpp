#include "ReportBase.h"

#include <cstdio>

CReportBase::CReportBase() { m_printInfo.m_nCurPage = 1; }

void CReportBase::DrawPageFooter(CDC* pDC, CPrintInfo* info) {
  if (m_nPrintMode != 1 || !pDC || !info) return;
  char text[64];
  std::snprintf(text, sizeof text, "第%d页   共%d页", static_cast<int>(info->m_nCurPage), static_cast<int>(m_nPageCount));
  CFont font;
  font.CreatePointFont(100, "宋体", pDC);
  CFont* old = pDC->SelectObject(&font);
  const CSize size = pDC->GetTextExtent(text);
  pDC->TextOut((m_nPageWidth - size.cx) / 2, m_nPageHeight - 2 * size.cy, text);
  pDC->SelectObject(old);
}

void CReportBase::DrawSectionTitle(int& y, CDC* pDC, const char* title, const char* unit) {
  const int indent = ScaleX(m_nMargin + m_nTitleIndent);
  pDC->TextOut(indent, y, title ? title : "");
  const UINT align = pDC->SetTextAlign(TA_RIGHT);
  pDC->TextOut(m_nPageWidth - indent, y, unit ? unit : "");
  pDC->SetTextAlign(align == GDI_ERROR ? TA_LEFT : align);
  y += ScaleY(m_nRowHeight);
}

void CReportBase::DrawGridSection(int& y, CPrintTable& table, CDC* pDC, int rows) {
  const CRect rc(ScaleX(m_nMargin), y, m_nPageWidth - ScaleX(m_nMargin), y + rows * ScaleY(m_nRowHeight));
  table.SetRect(rc);
  table.SetTextMargin(ScaleX(5));
  table.Draw(pDC);
  y += rc.Height() + ScaleY(m_nSectionGap);
}

void CReportBase::DrawListSection(int& y, CPrintListTable& list, CDC* pDC, int rows) {
  const CRect rc(ScaleX(m_nMargin), y, m_nPageWidth - ScaleX(m_nMargin),
                 y + rows * ScaleY(m_nRowHeight) + ScaleY(m_nListHeaderHeight));
  list.SetScale(m_dScaleX, m_dScaleY);
  list.SetHeaderHeight(ScaleY(m_nListHeaderHeight));
  list.SetRect(rc);
  int bottom = y;
  list.Draw(pDC, &bottom);
  y = bottom + ScaleY(m_nSectionGap);
}
