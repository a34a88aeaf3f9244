// Icons and cursors, LoadImage, DrawIcon(Ex) and DrawState.
#include <algorithm>
#include <mutex>

#include "gdi_impl.h"
#include "image_impl.h"
#include "plat/paths.h"

namespace plat::gdi {

// Keeps icons and cursors as plain pixel arrays in a handle table and draws them, and DrawState
// pictures, through AlphaBlend. Loading runs from file or resource bytes through a decoder to a
// DecodedImage, then gdi_icon_from_image, and CopyImage brings the result to the wanted size. An
// Icon holds its picture twice: straight is what gets edited, scaled and handed out as a bitmap,
// premul is what gets drawn, and finish() must run between the two. Handles resolve to shared
// pointers, so an icon in use outlives its DestroyIcon. The resource lookup is shared state under
// its own mutex and must be set before resources can load.
struct Icon {
  int w = 0, h = 0;
  bool is_icon = true;
  int hot_x = 0, hot_y = 0;
  std::vector<uint32_t> straight;  // 0xAARRGGBB, top-down
  // Derived from straight by finish(); stale after any change to straight or the size until that
  // runs again.
  std::vector<uint32_t> premul;
};

static HandleTable<Icon>& icons() {
  static auto* t = new HandleTable<Icon>;
  return *t;
}
// Icon handles carry both low bits.
static HICON add_icon(std::shared_ptr<Icon> ic) {
  // The table's values must have both low bits clear for the tag to be removable; 0x104 becomes
  // handle 0x107, and 0 from the table becomes a null handle.
  uint32_t v = icons().add(std::move(ic));
  return v ? (HICON)(uintptr_t)(v | 3u) : nullptr;
}
std::shared_ptr<Icon> get_icon(HICON h) {
  uint32_t v = (uint32_t)(uintptr_t)h;
  if ((uintptr_t)h > 0xFFFFFFFFu || (v & 3) != 3) return nullptr;
  return icons().get(v & ~3u);
}

// Fills premul by scaling each colour byte by alpha, rounding down: at alpha 128 a red of 200
// becomes 200 * 128 / 255 = 100. Opaque pixels stay as they are.
static void finish(Icon& ic) {
  ic.premul = ic.straight;
  for (auto& p : ic.premul) {
    uint32_t a = p >> 24;
    if (a == 255) continue;
    p = (a << 24) | ((((p >> 16) & 255) * a / 255) << 16) | ((((p >> 8) & 255) * a / 255) << 8) | ((p & 255) * a / 255);
  }
}

// Read or replaced only with lookup_mutex() held.
static ImageResourceLookup& lookup() {
  static ImageResourceLookup l;
  return l;
}
static std::mutex& lookup_mutex() {
  static std::mutex m;
  return m;
}

// A premultiplied top-down 32-bit DIB and a DC holding it, for drawing pictures.
struct TempSurface {
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* bits = nullptr;
  TempSurface(int w, int h) {
    void* p = nullptr;
    bmp = gdi_create_dib32(w, h, true, &p);
    bits = (uint32_t*)p;
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bmp);
  }
  // A bitmap still selected in a DC cannot be deleted, hence the order: old object back, then the
  // DC, then the bitmap.
  ~TempSurface() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
  }
};

}  // namespace plat::gdi

using namespace plat;
using namespace plat::gdi;

void plat::gdi_set_resource_lookup(ImageResourceLookup l) {
  std::lock_guard<std::mutex> lk(lookup_mutex());
  lookup() = std::move(l);
}

HICON plat::gdi_icon_from_image(const DecodedImage& img, bool cursor) {
  if (img.width <= 0 || img.height <= 0 || img.pixels.size() != (size_t)img.width * img.height) return nullptr;
  auto ic = std::make_shared<Icon>();
  ic->w = img.width;
  ic->h = img.height;
  ic->is_icon = !cursor;
  ic->hot_x = img.hot_x;
  ic->hot_y = img.hot_y;
  ic->straight = img.pixels;
  if (!img.has_alpha)
    for (auto& p : ic->straight) p |= 0xFF000000u;
  finish(*ic);
  return add_icon(ic);
}

