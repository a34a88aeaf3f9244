// MFC drawing classes: CGdiObject and its wrappers (CPen, CBrush, CFont, CBitmap, CRgn),
// CDC, CImageList and the ATL image class CImage. Included after afxbase.h (CString, CRect).
#pragma once
#include <cstdint>
#include <vector>

#include "wintypes.h"
#include "wingdi.h"
#include "gdi_stream.h"
#include "afxbase.h"

// Wraps GDI handles in C++ objects so that drawing code can create, select and draw with them. A
// pen, brush, font, bitmap or region wrapper gets its handle from a Create call or Attach and is
// then selected into a CDC, whose drawing calls use what is selected. FromHandle goes the other
// way, from a raw handle to a temporary wrapper that lasts no longer than the thread's next idle
// cleanup. Select the previous object back into the DC before deleting one that is in use. CImage
// stands apart: it holds its own bitmap and draws straight to an HDC.
class CDC;

class CGdiObject : public CObject {
 public:
  // Null until a Create call or Attach supplies a handle. The member is public, so code that
  // writes it directly must settle what happens to the handle it replaces.
  HGDIOBJ m_hObject = nullptr;

  CGdiObject() = default;
  virtual ~CGdiObject();
  // Copying is disabled because two wrappers holding one handle would both claim it. Hand a handle
  // over with Detach on one object and Attach on the other.
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  // Both accept a null object, as MFC code relies on (defined out of line).
  operator HGDIOBJ() const { return GetSafeHandle(); }
  HGDIOBJ GetSafeHandle() const;
  // The result may be a temporary wrapper that afx_delete_temp_gdi_maps frees at idle time, so use
  // the pointer at once and don't store it in a member. Keep the handle instead and call
  // FromHandle again.
  static CGdiObject* PASCAL FromHandle(HGDIOBJ h);
  BOOL Attach(HGDIOBJ h);
  // Gives up the handle without deleting it, so from here on the caller has to delete it.
  HGDIOBJ Detach();
  BOOL DeleteObject();
  int GetObject(int size, LPVOID out) const;
  UINT GetObjectType() const;
  BOOL CreateStockObject(int index);
  // Does no work on the object: the result just tells whether a handle is held.
  BOOL UnrealizeObject() { return m_hObject != nullptr; }
  // Compares handles, not properties: two pens created alike are unequal, while two empty wrappers
  // are equal because both hold null.
  BOOL operator==(const CGdiObject& o) const { return m_hObject == o.m_hObject; }
  BOOL operator!=(const CGdiObject& o) const { return m_hObject != o.m_hObject; }
};

class CPen : public CGdiObject {
 public:
  CPen() = default;
  CPen(int style, int width, COLORREF color);
  // The styles array holds nstyle dash and gap lengths and matters for PS_USERSTYLE pens. A
  // literal 0 as the third argument would fit both this overload and the COLORREF one and fail to
  // compile, so write RGB(0, 0, 0) for black.
  CPen(int style, int width, const LOGBRUSH* lb, int nstyle = 0, const DWORD* styles = nullptr);
  static CPen* PASCAL FromHandle(HPEN h);
  operator HPEN() const { return (HPEN)GetSafeHandle(); }
  BOOL CreatePen(int style, int width, COLORREF color);
  BOOL CreatePen(int style, int width, const LOGBRUSH* lb, int nstyle = 0, const DWORD* styles = nullptr);
  BOOL CreatePenIndirect(LPLOGPEN lp);
  // Returns the number of bytes GetObject stored, with 0 meaning failure, so test the result
  // before reading the structure.
  int GetLogPen(LOGPEN* lp) { return GetObject(sizeof(LOGPEN), lp); }
  int GetExtLogPen(EXTLOGPEN* lp) { return GetObject(sizeof(EXTLOGPEN), lp); }
};

class CBitmap;

