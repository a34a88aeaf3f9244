// GDI object table, stock objects, pens, brushes, bitmaps and DIB bits.
#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "gdi_impl.h"

namespace plat::gdi {

// Implements the GDI object layer: the handle table, stock objects, pens, brushes and bitmaps, and
// the conversion between callers' pixel formats and the internal one. Whatever depth a bitmap
// reports, it holds 32 bits per pixel, so SetDIBits, GetDIBits and the bitmap-bits calls convert
// on the way in and out. Handles lead to shared objects, and removing a handle frees the object
// only when its last user lets go. Pixel watches add a one-time callback that runs before watched
// memory is written or freed; their list has its own mutex.
static HandleTable<Object>& objects() {
  static auto* t = new HandleTable<Object>;
  return *t;
}

// Object handles carry bit 0 so that they never equal a DC or kernel handle value.
HGDIOBJ add_object(std::shared_ptr<Object> obj) {
  uint32_t v = objects().add(std::move(obj));
  // The two low bits of a table value are free, so the tag loses nothing and get_object can strip
  // it again. A zero from the table means failure and must stay null instead of turning into 1.
  return v ? (HGDIOBJ)(uintptr_t)(v | 1u) : nullptr;
}
std::shared_ptr<Object> get_object(HGDIOBJ h) {
  uint32_t v = (uint32_t)(uintptr_t)h;
  // Without the tag the value is not an object handle, so it is refused before any lookup. For
  // example, 0x105 has tag 1 and looks up 0x104, while 0x104 itself fails.
  if ((uintptr_t)h > 0xFFFFFFFFu || (v & 3) != 1) return nullptr;
  return objects().get(v & ~3u);
}
static std::shared_ptr<Object> remove_object(HGDIOBJ h) {
  uint32_t v = (uint32_t)(uintptr_t)h;
  if ((uintptr_t)h > 0xFFFFFFFFu || (v & 3) != 1) return nullptr;
  return objects().remove(v & ~3u);
}

// Pixel memory. Bitmaps of a huge page or more lie on huge pages where the system gives
// them: at 4 KiB pages each row of a window-sized bitmap is a page of its own, so a column
// of text or a vertical line needed a page translation per row.
static constexpr size_t kHugePage = size_t(2) << 20;
// Rounds up to whole huge pages: 3 MiB becomes 4 MiB, and 4 MiB stays as it is. alloc_pixels and
// free_pixels must both use it so that the unmapped length equals the mapped one.
static size_t huge_len(size_t n) { return (n + kHugePage - 1) & ~(kHugePage - 1); }

static uint8_t* alloc_pixels(size_t n) {
  // calloc gives zeroed memory just as an anonymous mapping does, so new bitmaps start at zero on
  // either path.
  if (n < kHugePage) return static_cast<uint8_t*>(std::calloc(n, 1));
  const size_t len = huge_len(n);
  // mmap promises only ordinary page alignment. One extra huge page guarantees that an aligned
  // stretch of len bytes fits somewhere inside.
  void* p = mmap(nullptr, len + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  // keep a huge-page aligned stretch of len bytes (zero-filled), give back the rest
  const uintptr_t start = reinterpret_cast<uintptr_t>(p), a = (start + kHugePage - 1) & ~(kHugePage - 1);
  // If the mapping starts 1 MiB past a 2 MiB boundary, 1 MiB is returned here and the other 1 MiB
  // behind the stretch is returned next.
  if (a > start) munmap(p, a - start);
  if (start + len + kHugePage > a + len) munmap(reinterpret_cast<void*>(a + len), start + len + kHugePage - (a + len));
  // Only a hint, so its result is ignored; if the system declines, the memory works with ordinary
  // pages.
  madvise(reinterpret_cast<void*>(a), len, MADV_HUGEPAGE);
  return reinterpret_cast<uint8_t*>(a);
}

static void free_pixels(uint8_t* p, size_t n) {
  if (!p) return;
  // n must be the size passed to alloc_pixels, because it alone tells calloc memory from a
  // mapping.
  if (n < kHugePage) std::free(p);
  else munmap(p, huge_len(n));
}

Bitmap::~Bitmap() {
  // Must run before the memory goes, since a watcher's callback still reads the pixels.
  pixels_will_change(*this);
  // While borrowed, mem belongs to the lender, so only the bitmap's own block is freed. Its size
  // is width * 4 * height, as new_bitmap allocated it, whatever the lender's stride.
  if (borrowed()) free_pixels(own, (size_t)width * 4 * height);
  else free_pixels(mem, (size_t)mem_stride * height);  // (a handover swaps memory of one size only)
}

// ---- pixel watches: few at a time (one per presented window), found by their memory
std::atomic<int> g_pixel_watches{0};
namespace {
// One registered watch: the memory it covers, its geometry and the callback f, which receives the
// memory, stride, width and height in that order.
struct PixelWatch {
  uint64_t id;
  const uint8_t* mem;
  int w, h, stride;
  std::function<void(const uint8_t*, int, int, int)> f;
};
// Never deleted, so bitmaps destroyed during program exit can still take the lock.
std::mutex& watch_mutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::vector<PixelWatch>& watches() {
  static auto* v = new std::vector<PixelWatch>;
  return *v;
}
// Starts at 1 because gdi_watch_pixels returns 0 for failure.
uint64_t g_next_watch = 1;
// the watch's index, or -1 (lock held)
ptrdiff_t find_watch(bool (*match)(const PixelWatch&, const void*), const void* key) {
  auto& v = watches();
  for (size_t i = 0; i < v.size(); ++i)
    if (match(v[i], key)) return (ptrdiff_t)i;
  return -1;
}
// Needs the lock held and a valid index. Erasing shifts the later entries, so indexes found
// earlier no longer hold.
void end_watch_at(ptrdiff_t i) {
  watches().erase(watches().begin() + i);
  g_pixel_watches.fetch_sub(1, std::memory_order_release);
}
bool by_mem(const PixelWatch& w, const void* mem) { return w.mem == mem; }
bool by_id(const PixelWatch& w, const void* id) { return w.id == *static_cast<const uint64_t*>(id); }
}  // namespace

void pixels_will_change_slow(const Bitmap& b) {
  std::lock_guard<std::mutex> lk(watch_mutex());
  ptrdiff_t i = find_watch(by_mem, b.mem);
  if (i < 0) return;
  // Moved out first, because end_watch_at destroys the entry while its callback is still to be
  // called.
  PixelWatch w = std::move(watches()[(size_t)i]);
  end_watch_at(i);
  // Runs with the watch mutex held, so the callback must not start or end a watch: the mutex is
  // not recursive. As the watch is already gone, it fires once, and further notice needs a new
  // watch.
  w.f(w.mem, w.stride, w.w, w.h);
}

std::shared_ptr<Bitmap> new_bitmap(int w, int h, int bpp, bool dib, bool top_down) {
  if (w <= 0 || h <= 0 || w > 32767 * 4 || h > 32767 * 4) return nullptr;
  // Caps the area at 2^28 pixels, which is 1 GiB at 4 bytes each, so stride times height also fits
  // an int. 16384 x 16384 just passes.
  if ((uint64_t)w * (uint64_t)h > (1ull << 28)) return nullptr;
  auto b = std::make_shared<Bitmap>();
  b->width = w;
  b->height = h;
  b->bpp = bpp;
  b->dib = dib;
  b->top_down = top_down;
  // Always 4 bytes per pixel, even if bpp says 1 or 24; bpp only sets what is reported and how
  // bits are converted.
  b->mem_stride = w * 4;
  b->mem = alloc_pixels((size_t)w * h * 4);
  if (!b->mem) return nullptr;
  return b;
}

COLORREF resolve_color(COLORREF c) {
  if ((c >> 24) == 0x01) return RGB(0, 0, 0);  // palette index: no palettes here
  // Special values lose their meaning here: CLR_NONE would turn into white, so callers have to
  // test for it first.
  return c & 0x00FFFFFF;
}

uint32_t to_mono(uint32_t px) {
  int r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
  // The weights add up to 100, so the threshold is mid-grey 128 times 100 without any division.
  // Pure green gives 255 * 59 = 15045 and turns white; pure red gives 7650 and turns black.
  return (r * 30 + g * 59 + b * 11) >= 128 * 100 ? 0xFFFFFFu : 0u;
}

static void init_stock();
// Indexed by the Windows stock numbers. Slot 9, which has no public name, holds the default
// bitmap.
static HGDIOBJ g_stock[20];
static std::once_flag g_stock_once;

static HGDIOBJ make_stock(std::shared_ptr<Object> o) {
  // Set before the handle exists, so DeleteObject cannot find a stock object without its mark.
  o->stock = true;
  return add_object(std::move(o));
}

static void init_stock() {
  auto brush = [](COLORREF c, UINT style) {
    auto b = std::make_shared<Brush>();
    b->color = c;
    b->style = style;
    return make_stock(b);
  };
  auto pen = [](COLORREF c, UINT style) {
    auto p = std::make_shared<Pen>();
    p->color = c;
    p->style = style;
    return make_stock(p);
  };
  auto font = [](int height, const char* face, int weight, int pitch) {
    auto f = std::make_shared<Font>();
    f->lf.lfHeight = height;
    f->lf.lfWeight = weight;
    f->lf.lfCharSet = GB2312_CHARSET;
    f->lf.lfPitchAndFamily = (BYTE)pitch;
    strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
    return make_stock(f);
  };
  g_stock[WHITE_BRUSH] = brush(RGB(255, 255, 255), BS_SOLID);
  g_stock[LTGRAY_BRUSH] = brush(RGB(192, 192, 192), BS_SOLID);
  g_stock[GRAY_BRUSH] = brush(RGB(128, 128, 128), BS_SOLID);
  g_stock[DKGRAY_BRUSH] = brush(RGB(64, 64, 64), BS_SOLID);
  g_stock[BLACK_BRUSH] = brush(RGB(0, 0, 0), BS_SOLID);
  g_stock[NULL_BRUSH] = brush(0, BS_NULL);
  g_stock[WHITE_PEN] = pen(RGB(255, 255, 255), PS_SOLID);
  g_stock[BLACK_PEN] = pen(0, PS_SOLID);
  g_stock[NULL_PEN] = pen(0, PS_NULL);
  g_stock[OEM_FIXED_FONT] = font(16, "Courier New", FW_NORMAL, FIXED_PITCH | FF_MODERN);
  g_stock[ANSI_FIXED_FONT] = font(16, "Courier New", FW_NORMAL, FIXED_PITCH | FF_MODERN);
  // A negative height asks for the character height, a positive one for the whole cell including
  // internal leading.
  g_stock[ANSI_VAR_FONT] = font(-12, "宋体", FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
  g_stock[SYSTEM_FONT] = font(16, "System", FW_BOLD, VARIABLE_PITCH | FF_SWISS);
  g_stock[DEVICE_DEFAULT_FONT] = font(16, "System", FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
  g_stock[SYSTEM_FIXED_FONT] = font(16, "新宋体", FW_NORMAL, FIXED_PITCH | FF_MODERN);
  g_stock[DEFAULT_GUI_FONT] = font(-12, "宋体", FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
  {
    auto p = std::make_shared<Object>(Kind::Palette);
    g_stock[DEFAULT_PALETTE] = make_stock(p);
  }
  {
    auto b = std::make_shared<Brush>();
    b->dc_brush = true;
    b->color = RGB(255, 255, 255);
    g_stock[DC_BRUSH] = make_stock(b);
    auto p = std::make_shared<Pen>();
    p->color = 0;
    g_stock[DC_PEN] = make_stock(p);
  }
  // the 1x1 monochrome bitmap every memory DC starts with
  auto bm = new_bitmap(1, 1, 1, false, false);
  g_stock[9] = make_stock(bm);
}

HGDIOBJ stock(int i) {
  // Built on first use, with other threads waiting until the table is complete. init_stock must
  // therefore not call stock() itself, as it would wait for its own end.
  std::call_once(g_stock_once, init_stock);
  return (i >= 0 && i < 20) ? g_stock[i] : nullptr;
}
HGDIOBJ default_bitmap() { return stock(9); }
bool is_dc_pen(HGDIOBJ h) { return h && h == stock(DC_PEN); }

}  // namespace plat::gdi

using namespace plat::gdi;

HGDIOBJ WINAPI GetStockObject(int index) {
  // The default bitmap is internal, so callers get the same null as for an unknown index.
  if (index == 9) return nullptr;
  return stock(index);
}

BOOL WINAPI DeleteObject(HGDIOBJ h) {
  auto o = get_object(h);
  if (!o) return FALSE;
  // Reports success without deleting, so callers may treat stock handles like their own. This also
  // covers the default bitmap that CreateBitmap returns for a zero size.
  if (o->stock) return TRUE;
  // A selected bitmap is still a DC's drawing surface, so the caller has to select another one
  // first.
  if (o->kind == Kind::Bitmap && o->selected > 0) return FALSE;
  remove_object(h);  // a selected pen/brush/font lives on in the DC until deselected
  return TRUE;
}

DWORD WINAPI GetObjectType(HGDIOBJ h) {
  if (auto o = get_object(h)) {
    switch (o->kind) {
      case Kind::Pen: return static_cast<Pen*>(o.get())->ext ? OBJ_EXTPEN : OBJ_PEN;
      case Kind::Brush: return OBJ_BRUSH;
      case Kind::Font: return OBJ_FONT;
      case Kind::Bitmap: return OBJ_BITMAP;
      case Kind::Region: return OBJ_REGION;
      case Kind::Palette: return OBJ_PAL;
    }
  }
  // DC handles lack the object tag, so they fail the lookup above and are tried here.
  if (auto dc = get_dc((HDC)h)) return dc->memory ? OBJ_MEMDC : OBJ_DC;
  SetLastError(ERROR_INVALID_HANDLE);
  return 0;
}

int WINAPI GetObjectA(HGDIOBJ h, int size, LPVOID out) {
  auto o = get_object(h);
  if (!o) return 0;
  // Shared by each kind below. A null buffer returns the full size so that the caller can
  // allocate; otherwise at most size bytes are copied and counted, so a short buffer receives a
  // truncated structure.
  auto put = [&](const void* src, int n) {
    if (!out) return n;
    if (size <= 0) return 0;
    int c = std::min(size, n);
    memcpy(out, src, c);
    return c;
  };
  switch (o->kind) {
    case Kind::Pen: {
      auto* p = static_cast<Pen*>(o.get());
      if (p->ext) {
        EXTLOGPEN e{};
        e.elpPenStyle = p->style;
        e.elpWidth = p->width;
        e.elpBrushStyle = p->brush_style;
        e.elpColor = p->color;
        e.elpHatch = p->hatch;
        e.elpNumEntries = (DWORD)p->user_style.size();
        if (!p->user_style.empty()) e.elpStyleEntry[0] = p->user_style[0];
        return put(&e, (int)sizeof(e));
      }
      LOGPEN lp{};
      lp.lopnStyle = p->style;
      lp.lopnWidth.x = p->width;
      lp.lopnColor = p->color;
      return put(&lp, (int)sizeof(lp));
    }
    case Kind::Brush: {
      auto* b = static_cast<Brush*>(o.get());
      LOGBRUSH lb{};
      lb.lbStyle = b->style;
      lb.lbColor = b->color;
      lb.lbHatch = (ULONG_PTR)b->hatch;
      return put(&lb, (int)sizeof(lb));
    }
    case Kind::Font:
      return put(&static_cast<Font*>(o.get())->lf, (int)sizeof(LOGFONTA));
    case Kind::Bitmap: {
      auto* b = static_cast<Bitmap*>(o.get());
      BITMAP bm{};
      bm.bmType = 0;
      bm.bmWidth = b->width;
      bm.bmHeight = b->height;
      bm.bmPlanes = 1;
      bm.bmBitsPixel = (WORD)b->bpp;
      // A DIB reports its real row length. Other bitmaps report the WORD-aligned length for their
      // nominal depth: 10 pixels at 1 bpp give (10 + 15) / 16 * 2 = 2 bytes.
      bm.bmWidthBytes = b->dib ? b->mem_stride : ((b->width * b->bpp + 15) / 16) * 2;
      bm.bmBits = b->dib ? b->mem : nullptr;
      // The buffer size picks the answer: room for a DIBSECTION gets the full description, a
      // smaller buffer gets only the BITMAP part.
      if (b->dib && out && size >= (int)sizeof(DIBSECTION)) {
        DIBSECTION ds{};
        ds.dsBm = bm;
        ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        ds.dsBmih.biWidth = b->width;
        // The sign carries the row order, negative meaning top-down, as in the header given to
        // CreateDIBSection.
        ds.dsBmih.biHeight = b->top_down ? -b->height : b->height;
        ds.dsBmih.biPlanes = 1;
        ds.dsBmih.biBitCount = (WORD)b->bpp;
        ds.dsBmih.biCompression = BI_RGB;
        ds.dsBmih.biSizeImage = (DWORD)(b->mem_stride * b->height);
        return put(&ds, (int)sizeof(ds));
      }
      return put(&bm, (int)sizeof(bm));
    }
    case Kind::Region:
      return 0;
    case Kind::Palette: {
      WORD n = 0;
      return put(&n, 2);
    }
  }
  return 0;
}
int WINAPI GetObject(HGDIOBJ h, int size, LPVOID out) { return GetObjectA(h, size, out); }
int WINAPI GetObjectW(HGDIOBJ h, int size, LPVOID out) {
  // Only fonts contain text, so the other kinds share the ANSI version.
  auto f = get_font(h);
  if (!f) return GetObjectA(h, size, out);
  LOGFONTW w{};
  // Both LOGFONT forms have the same layout up to the face name, so the leading fields are copied
  // as one block and only the name is converted.
  memcpy(&w, &f->lf, offsetof(LOGFONTW, lfFaceName));
  std::u16string face = plat::gbk_to_utf16(f->lf.lfFaceName);
  // Stops one short of the array, so the zero from the initialiser still ends a long name.
  for (size_t i = 0; i < face.size() && i < LF_FACESIZE - 1; ++i) w.lfFaceName[i] = face[i];
  if (!out) return (int)sizeof(w);
  int c = std::min<int>(size, (int)sizeof(w));
  memcpy(out, &w, c);
  return c;
}

// ---- pens
HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
  // Styles past PS_INSIDEFRAME, such as PS_USERSTYLE, need data that this call does not take, so
  // they fall back to solid.
  if ((style & PS_STYLE_MASK) > PS_INSIDEFRAME) style = PS_SOLID;
  auto p = std::make_shared<Pen>();
  p->style = (UINT)style & PS_STYLE_MASK;
  p->width = std::abs(width);
  // wide pens are always solid or inside-frame
  if (p->width > 1 && p->base_style() != PS_NULL && p->base_style() != PS_INSIDEFRAME) p->style = PS_SOLID;
  p->color = color;
  return (HPEN)add_object(p);
}
HPEN WINAPI CreatePenIndirect(const LOGPEN* lp) {
  return lp ? CreatePen((int)lp->lopnStyle, lp->lopnWidth.x, lp->lopnColor) : nullptr;
}
HPEN WINAPI ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* lb, DWORD nstyle, const DWORD* styles) {
  if (!lb) return nullptr;
  // A user style needs its dash array, with 1 to 16 entries.
  if ((style & PS_STYLE_MASK) == PS_USERSTYLE && (!styles || nstyle == 0 || nstyle > 16)) return nullptr;
  // Cosmetic pens exist only at width 1; other widths need the geometric type.
  if ((style & PS_TYPE_MASK) == PS_COSMETIC && width != 1) return nullptr;
  auto p = std::make_shared<Pen>();
  p->ext = true;
  p->style = style;
  p->width = (int)width;
  p->brush_style = lb->lbStyle;
  p->color = lb->lbStyle == BS_NULL ? 0 : lb->lbColor;
  // A null brush leaves nothing to draw with, so the pen becomes PS_NULL. The type, cap and join
  // bits are kept.
  if (lb->lbStyle == BS_NULL) p->style = (p->style & ~PS_STYLE_MASK) | PS_NULL;
  p->hatch = lb->lbHatch;
  if (styles) p->user_style.assign(styles, styles + nstyle);
  return (HPEN)add_object(p);
}

// ---- brushes
HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  auto b = std::make_shared<Brush>();
  b->color = color;
  return (HBRUSH)add_object(b);
}
HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  auto b = std::make_shared<Brush>();
  b->style = BS_HATCHED;
  b->hatch = hatch;
  b->color = color;
  return (HBRUSH)add_object(b);
}
HBRUSH WINAPI CreatePatternBrush(HBITMAP bmp) {
  auto bm = get_bitmap(bmp);
  if (!bm) return nullptr;
  auto b = std::make_shared<Brush>();
  b->style = BS_PATTERN;
  b->pw = bm->width;
  b->ph = bm->height;
  b->mono = bm->mono();
  b->pattern.resize((size_t)b->pw * b->ph);
  // Copies the pixels, so the brush does not depend on the bitmap and the caller may delete it at
  // once. CreateDIBPatternBrushPt relies on this.
  for (int y = 0; y < b->ph; ++y) memcpy(&b->pattern[(size_t)y * b->pw], bm->row(y), (size_t)b->pw * 4);
  return (HBRUSH)add_object(b);
}
HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_NULL: return (HBRUSH)add_object([] { auto b = std::make_shared<Brush>(); b->style = BS_NULL; return b; }());
    case BS_HATCHED: return CreateHatchBrush((int)lb->lbHatch, lb->lbColor);
    // lbHatch changes meaning with the style: a hatch number above, a bitmap handle here and a
    // pointer to a packed DIB below.
    case BS_PATTERN: case BS_PATTERN8X8: return CreatePatternBrush((HBITMAP)lb->lbHatch);
    case BS_DIBPATTERNPT: return CreateDIBPatternBrushPt((const void*)lb->lbHatch, lb->lbColor);
    default: return nullptr;
  }
}
HBRUSH WINAPI CreateDIBPatternBrushPt(const void* packed, UINT usage) {
  if (!packed) return nullptr;
  auto* bmi = (const BITMAPINFO*)packed;
  const auto& h = bmi->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0) return nullptr;
  int colors = h.biBitCount <= 8 ? (h.biClrUsed ? (int)h.biClrUsed : 1 << h.biBitCount) : 0;
  if (h.biCompression == BI_BITFIELDS) colors = 3;
  // In a packed DIB the pixels follow the header and the colour table or masks. With a 40-byte
  // header and BI_BITFIELDS they start at 40 + 3 * 4 = 52.
  const uint8_t* bits = (const uint8_t*)packed + h.biSize + colors * 4;
  // CreateDIBSection takes only 32-bit formats, so a packed DIB of another depth ends here with
  // null.
  HBITMAP tmp = CreateDIBSection(nullptr, bmi, usage, nullptr, nullptr, 0);
  if (!tmp) return nullptr;
  SetDIBits(nullptr, tmp, 0, (UINT)std::abs(h.biHeight), bits, bmi, usage);
  HBRUSH br = CreatePatternBrush(tmp);
  DeleteObject(tmp);
  return br;
}

