#include "ListControl.h"

#include <plat/afxwin.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "GDIMgr.h"
#include "ListDraw.h"
#include "GlobalMsg.h"
#include "ZYControlsApp.h"

namespace ZYNS {

using list_draw::FillSolid;
using list_draw::Line;

namespace {
const int kFormatLeft = DT_SINGLELINE | DT_VCENTER | DT_LEFT;      // 36
const int kFormatRight = DT_SINGLELINE | DT_VCENTER | DT_RIGHT;    // 38
const int kFormatCenter = DT_SINGLELINE | DT_VCENTER | DT_CENTER;  // 37
const COLORREF kSortMarkColor = 0xB17D56;
const int kHdnBeginTrackAlt = -312;

int FormatOfAlign(int fmt) {
  switch (fmt & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT: return kFormatRight;
    case LVCFMT_CENTER: return kFormatCenter;
    default: return kFormatLeft;
  }
}

void DeleteCObject(DWORD_PTR data) { delete reinterpret_cast<CObject*>(data); }
}  // namespace

// ---- header ---------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CListHeaderCtrl, CHeaderCtrl)

BEGIN_MESSAGE_MAP(CListHeaderCtrl, CHeaderCtrl)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDBLCLK()
ON_MESSAGE(HDM_LAYOUT, OnLayout)
END_MESSAGE_MAP()

void CListHeaderCtrl::SortMarkPoints(const RECT& item, bool ascending, POINT out[3]) {
  const int right = item.right - 5, top = item.top;
  const int h = item.bottom - item.top;
  const int big = h / 4 + 1, small = h / 4 - 2;
  const POINT apex{right - big, top + (h - 2 * small) / 2};
  out[0] = apex;
  out[1] = POINT{apex.x - big, apex.y + 2 * small};
  out[2] = POINT{apex.x + big, apex.y + 2 * small};
  if (!ascending) {  // mirrored vertically within its bounding box
    const int sum = apex.y + apex.y + 2 * small;
    for (int i = 0; i < 3; ++i) out[i].y = sum - out[i].y;
  }
}

BOOL CListHeaderCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CListHeaderCtrl::OnLButtonDblClk(UINT, CPoint) {}

LRESULT CListHeaderCtrl::OnLayout(WPARAM wParam, LPARAM lParam) {
  LRESULT r = DefWindowProc(HDM_LAYOUT, wParam, lParam);
  auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
  if (layout && layout->pwpos) {
    const int old = layout->pwpos->cy;
    layout->pwpos->cy = m_nHeight;
    if (layout->prc) layout->prc->top += m_nHeight - old;
  }
  return r;
}

void CListHeaderCtrl::OnPaint() {
  PAINTSTRUCT ps;
  HDC screen = ::BeginPaint(m_hWnd, &ps);
  CRect client;
  GetClientRect(&client);
  if (client.Width() > 0 && client.Height() > 0) {
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, client.Width(), client.Height());
    HGDIOBJ oldBmp = ::SelectObject(dc, bmp);
    FillSolid(dc, client, m_crBack);
    HFONT font = reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
    HBRUSH border = ::CreateSolidBrush(m_crBorder);
    for (int i = GetItemCount() - 1; i >= 0; --i) {
      CRect r;
      if (!GetItemRect(i, &r)) continue;
      ::FrameRect(dc, &r, border);
      FillSolid(dc, CRect(r.left, r.top, r.right - 1, r.bottom - 1), m_crBack);
      char text[256] = {};
      HDITEMA hi{};
      hi.mask = HDI_TEXT | HDI_FORMAT;
      hi.pszText = text;
      hi.cchTextMax = sizeof text;
      if (!GetItem(i, &hi)) continue;
      ::SetTextColor(dc, m_crText);
      ::SetBkMode(dc, TRANSPARENT);
      CRect tr(r.left + 5, r.top, r.right - 5, r.bottom);
      if (i == m_sort.nColumn) {
        tr.right = r.right - (r.Height() / 2 + 8);
        POINT pts[3];
        SortMarkPoints(r, m_sort.bAscending != 0, pts);
        HBRUSH mark = ::CreateSolidBrush(kSortMarkColor);
        HPEN pen = ::CreatePen(PS_SOLID, 1, kSortMarkColor);
        HGDIOBJ ob = ::SelectObject(dc, mark), op = ::SelectObject(dc, pen);
        ::Polygon(dc, pts, 3);
        ::SelectObject(dc, ob);
        ::SelectObject(dc, op);
        ::DeleteObject(mark);
        ::DeleteObject(pen);
      }
      ::DrawTextA(dc, text, -1, &tr, FormatOfAlign(hi.fmt));
    }
    ::DeleteObject(border);
    ::BitBlt(screen, 0, 0, client.Width(), client.Height(), dc, 0, 0, SRCCOPY);
    if (oldFont) ::SelectObject(dc, oldFont);
    ::SelectObject(dc, oldBmp);
    ::DeleteObject(bmp);
    ::DeleteDC(dc);
  }
  ::EndPaint(m_hWnd, &ps);
}

