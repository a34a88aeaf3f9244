// Device contexts: creation, selected objects, state, coordinate spaces and clipping.
#include <algorithm>
#include <cmath>

#include "gdi_impl.h"

namespace plat::gdi {

// The table is created on first use and never deleted, so a lookup made while other statics are
// being destroyed at exit still finds it alive.
static HandleTable<DC>& dcs() {
  static auto* t = new HandleTable<DC>;
  return *t;
}
// DC handles carry bit 1.
static HDC add_dc(std::shared_ptr<DC> dc) {
  // A zero from the table means no entry was made and becomes a null handle. The tag relies on
  // table values having their low two bits clear: 0x104 is handed out as 0x106.
  uint32_t v = dcs().add(std::move(dc));
  return v ? (HDC)(uintptr_t)(v | 2u) : nullptr;
}
// Undoes the tagging of add_dc: 0x106 has low bits 10 and looks up 0x104, while null, 0x104 or
// 0x107 fail before the table is asked. The returned pointer shares ownership, so a DC being used
// outlives a DeleteDC made meanwhile on another thread.
std::shared_ptr<DC> get_dc(HDC h) {
  uint32_t v = (uint32_t)(uintptr_t)h;
  if ((uintptr_t)h > 0xFFFFFFFFu || (v & 3) != 2) return nullptr;
  return dcs().get(v & ~3u);
}

// Taking the bitmap this way announces a write: forget() and pixels_will_change() run before the
// pointer is handed out. Code that needs just the size or format, such as device_clip or
// GetDeviceCaps, calls bitmap_info and skips both.
std::shared_ptr<Bitmap> DC::bitmap() const {
  const std::shared_ptr<Bitmap>& b = bitmap_info();
  if (b) {
    b->forget();
    pixels_will_change(*b);
  }
  return b;
}

// Points are row vectors, so this matrix acts first and b second. Scale 2 then shift 10 takes 3 to
// 16; shift 10 then scale 2 gives dx = 20 and takes 3 to 26.
Matrix Matrix::then(const Matrix& b) const {
  Matrix r;
  r.m11 = m11 * b.m11 + m12 * b.m21;
  r.m12 = m11 * b.m12 + m12 * b.m22;
  r.m21 = m21 * b.m11 + m22 * b.m21;
  r.m22 = m21 * b.m12 + m22 * b.m22;
  r.dx = dx * b.m11 + dy * b.m21 + b.dx;
  r.dy = dx * b.m12 + dy * b.m22 + b.dy;
  return r;
}

// A determinant within 1e-12 of zero counts as not invertible; out is then left untouched, so
// callers must test the result before using it.
bool Matrix::invert(Matrix* out) const {
  double det = m11 * m22 - m12 * m21;
  if (std::fabs(det) < 1e-12) return false;
  Matrix r;
  r.m11 = m22 / det;
  r.m12 = -m12 / det;
  r.m21 = -m21 / det;
  r.m22 = m11 / det;
  // The shift is undone after the linear part, hence it goes through the already inverted
  // coefficients. For scale 2 and dx 10 this gives 0.5 and -5, which takes 16 back to 3.
  r.dx = -(dx * r.m11 + dy * r.m21);
  r.dy = -(dx * r.m12 + dy * r.m22);
  *out = r;
  return true;
}

// Maps logical units to DC device units as (p - win_org) * scale + vp_org. In MM_TEXT the extents
// are ignored, and a zero window extent on either axis leaves both scales at 1 instead of dividing
// by zero.
static Matrix page_matrix(const DCState& s) {
  Matrix p;
  double sx = 1, sy = 1;
  if (s.map_mode != MM_TEXT && s.win_ext.cx && s.win_ext.cy) {
    sx = (double)s.vp_ext.cx / s.win_ext.cx;
    sy = (double)s.vp_ext.cy / s.win_ext.cy;
  }
  p.m11 = sx;
  p.m22 = sy;
  // The window origin is in logical units, so it is scaled before being subtracted. With vp_org 5,
  // win_org 10 and scale 2, dx is -15 and logical 10 lands on 5.
  p.dx = s.vp_org.x - s.win_org.x * sx;
  p.dy = s.vp_org.y - s.win_org.y * sy;
  return p;
}

// The transform that LPtoDP and DPtoLP work with: world, page, then the surface origin. It leaves
// out the post_sx and post_sy scale that xform() adds for drawing. The world matrix counts in
// GM_ADVANCED alone.
Matrix DC::logical_xform() const {
  Matrix m = st.graphics_mode == GM_ADVANCED ? st.world : Matrix{};
  m = m.then(page_matrix(st));
  m.dx += origin.x;
  m.dy += origin.y;
  return m;
}

// The full path from logical points to bitmap or page pixels, used for drawing and clipping. The
// shortcut below must keep giving what the general chain gives when there is no world matrix and
// both scales are 1.
Matrix DC::xform() const {
  if (st.graphics_mode != GM_ADVANCED && st.map_mode == MM_TEXT && post_sx == 1 && post_sy == 1) {
    // the common case: a translation alone
    Matrix t;
    t.dx = st.vp_org.x - st.win_org.x + origin.x;
    t.dy = st.vp_org.y - st.win_org.y + origin.y;
    return t;
  }
  Matrix m = st.graphics_mode == GM_ADVANCED ? st.world : Matrix{};
  m = m.then(page_matrix(st));
  // The extra scale goes in before the origin is added, so the origin itself is not scaled.
  if (post_sx != 1 || post_sy != 1) m = m.then(Matrix{post_sx, 0, 0, post_sy, 0, 0});
  m.dx += origin.x;
  m.dy += origin.y;
  return m;
}

// Intersects the bitmap's bounds, a surface's visible rectangle and the selected clip, in bitmap
// pixels. The reference points into the DC's cache and is overwritten by a later call after the
// state has changed, so hold the DC's lock while using it. Without a bitmap the answer is an empty
// region.
const Region& DC::device_clip() const {
  static const Region none;
  const std::shared_ptr<Bitmap>& b = bitmap_info();
  if (!b) return none;
  // the answer depends on these alone: kept while they stay the same
  ClipCache& k = clip_cache_;
  auto same_rect = [](const RECT& x, const RECT& y) {
    return x.left == y.left && x.top == y.top && x.right == y.right && x.bottom == y.bottom;
  };
  // Each input is compared just when it can affect the result: vis for surfaces, origin and clip
  // when a clip is set. Moving the origin of a DC without a clip therefore keeps the cached
  // region, unless vis moves too. A new input to the computation below needs its own test here.
  if (k.valid && k.bw == b->width && k.bh == b->height && k.surface == surface && (!surface || same_rect(k.vis, vis)) &&
      k.has_clip == st.has_clip && (!st.has_clip || (k.origin.x == origin.x && k.origin.y == origin.y && k.clip == st.clip)))
    return k.result;
  Region r = Region::rect(0, 0, b->width, b->height);
  if (surface) r = Region::combine(r, Region::rect(vis.left, vis.top, vis.right, vis.bottom), RGN_AND);
  if (st.has_clip) {
    Region c = st.clip;
    // The clip is stored relative to the DC's origin and shifted on a copy. With origin (10, 10),
    // a clip of (0, 0, 20, 20) covers (10, 10, 30, 30) of the bitmap, and it follows the surface
    // when the origin moves.
    c.offset(origin.x, origin.y);
    r = Region::combine(r, c, RGN_AND);
  }
  k.valid = true;
  k.bw = b->width;
  k.bh = b->height;
  k.surface = surface;
  k.vis = vis;
  k.origin = origin;
  k.has_clip = st.has_clip;
  k.clip = st.has_clip ? st.clip : Region{};
  k.result = std::move(r);
  return k.result;
}

// Gives an ordered rectangle whichever way round the input corners are. True means the transform
// is a pure translation, so the rectangle can be filled as it stands; false tells callers such as
// FillRect to draw the shape through a transformed path instead.
bool rect_to_device(DC& dc, RECT in, RECT* out) {
  Matrix m = dc.xform();
  // Whole-number shifts stay in integer arithmetic. A fractional one, such as a world eDx of 2.5,
  // goes through the rounding below: 1 becomes 3.5 and then 4, and the result is still true.
  if (m.translation_only() && m.dx == (LONG)m.dx && m.dy == (LONG)m.dy) {
    const LONG dx = (LONG)m.dx, dy = (LONG)m.dy;
    *out = RECT{std::min(in.left, in.right) + dx, std::min(in.top, in.bottom) + dy, std::max(in.left, in.right) + dx,
                std::max(in.top, in.bottom) + dy};
    return true;
  }
  double x1 = in.left, y1 = in.top, x2 = in.right, y2 = in.bottom;
  m.apply(x1, y1);
  m.apply(x2, y2);
  out->left = (LONG)std::lround(std::min(x1, x2));
  out->right = (LONG)std::lround(std::max(x1, x2));
  out->top = (LONG)std::lround(std::min(y1, y2));
  out->bottom = (LONG)std::lround(std::max(y1, y2));
  return m.translation_only();
}

// Handle and object are kept side by side: the handle is what SelectObject and GetCurrentObject
// report, the pointer is what drawing uses. Code that changes one must change the other.
static void init_state(DCState& s) {
  s.pen_h = stock(BLACK_PEN);
  s.pen = get_pen(s.pen_h);
  s.brush_h = stock(WHITE_BRUSH);
  s.brush = get_brush(s.brush_h);
  s.font_h = stock(SYSTEM_FONT);
  s.font = get_font(s.font_h);
  s.bitmap_h = default_bitmap();
  s.bmp = get_bitmap(s.bitmap_h);
}

}  // namespace plat::gdi