// ---- bitmaps
HBITMAP WINAPI CreateBitmap(int w, int h, UINT planes, UINT bpp, const void* bits) {
  // A zero size returns the shared 1x1 stock bitmap, which DeleteObject accepts without removing
  // it.
  if (w == 0 || h == 0) return (HBITMAP)default_bitmap();
  if (w < 0 || h < 0 || planes != 1) return nullptr;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
  auto b = new_bitmap(w, h, (int)bpp, false, true);
  if (!b) return nullptr;
  HBITMAP hb = (HBITMAP)add_object(b);
  // The size only says there is no limit; SetBitmapBits cuts it to the bitmap's own total. The
  // caller's buffer must therefore hold all rows, each WORD-aligned.
  if (bits) SetBitmapBits(hb, 0x7FFFFFFF, bits);
  return hb;
}
HBITMAP WINAPI CreateBitmapIndirect(const BITMAP* bm) {
  if (!bm) return nullptr;
  return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}
HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int w, int h) {
  if (w == 0 || h == 0) return (HBITMAP)default_bitmap();
  if (w < 0 || h < 0) return nullptr;
  // The DC plays no part: compatible bitmaps are 32-bit whatever it is.
  auto b = new_bitmap(w, h, 32, false, true);
  return b ? (HBITMAP)add_object(b) : nullptr;
}
HBITMAP WINAPI CreateDiscardableBitmap(HDC hdc, int w, int h) { return CreateCompatibleBitmap(hdc, w, h); }