class CBrush : public CGdiObject {
 public:
  CBrush() = default;
  // A literal 0 matches both this constructor and the CBitmap pointer one and is rejected as
  // ambiguous; pass RGB(0, 0, 0) for a black brush.
  explicit CBrush(COLORREF color);
  CBrush(int hatch, COLORREF color);
  explicit CBrush(CBitmap* bmp);
  static CBrush* PASCAL FromHandle(HBRUSH h);
  operator HBRUSH() const { return (HBRUSH)GetSafeHandle(); }
  BOOL CreateSolidBrush(COLORREF color);
  BOOL CreateHatchBrush(int hatch, COLORREF color);
  BOOL CreatePatternBrush(CBitmap* bmp);
  BOOL CreateBrushIndirect(const LOGBRUSH* lb);
  BOOL CreateDIBPatternBrush(const void* packed_dib, UINT usage);
  int GetLogBrush(LOGBRUSH* lb) { return GetObject(sizeof(LOGBRUSH), lb); }
};

class CFont : public CGdiObject {
 public:
  CFont() = default;
  static CFont* PASCAL FromHandle(HFONT h);
  operator HFONT() const { return (HFONT)GetSafeHandle(); }
  BOOL CreateFontIndirect(const LOGFONT* lf);
  // Eight BYTE parameters stand in a row, from italic to pitch_family, so two swapped arguments
  // still compile. Check their order against the LOGFONT fields when changing a call.
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                  BYTE underline, BYTE strikeout, BYTE charset, BYTE out_precision, BYTE clip_precision,
                  BYTE quality, BYTE pitch_family, LPCTSTR face);
  // Point size in tenths of a point, converted with the DC's (or the screen's) 96 dpi.
  BOOL CreatePointFont(int point_size_tenths, LPCTSTR face, CDC* dc = nullptr);
  // Here lfHeight is in tenths of a point, not in logical units. At 96 dpi a height of 90 (9
  // points) comes to 90 * 96 / 720 = 12 pixels.
  BOOL CreatePointFontIndirect(const LOGFONT* lf, CDC* dc = nullptr);
  int GetLogFont(LOGFONT* lf) { return GetObject(sizeof(LOGFONT), lf); }
};

class CBitmap : public CGdiObject {
 public:
  CBitmap() = default;
  static CBitmap* PASCAL FromHandle(HBITMAP h);
  operator HBITMAP() const { return (HBITMAP)GetSafeHandle(); }
  BOOL CreateBitmap(int w, int h, UINT planes, UINT bpp, const void* bits);
  BOOL CreateBitmapIndirect(LPBITMAP bm);
  // Takes its colour format from what the DC holds. A new memory DC starts with a 1 by 1
  // monochrome bitmap, so passing that DC gives a monochrome bitmap; pass the window or screen DC
  // for a colour one.
  BOOL CreateCompatibleBitmap(CDC* dc, int w, int h);
  BOOL CreateDiscardableBitmap(CDC* dc, int w, int h);
  BOOL LoadBitmap(LPCTSTR name);
  BOOL LoadBitmap(UINT id);
  int GetBitmap(BITMAP* bm) { return GetObject(sizeof(BITMAP), bm); }
  DWORD GetBitmapBits(DWORD size, LPVOID bits) const;
  DWORD SetBitmapBits(DWORD size, const void* bits);
  CSize GetBitmapDimension() const;
};

