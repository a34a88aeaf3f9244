#include "AutoWrapTipsWnd.h"

#include <algorithm>

#include "DrawFunc.h"
#include "GDIMgr.h"

using namespace ZYNS;

namespace {
const char kWideColon[] = "：";

HFONT TextFont() {
  const CFontProperty* f = gdi_mgr.GetFontProperty(0);
  return f && f->GetFont() ? f->GetFont() : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}
COLORREF ThemeColor(int id, COLORREF def) {
  const CColorProperty* c = gdi_mgr.GetColorProperty(id);
  return c ? c->GetColor() : def;
}
SIZE Extent(HDC dc, const std::string& s) {
  SIZE sz{0, 0};
  if (!s.empty()) ::GetTextExtentPoint32A(dc, s.data(), (int)s.size(), &sz);
  return sz;
}
int WordBreakHeight(HDC dc, const std::string& s, int left, int right) {
  CRect r(left, 0, std::max(left + 1, right), 0);
  return ::DrawTextA(dc, s.c_str(), (int)s.size(), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
}
}  // namespace

BEGIN_MESSAGE_MAP(CAutoWrapTipsWnd, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_MOUSEWHEEL()
ON_WM_VSCROLL()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

std::vector<CAutoWrapTipsWnd::Line> CAutoWrapTipsWnd::SplitLines(const std::string& text) {
  std::vector<Line> out;
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string s = text.substr(at, end - at);
    Line line;
    line.value = s;
    for (size_t i = 0; i < s.size(); i += ((unsigned char)s[i] & 0x80) && i + 1 < s.size() ? 2 : 1) {
      size_t colon = s[i] == ':' ? 1 : s.compare(i, 2, kWideColon) == 0 ? 2 : 0;
      if (!colon) continue;
      line = {true, s.substr(0, i), s.substr(i, colon), s.substr(i + colon)};
      break;
    }
    out.push_back(line);
    if (end == text.size()) break;
    at = end + 2;
  }
  return out;
}

int CAutoWrapTipsWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  Layout();
  return 0;
}

// Full-width and plain colons take the full-width colon's room, so that their values share one column.
int CAutoWrapTipsWnd::ValueLeft(HDC dc) const { return m_rcText.left + m_nLabelWidth + Extent(dc, kWideColon).cx + 14; }

void CAutoWrapTipsWnd::Measure(HDC dc) {
  m_nLabelWidth = 0;
  for (const Line& line : m_lines)
    if (line.labelled) m_nLabelWidth = std::max<int>(m_nLabelWidth, Extent(dc, line.label).cx);
  m_nLabelWidth = std::max(m_nLabelWidth, 80);
  m_rows.clear();
  m_nTotalHeight = 0;
  for (const Line& line : m_lines) {
    Row row{0, line.value};
    if (line.labelled) {
      const int left = ValueLeft(dc);
      std::vector<std::string> pieces;
      FormatTextTruncation(line.value.c_str(), std::max(1, (int)m_rcText.right - left), TextFont(), pieces);
      row.wrapped.clear();
      for (size_t i = 0; i < pieces.size(); ++i) row.wrapped += (i ? "\r\n" : "") + pieces[i];
      row.height = row.wrapped.empty() ? 0 : WordBreakHeight(dc, row.wrapped, left, m_rcText.right);
      if (row.height == 0) row.height = Extent(dc, line.label + line.colon + line.value).cy;
    } else {
      row.height = WordBreakHeight(dc, line.value, m_rcText.left, m_rcText.right);
    }
    m_rows.push_back(row);
    m_nTotalHeight += row.height;
  }
}