using namespace plat::gdi;

// Declares dcp, dc and dc_lock in the calling function, so it can stand once per scope and the
// lock lasts until that scope ends. The lock is declared after dcp and so is released before the
// DC can be freed. The mutex is recursive because these functions call one another on the same DC.
#define DC_OR(h, fail)        \
  auto dcp = get_dc(h);       \
  if (!dcp) {                 \
    SetLastError(ERROR_INVALID_HANDLE); \
    return fail;              \
  }                           \
  DC& dc = *dcp;              \
  std::lock_guard<std::recursive_mutex> dc_lock(dc.m)

// The argument is checked but nothing is copied from it: the new DC starts with the stock objects
// and default state whatever hdc has selected. Null is accepted.
HDC WINAPI CreateCompatibleDC(HDC hdc) {
  if (hdc && !get_dc(hdc)) return nullptr;
  auto dc = std::make_shared<DC>();
  init_state(dc->st);
  return add_dc(dc);
}

// Printer and display DCs by name: a screen-sized memory DC stands in for "DISPLAY".
HDC WINAPI CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devmode) {
  if (driver && strcasecmp(driver, "DISPLAY") == 0) return CreateCompatibleDC(nullptr);
  auto dc = std::make_shared<DC>();
  init_state(dc->st);
  dc->memory = false;
  // The handle is made after printer setup succeeds, so a failed call leaves no entry in the
  // table.
  if (!printer_dc_init(*dc, driver, device, output, (const DEVMODEA*)devmode)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return nullptr;
  }
  return add_dc(dc);
}
HDC WINAPI CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devmode) {
  return CreateDCA(driver, device, output, devmode);
}
HDC WINAPI CreateICA(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devmode) {
  return CreateDCA(driver, device, output, devmode);
}
HDC WINAPI CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devmode) {
  return CreateDCA(driver, device, output, devmode);
}