HBITMAP plat::gdi_create_dib32(int width, int height, bool top_down, void** bits) {
  auto b = new_bitmap(width, height, 32, true, top_down);
  if (!b) return nullptr;
  // The bitmap keeps ownership: the pointer is valid only while the bitmap lives and must not be
  // freed by the caller.
  if (bits) *bits = b->mem;
  return (HBITMAP)add_object(b);
}

HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE section, DWORD offset) {
  // Cleared first, so every failure below leaves the caller with null instead of a stale pointer.
  if (bits) *bits = nullptr;
  if (!bmi || bmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return nullptr;
  const auto& h = bmi->bmiHeader;
  // Bitmaps over a caller's file mapping are refused, as the pixels always come from new_bitmap.
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1 || section) return nullptr;
  if (h.biBitCount != 32 || (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS)) {
    // Only the 32-bit layout is held as the caller's view; other depths are not supported.
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return plat::gdi_create_dib32(h.biWidth, std::abs(h.biHeight), h.biHeight < 0, bits);
}

bool plat::gdi_bitmap_borrow(HBITMAP bmp, uint8_t* mem, int stride) {
  auto b = get_as<Bitmap>(bmp, Kind::Bitmap);
  // Only a top-down colour DIB that is not borrowed already qualifies, and the lender's rows must
  // be wide enough for its pixels.
  if (!b || !mem || b->borrowed() || !b->mem || !b->dib || !b->top_down || b->mono() || stride < b->width * 4)
    return false;
  // Carries the current picture over, so drawing continues on the same contents. Rows go one by
  // one because the two strides may differ.
  for (int y = 0; y < b->height; ++y) std::memcpy(mem + (size_t)y * stride, b->row(y), (size_t)b->width * 4);
  // The original block is kept for gdi_bitmap_unborrow and the destructor. A bits pointer given
  // out at creation still refers to it, not to the lent memory.
  b->own = b->mem;
  b->mem = mem;
  b->mem_stride = stride;
  return true;
}

bool plat::gdi_bitmap_unborrow(HBITMAP bmp) {
  auto b = get_as<Bitmap>(bmp, Kind::Bitmap);
  if (!b || !b->borrowed()) return false;
  uint8_t* own = b->own;
  // Must come before the switch below, because row() still has to read from the lent memory.
  for (int y = 0; y < b->height; ++y)
    std::memcpy(own + (size_t)y * b->width * 4, b->row(y), (size_t)b->width * 4);
  b->own = nullptr;
  b->mem = own;
  b->mem_stride = b->width * 4;
  return true;
}

static void describe_pixels(const Bitmap& b, plat::DibPixels* out) {
  out->bits = b.top();
  out->width = b.width;
  out->height = b.height;
  out->stride = b.stride();
  out->bpp = b.bpp;
  out->dib_section = b.dib;
}

bool plat::gdi_bitmap_pixels(HBITMAP bmp, DibPixels* out) {
  auto b = get_bitmap(bmp);
  if (!b || !out) return false;
  describe_pixels(*b, out);
  return true;
}

bool plat::gdi_bitmap_pixels_to_read(HBITMAP bmp, DibPixels* out, uint32_t* writes) {
  auto b = get_as<Bitmap>(bmp, Kind::Bitmap);
  if (!b || !out) return false;
  describe_pixels(*b, out);
  // The same counter that gdi_bitmap_writes returns. Relaxed order keeps the count itself
  // consistent across threads but does not order the pixel writes around it.
  if (writes) *writes = b->writes.load(std::memory_order_relaxed);
  return true;
}

uint32_t plat::gdi_bitmap_writes(HBITMAP bmp) {
  auto b = get_as<Bitmap>(bmp, Kind::Bitmap);
  return b ? b->writes.load(std::memory_order_relaxed) : 0;
}

// Reads/writes rows in the caller's format (BITMAPINFO) from/to the bitmap.
static int dib_row_bytes(int w, int bpp) { return ((w * bpp + 31) / 32) * 4; }

static uint32_t palette_px(const BITMAPINFO* bmi, int idx, int ncolors) {
  // An index beyond the caller's table reads as black instead of running past its end: index 200
  // with 16 colours gives 0.
  if (idx >= ncolors) return 0;
  const RGBQUAD& q = bmi->bmiColors[idx];
  return ((uint32_t)q.rgbRed << 16) | ((uint32_t)q.rgbGreen << 8) | q.rgbBlue;
}

static int bmi_colors(const BITMAPINFOHEADER& h) {
  if (h.biBitCount > 8) return 0;
  // Zero in biClrUsed means a full table, so 16 entries at 4 bits. Larger counts are cut to 256,
  // the most an 8-bit index can reach.
  return h.biClrUsed ? (int)std::min<DWORD>(h.biClrUsed, 256) : 1 << h.biBitCount;
}

int WINAPI SetDIBits(HDC, HBITMAP bmp, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi, UINT usage) {
  auto b = get_bitmap(bmp);
  if (!b || !bits || !bmi) return 0;
  const auto& h = bmi->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0) return 0;
  if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (h.biBitCount == 32 || h.biBitCount == 16)))
    return 0;
  int bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
  int H = std::abs(h.biHeight);
  bool top_down = h.biHeight < 0;
  int ncol = bmi_colors(h);
  int rb = dib_row_bytes(h.biWidth, bpp);
  // Copies the common width; bitmap columns to the right of a narrower source keep their old
  // pixels.
  int w = std::min(h.biWidth, b->width);
  int done = 0;
  for (UINT i = 0; i < lines && (int)(start + i) < H; ++i) {
    int src_line = (int)(start + i);  // in stored order
    int img_y = top_down ? src_line : H - 1 - src_line;  // image row from the top
    // rows map bottom-aligned when heights differ, as GDI does for bottom-up input
    int y = top_down ? img_y : img_y - (H - b->height);
    const uint8_t* s = (const uint8_t*)bits + (size_t)i * rb;
    // Counted before the range check: the result is the number of lines consumed, including those
    // that fall outside the bitmap.
    ++done;
    if (y < 0 || y >= b->height) continue;
    uint32_t* d = b->row(y);
    for (int x = 0; x < w; ++x) {
      uint32_t px;
      switch (bpp) {
        // Copies all 4 bytes, so the caller's alpha survives, and needs no alignment of the
        // source.
        case 32: memcpy(&px, s + x * 4, 4); break;
        case 24: px = (uint32_t)s[x * 3] | ((uint32_t)s[x * 3 + 1] << 8) | ((uint32_t)s[x * 3 + 2] << 16); break;
        case 16: {
          uint16_t v = (uint16_t)(s[x * 2] | (s[x * 2 + 1] << 8));
          // Each 5-bit channel is stretched to the full range by * 255 / 31, so 31 becomes 255 and
          // 16 becomes 131.
          int r = (v >> 10) & 31, g = (v >> 5) & 31, bl = v & 31;
          px = ((uint32_t)(r * 255 / 31) << 16) | ((uint32_t)(g * 255 / 31) << 8) | (uint32_t)(bl * 255 / 31);
          break;
        }
        case 8: px = palette_px(bmi, s[x], ncol); break;
        // The left pixel of each pair sits in the high nibble.
        case 4: px = palette_px(bmi, (s[x / 2] >> (x % 2 ? 0 : 4)) & 15, ncol); break;
        default: px = palette_px(bmi, (s[x / 8] >> (7 - x % 8)) & 1, ncol); break;
      }
      // Keeps monochrome bitmaps to pure black and white.
      if (b->mono()) px = to_mono(px);
      d[x] = px;
    }
  }
  (void)usage;
  return done;
}

