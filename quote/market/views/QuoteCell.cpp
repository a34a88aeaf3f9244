/*
 * Shows one quote field of a contract in a list cell. UpdateValue runs the calculator for the
 * field's type, CCellData formats the result and decides whether the shown text changed, and
 * SetCellText stores text and direction for the next Draw. Colours, fonts and lines are looked up
 * by id from the field's style, with default ids behind them. Drawing a quote cell also clears an
 * expired highlight, so it changes the cell's state. The factory builds head and data cells from a
 * column property.
 */
#include "QuoteCell.h"

#include <DrawFunc.h>
#include <GDIMgr.h>
#include <Guards.h>
#include <plat/winbase.h>

#include <cstdlib>
#include <cstring>

#include "QuoteCalc.h"
#include "QuoteCfgBase.h"
#include "QuoteCfgMgr.h"
#include "ValueFormatter.h"

namespace {

// An id of -1 means the style sets none and takes the fallback; an id without a colour property
// gives black.
COLORREF ColorOf(int id, int fallback) {
  const ZYNS::CColorProperty* c = ZYNS::gdi_mgr.GetColorProperty(id != -1 ? id : fallback);
  return c ? c->GetColor() & 0xFFFFFF : RGB(0, 0, 0);
}

const ZYNS::CLineProperty* LineOf(int id, int fallback) {
  return ZYNS::gdi_mgr.GetLineProperty(id != -1 ? id : fallback);
}

HFONT FontOf(int id, int fallback) {
  const ZYNS::CFontProperty* f = ZYNS::gdi_mgr.GetFontProperty(id != -1 ? id : fallback);
  return f ? f->GetFont() : nullptr;
}

// An opaque text output of zero characters fills the rectangle without a brush. It leaves color as
// the DC's background colour, so later opaque text has to set its own.
void FillRect(HDC dc, const CRect& rc, COLORREF color) {
  ::SetBkColor(dc, color);
  ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
}

const ZYNS::st_list_head_cell_style kNoStyle;

const ZYNS::st_list_head_cell_style& StyleOf(const quote_field_cfg_info* field) {
  return field ? field->style : kNoStyle;
}

// The arrow picture of a field: its "img" image when that has exactly two states.
const ZYNS::CBitImage* ArrowImage(const quote_field_cfg_info* field) {
  if (!field) return nullptr;
  std::string img = field->GetAttrib("img", "");
  if (img.empty()) return nullptr;
  const ZYNS::CImageProperty* p = ZYNS::gdi_mgr.GetImageProperty(atoi(img.c_str()));
  const ZYNS::CBitImage* image = p ? p->GetImage() : nullptr;
  return image && image->GetStatCount() == 2 && (HBITMAP)*image ? image : nullptr;
}

}  // namespace

// ---- CCellData ------------------------------------------------------------------------------

CString CCellData::FormatText(const st_quote_calc_info& info) const {
  static const quote_field_cfg_info kDefault;
  const quote_field_cfg_info* field = GetQuoteCfgMgr()->GetFieldCfg(info.nFieldId);
  if (!field) field = &kDefault;
  st_value_format_info f;
  f.value = &info.value;
  f.text = &info.strText;
  f.value_type = field->value_type;
  f.unit = info.nPriceUnit;
  f.decimals = info.nDecimal;
  f.null_type = field->null_type;
  return CValueFormatter::GetInstance().Format(f);
}

void CCellData::Update(const CString& current, const st_quote_calc_info& info, int& changed) {
  // A filled cell keeps its value when the context brings nothing new: 1050 followed by an invalid
  // value stays 1050. An empty cell goes on even with invalid input, so its text still comes from
  // the formatter.
  bool content = !m_value.IsInvalid() || !m_strRaw.IsEmpty() || !m_strDisplay.IsEmpty();
  if (content && (info.value.IsInvalid() || info.value.Equals(m_value)) &&
      (info.strText.IsEmpty() || info.strText == m_strRaw)) {
    changed = 0;
    return;
  }
  m_strDisplay = FormatText(info);
  m_nDirection = info.nDirection;
  // Compared by what is shown, not by value: a difference the formatter rounds away sets no change
  // flag and starts no highlight.
  if (m_strDisplay == current) {
    changed = 0;
    m_nChanged = 0;
  } else {
    changed = 1;
    m_nChanged = 1;
    // m_value still holds the earlier value here, which is why the new one is stored further down.
    // A first value, or a field with text alone, starts no highlight.
    if (!m_value.IsInvalid() && IsHighlightEnabled()) m_nChangeTime = (int)win_clock();
  }
  m_value = info.value;
  m_strRaw = info.strText;
}

bool CCellData::IsHighlight() const {
  // Time 0 stands for no change. A change at 10000 is highlighted up to 10500 and no longer at
  // 10501.
  return IsHighlightEnabled() && m_nChangeTime != 0 && (int)win_clock() - m_nChangeTime <= GetHighlightTime();
}