// Makes a DC that draws into a given bitmap: origin is where its device point (0, 0) falls and
// clip is the visible part, both in bitmap pixels. With surface set and memory cleared,
// SelectObject refuses to swap the bitmap.
HDC plat::gdi_create_surface_dc(HBITMAP target, POINT origin, const RECT& clip) {
  auto b = get_as<Bitmap>(target, Kind::Bitmap);  // (not written here)
  if (!b) return nullptr;
  auto dc = std::make_shared<DC>();
  init_state(dc->st);
  dc->memory = false;
  dc->surface = true;
  dc->target = b;
  dc->target_h = target;
  dc->origin = origin;
  dc->vis = clip;
  return add_dc(dc);
}

// Moves the drawing area without touching the selected state. No cache needs clearing, since
// device_clip compares origin and vis itself; a selected clip moves along with the origin.
bool plat::gdi_set_surface_dc_base(HDC hdc, POINT origin, const RECT& clip) {
  auto dc = get_dc(hdc);
  if (!dc || !dc->surface) return false;
  std::lock_guard<std::recursive_mutex> lk(dc->m);
  dc->origin = origin;
  dc->vis = clip;
  return true;
}

bool plat::gdi_set_surface_dc_bitmap(HDC hdc, HBITMAP target) {
  auto dc = get_dc(hdc);
  auto b = get_as<Bitmap>(target, Kind::Bitmap);  // (not written here)
  if (!dc || !dc->surface || !b) return false;
  std::lock_guard<std::recursive_mutex> lk(dc->m);
  // Pointer and handle change together, because gdi_dc_bitmap reports the handle. A bitmap of the
  // same size keeps the cached clip valid, as that depends on width and height and not on the
  // bitmap's identity.
  dc->target = b;
  dc->target_h = target;
  return true;
}

HBITMAP plat::gdi_dc_bitmap(HDC hdc) {
  auto dc = get_dc(hdc);
  if (!dc) return nullptr;
  std::lock_guard<std::recursive_mutex> lk(dc->m);
  // The target's handle may have been deleted since it was set, so it is looked up again and null
  // returned if it no longer resolves, even though the DC's pointer still keeps the bitmap alive.
  if (dc->surface) return get_as<Bitmap>(dc->target_h, Kind::Bitmap) ? dc->target_h : nullptr;
  return (HBITMAP)dc->st.bitmap_h;
}

BOOL WINAPI DeleteDC(HDC hdc) {
  auto dc = get_dc(hdc);
  if (!dc) return FALSE;
  {
    std::lock_guard<std::recursive_mutex> lk(dc->m);
    // The current state and each saved one hold a count on their bitmap. One SaveDC raises a count
    // of 1 to 2, and these lines bring it back to 0 so that the bitmap can be selected elsewhere.
    if (dc->st.bmp) dc->st.bmp->selected--;
    for (auto& s : dc->saved)
      if (s.bmp) s.bmp->selected--;
    dc->saved.clear();
    dc->st.bmp.reset();
    if (dc->job) printer_dc_close(*dc);
  }
  uint32_t v = (uint32_t)(uintptr_t)hdc;
  dcs().remove(v & ~3u);
  return TRUE;
}

// Pushes a copy of the state and returns the new depth, which is the number RestoreDC takes. The
// bitmap's count rises because two states now refer to it.
int WINAPI SaveDC(HDC hdc) {
  DC_OR(hdc, 0);
  dc.saved.push_back(dc.st);
  if (dc.st.bmp) dc.st.bmp->selected++;
  return (int)dc.saved.size();
}