int WINAPI GetDIBits(HDC, HBITMAP bmp, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO bmi, UINT usage) {
  auto b = get_bitmap(bmp);
  if (!b || !bmi) return 0;
  auto& h = bmi->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  // A zero bit count asks for a description only: the header is filled in, and bits and colour
  // table are left alone.
  if (h.biBitCount == 0) {
    // fill in the bitmap's format
    h.biWidth = b->width;
    h.biHeight = b->top_down && b->dib ? -b->height : b->height;
    h.biPlanes = 1;
    h.biBitCount = (WORD)b->bpp;
    h.biCompression = BI_RGB;
    h.biSizeImage = (DWORD)(dib_row_bytes(b->width, b->bpp) * b->height);
    return b->height;
  }
  int bpp = h.biBitCount;
  if ((bpp != 1 && bpp != 24 && bpp != 32) || h.biWidth <= 0 || h.biHeight == 0) return 0;
  if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && bpp == 32)) return 0;
  // Null bits with a chosen format is the sizing call: only biSizeImage is written, for the
  // caller's width and height.
  if (!bits) {
    h.biSizeImage = (DWORD)(dib_row_bytes(h.biWidth, bpp) * std::abs(h.biHeight));
    return b->height;
  }
  int H = std::abs(h.biHeight);
  bool top_down = h.biHeight < 0;
  int rb = dib_row_bytes(h.biWidth, bpp);
  if (bpp == 1) {
    // 1-bit output is always black for 0 and white for 1, so the caller's structure needs room for
    // two colours.
    bmi->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
    (&bmi->bmiColors[0])[1] = RGBQUAD{255, 255, 255, 0};
  }
  int done = 0;
  for (UINT i = 0; i < lines && (int)(start + i) < H; ++i) {
    int line = (int)(start + i);
    int img_y = top_down ? line : H - 1 - line;
    int y = top_down ? img_y : img_y - (H - b->height);
    uint8_t* d = (uint8_t*)bits + (size_t)i * rb;
    // Clears the whole line, so padding and pixels outside the bitmap come out as zero. The 1-bit
    // case depends on it, as it only ever sets bits.
    memset(d, 0, rb);
    ++done;
    if (y < 0 || y >= b->height) continue;
    const uint32_t* s = b->row(y);
    int w = std::min(h.biWidth, b->width);
    for (int x = 0; x < w; ++x) {
      uint32_t px = s[x];
      if (bpp == 32) memcpy(d + x * 4, &px, 4);
      else if (bpp == 24) { d[x * 3] = px & 0xFF; d[x * 3 + 1] = (px >> 8) & 0xFF; d[x * 3 + 2] = (px >> 16) & 0xFF; }
      else if (to_mono(px)) d[x / 8] |= (uint8_t)(0x80 >> (x % 8));
    }
  }
  (void)usage;
  return done;
}

HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* bih, DWORD init, const void* bits, const BITMAPINFO* bmi,
                              UINT usage) {
  if (!bih || bih->biWidth <= 0 || bih->biHeight == 0) return nullptr;
  HBITMAP hb = CreateCompatibleBitmap(hdc, bih->biWidth, std::abs(bih->biHeight));
  // Without CBM_INIT the bitmap is still created but stays zeroed, even if bits are passed.
  if (hb && (init & CBM_INIT) && bits && bmi) SetDIBits(hdc, hb, 0, (UINT)std::abs(bih->biHeight), bits, bmi, usage);
  return hb;
}

// Device-dependent bits: rows top-down, WORD-aligned, in the bitmap's reported depth.
LONG WINAPI GetBitmapBits(HBITMAP bmp, LONG size, LPVOID bits) {
  auto b = get_bitmap(bmp);
  if (!b) return 0;
  int rb = ((b->width * b->bpp + 15) / 16) * 2;
  LONG total = (LONG)rb * b->height;
  // Null asks for the buffer size needed.
  if (!bits) return total;
  LONG n = std::min(size, total);
  uint8_t* out = (uint8_t*)bits;
  std::vector<uint8_t> row(rb);
  LONG off = 0;
  for (int y = 0; y < b->height && off < n; ++y) {
    // Reused for each row, so it must be cleared: the 1-bit case only sets bits, and padding would
    // otherwise carry old data.
    std::fill(row.begin(), row.end(), 0);
    const uint32_t* s = b->row(y);
    for (int x = 0; x < b->width; ++x) {
      uint32_t px = s[x];
      switch (b->bpp) {
        case 32: memcpy(&row[x * 4], &px, 4); break;
        case 24: row[x * 3] = px & 0xFF; row[x * 3 + 1] = (px >> 8) & 0xFF; row[x * 3 + 2] = (px >> 16) & 0xFF; break;
        case 1: if (px & 0xFFFFFF) row[x / 8] |= (uint8_t)(0x80 >> (x % 8)); break;
        default: {
          // 4, 8 and 16-bit bitmaps are held as colour; report 16-bit 5-5-5
          if (b->bpp == 16) {
            // Keeps the top 5 bits of each channel: 0xFF8000 gives 31, 16 and 0, packed as 0x7E00.
            uint16_t v = (uint16_t)((((px >> 19) & 31) << 10) | (((px >> 11) & 31) << 5) | ((px >> 3) & 31));
            row[x * 2] = v & 0xFF;
            row[x * 2 + 1] = v >> 8;
          } else if (b->bpp == 8) {
            row[x] = (uint8_t)(to_mono(px) ? 255 : 0);
          }
        }
      }
    }
    // The last piece may be part of a row: 16-byte rows with room for 40 bytes are copied as 16,
    // 16 and 8.
    LONG c = std::min<LONG>(rb, n - off);
    memcpy(out + off, row.data(), c);
    off += c;
  }
  return off;
}