// ---- sorting --------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CSortListCtrl, CListCtrl)

CSortListCtrl::CSortListCtrl() = default;
CSortListCtrl::~CSortListCtrl() = default;

bool CSortListCtrl::OnColumnClick(int) { return true; }

void CSortListCtrl::RemapItems(const std::vector<int>&) {}

bool CSortListCtrl::IsNumberText(const char* text) {
  if (!text || !*text) return true;
  if (!isdigit((unsigned char)text[0]) && text[0] != '-') return false;
  for (const char* p = text + 1; *p; ++p)
    if (!isdigit((unsigned char)*p) && *p != ',' && *p != '-' && *p != '.') return false;
  return true;
}

double CSortListCtrl::NumberValue(const char* text) {
  if (!text) return 0;
  const bool negative = *text == '-';
  std::string digits;
  for (const char* p = negative ? text + 1 : text; *p; ++p)
    if (*p != ',' && *p != '-') digits += *p;
  const double v = strtod(digits.c_str(), nullptr);
  return negative ? -v : v;
}

int CSortListCtrl::CompareTexts(const char* a, const char* b, const SortInfo& sort) {
  if (sort.bNumeric) {
    const double x = NumberValue(a), y = NumberValue(b);
    const int r = x > y ? 1 : (x < y ? -1 : 0);
    return sort.bAscending ? r : -r;
  }
  return sort.bAscending ? _stricmp(a, b) : _stricmp(b, a);
}

int CALLBACK CSortListCtrl::CompareRows(LPARAM row1, LPARAM row2, LPARAM sortArg) {
  const auto* sort = reinterpret_cast<const SortInfo*>(sortArg);
  const std::vector<std::string>& texts = sort->pList->m_sortTexts;
  auto text = [&](LPARAM i) { return i >= 0 && (size_t)i < texts.size() ? texts[(size_t)i].c_str() : ""; };
  return CompareTexts(text(row1), text(row2), *sort);
}

int CSortListCtrl::SortColumn(int column, int direction) {
  CHeaderCtrl* header = GetHeaderCtrl();
  if (!header) return -2;
  const int items = header->GetItemCount();
  for (int i = 0; i < items; ++i) {
    if (i == column) continue;
    HDITEMA hi{};
    hi.mask = HDI_FORMAT | HDI_LPARAM;
    if (!header->GetItem(i, &hi)) continue;
    hi.fmt &= ~HDF_IMAGE;
    hi.lParam = -1;
    header->SetItem(i, &hi);
  }
  HDITEMA hi{};
  hi.mask = HDI_FORMAT | HDI_LPARAM;
  if (!header->GetItem(column, &hi)) return -2;
  if (direction == -1) direction = hi.lParam == 0 ? 1 : 0;
  hi.mask = HDI_LPARAM | HDI_IMAGE;
  hi.lParam = direction;
  hi.iImage = direction;
  header->SetItem(column, &hi);
  if (direction != 0 && direction != 1) return 0;
  m_sort = SortInfo{this, column, direction == 0 ? 1 : 0, 1};

  const int rows = GetItemCount();
  std::vector<DWORD_PTR> saved((size_t)rows);
  m_sortTexts.assign((size_t)rows, std::string());
  for (int r = 0; r < rows; ++r) {
    saved[(size_t)r] = CListCtrl::GetItemData(r);
    CListCtrl::SetItemData(r, (DWORD_PTR)r);
    m_sortTexts[(size_t)r] = (LPCSTR)GetItemText(r, column);
    if (!IsNumberText(m_sortTexts[(size_t)r].c_str())) m_sort.bNumeric = 0;
  }
  const bool helper = items == 1;
  if (helper) InsertColumn(1, "", LVCFMT_LEFT, 0);
  SortItems(&CSortListCtrl::CompareRows, reinterpret_cast<DWORD_PTR>(&m_sort));
  if (helper) DeleteColumn(1);
  std::vector<int> order;
  order.reserve((size_t)rows);
  for (int j = 0; j < rows; ++j) {
    const int old = (int)CListCtrl::GetItemData(j);
    CListCtrl::SetItemData(j, old >= 0 && old < rows ? saved[(size_t)old] : 0);
    order.push_back(old);
  }
  m_sortTexts.clear();
  RemapItems(order);
  return 1;
}

// ---- owner-drawn list -----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CListControl, CSortListCtrl)