bool plat::gdi_icon_pixels(HICON icon, std::vector<uint32_t>* px, int* w, int* h, int* hx, int* hy) {
  auto ic = get_icon(icon);
  if (!ic) return false;
  if (px) *px = ic->premul;
  if (w) *w = ic->w;
  if (h) *h = ic->h;
  if (hx) *hx = ic->hot_x;
  if (hy) *hy = ic->hot_y;
  return true;
}

// Builds an icon from an AND mask and an optional colour bitmap, copying the pixels so that the
// caller keeps its bitmaps. A handle that is given but does not resolve fails the call.
HICON WINAPI CreateIconIndirect(PICONINFO info) {
  if (!info || !info->hbmMask) return nullptr;
  auto mask = get_bitmap(info->hbmMask);
  if (!mask) return nullptr;
  auto color = info->hbmColor ? get_bitmap(info->hbmColor) : nullptr;
  if (info->hbmColor && !color) return nullptr;
  auto ic = std::make_shared<Icon>();
  ic->is_icon = info->fIcon != 0;
  ic->hot_x = ic->is_icon ? 0 : (int)info->xHotspot;
  ic->hot_y = ic->is_icon ? 0 : (int)info->yHotspot;
  if (color) {
    ic->w = color->width;
    ic->h = color->height;
  } else {
    ic->w = mask->width;
    ic->h = mask->height / 2;  // AND mask above the XOR mask
  }
  if (ic->w <= 0 || ic->h <= 0) return nullptr;
  if (ic->is_icon) {
    // Icons ignore the caller's hot spot and take the centre; cursors keep theirs.
    ic->hot_x = ic->w / 2;
    ic->hot_y = ic->h / 2;
  }
  ic->straight.assign((size_t)ic->w * ic->h, 0);
  bool has_alpha = false;
  // One non-zero alpha byte marks the whole bitmap as carrying alpha. All zeros means plain GDI
  // drawing, where the mask has to decide.
  if (color && color->bpp == 32)
    for (int y = 0; y < ic->h && !has_alpha; ++y)
      for (int x = 0; x < ic->w; ++x)
        if (color->row(y)[x] >> 24) {
          has_alpha = true;
          break;
        }
  for (int y = 0; y < ic->h; ++y)
    for (int x = 0; x < ic->w; ++x) {
      // A set mask bit means transparent; pixels outside a mask smaller than the colour bitmap
      // count as opaque.
      bool transparent = y < mask->height && x < mask->width && (mask->row(y)[x] & 0xFFFFFF);
      uint32_t c;
      if (color) {
        c = color->row(y)[x];
      } else {
        // For a 32 x 64 mask the icon is 32 high, so the colour of row 5 is read from row 37 and
        // can only be black or white.
        int yy = y + ic->h;
        c = (yy < mask->height && (mask->row(yy)[x] & 0xFFFFFF)) ? 0xFFFFFF : 0;
      }
      // With alpha the mask is ignored and the pixel is taken as it is, as straight alpha.
      if (has_alpha) ic->straight[(size_t)y * ic->w + x] = c;
      else ic->straight[(size_t)y * ic->w + x] = transparent ? 0 : (c | 0xFF000000u);
    }
  finish(*ic);
  return add_icon(ic);
}

BOOL WINAPI GetIconInfo(HICON icon, PICONINFO info) {
  auto ic = get_icon(icon);
  if (!ic || !info) return FALSE;
  info->fIcon = ic->is_icon;
  info->xHotspot = (DWORD)ic->hot_x;
  info->yHotspot = (DWORD)ic->hot_y;
  void* bits = nullptr;
  info->hbmColor = gdi_create_dib32(ic->w, ic->h, true, &bits);
  if (!info->hbmColor) return FALSE;
  // One copy is enough because the DIB is top-down with 4 bytes per pixel, the layout of straight.
  memcpy(bits, ic->straight.data(), ic->straight.size() * 4);
  info->hbmMask = CreateBitmap(ic->w, ic->h, 1, 1, nullptr);
  auto m = get_bitmap(info->hbmMask);
  for (int y = 0; y < ic->h; ++y)
    for (int x = 0; x < ic->w; ++x) m->row(y)[x] = (ic->straight[(size_t)y * ic->w + x] >> 24) ? 0 : 0xFFFFFF;
  return TRUE;
}