BOOL WINAPI RestoreDC(HDC hdc, int saved) {
  DC_OR(hdc, FALSE);
  int n = (int)dc.saved.size();
  // With three saved states, both -1 and 3 give index 2, and 1 gives index 0. Zero gives -1 and is
  // refused by the range test.
  int idx = saved < 0 ? n + saved : saved - 1;  // -1: the last one
  if (idx < 0 || idx >= n) return FALSE;
  // The current bitmap's count has to be given back before the assignment replaces the pointer.
  // States above idx are discarded as well, and the loop gives back theirs.
  if (dc.st.bmp) dc.st.bmp->selected--;
  dc.st = dc.saved[idx];
  for (int i = idx + 1; i < n; ++i)
    if (dc.saved[i].bmp) dc.saved[i].bmp->selected--;
  dc.saved.resize(idx);  // the restored state's own count moves to dc.st
  return TRUE;
}

// The object's kind decides which slot is replaced, and the previous handle is returned for the
// caller to put back. Regions are different: they return a complexity code, and no old handle
// exists.
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
  DC_OR(hdc, nullptr);
  auto o = get_object(h);
  if (!o) return nullptr;
  HGDIOBJ old = nullptr;
  switch (o->kind) {
    case Kind::Pen:
      old = dc.st.pen_h;
      dc.st.pen_h = h;
      dc.st.pen = std::static_pointer_cast<Pen>(o);
      return old;
    case Kind::Brush:
      old = dc.st.brush_h;
      dc.st.brush_h = h;
      dc.st.brush = std::static_pointer_cast<Brush>(o);
      return old;
    case Kind::Font:
      old = dc.st.font_h;
      dc.st.font_h = h;
      dc.st.font = std::static_pointer_cast<Font>(o);
      return old;
    case Kind::Bitmap: {
      // Surface and printer DCs have a fixed target, so a bitmap can be selected into memory DCs
      // alone.
      if (dc.surface || !dc.memory) return nullptr;
      auto b = std::static_pointer_cast<Bitmap>(o);
      // Selecting the same bitmap again must be caught before the next test, which would refuse it
      // for its own count. The stock exemption there lets the default bitmap sit in many DCs at
      // once.
      if (b == dc.st.bmp) return h;
      if (b->selected > 0 && !b->stock) return nullptr;  // in another DC
      old = dc.st.bitmap_h;
      if (dc.st.bmp) dc.st.bmp->selected--;
      dc.st.bitmap_h = h;
      dc.st.bmp = b;
      b->selected++;
      return old;
    }
    case Kind::Region:
      return (HGDIOBJ)(intptr_t)SelectClipRgn(hdc, (HRGN)h);
    case Kind::Palette:
      // No palette is kept in the state; the stock one is reported as the previous selection.
      return stock(DEFAULT_PALETTE);
  }
  return nullptr;
}

HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
  DC_OR(hdc, nullptr);
  switch (type) {
    case OBJ_PEN: case OBJ_EXTPEN: return dc.st.pen_h;
    case OBJ_BRUSH: return dc.st.brush_h;
    case OBJ_FONT: return dc.st.font_h;
    case OBJ_BITMAP: return dc.st.bitmap_h;
    case OBJ_PAL: return stock(DEFAULT_PALETTE);
  }
  return nullptr;
}

// Printer DCs answer from their own capabilities. Others describe a fixed 1920 by 1080 screen at
// 96 dpi, which sets the sizes in millimetres: 1920 / 96 * 25.4 = 508 and 1080 / 96 * 25.4 =
// 285.75, rounded to 286.
int WINAPI GetDeviceCaps(HDC hdc, int index) {
  DC_OR(hdc, 0);
  if (dc.caps) return printer_caps(*dc.caps, index);
  const std::shared_ptr<Bitmap>& b = dc.bitmap_info();
  switch (index) {
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: case DESKTOPHORZRES: return 1920;
    case VERTRES: case DESKTOPVERTRES: return 1080;
    case HORZSIZE: return 508;
    case VERTSIZE: return 286;
    case BITSPIXEL: return b && b->mono() ? 1 : 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case LOGPIXELSX: case LOGPIXELSY: return 96;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT;
    case SIZEPALETTE: return 0;
    case VREFRESH: return 60;
    case SHADEBLENDCAPS: return 0x3F;
    default: return 0;
  }
}

COLORREF WINAPI GetNearestColor(HDC hdc, COLORREF color) {
  DC_OR(hdc, CLR_INVALID);
  COLORREF c = resolve_color(color);
  const std::shared_ptr<Bitmap>& b = dc.bitmap_info();
  // A monochrome bitmap can hold two colours, so the answer passes through the same to_mono that
  // SetPixel uses and comes out as white or black.
  if (b && b->mono()) return to_mono(colorref_to_px(c)) ? RGB(255, 255, 255) : 0;
  return c;
}

