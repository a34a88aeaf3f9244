/*
 * Measures and paints the rows of a popup menu: text items, separators and the two scroll arrows,
 * plus the image strip that items draw from. Rows hold little styling of their own; they read
 * colours, brushes, font and column widths from the menu in m_pMenu at each call, so a change to
 * the menu's look shows at the next paint. Without a menu, sizes are 0 and drawing does nothing.
 * Item state changes go through one flag setter, which asks the menu to refresh.
 */
#include "MenuItem.h"

#include <cstring>

#include "DrawFunc.h"
#include "ImageLoad.h"
#include "MenuEx.h"

namespace ZYNS {

namespace {

// The image column (left) and arrow column (right) of an item rectangle.
CRect ImageColumn(const CRect& r, CMenuEx* menu) { return CRect(r.left, r.top, r.left + menu->GetImageWidth(), r.bottom); }

}  // namespace

// ---- CMenuItem ---------------------------------------------------------------------------------
CMenuItem* CMenuItem::New(const char* text, unsigned long id, int image) { return new CMenuItem(text, id, image); }

CMenuItem::CMenuItem(const char* text, unsigned long id, int image) : m_nImage(image), m_nID(id) { SetText(text); }

// Null text becomes an empty string. The hot key is parsed from the same text, whose suffix is
// kept, so DrawTextA underlines the letter after the ampersand.
void CMenuItem::SetText(const char* text) {
  m_strText = text ? text : "";
  SetHotKey(m_strText.c_str());
}

BOOL CMenuItem::SetHotKey(const char* text) {
  // Only a suffix of the form (&X) counts. For "Open(&o)", n is 8, the letter is text[6], and 'o'
  // (111) is stored as 'O' (79).
  size_t n = text ? std::strlen(text) : 0;
  if (n < 4 || text[n - 4] != '(' || text[n - 3] != '&' || text[n - 1] != ')') return FALSE;
  char x = text[n - 2];
  if (IsHotKeyValid(x)) {
    m_cHotKey = (x >= 'a' && x <= 'z') ? (char)(x - 32) : x;
    return TRUE;
  }
  m_cHotKey = ' ';
  return FALSE;
}

BOOL CMenuItem::IsHotKeyValid(char key) { return (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z'); }

BOOL CMenuItem::IsHotKeyEqual(char key) const {
  // Stored keys are upper case, so a lower-case key is folded first: 'o' becomes 'O'.
  if (key > 'Z') key = (char)(key - 32);
  return key == m_cHotKey;
}

void CMenuItem::SetChildMenu(CMenuEx* menu) {
  m_pChildMenu = menu;
  if (menu) menu->SetParentMenuItem(this);
}

void CMenuItem::SetFlag(int bit, int on) {
  int flags = on ? (m_nFlags | bit) : (m_nFlags & ~bit);
  // An unchanged flag word skips the refresh, so setting the same state repeatedly costs no
  // repaint.
  if (flags == m_nFlags) return;
  m_nFlags = flags;
  if (m_pMenu) m_pMenu->Refresh();
}

void CMenuItem::SetOk(int ok) { SetFlag(em_flag_ok, ok); }
void CMenuItem::Disable(int disable) { SetFlag(em_flag_disable, disable); }

// Gives the width this item needs, whereas GetWidth returns the menu's shared width. With the
// default columns, 100 pixels of text need 100 + 5 + 25 + 20 = 150.
int CMenuItem::CalcWidth() {
  if (!m_pMenu) return 0;
  SIZE size{0, 0};
  HDC dc = ::GetDC(nullptr);
  GetTextSizeEx(m_strText.c_str(), m_pMenu->GetFont(), dc, size, 0);
  ::ReleaseDC(nullptr, dc);
  return size.cx + m_pMenu->GetTextOffset() + m_pMenu->GetImageWidth() + m_pMenu->GetArrowWidth();
}

int CMenuItem::GetWidth() { return m_pMenu ? m_pMenu->GetItemWidth() : 0; }
int CMenuItem::GetHeight() { return m_pMenu ? m_pMenu->GetItemHeight() : 0; }

void CMenuItem::Draw(HDC dc, CRect r) {
  CMenuEx* menu = m_pMenu;
  if (!menu) return;
  CRect image = ImageColumn(r, menu);
  CRect arrow(r.right - menu->GetArrowWidth(), r.top, r.right, r.bottom);
  // With default widths, a row from 0 to 150 has images in 0-25, text in 30-130 and the arrow in
  // 130-150.
  CRect text(image.right + menu->GetTextOffset(), r.top, arrow.left, r.bottom);
  int saved = ::SaveDC(dc);
  // A selected row is filled across its full width; only unselected rows get a separate image
  // column.
  if (menu->GetSelItem() == this) {
    ::SetTextColor(dc, menu->GetSelTextColor());
    ::FillRect(dc, &r, menu->GetSelItemBackColor());
  } else {
    ::SetTextColor(dc, menu->GetTextColor());
    ::FillRect(dc, &r, menu->GetItemBackColor());
    ::FillRect(dc, &image, menu->GetImageBackColor());
  }
  // Must follow the selection branch, so that the disabled colour replaces either text colour.
  if (IsDisable()) ::SetTextColor(dc, menu->GetDisableTextColor());

  BOOL disabled = IsDisable();
  HBITMAP bmp = menu->GetImage(disabled ? CMenuImage::em_image_gray : CMenuImage::em_image_normal);
  // The ok flag shows cell 0 in place of the item's own image; -1 means no image, and an index
  // outside the strip also draws none.
  int index = IsOk() ? 0 : m_nImage;
  CRect cell;
  if (bmp && index != -1 && menu->GetImageRect(index, cell)) {
    int x = image.left + (image.Width() - cell.Width()) / 2;
    int y = image.top + (image.Height() - cell.Height()) / 2;
    AlphaBlendEx(dc, x, y, cell.Width(), cell.Height(), &bmp, cell.left, cell.top, cell.Width(), cell.Height(),
                 disabled ? 50 : 255);
  }
  ::SetBkMode(dc, TRANSPARENT);
  ::SelectObject(dc, menu->GetFont());
  ::DrawTextA(dc, m_strText.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  if (m_pChildMenu) DrawRightArrow(dc, menu->GetArrowColor(), arrow, 0.4f, 0);
  ::RestoreDC(dc, saved);
}

// ---- CSeparateItem -----------------------------------------------------------------------------
int CSeparateItem::GetWidth() { return m_pMenu ? m_pMenu->GetItemWidth() : 0; }
int CSeparateItem::GetHeight() { return m_pMenu ? m_pMenu->GetSeparateHeight() : 0; }

void CSeparateItem::Draw(HDC dc, CRect r) {
  CMenuEx* menu = m_pMenu;
  if (!menu) return;
  int saved = ::SaveDC(dc);
  CRect image = ImageColumn(r, menu);
  ::FillRect(dc, &r, menu->GetItemBackColor());
  ::FillRect(dc, &image, menu->GetImageBackColor());
  // The line starts after the image column, which stays unbroken, at half height: 2 pixels down in
  // a 4-pixel row.
  POINT from{image.right, r.top + r.Height() / 2};
  POINT to{r.right, from.y};
  DrawLine(dc, &from, &to, menu->GetSeparateColor());
  ::RestoreDC(dc, saved);
}

// ---- CMenuScrollArrow --------------------------------------------------------------------------
int CMenuScrollArrow::GetHeight() { return m_pMenu ? m_pMenu->GetScrollArrowHeight() : 0; }

void CMenuScrollArrow::Draw(HDC dc, CRect r) {
  CMenuEx* menu = m_pMenu;
  if (!menu) return;
  ::FillRect(dc, &r, menu->GetSelItemBackColor());
  // Only the disabled state creates a brush, deleted below; the arrow brush belongs to the menu
  // and must survive.
  HBRUSH temp = m_bDisable ? ::CreateSolidBrush(menu->GetDisableTextColor()) : nullptr;
  HBRUSH brush = temp ? temp : menu->GetArrowColor();
  int side = r.Height();
  // Centres a square as wide as the row is high: a 150 by 15 row gives 67 to 82.
  int left = r.left + (r.Width() - side) / 2;
  CRect square(left, r.top, left + side, r.bottom);
  if (m_nDirection == 0)
    DrawUpArrow(dc, brush, square, 0.4f, m_bPressed);
  else
    DrawDownArrow(dc, brush, square, 0.4f, m_bPressed);
  if (temp) ::DeleteObject(temp);
}

// ---- CMenuImage --------------------------------------------------------------------------------
CMenuImage::~CMenuImage() {
  // Only the grey copy is deleted here; m_hBitmap comes from the image passed to SetImage and is
  // left alone.
  if (m_hGrayBmp) ::DeleteObject(m_hGrayBmp);
}

void CMenuImage::SetImage(const CBitImage& image) {
  m_hBitmap = (HBITMAP)image;
  m_nStatCount = image.GetStatCount();
  m_nType = image.GetType();
  SIZE size = image.GetImageSize();
  m_nWidth = size.cx;
  m_nHeight = size.cy;
  // The old grey copy is released before its handle is overwritten, or it would leak. A null
  // bitmap leaves no grey copy either, so items draw without images.
  if (m_hGrayBmp) ::DeleteObject(m_hGrayBmp);
  m_hGrayBmp = m_hBitmap ? LoadResImagePianSe(m_hBitmap, &GrayRGB) : nullptr;
}

HBITMAP CMenuImage::GetBmp(int stat) const {
  if (stat == em_image_normal) return m_hBitmap;
  if (stat == em_image_gray) return m_hGrayBmp;
  return nullptr;
}

BOOL CMenuImage::GetImageRect(int index, CRect& out) const {
  if (index < 0 || index >= m_nStatCount) return FALSE;
  return GetRect(index, out) ? TRUE : FALSE;
}

}  // namespace ZYNS