BOOL WINAPI DestroyIcon(HICON icon) {
  uint32_t v = (uint32_t)(uintptr_t)icon;
  if (!get_icon(icon)) return FALSE;
  icons().remove(v & ~3u);
  return TRUE;
}
BOOL WINAPI DestroyCursor(HCURSOR cursor) { return DestroyIcon(cursor); }

HICON WINAPI CopyIcon(HICON icon) {
  auto ic = get_icon(icon);
  if (!ic) return nullptr;
  return add_icon(std::make_shared<Icon>(*ic));
}

// Returns a new icon even when the size does not change; a size of zero or less keeps the
// source's. Nearest-pixel sampling: from 32 to 16 wide, x = 5 reads column 5 * 32 / 16 = 10.
static HICON scaled_icon(const Icon& src, int cx, int cy) {
  if ((cx <= 0 || cx == src.w) && (cy <= 0 || cy == src.h)) return add_icon(std::make_shared<Icon>(src));
  cx = cx > 0 ? cx : src.w;
  cy = cy > 0 ? cy : src.h;
  auto ic = std::make_shared<Icon>(src);
  ic->w = cx;
  ic->h = cy;
  ic->straight.assign((size_t)cx * cy, 0);
  for (int y = 0; y < cy; ++y)
    for (int x = 0; x < cx; ++x) ic->straight[(size_t)y * cx + x] = src.straight[(size_t)(y * src.h / cy) * src.w + x * src.w / cx];
  // The hot spot moves with the scale: 8 on a 32-wide source becomes 4 at 16.
  ic->hot_x = src.hot_x * cx / std::max(src.w, 1);
  ic->hot_y = src.hot_y * cy / std::max(src.h, 1);
  finish(*ic);
  return add_icon(ic);
}

HANDLE WINAPI CopyImage(HANDLE h, UINT type, int cx, int cy, UINT flags) {
  if (type == IMAGE_ICON || type == IMAGE_CURSOR) {
    auto ic = get_icon((HICON)h);
    if (!ic) return nullptr;
    HICON r = scaled_icon(*ic, cx, cy);
    if (flags & LR_COPYDELETEORG) DestroyIcon((HICON)h);
    return r;
  }
  if (type == IMAGE_BITMAP) {
    auto b = get_bitmap(h);
    if (!b) return nullptr;
    int w = cx > 0 ? cx : b->width, hh = cy > 0 ? cy : b->height;
    // A DIB source stays a DIB in its own orientation even without LR_CREATEDIBSECTION.
    HBITMAP nb = (flags & LR_CREATEDIBSECTION) || b->dib ? gdi_create_dib32(w, hh, b->top_down, nullptr)
                                                          : CreateCompatibleBitmap(nullptr, w, hh);
    auto d = get_bitmap(nb);
    if (!d) return nullptr;
    for (int y = 0; y < hh; ++y)
      for (int x = 0; x < w; ++x) d->row(y)[x] = b->row(y * b->height / hh)[x * b->width / w];
    if (flags & LR_COPYDELETEORG) DeleteObject(h);
    return nb;
  }
  return nullptr;
}

HICON WINAPI CreateIconFromResourceEx(PBYTE bits, DWORD size, BOOL icon, DWORD, int cx, int cy, UINT) {
  if (!bits || size < 4) return nullptr;
  DecodedImage img;
  const uint8_t* d = bits;
  size_t n = size;
  if (!icon) {
    // cursor resources start with the hot spot
    img.hot_x = d[0] | (d[1] << 8);
    img.hot_y = d[2] | (d[3] << 8);
    d += 4;
    n -= 4;
  }
  // Set aside because the decoders write to img; put back before the icon is made.
  int hx = img.hot_x, hy = img.hot_y;
  bool ok;
  if (plat::gdi_sniff_image(d, n) == ImageFormat::Png) {
    ok = plat::gdi_decode_image(d, n, &img, nullptr);
  } else {
    // a bare DIB with a doubled height and an AND mask: wrap it as a one-entry icon file
    std::vector<uint8_t> f(22 + n);
    // Icon file header: type 1 and a count of 1, then the 16-byte entry from offset 6. Its length
    // field is little-endian, so 2216 bytes (0x8A8) are stored as A8 08 00 00; its data offset is
    // 22, which is 6 + 16.
    f[2] = 1;
    f[4] = 1;
    f[6 + 8] = n & 0xFF;
    f[6 + 9] = (n >> 8) & 0xFF;
    f[6 + 10] = (n >> 16) & 0xFF;
    f[6 + 11] = (n >> 24) & 0xFF;
    f[6 + 12] = 22;
    memcpy(f.data() + 22, d, n);
    ok = decode_icon_dir(f.data(), f.size(), cx, cy, &img, nullptr, 0);
  }
  if (!ok) return nullptr;
  img.hot_x = hx;
  img.hot_y = hy;
  HICON h = plat::gdi_icon_from_image(img, !icon);
  if (h && (cx > 0 || cy > 0)) {
    // IMAGE_ICON serves for cursors too: the copy inherits is_icon, and its hot spot is scaled
    // along.
    HICON s = (HICON)CopyImage(h, IMAGE_ICON, cx, cy, LR_COPYDELETEORG);
    if (s) return s;
  }
  return h;
}