// ---- simple state
#define STATE_SET(name, type, field, fail)       \
  type WINAPI Set##name(HDC hdc, type v) {       \
    DC_OR(hdc, fail);                            \
    type old = dc.st.field;                      \
    dc.st.field = v;                             \
    return old;                                  \
  }                                              \
  type WINAPI Get##name(HDC hdc) {               \
    DC_OR(hdc, fail);                            \
    return dc.st.field;                          \
  }

// Like the other colour setters, this stores the value unchecked and returns the old one; drawing
// resolves it to a pixel later. CLR_INVALID signals a bad handle.
COLORREF WINAPI SetBkColor(HDC hdc, COLORREF c) {
  DC_OR(hdc, CLR_INVALID);
  COLORREF o = dc.st.bk_color;
  dc.st.bk_color = c;
  return o;
}
COLORREF WINAPI GetBkColor(HDC hdc) {
  DC_OR(hdc, CLR_INVALID);
  return dc.st.bk_color;
}
COLORREF WINAPI SetTextColor(HDC hdc, COLORREF c) {
  DC_OR(hdc, CLR_INVALID);
  COLORREF o = dc.st.text_color;
  dc.st.text_color = c;
  return o;
}
COLORREF WINAPI GetTextColor(HDC hdc) {
  DC_OR(hdc, CLR_INVALID);
  return dc.st.text_color;
}
// This colour shows up through brushes that have dc_brush set; with another brush selected it is
// just stored. SetDCPenColor works likewise for the DC pen.
COLORREF WINAPI SetDCBrushColor(HDC hdc, COLORREF c) {
  DC_OR(hdc, CLR_INVALID);
  COLORREF o = dc.st.dc_brush_color;
  dc.st.dc_brush_color = c;
  return o;
}
COLORREF WINAPI GetDCBrushColor(HDC hdc) {
  DC_OR(hdc, CLR_INVALID);
  return dc.st.dc_brush_color;
}
COLORREF WINAPI SetDCPenColor(HDC hdc, COLORREF c) {
  DC_OR(hdc, CLR_INVALID);
  COLORREF o = dc.st.dc_pen_color;
  dc.st.dc_pen_color = c;
  return o;
}
COLORREF WINAPI GetDCPenColor(HDC hdc) {
  DC_OR(hdc, CLR_INVALID);
  return dc.st.dc_pen_color;
}

int WINAPI SetBkMode(HDC hdc, int mode) {
  DC_OR(hdc, 0);
  // A bad mode changes nothing and returns 0, which is not a valid mode and so cannot be mistaken
  // for the previous one. The other mode setters here follow this rule.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  int o = dc.st.bk_mode;
  dc.st.bk_mode = mode;
  return o;
}
int WINAPI GetBkMode(HDC hdc) {
  DC_OR(hdc, 0);
  return dc.st.bk_mode;
}
UINT WINAPI SetTextAlign(HDC hdc, UINT a) {
  DC_OR(hdc, GDI_ERROR);
  UINT o = dc.st.text_align;
  dc.st.text_align = a;
  return o;
}
UINT WINAPI GetTextAlign(HDC hdc) {
  DC_OR(hdc, GDI_ERROR);
  return dc.st.text_align;
}
int WINAPI SetTextCharacterExtra(HDC hdc, int e) {
  // Zero and small negative values are legitimate spacings, so failure needs a value far outside
  // them.
  DC_OR(hdc, (int)0x80000000);
  int o = dc.st.char_extra;
  dc.st.char_extra = e;
  return o;
}
int WINAPI GetTextCharacterExtra(HDC hdc) {
  DC_OR(hdc, (int)0x80000000);
  return dc.st.char_extra;
}
int WINAPI SetROP2(HDC hdc, int r) {
  DC_OR(hdc, 0);
  if (r < R2_BLACK || r > R2_WHITE) return 0;
  int o = dc.st.rop2;
  dc.st.rop2 = r;
  return o;
}
int WINAPI GetROP2(HDC hdc) {
  DC_OR(hdc, 0);
  return dc.st.rop2;
}
int WINAPI SetStretchBltMode(HDC hdc, int m) {
  DC_OR(hdc, 0);
  if (m < BLACKONWHITE || m > HALFTONE) return 0;
  int o = dc.st.stretch_mode;
  dc.st.stretch_mode = m;
  return o;
}
int WINAPI GetStretchBltMode(HDC hdc) {
  DC_OR(hdc, 0);
  return dc.st.stretch_mode;
}
int WINAPI SetPolyFillMode(HDC hdc, int m) {
  DC_OR(hdc, 0);
  if (m != ALTERNATE && m != WINDING) return 0;
  int o = dc.st.poly_fill;
  dc.st.poly_fill = m;
  return o;
}
int WINAPI GetPolyFillMode(HDC hdc) {
  DC_OR(hdc, 0);
  return dc.st.poly_fill;
}
int WINAPI SetMapMode(HDC hdc, int m) {
  DC_OR(hdc, 0);
  if (m < MM_TEXT || m > MM_ANISOTROPIC) return 0;
  int o = dc.st.map_mode;
  dc.st.map_mode = m;
  // fixed modes: 96 dpi device units per logical unit, y up
  auto set = [&](double units_per_inch) {
    // In MM_LOMETRIC this makes 254 logical units equal 96 pixels, so (127, 127) maps to (48, -48)
    // with zero origins. The negative viewport height is what turns the y axis upwards.
    dc.st.win_ext = {(LONG)std::lround(units_per_inch), (LONG)std::lround(units_per_inch)};
    dc.st.vp_ext = {96, -96};
  };
  switch (m) {
    case MM_TEXT: dc.st.win_ext = dc.st.vp_ext = {1, 1}; break;
    case MM_LOMETRIC: set(254); break;
    case MM_HIMETRIC: set(2540); break;
    case MM_LOENGLISH: set(100); break;
    case MM_HIENGLISH: set(1000); break;
    case MM_TWIPS: set(1440); break;
    // The isotropic and anisotropic modes keep the extents in force: coming from MM_LOMETRIC they
    // begin with 254 to 96 and y up, until SetWindowExtEx or SetViewportExtEx changes them.
    default: break;
  }
  return o;
}
int WINAPI GetMapMode(HDC hdc) {
  DC_OR(hdc, 0);
  return dc.st.map_mode;
}
int WINAPI SetGraphicsMode(HDC hdc, int m) {
  DC_OR(hdc, 0);
  if (m != GM_COMPATIBLE && m != GM_ADVANCED) return 0;
  if (m == GM_COMPATIBLE && !(dc.st.world.translation_only() && dc.st.world.dx == 0 && dc.st.world.dy == 0))
    return 0;  // the world transform must be the identity first
  int o = dc.st.graphics_mode;
  dc.st.graphics_mode = m;
  return o;
}
int WINAPI GetGraphicsMode(HDC hdc) {
  DC_OR(hdc, 0);
  return dc.st.graphics_mode;
}
int WINAPI SetArcDirection(HDC hdc, int d) {
  DC_OR(hdc, 0);
  if (d != AD_CLOCKWISE && d != AD_COUNTERCLOCKWISE) return 0;
  int o = dc.st.arc_dir;
  dc.st.arc_dir = d;
  return o;
}
int WINAPI GetArcDirection(HDC hdc) {
  DC_OR(hdc, 0);
  return dc.st.arc_dir;
}

