// MFC drawing classes over the GDI functions, and the ATL image class.
#include "plat/afxgdi.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "gdi_impl.h"
#include "image_impl.h"
#include "plat/paths.h"

namespace {

// The object a member function was called on, read so that a null object is seen
// (MFC callers rely on GetSafeHdc() and friends working through null pointers).
template <class T>
bool is_null(const T* self) {
  // The volatile copy forces a real load and compare. Without it the compiler may assume that
  // `this` is not null and fold the test to false, and GetSafeHandle() or GetSafeHdc() on a null
  // pointer would then read a member.
  const T* volatile p = self;
  return p == nullptr;
}

// Wrappers of handles: attached objects (permanent) and temporary ones made by FromHandle.
template <class W, class H>
struct HandleMap {
  // Guards `permanent` during a single lookup or change. It does not protect the wrapper that
  // find() returns, so the caller has to be sure that object outlives its use.
  std::mutex m;
  // Holds plain pointers and owns neither side. A wrapper enters itself in Attach() and takes
  // itself out in Detach(), which the destructors of wrappers with a live handle go through.
  std::unordered_map<H, W*> permanent;
  W* find(H h) {
    std::lock_guard<std::mutex> lk(m);
    auto it = permanent.find(h);
    return it == permanent.end() ? nullptr : it->second;
  }
  void add(H h, W* w) {
    std::lock_guard<std::mutex> lk(m);
    // Attaching a handle that already has a wrapper replaces the entry, so FromHandle() then
    // yields the newest wrapper.
    permanent[h] = w;
  }
  void remove(H h, W* w) {
    std::lock_guard<std::mutex> lk(m);
    auto it = permanent.find(h);
    // Erases the entry only while it still names w. If A and then B attach the same handle, A's
    // Detach() must leave B's registration in place.
    if (it != permanent.end() && it->second == w) permanent.erase(it);
  }
};

HandleMap<CGdiObject, HGDIOBJ>& gdi_map() {
  // Allocated once and deliberately left undeleted, as are the two maps below: wrappers with
  // static storage may be destroyed late during program exit and still need the map for Detach().
  static auto* m = new HandleMap<CGdiObject, HGDIOBJ>;
  return *m;
}
HandleMap<CDC, HDC>& dc_map() {
  static auto* m = new HandleMap<CDC, HDC>;
  return *m;
}
HandleMap<CImageList, HIMAGELIST>& il_map() {
  static auto* m = new HandleMap<CImageList, HIMAGELIST>;
  return *m;
}

// Wrappers made by FromHandle() for handles nobody has attached. The maps own the wrapper objects
// but only borrow the handles, so a handle must be cleared from its wrapper before the wrapper is
// destroyed.
struct TempMaps {
  std::unordered_map<HGDIOBJ, std::unique_ptr<CGdiObject>> gdi;
  std::unordered_map<HDC, std::unique_ptr<CDC>> dcs;
  std::unordered_map<HIMAGELIST, std::unique_ptr<CImageList>> lists;
};
TempMaps& temps() {
  // One set per thread, so lookups need no lock. A temporary pointer should stay on the thread
  // that asked for it, because that thread's cleanup destroys it.
  thread_local TempMaps t;
  return t;
}

// Finds a wrapper for h: an attached one first, then this thread's temporary, else a new
// temporary. A null handle gives null, which lets callers pass on the result of a failed GDI call
// directly. The cast of an attached wrapper is unchecked, so W has to fit the class that attached
// the handle.
template <class W>
W* temp_gdi(HGDIOBJ h) {
  if (!h) return nullptr;
  if (CGdiObject* p = gdi_map().find(h)) return static_cast<W*>(p);
  auto& slot = temps().gdi[h];
  // A temporary first made as a plain CGdiObject cannot serve as a CPen, so it is replaced when
  // the more exact class is asked for; pointers to the old wrapper end there. The other way round,
  // a CPen temporary also satisfies a request for CGdiObject and is kept.
  if (!slot || !dynamic_cast<W*>(slot.get())) {
    auto w = std::make_unique<W>();
    w->m_hObject = h;
    // The old wrapper is destroyed by the move below, and its destructor deletes whatever handle
    // it holds. Clearing it first keeps h alive for the new wrapper.
    if (slot) slot->m_hObject = nullptr;
    slot = std::move(w);
  }
  return static_cast<W*>(slot.get());
}

}  // namespace

// Drops the calling thread's temporary wrappers. Pointers that FromHandle() or SelectObject()
// returned for unattached handles are invalid afterwards, while attached wrappers are untouched.
void plat::afx_delete_temp_gdi_maps() {
  auto& t = temps();
  // Handles are cleared before the maps are emptied, since the destructors would otherwise delete
  // GDI objects, DCs and image lists that belong to someone else.
  for (auto& e : t.gdi) e.second->m_hObject = nullptr;
  for (auto& e : t.dcs) e.second->m_hDC = e.second->m_hAttribDC = nullptr;
  for (auto& e : t.lists) e.second->m_hImageList = nullptr;
  t.gdi.clear();
  t.dcs.clear();
  t.lists.clear();
}

// ---------------------------------------------------------------- CGdiObject
CGdiObject::~CGdiObject() { DeleteObject(); }
HGDIOBJ CGdiObject::GetSafeHandle() const { return is_null(this) ? nullptr : m_hObject; }
CGdiObject* PASCAL CGdiObject::FromHandle(HGDIOBJ h) { return temp_gdi<CGdiObject>(h); }
// Takes ownership: the destructor will delete h. A null handle is refused, and this is how the
// Create functions turn a failed GDI call into FALSE. The wrapper should be empty beforehand, as a
// handle it already holds is overwritten and not freed.
BOOL CGdiObject::Attach(HGDIOBJ h) {
  if (!h) return FALSE;
  m_hObject = h;
  gdi_map().add(h, this);
  return TRUE;
}
// Hands the handle and the duty to delete it back to the caller. The map entry goes first, while
// m_hObject still tells which one to remove.
HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  if (h) gdi_map().remove(h, this);
  m_hObject = nullptr;
  return h;
}
BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // Detach() runs before the GDI call, so the map no longer lists the handle once its value is
  // free to be reused for another object.
  return ::DeleteObject(Detach());
}
int CGdiObject::GetObject(int size, LPVOID out) const { return ::GetObjectA(m_hObject, size, out); }
UINT CGdiObject::GetObjectType() const { return (UINT)::GetObjectType(m_hObject); }
// The stock handle is registered like any other, so while it is attached FromHandle() for that
// stock object returns this wrapper.
BOOL CGdiObject::CreateStockObject(int index) { return Attach(::GetStockObject(index)); }

// ---------------------------------------------------------------- wrappers
CPen::CPen(int style, int width, COLORREF color) { Attach(::CreatePen(style, width, color)); }
CPen::CPen(int style, int width, const LOGBRUSH* lb, int nstyle, const DWORD* styles) {
  Attach(::ExtCreatePen((DWORD)style, (DWORD)width, lb, (DWORD)nstyle, styles));
}
CPen* PASCAL CPen::FromHandle(HPEN h) { return temp_gdi<CPen>(h); }
BOOL CPen::CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
BOOL CPen::CreatePen(int style, int width, const LOGBRUSH* lb, int nstyle, const DWORD* styles) {
  return Attach(::ExtCreatePen((DWORD)style, (DWORD)width, lb, (DWORD)nstyle, styles));
}
BOOL CPen::CreatePenIndirect(LPLOGPEN lp) { return Attach(::CreatePenIndirect(lp)); }