class CRgn : public CGdiObject {
 public:
  CRgn() = default;
  static CRgn* PASCAL FromHandle(HRGN h);
  operator HRGN() const { return (HRGN)GetSafeHandle(); }
  BOOL CreateRectRgn(int l, int t, int r, int b);
  BOOL CreateRectRgnIndirect(LPCRECT rc);
  BOOL CreateEllipticRgn(int l, int t, int r, int b);
  BOOL CreateEllipticRgnIndirect(LPCRECT rc);
  BOOL CreateRoundRectRgn(int l, int t, int r, int b, int w, int h);
  BOOL CreatePolygonRgn(LPPOINT pts, int n, int mode);
  BOOL CreatePolyPolygonRgn(LPPOINT pts, LPINT counts, int n, int mode);
  // Stores the result in this object, which must already hold a region, for instance an empty one
  // from CreateRectRgn(0, 0, 0, 0). It returns the kind of region that results, where ERROR is 0
  // and an empty result is NULLREGION (1), so a nonzero value does not mean there is any area.
  int CombineRgn(const CRgn* a, const CRgn* b, int mode);
  int CopyRgn(const CRgn* src);
  BOOL EqualRgn(const CRgn* other) const;
  int OffsetRgn(int dx, int dy);
  int OffsetRgn(POINT pt) { return OffsetRgn(pt.x, pt.y); }
  int GetRgnBox(LPRECT rc) const;
  BOOL PtInRegion(int x, int y) const;
  BOOL PtInRegion(POINT pt) const { return PtInRegion(pt.x, pt.y); }
  BOOL RectInRegion(LPCRECT rc) const;
  // Reshapes the region already held instead of creating a new one, so a Create call must have
  // come first.
  void SetRectRgn(int l, int t, int r, int b);
  void SetRectRgn(LPCRECT rc) { SetRectRgn(rc->left, rc->top, rc->right, rc->bottom); }
};

class CDC : public CObject {
 public:
  HDC m_hDC = nullptr;
  // Queries such as text metrics go to this DC while output goes to m_hDC. The two usually hold
  // the same handle and differ when output is recorded or redirected but measured against another
  // device.
  HDC m_hAttribDC = nullptr;
  BOOL m_bPrinting = FALSE;

  CDC() = default;
  virtual ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  operator HDC() const { return GetSafeHdc(); }
  HDC GetSafeHdc() const;  // null for a null object
  static CDC* PASCAL FromHandle(HDC h);
  BOOL Attach(HDC h);
  HDC Detach();
  // This setter and the three calls after it change just the stored handle. Nothing is deleted or
  // released, so whoever supplied the DC still has to free it.
  virtual void SetAttribDC(HDC h) { m_hAttribDC = h; }
  virtual void SetOutputDC(HDC h) { m_hDC = h; }
  virtual void ReleaseAttribDC() { m_hAttribDC = nullptr; }
  virtual void ReleaseOutputDC() { m_hDC = nullptr; }
  BOOL IsPrinting() const { return m_bPrinting; }

  // A null dc asks for a memory DC that matches the screen. Select a bitmap into the new DC before
  // drawing, since it starts out with a single monochrome pixel.
  BOOL CreateCompatibleDC(CDC* dc);
  BOOL DeleteDC();
  // Returns a level to pass to RestoreDC, or 0 on failure. RestoreDC(-1) goes back to the latest
  // save; restoring an older level also drops the saves made after it.
  virtual int SaveDC();
  virtual BOOL RestoreDC(int saved);
  int GetDeviceCaps(int index) const;

  // objects
  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  // Virtual, unlike the pen, brush and bitmap overloads, so a derived DC can step in when a font
  // is chosen. Overriding it hides the other SelectObject overloads in the derived class unless a
  // using declaration brings them back.
  virtual CFont* SelectObject(CFont* font);
  // A bitmap can be selected into one DC at a time, and that must be a memory DC. Keep the
  // returned previous bitmap and select it back before deleting either the bitmap or the DC.
  CBitmap* SelectObject(CBitmap* bmp);
  // Sets the clipping region and returns its complexity, so there is no previous object to restore
  // as with the other overloads.
  int SelectObject(CRgn* rgn);
  CGdiObject* SelectObject(CGdiObject* obj);
  HGDIOBJ SelectObject(HGDIOBJ obj);
  virtual CGdiObject* SelectStockObject(int index);
  CPen* GetCurrentPen() const;
  CBrush* GetCurrentBrush() const;
  CFont* GetCurrentFont() const;
  CBitmap* GetCurrentBitmap() const;
  // The brush is shared, so callers must not delete it.
  static CBrush* PASCAL GetHalftoneBrush();