static HANDLE image_from_bytes(const std::vector<uint8_t>& bytes, UINT type, int cx, int cy, UINT flags) {
  DecodedImage img;
  int want_cx = cx, want_cy = cy;
  // Only a dimension left at zero gets the default 32; a given one stands. Bitmaps keep their own
  // size.
  if ((flags & LR_DEFAULTSIZE) && type != IMAGE_BITMAP) {
    if (!want_cx) want_cx = 32;
    if (!want_cy) want_cy = 32;
  }
  if (!plat::gdi_decode_image(bytes.data(), bytes.size(), &img, nullptr, want_cx, want_cy)) return nullptr;
  if (type == IMAGE_BITMAP) {
    // 32-bit bitmaps keep their alpha as stored (not premultiplied), as LoadImage does
    HBITMAP hb = plat::gdi_bitmap_from_image(img, false);
    if (!hb) return nullptr;
    auto b = get_bitmap(hb);
    // After these three lines the depth is 32 for a 32-bit picture and 24 for others: 4 goes to 4,
    // then 8, then 24. Keeping 1 would make mono() true for a bitmap that holds colours.
    b->bpp = img.bpp >= 32 ? 32 : (img.bpp <= 8 ? img.bpp : 24);
    if (img.bpp != 32) b->bpp = img.bpp == 1 ? 1 : (img.bpp <= 8 ? 8 : 24);
    if (b->bpp == 8 || b->bpp == 1) b->bpp = 24;  // held and reported as colour
    // With dib off, top() and stride() take the rows in memory order and ignore top_down, and
    // CopyImage below makes a compatible bitmap.
    if (!(flags & LR_CREATEDIBSECTION)) b->dib = false;
    if (cx > 0 || cy > 0) {
      HANDLE s = CopyImage(hb, IMAGE_BITMAP, cx, cy, LR_COPYDELETEORG | (flags & LR_CREATEDIBSECTION));
      return s;
    }
    return hb;
  }
  HICON ic = plat::gdi_icon_from_image(img, type == IMAGE_CURSOR);
  if (ic && (cx > 0 || cy > 0 || (flags & LR_DEFAULTSIZE))) {
    HICON s = (HICON)CopyImage(ic, IMAGE_ICON, want_cx, want_cy, LR_COPYDELETEORG);
    if (s) return s;
  }
  return ic;
}

HANDLE WINAPI LoadImageA(HINSTANCE inst, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  if (!name || (type != IMAGE_BITMAP && type != IMAGE_ICON && type != IMAGE_CURSOR)) return nullptr;
  std::vector<uint8_t> bytes;
  if (flags & LR_LOADFROMFILE) {
    if (IS_INTRESOURCE(name)) return nullptr;
    std::string host = plat::to_host_path(name);
    if (!read_host_file(host.c_str(), &bytes)) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
  } else {
    ImageResourceLookup l;
    {
      std::lock_guard<std::mutex> lk(lookup_mutex());
      // Copied so that the callback runs without the mutex and may itself call
      // gdi_set_resource_lookup.
      l = lookup();
    }
    if (!l || !l(inst, name, type, &bytes)) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
  }
  return image_from_bytes(bytes, type, cx, cy, flags);
}
HANDLE WINAPI LoadImage(HINSTANCE inst, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  return LoadImageA(inst, name, type, cx, cy, flags);
}
HANDLE WINAPI LoadImageW(HINSTANCE inst, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
  // Integer ids, null among them, pass through unconverted; LoadImageA turns null down.
  if (IS_INTRESOURCE(name)) return LoadImageA(inst, (LPCSTR)name, type, cx, cy, flags);
  std::u16string u;
  for (const WCHAR* p = name; *p; ++p) u += *p;
  std::string g = plat::utf16_to_gbk(u);
  return LoadImageA(inst, g.c_str(), type, cx, cy, flags);
}
HBITMAP WINAPI LoadBitmapA(HINSTANCE inst, LPCSTR name) { return (HBITMAP)LoadImageA(inst, name, IMAGE_BITMAP, 0, 0, 0); }
HBITMAP WINAPI LoadBitmap(HINSTANCE inst, LPCSTR name) { return LoadBitmapA(inst, name); }

