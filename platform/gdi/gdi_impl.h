// Internals of the GDI stand-in shared by its sources.
#pragma once
#include <cairo.h>

#include <array>
#include <atomic>
#include <functional>
#include <cwchar>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plat/gdi_internal.h"
#include "plat/kobject.h"
#include "plat/textconv.h"
#include "plat/winbase.h"
#include "plat/wingdi.h"
#include "plat/winspool.h"

namespace plat::gdi {

// ---------------------------------------------------------------- regions
// A region: horizontal bands, each with sorted disjoint spans [x1, x2); bands sorted,
// disjoint, and no two touching bands with equal spans.
struct Span {
  int x1, x2;
  bool operator==(const Span& o) const { return x1 == o.x1 && x2 == o.x2; }
};
struct Band {
  int y1, y2;
  std::vector<Span> spans;
};
struct Region {
  std::vector<Band> bands;

  static Region rect(int l, int t, int r, int b);
  bool empty() const { return bands.empty(); }
  bool is_rect() const { return bands.size() == 1 && bands[0].spans.size() == 1; }
  RECT box() const;
  int complexity() const;  // NULLREGION, SIMPLEREGION, COMPLEXREGION
  bool contains(int x, int y) const;
  bool intersects(const RECT& rc) const;
  void offset(int dx, int dy);
  void normalize();  // merges equal neighbouring bands, drops empty ones
  std::vector<RECT> rects() const;
  static Region combine(const Region& a, const Region& b, int mode);
  // From per-row spans of a rasterised shape starting at row y0.
  static Region from_rows(int y0, const std::vector<std::vector<Span>>& rows);
  bool operator==(const Region& o) const;
};
Region polygon_region(const POINT* pts, const INT* counts, int npolys, int mode);
Region ellipse_region(int l, int t, int r, int b);
Region round_rect_region(int l, int t, int r, int b, int w, int h);

// ---------------------------------------------------------------- objects
enum class Kind { Pen, Brush, Font, Bitmap, Region, Palette };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
  bool stock = false;
  std::atomic<int> selected{0};  // DC states holding it (a selected bitmap cannot go to a second DC)
};

struct Pen : Object {
  Pen() : Object(Kind::Pen) {}
  UINT style = PS_SOLID;  // full style incl. PS_GEOMETRIC, caps, joins
  int width = 1;
  COLORREF color = 0;
  bool ext = false;
  UINT brush_style = BS_SOLID;
  ULONG_PTR hatch = 0;
  std::vector<DWORD> user_style;
  int base_style() const { return (int)(style & PS_STYLE_MASK); }
};

struct Bitmap;
struct Brush : Object {
  Brush() : Object(Kind::Brush) {}
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  // pattern brushes: a private copy of the pattern (BGRA, top-down) and whether it is mono
  std::vector<uint32_t> pattern;
  int pw = 0, ph = 0;
  bool mono = false;
  bool dc_brush = false;  // the DC_BRUSH stock object: colour comes from the DC
};

struct FontFace;
struct Font : Object {
  Font() : Object(Kind::Font) {}
  LOGFONTA lf{};
  std::shared_ptr<FontFace> face;  // resolved lazily (text.cpp)
};

struct Bitmap : Object {
  Bitmap() : Object(Kind::Bitmap) {}
  ~Bitmap() override;
  int width = 0, height = 0;
  int bpp = 32;           // what it reports
  bool dib = false;       // a DIB section: bits are the caller's view
  bool top_down = false;  // DIB orientation
  uint8_t* mem = nullptr; // allocation, rows in memory order
  int mem_stride = 0;     // bytes per stored row (width*4, or more for borrowed memory)
  // Borrowing (gdi_bitmap_borrow): mem lies in memory the bitmap does not own, and own is its
  // allocation, kept for the way back; null otherwise.
  uint8_t* own = nullptr;
  bool borrowed() const { return own != nullptr; }
  SIZE dimension{0, 0};
  // Counts the writes announced through pixels_will_change: readers that keep a copy of
  // the pixels tell by it whether anything drew since.
  mutable std::atomic<uint32_t> writes{0};
  bool mono() const { return bpp == 1; }
  // top row address and signed stride (see DibPixels)
  uint8_t* top() const { return top_down || !dib ? mem : mem + (size_t)(height - 1) * mem_stride; }
  int stride() const { return top_down || !dib ? mem_stride : -mem_stride; }
  uint32_t* row(int y) const { return reinterpret_cast<uint32_t*>(top() + (ptrdiff_t)y * stride()); }