  // state
  virtual COLORREF SetBkColor(COLORREF c);
  COLORREF GetBkColor() const;
  int SetBkMode(int mode);
  int GetBkMode() const;
  virtual COLORREF SetTextColor(COLORREF c);
  COLORREF GetTextColor() const;
  UINT SetTextAlign(UINT align);
  UINT GetTextAlign() const;
  int SetROP2(int rop);
  int GetROP2() const;
  int SetStretchBltMode(int mode);
  int GetStretchBltMode() const;
  int SetPolyFillMode(int mode);
  int GetPolyFillMode() const;
  virtual int SetMapMode(int mode);
  int GetMapMode() const;
  int SetGraphicsMode(int mode);
  int GetGraphicsMode() const;
  // Takes effect only after SetGraphicsMode(GM_ADVANCED); in the default graphics mode the call
  // fails.
  BOOL SetWorldTransform(const XFORM* xf);
  BOOL ModifyWorldTransform(const XFORM* xf, DWORD mode);
  BOOL GetWorldTransform(XFORM* xf) const;
  virtual CPoint SetViewportOrg(int x, int y);
  CPoint SetViewportOrg(POINT pt) { return SetViewportOrg(pt.x, pt.y); }
  virtual CPoint OffsetViewportOrg(int dx, int dy);
  CPoint GetViewportOrg() const;
  CPoint SetWindowOrg(int x, int y);
  CPoint SetWindowOrg(POINT pt) { return SetWindowOrg(pt.x, pt.y); }
  CPoint OffsetWindowOrg(int dx, int dy);
  CPoint GetWindowOrg() const;
  void DPtoLP(LPPOINT pts, int n = 1) const;
  // Converts the two corners in place. If the mapping flips an axis, top can end up greater than
  // bottom, and the rectangle then needs CRect::NormalizeRect before any hit test.
  void DPtoLP(LPRECT rc) const;
  void LPtoDP(LPPOINT pts, int n = 1) const;
  void LPtoDP(LPRECT rc) const;
  CPoint GetCurrentPosition() const;

  // clipping
  int SelectClipRgn(CRgn* rgn);
  int SelectClipRgn(CRgn* rgn, int mode);
  int ExcludeClipRect(int l, int t, int r, int b);
  // Reads the four edges through rc without a test, so rc must not be null. The other inline
  // overloads that unpack a rectangle have the same precondition.
  int ExcludeClipRect(LPCRECT rc) { return ExcludeClipRect(rc->left, rc->top, rc->right, rc->bottom); }
  int IntersectClipRect(int l, int t, int r, int b);
  int IntersectClipRect(LPCRECT rc) { return IntersectClipRect(rc->left, rc->top, rc->right, rc->bottom); }
  int OffsetClipRgn(int dx, int dy);
  virtual int GetClipBox(LPRECT rc) const;
  BOOL PtVisible(int x, int y) const;
  BOOL PtVisible(POINT pt) const { return PtVisible(pt.x, pt.y); }
  BOOL RectVisible(LPCRECT rc) const;

