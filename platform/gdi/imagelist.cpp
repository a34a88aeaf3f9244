// Image lists: cells of premultiplied 32-bit pixels with coverage.
#include <algorithm>

#include "gdi_impl.h"

namespace plat::gdi {

// Keeps image lists in memory behind 32-bit handles and implements the ImageList_* calls on them.
// Bitmaps come in through cut_cells, which slices a strip into cells, and icons through
// ImageList_ReplaceIcon, which scales them to one cell. Drawing copies a cell, applies style and
// background to the copy and blends it onto the target through a temporary DIB. A handle resolves
// to a shared_ptr, so a call in progress keeps its list alive after ImageList_Destroy. The cells
// are read and changed under the list's own mutex, and each must hold cx*cy pixels, which is why a
// size change empties the list.
struct ImageListObj {
  int cx = 0, cy = 0;
  UINT flags = 0;
  int grow = 1;
  COLORREF bk = CLR_NONE;
  std::vector<std::vector<uint32_t>> cells;  // premultiplied BGRA, cx*cy, top-down
  std::mutex m;
};

// Allocated once and never deleted, so calls made while static objects are being destroyed still
// find the table.
static HandleTable<ImageListObj>& lists() {
  static auto* t = new HandleTable<ImageListObj>;
  return *t;
}
static std::shared_ptr<ImageListObj> get_list(HIMAGELIST h) {
  uintptr_t v = (uintptr_t)h;
  // Table keys have 32 bits; a wider value is refused instead of being cut down to one that might
  // match another list.
  if (v > 0xFFFFFFFFu) return nullptr;
  return lists().get((uint32_t)v);
}

// Cuts a bitmap into cells; the alpha of a 32-bit bitmap counts when any pixel has one,
// otherwise the mask (1 = transparent) or the mask colour does.
static bool cut_cells(ImageListObj& il, HBITMAP image, HBITMAP mask, bool use_key, COLORREF key,
                      std::vector<std::vector<uint32_t>>* out) {
  auto b = get_bitmap(image);
  if (!b || il.cx <= 0 || il.cy <= 0) return false;
  auto mb = mask ? get_bitmap(mask) : nullptr;
  // Only whole cells count: a strip 50 pixels wide with cx 16 gives 3 cells and drops the last 2
  // columns. A bitmap narrower than one cell gives 0 and fails.
  int n = b->width / il.cx;
  if (n <= 0) return false;
  bool has_alpha = false;
  // Looks only at the rows that will be cut. If all alpha bytes there are zero, the bitmap is
  // taken as plain colour, as its cells would otherwise come out invisible.
  if (b->bpp == 32 && !use_key && !mb)
    for (int y = 0; y < std::min(b->height, il.cy) && !has_alpha; ++y)
      for (int x = 0; x < b->width; ++x)
        if (b->row(y)[x] >> 24) {
          has_alpha = true;
          break;
        }
  uint32_t keypx = colorref_to_px(resolve_color(key));
  for (int i = 0; i < n; ++i) {
    // Starts fully transparent, so rows below a bitmap shorter than cy stay clear.
    std::vector<uint32_t> c((size_t)il.cx * il.cy, 0);
    for (int y = 0; y < il.cy && y < b->height; ++y)
      for (int x = 0; x < il.cx; ++x) {
        int sx = i * il.cx + x;
        uint32_t p = b->row(y)[sx];
        bool transparent = false;
        // Both sides compare 24 bits of colour, so a pixel's top byte cannot prevent a match.
        // Pixels outside a smaller mask keep false and stay opaque.
        if (use_key) transparent = (p & 0xFFFFFF) == keypx;
        else if (mb && sx < mb->width && y < mb->height) transparent = (mb->row(y)[sx] & 0xFFFFFF) != 0;
        uint32_t v;
        if (has_alpha) {
          uint32_t a = p >> 24;
          // skins hold straight alpha when loaded from files; cells keep it premultiplied
          v = (a << 24) | ((std::min<uint32_t>((p >> 16) & 255, a)) << 16) | ((std::min<uint32_t>((p >> 8) & 255, a)) << 8) |
              std::min<uint32_t>(p & 255, a);
        } else {
          // Without usable alpha a kept pixel is forced to 255, since drawing reads the top byte
          // as coverage.
          v = transparent ? 0 : (p | 0xFF000000u);
        }
        c[(size_t)y * il.cx + x] = v;
      }
    out->push_back(std::move(c));
  }
  return true;
}

}  // namespace plat::gdi