  // What its pixels are known to hold since a solid fill of the whole bitmap (memory
  // bitmaps, reached through GDI only): px everywhere except where written since, which
  // lies within [lo[y], hi[y]) of each row y and within the rectangles of `written` (all
  // of them unless written_all). Writers that do not note what they write make the bitmap
  // forget.
  struct Known {
    bool on = false;
    uint32_t px = 0;
    std::vector<int> lo, hi;
    std::vector<RECT> written;
    bool written_all = false;  // more writes than `written` keeps
  };
  Known known;
  // A handover parks what is known of the pixels it moves into a DIB section: it comes back
  // with them, unless anything draws there meanwhile.
  Known parked;
  void forget() {
    known.on = false;
    parked.on = false;
  }
  void know(uint32_t px);
  void note_written(const RECT& r);
  bool holds(const RECT& r, uint32_t px) const;  // every pixel of r is known to be px
  // A solid fill of the whole bitmap where it is known to hold px: only what was written
  // since is filled again. False when that is not known.
  bool refill(uint32_t px);
};

struct RegionObj : Object {
  RegionObj() : Object(Kind::Region) {}
  Region rgn;
};

// Watches on pixel memory (gdi_watch_pixels): run before the memory is written.
extern std::atomic<int> g_pixel_watches;
void pixels_will_change_slow(const Bitmap& b);
inline void pixels_will_change(const Bitmap& b) {
  b.writes.fetch_add(1, std::memory_order_relaxed);
  if (g_pixel_watches.load(std::memory_order_acquire)) pixels_will_change_slow(b);
}

HGDIOBJ add_object(std::shared_ptr<Object> obj);
std::shared_ptr<Object> get_object(HGDIOBJ h);
template <class T>
std::shared_ptr<T> get_as(HGDIOBJ h, Kind k) {
  auto o = get_object(h);
  if (!o || o->kind != k) return nullptr;
  return std::static_pointer_cast<T>(o);
}
inline std::shared_ptr<Pen> get_pen(HGDIOBJ h) { return get_as<Pen>(h, Kind::Pen); }
inline std::shared_ptr<Brush> get_brush(HGDIOBJ h) { return get_as<Brush>(h, Kind::Brush); }
inline std::shared_ptr<Font> get_font(HGDIOBJ h) { return get_as<Font>(h, Kind::Font); }
// (whoever gets a bitmap by handle may write it: it forgets what it held, and its watch runs)
inline std::shared_ptr<Bitmap> get_bitmap(HGDIOBJ h) {
  auto b = get_as<Bitmap>(h, Kind::Bitmap);
  if (b) {
    b->forget();
    pixels_will_change(*b);
  }
  return b;
}
inline std::shared_ptr<RegionObj> get_region(HGDIOBJ h) { return get_as<RegionObj>(h, Kind::Region); }

std::shared_ptr<Bitmap> new_bitmap(int w, int h, int bpp, bool dib, bool top_down);

// ---------------------------------------------------------------- DCs
struct Matrix {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
  bool translation_only() const { return m11 == 1 && m12 == 0 && m21 == 0 && m22 == 1; }
  void apply(double& x, double& y) const {
    double nx = x * m11 + y * m21 + dx;
    double ny = x * m12 + y * m22 + dy;
    x = nx;
    y = ny;
  }
  Matrix then(const Matrix& b) const;  // this first, then b
  bool invert(Matrix* out) const;
};