  // lines and shapes
  CPoint MoveTo(int x, int y);
  CPoint MoveTo(POINT pt) { return MoveTo(pt.x, pt.y); }
  BOOL LineTo(int x, int y);
  BOOL LineTo(POINT pt) { return LineTo(pt.x, pt.y); }
  BOOL Polyline(const POINT* pts, int n);
  BOOL PolylineTo(const POINT* pts, int n);
  BOOL PolyPolyline(const POINT* pts, const DWORD* counts, int n);
  BOOL Polygon(const POINT* pts, int n);
  // The points of the polygons lie one after another in pts, and counts[i] says how many belong to
  // polygon i. Counts of 3 and 4 therefore need 7 points, with n = 2.
  BOOL PolyPolygon(const POINT* pts, const INT* counts, int n);
  // The first curve takes four points and each further one takes three, since it starts where the
  // last ended. Two curves thus need n = 7.
  BOOL PolyBezier(const POINT* pts, int n);
  BOOL Rectangle(int l, int t, int r, int b);
  BOOL Rectangle(LPCRECT rc) { return Rectangle(rc->left, rc->top, rc->right, rc->bottom); }
  BOOL RoundRect(int l, int t, int r, int b, int w, int h);
  BOOL RoundRect(LPCRECT rc, POINT pt) { return RoundRect(rc->left, rc->top, rc->right, rc->bottom, pt.x, pt.y); }
  BOOL Ellipse(int l, int t, int r, int b);
  BOOL Ellipse(LPCRECT rc) { return Ellipse(rc->left, rc->top, rc->right, rc->bottom); }
  // The rectangle bounds the whole ellipse. The points (xs, ys) and (xe, ye) just give directions
  // from its centre, so they need not lie on the curve.
  BOOL Arc(int l, int t, int r, int b, int xs, int ys, int xe, int ye);
  BOOL Arc(LPCRECT rc, POINT s, POINT e) { return Arc(rc->left, rc->top, rc->right, rc->bottom, s.x, s.y, e.x, e.y); }
  BOOL Pie(int l, int t, int r, int b, int xs, int ys, int xe, int ye);
  BOOL Pie(LPCRECT rc, POINT s, POINT e) { return Pie(rc->left, rc->top, rc->right, rc->bottom, s.x, s.y, e.x, e.y); }
  BOOL Chord(int l, int t, int r, int b, int xs, int ys, int xe, int ye);
  BOOL Chord(LPCRECT rc, POINT s, POINT e) { return Chord(rc->left, rc->top, rc->right, rc->bottom, s.x, s.y, e.x, e.y); }
  // Angles are in degrees, counterclockwise from the x axis. A line is first drawn from the
  // current position to the start of the arc, so call MoveTo beforehand if that line matters.
  BOOL AngleArc(int x, int y, int r, float start, float sweep);

