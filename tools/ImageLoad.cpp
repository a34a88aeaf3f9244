/*
 * Loads images from files, resources and streams into GDI bitmaps, recolours them, measures and
 * samples them, and writes them out as BMP files. The loaders share load_premultiplied, which
 * scales the colours of 32-bit images by their alpha, the form AlphaBlend expects. Pixel access
 * goes either through GetDIBits into a memory buffer or through a temporary memory DC. Bitmaps
 * returned to the caller belong to the caller, who frees them with DeleteObject.
 */
#include "ImageLoad.h"

#include <atlimage.h>
#include <objbase.h>

#include <cstring>
#include <string>
#include <vector>

namespace ZYNS {

namespace {

void fill_header32(BITMAPINFOHEADER& h, int width, int height) {
  memset(&h, 0, sizeof h);
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;  // bottom-up
  h.biPlanes = 1;
  h.biBitCount = 32;
  h.biCompression = BI_RGB;
}

// Reads a bitmap's pixels as 32-bit bottom-up rows; false when it cannot be read.
bool read_pixels32(HBITMAP bmp, BITMAP& bm, std::vector<BYTE>& px, BITMAPINFO& info) {
  // Checks the size first, because the buffer length and the header are computed from it.
  if (!bmp || !::GetObjectA(bmp, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return false;
  fill_header32(info.bmiHeader, bm.bmWidth, bm.bmHeight);
  // Rows of 4-byte pixels always end on a 4-byte boundary, so the buffer needs no row padding.
  px.assign((size_t)bm.bmWidth * 4 * bm.bmHeight, 0);
  HDC screen = ::GetDC(nullptr);
  int got = ::GetDIBits(screen, bmp, 0, bm.bmHeight, px.data(), &info, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  // GetDIBits returns the number of rows it copied; a partial read counts as a failure.
  return got == bm.bmHeight;
}

bool write_pixels32(HBITMAP bmp, const BITMAP& bm, const std::vector<BYTE>& px, const BITMAPINFO& info) {
  HDC screen = ::GetDC(nullptr);
  int put = ::SetDIBits(screen, bmp, 0, bm.bmHeight, px.data(), &info, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  return put == bm.bmHeight;
}

// Multiplies blue, green and red by alpha / 255 (float, truncated).
void premultiply(HBITMAP bmp) {
  BITMAP bm{};
  BITMAPINFO info{};
  std::vector<BYTE> px;
  // An unreadable bitmap is left as it is.
  if (!read_pixels32(bmp, bm, px, info)) return;
  for (size_t i = 0; i + 3 < px.size(); i += 4) {
    // Bytes lie in the order blue, green, red, alpha. With alpha 128 the factor is about 0.502 and
    // a blue of 200 becomes 100; alpha 255 changes nothing and alpha 0 gives black.
    float f = px[i + 3] / 255.0f;
    px[i] = (BYTE)(px[i] * f);
    px[i + 1] = (BYTE)(px[i + 1] * f);
    px[i + 2] = (BYTE)(px[i + 2] * f);
  }
  write_pixels32(bmp, bm, px, info);
}

int bitmap_bpp(HBITMAP bmp) {
  BITMAP bm{};
  if (!bmp || !::GetObjectA(bmp, sizeof bm, &bm)) return 0;
  return bm.bmBitsPixel;
}

// Loads with CImage and premultiplies a 32-bit result; `bpp` gets the image depth.
HBITMAP load_premultiplied(CImage& img, int* bpp) {
  if (img.IsNull()) return nullptr;
  *bpp = img.GetBPP();
  // Detach hands the bitmap over, so the CImage destructor does not delete it. The depth has to be
  // read before, while the image still holds the bitmap.
  HBITMAP bmp = img.Detach();
  if (bmp && *bpp == 32) premultiply(bmp);
  return bmp;
}

}  // namespace

HBITMAP LoadResImage(const char* path) {
  if (!path) return nullptr;
  CImage img;
  if (FAILED(img.Load(path))) return nullptr;
  int bpp = 0;
  return load_premultiplied(img, &bpp);
}

// Crops only 32-bit images; an image of another depth comes back whole, whatever the part says.
HBITMAP LoadResImage(const char* path, const RECT& part) {
  if (!path) return nullptr;
  CImage img;
  if (FAILED(img.Load(path))) return nullptr;
  int width = img.GetWidth(), height = img.GetHeight(), bpp = 0;
  HBITMAP whole = load_premultiplied(img, &bpp);
  if (!whole || bpp != 32) return whole;
  RECT r = part;
  // A negative edge shifts the rectangle instead of cutting it: left -10 and right 20 become 0 and
  // 30, and then right is limited to the image width.
  if (r.left < 0) ::OffsetRect(&r, -r.left, 0);
  if (r.top < 0) ::OffsetRect(&r, 0, -r.top);
  if (r.right > width) r.right = width;
  if (r.bottom > height) r.bottom = height;
  int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) {  // nothing of the image lies in the part
    ::DeleteObject(whole);
    return nullptr;
  }
  HDC screen = ::GetDC(nullptr);
  // Made from the screen DC, because a new memory DC holds a monochrome bitmap and would give a
  // monochrome result.
  HBITMAP out = ::CreateCompatibleBitmap(screen, w, h);
  HDC src = ::CreateCompatibleDC(screen);
  HDC dst = ::CreateCompatibleDC(screen);
  // The previous objects are kept so that both bitmaps can be selected out again: whole must leave
  // its DC before it is deleted, and out before the caller can select it elsewhere.
  HGDIOBJ old_src = ::SelectObject(src, whole);
  HGDIOBJ old_dst = ::SelectObject(dst, out);
  // AC_SRC_ALPHA takes the alpha of each pixel and requires premultiplied colours, which
  // load_premultiplied has provided; the constant alpha of 255 adds no further fading.
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ::AlphaBlend(dst, 0, 0, w, h, src, r.left, r.top, w, h, bf);
  ::SelectObject(src, old_src);
  ::SelectObject(dst, old_dst);
  ::DeleteDC(src);
  ::DeleteDC(dst);
  ::ReleaseDC(nullptr, screen);
  ::DeleteObject(whole);
  return out;
}

HBITMAP LoadResourcePng(UINT id, HINSTANCE module) {
  HRSRC res = ::FindResourceA(module, MAKEINTRESOURCEA(id), "PNG");
  if (!res) return nullptr;
  DWORD size = ::SizeofResource(module, res);
  HGLOBAL data = ::LoadResource(module, res);
  const void* bytes = data ? ::LockResource(data) : nullptr;
  if (!bytes || !size) return nullptr;
  // The stream needs a movable global block, which resource memory is not, so the PNG bytes are
  // copied into one.
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) return nullptr;
  void* dst = ::GlobalLock(block);
  if (!dst) {
    ::GlobalFree(block);
    return nullptr;
  }
  memcpy(dst, bytes, size);
  ::GlobalUnlock(block);
  IStream* stream = nullptr;
  // TRUE makes the stream the owner of the block. Only when no stream was created does the block
  // have to be freed here.
  if (::CreateStreamOnHGlobal(block, TRUE, &stream) != S_OK || !stream) {
    ::GlobalFree(block);
    return nullptr;
  }
  CImage img;
  HRESULT hr = img.Load(stream);
  stream->Release();  // frees the block
  if (FAILED(hr)) return nullptr;
  int bpp = 0;
  return load_premultiplied(img, &bpp);
}

// Leaves source unchanged: the filter works on a copy of the pixels, and the result is a new
// bitmap. A null filter or a source that is not 32-bit gives null.
HBITMAP LoadResImagePianSe(HBITMAP source, PixelFilter filter) {
  if (!filter || bitmap_bpp(source) != 32) return nullptr;
  BITMAP bm{};
  ::GetObjectA(source, sizeof bm, &bm);
  BITMAPINFO info{};
  fill_header32(info.bmiHeader, bm.bmWidth, bm.bmHeight);
  const size_t stride = (size_t)bm.bmWidth * 4;
  std::vector<BYTE> in(stride * bm.bmHeight, 0xCC), out(stride * bm.bmHeight, 0);
  HDC screen = ::GetDC(nullptr);
  ::GetDIBits(screen, source, 0, bm.bmHeight, in.data(), &info, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  // Stored rows run bottom-up; the result is built top-down for CreateBitmap.
  for (int row = bm.bmHeight - 1; row >= 0; --row) {
    BYTE* s = in.data() + row * stride;
    // Turns the row order round: with a height of 3, stored row 2 goes to output row 0 and stored
    // row 0 to output row 2.
    BYTE* d = out.data() + (size_t)(bm.bmHeight - 1 - row) * stride;
    for (int x = 0; x < bm.bmWidth; ++x) {
      // The filter changes the four bytes in place, so the pixel is copied only after the call.
      filter(s + x * 4, 32);
      memcpy(d + x * 4, s + x * 4, 4);
    }
  }
  return ::CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 32, out.data());
}

// Can serve as the filter of LoadResImagePianSe. Blue 50, green 100 and red 200 give 60 + 59 +
// 5.5, truncated to 124 at full alpha and to 62 at alpha 128. The alpha byte is kept, and depths
// below 24 bits are left alone.
void GrayRGB(BYTE* pixel, WORD bits) {
  if (!pixel || bits < 24) return;
  float f = bits == 32 ? pixel[3] / 255.0f : 1.0f;
  BYTE g = (BYTE)((0.30 * pixel[2] + 0.59 * pixel[1] + 0.11 * pixel[0]) * f);
  pixel[0] = pixel[1] = pixel[2] = g;
}

// Changes the bitmap itself and returns the new colour of its top left pixel. The bitmap must not
// be selected into another DC during the call.
COLORREF MakeGrayAlphablend(HBITMAP bitmap, int weight, COLORREF tint) {
  BITMAP bm{};
  if (!bitmap || !::GetObjectA(bitmap, sizeof bm, &bm)) return CLR_INVALID;
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  const int tr = GetRValue(tint), tg = GetGValue(tint), tb = GetBValue(tint);
  for (int y = 0; y < bm.bmHeight; ++y)
    for (int x = 0; x < bm.bmWidth; ++x) {
      COLORREF c = ::GetPixel(dc, x, y);
      int grey = (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
      // The weight runs from 0 (tint) to 255 (grey). The shift divides by 256, so results come out
      // slightly low: weight 128, grey 100 and tint 200 give 38200 >> 8 = 149, and weight 255
      // turns grey 200 into 199.
      int r = (weight * grey + (255 - weight) * tr) >> 8;
      int g = (weight * grey + (255 - weight) * tg) >> 8;
      int b = (weight * grey + (255 - weight) * tb) >> 8;
      ::SetPixel(dc, x, y, RGB(r, g, b));
    }
  COLORREF first = ::GetPixel(dc, 0, 0);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  return first;
}

int GetBitmapSize(HBITMAP bitmap, SIZE& size) {
  BITMAP bm{};
  if (!bitmap || !::GetObjectA(bitmap, sizeof bm, &bm)) return 0;
  size.cx = bm.bmWidth;
  size.cy = bm.bmHeight;
  return 1;
}

// A point outside the bitmap also gives CLR_INVALID, as GetPixel returns it there.
COLORREF GetBitmapPixelColor(HBITMAP bitmap, POINT pt) {
  if (!bitmap) return CLR_INVALID;
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  COLORREF c = ::GetPixel(dc, pt.x, pt.y);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  return c;
}

// Pixels of the mask colour become transparent, and a bitmap wider than cx is split into several
// images. The list holds copies, so the bitmap stays with the caller, who also destroys the list.
// Without a bitmap the list is empty.
HIMAGELIST BitmapToImageList(HBITMAP bitmap, int cx, int cy, COLORREF mask) {
  HIMAGELIST il = ::ImageList_Create(cx, cy, 0xFF, 0, 1);
  if (il && bitmap) ::ImageList_AddMasked(il, bitmap, mask);
  return il;
}

// On entry bitmap must be null or a valid handle that is not selected into a DC, since it is
// deleted and replaced. It stays null if creation fails. The new size is target.right by
// target.bottom, and area.right and area.bottom are used as the width and height of the copy.
void DockBitmap(HDC source, const RECT& target, const RECT& area, HBITMAP& bitmap) {
  if (bitmap) {
    ::DeleteObject(bitmap);
    bitmap = nullptr;
  }
  HDC screen = ::GetDC(nullptr);
  bitmap = ::CreateCompatibleBitmap(screen, target.right, target.bottom);
  if (bitmap) {
    HDC dc = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    ::BitBlt(dc, target.left, target.top, area.right, area.bottom, source, area.left, area.top, SRCCOPY);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
  }
  ::ReleaseDC(nullptr, screen);
}

namespace {
// Writes the low byte first, as BMP files require, whatever the byte order of the machine.
void put16(std::string& s, unsigned v) {
  s.push_back((char)(v & 0xFF));
  s.push_back((char)((v >> 8) & 0xFF));
}
void put32(std::string& s, DWORD v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}
}  // namespace

// Builds the complete file in memory before touching the disk. Failures are not reported to the
// caller.
void WriteBMPFile(HBITMAP bitmap, const char* path) {
  BITMAP bm{};
  if (!bitmap || !path || !::GetObjectA(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return;
  int bits = bm.bmPlanes * bm.bmBitsPixel;
  // Rounds the depth up to one that the format knows, for example 15 to 16.
  bits = bits <= 1 ? 1 : bits <= 4 ? 4 : bits <= 8 ? 8 : bits <= 16 ? 16 : bits <= 24 ? 24 : 32;
  const DWORD colours = bits < 24 ? (1u << bits) : 0;
  // The pixel buffer uses the DIB row stride (rows padded to 4 bytes).
  const DWORD image_size = (DWORD)(((bm.bmWidth * bits + 31) / 32) * 4) * (DWORD)bm.bmHeight;
  // At least one colour entry is reserved, because BITMAPINFO itself contains one and is laid over
  // this memory.
  std::vector<BYTE> info_mem(40 + 4 * (colours ? colours : 1), 0);
  BITMAPINFO* info = reinterpret_cast<BITMAPINFO*>(info_mem.data());
  BITMAPINFOHEADER& h = info->bmiHeader;
  h.biSize = 40;
  h.biWidth = bm.bmWidth;
  h.biHeight = bm.bmHeight;
  h.biPlanes = bm.bmPlanes;
  h.biBitCount = bm.bmBitsPixel;
  h.biCompression = BI_RGB;
  h.biClrUsed = colours;
  h.biSizeImage = image_size;
  h.biClrImportant = 0;
  // A row of 3 pixels at 24 bits has 72 bits; (72 + 31) / 32 is 3, so it takes 12 bytes, 3 of them
  // padding.
  std::vector<BYTE> px(image_size);
  HDC screen = ::GetDC(nullptr);
  // Also fills the colour table behind the header, so the table can be written only after this
  // call.
  int got = ::GetDIBits(screen, bitmap, 0, bm.bmHeight, px.data(), info, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  if (!got) return;

  std::string file;
  // The pixels start after the 14-byte file header, the 40-byte info header and the colour table:
  // byte 54 at 24 bits, byte 1078 at 8 bits with 256 colours.
  const DWORD offset = 14 + 40 + 4 * colours;
  // The fields are written one by one in file order, which avoids the padding a compiler could put
  // into a struct. The order of these calls is the file layout.
  put16(file, 0x4D42);
  put32(file, offset + image_size);
  put16(file, 0);
  put16(file, 0);
  put32(file, offset);
  put32(file, h.biSize);
  put32(file, (DWORD)h.biWidth);
  put32(file, (DWORD)h.biHeight);
  put16(file, h.biPlanes);
  put16(file, h.biBitCount);
  put32(file, h.biCompression);
  put32(file, h.biSizeImage);
  put32(file, (DWORD)h.biXPelsPerMeter);
  put32(file, (DWORD)h.biYPelsPerMeter);
  put32(file, h.biClrUsed);
  put32(file, h.biClrImportant);
  for (DWORD i = 0; i < colours; ++i) {
    const RGBQUAD& q = info->bmiColors[i];
    file.push_back((char)q.rgbBlue);
    file.push_back((char)q.rgbGreen);
    file.push_back((char)q.rgbRed);
    file.push_back((char)q.rgbReserved);
  }
  file.append(reinterpret_cast<const char*>(px.data()), px.size());

  // Written to a temporary file beside the target, then renamed over it.
  std::string tmp = std::string(path) + ".tmp";
  HANDLE f = ::CreateFileA(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD done = 0;
  // A short write counts as a failure, so a truncated file does not replace the target.
  BOOL ok = ::WriteFile(f, file.data(), (DWORD)file.size(), &done, nullptr) && done == file.size();
  ::CloseHandle(f);
  // If writing or renaming fails, the temporary file is removed and an existing target keeps its
  // old content.
  if (!ok || !::MoveFileExA(tmp.c_str(), path, MOVEFILE_REPLACE_EXISTING)) ::DeleteFileA(tmp.c_str());
}

HMODULE GetCurrentModule() {
  // The module that holds this function's code (our modules are not PE images, so the
  // loader is asked instead of scanning back for an "MZ" page).
  HMODULE module = nullptr;
  // The first flag makes the call read its second argument as an address, not a name. The
  // reference count is not raised, so the caller must not pass the handle to FreeLibrary.
  if (!::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&GetCurrentModule), &module))
    return nullptr;
  return module;
}

}  // namespace ZYNS