// Icons of .ico files (and .png/.bmp pictures); the executables here carry no icon resources.
UINT WINAPI PrivateExtractIconsA(LPCSTR file, int index, int cx, int cy, HICON* out, UINT* ids, UINT n, UINT flags) {
  if (!file) return 0;
  std::vector<uint8_t> bytes;
  std::string host = plat::to_host_path(file);
  if (!read_host_file(host.c_str(), &bytes)) return out ? 0 : 0;
  auto fmt = plat::gdi_sniff_image(bytes.data(), bytes.size());
  UINT count = 1;
  // An icon file counts as one icon however many sizes it holds; one too short for its 6-byte
  // header counts as none.
  if (fmt == ImageFormat::Ico || fmt == ImageFormat::Cur) count = bytes.size() >= 6 ? 1 : 0;
  if (!out) return count;  // number of icons in the file
  if (index != 0 || n == 0) return 0;
  DecodedImage img;
  // Only the low word of each size is used: 0x00100020 asks for 32.
  if (!plat::gdi_decode_image(bytes.data(), bytes.size(), &img, nullptr, cx & 0xFFFF, cy & 0xFFFF)) return 0;
  HICON ic = plat::gdi_icon_from_image(img, false);
  if (!ic) return 0;
  if ((cx & 0xFFFF) && (cy & 0xFFFF)) {
    HICON s = (HICON)CopyImage(ic, IMAGE_ICON, cx & 0xFFFF, cy & 0xFFFF, LR_COPYDELETEORG);
    if (s) ic = s;
  }
  out[0] = ic;
  if (ids) ids[0] = 1;
  (void)flags;
  return 1;
}
UINT WINAPI PrivateExtractIcons(LPCSTR file, int index, int cx, int cy, HICON* out, UINT* ids, UINT n, UINT flags) {
  return PrivateExtractIconsA(file, index, cx, cy, out, ids, n, flags);
}
HICON WINAPI ExtractIconA(HINSTANCE, LPCSTR file, UINT index) {
  HICON ic = nullptr;
  // Index -1 asks for the number of icons, which comes back in the handle's place.
  if (index == 0xFFFFFFFFu) return (HICON)(uintptr_t)PrivateExtractIconsA(file, 0, 0, 0, nullptr, nullptr, 0, 0);
  return PrivateExtractIconsA(file, (int)index, 32, 32, &ic, nullptr, 1, 0) ? ic : nullptr;
}
HICON WINAPI ExtractIcon(HINSTANCE inst, LPCSTR file, UINT index) { return ExtractIconA(inst, file, index); }