CBrush::CBrush(COLORREF c) { Attach(::CreateSolidBrush(c)); }
CBrush::CBrush(int hatch, COLORREF c) { Attach(::CreateHatchBrush(hatch, c)); }
// A null bitmap pointer is passed on as a null handle through GetSafeHandle();
// CreatePatternBrush() below instead stops at a null pointer and returns FALSE.
CBrush::CBrush(CBitmap* b) { Attach(::CreatePatternBrush((HBITMAP)b->GetSafeHandle())); }
CBrush* PASCAL CBrush::FromHandle(HBRUSH h) { return temp_gdi<CBrush>(h); }
BOOL CBrush::CreateSolidBrush(COLORREF c) { return Attach(::CreateSolidBrush(c)); }
BOOL CBrush::CreateHatchBrush(int hatch, COLORREF c) { return Attach(::CreateHatchBrush(hatch, c)); }
BOOL CBrush::CreatePatternBrush(CBitmap* b) { return b && Attach(::CreatePatternBrush((HBITMAP)b->GetSafeHandle())); }
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lb) { return Attach(::CreateBrushIndirect(lb)); }
BOOL CBrush::CreateDIBPatternBrush(const void* packed, UINT usage) { return Attach(::CreateDIBPatternBrushPt(packed, usage)); }

CFont* PASCAL CFont::FromHandle(HFONT h) { return temp_gdi<CFont>(h); }
BOOL CFont::CreateFontIndirect(const LOGFONT* lf) { return Attach(::CreateFontIndirectA(lf)); }
BOOL CFont::CreateFont(int height, int width, int esc, int orient, int weight, BYTE italic, BYTE underline, BYTE strike,
                       BYTE charset, BYTE outp, BYTE clipp, BYTE quality, BYTE pitch, LPCTSTR face) {
  return Attach(::CreateFontA(height, width, esc, orient, weight, italic, underline, strike, charset, outp, clipp,
                              quality, pitch, face));
}
// pt10 is the size in tenths of a point, so 100 means 10 point. It travels in lfHeight and is
// converted to pixels by CreatePointFontIndirect().
BOOL CFont::CreatePointFont(int pt10, LPCTSTR face, CDC* dc) {
  LOGFONT lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfHeight = pt10;
  // Copies at most LF_FACESIZE - 1 characters. The zero-initialised structure supplies the final
  // NUL, because strncpy adds none when a long name fills the limit.
  if (face) strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreatePointFontIndirect(&lf, dc);
}
// Here lfHeight of the input is in tenths of a point, not in logical units, and its sign is
// ignored. Work is done on a copy, so the caller's structure keeps its value.
BOOL CFont::CreatePointFontIndirect(const LOGFONT* in, CDC* dc) {
  if (!in) return FALSE;
  LOGFONT lf = *in;
  // Without a usable DC 96 dpi is assumed. The divisor 720 is 72 points per inch times ten, and
  // 360 is half of it for rounding. At 96 dpi, 110 gives (10560 + 360) / 720 = 15, stored as -15;
  // a negative height asks the font mapper for character height rather than cell height.
  int dpi = dc && dc->GetSafeHdc() ? dc->GetDeviceCaps(LOGPIXELSY) : 96;
  // tenths of a point to pixels, rounded
  lf.lfHeight = -(int)((std::abs(in->lfHeight) * dpi + 360) / 720);
  return CreateFontIndirect(&lf);
}

CBitmap* PASCAL CBitmap::FromHandle(HBITMAP h) { return temp_gdi<CBitmap>(h); }
BOOL CBitmap::CreateBitmap(int w, int h, UINT planes, UINT bpp, const void* bits) {
  return Attach(::CreateBitmap(w, h, planes, bpp, bits));
}
BOOL CBitmap::CreateBitmapIndirect(LPBITMAP bm) { return Attach(::CreateBitmapIndirect(bm)); }
BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int w, int h) {
  // A null CDC pointer is allowed and reaches GDI as a null DC.
  return Attach(::CreateCompatibleBitmap(dc ? dc->GetSafeHdc() : nullptr, w, h));
}
// Discardable bitmaps get no special treatment: the result is an ordinary compatible bitmap with
// the same ownership.
BOOL CBitmap::CreateDiscardableBitmap(CDC* dc, int w, int h) { return CreateCompatibleBitmap(dc, w, h); }
BOOL CBitmap::LoadBitmap(LPCTSTR name) { return Attach(::LoadBitmapA(nullptr, name)); }
BOOL CBitmap::LoadBitmap(UINT id) { return Attach(::LoadBitmapA(nullptr, MAKEINTRESOURCE(id))); }
DWORD CBitmap::GetBitmapBits(DWORD size, LPVOID bits) const { return (DWORD)::GetBitmapBits((HBITMAP)m_hObject, (LONG)size, bits); }
DWORD CBitmap::SetBitmapBits(DWORD size, const void* bits) { return (DWORD)::SetBitmapBits((HBITMAP)m_hObject, size, bits); }
CSize CBitmap::GetBitmapDimension() const {
  // Starts at zero so that a call which stores nothing yields a size of 0 x 0. The origin and
  // position getters of CDC use the same pattern.
  SIZE s{0, 0};
  ::GetBitmapDimensionEx((HBITMAP)m_hObject, &s);
  return CSize(s.cx, s.cy);
}

CRgn* PASCAL CRgn::FromHandle(HRGN h) { return temp_gdi<CRgn>(h); }
BOOL CRgn::CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
BOOL CRgn::CreateRectRgnIndirect(LPCRECT rc) { return Attach(::CreateRectRgnIndirect(rc)); }
BOOL CRgn::CreateEllipticRgn(int l, int t, int r, int b) { return Attach(::CreateEllipticRgn(l, t, r, b)); }
BOOL CRgn::CreateEllipticRgnIndirect(LPCRECT rc) { return Attach(::CreateEllipticRgnIndirect(rc)); }
BOOL CRgn::CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) { return Attach(::CreateRoundRectRgn(l, t, r, b, w, h)); }
BOOL CRgn::CreatePolygonRgn(LPPOINT pts, int n, int mode) { return Attach(::CreatePolygonRgn(pts, n, mode)); }
BOOL CRgn::CreatePolyPolygonRgn(LPPOINT pts, LPINT counts, int n, int mode) {
  return Attach(::CreatePolyPolygonRgn(pts, counts, n, mode));
}
// The result is written into this object's own region, which must therefore exist already, for
// instance from CreateRectRgn(0, 0, 0, 0). The return value is the region's complexity code, not a
// BOOL.
int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
  return ::CombineRgn((HRGN)m_hObject, (HRGN)a->GetSafeHandle(), (HRGN)b->GetSafeHandle(), mode);
}
// RGN_COPY uses just the first source, hence the null second one. As with CombineRgn(), the target
// region has to exist.
int CRgn::CopyRgn(const CRgn* src) { return ::CombineRgn((HRGN)m_hObject, (HRGN)src->GetSafeHandle(), nullptr, RGN_COPY); }
BOOL CRgn::EqualRgn(const CRgn* o) const { return ::EqualRgn((HRGN)m_hObject, (HRGN)o->GetSafeHandle()); }
int CRgn::OffsetRgn(int dx, int dy) { return ::OffsetRgn((HRGN)m_hObject, dx, dy); }
int CRgn::GetRgnBox(LPRECT rc) const { return ::GetRgnBox((HRGN)m_hObject, rc); }
BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion((HRGN)m_hObject, x, y); }
BOOL CRgn::RectInRegion(LPCRECT rc) const { return ::RectInRegion((HRGN)m_hObject, rc); }
void CRgn::SetRectRgn(int l, int t, int r, int b) { ::SetRectRgn((HRGN)m_hObject, l, t, r, b); }