  // areas
  void FillRect(LPCRECT rc, CBrush* br);
  void FrameRect(LPCRECT rc, CBrush* br);
  void InvertRect(LPCRECT rc);
  void DrawFocusRect(LPCRECT rc);
  void FillSolidRect(LPCRECT rc, COLORREF c);
  // Takes a size where the RECT form takes edges: the rectangle (10, 10, 30, 20) is x = 10, y =
  // 10, cx = 20, cy = 10 here.
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF c);
  // In this pair br is the colour of the bottom and right edges, not a brush as in the calls
  // above.
  void Draw3dRect(LPCRECT rc, COLORREF tl, COLORREF br);
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF tl, COLORREF br);
  // Removes the frame drawn for last and draws the one for rc. Pass null as last on the first
  // call, then the previous rectangle and size each time, or old frames stay on the screen.
  void DrawDragRect(LPCRECT rc, SIZE sz, LPCRECT last, SIZE last_sz, CBrush* br = nullptr, CBrush* last_br = nullptr);
  BOOL FillRgn(CRgn* rgn, CBrush* br);
  BOOL FrameRgn(CRgn* rgn, CBrush* br, int w, int h);
  BOOL InvertRgn(CRgn* rgn);
  BOOL PaintRgn(CRgn* rgn);
  // Here nv counts vertices and nm counts mesh entries; an entry names two vertices by index for a
  // rectangle and three for a triangle. Vertex colours are 16 bits wide, so an 8-bit 0x80 is
  // written as 0x8000.
  BOOL GradientFill(TRIVERTEX* v, ULONG nv, void* mesh, ULONG nm, DWORD mode);

  // bitmaps
  BOOL PatBlt(int x, int y, int w, int h, DWORD rop);
  BOOL BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, DWORD rop);
  BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, DWORD rop);
  BOOL AlphaBlend(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, BLENDFUNCTION bf);
  BOOL TransparentBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, UINT clr);
  COLORREF GetPixel(int x, int y) const;
  COLORREF GetPixel(POINT pt) const { return GetPixel(pt.x, pt.y); }
  COLORREF SetPixel(int x, int y, COLORREF c);
  COLORREF SetPixel(POINT pt, COLORREF c) { return SetPixel(pt.x, pt.y, c); }
  BOOL SetPixelV(int x, int y, COLORREF c);
  BOOL DrawIcon(int x, int y, HICON icon);
  BOOL DrawIcon(POINT pt, HICON icon) { return DrawIcon(pt.x, pt.y, icon); }
  BOOL DrawState(CPoint pt, CSize sz, HBITMAP bmp, UINT flags, HBRUSH br = nullptr);
  BOOL DrawState(CPoint pt, CSize sz, CBitmap* bmp, UINT flags, CBrush* br = nullptr);
  BOOL DrawState(CPoint pt, CSize sz, HICON icon, UINT flags, HBRUSH br = nullptr);
  // The brush has no default here because the HBRUSH overload has one: with both defaulted, a call
  // that leaves the brush out would be ambiguous. The two text overloads follow the same rule.
  BOOL DrawState(CPoint pt, CSize sz, HICON icon, UINT flags, CBrush* br);
  BOOL DrawState(CPoint pt, CSize sz, LPCTSTR text, UINT flags, BOOL prefix = TRUE, int n = 0, HBRUSH br = nullptr);
  BOOL DrawState(CPoint pt, CSize sz, LPCTSTR text, UINT flags, BOOL prefix, int n, CBrush* br);

  // text
  virtual BOOL TextOut(int x, int y, LPCTSTR s, int n);
  BOOL TextOut(int x, int y, const CString& s);
  virtual BOOL ExtTextOut(int x, int y, UINT opts, LPCRECT rc, LPCTSTR s, UINT n, LPINT dx);
  BOOL ExtTextOut(int x, int y, UINT opts, LPCRECT rc, const CString& s, LPINT dx);
  // With DT_CALCRECT the call draws nothing and writes the needed size into rc, so pass a copy if
  // the original rectangle is still wanted.
  virtual int DrawText(LPCTSTR s, int n, LPRECT rc, UINT fmt);
  int DrawText(const CString& s, LPRECT rc, UINT fmt);
  // The text is not const because DT_MODIFYSTRING lets the call write the shortened text back into
  // the buffer.
  virtual int DrawTextEx(LPTSTR s, int n, LPRECT rc, UINT fmt, LPDRAWTEXTPARAMS dtp);
  int DrawTextEx(const CString& s, LPRECT rc, UINT fmt, LPDRAWTEXTPARAMS dtp);
  CSize GetTextExtent(LPCTSTR s, int n) const;
  CSize GetTextExtent(const CString& s) const;
  CSize GetOutputTextExtent(LPCTSTR s, int n) const;
  CSize GetOutputTextExtent(const CString& s) const;
  CSize GetTabbedTextExtent(LPCTSTR s, int n, int ntabs, LPINT tabs) const;
  // Stores in fit how many characters stay within max_extent, and in dx the running width after
  // each character, so dx needs room for n entries.
  BOOL GetTextExtentExPoint(LPCTSTR s, int n, int max_extent, LPINT fit, LPINT dx, LPSIZE sz) const;
  BOOL GetTextMetrics(LPTEXTMETRIC tm) const;
  BOOL GetOutputTextMetrics(LPTEXTMETRIC tm) const;
  // Both ends are included, so widths needs last - first + 1 entries: 26 for 'A' to 'Z'.
  BOOL GetCharWidth(UINT first, UINT last, LPINT widths) const;
  int GetTextFace(int count, LPTSTR face) const;
  int GetTextFace(CString& face) const;
  int SetTextCharacterExtra(int extra);
  int GetTextCharacterExtra() const;
};

class CImageList : public CObject {
 public:
  HIMAGELIST m_hImageList = nullptr;

