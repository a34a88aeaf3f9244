// Layer-internal drawing services for the window layer and the image loaders:
// DCs drawing onto a given bitmap with a device origin and a fixed clip rectangle,
// pixel access to 32-bit bitmaps, image decoding and icon pixels.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "wintypes.h"
#include "wingdi.h"

namespace plat {

// A DC drawing onto `target` (a 32-bit bitmap). Logical point (0,0) lands on device pixel
// `origin` of the bitmap; nothing is drawn outside `clip` (bitmap pixels), whatever clip
// region the caller selects later (it plays the role of the window's visible region).
// The bitmap is not selected into the DC in the usual sense: SelectObject of another
// bitmap fails on such a DC; DeleteDC leaves the bitmap alone. GetClipBox, the clip
// region functions and RestoreDC work inside `clip`.
HDC gdi_create_surface_dc(HBITMAP target, POINT origin, const RECT& clip);
// Moves such a DC to another origin/clip (e.g. after a resize the window layer swaps the
// bitmap with gdi_set_surface_dc_bitmap first). Returns false for other DCs.
bool gdi_set_surface_dc_base(HDC hdc, POINT origin, const RECT& clip);
bool gdi_set_surface_dc_bitmap(HDC hdc, HBITMAP target);
// The bitmap a DC draws onto (the selected one, or the surface DC's target); null if none.
HBITMAP gdi_dc_bitmap(HDC hdc);

// BitBlt(SRCCOPY) for a paint's memory DC going out to a window: afterwards the source's
// pixels are undefined. When the transfer is the whole of the source's bitmap (a memory
// bitmap, not a DIB section) onto every pixel of a surface DC's bitmap of the same size,
// with nothing clipped, the two bitmaps exchange their pixels instead of copying them
// (handed: true); otherwise it copies as BitBlt does.
BOOL gdi_blt_handover(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, bool* handed = nullptr);

// Watches the pixel memory of a 32-bit top-down bitmap: before anything writes it (or
// frees it), before_write(top row, stride in bytes, width, height) runs once with the
// pixels as they still are, and the watch ends. The watch follows the memory when a
// handover moves it to another bitmap. A new watch of the same memory ends the old one:
// silently when it is `replaces`, else through its before_write. Returns the watch's id
// (0: the bitmap cannot be watched). before_write may not call into the drawing layer.
uint64_t gdi_watch_pixels(HBITMAP bmp, std::function<void(const uint8_t*, int, int, int)> before_write,
                          uint64_t replaces = 0);
// Ends a watch; when it was still running, read (if given) first gets the pixels as
// before_write would. False when the watch had already ended.
bool gdi_end_watch(uint64_t id, const std::function<void(const uint8_t*, int, int, int)>& read = nullptr);

// Pixels of a bitmap: `bits` points at the top row, `stride` is the signed distance in
// bytes from one row to the next one down (negative for bottom-up DIBs). Every bitmap is
// held as 32-bit BGRA; `bpp` is the depth the bitmap reports (1, 24 or 32).
struct DibPixels {
  uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  int bpp = 32;
  bool dib_section = false;
};
bool gdi_bitmap_pixels(HBITMAP bmp, DibPixels* out);
// The same for reading only: what the bitmap knows of its pixels stays, its watch keeps
// running, and its write count (if asked) comes with them.
bool gdi_bitmap_pixels_to_read(HBITMAP bmp, DibPixels* out, uint32_t* writes = nullptr);
// How many writes the bitmap has been told of: a change of the count means its pixels may
// have changed (0 for no bitmap).
uint32_t gdi_bitmap_writes(HBITMAP bmp);
inline uint32_t* gdi_pixel_row(const DibPixels& p, int y) {
  return reinterpret_cast<uint32_t*>(p.bits + (ptrdiff_t)y * p.stride);
}
// A top-down 32-bit DIB section moves its pixels into memory of the caller's (rows `stride`
// bytes apart), which it then draws into; the caller keeps that memory alive until
// gdi_bitmap_unborrow or the bitmap's end. Neither call may run while the bitmap is drawn on.
// Unborrowing copies the pixels back into the bitmap's own memory (kept meanwhile). Watches
// and handovers leave a borrowing bitmap alone.
bool gdi_bitmap_borrow(HBITMAP bmp, uint8_t* mem, int stride);
bool gdi_bitmap_unborrow(HBITMAP bmp);
// A 32-bit DIB section, top-down or bottom-up, zero-filled.
HBITMAP gdi_create_dib32(int width, int height, bool top_down, void** bits);
// Turns the row-loop fast paths of the block transfers, the direct one-pixel lines and the
// skipping of solid fills over pixels known to hold their colour on (the default) or off,
// so that their pixels can be checked against the general paths.
void gdi_set_fast_blits(bool on);

// Decoded image: 32-bit BGRA rows top-down, straight (not premultiplied) alpha.
struct DecodedImage {
  int width = 0;
  int height = 0;
  int bpp = 32;                 // depth of the source (1..32); alpha is meaningful when has_alpha
  bool has_alpha = false;
  std::vector<uint32_t> pixels; // 0xAARRGGBB
  int hot_x = 0, hot_y = 0;     // cursors
};
enum class ImageFormat { Unknown, Png, Jpeg, Bmp, Gif, Ico, Cur };
ImageFormat gdi_sniff_image(const void* data, size_t size);
// PNG, JPEG, BMP (1..32 bpp, RLE), GIF (first frame), ICO and CUR (the entry closest to
// want_cx x want_cy, 0 = the largest). Returns false with a message on malformed input.
bool gdi_decode_image(const void* data, size_t size, DecodedImage* out, std::string* error = nullptr,
                      int want_cx = 0, int want_cy = 0);
bool gdi_decode_file(const char* host_path, DecodedImage* out, std::string* error = nullptr,
                     int want_cx = 0, int want_cy = 0);
void gdi_premultiply(DecodedImage* img);
// A 32-bit bottom-up DIB section holding the image (premultiplied if asked).
HBITMAP gdi_bitmap_from_image(const DecodedImage& img, bool premultiply);
// An icon (or cursor with hot spot) from an image; the image's alpha is used.
HICON gdi_icon_from_image(const DecodedImage& img, bool cursor);

// An icon's picture as premultiplied BGRA rows top-down, with its hot spot.
bool gdi_icon_pixels(HICON icon, std::vector<uint32_t>* pixels, int* width, int* height, int* hot_x, int* hot_y);

// The system colour scheme (COLOR_xxx index; 0 outside the table): brushes given as
// COLOR_xxx + 1 paint with it, and the window layer's GetSysColor reads it.
COLORREF gdi_sys_color(int index);

// Resources: the module layer registers how LoadImage/LoadBitmap without LR_LOADFROMFILE
// find the bytes of a resource (a .bmp/.ico/.cur/.png file image) of a module.
using ImageResourceLookup = std::function<bool(HINSTANCE inst, LPCSTR name, UINT type, std::vector<uint8_t>* bytes)>;
void gdi_set_resource_lookup(ImageResourceLookup lookup);

// The font family a Windows face name maps to (e.g. "宋体" -> "WenQuanYi Micro Hei").
std::string gdi_map_face(const char* gbk_face);

}  // namespace plat