struct DCState {
  // selected objects: handle as given and the object, kept alive while selected
  HGDIOBJ pen_h = nullptr, brush_h = nullptr, font_h = nullptr, bitmap_h = nullptr;
  std::shared_ptr<Pen> pen;
  std::shared_ptr<Brush> brush;
  std::shared_ptr<Font> font;
  std::shared_ptr<Bitmap> bmp;
  COLORREF text_color = 0, bk_color = 0xFFFFFF;
  COLORREF dc_brush_color = 0xFFFFFF, dc_pen_color = 0;
  int bk_mode = OPAQUE;
  UINT text_align = 0;
  int rop2 = R2_COPYPEN;
  int stretch_mode = BLACKONWHITE;
  int poly_fill = ALTERNATE;
  int map_mode = MM_TEXT;
  int graphics_mode = GM_COMPATIBLE;
  int arc_dir = AD_COUNTERCLOCKWISE;
  int char_extra = 0;
  POINT vp_org{0, 0}, win_org{0, 0};
  SIZE vp_ext{1, 1}, win_ext{1, 1};
  POINT brush_org{0, 0};
  POINT cur_pos{0, 0};
  Matrix world;
  bool has_clip = false;
  Region clip;  // device coordinates (without the surface origin)
};

struct PrintJob;     // printdc.cpp
struct PrinterCaps {  // device pixels of a printer page
  int dpi_x = 600, dpi_y = 600;
  int phys_w = 0, phys_h = 0;  // the paper
  int off_x = 0, off_y = 0;    // the printable area's corner on the paper
  int horz = 0, vert = 0;      // the printable area
};

struct DC {
  DCState st;
  std::vector<DCState> saved;
  bool memory = true;
  // surface DCs (window layer): fixed target, origin and visible rectangle
  bool surface = false;
  std::shared_ptr<Bitmap> target;  // surface DCs
  HBITMAP target_h = nullptr;
  POINT origin{0, 0};
  RECT vis{0, 0, 0, 0};
  // printer DCs draw through cairo onto a PDF page; preview DCs answer a printer's caps
  // and scale printer pixels into their bitmap
  std::shared_ptr<PrintJob> job;
  std::shared_ptr<PrinterCaps> caps;
  double post_sx = 1, post_sy = 1;
  std::recursive_mutex m;

  std::shared_ptr<Bitmap> bitmap() const;  // (as get_bitmap)
  // The same for its size and format only: what it is known to hold stays.
  const std::shared_ptr<Bitmap>& bitmap_info() const { return surface ? target : st.bmp; }
  // logical -> bitmap pixel transform (world, page, viewport, device scale, origin)
  Matrix xform() const;
  // the same without the preview's device scale (what DPtoLP and LPtoDP see)
  Matrix logical_xform() const;
  // the clip in bitmap pixels: visible area ∩ bitmap ∩ clip region (valid until the next
  // call; the DC's lock held)
  const Region& device_clip() const;

 private:
  // device_clip's last answer and what it was made from
  struct ClipCache {
    bool valid = false;
    int bw = 0, bh = 0;
    bool surface = false;
    RECT vis{0, 0, 0, 0};
    POINT origin{0, 0};
    bool has_clip = false;
    Region clip;
    Region result;
  };
  mutable ClipCache clip_cache_;
};

std::shared_ptr<DC> get_dc(HDC h);

// ---------------------------------------------------------------- raster
// A coverage mask over a rectangle of bitmap pixels.
struct Mask {
  int x0 = 0, y0 = 0, w = 0, h = 0;
  int stride = 0;          // bytes per row (a multiple of 4, as cairo wants)
  std::vector<uint8_t> a;  // coverage 0..255
  void alloc(int x, int y, int ww, int hh);
  // Shrinks the mask to the box of its non-zero coverage (empty when there is none).
  void crop();
  uint8_t& at(int x, int y) { return a[(size_t)(y - y0) * stride + (x - x0)]; }
  bool empty() const { return w <= 0 || h <= 0; }
};
// A cairo A8 surface over the mask, with the device translation set so that drawing in
// bitmap pixel coordinates lands in the mask.
struct MaskCanvas {
  MaskCanvas(Mask& m, bool antialias);
  ~MaskCanvas();
  cairo_t* cr;
  cairo_surface_t* surf;
  Mask& mask;
};