BEGIN_MESSAGE_MAP(CListControl, CSortListCtrl)
ON_WM_MEASUREITEM_REFLECT()
ON_NOTIFY_REFLECT_EX(LVN_COLUMNCLICK, OnColumnClickReflect)
ON_NOTIFY_REFLECT(LVN_ITEMCHANGING, OnItemChanging)
ON_REGISTERED_MESSAGE(::update_style, OnUpdateStyle)
END_MESSAGE_MAP()

CListControl::CListControl() { ::InitializeCriticalSection(&m_csColors); }

CListControl::~CListControl() {
  FreePaintBuffer();
  FreeColumnRecords();
  ::DeleteCriticalSection(&m_csColors);
}

void CListControl::FormatCellText(int&, const CString&) {}

ColumnInfo* CListControl::NewColumnInfo() { return new ColumnInfo; }

void CListControl::DrawCellText(CDC* pDC, CRect rect, int column, int row) {
  CString text = CellText(row, column);
  int format = m_nTextFormat;
  FormatCellText(format, text);
  m_nTextFormat = format;
  ::DrawTextA(pDC->GetSafeHdc(), text, -1, &rect, (UINT)format);
}

void CListControl::RemapItems(const std::vector<int>& order) {
  std::map<int, int> moved;
  for (size_t j = 0; j < order.size(); ++j) moved[order[j]] = (int)j;
  std::unordered_map<int, std::vector<GridColor>> remapped;
  for (auto& [row, colors] : m_cellColors) {
    auto it = moved.find(row);
    const int to = it != moved.end() ? it->second : row;
    for (GridColor& c : colors) c.nRow = to;
    std::vector<GridColor>& dest = remapped[to];
    dest.insert(dest.end(), colors.begin(), colors.end());
  }
  m_cellColors.swap(remapped);
}

void CListControl::SetAutoDeleteItemData(bool on, RowDataDeleter deleter) {
  m_bDeleteRowData = on;
  if (deleter) m_pfnDeleter = deleter;
}

void CListControl::FreeRowData(DWORD_PTR data) const {
  if (!m_bDeleteRowData || !data) return;
  (m_pfnDeleter ? m_pfnDeleter : &DeleteCObject)(data);
}

BOOL CListControl::DeleteItem(int row) {
  if (!m_hWnd || row < 0 || row >= GetItemCount()) return FALSE;
  const DWORD_PTR data = CListCtrl::GetItemData(row);
  if (!CListCtrl::DeleteItem(row)) return FALSE;
  FreeRowData(data);
  return TRUE;
}

BOOL CListControl::DeleteAllItems() {
  if (m_hWnd) {
    // one deletion of every row (one layout), then the rows' data freed from the last to the first
    std::vector<DWORD_PTR> data;
    if (m_bDeleteRowData) {
      const int rows = GetItemCount();
      data.reserve((size_t)std::max(0, rows));
      for (int r = 0; r < rows; ++r) data.push_back(CListCtrl::GetItemData(r));
    }
    if (CListCtrl::DeleteAllItems())
      for (auto it = data.rbegin(); it != data.rend(); ++it) FreeRowData(*it);
  }
  ClearSortMark();
  return TRUE;
}

void CListControl::DeleteAllColumns() {
  DeleteAllItems();
  CHeaderCtrl* header = m_hWnd ? GetHeaderCtrl() : nullptr;
  const int n = header ? header->GetItemCount() : 0;
  for (int i = 0; i < n; ++i) DeleteColumn(0);
}

int CListControl::InsertItemWithData(int row, DWORD_PTR data) {
  if (!m_hWnd) return -1;
  const int r = InsertItem(row, "");
  if (r >= 0) CListCtrl::SetItemData(r, data);
  return r;
}

void CListControl::FreeColumnRecords() {
  for (ColumnInfo* c : m_columns) delete c;
  m_columns.clear();
  m_columnIds.clear();
}

void CListControl::SetColumnIDs(const std::vector<std::string>& ids) {
  FreeColumnRecords();
  for (size_t i = 0; i < ids.size(); ++i) {
    ColumnInfo* info = NewColumnInfo();
    info->nIndex = (int)i;
    info->bFixedWidth = false;
    m_columnIds[ids[i]] = info;
    m_columns.push_back(info);
  }
  ClearSortMark();
}

int CListControl::GetColumnIndex(const std::string& id) const {
  auto it = m_columnIds.find(id);
  return it == m_columnIds.end() ? -1 : it->second->nIndex;
}

std::string CListControl::GetColumnID(int column) const {
  for (const auto& [id, info] : m_columnIds)
    if (info->nIndex == column) return id;
  return std::string();
}

ColumnInfo* CListControl::GetColumnInfo(int column) const {
  for (ColumnInfo* c : m_columns)
    if (c->nIndex == column) return c;
  return nullptr;
}

