/*
 * Turns a bitmap holding several states into source rectangles and draws them. A plain image is
 * divided evenly by state, while the sliced kinds also look for marker-coloured pixels along an
 * edge of the first state and apply the slices found there to the other states. AutoSlice stores
 * offsets and lengths that GetRect later shifts to the requested state, so it has to run before
 * slices are looked up or drawn. The DrawAutoImg overloads turn those lookups into blend,
 * three-part or nine-part calls.
 */
#include "StateImage.h"

#include "DrawFunc.h"
#include "ImageLoad.h"

namespace ZYNS {

namespace {
const COLORREF kMarker = RGB(255, 0, 255);

// Holds the bitmap selected into a screen-compatible memory DC for GetPixel.
struct PixelReader {
  // GDI lets a bitmap be selected into one memory DC at a time, so it must not be selected
  // elsewhere while this object lives.
  HDC screen = nullptr, dc = nullptr;
  HGDIOBJ old = nullptr;
  explicit PixelReader(HBITMAP bmp) {
    screen = ::GetDC(nullptr);
    dc = ::CreateCompatibleDC(screen);
    if (dc) old = ::SelectObject(dc, bmp);
  }
  // The previous object goes back in first, so that the caller's bitmap is no longer held by the
  // DC when that is deleted.
  ~PixelReader() {
    if (dc) {
      ::SelectObject(dc, old);
      ::DeleteDC(dc);
    }
    ::ReleaseDC(nullptr, screen);
  }
  bool marker(int x, int y) const { return dc && ::GetPixel(dc, x, y) == kMarker; }
};

// Scans `count` positions; every marker closes a slice (start, pos - start).
template <class IsMarker, class Emit>
void scan(int count, IsMarker is_marker, Emit emit) {
  // The marker pixel belongs to no slice. With count 30 and markers at 10 and 20 the slices are
  // (0,10), (11,9) and (21,9); without markers there is one slice covering everything, and
  // adjacent markers give a slice of length 0.
  int start = 0;
  for (int i = 0; i < count; ++i)
    if (is_marker(i)) {
      emit(start, i - start);
      start = i + 1;
    }
  emit(start, count - start);
}
}  // namespace

CBitImage::CBitImage(HBITMAP bitmap, int states, int type) : m_hBitmap(bitmap), m_nStatCount(states), m_nType(type) {
  ReImageSize();
}

// The cached size stays as it was when the bitmap cannot be measured.
void CBitImage::ReImageSize() {
  SIZE sz{};
  if (GetBitmapSize(m_hBitmap, sz)) {
    m_nWidth = sz.cx;
    m_nHeight = sz.cy;
  }
}

int CBitImage::GetRect(int state, CRect& out) const {
  // A state count of 0 fails this test for every state, which also protects the division below.
  if (state < 0 || state >= m_nStatCount || !m_hBitmap) return 0;
  // Integer division drops the remainder: width 100 with 3 states gives 33 each, and the last
  // column is never used.
  const int w = m_nWidth / m_nStatCount;
  out.SetRect(state * w, 0, state * w + w, m_nHeight);
  return 1;
}

CMoreBitImage::CMoreBitImage(HBITMAP bitmap, int states, int elements, int type)
    : CBitImage(bitmap, states, type), m_nElementCount(elements) {}

// Rebuilds the list from scratch; type 0 reads markers along the top row, type 1 down the
// rightmost column. Other types leave it empty, so slice lookups then fail.
void CMoreBitImage::AutoSlice() {
  m_slices.clear();
  SIZE sz{};
  if (!GetBitmapSize(m_hBitmap, sz) || m_nStatCount <= 0) return;
  PixelReader px(m_hBitmap);
  auto emit = [this](int start, int len) { m_slices.emplace_back(start, len); };
  if (m_nType == 0) {
    scan(sz.cx / m_nStatCount, [&](int x) { return px.marker(x, 0); }, emit);
  } else if (m_nType == 1) {
    scan(sz.cy / m_nStatCount, [&](int y) { return px.marker(sz.cx - 1, y); }, emit);
  }
}

int CMoreBitImage::GetRect(int slice, int state, CRect& out) const {
  if (slice < 0 || slice >= (int)m_slices.size() || m_nStatCount <= 0) return 0;
  const auto [off, len] = m_slices[slice];
  if (m_nType == 0) {
    // For width 60, 2 states and slice (11,9), state 1 spans x from 41 to 50.
    const int w = m_nWidth / m_nStatCount;
    out.SetRect(state * w + off, 0, state * w + off + len, m_nHeight);
  } else if (m_nType == 1) {
    const int h = m_nHeight / m_nStatCount;
    out.SetRect(0, state * h + off, m_nWidth, state * h + off + len);
  }
  return 1;
}

C9MoreBitImage::C9MoreBitImage(HBITMAP bitmap, int states) : CBitImage(bitmap, states, 2) {}

void C9MoreBitImage::AutoSlice() {
  // Cleared first because fewer than two markers leave later slots unfilled, and those must read
  // as empty.
  for (auto& s : m_h) s = {0, 0};
  for (auto& s : m_v) s = {0, 0};
  if (m_nWidth <= 0 || m_nHeight <= 0 || m_nStatCount <= 0) return;
  PixelReader px(m_hBitmap);
  // Room for three slices per direction: markers after the second are ignored, the
  // last slice running to the end of the state.
  auto fill = [](std::pair<int, int>* slots, int count, auto is_marker) {
    int n = 0, start = 0;
    for (int i = 0; i < count && n < 2; ++i)
      if (is_marker(i)) {
        slots[n++] = {start, i - start};
        start = i + 1;
      }
    // n is at most 2 here, so the closing slice always fits the three slots.
    slots[n] = {start, count - start};
  };
  fill(m_h, m_nWidth / m_nStatCount, [&](int x) { return px.marker(x, 0); });
  // States lie side by side only, so the vertical scan covers the full height.
  fill(m_v, m_nHeight, [&](int y) { return px.marker(0, y); });
}

int C9MoreBitImage::GetRect(int hslice, int vslice, int state, CRect& out) const {
  if (m_nWidth <= 0 || m_nHeight <= 0 || m_nStatCount <= 0) return 0;
  if (hslice < 0 || hslice > 2 || vslice < 0 || vslice > 2) return 0;
  out.left = state * (m_nWidth / m_nStatCount) + m_h[hslice].first;
  out.right = out.left + m_h[hslice].second;
  out.top = m_v[vslice].first;
  out.bottom = out.top + m_v[vslice].second;
  return 1;
}

void DrawAutoImg(const CBitImage* image, int state, HDC dc, const CRect& rect, BYTE alpha) {
  CRect src;
  if (!image || !image->GetRect(state, src)) return;
  AlphaBlendEx(dc, rect.left, rect.top, rect.Width(), rect.Height(), *image, src.left, src.top, src.Width(),
               src.Height(), alpha);
}

void DrawAutoImg(const CMoreBitImage* image, int state, int slice, HDC dc, const CRect& rect, BYTE alpha) {
  CRect src;
  if (!image || !image->GetRect(slice, state, src)) return;
  AlphaBlendEx(dc, rect.left, rect.top, rect.Width(), rect.Height(), *image, src.left, src.top, src.Width(),
               src.Height(), alpha);
}

void DrawAutoImg(const CMoreBitImage* image, int state, E_AUTO_DRAW_TYPE type, HDC dc, const CRect& rect) {
  if (!image) return;
  // An end that type does not select, or whose slice is missing, stays 0. Lengths are measured
  // along the slicing direction.
  int first = 0, last = 0;
  CRect r;
  const bool horizontal = image->GetType() == 0;
  if ((type == 0 || type == 2) && image->GetRect(0, state, r)) first = horizontal ? r.Width() : r.Height();
  if ((type == 1 || type == 2) && image->GetRect(1, state, r)) last = horizontal ? r.Width() : r.Height();
  const SIZE sz = image->GetImageSize();
  RECT whole{0, 0, sz.cx, sz.cy};
  RECT dest = rect;
  if (image->GetType() == 0)
    DrawH3(dc, dest, *image, &whole, first, last, 1);
  else if (image->GetType() == 1)
    DrawV3(dc, dest, *image, &whole, first, last, 1);
}

void DrawAutoImg(const C9MoreBitImage* image, int state, HDC dc, const CRect& rect) {
  CRect tl, br;
  // The two opposite corner slices are enough to give all four margins: left and top from the
  // first, right and bottom from the second.
  if (!image || !image->GetRect(0, 0, state, tl) || !image->GetRect(2, 2, state, br)) return;
  const SIZE sz = image->GetImageSize();
  RECT whole{0, 0, sz.cx, sz.cy};
  RECT dest = rect;
  Draw9(dc, dest, *image, &whole, tl.Width(), tl.Height(), br.Width(), br.Height(), 1);
}

}  // namespace ZYNS
