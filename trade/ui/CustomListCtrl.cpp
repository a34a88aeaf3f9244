/*
 * Gives the list its columns from a profile file, keeps its scroll bars and corner window in
 * place, and writes user changes back. InitColumns remembers the path and builds the columns; on
 * WM_DESTROY the multi-language list saves titles, widths and alignments to that same path. In the
 * file, parallel lists describe all columns, and the user index list picks which are shown and in
 * what order. The end of the file applies theme colours and images to a list.
 */
#include "CustomListCtrl.h"

#include <algorithm>

#include "GDIMgr.h"
#include "GlobalFunc.h"
#include "LanguageMgr.h"
#include "SettingMgr.h"
#include "StateImage.h"
#include "TestListColSetDlg.h"
#include "UISettingMgr.h"

namespace ZYNS {

namespace {
const int kFormatLeft = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
const int kFormatRight = DT_SINGLELINE | DT_VCENTER | DT_RIGHT;

// Text made of blanks alone gives an empty string.
std::string Trim(const CString& text) {
  std::string s = (LPCSTR)text;
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

void Write(const std::string& path, const char* key, const std::string& value) {
  ::WritePrivateProfileStringA("Info", key, value.c_str(), path.c_str());
}
}  // namespace

// ---- corner window and column loading -------------------------------------------------------

IMPLEMENT_DYNAMIC(CCustomListCtrl, CTreeListCtrl)

bool CCustomListCtrl::IsHScrollHidden() const { return !m_hWnd || (GetStyle() & WS_HSCROLL) == 0; }

void CCustomListCtrl::PlaceScrollBars() {
  if (!m_hWnd || !m_header.m_hWnd) return;
  CRect c, hr;
  GetClientRect(&c);
  m_header.GetWindowRect(&hr);
  const int t = m_nBarThickness, h = hr.Height();
  if (m_hBar.m_hWnd) m_hBar.MoveWindow(c.left, c.bottom - t, c.Width() - m_nCornerWidth, t, FALSE);
  if (m_vBar.m_hWnd) {
    // The vertical bar runs from below the header to the top of the horizontal bar, if that is
    // shown. A client height of 300 with a header of 24 and a bar of 16 leaves 260.
    const int height = c.Height() - h - ((GetStyle() & WS_HSCROLL) ? t : 0);
    m_vBar.MoveWindow(c.right - t, h, t, height, FALSE);
  }
}

void CCustomListCtrl::PlaceCornerWnd() {
  if (!m_hWnd || !m_header.m_hWnd) return;
  PlaceScrollBars();
  if (m_pCornerWnd && ::IsWindow(m_pCornerWnd->m_hWnd)) {
    // The parent is fetched before SetParent moves the corner window. While the list scrolls
    // sideways the corner window is a child of the list, in the space the horizontal bar leaves
    // free; otherwise it goes back to the list's parent.
    CWnd* parent = GetParent();
    if (GetStyle() & WS_HSCROLL) {
      CRect c;
      GetClientRect(&c);
      m_pCornerWnd->SetParent(this);
      m_pCornerWnd->MoveWindow(c.right - m_nCornerWidth, c.bottom - m_nBarThickness, m_nCornerWidth, m_nBarThickness);
      m_bCornerInside = true;
    } else {
      m_pCornerWnd->SetParent(parent);
      m_bCornerInside = false;
    }
    // Sent after the corner window has its new owner and m_bCornerInside is up to date, so the
    // parent can react to the final state during the call.
    if (parent) parent->SendMessage(WM_LIST_CORNER_PLACED, 0, 0);
  }
  m_header.Invalidate(FALSE);
  Invalidate(FALSE);
}

bool CCustomListCtrl::InitColumns(const std::string& path) {
  // Stored before anything can fail, because the save on WM_DESTROY uses this path.
  m_strColumnFile = path;
  CreateScrollBars();
  ColumnConfig cfg;
  if (!m_hWnd || !ReadColumnConfig(path, cfg)) return false;
  std::vector<std::string> ids;
  bool placeholder = false;
  int inserted = 0;
  for (int k : cfg.userIndexes) {
    // A list view treats column 0 specially and keeps its text left-aligned. An empty column holds
    // that place while the real ones go in from 1, so the first real column can have its own
    // alignment.
    if (!placeholder) placeholder = InsertColumn(0, "", LVCFMT_LEFT, 0) >= 0;
    const size_t i = (size_t)k;
    // Skips an index that is not covered by all four lists, so a damaged or short file costs
    // single columns rather than the whole list.
    if (k < 0 || i >= cfg.ids.size() || i >= cfg.titles.size() || i >= cfg.widths.size() || i >= cfg.aligns.size())
      continue;
    if (InsertColumn(inserted + 1, cfg.titles[i].c_str(), cfg.aligns[i], cfg.widths[i]) < 0) continue;
    // Grows only with a successful insertion, which keeps ids in step with the columns. User
    // indexes 2, 0 over ids a, b, c give c, a.
    ids.push_back(cfg.ids[i]);
    ++inserted;
  }
  // Removing the placeholder shifts the real columns from 1, 2 down to 0, 1, matching the
  // positions in ids.
  if (inserted > 0) DeleteColumn(0);
  SetColumnIDs(ids);
  return true;
}

bool CCustomListCtrl::CreateColumnConfigFile(const std::string& path, const std::vector<std::string>& ids,
                                             const std::vector<std::string>& titles,
                                             const std::vector<std::string>& aligns) {
  // Ids and titles are matched by position, so unequal lengths are refused before anything is
  // written.
  if (ids.empty() || titles.empty() || ids.size() != titles.size()) return false;
  std::vector<std::string> en, widths, widthsEn, alignTexts, indexes, flags;
  for (size_t i = 0; i < ids.size(); ++i) {
    en.push_back("e" + titles[i]);
    widths.push_back("100");
    widthsEn.push_back("120");
    // A missing alignment becomes "0", which is LVCFMT_LEFT.
    alignTexts.push_back(i < aligns.size() ? aligns[i] : "0");
    indexes.push_back(std::to_string(i));
    flags.push_back("0");
  }
  Write(path, "AllColumnIDs", JoinItems(ids));
  Write(path, "AllColumnNames", JoinItems(titles));
  Write(path, "AllColumnNamesEn", JoinItems(en));
  Write(path, "AllColumnWidths", JoinItems(widths));
  Write(path, "AllColumnWidthsEn", JoinItems(widthsEn));
  Write(path, "AllColumnAligns", JoinItems(alignTexts));
  // Default and user order both start as the identity: three columns give 0, 1, 2, so all are
  // shown in file order.
  Write(path, "DefaultColumnIndexs", JoinItems(indexes));
  Write(path, "ShowFlag", JoinItems(flags));
  Write(path, "UserColumnIndexs", JoinItems(indexes));
  return true;
}

// ---- long/short alignment -------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPosiListCtl, CCustomListCtrl)

void CPosiListCtl::FormatCellText(int& format, const CString& text) {
  if (!m_bLongShortAlign) return;
  const std::string t = Trim(text);
  // The conditional yields a temporary string in either case, and binding it to a const reference
  // keeps it alive to the end of the function.
  const std::string& longText = gLanguageMgr.LongPosi.empty() ? std::string("多仓") : gLanguageMgr.LongPosi;
  const std::string& shortText = gLanguageMgr.ShortPosi.empty() ? std::string("空仓") : gLanguageMgr.ShortPosi;
  // The trimmed text has to match in full; any other text leaves the caller's format untouched.
  if (t == longText) format = kFormatLeft;
  else if (t == shortText) format = kFormatRight;
}

// ---- titles by language ---------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CMulLanListCtl, CPosiListCtl)

bool CMulLanListCtl::OnColumnClick(int column) {
  // Returns true on every path that changes nothing and false once an edit has been applied.
  // Editing needs the list configuration setting to be on.
  if (!gSettingMgr.IsSetListcfg() || column < 0 || !m_hWnd) return true;
  char caption[256] = {};
  LVCOLUMNA col{};
  col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
  col.pszText = caption;
  col.cchTextMax = sizeof caption;
  if (!GetColumn(column, &col)) return true;
  CTestListColSetDlg::ColumnRecord record;
  record.strCaption = caption;
  record.nWidth = col.cx;
  record.nAlign = col.fmt & LVCFMT_JUSTIFYMASK;
  CTestListColSetDlg editor(&record, this);
  if (editor.DoModal() != IDOK) return true;
  LVCOLUMNA set{};
  // The width is not in the mask, so the column keeps its current one whatever the record holds.
  set.mask = LVCF_TEXT | LVCF_FMT;
  set.pszText = const_cast<LPSTR>((LPCSTR)record.strCaption);
  // Replaces just the justification bits, so other format flags of the column survive the edit.
  set.fmt = (col.fmt & ~LVCFMT_JUSTIFYMASK) | (record.nAlign & LVCFMT_JUSTIFYMASK);
  SetColumn(column, &set);
  if (m_header.m_hWnd) m_header.Invalidate(FALSE);
  Invalidate(FALSE);
  return false;
}

bool CMulLanListCtl::ReadColumnConfig(const std::string& path, ColumnConfig& out) {
  out.userIndexes = ReadNumbers(path, "UserColumnIndexs");
  out.ids = ReadItems(path, "AllColumnIDs");
  out.aligns = ReadNumbers(path, "AllColumnAligns");
  // Remembered so that a later save picks the keys of the language read here.
  m_nLanguage = ui_setting_mgr.GetLanguageType();
  const bool english = m_nLanguage == 1;
  out.titles = english ? ReadItems(path, "AllColumnNamesEn") : std::vector<std::string>();
  // Titles and widths fall back to the general lists separately, so a file with English titles but
  // no English widths still works. Missing titles are the one thing that makes the read fail.
  if (out.titles.empty()) out.titles = ReadItems(path, "AllColumnNames");
  if (out.titles.empty()) return false;
  out.widths = english ? ReadNumbers(path, "AllColumnWidthsEn") : std::vector<int>();
  if (out.widths.empty()) out.widths = ReadNumbers(path, "AllColumnWidths");
  return true;
}

void CMulLanListCtl::SaveColumnConfig(const std::string& path) {
  if (path.empty() || !m_hWnd) return;
  ColumnConfig cfg;
  // Reads the file again so that entries of columns that are not shown are written back with their
  // old values.
  if (!ReadColumnConfig(path, cfg)) return;
  CHeaderCtrl* header = GetHeaderCtrl();
  const int columns = header ? header->GetItemCount() : 0;
  // Columns are matched to the file by position, so nothing is saved when the counts differ, for
  // instance after InitColumns skipped an index.
  if ((int)cfg.userIndexes.size() != columns) return;
  for (int i = 0; i < columns; ++i) {
    // Translates the shown position into the file's position: with user indexes 2, 0 the first
    // column on screen updates entry 2 of each list.
    const int k = cfg.userIndexes[(size_t)i];
    char caption[256] = {};
    LVCOLUMNA col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    col.pszText = caption;
    col.cchTextMax = sizeof caption;
    if (k < 0 || !GetColumn(i, &col)) continue;
    const size_t at = (size_t)k;
    if (at < cfg.titles.size()) cfg.titles[at] = caption;
    const ColumnInfo* info = GetColumnInfo(i);
    // A fixed-width column keeps the width from the file, not the one on screen.
    if (at < cfg.widths.size() && !(info && info->bFixedWidth)) cfg.widths[at] = col.cx;
    if (at < cfg.aligns.size()) cfg.aligns[at] = col.fmt & 0xF;
  }
  // Cuts the three written lists to the shortest length, ids included, so that they stay parallel.
  const size_t n = std::min({cfg.ids.size(), cfg.titles.size(), cfg.widths.size(), cfg.aligns.size()});
  cfg.titles.resize(n);
  cfg.widths.resize(n);
  cfg.aligns.resize(n);
  const bool english = m_nLanguage == 1;
  Write(path, english ? "AllColumnNamesEn" : "AllColumnNames", JoinItems(cfg.titles));
  Write(path, english ? "AllColumnWidthsEn" : "AllColumnWidths", JoinNumbers(cfg.widths));
  Write(path, "AllColumnAligns", JoinNumbers(cfg.aligns));
}

LRESULT CMulLanListCtl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    // the rows go first; the layout is saved while the columns and their records exist
    CTreeListCtrl::DeleteAllItems();
    SaveColumnConfig(m_strColumnFile);
  }
  return CPosiListCtl::WindowProc(message, wParam, lParam);
}

}  // namespace ZYNS