using namespace plat::gdi;

HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
  // A positive initial count creates no images: the list starts empty and the first one added gets
  // index 0.
  if (cx <= 0 || cy <= 0 || initial < 0) return nullptr;
  auto il = std::make_shared<ImageListObj>();
  il->cx = cx;
  il->cy = cy;
  il->flags = flags;
  il->grow = std::max(grow, 1);
  uint32_t v = lists().add(il);
  return v ? (HIMAGELIST)(uintptr_t)v : nullptr;
}

BOOL WINAPI ImageList_Destroy(HIMAGELIST h) {
  if (!get_list(h)) return FALSE;
  lists().remove((uint32_t)(uintptr_t)h);
  return TRUE;
}

static int add_cells(HIMAGELIST h, HBITMAP image, HBITMAP mask, bool key, COLORREF kc) {
  auto il = get_list(h);
  if (!il) return -1;
  // Taken before cutting, because cut_cells reads cx and cy, which ImageList_SetIconSize may
  // change.
  std::lock_guard<std::mutex> lk(il->m);
  std::vector<std::vector<uint32_t>> cells;
  if (!cut_cells(*il, image, mask, key, kc, &cells)) return -1;
  // With 5 images present, a 48-pixel strip of 16-pixel cells becomes images 5, 6 and 7, and 5 is
  // returned.
  int first = (int)il->cells.size();
  for (auto& c : cells) il->cells.push_back(std::move(c));
  return first;
}

int WINAPI ImageList_Add(HIMAGELIST h, HBITMAP image, HBITMAP mask) { return add_cells(h, image, mask, false, 0); }
int WINAPI ImageList_AddMasked(HIMAGELIST h, HBITMAP image, COLORREF mask) { return add_cells(h, image, nullptr, true, mask); }

int WINAPI ImageList_ReplaceIcon(HIMAGELIST h, int i, HICON icon) {
  auto il = get_list(h);
  std::vector<uint32_t> px;
  int w = 0, hh = 0;
  if (!il || !plat::gdi_icon_pixels(icon, &px, &w, &hh, nullptr, nullptr)) return -1;
  std::lock_guard<std::mutex> lk(il->m);
  std::vector<uint32_t> c((size_t)il->cx * il->cy, 0);
  // Nearest-neighbour scaling: for a 32-pixel icon in a 16-pixel cell, column 5 reads source
  // column 5 * 32 / 16 = 10.
  for (int y = 0; y < il->cy; ++y)
    for (int x = 0; x < il->cx; ++x) c[(size_t)y * il->cx + x] = px[(size_t)(y * hh / il->cy) * w + x * w / il->cx];
  // A negative index appends; one past the end fails and leaves the list as it was.
  if (i < 0) {
    il->cells.push_back(std::move(c));
    return (int)il->cells.size() - 1;
  }
  if (i >= (int)il->cells.size()) return -1;
  il->cells[i] = std::move(c);
  return i;
}

BOOL WINAPI ImageList_Replace(HIMAGELIST h, int i, HBITMAP image, HBITMAP mask) {
  auto il = get_list(h);
  if (!il) return FALSE;
  std::lock_guard<std::mutex> lk(il->m);
  std::vector<std::vector<uint32_t>> cells;
  if (i < 0 || i >= (int)il->cells.size() || !cut_cells(*il, image, mask, false, 0, &cells)) return FALSE;
  // cut_cells succeeds only with at least one cell, so cells[0] exists. Further cells of a wider
  // bitmap are ignored.
  il->cells[i] = std::move(cells[0]);
  return TRUE;
}