// Where paint lands: bitmap, clip, colour conversion for mono bitmaps.
struct Target {
  Target() = default;
  Target(const Target& o);
  Target(Target&& o) noexcept;
  Target& operator=(const Target&) = delete;
  std::shared_ptr<Bitmap> bmp;
  // The DC's device clip (valid while the DC's lock is held and its clip stays) or own_clip.
  const Region* clip = &own_clip;
  RECT clip_box{0, 0, 0, 0};
  cairo_t* vec = nullptr;  // printer pages: vector output in device pixels, no bitmap
  bool vec_whole_page = false;  // no clip beyond the printable area (clipped once per page)
  Region own_clip;
  void set_own_clip(Region r) {
    own_clip = std::move(r);
    clip = &own_clip;
    clip_box = own_clip.box();
  }
  // The same target clipped further to a device rectangle.
  Target clipped_to(const RECT& r) const;
};
// Printer DCs (printdc.cpp): set up from the names and device mode CreateDC got; false
// when they name no printer of ours. Close aborts a job still open.
bool printer_dc_init(DC& dc, LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODEA* dm);
void printer_dc_close(DC& dc);
int printer_caps(const PrinterCaps& c, int index);
// Printer pages: the target of a printer DC inside StartPage/EndPage.
bool printer_target(DC& dc, Target* t);
// Clips page output to the target until destroyed (saving the page's cairo state when
// the DC has a clip of its own).
struct VecScope {
  explicit VecScope(const Target& t);
  ~VecScope();
  cairo_t* cr;
  bool saved;
};
void vec_set_color(cairo_t* cr, COLORREF c);
// Vector output onto a printer page, clipped to the target; colours are COLORREFs.
void vec_mask(const Target& t, const Mask& m, int dx, int dy, COLORREF color);
void vec_fill_rect(const Target& t, const RECT& r, COLORREF color);
// Runs `path` (which builds a path in cairo user space = device pixels) and fills or
// strokes it; width <= 0 fills.
void vec_draw(const Target& t, const std::function<void(cairo_t*)>& path, COLORREF color, double width,
              const std::vector<double>* dashes = nullptr, cairo_fill_rule_t rule = CAIRO_FILL_RULE_WINDING);
// A bitmap region scaled into a device rectangle.
void vec_image(const Target& t, const struct Bitmap& src, int sx, int sy, int sw, int sh, int dx, int dy, int dw,
               int dh);
// noted: every pixel the caller writes goes through the raster primitives below (which note
// what they write in the bitmap); otherwise the bitmap forgets what it was known to hold.
bool make_target(DC& dc, Target* t, bool noted = false);

// Paints colour `color` through the mask with ROP2 `rop2` (alpha written 0).
void paint_mask(const Target& t, const Mask& m, COLORREF color, int rop2);
// The same with the mask moved by (dx, dy) pixels (cached masks are painted in place).
void paint_mask_at(const Target& t, const Mask& m, int dx, int dy, COLORREF color, int rop2);
// Paints a brush through the mask (patterns/hatches use the DC's brush origin and bk state).
void paint_mask_brush(DC& dc, const Target& t, const Mask& m, const Brush& br, int rop2);
// The device rectangle clipped to the target, for mask allocation.
bool clip_mask_rect(const Target& t, RECT r, Mask* m);

// colour helpers
inline uint32_t colorref_to_px(COLORREF c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF px_to_colorref(uint32_t p) {
  return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}
COLORREF resolve_color(COLORREF c);  // palette-relative forms to RGB
uint32_t rop2_apply(int rop2, uint32_t pen, uint32_t dst);
uint32_t to_mono(uint32_t px);  // nearest of black and white (as 0 or 0xFFFFFF)

// n pixels of value v (wchar_t is 32 bits here: wmemset is the library's vector fill).
inline void fill_px(uint32_t* p, uint32_t v, int n) {
  static_assert(sizeof(wchar_t) == sizeof(uint32_t));
  if (n <= 8) {  // grid lines and glyph rows: shorter than the call
    for (int i = 0; i < n; ++i) p[i] = v;
    return;
  }
  std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(v), (size_t)n);
}

// text (text.cpp)
struct TextMetricsPx {
  int height, ascent, descent, internal_leading, external_leading, ave_width, max_width, weight;
};
void text_metrics(DC& dc, TextMetricsPx* tm);

std::mutex& text_mutex();

}  // namespace plat::gdi

namespace plat::gdi {
HGDIOBJ stock(int i);
HGDIOBJ default_bitmap();
bool is_dc_pen(HGDIOBJ h);
// logical -> device for a rectangle under a translation-only transform
bool rect_to_device(DC& dc, RECT in, RECT* out);
void fill_device_rect(DC& dc, const Target& t, RECT r, const Brush& br, int rop2);
}  // namespace plat::gdi