  CImageList() = default;
  virtual ~CImageList();
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  operator HIMAGELIST() const { return GetSafeHandle(); }
  HIMAGELIST GetSafeHandle() const;  // null for a null object
  static CImageList* PASCAL FromHandle(HIMAGELIST h);
  BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
  BOOL Create(CImageList* src);
  BOOL Attach(HIMAGELIST h);
  HIMAGELIST Detach();
  BOOL DeleteImageList();
  int GetImageCount() const;
  BOOL SetImageCount(UINT n);
  int Add(CBitmap* bmp, CBitmap* mask);
  // Pixels of the colour mask become the transparent part of the new images. The result is the
  // index of the first image added, or -1 on failure, so 0 is a success.
  int Add(CBitmap* bmp, COLORREF mask);
  int Add(HICON icon);
  BOOL Remove(int i);
  BOOL Replace(int i, CBitmap* bmp, CBitmap* mask);
  int Replace(int i, HICON icon);
  HICON ExtractIcon(int i);
  BOOL Draw(CDC* dc, int i, POINT pt, UINT style);
  BOOL DrawEx(CDC* dc, int i, POINT pt, SIZE sz, COLORREF bk, COLORREF fg, UINT style);
  COLORREF SetBkColor(COLORREF c);
  COLORREF GetBkColor() const;
  BOOL GetImageInfo(int i, IMAGEINFO* info) const;
};

// The ATL image class: a DIB section with loaders and savers. Loaded 32-bit images keep
// straight (not premultiplied) alpha, as on Windows; callers premultiply before AlphaBlend.
// GetBPP of a loaded image is its file's depth (32 with an alpha channel, else 1, 4, 8, 16
// or 24); pixels are always held as 32 bits, so GetBits/GetPitch describe 32-bit rows and
// the bitmap itself reports 32 bits, or 24 for every other depth.
class CImage {
 public:
  enum DIBOrientation { DIBOR_DEFAULT, DIBOR_BOTTOMUP, DIBOR_TOPDOWN };
  static const DWORD createAlphaChannel = 0x01;

  CImage() = default;
  virtual ~CImage();
  CImage(const CImage&) = delete;
  CImage& operator=(const CImage&) = delete;

  operator HBITMAP() const { return bmp_; }
  // Returns an HRESULT, where success is 0: test it with SUCCEEDED or FAILED, since a plain if
  // would take the failure branch for success.
  HRESULT Load(LPCTSTR file);
  HRESULT Load(IStream* stream);
  // Returns nothing, so call IsNull afterwards to learn whether an image was loaded.
  void LoadFromResource(HINSTANCE inst, LPCTSTR name);
  void LoadFromResource(HINSTANCE inst, UINT id);
  BOOL Create(int w, int h, int bpp, DWORD flags = 0);
  BOOL CreateEx(int w, int h, int bpp, DWORD compression, const DWORD* masks = nullptr, DWORD flags = 0);
  void Destroy();
  bool IsNull() const { return bmp_ == nullptr; }
  void Attach(HBITMAP bmp, DIBOrientation orient = DIBOR_DEFAULT);
  HBITMAP Detach();
  int GetWidth() const { return w_; }
  int GetHeight() const { return h_; }
  int GetBPP() const { return bpp_; }
  // Step between rows with this value and not with GetBPP: an image 10 pixels wide from a 24-bit
  // file reports 24, yet its rows hold 10 * 4 = 40 bytes of pixels.
  int GetPitch() const { return pitch_; }
  // The pointer is good only while the image keeps its bitmap; fetch it again after Destroy,
  // Detach or another Load.
  void* GetBits() { return bits_; }
  const void* GetBits() const { return bits_; }
  void* GetPixelAddress(int x, int y);
  COLORREF GetPixel(int x, int y) const;
  void SetPixel(int x, int y, COLORREF c);
  void SetPixelRGB(int x, int y, BYTE r, BYTE g, BYTE b) { SetPixel(x, y, RGB(r, g, b)); }
  bool IsDIBSection() const { return bmp_ != nullptr; }
  bool IsTransparencySupported() const { return true; }
  LONG GetTransparentColor() const { return transparent_; }
  LONG SetTransparentColor(LONG index) { LONG o = transparent_; transparent_ = index; return o; }
  // Changes the flag alone: no pixel is converted or premultiplied.
  void SetHasAlphaChannel(bool has) { alpha_ = has; }
  bool HasAlphaChannel() const { return alpha_; }
  // Pair each call with ReleaseDC. The cached DC and its counter are mutable so that this can work
  // on a const image.
  HDC GetDC() const;
  void ReleaseDC() const;