BOOL WINAPI ImageList_Remove(HIMAGELIST h, int i) {
  auto il = get_list(h);
  if (!il) return FALSE;
  std::lock_guard<std::mutex> lk(il->m);
  if (i == -1) {
    il->cells.clear();
    return TRUE;
  }
  if (i < 0 || i >= (int)il->cells.size()) return FALSE;
  // Later images move down by one: after removing image 2, the former image 3 answers to index 2.
  il->cells.erase(il->cells.begin() + i);
  return TRUE;
}

int WINAPI ImageList_GetImageCount(HIMAGELIST h) {
  auto il = get_list(h);
  if (!il) return 0;
  std::lock_guard<std::mutex> lk(il->m);
  return (int)il->cells.size();
}

BOOL WINAPI ImageList_SetImageCount(HIMAGELIST h, UINT n) {
  auto il = get_list(h);
  if (!il) return FALSE;
  std::lock_guard<std::mutex> lk(il->m);
  // Shrinking drops images from the end. Added ones are transparent but full-sized, as drawing
  // copies whole cells.
  il->cells.resize(n, std::vector<uint32_t>((size_t)il->cx * il->cy, 0));
  return TRUE;
}

BOOL WINAPI ImageList_GetIconSize(HIMAGELIST h, int* cx, int* cy) {
  auto il = get_list(h);
  if (!il || !cx || !cy) return FALSE;
  *cx = il->cx;
  *cy = il->cy;
  return TRUE;
}
BOOL WINAPI ImageList_SetIconSize(HIMAGELIST h, int cx, int cy) {
  auto il = get_list(h);
  if (!il || cx <= 0 || cy <= 0) return FALSE;
  std::lock_guard<std::mutex> lk(il->m);
  il->cx = cx;
  il->cy = cy;
  il->cells.clear();  // as on Windows, resizing removes every image
  return TRUE;
}
COLORREF WINAPI ImageList_SetBkColor(HIMAGELIST h, COLORREF bk) {
  auto il = get_list(h);
  // CLR_NONE is also the answer for a list without a background, so it does not prove a bad
  // handle.
  if (!il) return CLR_NONE;
  COLORREF o = il->bk;
  il->bk = bk;
  return o;
}
COLORREF WINAPI ImageList_GetBkColor(HIMAGELIST h) {
  auto il = get_list(h);
  return il ? il->bk : CLR_NONE;
}

BOOL WINAPI ImageList_DrawEx(HIMAGELIST h, int i, HDC hdc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg,
                             UINT style) {
  auto il = get_list(h);
  if (!il || !get_dc(hdc)) return FALSE;
  std::vector<uint32_t> cell;
  int cx, cy;
  {
    // Takes the pixels together with the size they belong to, then releases the lock before the
    // slower blending.
    std::lock_guard<std::mutex> lk(il->m);
    if (i < 0 || i >= (int)il->cells.size()) return FALSE;
    cell = il->cells[i];
    cx = il->cx;
    cy = il->cy;
  }
  // Zero or negative means the whole cell, and larger values are capped, so drawing crops but
  // never stretches.
  int w = dx > 0 ? std::min(dx, cx) : cx, hh = dy > 0 ? std::min(dy, cy) : cy;
  if (style & ILD_MASK) {
    // Shows coverage in mask convention: black where the image is, white where it is transparent.
    for (auto& p : cell) p = (p >> 24) ? 0xFF000000u : 0xFFFFFFFFu;
  } else if (style & (ILD_BLEND25 | ILD_BLEND50)) {
    COLORREF c = fg == CLR_DEFAULT || fg == CLR_NONE ? RGB(0, 0, 128) : fg;
    uint32_t hc = colorref_to_px(c);
    unsigned wgt = (style & ILD_BLEND50) ? 128 : 64;
    for (auto& p : cell) {
      uint32_t a = p >> 24;
      uint32_t r = 0;
      for (int s = 0; s < 24; s += 8) {
        // Scaling the highlight by alpha keeps the sum premultiplied. An opaque blue of 200 with
        // highlight 128 and ILD_BLEND50 gives 99 + 64 = 163.
        uint32_t v = ((p >> s) & 255) * (255 - wgt) / 255 + ((hc >> s) & 255) * a / 255 * wgt / 255;
        r |= std::min<uint32_t>(v, a) << s;
      }
      p = (a << 24) | r;
    }
  }
  // CLR_DEFAULT stands for the list's own background, which is CLR_NONE until set, so by default
  // nothing is filled.
  COLORREF fill = bk == CLR_DEFAULT ? il->bk : bk;
  if (!(style & ILD_TRANSPARENT) && fill != CLR_NONE && !(style & ILD_MASK)) {
    uint32_t f = colorref_to_px(resolve_color(fill));
    for (auto& p : cell) {
      uint32_t a = p >> 24, inv = 255 - a;
      uint32_t r = 0;
      // The fill shows through in proportion to missing coverage: channel 100 at alpha 128 over
      // 255 gives 100 + 127 = 227.
      for (int s = 0; s < 24; s += 8) r |= std::min<uint32_t>(((p >> s) & 255) + ((f >> s) & 255) * inv / 255, 255) << s;
      p = 0xFF000000u | r;
    }
  }
  void* bits = nullptr;
  HBITMAP tmp = plat::gdi_create_dib32(cx, cy, true, &bits);
  // One copy is enough because the DIB is top-down with rows of cx * 4 bytes, just like the cell.
  memcpy(bits, cell.data(), cell.size() * 4);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ o = SelectObject(mem, tmp);
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  BOOL ok = AlphaBlend(hdc, x, y, w, hh, mem, 0, 0, w, hh, bf);
  // The bitmap must be deselected first, since DeleteObject refuses one that is still in a DC.
  SelectObject(mem, o);
  DeleteDC(mem);
  DeleteObject(tmp);
  return ok;
}

