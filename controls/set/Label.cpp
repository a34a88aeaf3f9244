/*
 * Lays out, draws and drives a strip of tabs along one side of some content, with text and image
 * variants. Pages and the two scroll arrows sit in m_pages and m_arrows; CLabel::RecalcRect gives
 * them their places, either by shrinking long tabs to fit or by shifting them by m_nScrollOffset
 * between the arrows. DoMouseMessage turns mouse input into hover, scrolling and selection.
 * SendTabNotifyMessage reports hover and selection to a window or sink, which can refuse a
 * selection or a deletion. Init fills a strip from a gdi_mgr record, whose items the pages point
 * back to.
 */
#include "Label.h"

#include <algorithm>

#include "DrawFunc.h"
#include "GDIMgr.h"
#include "scribex.h"

namespace ZYNS {

UINT CLabel::sm_uMsgTabNotifyMessage = ::RegisterWindowMessageA("CLabel::sm_uMsgTabNotifyMessage");

namespace {

// A missing colour falls back to black unless the caller names another.
COLORREF ColourOf(const CColorProperty* c, COLORREF def = RGB(0, 0, 0)) { return c ? c->GetColor() : def; }

const CColorProperty* GdiColour(int id) { return gdi_mgr.GetColorProperty(id); }

void Line(CDC* pDC, int x0, int y0, int x1, int y1, COLORREF c) {
  POINT a{x0, y0}, b{x1, y1};
  DrawLine(pDC->GetSafeHdc(), &a, &b, c);
}

// Extent and ends of a rectangle along the strip.
int Start(const CRect& r, BOOL horz) { return horz ? r.left : r.top; }
int End(const CRect& r, BOOL horz) { return horz ? r.right : r.bottom; }
int Along(const CRect& r, BOOL horz) { return horz ? r.Width() : r.Height(); }

}  // namespace

// ---- CTabStates --------------------------------------------------------------------------------
int CTabStates::SetLow(UINT v) {
  // Swaps the low four bits and keeps the flags above them: 0x12 with v 1 becomes 0x11. v has to
  // stay below 16. The result is 1 for a change and 0 for none, as in SetFlag.
  const UINT next = (m_uState & ~0xFu) | v;
  if (next == m_uState) return 0;
  m_uState = next;
  return 1;
}

int CTabStates::SetFlag(UINT bit, BOOL on) {
  const UINT next = on ? (m_uState | bit) : (m_uState & ~bit);
  if (next == m_uState) return 0;
  m_uState = next;
  return 1;
}

// ---- CTabPage ----------------------------------------------------------------------------------
CTabPage::CTabPage(CLabel* strip, const char* caption, DWORD_PTR data) : m_strText(caption ? caption : ""), m_pLabel(strip) {
  SetData(data);
}

void CTabPage::SetData(DWORD_PTR data) {
  m_dwData = data;
  // New data puts the page back to normal and reports it. The constructor comes through here too,
  // so the receiver can hear of a page before it is in the strip.
  SetSel(FALSE, TRUE);
}

void CTabPage::SetSel(BOOL sel, BOOL notify) {
  if (sel)
    Down();
  else
    Normal();
  // The receiver's answer is not looked at here; a refusal has to come earlier, at code 9 in
  // CLabel::SetSelPage.
  if (notify) Notify(6, sel ? 1 : 0);
}

void CTabPage::Notify(int code, int param) {
  if (!m_pLabel) return;
  LABEL_MSG msg;
  msg.code = code;
  msg.element = this;
  msg.param = param;
  m_pLabel->SendTabNotifyMessage(&msg);
}

// Sets the size alone, as the rectangle lies at the origin until CLabel::RecalcRect moves it.
// Length 80 with page height 24 gives 80 by 24 on a horizontal strip and 24 by 80 on a vertical
// one; without a strip the height is 20.
void CTabPage::SetLengthRect(int length) {
  const int h = m_pLabel ? m_pLabel->GetPageHeight() : 20;
  if (m_pLabel && m_pLabel->IsVert())
    m_rect.SetRect(0, 0, h, length);
  else
    m_rect.SetRect(0, 0, length, h);
}

void CTabPage::RecalcRect() {
  SIZE sz{0, 0};
  const CFontProperty* font = gdi_mgr.GetFontProperty(14);
  GetTextSize(m_strText.GetString(), font ? font->GetFont() : nullptr, nullptr, sz);
  // The two margins of 5 match those DrawCaption cuts off; a caption 40 wide gives 40 + 10 + 2 =
  // 52.
  SetLengthRect(sz.cx + 2 * 5 + 2);
  // The natural size is kept apart from m_rect, because the stretch layout shortens m_rect and
  // must start from the full length each time.
  m_rcTmp = m_rect;
}

void CTabPage::MouseHover() {
  // A selected page keeps its look under the mouse and sends nothing.
  if (IsDown() || !m_pLabel) return;
  Activate();
  m_pLabel->Refresh();
  Notify(11, 0);
}

void CTabPage::MouseLeave() {
  // A page clicked while hovered is down by now, so leaving it does not undo its selected look,
  // and no code 10 is sent.
  if (IsDown() || !m_pLabel) return;
  Normal();
  m_pLabel->Refresh();
  Notify(10, 0);
}

void CTabPage::DrawCaption(CDC* pDC, const CRect& rect, UINT format) {
  HDC dc = pDC->GetSafeHdc();
  if (!m_pLabel || !m_pLabel->IsVert()) {
    CRect r = rect;
    r.DeflateRect(5, 0);
    ::DrawTextA(dc, m_strText.GetString(), -1, &r, format);
    return;
  }
  // Vertical: the DC turned by 90 degrees about the tab's centre, the rectangle turned with it.
  POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  // Width and height change places so that the turned text box covers the tab. A tab of 24 by 80
  // at the origin has its centre at (12, 40) and gives a box from (-28, 28) to (52, 52), which the
  // turn about that centre lays back onto the tab.
  const int w = rect.Height(), h = rect.Width();
  CRect r(centre.x - w / 2, centre.y - h / 2, centre.x - w / 2 + w, centre.y - h / 2 + h);
  r.DeflateRect(5, 0);
  const int mode = RotateDC(dc, 90, &centre);
  ::DrawTextA(dc, m_strText.GetString(), -1, &r, format);
  // Without this, whatever is drawn next on the same DC would be turned as well.
  RestoreRotatedDC(dc, mode);
}

void CTabPage::Draw(CDC* pDC) {
  if (!m_pLabel) return;
  const BOOL horz = !m_pLabel->IsVert();
  const COLORREF frame = ColourOf(m_pLabel->GetFrameColor());
  // One pixel is cut at each end along the strip, so the frames of neighbouring tabs do not touch.
  CRect r = m_rect;
  if (horz)
    r.DeflateRect(1, 0);
  else
    r.DeflateRect(0, 1);
  HDC dc = pDC->GetSafeHdc();
  // Right and bottom are exclusive in a rectangle, so the last pixels inside lie one before them.
  const int L = r.left, T = r.top, R = r.right - 1, B = r.bottom - 1;
  if (IsDown()) {
    DrawFillRect(dc, &r, ColourOf(GdiColour(66)));
    // three outer sides; the open side faces the content
    if (m_pLabel->IsTopStyle()) {
      Line(pDC, L, B, L, T, frame), Line(pDC, L, T, R, T, frame), Line(pDC, R, T, R, B + 1, frame);
    } else if (m_pLabel->IsBottomStyle()) {
      Line(pDC, L, T, L, B, frame), Line(pDC, L, B, R, B, frame), Line(pDC, R, B, R, T - 1, frame);
    } else if (m_pLabel->IsLeftStyle()) {
      Line(pDC, R, T, L, T, frame), Line(pDC, L, T, L, B, frame), Line(pDC, L, B, R + 1, B, frame);
    } else {
      Line(pDC, L, T, R, T, frame), Line(pDC, R, T, R, B, frame), Line(pDC, R, B, L - 1, B, frame);
    }
  } else {
    // A tab that is not selected gets a line on the side facing the content, the lower one for a
    // top strip.
    DrawFillRect(dc, &r, ColourOf(GdiColour(65)));
    if (m_pLabel->IsTopStyle())
      Line(pDC, L, B, R + 1, B, frame);
    else if (m_pLabel->IsBottomStyle())
      Line(pDC, L, T, R + 1, T, frame);
    else if (m_pLabel->IsLeftStyle())
      Line(pDC, R, T, R, B + 1, frame);
    else
      Line(pDC, L, T, L, B + 1, frame);
  }
  DrawFrame(dc, &r, frame);
  DrawCaption(pDC, m_rect,
              DT_SINGLELINE | DT_VCENTER | (horz ? (DT_LEFT | DT_END_ELLIPSIS) : (DT_LEFT | DT_WORD_ELLIPSIS)));
}

// ---- CTextTabPage ------------------------------------------------------------------------------
CTextTabPage::CTextTabPage(CTextLabel* strip, const char* caption, int length, DWORD_PTR data)
    : CTabPage(strip, caption, data), m_nLength(length) {}

void CTextTabPage::RecalcRect() {
  // In stretch mode the caption decides the length; otherwise the fixed length from the
  // constructor holds.
  if (m_pLabel && m_pLabel->IsStretch()) {
    CTabPage::RecalcRect();
    return;
  }
  SetLengthRect(m_nLength);
}

void CTextTabPage::Draw(CDC* pDC) {
  // The cast holds because the constructor takes a CTextLabel. Font and transparent background
  // mode are already set on the DC by CTextLabel::DrawTabPage.
  auto* strip = static_cast<CTextLabel*>(m_pLabel);
  if (!strip) return;
  HDC dc = pDC->GetSafeHdc();
  COLORREF text = strip->ItemTextColor();
  // A page in neither state gets no background of its own, so the strip's shows through.
  if (IsDown() || IsActivate()) {
    const COLORREF back = IsDown() ? strip->ItemSelBackColor() : strip->ItemHighBackColor();
    HBRUSH brush = ::CreateSolidBrush(back);
    HPEN pen = ::CreatePen(PS_SOLID, 1, back);
    // Brush and pen share one colour, so no outline shows. The old objects are put back before the
    // new ones are deleted, since GDI objects must not be deleted while selected into a DC.
    HGDIOBJ oldBrush = ::SelectObject(dc, brush), oldPen = ::SelectObject(dc, pen);
    ::RoundRect(dc, m_rect.left, m_rect.top, m_rect.right, m_rect.bottom, 2, 2);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(brush);
    ::DeleteObject(pen);
    text = strip->ItemSelTextColor();
  }
  const COLORREF old = ::SetTextColor(dc, text);
  CRect r = m_rect;
  ::DrawTextA(dc, m_strText.GetString(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  ::SetTextColor(dc, old);
}

// ---- CImgTabPage -------------------------------------------------------------------------------
CImgTabPage::CImgTabPage(CImgLabel* strip, const char* caption, E_IMAGE_INDEX image, int length, DWORD_PTR data)
    : CTabPage(strip, caption, data), m_nImage(image), m_nLength(length) {}

void CImgTabPage::RecalcRect() { SetLengthRect(m_nLength); }

void CImgTabPage::Draw(CDC* pDC) {
  const CImageProperty* prop = gdi_mgr.GetImageProperty(m_nImage);
  const CBitImage* img = prop ? prop->GetImage() : nullptr;
  if (!img || !static_cast<HBITMAP>(*img)) return;
  const int count = img->GetStatCount();
  // The last picture stands for selected, the one before it for hovered, the first for normal.
  // With 3 pictures these are 2, 1 and 0; with 2, hovered and normal share picture 0.
  int state = 0;
  if (IsDown())
    state = count - 1;
  else if (IsActivate())
    state = std::max(0, count - 2);
  CRect src;
  if (!img->GetRect(state, src)) return;
  AlphaBlendEx(pDC->GetSafeHdc(), m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(),
               static_cast<const HBITMAP*>(*img), src.left, src.top, src.Width(), src.Height(), 255);
}

// ---- CPageArrow --------------------------------------------------------------------------------
void CPageArrow::Draw(CDC* pDC) {
  if (!m_pLabel || IsHide()) return;
  HDC dc = pDC->GetSafeHdc();
  CRect r = m_rect;
  DrawFillRect(dc, &r, ColourOf(m_pLabel->m_pArrowBackColor));
  DrawFrame(dc, &r, ColourOf(m_pLabel->GetFrameColor()));
  HBRUSH brush = ::CreateSolidBrush(ColourOf(IsDisable() ? m_pLabel->m_pDisableArrowColor : m_pLabel->m_pArrowColor));
  // Id 0 is the arrow at the start of the strip, pointing left or up, and the other is the one at
  // its end.
  const int offset = IsDown() ? 1 : 0;
  if (m_pLabel->IsVert())
    (m_nId == 0 ? DrawUpArrow : DrawDownArrow)(dc, brush, r, 0.4f, offset);
  else
    (m_nId == 0 ? DrawLeftArrow : DrawRightArrow)(dc, brush, r, 0.4f, offset);
  ::DeleteObject(brush);
}

// ---- CLabel ------------------------------------------------------------------------------------
CLabel::CLabel()
    : m_pBackColor(GdiColour(63)),
      m_pFrameColor(GdiColour(64)),
      m_pArrowBackColor(GdiColour(69)),
      m_pArrowColor(GdiColour(68)),
      m_pDisableArrowColor(GdiColour(70)) {}

// The strip owns its pages and arrows. Unlike DeletePage, this asks nobody and sends no code 8.
CLabel::~CLabel() {
  for (CTabElementBase* e : m_pages) e->Delete();
  for (CTabElementBase* e : m_arrows) e->Delete();
}

// The window comes first; the sink is asked when there is no live window, and with neither the
// default answer is returned. The call is synchronous and msg lies on the sender's stack, so the
// receiver must not keep the pointer.
CLabel::E_MESSAGE_RETURN CLabel::SendTabNotifyMessage(LABEL_MSG* msg) {
  msg->strip = this;
  if (m_hNotifyWnd && ::IsWindow(m_hNotifyWnd))
    return static_cast<E_MESSAGE_RETURN>(::SendMessageA(m_hNotifyWnd, sm_uMsgTabNotifyMessage, 0, (LPARAM)msg));
  if (m_pSink) return m_pSink->DoTabNotify(this, msg);
  return em_msg_return_default;
}

void CLabel::InitCtrl(UINT style, HWND notify, ITabEvent* sink) {
  // Works once: a second call changes neither the style nor the receiver. An invalid style is
  // dropped by SetStyle, while notify and sink are still taken.
  if (m_bInit) return;
  m_bInit = TRUE;
  SetStyle(style);
  m_hNotifyWnd = notify;
  m_pSink = sink;
}

// Needs exactly one side and exactly one of arrow, stretch and clip. Vertical goes with left or
// right, horizontal with top or bottom; a style naming no direction passes too.
BOOL CLabel::IsStyleValid(UINT s) {
  auto bits = [](UINT v) { return __builtin_popcount(v); };
  if (bits(s & (em_style_left | em_style_right | em_style_top | em_style_bottom)) != 1) return FALSE;
  if ((s & em_style_vert) && !(s & (em_style_left | em_style_right))) return FALSE;
  if ((s & em_style_horz) && !(s & (em_style_top | em_style_bottom))) return FALSE;
  return bits(s & (em_style_arrow | em_style_stretch | em_style_clip)) == 1;
}

int CLabel::SetStyle(UINT style) {
  if (!IsStyleValid(style)) return 0;
  m_uLabelStyle = style;
  Refresh();
  return 1;
}

int CLabel::ModifyStyle(UINT style) {
  const UINT old = m_uLabelStyle;
  if (!SetStyle(style)) return 0;
  // After stretch mode or a turn, the tab rectangles no longer fit: they may be shortened or lie
  // the wrong way. The pages measure themselves anew under the style already set above, and get
  // their places at the next CLabel::RecalcRect.
  const bool leftStretch = (old & em_style_stretch) && !(style & em_style_stretch);
  const bool turned = ((old & em_style_vert) && (style & em_style_horz)) || ((old & em_style_horz) && (style & em_style_vert));
  if (leftStretch || turned) {
    CAutoLock lock(m_lock);
    for (CTabElementBase* e : m_pages) static_cast<CTabPage*>(e)->RecalcRect();
  }
  return 1;
}

// The strip takes the page over on success; on -1 it stays with the caller. pos -1 appends, so
// with 3 pages the valid values are -1 to 3.
int CLabel::InsertPage(CTabPage* page, int pos) {
  if (!page) return -1;
  CAutoLock lock(m_lock);
  const int count = static_cast<int>(m_pages.size());
  if (pos < -1 || pos > count) return -1;
  // Gives the page its size; its place follows when the strip is laid out.
  page->RecalcRect();
  const int index = pos == -1 ? count : pos;
  m_pages.insert(m_pages.begin() + index, page);
  // The receiver is called here while m_lock is held.
  page->SetSel(FALSE, TRUE);
  Refresh();
  return index;
}

void CLabel::DeletePage(int index) {
  CTabPage* page = GetPage(index);
  if (!page) return;
  LABEL_MSG msg;
  msg.code = 8;
  msg.element = page;
  // The receiver is asked first, and any answer but 0 keeps the page.
  if (SendTabNotifyMessage(&msg) != 0) return;
  // Both pointers are cleared before the page is deleted, or later hover and selection steps would
  // touch freed memory.
  if (m_pSelPage == page) m_pSelPage = nullptr;
  if (m_pHoverPage == page) m_pHoverPage = nullptr;
  {
    CAutoLock lock(m_lock);
    // Searched again by pointer, because the receiver may have changed the list and made the index
    // stale.
    auto it = std::find(m_pages.begin(), m_pages.end(), static_cast<CTabElementBase*>(page));
    if (it != m_pages.end()) m_pages.erase(it);
  }
  page->Delete();
  Refresh();
}

// Takes a page out and hands it to the caller, who then owns it; nothing is deleted, reported or
// redrawn.
CTabPage* CLabel::SplitPage(int index) {
  CTabPage* page;
  {
    CAutoLock lock(m_lock);
    if (index < 0 || index >= static_cast<int>(m_pages.size())) return nullptr;
    page = static_cast<CTabPage*>(m_pages[index]);
    m_pages.erase(m_pages.begin() + index);
  }
  if (m_pSelPage == page) m_pSelPage = nullptr;
  if (m_pHoverPage == page) m_pHoverPage = nullptr;
  return page;
}

int CLabel::GetPageCount() {
  CAutoLock lock(m_lock);
  return static_cast<int>(m_pages.size());
}

CTabPage* CLabel::GetPage(int index) {
  CAutoLock lock(m_lock);
  if (index < 0 || index >= static_cast<int>(m_pages.size())) return nullptr;
  return static_cast<CTabPage*>(m_pages[index]);
}

CTabPage* CLabel::GetPage(CPoint point) {
  CAutoLock lock(m_lock);
  for (CTabElementBase* e : m_pages) {
    auto* page = static_cast<CTabPage*>(e);
    if (page->GetRect().PtInRect(point)) return page;
  }
  return nullptr;
}

// Scrolled tabs keep rectangles beyond the visible band, so a hit in GetPage can mean a hidden
// one; the band test rules that out.
CTabPage* CLabel::GetBandPage(CPoint point) {
  CRect band;
  GetShowPageRect(band);
  return band.PtInRect(point) ? GetPage(point) : nullptr;
}

int CLabel::GetSelPageIndex() {
  CAutoLock lock(m_lock);
  for (size_t i = 0; i < m_pages.size(); ++i)
    if (m_pages[i] == static_cast<CTabElementBase*>(m_pSelPage) && m_pSelPage) return static_cast<int>(i);
  return -1;
}

// Going from page A to B sends code 9 for B, then code 6 with 0 for A, then code 6 with 1 for B. A
// refusal at code 9 leaves the selection as it was. Without notify nobody is asked.
void CLabel::SetSelPage(CTabPage* page, BOOL notify) {
  if (!page) return;
  if (notify) {
    LABEL_MSG msg;
    msg.code = 9;
    msg.element = page;
    msg.param = 1;
    if (SendTabNotifyMessage(&msg) == em_msg_return_refuse) return;
  }
  // Choosing the selected page again sets its state and repeats the notice, without scrolling to
  // it or calling Refresh here.
  if (page == m_pSelPage) {
    page->SetSel(TRUE, notify);
    return;
  }
  if (m_pSelPage) m_pSelPage->SetSel(FALSE, notify);
  m_pSelPage = page;
  page->SetSel(TRUE, notify);
  ShowPage(page);
  Refresh();
}

void CLabel::SetSelPage(int index, BOOL notify) {
  if (CTabPage* page = GetPage(index)) SetSelPage(page, notify);
}

CPageArrow* CLabel::GetArrow(int index) {
  if (index < 0 || index >= static_cast<int>(m_arrows.size())) return nullptr;
  return static_cast<CPageArrow*>(m_arrows[index]);
}

CPageArrow* CLabel::GetArrow(CPoint point) {
  // Hidden arrows still have their old rectangles, which must not catch the click.
  if (!IsShowArrow()) return nullptr;
  for (CTabElementBase* e : m_arrows) {
    auto* arrow = static_cast<CPageArrow*>(e);
    CRect r;
    arrow->GetRect(r);
    if (r.PtInRect(point)) return arrow;
  }
  return nullptr;
}

// Arrows are kept while hidden, so their existence alone does not mean that they are shown.
BOOL CLabel::IsShowArrow() const { return !m_arrows.empty() && m_bArrowShown; }

// The arrows are made at the first call, even a hiding one. The first starts disabled, since
// nothing is scrolled yet.
void CLabel::ShowArrow(BOOL show) {
  if (m_arrows.empty()) {
    m_arrows.push_back(CPageArrow::New(this, 0));
    m_arrows.push_back(CPageArrow::New(this, 1));
    GetArrow(0)->Disable(TRUE);
  }
  m_bArrowShown = show;
  for (CTabElementBase* e : m_arrows) static_cast<CPageArrow*>(e)->Hide(!show);
}

// Gives the band where tabs are visible. With arrows it loses one arrow width at each end and is
// cut to the page height on the content side: a top strip of 300 by 30 at the origin, with arrow
// width 16 and page height 24, gives (16, 6) to (284, 30). Without arrows it is the whole strip.
void CLabel::GetShowPageRect(CRect& out) {
  out = m_rect;
  if (!IsShowArrow()) return;
  const int A = m_nArrowWidth, H = m_nPageHeight;
  if (IsVert()) {
    out.top += A;
    out.bottom -= A;
  } else {
    out.left += A;
    out.right -= A;
  }
  if (IsTopStyle())
    out.top = out.bottom - H;
  else if (IsBottomStyle())
    out.bottom = out.top + H;
  else if (IsLeftStyle())
    out.left = out.right - H;
  else if (IsRightStyle())
    out.right = out.left + H;
}

// Adds up the tabs at their current lengths, so the result changes once a layout has shortened
// them. Across the strip the present size is kept.
void CLabel::GetLabelSize(CSize& size) {
  const BOOL horz = !IsVert();
  int along = m_nLeadGap;
  {
    CAutoLock lock(m_lock);
    for (CTabElementBase* e : m_pages) along += Along(static_cast<CTabPage*>(e)->GetRect(), horz);
  }
  size = horz ? CSize(along, m_rect.Height()) : CSize(m_rect.Width(), along);
}

int CLabel::DoRecalcSize(CSize& size) {
  size = m_rect.Size();
  return TRUE;
}

// Places arrows and pages inside rect, or inside m_rect when rect is null. Drawing, hit tests and
// scrolling read the rectangles set here, so they lag behind a change until this has run.
void CLabel::RecalcRect(const RECT* rect) {
  const CRect rc = rect ? CRect(*rect) : m_rect;
  if (!IsHorz() && !IsVert()) {
    Refresh();
    return;
  }
  const BOOL horz = IsHorz();
  const int W = Along(rc, horz), H = m_nPageHeight;
  CAutoLock lock(m_lock);
  const int n = static_cast<int>(m_pages.size());
  // The band across the strip on the tab side.
  auto across = [&](CRect& r, bool centred) {
    // Centred across: a strip 40 high with page height 24 starts the band 8 below its top.
    if (centred && horz) {
      r.top = rc.top + (rc.Height() - H) / 2, r.bottom = r.top + H;
    } else if (centred) {
      r.left = rc.left + (rc.Width() - H) / 2, r.right = r.left + H;
    } else if (IsTopStyle()) {
      r.top = rc.bottom - H, r.bottom = rc.bottom;
    } else if (IsBottomStyle()) {
      r.top = rc.top, r.bottom = rc.top + H;
    } else if (IsLeftStyle()) {
      r.left = rc.right - H, r.right = rc.right;
    } else {
      r.left = rc.left, r.right = rc.left + H;
    }
  };
  // from and len run along the strip; across fills in the other two sides.
  auto place = [&](CTabElementBase* e, int from, int len, bool centred) {
    CRect r;
    if (horz)
      r.left = from, r.right = from + len;
    else
      r.top = from, r.bottom = from + len;
    across(r, centred);
    e->Move(r);
  };

  if (IsStretch()) {
    ShowArrow(FALSE);
    if (n > 0) {
      std::vector<int> len(n);
      const int avg = static_cast<int>(std::max(1.0, static_cast<double>(W) / n));
      // Overflow is taken from tabs longer than the average, in proportion to their excess, so
      // short ones keep their length. With W 300, no lead gap, a minimum width below 60 and
      // lengths 60, 120 and 180, avg is 100, total 360 and excess 20 + 80 = 100. The 60 too many
      // cost the second tab 12.5 and the third 48.5 with rounding, leaving 60, 107 and 131.
      int total = m_nLeadGap, excess = m_nLeadGap;
      for (int i = 0; i < n; ++i) {
        len[i] = Along(static_cast<CTabPage*>(m_pages[i])->GetTmpRect(), horz);
        total += len[i];
        if (len[i] > avg) excess += len[i] - avg;
      }
      for (int i = 0; i < n; ++i) {
        if (total > W && len[i] > avg)
          len[i] = static_cast<int>(len[i] - (static_cast<double>(total - W) * (len[i] - avg) / excess + 0.5));
        // Applied last, so many tabs at the minimum width can still run past the end of the strip.
        len[i] = std::max(len[i], m_nMinPageWidth);
      }
      // A vertical tab takes the band at its side; a horizontal one is centred across.
      int pos = horz ? rc.left + m_nLeadGap : rc.top;
      for (int i = 0; i < n; ++i) {
        place(m_pages[i], pos, len[i], horz);
        pos += len[i];
      }
    }
    Refresh();
    return;
  }

  int total = horz ? m_nLeadGap : 0;
  for (CTabElementBase* e : m_pages) total += Along(static_cast<CTabPage*>(e)->GetRect(), horz);
  const bool arrows = IsArrowValid() && total > W;
  ShowArrow(arrows);
  // An offset left over from a narrower strip would shift tabs that now fit.
  if (!arrows) m_nScrollOffset = 0;

  int x = horz ? rc.left + m_nLeadGap : rc.top;
  int end = End(rc, horz);
  if (arrows) {
    const int A = m_nArrowWidth;
    place(m_arrows[0], x, A, false);
    place(m_arrows[1], end - A, A, false);
    x += A;
    end -= A;
  }
  x += m_nScrollOffset;
  if (arrows) {
    CPageArrow* first = GetArrow(0);
    CPageArrow* second = GetArrow(1);
    // At or past the far end, tabs and offset are pulled back and the second arrow is disabled.
    // For a strip starting at 0 with W 300, no lead gap, arrow width 16, total 400 and offset
    // -140, x is -124; the tabs would end at 276 instead of 284, so d is 8 and the offset becomes
    // -132.
    if (x + total <= end) {
      const int d = end - x - total;
      x += d;
      m_nScrollOffset += d;
      second->Disable(TRUE);
    } else {
      second->Disable(FALSE);
    }
    CRect r;
    first->GetRect(r);
    // The first arrow is enabled while the first tab begins before the arrow's end, that is, while
    // something is scrolled out at the start.
    first->Disable(x < End(r, horz) ? FALSE : TRUE);
  }
  const bool centred = (m_uLabelStyle & em_style_center) != 0;
  for (CTabElementBase* e : m_pages) {
    const int len = Along(static_cast<CTabPage*>(e)->GetRect(), horz);
    place(e, x, len, centred);
    x += len;
  }
  Refresh();
}

// A negative delta moves the tabs towards the start. The offset takes effect in RecalcRect, which
// also limits it at the far end.
void CLabel::MovePage(int delta) {
  m_nScrollOffset += delta;
  Update();
}

// Scrolls just far enough to bring the tab in. With a band from 16 to 284, a tab from 270 to 330
// moves by 284 - 330 = -46.
void CLabel::ShowPage(CTabPage* page) {
  if (!page || IsStretch() || !IsShowArrow()) return;
  const BOOL horz = !IsVert();
  CRect band;
  GetShowPageRect(band);
  const CRect& r = page->GetRect();
  if (Start(r, horz) < Start(band, horz))
    MovePage(Start(band, horz) - Start(r, horz));
  else if (End(r, horz) > End(band, horz))
    MovePage(End(band, horz) - End(r, horz));
}

void CLabel::DoDownArrow(CPageArrow* arrow) {
  // The pressed look stays until WM_LBUTTONUP resets it in DoMouseMessage.
  arrow->Down();
  Refresh();
  const BOOL horz = !IsVert();
  CRect band;
  GetShowPageRect(band);
  int delta = 0;
  {
    CAutoLock lock(m_lock);
    const int n = static_cast<int>(m_pages.size());
    auto rect = [&](int i) { return static_cast<CTabPage*>(m_pages[i])->GetRect(); };
    if (arrow->GetId() == 0) {
      // Looks for the tab that covers the band's start. If it is cut off, its hidden part is
      // brought in: a start of 16 and a tab from -10 to 50 give 26. If it begins exactly at 16,
      // the tab before it comes in whole, and nothing moves when there is none.
      const int s = Start(band, horz);
      int b = -1;
      for (int i = 0; i < n; ++i) {
        const CRect r = rect(i);
        // Pages lie in order along the strip, so no later one can cover the start either.
        if (Start(r, horz) > s) break;
        if (End(r, horz) > s) {
          b = i;
          break;
        }
      }
      if (b < 0) return;
      if (Start(rect(b), horz) == s)
        delta = b > 0 ? Along(rect(b - 1), horz) : 0;
      else
        delta = s - Start(rect(b), horz);
    } else {
      // The same at the other end, with the last tab that begins before it: an end of 284 and a
      // tab from 250 to 310 give -26. A tab ending exactly at 284 brings the next one in by its
      // whole length.
      const int stop = End(band, horz);
      int e = -1;
      for (int i = 0; i < n; ++i)
        if (Start(rect(i), horz) < stop) e = i;
      if (e < 0) return;
      if (End(rect(e), horz) == stop)
        delta = e < n - 1 ? -Along(rect(e + 1), horz) : 0;
      else
        delta = stop - End(rect(e), horz);
    }
  }
  if (delta) MovePage(delta);
}

void CLabel::DoDownPage(CTabPage* page) { SetSelPage(page, TRUE); }

int CLabel::DoMouseMessage(UINT message, CPoint point, LRESULT* result) {
  CPrimitive::DoMouseMessage(message, point, result);
  switch (message) {
    case WM_MOUSEMOVE: {
      CRect band;
      GetShowPageRect(band);
      if (!band.PtInRect(point)) break;
      CTabPage* page = GetPage(point);
      if (page != m_pHoverPage) {
        CTabPage* old = m_pHoverPage;
        // Set before the old page is told, because MouseLeave reaches the receiver, which may call
        // back into the strip.
        m_pHoverPage = page;
        if (old) old->MouseLeave();
        if (page) {
          page->MouseHover();
          // The tip helps where the caption may be cut, which shows in a size that differs from
          // the natural one.
          if (IsStretch() && page->GetRect().Size() != page->GetTmpRect().Size()) ShowTips(page->GetText().GetString());
        }
      }
      if (page) page->MouseMove(point);
      break;
    }
    case WM_MOUSELEAVE:
      if (CTabPage* old = m_pHoverPage) {
        m_pHoverPage = nullptr;
        old->MouseLeave();
      }
      break;
    case WM_LBUTTONDOWN:
      // Arrows are tested before pages, since a scrolled tab can lie beneath an arrow. A disabled
      // arrow still takes the click, so the tab under it is not selected.
      if (CPageArrow* arrow = GetArrow(point)) {
        if (!arrow->IsDisable()) DoDownArrow(arrow);
      } else if (CTabPage* page = GetPage(point)) {
        DoDownPage(page);
        page->LButtonDown(point);
      }
      break;
    case WM_LBUTTONUP:
      // Done wherever the mouse is, so an arrow does not stay pressed when the button comes up
      // elsewhere.
      for (CTabElementBase* e : m_arrows) static_cast<CPageArrow*>(e)->Normal();
      Refresh();
      if (CTabPage* page = GetBandPage(point)) page->LButtonUp(point);
      break;
    default:
      break;
  }
  return 1;
}

void CLabel::Draw(CDC* pDC) {
  // Saving and restoring the DC keeps the clip to m_rect out of later drawing. The arrows come
  // last because tabs half scrolled out run beneath them.
  const int saved = pDC->SaveDC();
  pDC->IntersectClipRect(&m_rect);
  DrawBackground(pDC, m_rect);
  DrawTabPage(pDC);
  DrawArrow(pDC);
  pDC->RestoreDC(saved);
}

void CLabel::DrawBackground(CDC* pDC, const CRect& rect) {
  // If either colour is missing, both the fill and the edge line are left out.
  if (!m_pBackColor || !m_pFrameColor) return;
  CRect r = rect;
  DrawFillRect(pDC->GetSafeHdc(), &r, m_pBackColor->GetColor());
  const COLORREF c = m_pFrameColor->GetColor();
  if (IsTopStyle())
    Line(pDC, r.left, r.bottom - 1, r.right, r.bottom - 1, c);
  else if (IsBottomStyle())
    Line(pDC, r.left, r.top, r.right, r.top, c);
  else if (IsLeftStyle())
    Line(pDC, r.right - 1, r.top, r.right - 1, r.bottom, c);
  else if (IsRightStyle())
    Line(pDC, r.left, r.top, r.left, r.bottom, c);
}

void CLabel::DrawTabPage(CDC* pDC) {
  CRect band;
  GetShowPageRect(band);
  CAutoLock lock(m_lock);
  for (CTabElementBase* e : m_pages) {
    CRect both;
    // Tabs scrolled wholly out of the band are skipped; partly visible ones are drawn in full.
    if (both.IntersectRect(&static_cast<CTabPage*>(e)->GetRect(), &band)) e->Draw(pDC);
  }
}

void CLabel::DrawArrow(CDC* pDC) {
  if (!IsShowArrow()) return;
  for (CTabElementBase* e : m_arrows) e->Draw(pDC);
}

void CLabel::Clear() {
  // Runs from the end, so a deletion does not move the indexes still to come. A page whose
  // deletion the receiver refuses stays in the strip.
  for (int i = GetPageCount() - 1; i >= 0; --i) DeletePage(i);
  for (CTabElementBase* e : m_arrows) e->Delete();
  m_arrows.clear();
  m_bArrowShown = FALSE;
}

// ---- CTextLabel --------------------------------------------------------------------------------
CTextLabel::CTextLabel()
    : m_pFont(gdi_mgr.GetFontProperty(0)),
      m_pItemBackColor(GdiColour(65)),
      m_pItemHighBackColor(GdiColour(138)),
      m_pItemSelBackColor(GdiColour(66)),
      m_pItemTextColor(GdiColour(62)),
      m_pItemSelTextColor(GdiColour(137)) {}

COLORREF CTextLabel::ItemHighBackColor() const { return ColourOf(m_pItemHighBackColor); }
COLORREF CTextLabel::ItemSelBackColor() const { return ColourOf(m_pItemSelBackColor); }
COLORREF CTextLabel::ItemTextColor() const { return ColourOf(m_pItemTextColor); }
COLORREF CTextLabel::ItemSelTextColor() const { return ColourOf(m_pItemSelTextColor); }

void CTextLabel::DrawTabPage(CDC* pDC) {
  HDC dc = pDC->GetSafeHdc();
  const int mode = ::SetBkMode(dc, TRANSPARENT);
  // A null result means that no font was selected, so none is put back below.
  HGDIOBJ old = m_pFont && m_pFont->GetFont() ? ::SelectObject(dc, m_pFont->GetFont()) : nullptr;
  CLabel::DrawTabPage(pDC);
  if (old) ::SelectObject(dc, old);
  ::SetBkMode(dc, mode);
}

namespace {

// The look of a tab.xml record, or null with one "sys" line.
const CLabelCfgInfo* LookRecord(E_LABEL_INDEX look) {
  const CLabelCfgInfo* rec = gdi_mgr.GetLabelInfo(look);
  if (!rec) SXL_LOG("sys", 1, "标签配置不存在,id(%d)", look);
  return rec;
}

// Builds one page per item of the record, then selects.
template <class MAKE>
void BuildPages(CLabel* strip, const CLabelCfgInfo* rec, HWND notify, ITabEvent* sink, int selected, MAKE make) {
  // Style and page height come before the pages, because InsertPage has each page measure itself
  // by them. On a horizontal strip an item size of 80 by 24 means page height 24 and default
  // length 80; on a vertical one the two swap. A second run appends to the pages already there and
  // keeps the first style.
  strip->InitCtrl(rec->m_nStyle, notify, sink);
  const bool vert = strip->IsVert();
  strip->SetPageHeight(vert ? rec->m_szItem.cx : rec->m_szItem.cy);
  for (int i = 0; i < rec->GetItemCount(); ++i) {
    const CLabelItemCfgInfo* item = rec->GetLabelItemCfgInfoEx(i);
    // Skipped items make page indexes differ from item indexes, which is why GetItemPageIndex
    // searches by id.
    if (!item) continue;
    const int length = item->m_nLength != -1 ? item->m_nLength : (vert ? rec->m_szItem.cy : rec->m_szItem.cx);
    strip->InsertPage(make(item, length), -1);
  }
  // selected is a page index, not an item id; one out of range selects nothing.
  if (selected != -1) strip->SetSelPage(selected, TRUE);
}

// The data is taken for a record item without a check, so the lookups that use this suit strips
// whose pages carry such pointers or 0. The record has to live as long as the pages do.
const CLabelItemCfgInfo* ItemOf(CTabPage* page) {
  return page ? reinterpret_cast<const CLabelItemCfgInfo*>(page->GetData()) : nullptr;
}

}  // namespace

int CLabel::GetItemPageIndex(int id) {
  for (int i = 0, n = GetPageCount(); i < n; ++i)
    if (const CLabelItemCfgInfo* item = ItemOf(GetPage(i)))
      if (item->get_id() == id) return i;
  return -1;
}

void CTextLabel::Init(E_LABEL_INDEX look, HWND notify, ITabEvent* sink, int selected) {
  const CLabelCfgInfo* rec = LookRecord(look);
  // Without a record the strip stays as it was, and InitCtrl can still be run later.
  if (!rec) return;
  m_pBackColor = GdiColour(rec->m_nBackColor);
  m_pFrameColor = GdiColour(rec->m_nFrameColor);
  m_pFont = gdi_mgr.GetFontProperty(rec->m_nFont);
  m_pItemBackColor = GdiColour(rec->m_nItemBackColor);
  m_pItemHighBackColor = GdiColour(rec->m_nItemHighBackColor);
  m_pItemSelBackColor = GdiColour(rec->m_nItemSelBackColor);
  m_pItemTextColor = GdiColour(rec->m_nItemTextColor);
  m_pItemSelTextColor = GdiColour(rec->m_nItemSelTextColor);
  BuildPages(this, rec, notify, sink, selected, [this](const CLabelItemCfgInfo* item, int length) {
    return new CTextTabPage(this, item->get_name().c_str(), length, reinterpret_cast<DWORD_PTR>(item));
  });
}

// Compares with the name in the record item, and the first match wins.
int CTextLabel::GetPageIndex(const CString& name) {
  for (int i = 0, n = GetPageCount(); i < n; ++i)
    if (const CLabelItemCfgInfo* item = ItemOf(GetPage(i)))
      if (item->get_name() == name.GetString()) return i;
  return -1;
}

void CTextLabel::SetSelPageEx(const CString& name, BOOL notify) {
  const int index = GetPageIndex(name);
  // An unknown name leaves the selection alone.
  if (index >= 0) SetSelPage(index, notify);
}

// ---- CImgLabel ---------------------------------------------------------------------------------
void CImgLabel::Init(E_LABEL_INDEX look, HWND notify, ITabEvent* sink, int selected) {
  const CLabelCfgInfo* rec = LookRecord(look);
  if (!rec) return;
  m_nLabelIndex = look;
  m_pBackColor = GdiColour(rec->m_nBackColor);
  m_pFrameColor = GdiColour(rec->m_nFrameColor);
  BuildPages(this, rec, notify, sink, selected, [this](const CLabelItemCfgInfo* item, int length) {
    // The item pointer goes in as the page's data, which is how ItemOf finds it again.
    return new CImgTabPage(this, item->get_name().c_str(), item->m_nImg, length, reinterpret_cast<DWORD_PTR>(item));
  });
}

}  // namespace ZYNS