LONG WINAPI SetBitmapBits(HBITMAP bmp, DWORD size, const void* bits) {
  auto b = get_bitmap(bmp);
  if (!b || !bits) return 0;
  int rb = ((b->width * b->bpp + 15) / 16) * 2;
  // The size is capped before the cast to LONG, so a huge DWORD does not turn negative.
  LONG total = std::min<LONG>((LONG)std::min<DWORD>(size, 0x7FFFFFFF), (LONG)rb * b->height);
  const uint8_t* in = (const uint8_t*)bits;
  // Unlike GetBitmapBits, only whole rows are handled: 40 bytes at 16 per row write 2 rows and
  // return 32.
  int rows = total / rb;
  for (int y = 0; y < rows; ++y) {
    const uint8_t* s = in + (size_t)y * rb;
    uint32_t* d = b->row(y);
    for (int x = 0; x < b->width; ++x) {
      uint32_t px = 0;
      switch (b->bpp) {
        case 32: memcpy(&px, s + x * 4, 4); break;
        case 24: px = s[x * 3] | (s[x * 3 + 1] << 8) | ((uint32_t)s[x * 3 + 2] << 16); break;
        case 16: {
          uint16_t v = (uint16_t)(s[x * 2] | (s[x * 2 + 1] << 8));
          px = ((uint32_t)(((v >> 10) & 31) * 255 / 31) << 16) | ((uint32_t)(((v >> 5) & 31) * 255 / 31) << 8) |
               (uint32_t)((v & 31) * 255 / 31);
          break;
        }
        // With no palette to consult, any nonzero index counts as white, here and for 4 bits.
        case 8: px = s[x] ? 0xFFFFFF : 0; break;
        case 4: px = ((s[x / 2] >> (x % 2 ? 0 : 4)) & 15) ? 0xFFFFFF : 0; break;
        case 1: px = (s[x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFF : 0; break;
      }
      d[x] = px;
    }
  }
  return (LONG)rows * rb;
}

BOOL WINAPI GetBitmapDimensionEx(HBITMAP bmp, LPSIZE sz) {
  auto b = get_bitmap(bmp);
  if (!b || !sz) return FALSE;
  *sz = b->dimension;
  return TRUE;
}

BOOL WINAPI GdiFlush() { return TRUE; }

uint64_t plat::gdi_watch_pixels(HBITMAP bmp, std::function<void(const uint8_t*, int, int, int)> before_write,
                                uint64_t replaces) {
  auto b = get_as<Bitmap>(bmp, Kind::Bitmap);
  // A watch describes plain memory from the top row down, so borrowed, monochrome and bottom-up
  // bitmaps are refused.
  if (!b || !b->mem || b->borrowed() || b->mono() || b->top() != b->mem || !before_write) return 0;
  std::lock_guard<std::mutex> lk(watch_mutex());
  // Memory has at most one watch, so an existing one must end before the new one is added.
  ptrdiff_t i = find_watch(by_mem, b->mem);
  if (i >= 0) {
    // another's watch keeps its copy; the one replaced needs none
    PixelWatch old = std::move(watches()[(size_t)i]);
    end_watch_at(i);
    if (old.id != replaces) old.f(old.mem, old.stride, old.w, old.h);
  }
  uint64_t id = g_next_watch++;
  watches().push_back(PixelWatch{id, b->mem, b->width, b->height, b->mem_stride, std::move(before_write)});
  g_pixel_watches.fetch_add(1, std::memory_order_release);
  return id;
}

bool plat::gdi_end_watch(uint64_t id, const std::function<void(const uint8_t*, int, int, int)>& read) {
  std::lock_guard<std::mutex> lk(watch_mutex());
  ptrdiff_t i = find_watch(by_id, &id);
  // False tells the caller that the watch is no longer registered, for instance because its
  // callback has already run.
  if (i < 0) return false;
  if (read) {
    const PixelWatch& w = watches()[(size_t)i];
    // The watch has not fired, so the pixels are still those it was set on. Reading under the lock
    // makes a writer in pixels_will_change_slow wait until this returns.
    read(w.mem, w.stride, w.w, w.h);
  }
  end_watch_at(i);
  return true;
}