static Matrix from_xform(const XFORM& x) {
  Matrix m;
  m.m11 = x.eM11;
  m.m12 = x.eM12;
  m.m21 = x.eM21;
  m.m22 = x.eM22;
  m.dx = x.eDx;
  m.dy = x.eDy;
  return m;
}

BOOL WINAPI SetWorldTransform(HDC hdc, const XFORM* xf) {
  DC_OR(hdc, FALSE);
  if (!xf || dc.st.graphics_mode != GM_ADVANCED) return FALSE;
  Matrix m = from_xform(*xf), inv;
  // A matrix without an inverse is refused, since DPtoLP and GetClipBox need to run the transform
  // backwards. The inverse itself is thrown away.
  if (!m.invert(&inv)) return FALSE;
  dc.st.world = m;
  return TRUE;
}
BOOL WINAPI ModifyWorldTransform(HDC hdc, const XFORM* xf, DWORD mode) {
  DC_OR(hdc, FALSE);
  if (dc.st.graphics_mode != GM_ADVANCED) return FALSE;
  if (mode == MWT_IDENTITY) {
    dc.st.world = Matrix{};
    return TRUE;
  }
  if (!xf) return FALSE;
  Matrix m = from_xform(*xf);
  // Left multiplication makes the new matrix act before the existing world. With a world of scale
  // 2 and a shift of 10, logical 1 becomes 22 this way and 12 with MWT_RIGHTMULTIPLY.
  if (mode == MWT_LEFTMULTIPLY) dc.st.world = m.then(dc.st.world);
  else if (mode == MWT_RIGHTMULTIPLY) dc.st.world = dc.st.world.then(m);
  else return FALSE;
  return TRUE;
}
BOOL WINAPI GetWorldTransform(HDC hdc, LPXFORM xf) {
  DC_OR(hdc, FALSE);
  if (!xf) return FALSE;
  const Matrix& m = dc.st.world;
  *xf = XFORM{(FLOAT)m.m11, (FLOAT)m.m12, (FLOAT)m.m21, (FLOAT)m.m22, (FLOAT)m.dx, (FLOAT)m.dy};
  return TRUE;
}