bool CListControl::SetCellText(int row, int column, LPCSTR text) {
  if (!m_hWnd || column < 0) return false;
  CRect cell(LVIR_BOUNDS, column, 0, 0);
  // WM_SETREDRAW TRUE makes the window visible: only for a list already shown
  const bool alone = column > 0 && m_mergedColumns.empty() && IsWindowVisible() &&
                     ReadListView(LVM_GETSUBITEMRECT, (WPARAM)row, (LPARAM)(LPRECT)&cell);
  if (!alone) return SetItemText(row, column, text ? text : "") != FALSE;
  ReadListView(WM_SETREDRAW, FALSE, 0);  // the list view's setting invalidates the whole row
  const BOOL done = SetItemText(row, column, text ? text : "");
  ReadListView(WM_SETREDRAW, TRUE, 0);
  if (done) InvalidateRect(&cell, TRUE);
  return done != FALSE;
}

bool CListControl::SetItemTextByID(int row, const std::string& id, LPCSTR text) {
  const int column = GetColumnIndex(id);
  if (column < 0 || !m_hWnd) return false;
  return SetItemText(row, column, text ? text : "") != FALSE;
}

CString CListControl::GetItemTextByID(int row, const std::string& id) const {
  if (!m_hWnd) return CString();
  return CellText(row, GetColumnIndex(id));
}