BOOL WINAPI ImageList_Draw(HIMAGELIST h, int i, HDC hdc, int x, int y, UINT style) {
  return ImageList_DrawEx(h, i, hdc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

HICON WINAPI ImageList_GetIcon(HIMAGELIST h, int i, UINT) {
  auto il = get_list(h);
  if (!il) return nullptr;
  std::lock_guard<std::mutex> lk(il->m);
  if (i < 0 || i >= (int)il->cells.size()) return nullptr;
  plat::DecodedImage img;
  img.width = il->cx;
  img.height = il->cy;
  img.has_alpha = true;
  img.pixels = il->cells[i];
  for (auto& p : img.pixels) {
    uint32_t a = p >> 24;
    // Undoes the premultiplication: 64 at alpha 128 becomes 127. Alpha 0 would divide by zero, and
    // 255 changes nothing.
    if (a && a < 255)
      p = (a << 24) | (std::min<uint32_t>(((p >> 16) & 255) * 255 / a, 255) << 16) |
          (std::min<uint32_t>(((p >> 8) & 255) * 255 / a, 255) << 8) | std::min<uint32_t>((p & 255) * 255 / a, 255);
  }
  return plat::gdi_icon_from_image(img, false);
}

BOOL WINAPI ImageList_GetImageInfo(HIMAGELIST h, int i, IMAGEINFO* info) {
  auto il = get_list(h);
  if (!il || !info) return FALSE;
  std::lock_guard<std::mutex> lk(il->m);
  if (i < 0 || i >= (int)il->cells.size()) return FALSE;
  // The bitmap handles stay null, because cells are separate pixel arrays with no shared sheet to
  // hand out.
  memset(info, 0, sizeof *info);
  info->rcImage = RECT{0, 0, il->cx, il->cy};
  return TRUE;
}

HIMAGELIST WINAPI ImageList_Duplicate(HIMAGELIST h) {
  auto il = get_list(h);
  if (!il) return nullptr;
  std::lock_guard<std::mutex> lk(il->m);
  auto c = std::make_shared<ImageListObj>();
  c->cx = il->cx;
  c->cy = il->cy;
  c->flags = il->flags;
  c->grow = il->grow;
  c->bk = il->bk;
  // A deep copy, so later changes to either list do not reach the other.
  c->cells = il->cells;
  uint32_t v = lists().add(c);
  return v ? (HIMAGELIST)(uintptr_t)v : nullptr;
}