// ---- the theme's list look ------------------------------------------------------------------

namespace global_func {

namespace {
// Leaves out untouched when the theme lacks the colour, so callers use the value only on true.
bool ThemeColor(int id, COLORREF& out) {
  const ZYNS::CColorProperty* c = ZYNS::gdi_mgr.GetColorProperty(id);
  if (!c) return false;
  out = c->GetColor();
  return true;
}

// Gives null both for a missing image and for one of another class.
const ZYNS::CMoreBitImage* ThemeImage(int id) {
  const ZYNS::CImageProperty* p = ZYNS::gdi_mgr.GetImageProperty(id);
  return p ? dynamic_cast<const ZYNS::CMoreBitImage*>(p->GetImage()) : nullptr;
}
}  // namespace

// Resets item colours, text format and row height, then applies what the theme provides; a missing
// colour leaves the list's present setting in place.
void SetListCtrlStyle(ZYNS::CScrollListCtrl* list, int rowHeight) {
  if (!list || !::IsWindow(list->m_hWnd)) return;
  list->ClearItemColors();
  list->SetTextFormat(DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
  list->SetRowHeight(rowHeight);
  COLORREF c = 0;
  if (ThemeColor(23, c)) list->SetOddRowColor(c);
  if (ThemeColor(24, c)) list->SetEvenRowColor(c);
  if (ThemeColor(17, c)) list->SetTextColor(c);
  if (ThemeColor(22, c)) list->SetSelectColor(c);
  if (ThemeColor(19, c)) list->SetInactiveFocusColor(c);
  if (ThemeColor(18, c)) list->SetBkColor(c);
  if (ThemeColor(21, c)) list->SetGridLineColor(c);
  COLORREF front = 0, back = 0;
  // Scroll bar colours are set as a pair and so are the images below; if one half is missing,
  // neither is applied.
  if (ThemeColor(26, front) && ThemeColor(27, back)) list->SetScrollBarColors(front, back);
  const ZYNS::CMoreBitImage* vertical = ThemeImage(46);
  const ZYNS::CMoreBitImage* horizontal = ThemeImage(45);
  if (vertical && horizontal) list->SetScrollBarImages(*vertical, *horizontal);
  // The header shares the ids of the rows' text, background and grid line colours, so changing one
  // of these in the theme changes both.
  if (ThemeColor(17, c)) list->SetHeaderTextColor(c);
  if (ThemeColor(18, c)) list->SetHeaderBackColor(c);
  if (ThemeColor(21, c)) list->SetHeaderBorderColor(c);
}

}  // namespace global_func