LRESULT CListControl::ReadListView(UINT message, WPARAM wParam, LPARAM lParam) const {
  if (m_pfnSuper) return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

int CListControl::CellText(int row, int column, char* text, int size) const {
  if (!text || size < 1) return -1;
  text[0] = 0;
  if (!m_hWnd) return 0;
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = size;
  const int n = (int)ReadListView(LVM_GETITEMTEXTA, (WPARAM)row, (LPARAM)&item);
  return n < size - 1 ? n : -1;
}

CString CListControl::CellText(int row, int column) const {
  char text[256];
  if (CellText(row, column, text, (int)sizeof text) >= 0) return CString(text);
  return m_hWnd ? GetItemText(row, column) : CString();  // a longer text
}

void CListControl::SetItemColor(int row, int column, COLORREF text, COLORREF back) {
  std::vector<GridColor>& colors = m_cellColors[row];
  auto it = std::find_if(colors.begin(), colors.end(),
                         [&](const GridColor& c) { return c.nColumn == column || c.nColumn == -1; });
  if (it != colors.end()) {
    it->crText = text;
    it->crBack = back;
  } else {
    colors.push_back(GridColor{row, column, text, back});
  }
  if (!m_hWnd) return;
  CRect r;
  if (column < 0 ? GetItemRect(row, &r, LVIR_BOUNDS) : GetSubItemRect(row, column, LVIR_BOUNDS, r)) InvalidateRect(&r, FALSE);
}

void CListControl::SetItemColorByID(int row, const std::string& id, COLORREF text, COLORREF back) {
  SetItemColor(row, GetColumnIndex(id), text, back);
}

void CListControl::ClearItemColors() {
  ::EnterCriticalSection(&m_csColors);
  m_cellColors.clear();
  ::LeaveCriticalSection(&m_csColors);
}

bool CListControl::FindItemColor(int row, int column, GridColor& out) const {
  auto at = m_cellColors.find(row);
  if (at == m_cellColors.end()) return false;
  for (const GridColor& c : at->second)
    if (c.nColumn == column || c.nColumn == -1) {
      out = c;
      return true;
    }
  return false;
}

int CListControl::GetSelectedItemCount() const {
  if (!m_hWnd) return 0;
  int n = 0;
  for (POSITION pos = GetFirstSelectedItemPosition(); pos;) {
    GetNextSelectedItem(pos);
    ++n;
  }
  return n;
}

void CListControl::SetRowHeight(int height) {
  m_nRowHeight = height;
  if (!m_hWnd) return;
  CRect w;
  GetWindowRect(&w);
  WINDOWPOS wp{};
  wp.hwnd = m_hWnd;
  wp.cx = w.Width();
  wp.cy = w.Height();
  wp.flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
  SendMessage(WM_WINDOWPOSCHANGED, 0, (LPARAM)&wp);
}

int CListControl::GetColumnFormat(int column) const {
  LVCOLUMNA col{};
  col.mask = LVCF_FMT;
  if (!m_hWnd || !ReadListView(LVM_GETCOLUMNA, (WPARAM)column, (LPARAM)&col)) return kFormatLeft;
  return FormatOfAlign(col.fmt);
}

void CListControl::SetOddRowColor(COLORREF c) {
  m_crOddRow = c;
  if (m_hWnd) Invalidate(FALSE);
}

void CListControl::SetEvenRowColor(COLORREF c) {
  m_crEvenRow = c;
  if (m_hWnd) Invalidate(FALSE);
}

void CListControl::SetSelectColor(COLORREF c) {
  m_crSelect = c;
  if (m_hWnd) Invalidate(FALSE);
}

void CListControl::SetGridLineColor(COLORREF c) {
  m_crGridLine = c;
  if (m_hWnd) SendMessage(WM_NCPAINT, 1, 0);
}

// ---- attaching and skinning -----------------------------------------------------------------

void CListControl::ApplyStyleFix() {
  const DWORD style = (DWORD)::GetWindowLongA(m_hWnd, GWL_STYLE);
  const DWORD fixed = ((style & ~(DWORD)LVS_TYPEMASK) | LVS_REPORT | LVS_OWNERDRAWFIXED) & ~(DWORD)LVS_NOCOLUMNHEADER;
  if (fixed != style) ::SetWindowLongA(m_hWnd, GWL_STYLE, (LONG)fixed);
}

void CListControl::SubclassHeader() {
  if (m_bHeaderSubclassed || !m_hWnd) return;
  HWND header = (HWND)::SendMessageA(m_hWnd, LVM_GETHEADER, 0, 0);
  if (!header || !m_header.SubclassWindow(header)) return;
  m_bHeaderSubclassed = true;
  m_header.m_sort = m_sort;
}

void CListControl::PreSubclassWindow() {
  CSortListCtrl::PreSubclassWindow();
  ApplyStyleFix();
  SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  SubclassHeader();
}

int CListControl::OnCreate(LPCREATESTRUCT) {
  ApplyStyleFix();
  SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
  SubclassHeader();
  return 0;
}

void CListControl::ApplyBorderColors() {
  if (const CColorProperty* c = gdi_mgr.GetColorProperty(18)) SetBackColor(c->GetColor());
  if (const CColorProperty* c = gdi_mgr.GetColorProperty(19)) SetBorderColor(c->GetColor());
  if (const CColorProperty* c = gdi_mgr.GetColorProperty(20)) SetHighColor(c->GetColor());
  if (const CColorProperty* c = gdi_mgr.GetColorProperty(8)) SetDisableColor(c->GetColor());
}

void CListControl::InitCtrl(HWND ctrl) {
  if (!::IsWindow(ctrl)) return;
  CSortListCtrl::InitCtrl(ctrl);
  if (!m_bSubscribed) {
    clibc_mgr.Subscribe(::update_style, ctrl);
    m_bSubscribed = true;
  }
  ApplyBorderColors();
  ::InvalidateRect(ctrl, nullptr, FALSE);
}

LRESULT CListControl::OnUpdateStyle(WPARAM, LPARAM) {
  ApplyBorderColors();
  Invalidate(FALSE);
  return 1;
}

// ---- messages -------------------------------------------------------------------------------

namespace {
// List view messages that leave the items' texts, rows and columns as they are.
bool KeepsContent(UINT message) {
  if (message < LVM_FIRST || message >= LVM_FIRST + 0x100) return true;
  switch (message) {
    case LVM_GETBKCOLOR: case LVM_SETBKCOLOR: case LVM_GETIMAGELIST: case LVM_GETITEMCOUNT:
    case LVM_GETITEMA: case LVM_GETCALLBACKMASK: case LVM_GETNEXTITEM: case LVM_FINDITEMA:
    case LVM_GETITEMRECT: case LVM_GETITEMPOSITION: case LVM_GETSTRINGWIDTHA: case LVM_HITTEST:
    case LVM_ENSUREVISIBLE: case LVM_SCROLL: case LVM_REDRAWITEMS: case LVM_GETEDITCONTROL:
    case LVM_GETCOLUMNA: case LVM_GETCOLUMNWIDTH: case LVM_SETCOLUMNWIDTH: case LVM_GETHEADER:
    case LVM_GETVIEWRECT: case LVM_GETTEXTCOLOR: case LVM_SETTEXTCOLOR: case LVM_GETTEXTBKCOLOR:
    case LVM_SETTEXTBKCOLOR: case LVM_GETTOPINDEX: case LVM_GETCOUNTPERPAGE: case LVM_GETORIGIN:
    case LVM_UPDATE: case LVM_SETITEMSTATE: case LVM_GETITEMSTATE: case LVM_GETITEMTEXTA:
    case LVM_GETSELECTEDCOUNT: case LVM_GETITEMSPACING: case LVM_GETEXTENDEDLISTVIEWSTYLE:
    case LVM_GETSUBITEMRECT: case LVM_SUBITEMHITTEST: case LVM_GETCOLUMNORDERARRAY:
    case LVM_SETHOTITEM: case LVM_GETHOTITEM: case LVM_GETSELECTIONMARK: case LVM_SETSELECTIONMARK:
      return true;
    default: return false;
  }
}
}  // namespace

LRESULT CListControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!KeepsContent(message) || message == WM_CREATE || message == WM_DESTROY) ++m_contentStamp;
  switch (message) {
    case WM_CREATE: {
      LRESULT r = DefWindowProc(message, wParam, lParam);
      if (r != -1) OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
      return r;
    }
    case WM_ERASEBKGND: return OnEraseBkgnd(nullptr);
    case WM_NCPAINT: OnNcPaint(); return 0;
    case WM_PAINT: OnPaint(); return 0;
    case WM_SETFONT: {
      LRESULT r = DefWindowProc(message, wParam, lParam);
      SetRowHeight(m_nRowHeight);
      if (m_header.m_hWnd) m_header.SendMessage(WM_SETFONT, wParam, lParam);
      return r;
    }
    case WM_MOUSEWHEEL: return WheelScrolls() ? DefWindowProc(message, wParam, lParam) : 0;
    case WM_KEYDOWN:
      if (HandleKeyNotify((UINT)wParam)) return 0;
      return DefWindowProc(message, wParam, lParam);
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_NCDESTROY: m_bHeaderSubclassed = false; return CSortListCtrl::WindowProc(message, wParam, lParam);
    default: return CSortListCtrl::WindowProc(message, wParam, lParam);
  }
}