// Generates the Set, Get and Offset functions for one origin field. The old pointer is optional in
// Set and Offset and is filled before the field changes; Get fails without its pointer.
#define ORG_FUNCS(Name, field)                                              \
  BOOL WINAPI Set##Name##OrgEx(HDC hdc, int x, int y, LPPOINT old) {        \
    DC_OR(hdc, FALSE);                                                      \
    if (old) *old = dc.st.field;                                            \
    dc.st.field = {x, y};                                                   \
    return TRUE;                                                            \
  }                                                                         \
  BOOL WINAPI Get##Name##OrgEx(HDC hdc, LPPOINT pt) {                       \
    DC_OR(hdc, FALSE);                                                      \
    if (!pt) return FALSE;                                                  \
    *pt = dc.st.field;                                                      \
    return TRUE;                                                            \
  }                                                                         \
  BOOL WINAPI Offset##Name##OrgEx(HDC hdc, int dx, int dy, LPPOINT old) {   \
    DC_OR(hdc, FALSE);                                                      \
    if (old) *old = dc.st.field;                                            \
    dc.st.field.x += dx;                                                    \
    dc.st.field.y += dy;                                                    \
    return TRUE;                                                            \
  }
ORG_FUNCS(Viewport, vp_org)
ORG_FUNCS(Window, win_org)

BOOL WINAPI SetViewportExtEx(HDC hdc, int x, int y, LPSIZE old) {
  DC_OR(hdc, FALSE);
  if (old) *old = dc.st.vp_ext;
  // In the other modes the extents belong to the mode, so the call reports success and leaves them
  // alone.
  if (dc.st.map_mode != MM_ISOTROPIC && dc.st.map_mode != MM_ANISOTROPIC) return TRUE;
  if (x == 0 || y == 0) return FALSE;
  dc.st.vp_ext = {x, y};
  return TRUE;
}
BOOL WINAPI SetWindowExtEx(HDC hdc, int x, int y, LPSIZE old) {
  DC_OR(hdc, FALSE);
  if (old) *old = dc.st.win_ext;
  if (dc.st.map_mode != MM_ISOTROPIC && dc.st.map_mode != MM_ANISOTROPIC) return TRUE;
  // A zero extent is refused because page_matrix divides by the window extents. Negative ones pass
  // and flip the axis.
  if (x == 0 || y == 0) return FALSE;
  dc.st.win_ext = {x, y};
  return TRUE;
}
BOOL WINAPI GetViewportExtEx(HDC hdc, LPSIZE sz) {
  DC_OR(hdc, FALSE);
  if (!sz) return FALSE;
  *sz = dc.st.vp_ext;
  return TRUE;
}
BOOL WINAPI GetWindowExtEx(HDC hdc, LPSIZE sz) {
  DC_OR(hdc, FALSE);
  if (!sz) return FALSE;
  *sz = dc.st.win_ext;
  return TRUE;
}

// Device points here are DC device units (without the surface origin).
BOOL WINAPI LPtoDP(HDC hdc, LPPOINT pts, int n) {
  DC_OR(hdc, FALSE);
  if (!pts && n) return FALSE;
  Matrix m = dc.logical_xform();
  for (int i = 0; i < n; ++i) {
    double x = pts[i].x, y = pts[i].y;
    m.apply(x, y);
    // logical_xform includes the surface origin, which the caller's device points do not, so it is
    // taken off again here; DPtoLP adds it before inverting. With origin 100, device point 5 goes
    // in there as 105.
    pts[i].x = (LONG)std::lround(x - dc.origin.x);
    pts[i].y = (LONG)std::lround(y - dc.origin.y);
  }
  return TRUE;
}
BOOL WINAPI DPtoLP(HDC hdc, LPPOINT pts, int n) {
  DC_OR(hdc, FALSE);
  if (!pts && n) return FALSE;
  Matrix inv;
  if (!dc.logical_xform().invert(&inv)) return FALSE;
  for (int i = 0; i < n; ++i) {
    double x = pts[i].x + dc.origin.x, y = pts[i].y + dc.origin.y;
    inv.apply(x, y);
    pts[i].x = (LONG)std::lround(x);
    pts[i].y = (LONG)std::lround(y);
  }
  return TRUE;
}

BOOL WINAPI GetCurrentPositionEx(HDC hdc, LPPOINT pt) {
  DC_OR(hdc, FALSE);
  if (!pt) return FALSE;
  *pt = dc.st.cur_pos;
  return TRUE;
}
BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  DC_OR(hdc, FALSE);
  if (old) *old = dc.st.brush_org;
  dc.st.brush_org = {x, y};
  return TRUE;
}
BOOL WINAPI GetBrushOrgEx(HDC hdc, LPPOINT pt) {
  DC_OR(hdc, FALSE);
  if (!pt) return FALSE;
  *pt = dc.st.brush_org;
  return TRUE;
}

// ---- clipping. The clip region is kept in device units; the surface's visible area
// always limits it.
static int clip_result(DC& dc) {
  // The complexity reported is that of the clip after the bitmap and visible area have limited it,
  // so a valid clip lying wholly outside them is reported as empty while staying stored as given.
  Region r = dc.device_clip();
  return r.complexity();
}

// rect_to_device adds the DC's origin, and stored clips do not include it, so it is removed. With
// origin 40 and no other mapping, a left edge of 10 becomes 50 and is stored as 10.
static Region logical_rect_region(DC& dc, int l, int t, int r, int b) {
  RECT d;
  rect_to_device(dc, RECT{l, t, r, b}, &d);
  Region g = Region::rect(d.left, d.top, d.right, d.bottom);
  g.offset(-dc.origin.x, -dc.origin.y);
  return g;
}