void CAutoWrapTipsWnd::Layout(const CRect* rect) {
  if (!::IsWindow(m_hWnd)) return;
  CRect area;
  if (rect) {
    area = *rect;
  } else {
    GetWindowRect(&area);
    if (CWnd* parent = GetParent()) parent->ScreenToClient(&area);
  }
  m_rcText.SetRect(0, 0, std::max(1, (int)area.Width() - 25), 0);
  m_pMemDC = std::make_unique<CMDC>(m_hWnd, m_rcText.Width(), (int)em_visible_height);
  HDC dc = m_pMemDC->GetDC();
  ::SelectObject(dc, TextFont());
  ::SetTextColor(dc, ThemeColor(1, RGB(0, 0, 0)));
  ::SetBkMode(dc, TRANSPARENT);
  m_lines = SplitLines(m_strText);
  m_bScroll = 0;
  Measure(dc);
  if (m_nTotalHeight > em_visible_height) {
    // the bar takes the right 15 pixels; measured again so that the range reaches the last line
    m_rcText.right -= 15;
    m_bScroll = 1;
    Measure(dc);
  }
  m_rcText.bottom = std::clamp(m_nTotalHeight, 20, (int)em_visible_height);
  MoveWindow(10, 10, m_rcText.Width() + (m_bScroll ? 15 : 0), m_rcText.Height(), TRUE);
  m_nScrollPos = 0;
  SetScrollRange(SB_VERT, 0, std::max(0, m_nTotalHeight - m_rcText.Height()), FALSE);
  SetScrollPos(SB_VERT, 0, TRUE);
  ShowScrollBar(SB_VERT, m_bScroll);
  Invalidate(FALSE);
}

CRect CAutoWrapTipsWnd::GetNeedRect() const {
  CRect r = m_rcText;
  r.right += 40 + (m_bScroll ? 30 : 0);
  return r;
}

void CAutoWrapTipsWnd::DrawText(HDC dc) {
  CRect area = m_rcText;
  DrawFillRect(dc, &area, ThemeColor(0, RGB(255, 255, 255)));
  ::SelectObject(dc, TextFont());
  ::SetTextColor(dc, ThemeColor(1, RGB(0, 0, 0)));
  ::SetBkMode(dc, TRANSPARENT);
  int saved = ::SaveDC(dc);
  ::IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  int y = area.top - m_nScrollPos;
  for (size_t i = 0; i < m_lines.size() && i < m_rows.size(); ++i) {
    const Line& line = m_lines[i];
    const Row& row = m_rows[i];
    if (line.labelled) {
      const int left = ValueLeft(dc);
      CRect label(area.left, y, area.left + m_nLabelWidth, y + row.height);
      ::DrawTextA(dc, line.label.c_str(), (int)line.label.size(), &label, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
      CRect colon(area.left + m_nLabelWidth + 7, y, left, y + row.height);
      ::DrawTextA(dc, line.colon.c_str(), (int)line.colon.size(), &colon, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
      CRect value(left, y, area.right, y + row.height);
      ::DrawTextA(dc, row.wrapped.c_str(), (int)row.wrapped.size(), &value, DT_WORDBREAK | DT_NOPREFIX);
    } else {
      CRect text(area.left, y, area.right, y + row.height);
      ::DrawTextA(dc, line.value.c_str(), (int)line.value.size(), &text, DT_WORDBREAK | DT_NOPREFIX);
    }
    y += row.height;
  }
  ::RestoreDC(dc, saved);
}

void CAutoWrapTipsWnd::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  if (m_pMemDC && m_pMemDC->GetDC()) {
    DrawText(m_pMemDC->GetDC());
    m_pMemDC->BitBlt(dc, m_rcText);
  }
  ::EndPaint(m_hWnd, &ps);
}

void CAutoWrapTipsWnd::ScrollTo(int pos) {
  const int max = std::max(0, m_nTotalHeight - m_rcText.Height());
  m_nScrollPos = std::clamp(pos, 0, max);
  SetScrollPos(SB_VERT, m_nScrollPos, TRUE);
  Invalidate(FALSE);
}

void CAutoWrapTipsWnd::OnVScroll(UINT code, UINT pos, CScrollBar*) {
  const int max = std::max(0, m_nTotalHeight - m_rcText.Height());
  switch (code) {
    case SB_LINEUP: ScrollTo(m_nScrollPos - em_line_step); break;
    case SB_LINEDOWN: ScrollTo(m_nScrollPos + em_line_step); break;
    case SB_PAGEUP: ScrollTo(m_nScrollPos - em_page_step); break;
    case SB_PAGEDOWN: ScrollTo(m_nScrollPos + em_page_step); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: ScrollTo((int)pos); break;
    case SB_TOP: ScrollTo(0); break;
    case SB_BOTTOM: ScrollTo(max); break;
    default: break;
  }
}

BOOL CAutoWrapTipsWnd::OnMouseWheel(UINT, short delta, CPoint) {
  if (delta) OnVScroll(delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0, nullptr);
  return TRUE;
}

void CAutoWrapTipsWnd::OnLButtonDown(UINT flags, CPoint point) {
  SetFocus();
  CWnd::OnLButtonDown(flags, point);
}