BOOL CListControl::OnEraseBkgnd(CDC*) { return TRUE; }

void CListControl::OnNcPaint() {
  DefWindowProc(WM_NCPAINT, 1, 0);
  CWnd* parent = GetParent();
  if (!parent) return;
  CRect r;
  GetWindowRect(&r);
  parent->ScreenToClient(&r);
  HDC dc = ::GetDC(parent->m_hWnd);
  HPEN pen = ::CreatePen(PS_SOLID, 1, m_crGridLine);
  HGDIOBJ op = ::SelectObject(dc, pen), ob = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  ::Rectangle(dc, r.left, r.top, r.right + 1, r.bottom + 1);
  ::SelectObject(dc, op);
  ::SelectObject(dc, ob);
  ::DeleteObject(pen);
  ::ReleaseDC(parent->m_hWnd, dc);
}

void CListControl::OnPaint() { DoubleBufferedPaint(); }

void CListControl::DoubleBufferedPaint() {
  PAINTSTRUCT ps;
  HDC screen = ::BeginPaint(m_hWnd, &ps);
  CRect client;
  GetClientRect(&client);
  // only what is to be painted: the rows under the invalid part of the client, below the header
  int top = 0;
  if (m_header.m_hWnd && m_header.IsWindowVisible()) {
    CRect hr;
    m_header.GetWindowRect(&hr);
    top = hr.Height();
  }
  CRect area(ps.rcPaint);
  if (area.IsRectEmpty()) area = client;
  area.IntersectRect(&area, CRect(0, top, client.right, client.bottom));
  if (client.Width() > 0 && client.Height() > 0 && !area.IsRectEmpty()) {
    HDC mem = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(mem, PaintBuffer(screen, client.Width(), client.Height()));
    ::IntersectClipRect(mem, area.left, area.top, area.right, area.bottom);
    FillSolid(mem, area, GetBkColor());
    DefWindowProc(WM_PAINT, (WPARAM)mem, 0);
    ::BitBlt(screen, area.left, area.top, area.Width(), area.Height(), mem, area.left, area.top, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
  }
  ::EndPaint(m_hWnd, &ps);
  // the header paints itself again when the paint reached its strip (a whole-list repaint),
  // not for rows below it
  if (m_header.m_hWnd && CRect(ps.rcPaint).top < top) m_header.Invalidate(FALSE);
}

HBITMAP CListControl::PaintBuffer(HDC screen, int width, int height) {
  if (m_hPaintBmp && m_paintSize == CSize(width, height)) return m_hPaintBmp;
  FreePaintBuffer();
  m_hPaintBmp = ::CreateCompatibleBitmap(screen, width, height);
  m_paintSize = CSize(width, height);
  return m_hPaintBmp;
}

void CListControl::FreePaintBuffer() {
  if (m_hPaintBmp) ::DeleteObject(m_hPaintBmp);
  m_hPaintBmp = nullptr;
  m_paintSize = CSize(0, 0);
}

void CListControl::OnDestroy() {
  FreePaintBuffer();
  FreeColumnRecords();
  CListControl::DeleteAllItems();
  if (m_bSubscribed) {
    clibc_mgr.Unsubscribe(::update_style, m_hWnd);
    m_bSubscribed = false;
  }
  DefWindowProc(WM_DESTROY, 0, 0);
}

bool CListControl::WheelScrolls() const {
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE};
  if (!::GetScrollInfo(m_hWnd, SB_VERT, &si)) return false;
  return (long long)si.nMax - si.nMin + 1 > (long long)si.nPage;
}