// ---------------------------------------------------------------- CDC
CDC::~CDC() {
  // A CDC deletes the DC it still holds when it goes out of scope. Code that attached a DC it does
  // not own has to call Detach() before that. Detaching here first also removes the map entry
  // before the handle becomes invalid.
  if (m_hDC) {
    HDC h = Detach();
    ::DeleteDC(h);
  }
}
HDC CDC::GetSafeHdc() const { return is_null(this) ? nullptr : m_hDC; }
// Same search order as temp_gdi(): attached wrapper, then this thread's temporary, then a new one.
// No class check is needed because the DC temporaries are created as plain CDC objects.
CDC* PASCAL CDC::FromHandle(HDC h) {
  if (!h) return nullptr;
  if (CDC* p = dc_map().find(h)) return p;
  auto& slot = temps().dcs[h];
  if (!slot) {
    slot = std::make_unique<CDC>();
    slot->m_hDC = slot->m_hAttribDC = h;
  }
  return slot.get();
}
// Output and attribute DC start out as the same handle; the text measuring functions further down
// tell them apart. A null handle is refused and leaves the object unchanged.
BOOL CDC::Attach(HDC h) {
  if (!h) return FALSE;
  m_hDC = m_hAttribDC = h;
  dc_map().add(h, this);
  return TRUE;
}
HDC CDC::Detach() {
  HDC h = m_hDC;
  if (h) dc_map().remove(h, this);
  m_hDC = m_hAttribDC = nullptr;
  return h;
}
// A null pointer gives a memory DC compatible with the screen. The new DC is owned by this object
// and deleted with it.
BOOL CDC::CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->GetSafeHdc() : nullptr)); }
BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  return ::DeleteDC(Detach());
}
int CDC::SaveDC() { return ::SaveDC(m_hDC); }
BOOL CDC::RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
int CDC::GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

// Returns the previously selected object so that the caller can select it back. If nobody attached
// that handle, the result is a temporary wrapper, valid until the thread's temporary maps are
// cleared, so it is meant for short use and not for storing. A null result handle gives a null
// pointer.
CPen* CDC::SelectObject(CPen* p) { return CPen::FromHandle((HPEN)::SelectObject(m_hDC, p->GetSafeHandle())); }
CBrush* CDC::SelectObject(CBrush* b) { return CBrush::FromHandle((HBRUSH)::SelectObject(m_hDC, b->GetSafeHandle())); }
CFont* CDC::SelectObject(CFont* f) { return CFont::FromHandle((HFONT)::SelectObject(m_hDC, f->GetSafeHandle())); }
CBitmap* CDC::SelectObject(CBitmap* b) { return CBitmap::FromHandle((HBITMAP)::SelectObject(m_hDC, b->GetSafeHandle())); }
// A region becomes the clip region, so the result is a complexity code and not a previous object.
// GDI copies the region, and r stays independent of the DC. A null region removes the clipping.
int CDC::SelectObject(CRgn* r) { return ::SelectClipRgn(m_hDC, (HRGN)r->GetSafeHandle()); }
// The kind of the previous object is unknown here, so a handle without a wrapper comes back as a
// plain CGdiObject. Asking for it later as CPen or CBrush makes temp_gdi() replace that temporary.
CGdiObject* CDC::SelectObject(CGdiObject* o) {
  return CGdiObject::FromHandle(::SelectObject(m_hDC, o->GetSafeHandle()));
}
HGDIOBJ CDC::SelectObject(HGDIOBJ o) { return ::SelectObject(m_hDC, o); }
CGdiObject* CDC::SelectStockObject(int index) {
  return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index)));
}
CPen* CDC::GetCurrentPen() const { return CPen::FromHandle((HPEN)::GetCurrentObject(m_hDC, OBJ_PEN)); }
CBrush* CDC::GetCurrentBrush() const { return CBrush::FromHandle((HBRUSH)::GetCurrentObject(m_hDC, OBJ_BRUSH)); }
CFont* CDC::GetCurrentFont() const { return CFont::FromHandle((HFONT)::GetCurrentObject(m_hDC, OBJ_FONT)); }
CBitmap* CDC::GetCurrentBitmap() const { return CBitmap::FromHandle((HBITMAP)::GetCurrentObject(m_hDC, OBJ_BITMAP)); }

// The 50% grey checkerboard brush of drag rectangles and splitters.
CBrush* PASCAL CDC::GetHalftoneBrush() {
  // Built once on first use and kept for the life of the process. Callers share it and must
  // neither delete nor detach it.
  static CBrush* brush = [] {
    WORD bits[8];
    // Rows alternate between 0x5555 and 0xAAAA (0x5555 shifted left by one), which shifts the dots
    // by one pixel per row. Each row of a 1 bpp bitmap takes a whole WORD; both of its bytes are
    // equal, so byte order does not matter.
    for (int i = 0; i < 8; ++i) bits[i] = (WORD)(0x5555 << (i & 1));
    HBITMAP bm = ::CreateBitmap(8, 8, 1, 1, bits);
    auto* b = new CBrush;
    // The pattern brush keeps its own copy of the pattern, so the bitmap can be deleted as soon as
    // the brush exists.
    b->Attach(::CreatePatternBrush(bm));
    ::DeleteObject(bm);
    return b;
  }();
  return brush;
}

// Like the other attribute setters here, this returns the previous value, which a caller keeps to
// restore the DC afterwards.
COLORREF CDC::SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hDC); }
int CDC::SetBkMode(int m) { return ::SetBkMode(m_hDC, m); }
int CDC::GetBkMode() const { return ::GetBkMode(m_hDC); }
COLORREF CDC::SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hDC); }
UINT CDC::SetTextAlign(UINT a) { return ::SetTextAlign(m_hDC, a); }
UINT CDC::GetTextAlign() const { return ::GetTextAlign(m_hDC); }
int CDC::SetROP2(int r) { return ::SetROP2(m_hDC, r); }
int CDC::GetROP2() const { return ::GetROP2(m_hDC); }
int CDC::SetStretchBltMode(int m) { return ::SetStretchBltMode(m_hDC, m); }
int CDC::GetStretchBltMode() const { return ::GetStretchBltMode(m_hDC); }
int CDC::SetPolyFillMode(int m) { return ::SetPolyFillMode(m_hDC, m); }
int CDC::GetPolyFillMode() const { return ::GetPolyFillMode(m_hDC); }
int CDC::SetMapMode(int m) { return ::SetMapMode(m_hDC, m); }
int CDC::GetMapMode() const { return ::GetMapMode(m_hDC); }
int CDC::SetGraphicsMode(int m) { return ::SetGraphicsMode(m_hDC, m); }
int CDC::GetGraphicsMode() const { return ::GetGraphicsMode(m_hDC); }
BOOL CDC::SetWorldTransform(const XFORM* x) { return ::SetWorldTransform(m_hDC, x); }
BOOL CDC::ModifyWorldTransform(const XFORM* x, DWORD mode) { return ::ModifyWorldTransform(m_hDC, x, mode); }
BOOL CDC::GetWorldTransform(XFORM* x) const { return ::GetWorldTransform(m_hDC, x); }
CPoint CDC::SetViewportOrg(int x, int y) {
  // The old origin is returned for restoring. Zero initialisation makes the result (0, 0) if the
  // call stores nothing.
  POINT o{0, 0};
  ::SetViewportOrgEx(m_hDC, x, y, &o);
  return CPoint(o);
}
CPoint CDC::OffsetViewportOrg(int dx, int dy) {
  POINT o{0, 0};
  ::OffsetViewportOrgEx(m_hDC, dx, dy, &o);
  return CPoint(o);
}
CPoint CDC::GetViewportOrg() const {
  POINT o{0, 0};
  ::GetViewportOrgEx(m_hDC, &o);
  return CPoint(o);
}
CPoint CDC::SetWindowOrg(int x, int y) {
  POINT o{0, 0};
  ::SetWindowOrgEx(m_hDC, x, y, &o);
  return CPoint(o);
}
CPoint CDC::OffsetWindowOrg(int dx, int dy) {
  POINT o{0, 0};
  ::OffsetWindowOrgEx(m_hDC, dx, dy, &o);
  return CPoint(o);
}
CPoint CDC::GetWindowOrg() const {
  POINT o{0, 0};
  ::GetWindowOrgEx(m_hDC, &o);
  return CPoint(o);
}
void CDC::DPtoLP(LPPOINT pts, int n) const { ::DPtoLP(m_hDC, pts, n); }
// A RECT is laid out as two consecutive POINTs, so {10, 20, 30, 40} is converted as (10, 20) and
// (30, 40). Under a mapping that flips an axis, top may end up greater than bottom.
void CDC::DPtoLP(LPRECT rc) const { ::DPtoLP(m_hDC, (LPPOINT)rc, 2); }
void CDC::LPtoDP(LPPOINT pts, int n) const { ::LPtoDP(m_hDC, pts, n); }
void CDC::LPtoDP(LPRECT rc) const { ::LPtoDP(m_hDC, (LPPOINT)rc, 2); }
CPoint CDC::GetCurrentPosition() const {
  POINT p{0, 0};
  ::GetCurrentPositionEx(m_hDC, &p);
  return CPoint(p);
}