BOOL WINAPI DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flicker, UINT flags) {
  auto ic = get_icon(icon);
  if (!ic || !get_dc(hdc)) return FALSE;
  // Zero means 32 with DI_DEFAULTSIZE and the icon's own size without it; each dimension is
  // decided separately.
  if (cx == 0) cx = (flags & DI_DEFAULTSIZE) ? 32 : ic->w;
  if (cy == 0) cy = (flags & DI_DEFAULTSIZE) ? 32 : ic->h;
  if (!(flags & DI_NORMAL)) flags |= DI_NORMAL;
  TempSurface s(ic->w, ic->h);
  for (size_t i = 0; i < ic->premul.size(); ++i) {
    uint32_t p = ic->premul[i];
    // Mask only: covered pixels turn black and the rest white, all opaque, so the blend below
    // overwrites the whole rectangle.
    if ((flags & DI_NORMAL) == DI_MASK) p = (p >> 24) ? 0xFF000000u : 0xFFFFFFFFu;
    s.bits[i] = p;
  }
  (void)step;
  if (flicker) {
    // draw into an off-screen copy filled with the brush first: same picture here
    RECT r{x, y, x + cx, y + cy};
    FillRect(hdc, &r, flicker);
  }
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // AC_SRC_ALPHA expects premultiplied source pixels, which is why premul was copied; the stretch
  // to cx by cy happens here.
  return AlphaBlend(hdc, x, y, cx, cy, s.dc, 0, 0, ic->w, ic->h, bf);
}
BOOL WINAPI DrawIcon(HDC hdc, int x, int y, HICON icon) {
  auto ic = get_icon(icon);
  if (!ic) return FALSE;
  return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

// DrawState: the picture is made in a premultiplied surface, recoloured for DSS_MONO and
// DSS_DISABLED, then blended onto the DC.
BOOL WINAPI DrawStateA(HDC hdc, HBRUSH br, DRAWSTATEPROC proc, LPARAM ldata, WPARAM wdata, int x, int y, int cx, int cy,
                       UINT flags) {
  if (!get_dc(hdc)) return FALSE;
  UINT type = flags & 0x000F;
  // Plain text needs no recolouring and is drawn straight onto the DC; with DSS_MONO or
  // DSS_DISABLED it takes the surface route.
  if ((type == DST_TEXT || type == DST_PREFIXTEXT) && !(flags & (DSS_MONO | DSS_DISABLED)) && !proc) {
    const char* s = (const char*)ldata;
    if (!s) return FALSE;
    int n = wdata ? (int)wdata : (int)strlen(s);
    RECT r{x, y, x + (cx ? cx : 10000), y + (cy ? cy : 10000)};
    UINT fmt = DT_SINGLELINE | DT_NOCLIP | (type == DST_TEXT ? DT_NOPREFIX : 0);
    if (flags & DSS_HIDEPREFIX) fmt |= DT_HIDEPREFIX;
    if (flags & DSS_PREFIXONLY) fmt |= DT_PREFIXONLY;
    if (flags & DSS_RIGHT) fmt |= DT_RIGHT;
    return DrawTextA(hdc, s, n, &r, fmt) != 0;
  }
  // the size of the picture
  if (type == DST_ICON) {
    auto ic = get_icon((HICON)ldata);
    if (!ic) return FALSE;
    if (!cx) cx = ic->w;
    if (!cy) cy = ic->h;
  } else if (type == DST_BITMAP) {
    auto b = get_bitmap((HBITMAP)ldata);
    if (!b) return FALSE;
    if (!cx) cx = b->width;
    if (!cy) cy = b->height;
  } else if (type == DST_TEXT || type == DST_PREFIXTEXT) {
    const char* s = (const char*)ldata;
    if (!s) return FALSE;
    SIZE sz{0, 0};
    HDC tmp = CreateCompatibleDC(hdc);
    // Measured with the target DC's font, or the surface would not fit what is drawn later.
    SelectObject(tmp, GetCurrentObject(hdc, OBJ_FONT));
    RECT r{0, 0, 0, 0};
    DrawTextA(tmp, s, wdata ? (int)wdata : -1, &r, DT_CALCRECT | DT_SINGLELINE | (type == DST_TEXT ? DT_NOPREFIX : 0));
    sz.cx = r.right;
    sz.cy = r.bottom;
    DeleteDC(tmp);
    if (!cx) cx = sz.cx;
    if (!cy) cy = sz.cy;
  }
  // DST_COMPLEX has no natural size, so zero extents from the caller end here with TRUE and no
  // drawing.
  if (cx <= 0 || cy <= 0) return TRUE;
  TempSurface s(cx, cy);
  // a coverage picture: alpha tells what the picture covers
  if (type == DST_ICON) {
    DrawIconEx(s.dc, 0, 0, (HICON)ldata, cx, cy, 0, nullptr, DI_NORMAL);
  } else if (type == DST_BITMAP) {
    HDC src = CreateCompatibleDC(nullptr);
    HGDIOBJ o = SelectObject(src, (HBITMAP)ldata);
    BitBlt(s.dc, 0, 0, cx, cy, src, 0, 0, SRCCOPY);
    SelectObject(src, o);
    DeleteDC(src);
    // A bitmap covers its whole rectangle, so alpha is forced to 255 whatever BitBlt left there.
    for (int i = 0; i < cx * cy; ++i) s.bits[i] |= 0xFF000000u;
  } else if (type == DST_COMPLEX || proc) {
    // White with alpha 0 marks untouched pixels. Alpha cannot tell what the callback painted, so
    // afterwards white becomes transparent, including white the callback drew, and other colours
    // become opaque.
    for (int i = 0; i < cx * cy; ++i) s.bits[i] = 0x00FFFFFFu;
    if (proc) proc(s.dc, ldata, wdata, cx, cy);
    for (int i = 0; i < cx * cy; ++i) s.bits[i] = (s.bits[i] & 0xFFFFFF) == 0xFFFFFF ? 0 : (s.bits[i] | 0xFF000000u);
  } else {
    for (int i = 0; i < cx * cy; ++i) s.bits[i] = 0x00FFFFFFu;
    SelectObject(s.dc, GetCurrentObject(hdc, OBJ_FONT));
    SetBkMode(s.dc, TRANSPARENT);
    SetTextColor(s.dc, RGB(0, 0, 0));
    RECT r{0, 0, cx, cy};
    DrawTextA(s.dc, (const char*)ldata, wdata ? (int)wdata : -1, &r, DT_SINGLELINE | (type == DST_TEXT ? DT_NOPREFIX : 0));
    COLORREF tc = GetTextColor(hdc);
    uint32_t c = colorref_to_px(tc);
    for (int i = 0; i < cx * cy; ++i) {
      // Black text on white makes the blue byte a coverage reading: 55 means 255 - 55 = 200, so a
      // full red text colour is stored with red 200 and alpha 200.
      uint32_t cov = 255 - (s.bits[i] & 0xFF);
      s.bits[i] = (cov << 24) | ((((c >> 16) & 255) * cov / 255) << 16) | ((((c >> 8) & 255) * cov / 255) << 8) |
                  ((c & 255) * cov / 255);
    }
  }
  // Keeps each pixel's alpha and swaps its colour for c, premultiplied, so the picture becomes a
  // one-colour silhouette.
  auto recolour = [&](uint32_t c, std::vector<uint32_t>& out) {
    out.resize((size_t)cx * cy);
    for (int i = 0; i < cx * cy; ++i) {
      uint32_t a = s.bits[i] >> 24;
      out[i] = (a << 24) | ((((c >> 16) & 255) * a / 255) << 16) | ((((c >> 8) & 255) * a / 255) << 8) | ((c & 255) * a / 255);
    }
  };
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // Embossed look: a highlight silhouette one pixel right and down, then the shadow one over it.
  // The reverse order would let the highlight cover the shadow. Returning here means DSS_DISABLED
  // wins over DSS_MONO.
  if (flags & DSS_DISABLED) {
    uint32_t hi = colorref_to_px(plat::gdi_sys_color(20));  // COLOR_3DHILIGHT
    uint32_t sh = colorref_to_px(plat::gdi_sys_color(16));  // COLOR_3DSHADOW
    std::vector<uint32_t> orig(s.bits, s.bits + cx * cy), tmp;
    recolour(hi, tmp);
    memcpy(s.bits, tmp.data(), tmp.size() * 4);
    AlphaBlend(hdc, x + 1, y + 1, cx, cy, s.dc, 0, 0, cx, cy, bf);
    memcpy(s.bits, orig.data(), orig.size() * 4);
    recolour(sh, tmp);
    memcpy(s.bits, tmp.data(), tmp.size() * 4);
    return AlphaBlend(hdc, x, y, cx, cy, s.dc, 0, 0, cx, cy, bf);
  }
  if (flags & DSS_MONO) {
    auto b = get_brush(br);
    // Without a valid brush the DC's text colour is used.
    COLORREF c = b ? b->color : GetTextColor(hdc);
    std::vector<uint32_t> tmp;
    recolour(colorref_to_px(c), tmp);
    memcpy(s.bits, tmp.data(), tmp.size() * 4);
  }
  return AlphaBlend(hdc, x, y, cx, cy, s.dc, 0, 0, cx, cy, bf);
}
BOOL WINAPI DrawState(HDC hdc, HBRUSH br, DRAWSTATEPROC proc, LPARAM ldata, WPARAM wdata, int x, int y, int cx, int cy,
                      UINT flags) {
  return DrawStateA(hdc, br, proc, ldata, wdata, x, y, cx, cy, flags);
}