void CListControl::MeasureItem(LPMEASUREITEMSTRUCT mis) {
  if (mis) mis->itemHeight = (UINT)m_nRowHeight;
}

bool CListControl::HandleColumnClick(int column) {
  if (!OnColumnClick(column)) return false;
  if (m_bSortEnabled) SortColumn(column, -1);
  return true;
}

BOOL CListControl::OnColumnClickReflect(NMHDR* nm, LRESULT* result) {
  const auto* lv = reinterpret_cast<NMLISTVIEW*>(nm);
  const bool handled = HandleColumnClick(lv->iSubItem);
  m_header.m_sort = m_sort;
  if (m_header.m_hWnd) m_header.Invalidate(FALSE);
  if (result) *result = 0;
  return handled ? TRUE : FALSE;
}

void CListControl::OnItemChanging(NMHDR*, LRESULT* result) {
  if (result) *result = FALSE;
}

void CListControl::NotifyParent(UINT code, int item) {
  CWnd* parent = GetParent();
  if (!parent) return;
  NMITEMACTIVATE nm{};
  nm.hdr.hwndFrom = m_hWnd;
  nm.hdr.idFrom = (UINT_PTR)GetDlgCtrlID();
  nm.hdr.code = code;
  nm.iItem = item;
  nm.iSubItem = 0;
  parent->SendMessage(WM_NOTIFY, nm.hdr.idFrom, (LPARAM)&nm);
}

bool CListControl::HandleKeyNotify(UINT key) {
  const int rows = GetItemCount();
  auto valid = [rows](int i) { return i >= 0 && i < rows; };
  if (m_bEnterNotify && key == VK_RETURN) {
    const int mark = GetSelectionMark();
    if (!valid(mark)) return false;
    NotifyParent(NM_DBLCLK, mark);
    return true;
  }
  if (m_bArrowNotify && (key == VK_UP || key == VK_DOWN)) {
    const int item = GetSelectionMark() + (key == VK_UP ? -1 : 1);
    if (valid(item)) NotifyParent(NM_CLICK, item);
  }
  return false;
}

BOOL CListControl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (hdr && m_header.m_hWnd && hdr->hwndFrom == m_header.m_hWnd) {
    const int code = (int)hdr->code;
    if (code == (int)HDN_BEGINTRACKA || code == (int)HDN_BEGINTRACKW || code == kHdnBeginTrackAlt) {
      const ColumnInfo* info = GetColumnInfo(reinterpret_cast<NMHEADERA*>(lParam)->iItem);
      if (info && info->bFixedWidth) {
        ::SetCursor(::LoadCursorA(nullptr, IDC_CROSS));
        if (pResult) *pResult = TRUE;
        return TRUE;
      }
    }
  }
  return CSortListCtrl::OnNotify(wParam, lParam, pResult);
}

// ---- row drawing ----------------------------------------------------------------------------

COLORREF CListControl::InactiveColor() const {
  return m_bInactiveFocus ? (COLORREF)((DWORD)m_crSelect - 100) : m_crInactiveFocus;
}

COLORREF CListControl::RowBackColor(int row) const {
  COLORREF back = row % 2 ? m_crOddRow : m_crEvenRow;
  const UINT state = (UINT)ReadListView(LVM_GETITEMSTATE, (WPARAM)row, LVIS_FOCUSED | LVIS_SELECTED);
  if (state & LVIS_FOCUSED) back = ::GetFocus() == m_hWnd ? m_crSelect : InactiveColor();
  if (state & LVIS_SELECTED) back = m_crSelect;
  return back;
}

COLORREF CListControl::RowTextColor(int row) const {
  if (row >= 0 && (size_t)row < m_rowTextColors.size()) return m_rowTextColors[(size_t)row];
  return GetTextColor();
}

bool CListControl::CellRect(int row, int column, const CRect& rowRect, CRect& out) const {
  CRect r;
  r.top = column;
  r.left = LVIR_LABEL;
  if (!ReadListView(LVM_GETSUBITEMRECT, (WPARAM)row, (LPARAM)(LPRECT)&r)) return false;
  if (column == 0) r.left = rowRect.left;
  out = CRect(r.left, rowRect.top, r.right, rowRect.bottom);
  return true;
}

void CListControl::DrawCell(CDC* dc, int row, int column, CRect cell, COLORREF rowText) {
  cell.DeflateRect(5, 0);
  GridColor gc;
  ::SetTextColor(dc->GetSafeHdc(), FindItemColor(row, column, gc) ? gc.crText : rowText);
  ::SetBkMode(dc->GetSafeHdc(), TRANSPARENT);
  m_nTextFormat = GetColumnFormat(column);
  DrawCellText(dc, cell, column, row);
}