// Passing a null pointer removes the clip region, since GetSafeHandle() turns it into a null
// handle.
int CDC::SelectClipRgn(CRgn* r) { return ::SelectClipRgn(m_hDC, (HRGN)r->GetSafeHandle()); }
// A null region makes sense just with RGN_COPY, where it resets the clipping; the other modes need
// a region to combine with.
int CDC::SelectClipRgn(CRgn* r, int mode) { return ::ExtSelectClipRgn(m_hDC, (HRGN)r->GetSafeHandle(), mode); }
int CDC::ExcludeClipRect(int l, int t, int r, int b) { return ::ExcludeClipRect(m_hDC, l, t, r, b); }
int CDC::IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
int CDC::OffsetClipRgn(int dx, int dy) { return ::OffsetClipRgn(m_hDC, dx, dy); }
int CDC::GetClipBox(LPRECT rc) const { return ::GetClipBox(m_hDC, rc); }
BOOL CDC::PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
BOOL CDC::RectVisible(LPCRECT rc) const { return ::RectVisible(m_hDC, rc); }

CPoint CDC::MoveTo(int x, int y) {
  POINT o{0, 0};
  ::MoveToEx(m_hDC, x, y, &o);
  return CPoint(o);
}
BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
BOOL CDC::Polyline(const POINT* p, int n) { return ::Polyline(m_hDC, p, n); }
BOOL CDC::PolylineTo(const POINT* p, int n) { return ::PolylineTo(m_hDC, p, (DWORD)n); }
BOOL CDC::PolyPolyline(const POINT* p, const DWORD* c, int n) { return ::PolyPolyline(m_hDC, p, c, (DWORD)n); }
BOOL CDC::Polygon(const POINT* p, int n) { return ::Polygon(m_hDC, p, n); }
BOOL CDC::PolyPolygon(const POINT* p, const INT* c, int n) { return ::PolyPolygon(m_hDC, p, c, n); }
BOOL CDC::PolyBezier(const POINT* p, int n) { return ::PolyBezier(m_hDC, p, (DWORD)n); }
BOOL CDC::Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
BOOL CDC::RoundRect(int l, int t, int r, int b, int w, int h) { return ::RoundRect(m_hDC, l, t, r, b, w, h); }
BOOL CDC::Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
BOOL CDC::Arc(int l, int t, int r, int b, int xs, int ys, int xe, int ye) { return ::Arc(m_hDC, l, t, r, b, xs, ys, xe, ye); }
BOOL CDC::Pie(int l, int t, int r, int b, int xs, int ys, int xe, int ye) { return ::Pie(m_hDC, l, t, r, b, xs, ys, xe, ye); }
BOOL CDC::Chord(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return ::Chord(m_hDC, l, t, r, b, xs, ys, xe, ye);
}
BOOL CDC::AngleArc(int x, int y, int r, float s, float w) { return ::AngleArc(m_hDC, x, y, (DWORD)r, s, w); }

void CDC::FillRect(LPCRECT rc, CBrush* br) { ::FillRect(m_hDC, rc, (HBRUSH)br->GetSafeHandle()); }
void CDC::FrameRect(LPCRECT rc, CBrush* br) { ::FrameRect(m_hDC, rc, (HBRUSH)br->GetSafeHandle()); }
void CDC::InvertRect(LPCRECT rc) { ::InvertRect(m_hDC, rc); }
void CDC::DrawFocusRect(LPCRECT rc) { ::DrawFocusRect(m_hDC, rc); }
// As MFC does: the background colour stays set to c.
void CDC::FillSolidRect(LPCRECT rc, COLORREF c) {
  ::SetBkColor(m_hDC, c);
  ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, rc, nullptr, 0, nullptr);
}
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF c) {
  // The size is turned into edges without any check, so a negative cx or cy gives a rectangle with
  // swapped edges. Draw3dRect() makes use of that for its right and bottom lines.
  RECT r{x, y, x + cx, y + cy};
  FillSolidRect(&r, c);
}
void CDC::Draw3dRect(LPCRECT rc, COLORREF tl, COLORREF br) {
  Draw3dRect(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, tl, br);
}
// The top and left lines stop one pixel short, so the top right and bottom left corners take the
// colour br. The DC's background colour is left at br afterwards, as each line goes through
// FillSolidRect().
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF tl, COLORREF br) {
  FillSolidRect(x, y, cx - 1, 1, tl);
  FillSolidRect(x, y, 1, cy - 1, tl);
  // Width -1 counts back from the outer edge. For x = 0, y = 0, cx = 10, cy = 5 the rectangle is
  // {10, 0, 9, 5}, meaning column 9, and the bottom line {0, 5, 10, 4} means row 4. This depends
  // on the opaque fill accepting swapped edges.
  FillSolidRect(x + cx, y, -1, cy, br);
  FillSolidRect(x, y + cy, cx, -1, br);
}
void CDC::DrawDragRect(LPCRECT rc, SIZE sz, LPCRECT last, SIZE last_sz, CBrush* br, CBrush* last_br) {
  // erase the last frame, draw the new one; both with PATINVERT
  auto frame = [&](LPCRECT r, SIZE s, CBrush* b) {
    // A null rectangle means no frame: `last` is null on the first call of a drag, and rc can be
    // null to erase the last frame without drawing another.
    if (!r) return;
    CBrush* use = b ? b : GetHalftoneBrush();
    // The four strips must not overlap, since PATINVERT is an XOR and inverting a corner twice
    // would blank it. The sides therefore start below the top strip and are 2 * s.cy shorter. For
    // a 100 x 50 rectangle and a 2 x 2 frame, the strips are two of 100 x 2 and two of 2 x 46.
    HGDIOBJ old = ::SelectObject(m_hDC, use->GetSafeHandle());
    ::PatBlt(m_hDC, r->left, r->top, r->right - r->left, s.cy, PATINVERT);
    ::PatBlt(m_hDC, r->left, r->bottom - s.cy, r->right - r->left, s.cy, PATINVERT);
    ::PatBlt(m_hDC, r->left, r->top + s.cy, s.cx, r->bottom - r->top - 2 * s.cy, PATINVERT);
    ::PatBlt(m_hDC, r->right - s.cx, r->top + s.cy, s.cx, r->bottom - r->top - 2 * s.cy, PATINVERT);
    ::SelectObject(m_hDC, old);
  };
  // Erasing means drawing the same frame a second time, so the caller has to pass exactly the
  // rectangle, thickness and brush of the previous call. If last_br is null, br is taken to have
  // been used then as well, and without either the halftone brush.
  frame(last, last_sz, last_br ? last_br : br);
  frame(rc, sz, br);
}
BOOL CDC::FillRgn(CRgn* r, CBrush* b) { return ::FillRgn(m_hDC, (HRGN)r->GetSafeHandle(), (HBRUSH)b->GetSafeHandle()); }
BOOL CDC::FrameRgn(CRgn* r, CBrush* b, int w, int h) {
  return ::FrameRgn(m_hDC, (HRGN)r->GetSafeHandle(), (HBRUSH)b->GetSafeHandle(), w, h);
}
BOOL CDC::InvertRgn(CRgn* r) { return ::InvertRgn(m_hDC, (HRGN)r->GetSafeHandle()); }
BOOL CDC::PaintRgn(CRgn* r) { return ::PaintRgn(m_hDC, (HRGN)r->GetSafeHandle()); }
BOOL CDC::GradientFill(TRIVERTEX* v, ULONG nv, void* mesh, ULONG nm, DWORD mode) {
  return ::GradientFill(m_hDC, v, nv, mesh, nm, mode);
}