// ---- CQuoteCell -----------------------------------------------------------------------------

CQuoteCell::CQuoteCell() : m_pData(new CCellData) {}

CQuoteCell::~CQuoteCell() { delete m_pData; }

// Expects nFieldId set and the result cleared, as Reset does. An id without configuration returns
// 0 and leaves the cell as it was.
int CQuoteCell::UpdateValue(st_quote_calc_info& info) {
  quote_field_cfg_info* field = GetQuoteCfgMgr()->GetFieldCfg(info.nFieldId);
  if (!field) return 0;
  GetQuoteCalcTable().Calc(field->type, info);
  int changed = 0;
  // Gets the text still on show, so it has to run before SetCellText replaces it.
  m_pData->Update(CString(m_strText.c_str()), info, changed);
  SetCellText(m_pData->GetDisplayText(), info.nDirection);
  return changed;
}

void CQuoteCell::SetCellText(const CString& text, int direction) {
  m_pData->SetDisplayText(text);
  m_pData->SetDirection(direction);
  SetText(text);
}

int CQuoteCell::Compare(ZYNS::CCell* other) {
  auto* o = dynamic_cast<CQuoteCell*>(other);
  if (!o) return 0;
  int mine = m_pFieldCfg ? m_pFieldCfg->value_type : 1;
  // Value type 6 sorts by shown text, the rest by stored value; a cell without a field counts as
  // type 1. Text is compared as bytes, so "10" comes before "9".
  if (mine != 6) return m_pData->GetValue().Compare(o->m_pData->GetValue());
  if ((o->m_pFieldCfg ? o->m_pFieldCfg->value_type : 1) != 6) return 0;
  int c = strcmp(m_pData->GetDisplayText(), o->m_pData->GetDisplayText());
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void CQuoteCell::DrawBackground(ZYNS::st_cell_draw& info, COLORREF& back) {
  const ZYNS::st_list_head_cell_style& style = StyleOf(m_pFieldCfg);
  back = info.nSelect ? ColorOf(127, 127) : ColorOf(style.back_color, 126);
  FillRect(info.pDC->GetSafeHdc(), GetRect(), back);
}

void CQuoteCell::DrawLines(ZYNS::st_cell_draw& info) {
  if (!info.bDrawLine || info.nSelect) return;
  const ZYNS::st_list_head_cell_style& style = StyleOf(m_pFieldCfg);
  DrawCapLine(info.pDC, LineOf(style.line_x_color, 13), LineOf(style.line_y_color, 12));
}

void CQuoteCell::Draw(ZYNS::st_cell_draw& info) {
  if (!info.pDC) return;
  HDC dc = info.pDC->GetSafeHdc();
  COLORREF back;
  DrawBackground(info, back);
  const ZYNS::st_list_head_cell_style& style = StyleOf(m_pFieldCfg);
  HFONT font = FontOf(style.font, 53);  // the list's cell font
  HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
  // With text_color_type set, the direction picks the colour: 121 flat, 122 up, 123 otherwise.
  // ColorOf gets -1 so that it goes straight to that id.
  COLORREF text = style.text_color_type != 0 ? ColorOf(-1, m_pData->GetDirection() == 0   ? 121
                                                            : m_pData->GetDirection() == 1 ? 122
                                                                                           : 123)
                                             : ColorOf(style.text_color, 17);  // the list's cell text colour
  ::SetTextColor(dc, text);
  if (m_pData->IsHighlight()) {
    ::SetBkMode(dc, OPAQUE);
    ::SetBkColor(dc, ZYNS::Opacity(back, text, 0.2f));
  } else {
    ::SetBkMode(dc, TRANSPARENT);
    // A draw outside the highlight time clears the change flag and time, so IsHighlight stays
    // false until the next change.
    m_pData->ClearChange();
  }
  CRect rc = GetRect();
  // DoRecalcSize adds this inset twice; the two must stay alike, or a column sized to its text
  // would cut it.
  rc.DeflateRect(m_nTextInset, 0);
  if (!m_strText.empty()) ::DrawTextA(dc, m_strText.c_str(), -1, &rc, (UINT)style.format);
  if (oldFont) ::SelectObject(dc, oldFont);
  DrawLines(info);
}

int CQuoteCell::DoRecalcSize(CSize& size) {
  size = CSize(0, 0);
  if (m_strText.empty()) return 0;
  HDC dc = ::GetDC(nullptr);
  SIZE s{0, 0};
  ZYNS::GetTextSize(m_strText.c_str(), FontOf(StyleOf(m_pFieldCfg).font, 53), dc, s);
  ::ReleaseDC(nullptr, dc);
  size = CSize(s.cx + 2 * m_nTextInset, s.cy);
  return 1;
}

// ---- CQuoteArrowCell ------------------------------------------------------------------------

void CQuoteArrowCell::Draw(ZYNS::st_cell_draw& info) {
  if (!info.pDC) return;
  HDC dc = info.pDC->GetSafeHdc();
  ZYNS::CDcRestores keep(dc);
  COLORREF back;
  DrawBackground(info, back);
  const ZYNS::CBitImage* image = ArrowImage(m_pFieldCfg);
  int direction = m_pData->GetDirection();
  CRect src;
  if (image && direction != 0 && image->GetRect(direction < 0 ? 0 : 1, src)) {
    const CRect& rc = GetRect();
    // Centred at its own size: a picture 16 wide in a cell 40 wide starts 12 from the left.
    int x = rc.left + (rc.Width() - src.Width()) / 2, y = rc.top + (rc.Height() - src.Height()) / 2;
    ZYNS::AlphaBlendEx(dc, x, y, src.Width(), src.Height(), *image, src.left, src.top, src.Width(), src.Height(), 255);
  }
  DrawLines(info);
}

int CQuoteArrowCell::DoRecalcSize(CSize& size) {
  size = CSize(0, 0);
  const ZYNS::CBitImage* image = ArrowImage(m_pFieldCfg);
  CRect src;
  if (!image || !image->GetRect(0, src)) return 0;
  size = CSize(src.Width() + 2 * m_nTextInset, src.Height());
  return 1;
}

// ---- CQuoteHeadCell -------------------------------------------------------------------------

void CQuoteHeadCell::Draw(ZYNS::st_cell_draw& info) {
  if (!info.pDC) return;
  HDC dc = info.pDC->GetSafeHdc();
  ZYNS::CDcRestores keep(dc);
  const ZYNS::st_list_head_cell_style& style = StyleOf(m_pFieldCfg);
  if (HFONT font = FontOf(style.head_font, 52)) ::SelectObject(dc, font);
  ::SetTextColor(dc, ColorOf(style.head_text_color, 124));
  CRect rc = GetRect();
  FillRect(dc, rc, ColorOf(style.head_back_color, 125));
  DrawCapLine(info.pDC, LineOf(style.head_line_x_color, 11), LineOf(style.head_line_y_color, 10));
  if (info.nSortState != 0) {
    // The arrow's box is 12 wide and ends 2 before the right edge: 86 to 98 in a cell ending at
    // 100. A cell narrower than 14 shows neither arrow nor caption; otherwise the caption stops
    // where the box starts.
    CRect arrow(rc.right - 2 - 12, rc.top, rc.right - 2, rc.bottom);
    if (arrow.left < rc.left) return;
    DrawSortArrow(info.pDC, info.nSortState, arrow, ZYNS::gdi_mgr.GetColorProperty(135));
    rc.right = arrow.left;
  }
  rc.DeflateRect(2, 0);
  ::SetBkMode(dc, TRANSPARENT);
  if (!m_strText.empty()) ::DrawTextA(dc, m_strText.c_str(), -1, &rc, (UINT)style.format);
}

// ---- CQuoteCellFactory ----------------------------------------------------------------------

ZYNS::CHeadCell* CQuoteCellFactory::CreateHeadCell(ZYNS::CCellProperty* property) {
  auto* prop = dynamic_cast<CQuoteCellProperty*>(property);
  if (!prop) return nullptr;
  auto* cell = new CQuoteHeadCell(prop);
  if (prop->m_pList) cell->SetParent(prop->m_pList);
  cell->SetFieldCfg(prop->m_pFieldCfg);
  if (prop->m_pFieldCfg) cell->SetText(prop->m_pFieldCfg->get_name().c_str());
  cell->SetWidth(prop->m_nWidth);
  return cell;
}

// A derived factory changes the cell class here; CreateDataCell then sets parent, field and field
// id on whatever comes back, so it must not be null.
CQuoteCell* CQuoteCellFactory::MakeDataCell(const CQuoteCellProperty& property) {
  if (property.m_pFieldCfg && property.m_pFieldCfg->type == 70) return new CQuoteArrowCell;
  return new CQuoteCell;
}

ZYNS::CCell* CQuoteCellFactory::CreateDataCell(ZYNS::CCellProperty* property) {
  auto* prop = dynamic_cast<CQuoteCellProperty*>(property);
  if (!prop) return nullptr;
  CQuoteCell* cell = MakeDataCell(*prop);
  if (prop->m_pList) cell->SetParent(prop->m_pList);
  cell->SetFieldCfg(prop->m_pFieldCfg);
  if (prop->m_pFieldCfg) cell->GetCellData()->m_nFieldId = prop->m_pFieldCfg->get_id();
  return cell;
}

// Cells are freed through their virtual Delete, which in the cell classes of the header is delete
// this, so the pointer is dead afterwards.
void CQuoteCellFactory::DeleteCell(ZYNS::CCell* cell) {
  if (cell) cell->Delete();
}