void CListControl::DrawItem(LPDRAWITEMSTRUCT dis) {
  if (!dis || (int)dis->itemID < 0) return;
  const int row = (int)dis->itemID;
  CRect rc(dis->rcItem);
  CDC* dc = CDC::FromHandle(dis->hDC);
  if (!m_mergedColumns.empty()) {
    DrawPairedRows(dc, row, rc);
    return;
  }
  const COLORREF back = RowBackColor(row);
  FillSolid(dis->hDC, rc, back);
  DrawPlainRow(dc, row, rc, back);
}

void CListControl::DrawPlainRow(CDC* dc, int row, const CRect& rc, COLORREF back) {
  HDC hdc = dc->GetSafeHdc();
  CRect client;
  GetClientRect(&client);
  HGDIOBJ oldFont = ::SelectObject(hdc, (HFONT)ReadListView(WM_GETFONT, 0, 0));
  const COLORREF text = RowTextColor(row);
  CRect box;  // the part of the row the paint can change: cells outside it are left out
  const bool clipped = ::GetClipBox(hdc, &box) != ERROR;
  CHeaderCtrl* header = GetHeaderCtrl();
  for (int c = (header ? header->GetItemCount() : 0) - 1; c >= 0; --c) {
    CRect cell, shown;
    if (!CellRect(row, c, rc, cell) || cell.right <= client.left || cell.left >= client.right) continue;
    if (clipped && !shown.IntersectRect(&cell, &box)) continue;
    FillSolid(hdc, cell, back);
    DrawCell(dc, row, c, cell, text);
  }
  HPEN pen = ::CreatePen(PS_SOLID, 1, m_crGridLine);
  HGDIOBJ op = ::SelectObject(hdc, pen);
  Line(hdc, rc.left, rc.bottom - 1, std::max(rc.right, client.right), rc.bottom - 1);
  ::SelectObject(hdc, op);
  ::DeleteObject(pen);
  if (oldFont) ::SelectObject(hdc, oldFont);
}

// Both rows of a pair are drawn whichever of them the list asks for, so the pair looks the
// same when only one of its rows is in view.
void CListControl::DrawPairedRows(CDC* dc, int row, const CRect& rc) {
  HDC hdc = dc->GetSafeHdc();
  const int first = row - row % 2, h = rc.Height();
  const CRect pair(rc.left, rc.top - (row - first) * h, rc.right, rc.top - (row - first) * h + 2 * h);
  const int rows = GetItemCount();
  auto selFocus = [&](int r) {
    return r < rows && (GetItemState(r, LVIS_SELECTED | LVIS_FOCUSED) & (LVIS_SELECTED | LVIS_FOCUSED)) ==
                           (LVIS_SELECTED | LVIS_FOCUSED);
  };
  COLORREF back = (first / 2) % 2 ? m_crOddRow : m_crEvenRow;
  if (selFocus(first) || selFocus(first + 1)) back = m_crSelect;
  CRect client;
  GetClientRect(&client);
  HGDIOBJ oldFont = ::SelectObject(hdc, (HFONT)ReadListView(WM_GETFONT, 0, 0));
  HPEN pen = ::CreatePen(PS_SOLID, 1, m_crGridLine);
  HGDIOBJ op = ::SelectObject(hdc, pen);
  CHeaderCtrl* header = GetHeaderCtrl();
  for (int c = (header ? header->GetItemCount() : 0) - 1; c >= 0; --c) {
    CRect cell;
    if (!CellRect(first, c, pair, cell) || cell.right <= client.left || cell.left >= client.right) continue;
    cell.bottom = pair.bottom;
    FillSolid(hdc, cell, back);
    Line(hdc, cell.left, cell.bottom - 1, cell.right, cell.bottom - 1);
    Line(hdc, cell.right - 1, cell.top, cell.right - 1, cell.bottom);
    const bool merged = m_mergedColumns.count(GetColumnID(c)) != 0;
    if (merged) {
      const int textRow = GetItemText(first, c).IsEmpty() && first + 1 < rows ? first + 1 : first;
      DrawCell(dc, textRow, c, cell, RowTextColor(textRow));
      continue;
    }
    Line(hdc, cell.left, cell.top + h - 1, cell.right, cell.top + h - 1);
    for (int r = first; r < first + 2 && r < rows; ++r) {
      CRect half(cell.left, cell.top + (r - first) * h, cell.right, cell.top + (r - first + 1) * h);
      DrawCell(dc, r, c, half, RowTextColor(r));
    }
  }
  ::SelectObject(hdc, op);
  ::DeleteObject(pen);
  if (oldFont) ::SelectObject(hdc, oldFont);
}

}  // namespace ZYNS