BOOL CDC::PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, DWORD rop) {
  // A null src ends up as a null source DC, which suits raster operations that use no source.
  return ::BitBlt(m_hDC, x, y, w, h, src->GetSafeHdc(), xs, ys, rop);
}
BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, DWORD rop) {
  return ::StretchBlt(m_hDC, x, y, w, h, src->GetSafeHdc(), xs, ys, ws, hs, rop);
}
BOOL CDC::AlphaBlend(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, BLENDFUNCTION bf) {
  return ::AlphaBlend(m_hDC, x, y, w, h, src->GetSafeHdc(), xs, ys, ws, hs, bf);
}
BOOL CDC::TransparentBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, UINT clr) {
  return ::TransparentBlt(m_hDC, x, y, w, h, src->GetSafeHdc(), xs, ys, ws, hs, clr);
}
COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
COLORREF CDC::SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
BOOL CDC::SetPixelV(int x, int y, COLORREF c) { return ::SetPixelV(m_hDC, x, y, c); }
BOOL CDC::DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
// The DrawState() overloads put their object in the LPARAM and add the matching DST_ type to the
// flags, so callers pass just the DSS_ state bits. No drawing callback is used.
BOOL CDC::DrawState(CPoint pt, CSize sz, HBITMAP bmp, UINT flags, HBRUSH br) {
  return ::DrawStateA(m_hDC, br, nullptr, (LPARAM)bmp, 0, pt.x, pt.y, sz.cx, sz.cy, flags | DST_BITMAP);
}
BOOL CDC::DrawState(CPoint pt, CSize sz, CBitmap* bmp, UINT flags, CBrush* br) {
  return DrawState(pt, sz, (HBITMAP)bmp->GetSafeHandle(), flags, (HBRUSH)br->GetSafeHandle());
}
BOOL CDC::DrawState(CPoint pt, CSize sz, HICON icon, UINT flags, HBRUSH br) {
  return ::DrawStateA(m_hDC, br, nullptr, (LPARAM)icon, 0, pt.x, pt.y, sz.cx, sz.cy, flags | DST_ICON);
}
BOOL CDC::DrawState(CPoint pt, CSize sz, HICON icon, UINT flags, CBrush* br) {
  // Calls the HBRUSH overload. A null CBrush becomes a null brush handle through GetSafeHandle().
  return DrawState(pt, sz, icon, flags, (HBRUSH)br->GetSafeHandle());
}
BOOL CDC::DrawState(CPoint pt, CSize sz, LPCTSTR text, UINT flags, BOOL prefix, int n, HBRUSH br) {
  // n is the text length and travels in the WPARAM; 0 lets DrawState() take the length from the
  // terminating NUL. With prefix set, an ampersand marks the next character for underlining
  // instead of being drawn.
  return ::DrawStateA(m_hDC, br, nullptr, (LPARAM)text, (WPARAM)n, pt.x, pt.y, sz.cx, sz.cy,
                      flags | (prefix ? DST_PREFIXTEXT : DST_TEXT));
}
BOOL CDC::DrawState(CPoint pt, CSize sz, LPCTSTR text, UINT flags, BOOL prefix, int n, CBrush* br) {
  return DrawState(pt, sz, text, flags, prefix, n, (HBRUSH)br->GetSafeHandle());
}

BOOL CDC::TextOut(int x, int y, LPCTSTR s, int n) { return ::TextOutA(m_hDC, x, y, s, n); }
BOOL CDC::TextOut(int x, int y, const CString& s) { return ::TextOutA(m_hDC, x, y, s.GetString(), s.GetLength()); }
BOOL CDC::ExtTextOut(int x, int y, UINT opts, LPCRECT rc, LPCTSTR s, UINT n, LPINT dx) {
  return ::ExtTextOutA(m_hDC, x, y, opts, rc, s, n, dx);
}
BOOL CDC::ExtTextOut(int x, int y, UINT opts, LPCRECT rc, const CString& s, LPINT dx) {
  return ::ExtTextOutA(m_hDC, x, y, opts, rc, s.GetString(), (UINT)s.GetLength(), dx);
}
int CDC::DrawText(LPCTSTR s, int n, LPRECT rc, UINT fmt) { return ::DrawTextA(m_hDC, s, n, rc, fmt); }
int CDC::DrawText(const CString& s, LPRECT rc, UINT fmt) { return ::DrawTextA(m_hDC, s.GetString(), s.GetLength(), rc, fmt); }
int CDC::DrawTextEx(LPTSTR s, int n, LPRECT rc, UINT fmt, LPDRAWTEXTPARAMS dtp) {
  return ::DrawTextExA(m_hDC, s, n, rc, fmt, dtp);
}
int CDC::DrawTextEx(const CString& s, LPRECT rc, UINT fmt, LPDRAWTEXTPARAMS dtp) {
  // DrawTextExA takes a writable buffer and s is const, so a copy is passed. DT_MODIFYSTRING is
  // removed below because changed text would be lost with the copy.
  std::string copy(s.GetString(), s.GetLength());
  // Spare room behind the text. The length passed on is still that of s, so these NULs are not
  // part of what is drawn.
  copy.append(4, '\0');
  return ::DrawTextExA(m_hDC, copy.data(), s.GetLength(), rc, fmt & ~DT_MODIFYSTRING, dtp);
}
// Measures on the attribute DC and falls back to the output DC if there is none.
// GetOutputTextExtent() always asks the output DC; after Attach() the two are the same handle and
// the results agree.
CSize CDC::GetTextExtent(LPCTSTR s, int n) const {
  SIZE sz{0, 0};
  ::GetTextExtentPoint32A(m_hAttribDC ? m_hAttribDC : m_hDC, s, n, &sz);
  return CSize(sz.cx, sz.cy);
}
CSize CDC::GetTextExtent(const CString& s) const { return GetTextExtent(s.GetString(), s.GetLength()); }
CSize CDC::GetOutputTextExtent(LPCTSTR s, int n) const {
  SIZE sz{0, 0};
  ::GetTextExtentPoint32A(m_hDC, s, n, &sz);
  return CSize(sz.cx, sz.cy);
}
CSize CDC::GetOutputTextExtent(const CString& s) const { return GetOutputTextExtent(s.GetString(), s.GetLength()); }
CSize CDC::GetTabbedTextExtent(LPCTSTR s, int n, int ntabs, LPINT tabs) const {
  // measure with tabs expanded as TabbedTextOut does
  TEXTMETRICA tm;
  ::GetTextMetricsA(m_hDC, &tm);
  // One step serves as the distance between tab stops for the whole string: the first entry of
  // tabs, or eight average character widths if none is given.
  int step = ntabs > 0 && tabs ? tabs[0] : tm.tmAveCharWidth * 8;
  // The step is a divisor below, so zero or a negative value is replaced. The inner max covers a
  // font that reports an average width of 0.
  if (step <= 0) step = 8 * std::max<LONG>(tm.tmAveCharWidth, 1);
  int x = 0, start = 0;
  // A negative n means that the text is NUL-terminated; a null pointer then counts as empty text.
  if (n < 0) n = s ? (int)strlen(s) : 0;
  // Runs to i == n inclusive, so the text after the last tab is measured too. The end test comes
  // before s[i], which keeps s[n] from being read.
  for (int i = 0; i <= n; ++i) {
    if (i == n || s[i] == '\t') {
      SIZE sz{0, 0};
      ::GetTextExtentPoint32A(m_hDC, s + start, i - start, &sz);
      x += sz.cx;
      // Moves to the next stop strictly beyond x. With a step of 64, x = 14 goes to 64, while x =
      // 64 goes to 128, so a tab always takes up some width. The text's end, unlike a tab, adds
      // nothing.
      if (i < n) x = (x / step + 1) * step;
      start = i + 1;
    }
  }
  // The height comes from the font, so an empty string is still one line high.
  return CSize(x, tm.tmHeight);
}
BOOL CDC::GetTextExtentExPoint(LPCTSTR s, int n, int max_extent, LPINT fit, LPINT dx, LPSIZE sz) const {
  return ::GetTextExtentExPointA(m_hDC, s, n, max_extent, fit, dx, sz);
}
// Uses the attribute DC like GetTextExtent(), so metrics and extents describe the same DC.
// GetOutputTextMetrics() is the counterpart for the output DC.
BOOL CDC::GetTextMetrics(LPTEXTMETRIC tm) const { return ::GetTextMetricsA(m_hAttribDC ? m_hAttribDC : m_hDC, tm); }
BOOL CDC::GetOutputTextMetrics(LPTEXTMETRIC tm) const { return ::GetTextMetricsA(m_hDC, tm); }
BOOL CDC::GetCharWidth(UINT first, UINT last, LPINT w) const { return ::GetCharWidthA(m_hDC, first, last, w); }
int CDC::GetTextFace(int count, LPTSTR face) const { return ::GetTextFaceA(m_hDC, count, face); }
int CDC::GetTextFace(CString& face) const {
  char buf[LF_FACESIZE];
  int n = ::GetTextFaceA(m_hDC, LF_FACESIZE, buf);
  face = buf;
  return n;
}
int CDC::SetTextCharacterExtra(int e) { return ::SetTextCharacterExtra(m_hDC, e); }
int CDC::GetTextCharacterExtra() const { return ::GetTextCharacterExtra(m_hDC); }