// Stands in for the clip when none is selected, so that subtracting or combining has something to
// start from. Like a stored clip, it is relative to the origin.
static Region full_device(DC& dc) {
  const std::shared_ptr<Bitmap>& b = dc.bitmap_info();
  RECT box{0, 0, b ? b->width : 0, b ? b->height : 0};
  if (dc.surface) box = dc.vis;
  Region g = Region::rect(box.left, box.top, box.right, box.bottom);
  g.offset(-dc.origin.x, -dc.origin.y);
  return g;
}

int WINAPI ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode) {
  DC_OR(hdc, ERROR);
  if (!rgn) {
    // A null region with RGN_COPY removes the clip; with the combining modes there is nothing to
    // combine, which is an error.
    if (mode != RGN_COPY) return ERROR;
    dc.st.has_clip = false;
    dc.st.clip = {};
    return clip_result(dc);
  }
  auto r = get_region(rgn);
  if (!r || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  // region coordinates are device units relative to the DC's device origin
  Region cur = dc.st.has_clip ? dc.st.clip : full_device(dc);
  dc.st.clip = mode == RGN_COPY ? r->rgn : Region::combine(cur, r->rgn, mode);
  dc.st.has_clip = true;
  return clip_result(dc);
}
int WINAPI SelectClipRgn(HDC hdc, HRGN rgn) { return ExtSelectClipRgn(hdc, rgn, RGN_COPY); }

int WINAPI IntersectClipRect(HDC hdc, int l, int t, int r, int b) {
  DC_OR(hdc, ERROR);
  Region g = logical_rect_region(dc, l, t, r, b);
  // With no clip yet, the rectangle alone will do: device_clip limits it to the bitmap and visible
  // area later. ExcludeClipRect cannot take this shortcut, since it needs an area to subtract
  // from.
  dc.st.clip = dc.st.has_clip ? Region::combine(dc.st.clip, g, RGN_AND) : g;
  dc.st.has_clip = true;
  return clip_result(dc);
}
int WINAPI ExcludeClipRect(HDC hdc, int l, int t, int r, int b) {
  DC_OR(hdc, ERROR);
  Region g = logical_rect_region(dc, l, t, r, b);
  Region cur = dc.st.has_clip ? dc.st.clip : full_device(dc);
  dc.st.clip = Region::combine(cur, g, RGN_DIFF);
  dc.st.has_clip = true;
  return clip_result(dc);
}
int WINAPI OffsetClipRgn(HDC hdc, int dx, int dy) {
  DC_OR(hdc, ERROR);
  // The offsets are device units and are not scaled by the mapping mode. Without a clip there is
  // nothing to move.
  if (dc.st.has_clip) dc.st.clip.offset(dx, dy);
  return clip_result(dc);
}

int WINAPI GetClipBox(HDC hdc, LPRECT rc) {
  DC_OR(hdc, ERROR);
  if (!rc) return ERROR;
  Region r = dc.device_clip();
  RECT d = r.box();
  Matrix inv;
  // The box is in bitmap pixels and goes back through the whole drawing transform to logical
  // units. The minimum and maximum are taken afterwards because a y-up mapping swaps top and
  // bottom.
  if (!dc.xform().invert(&inv)) return ERROR;
  double x1 = d.left, y1 = d.top, x2 = d.right, y2 = d.bottom;
  inv.apply(x1, y1);
  inv.apply(x2, y2);
  rc->left = (LONG)std::lround(std::min(x1, x2));
  rc->right = (LONG)std::lround(std::max(x1, x2));
  rc->top = (LONG)std::lround(std::min(y1, y2));
  rc->bottom = (LONG)std::lround(std::max(y1, y2));
  return r.complexity();
}

int WINAPI GetClipRgn(HDC hdc, HRGN rgn) {
  DC_OR(hdc, -1);
  auto r = get_region(rgn);
  if (!r) return -1;
  // Returns 1 with the selected clip copied out, 0 with rgn untouched when none is set, and -1 on
  // a bad handle. The bitmap and visible limits are not part of the copied region.
  if (!dc.st.has_clip) return 0;
  r->rgn = dc.st.clip;
  return 1;
}

BOOL WINAPI PtVisible(HDC hdc, int x, int y) {
  DC_OR(hdc, -1);
  double fx = x, fy = y;
  dc.xform().apply(fx, fy);
  // Rounding down finds the pixel that contains the point: -0.5 belongs to pixel -1, whereas a
  // plain cast would give 0.
  return dc.device_clip().contains((int)std::floor(fx), (int)std::floor(fy));
}
BOOL WINAPI RectVisible(HDC hdc, const RECT* rc) {
  DC_OR(hdc, FALSE);
  if (!rc) return FALSE;
  RECT d;
  rect_to_device(dc, *rc, &d);
  return dc.device_clip().intersects(d);
}