  BOOL Draw(HDC dst, int x, int y, int w, int h, int xs, int ys, int ws, int hs) const;
  BOOL Draw(HDC dst, const RECT& dr, const RECT& sr) const;
  BOOL Draw(HDC dst, int x, int y) const;
  BOOL Draw(HDC dst, const POINT& pt) const { return Draw(dst, pt.x, pt.y); }
  BOOL Draw(HDC dst, int x, int y, int w, int h) const;
  BOOL Draw(HDC dst, const RECT& dr) const;
  // The constant alpha scales the whole image on top of any alpha per pixel, and 0xFF leaves it as
  // it is. Premultiplying means that a channel of 200 at alpha 128 is stored as 200 * 128 / 255 =
  // 100.
  BOOL AlphaBlend(HDC dst, int x, int y, BYTE alpha = 0xFF, BYTE op = AC_SRC_OVER) const;
  BOOL AlphaBlend(HDC dst, const POINT& pt, BYTE alpha = 0xFF, BYTE op = AC_SRC_OVER) const;
  BOOL AlphaBlend(HDC dst, int x, int y, int w, int h, int xs, int ys, int ws, int hs, BYTE alpha = 0xFF,
                  BYTE op = AC_SRC_OVER) const;
  BOOL AlphaBlend(HDC dst, const RECT& dr, const RECT& sr, BYTE alpha = 0xFF, BYTE op = AC_SRC_OVER) const;
  BOOL BitBlt(HDC dst, int x, int y, DWORD rop = SRCCOPY) const;
  BOOL BitBlt(HDC dst, int x, int y, int w, int h, int xs, int ys, DWORD rop = SRCCOPY) const;
  BOOL StretchBlt(HDC dst, int x, int y, int w, int h, DWORD rop = SRCCOPY) const;
  BOOL StretchBlt(HDC dst, int x, int y, int w, int h, int xs, int ys, int ws, int hs, DWORD rop = SRCCOPY) const;
  // CLR_INVALID is not an RGB colour, so the default means that the caller named none.
  BOOL TransparentBlt(HDC dst, int x, int y, int w, int h, UINT clr = CLR_INVALID) const;
  BOOL TransparentBlt(HDC dst, int x, int y, int w, int h, int xs, int ys, int ws, int hs, UINT clr = CLR_INVALID) const;

  // Save by the file's extension (.png, .bmp; otherwise PNG) or by format GUID.
  HRESULT Save(LPCTSTR file, const GUID& format = GUID{}) const;
  // The format has no default here, since a stream brings no file name whose extension could
  // decide it.
  HRESULT Save(IStream* stream, const GUID& format) const;

 private:
  void set_from(HBITMAP bmp);
  HRESULT load_bytes(const std::vector<uint8_t>& bytes);
  HBITMAP bmp_ = nullptr;
  void* bits_ = nullptr;
  int w_ = 0, h_ = 0, bpp_ = 0, pitch_ = 0;
  bool alpha_ = false;
  // Holds -1 until SetTransparentColor is called, which returns the old value so that a caller can
  // put it back.
  LONG transparent_ = -1;
  mutable HDC dc_ = nullptr;
  mutable HGDIOBJ dc_old_ = nullptr;
  mutable int dc_refs_ = 0;
};

// Encoder formats for CImage::Save.
namespace Gdiplus {
extern const GUID ImageFormatBMP;
extern const GUID ImageFormatPNG;
extern const GUID ImageFormatJPEG;
extern const GUID ImageFormatGIF;
}
#ifndef GUID_NULL
// Each use makes a temporary, so it can be compared or passed by const reference but its address
// can't be taken.
#define GUID_NULL (GUID{})
#endif

namespace plat {
// Frees the temporary wrappers FromHandle made on this thread (called at idle time).
void afx_delete_temp_gdi_maps();
}