// ---------------------------------------------------------------- CImageList
CImageList::~CImageList() { DeleteImageList(); }
HIMAGELIST CImageList::GetSafeHandle() const { return is_null(this) ? nullptr : m_hImageList; }
// Follows the same scheme as CDC::FromHandle(): the temporary is owned by this thread's map, and
// the image list stays with its real owner.
CImageList* PASCAL CImageList::FromHandle(HIMAGELIST h) {
  if (!h) return nullptr;
  if (CImageList* p = il_map().find(h)) return p;
  auto& slot = temps().lists[h];
  if (!slot) {
    slot = std::make_unique<CImageList>();
    slot->m_hImageList = h;
  }
  return slot.get();
}
BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
  return Attach(::ImageList_Create(cx, cy, flags, initial, grow));
}
// Duplicates the images, so both lists can be changed and destroyed independently. A null source
// returns FALSE without calling GDI.
BOOL CImageList::Create(CImageList* src) { return src && Attach(::ImageList_Duplicate(src->GetSafeHandle())); }
// Ownership passes to this object, whose destructor destroys the list. A list already held is not
// destroyed here, so call DeleteImageList() or Detach() first.
BOOL CImageList::Attach(HIMAGELIST h) {
  if (!h) return FALSE;
  m_hImageList = h;
  il_map().add(h, this);
  return TRUE;
}
HIMAGELIST CImageList::Detach() {
  HIMAGELIST h = m_hImageList;
  if (h) il_map().remove(h, this);
  m_hImageList = nullptr;
  return h;
}
BOOL CImageList::DeleteImageList() {
  if (!m_hImageList) return FALSE;
  // As for GDI objects, the list is unregistered before it is destroyed, so the map does not keep
  // an entry for a dead handle.
  return ::ImageList_Destroy(Detach());
}
int CImageList::GetImageCount() const { return ::ImageList_GetImageCount(m_hImageList); }
BOOL CImageList::SetImageCount(UINT n) { return ::ImageList_SetImageCount(m_hImageList, n); }
int CImageList::Add(CBitmap* b, CBitmap* m) {
  // A null mask pointer is passed as a null handle, which means the images come without a mask.
  return ::ImageList_Add(m_hImageList, (HBITMAP)b->GetSafeHandle(), (HBITMAP)m->GetSafeHandle());
}
// Pixels of colour m become the transparent part, so no separate mask bitmap is needed.
int CImageList::Add(CBitmap* b, COLORREF m) { return ::ImageList_AddMasked(m_hImageList, (HBITMAP)b->GetSafeHandle(), m); }
// Index -1 makes ImageList_ReplaceIcon append the icon and return its new index; Replace() below
// uses the same call with an existing index.
int CImageList::Add(HICON icon) { return ::ImageList_ReplaceIcon(m_hImageList, -1, icon); }
BOOL CImageList::Remove(int i) { return ::ImageList_Remove(m_hImageList, i); }
BOOL CImageList::Replace(int i, CBitmap* b, CBitmap* m) {
  return ::ImageList_Replace(m_hImageList, i, (HBITMAP)b->GetSafeHandle(), (HBITMAP)m->GetSafeHandle());
}
int CImageList::Replace(int i, HICON icon) { return ::ImageList_ReplaceIcon(m_hImageList, i, icon); }
// Creates a new icon that belongs to the caller, who has to free it with DestroyIcon().
HICON CImageList::ExtractIcon(int i) { return ::ImageList_GetIcon(m_hImageList, i, ILD_NORMAL); }
BOOL CImageList::Draw(CDC* dc, int i, POINT pt, UINT style) {
  return ::ImageList_Draw(m_hImageList, i, dc->GetSafeHdc(), pt.x, pt.y, style);
}
BOOL CImageList::DrawEx(CDC* dc, int i, POINT pt, SIZE sz, COLORREF bk, COLORREF fg, UINT style) {
  return ::ImageList_DrawEx(m_hImageList, i, dc->GetSafeHdc(), pt.x, pt.y, sz.cx, sz.cy, bk, fg, style);
}
COLORREF CImageList::SetBkColor(COLORREF c) { return ::ImageList_SetBkColor(m_hImageList, c); }
COLORREF CImageList::GetBkColor() const { return ::ImageList_GetBkColor(m_hImageList); }
BOOL CImageList::GetImageInfo(int i, IMAGEINFO* info) const { return ::ImageList_GetImageInfo(m_hImageList, i, info); }

// ---------------------------------------------------------------- CImage
namespace Gdiplus {
// The GDI+ format identifiers, matched bytewise in encode_image(). BMP and PNG have an encoder
// there; JPEG and GIF have none.
const GUID ImageFormatBMP = {0xb96b3cab, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
const GUID ImageFormatPNG = {0xb96b3caf, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
const GUID ImageFormatJPEG = {0xb96b3cae, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
const GUID ImageFormatGIF = {0xb96b3cb0, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
}  // namespace Gdiplus

CImage::~CImage() { Destroy(); }

// Makes bmp the current bitmap and caches its geometry, so pixel access needs no further lookup.
// If its pixels cannot be reached, the image stays empty and does not take over the handle.
void CImage::set_from(HBITMAP bmp) {
  bmp_ = bmp;
  plat::DibPixels p;
  if (!plat::gdi_bitmap_pixels(bmp, &p)) {
    bmp_ = nullptr;
    return;
  }
  w_ = p.width;
  h_ = p.height;
  bpp_ = p.bpp;
  // GetBits is the first stored row's address for bottom-up DIBs: row 0 with a negative pitch
  bits_ = p.bits;
  pitch_ = p.stride;
}

// The depth a loaded image takes: 32 with an alpha channel, else the source's own.
static int loaded_depth(const plat::DecodedImage& d) {
  // Alpha wins over the stored depth: an 8 bit palette image with transparency is reported as 32.
  if (d.has_alpha) return 32;
  switch (d.bpp) {
    case 1: case 4: case 8: case 16: case 24: case 32: return d.bpp;
    // Depths without a matching bitmap format are mapped to a usual one, for example 2 to 4 and 48
    // to 24.
    default: return d.bpp < 8 ? 4 : d.bpp < 16 ? 8 : 24;
  }
}

// Shared end of both Load() functions: decode, build the bitmap, take ownership of it, then record
// what the source was. Data that cannot be decoded gives E_FAIL before anything is attached.
HRESULT CImage::load_bytes(const std::vector<uint8_t>& bytes) {
  plat::DecodedImage d;
  if (!plat::gdi_decode_image(bytes.data(), bytes.size(), &d)) return E_FAIL;
  HBITMAP hb = plat::gdi_bitmap_from_image(d, false);  // straight alpha, as the ATL class gives it
  if (!hb) return E_OUTOFMEMORY;
  const int depth = loaded_depth(d);
  // Pixels are held as 32 bits; the bitmap reports 32 or, for every other depth, colour (24).
  if (depth != 32) plat::gdi::get_bitmap(hb)->bpp = 24;
  // Has to come before the next two lines, because Attach() takes the depth from the bitmap and
  // clears alpha_. For an 8 bit source without alpha, the bitmap says 24 while bpp_ ends up as 8.
  Attach(hb, DIBOR_BOTTOMUP);
  bpp_ = depth;
  alpha_ = d.has_alpha;
  return S_OK;
}

HRESULT CImage::Load(LPCTSTR file) {
  if (!file) return E_INVALIDARG;
  // The arguments are checked first, so a null name leaves the current image alone. From here on
  // the old image is gone, even if reading or decoding fails.
  Destroy();
  std::vector<uint8_t> bytes;
  if (!plat::gdi::read_host_file(plat::to_host_path(file).c_str(), &bytes)) return E_FAIL;
  return load_bytes(bytes);
}

HRESULT CImage::Load(IStream* stream) {
  if (!stream) return E_INVALIDARG;
  Destroy();
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  for (;;) {
    ULONG got = 0;
    HRESULT hr = stream->Read(buf, sizeof buf, &got);
    // Appended before the result is looked at, so bytes delivered together with an error are kept.
    if (got) bytes.insert(bytes.end(), buf, buf + got);
    // A read error ends the loop just like the end of the stream, and the decoder decides whether
    // the collected bytes form an image. The size test bounds memory: reading stops once more than
    // 512 MiB have been gathered.
    if (FAILED(hr) || got == 0 || bytes.size() > (512u << 20)) break;
  }
  return load_bytes(bytes);
}

void CImage::LoadFromResource(HINSTANCE inst, LPCTSTR name) {
  Destroy();
  // Size 0 x 0 without LR_DEFAULTSIZE keeps the resource's own dimensions. A DIB section is asked
  // for because set_from() needs direct access to the pixels.
  HBITMAP hb = (HBITMAP)::LoadImageA(inst, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
  // There is no return value, so a resource that is not found shows up as an image without a
  // bitmap.
  if (hb) Attach(hb);
}
void CImage::LoadFromResource(HINSTANCE inst, UINT id) { LoadFromResource(inst, MAKEINTRESOURCE(id)); }

BOOL CImage::Create(int w, int h, int bpp, DWORD flags) { return CreateEx(w, h, bpp, BI_RGB, nullptr, flags); }
// The compression and mask arguments are accepted but unused. The old image is destroyed before
// the arguments are checked, so a refused call also leaves the object empty.
BOOL CImage::CreateEx(int w, int h, int bpp, DWORD, const DWORD*, DWORD flags) {
  Destroy();
  if (w <= 0 || h == 0 || (bpp != 32 && bpp != 24 && bpp != 16 && bpp != 8 && bpp != 1)) return FALSE;
  // The sign of h gives the row order: h = -50 makes a top-down bitmap of 50 rows, h = 50 a
  // bottom-up one.
  HBITMAP hb = plat::gdi_create_dib32(w, std::abs(h), h < 0, nullptr);
  if (!hb) return FALSE;
  // Every depth is held as 32 bits; other depths report their depth (bits are 32-bit).
  if (bpp != 32) plat::gdi::get_bitmap(hb)->bpp = bpp;
  // Comes after the depth has been set on the bitmap, since set_from() copies the depth from
  // there.
  set_from(hb);
  // The alpha flag counts only for 32 bpp; at other depths it is ignored and Draw() does not
  // blend.
  alpha_ = (flags & createAlphaChannel) && bpp == 32;
  return TRUE;
}

void CImage::Destroy() {
  // The cached DC goes first: a bitmap that is still selected into a DC cannot be deleted. The
  // count is reset whatever its value, so a DC obtained from GetDC() must not be used after this.
  if (dc_) {
    ::SelectObject(dc_, dc_old_);
    ::DeleteDC(dc_);
    dc_ = nullptr;
    dc_refs_ = 0;
  }
  // Detach() clears the members and returns the handle, so a second Destroy() finds nothing to do.
  if (bmp_) ::DeleteObject(Detach());
}

// Takes ownership of bmp after freeing the current bitmap, so bmp must not be the one already
// held. The orientation argument is unused, as set_from() reads the row order from the bitmap.
// alpha_ starts out false; load_bytes() sets it afterwards.
void CImage::Attach(HBITMAP bmp, DIBOrientation) {
  Destroy();
  set_from(bmp);
  alpha_ = false;
}

// The caller becomes the owner of the bitmap. A cached DC is not touched here, so each GetDC()
// should have been matched by ReleaseDC() first, or the bitmap stays selected.
HBITMAP CImage::Detach() {
  HBITMAP b = bmp_;
  bmp_ = nullptr;
  bits_ = nullptr;
  w_ = h_ = bpp_ = pitch_ = 0;
  return b;
}

void* CImage::GetPixelAddress(int x, int y) {
  if (!bits_ || x < 0 || y < 0 || x >= w_ || y >= h_) return nullptr;
  // A pixel takes 4 bytes whatever bpp_ reports. The pitch is signed: with bits_ at row 0 and a
  // pitch of -400, pixel (3, 2) lies at bits_ - 800 + 12.
  return (uint8_t*)bits_ + (ptrdiff_t)y * pitch_ + x * 4;
}
COLORREF CImage::GetPixel(int x, int y) const {
  // The cast is needed just because GetPixelAddress() is not const; the pixel is only read.
  // Coordinates outside the image give CLR_INVALID.
  auto* p = (const uint32_t*)const_cast<CImage*>(this)->GetPixelAddress(x, y);
  return p ? plat::gdi::px_to_colorref(*p) : CLR_INVALID;
}
void CImage::SetPixel(int x, int y, COLORREF c) {
  auto* p = (uint32_t*)GetPixelAddress(x, y);
  // Carries over the old top byte, where a 32 bit pixel holds its alpha, since a COLORREF has none
  // to offer. Coordinates outside the image are ignored.
  if (p) *p = (*p & 0xFF000000u) | plat::gdi::colorref_to_px(c);
}

// Creates one memory DC on demand and shares it among nested users by counting. If a caller holds
// the DC while Draw() runs, the count goes to 2 and back to 1, and the DC survives. Each
// successful call needs a matching ReleaseDC().
HDC CImage::GetDC() const {
  if (!bmp_) return nullptr;
  if (!dc_) {
    dc_ = ::CreateCompatibleDC(nullptr);
    // The object selected originally is remembered, because it has to be put back before the DC is
    // deleted.
    dc_old_ = ::SelectObject(dc_, bmp_);
  }
  ++dc_refs_;
  return dc_;
}
void CImage::ReleaseDC() const {
  // Only the last release goes on to free the DC; a call without a live DC does nothing. Restoring
  // the old object below frees the bitmap for selection into another DC.
  if (!dc_ || --dc_refs_ > 0) return;
  ::SelectObject(dc_, dc_old_);
  ::DeleteDC(dc_);
  dc_ = nullptr;
}

BOOL CImage::Draw(HDC dst, int x, int y, int w, int h, int xs, int ys, int ws, int hs) const {
  if (!bmp_) return FALSE;
  HDC src = GetDC();
  BOOL ok;
  // Per-pixel alpha takes precedence over a transparent colour, and a plain stretched copy is the
  // fallback. The constant alpha of 255 leaves the blending entirely to the pixels.
  if (alpha_ && bpp_ == 32) {
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ok = ::AlphaBlend(dst, x, y, w, h, src, xs, ys, ws, hs, bf);
  } else if (transparent_ >= 0) {
    ok = ::TransparentBlt(dst, x, y, w, h, src, xs, ys, ws, hs, GetPixel(0, 0));
  } else {
    ok = ::StretchBlt(dst, x, y, w, h, src, xs, ys, ws, hs, SRCCOPY);
  }
  ReleaseDC();
  return ok;
}
BOOL CImage::Draw(HDC dst, const RECT& d, const RECT& s) const {
  // Converts corners to position and size. The other Draw() overloads supply the whole image as
  // the source and end in the same full version.
  return Draw(dst, d.left, d.top, d.right - d.left, d.bottom - d.top, s.left, s.top, s.right - s.left, s.bottom - s.top);
}
BOOL CImage::Draw(HDC dst, int x, int y) const { return Draw(dst, x, y, w_, h_, 0, 0, w_, h_); }
BOOL CImage::Draw(HDC dst, int x, int y, int w, int h) const { return Draw(dst, x, y, w, h, 0, 0, w_, h_); }
BOOL CImage::Draw(HDC dst, const RECT& d) const { return Draw(dst, d.left, d.top, d.right - d.left, d.bottom - d.top); }

BOOL CImage::AlphaBlend(HDC dst, int x, int y, BYTE a, BYTE op) const { return AlphaBlend(dst, x, y, w_, h_, 0, 0, w_, h_, a, op); }
BOOL CImage::AlphaBlend(HDC dst, const POINT& p, BYTE a, BYTE op) const { return AlphaBlend(dst, p.x, p.y, a, op); }
BOOL CImage::AlphaBlend(HDC dst, int x, int y, int w, int h, int xs, int ys, int ws, int hs, BYTE a, BYTE op) const {
  if (!bmp_) return FALSE;
  HDC src = GetDC();
  // a applies to the whole image, and the pixels' own alpha is added only if the image has one.
  // With a = 128 and no alpha channel, everything is drawn at about half strength.
  BLENDFUNCTION bf{op, 0, a, (BYTE)(alpha_ ? AC_SRC_ALPHA : 0)};
  BOOL ok = ::AlphaBlend(dst, x, y, w, h, src, xs, ys, ws, hs, bf);
  ReleaseDC();
  return ok;
}
BOOL CImage::AlphaBlend(HDC dst, const RECT& d, const RECT& s, BYTE a, BYTE op) const {
  return AlphaBlend(dst, d.left, d.top, d.right - d.left, d.bottom - d.top, s.left, s.top, s.right - s.left,
                    s.bottom - s.top, a, op);
}
BOOL CImage::BitBlt(HDC dst, int x, int y, DWORD rop) const { return BitBlt(dst, x, y, w_, h_, 0, 0, rop); }
BOOL CImage::BitBlt(HDC dst, int x, int y, int w, int h, int xs, int ys, DWORD rop) const {
  // An empty image fails before a DC is created. From here GetDC() and ReleaseDC() stay paired on
  // each path, as they do in the other drawing functions.
  if (!bmp_) return FALSE;
  HDC src = GetDC();
  BOOL ok = ::BitBlt(dst, x, y, w, h, src, xs, ys, rop);
  ReleaseDC();
  return ok;
}
BOOL CImage::StretchBlt(HDC dst, int x, int y, int w, int h, DWORD rop) const {
  return StretchBlt(dst, x, y, w, h, 0, 0, w_, h_, rop);
}
BOOL CImage::StretchBlt(HDC dst, int x, int y, int w, int h, int xs, int ys, int ws, int hs, DWORD rop) const {
  if (!bmp_) return FALSE;
  HDC src = GetDC();
  BOOL ok = ::StretchBlt(dst, x, y, w, h, src, xs, ys, ws, hs, rop);
  ReleaseDC();
  return ok;
}
BOOL CImage::TransparentBlt(HDC dst, int x, int y, int w, int h, UINT clr) const {
  return TransparentBlt(dst, x, y, w, h, 0, 0, w_, h_, clr);
}
BOOL CImage::TransparentBlt(HDC dst, int x, int y, int w, int h, int xs, int ys, int ws, int hs, UINT clr) const {
  if (!bmp_) return FALSE;
  HDC src = GetDC();
  // CLR_INVALID stands for "no colour given" and selects the colour of the top left pixel as the
  // key.
  UINT key = clr == CLR_INVALID ? GetPixel(0, 0) : clr;
  BOOL ok = ::TransparentBlt(dst, x, y, w, h, src, xs, ys, ws, hs, key);
  ReleaseDC();
  return ok;
}

// Comparing raw bytes works because a GUID has no padding between its members.
static bool same_guid(const GUID& a, const GUID& b) { return memcmp(&a, &b, sizeof(GUID)) == 0; }

static bool encode_image(const CImage& img, HBITMAP bmp, const GUID& fmt, const char* ext, bool alpha,
                         std::vector<uint8_t>* out) {
  plat::DibPixels p;
  if (!plat::gdi_bitmap_pixels(bmp, &p)) return false;
  // The size is computed in size_t so that the product of two ints cannot overflow for large
  // images.
  std::vector<uint32_t> px((size_t)p.width * p.height);
  // Copies row by row, because the stride may be negative or differ from the row length while the
  // encoders get a tightly packed array.
  for (int y = 0; y < p.height; ++y) memcpy(&px[(size_t)y * p.width], plat::gdi_pixel_row(p, y), (size_t)p.width * 4);
  // The identifier or the file extension, in any letter case, can select a format. BMP is tested
  // first when the two disagree.
  bool bmp_fmt = same_guid(fmt, Gdiplus::ImageFormatBMP) || (ext && strcasecmp(ext, ".bmp") == 0);
  // An empty identifier without a .bmp extension falls back to PNG. That covers a file name
  // without an extension as well as a stream, which has no name at all.
  bool png_fmt = same_guid(fmt, Gdiplus::ImageFormatPNG) || (ext && strcasecmp(ext, ".png") == 0) ||
                 (same_guid(fmt, GUID{}) && !bmp_fmt);
  (void)img;
  if (bmp_fmt) return plat::gdi::encode_bmp(px.data(), p.width, p.height, alpha ? 32 : 24, out);
  if (png_fmt) return plat::gdi::encode_png(px.data(), p.width, p.height, alpha, out);
  return false;  // JPEG and GIF output are not provided
}

HRESULT CImage::Save(LPCTSTR file, const GUID& fmt) const {
  if (!bmp_ || !file) return E_FAIL;
  // Finds the last dot of the whole path, so for "a.b/file" the result is ".b/file". That matches
  // no known extension, and the identifier alone decides.
  const char* dot = strrchr(file, '.');
  std::vector<uint8_t> out;
  // The image is encoded in memory first, so an unsupported format fails before an existing file
  // is touched. Alpha is written only if the image has a channel and is 32 bpp.
  if (!encode_image(*this, bmp_, fmt, dot, alpha_ && bpp_ == 32, &out)) return E_FAIL;
  return plat::gdi::write_file_atomic(plat::to_host_path(file).c_str(), out) ? S_OK : E_FAIL;
}

HRESULT CImage::Save(IStream* stream, const GUID& fmt) const {
  if (!bmp_ || !stream) return E_FAIL;
  std::vector<uint8_t> out;
  // There is no file name to look at, so the format depends on fmt alone.
  if (!encode_image(*this, bmp_, fmt, nullptr, alpha_ && bpp_ == 32, &out)) return E_FAIL;
  ULONG put = 0;
  HRESULT hr = stream->Write(out.data(), (ULONG)out.size(), &put);
  // A short write counts as a failure even when the stream reports success, since a truncated
  // image would be useless.
  return SUCCEEDED(hr) && put == out.size() ? S_OK : E_FAIL;
}
