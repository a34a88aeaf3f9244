// 3-D edges, frame controls (buttons, check boxes, radio buttons, caption and scroll
// glyphs) and cursors from .cur and .ani files.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "internal.h"
#include "plat/ctl_common.h"
#include "plat/paths.h"
#include "windows.h"

namespace {

// The end coordinate is excluded, as with RECT edges, so callers pass r.right unchanged and an
// empty or reversed span draws nothing. vline works the same way.
void hline(HDC dc, int x0, int x1, int y, COLORREF c) {
  for (int x = x0; x < x1; ++x) SetPixel(dc, x, y, c);
}
void vline(HDC dc, int x, int y0, int y1, COLORREF c) {
  for (int y = y0; y < y1; ++y) SetPixel(dc, x, y, c);
}

// One ring of an edge: top-left in tl, bottom-right in br, on the sides asked.
void ring(HDC dc, RECT& r, COLORREF tl, COLORREF br, UINT flags) {
  // Bottom and right are drawn after top and left, so br wins the two shared corners, top-right
  // and bottom-left.
  if (flags & BF_TOP) hline(dc, r.left, r.right, r.top, tl);
  if (flags & BF_LEFT) vline(dc, r.left, r.top, r.bottom, tl);
  if (flags & BF_BOTTOM) hline(dc, r.left, r.right, r.bottom - 1, br);
  if (flags & BF_RIGHT) vline(dc, r.right - 1, r.top, r.bottom, br);
  // Only sides that were drawn move inward. The caller's next ring then nests inside this one, and
  // what remains of r is the interior.
  if (flags & BF_TOP) ++r.top;
  if (flags & BF_LEFT) ++r.left;
  if (flags & BF_BOTTOM) --r.bottom;
  if (flags & BF_RIGHT) --r.right;
}

void fill(HDC dc, const RECT& r, int sys) {
  HBRUSH b = CreateSolidBrush(GetSysColor(sys));
  FillRect(dc, &r, b);
  DeleteObject(b);
}

// A filled ellipse in r shrunk by 1/div of its size on each side.
void dot(HDC dc, const RECT& r, int div, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  HGDIOBJ o = SelectObject(dc, b);
  // With div 4, a 16 pixel square is inset by 4 on each side, leaving a dot 8 pixels across.
  // Integer division means a side shorter than div gets no inset.
  int w = (r.right - r.left) / div, h = (r.bottom - r.top) / div;
  Ellipse(dc, r.left + w, r.top + h, r.right - w, r.bottom - h);
  // The old brush goes back first, since a brush still selected into a DC must not be deleted.
  SelectObject(dc, o);
  DeleteObject(b);
}

// A filled triangle pointing in direction d (0 up, 1 down, 2 left, 3 right) centred in r.
void arrow(HDC dc, const RECT& r, int d, COLORREF c) {
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // The arrow is s rows deep, a quarter of the shorter side but at least 2 so that it stays
  // visible in tiny boxes. A 16 pixel square gives 4 rows, 1, 3, 5 and 7 pixels wide from the tip.
  int s = std::max(2, (int)std::min(r.right - r.left, r.bottom - r.top) / 4);
  for (int i = 0; i < s; ++i) {
    switch (d) {
      case 0: hline(dc, cx - i, cx + i + 1, cy - s / 2 + i, c); break;
      case 1: hline(dc, cx - i, cx + i + 1, cy + s / 2 - i, c); break;
      case 2: vline(dc, cx - s / 2 + i, cy - i, cy + i + 1, c); break;
      default: vline(dc, cx + s / 2 - i, cy - i, cy + i + 1, c); break;
    }
  }
}

std::string read_file(LPCSTR win) {
  // A file that cannot be opened gives an empty string, the same as an empty file; a null name is
  // treated as an empty one.
  std::ifstream f(plat::to_host_path(win ? win : ""), std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Does no bounds check: the caller must ensure at + 4 <= b.size(). The casts to uint8_t stop bytes
// of 0x80 and above from sign-extending into the higher bits.
uint32_t le32(const std::string& b, size_t at) {
  return (uint32_t)(uint8_t)b[at] | (uint32_t)(uint8_t)b[at + 1] << 8 | (uint32_t)(uint8_t)b[at + 2] << 16 |
         (uint32_t)(uint8_t)b[at + 3] << 24;
}

// The first "icon" chunk of an animated cursor (RIFF "ACON", LIST "fram"); empty if none.
std::string first_ani_frame(const std::string& b) {
  if (b.size() < 12 || b.compare(0, 4, "RIFF") || b.compare(8, 4, "ACON")) return std::string();
  size_t at = 12;
  while (at + 8 <= b.size()) {
    uint32_t size = le32(b, at + 4);
    // Subtracting from the file size cannot wrap, because the loop condition guarantees the 8
    // header bytes. An oversized chunk ends the search with an empty result.
    if (size > b.size() - at - 8) return std::string();
    if (!b.compare(at, 4, "LIST") && size >= 4 && !b.compare(at + 8, 4, "fram")) {
      // The list's chunks start after its 8 byte header and 4 byte type; size >= 4 keeps in from
      // starting beyond end.
      size_t in = at + 12, end = at + 8 + size;
      while (in + 8 <= end) {
        uint32_t n = le32(b, in + 4);
        if (n > end - in - 8) return std::string();
        if (!b.compare(in, 4, "icon")) return b.substr(in + 8, n);
        in += 8 + n + (n & 1);
      }
    }
    // RIFF chunks are padded to even length: a size of 5 advances by 8 + 5 + 1 = 14. Skipping the
    // pad byte keeps the next header aligned.
    at += 8 + size + (size & 1);
  }
  return std::string();
}

}  // namespace

BOOL DrawEdge(HDC dc, LPRECT rc, UINT edge, UINT flags) {
  if (!dc || !rc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Drawing shrinks this copy; the caller's rectangle changes only when BF_ADJUST is set.
  RECT r = *rc;
  COLORREF light = GetSysColor(COLOR_3DLIGHT), hi = GetSysColor(COLOR_3DHILIGHT), shadow = GetSysColor(COLOR_3DSHADOW),
           dark = GetSysColor(COLOR_3DDKSHADOW);
  if (flags & BF_MONO) light = hi = shadow = dark = GetSysColor(COLOR_WINDOWFRAME);
  // Tested after BF_MONO, so flat colours win when both flags are given.
  if (flags & BF_FLAT) light = hi = shadow = dark = GetSysColor(COLOR_3DSHADOW);
  // The outer ring must come first, because ring shrinks r and the inner one is drawn in what is
  // left. EDGE_RAISED sets both raised bits, so it moves each requested side in by 2 pixels.
  // Raised takes precedence if sunken is set too.
  if (edge & BDR_RAISEDOUTER) ring(dc, r, light, dark, flags);
  else if (edge & BDR_SUNKENOUTER) ring(dc, r, shadow, hi, flags);
  if (edge & BDR_RAISEDINNER) ring(dc, r, hi, shadow, flags);
  else if (edge & BDR_SUNKENINNER) ring(dc, r, dark, light, flags);
  // Fills only the area inside the rings, so it cannot overwrite them.
  if (flags & BF_MIDDLE) fill(dc, r, COLOR_3DFACE);
  if (flags & BF_ADJUST) *rc = r;
  return TRUE;
}

BOOL DrawFrameControl(HDC dc, LPRECT rc, UINT type, UINT state) {
  if (!dc || !rc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // BF_ADJUST in the calls below moves this copy past the edge, so glyphs are sized to the
  // interior and the caller's rectangle is untouched.
  RECT r = *rc;
  COLORREF ink = GetSysColor(state & DFCS_INACTIVE ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
  bool pushed = (state & DFCS_PUSHED) != 0;
  switch (type) {
    case DFC_BUTTON:
      // The push button is recognised by comparing the low five bits as a whole, the radio button
      // by its own bit; every other button state is drawn as a check box.
      if ((state & 0x1F) == DFCS_BUTTONPUSH) {
        DrawEdge(dc, &r, pushed || (state & DFCS_CHECKED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
      } else if (state & DFCS_BUTTONRADIO) {
        HBRUSH b = CreateSolidBrush(GetSysColor(pushed ? COLOR_3DFACE : COLOR_WINDOW));
        HPEN p = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW));
        HGDIOBJ ob = SelectObject(dc, b), op = SelectObject(dc, p);
        Ellipse(dc, r.left, r.top, r.right, r.bottom);
        SelectObject(dc, ob);
        SelectObject(dc, op);
        DeleteObject(b);
        DeleteObject(p);
        if (state & DFCS_CHECKED) dot(dc, r, 4, ink);
      } else {  // check box
        DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST | (state & DFCS_FLAT ? BF_FLAT : 0));
        fill(dc, r, pushed ? COLOR_3DFACE : COLOR_WINDOW);
        if (state & DFCS_CHECKED) {
          int w = r.right - r.left, h = r.bottom - r.top;
          // Two strokes meet at the low point of the tick. In a 15 by 15 interior they run from
          // (3, 7) to (6, 12) and on to (12, 3).
          plat::user::line(dc, r.left + w / 5, r.top + h / 2, r.left + w * 2 / 5, r.bottom - h / 4, ink);
          plat::user::line(dc, r.left + w * 2 / 5, r.bottom - h / 4, r.right - w / 5, r.top + h / 5, ink);
        }
      }
      return TRUE;
    case DFC_CAPTION:
    case DFC_SCROLL: {
      DrawEdge(dc, &r, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST | (state & DFCS_FLAT ? BF_FLAT : 0));
      UINT g = state & 0xFF;
      if (type == DFC_SCROLL) {
        // Any scroll glyph other than up, down or left is drawn as a right arrow.
        arrow(dc, r, g == DFCS_SCROLLUP ? 0 : g == DFCS_SCROLLDOWN ? 1 : g == DFCS_SCROLLLEFT ? 2 : 3, ink);
        return TRUE;
      }
      int w = r.right - r.left, h = r.bottom - r.top;
      RECT in{r.left + w / 4, r.top + h / 4, r.right - w / 4, r.bottom - h / 4};
      if (g == DFCS_CAPTIONCLOSE) {
        plat::user::line(dc, in.left, in.top, in.right, in.bottom, ink);
        // Shifted one column left so that it mirrors the first diagonal: the rectangle's last
        // column is in.right - 1.
        plat::user::line(dc, in.right - 1, in.top, in.left - 1, in.bottom, ink);
      } else if (g == DFCS_CAPTIONMIN) {
        hline(dc, in.left, in.right, in.bottom - 1, ink);
      } else {
        // Caption glyphs other than close and minimise share this window outline; the extra line
        // below thickens its top into a title bar.
        HBRUSH br = CreateSolidBrush(ink);
        FrameRect(dc, &in, br);
        DeleteObject(br);
        hline(dc, in.left, in.right, in.top + 1, ink);
      }
      return TRUE;
    }
    case DFC_MENU: {
      UINT g = state & 0xFF;
      // Arrow and bullet are matched exactly; any other menu glyph becomes a tick.
      if (g == DFCS_MENUARROW) arrow(dc, r, 3, ink);
      else if (g == DFCS_MENUBULLET) dot(dc, r, 3, ink);
      else {
        int w = r.right - r.left, h = r.bottom - r.top;
        plat::user::line(dc, r.left + w / 4, r.top + h / 2, r.left + w / 2 - 1, r.bottom - h / 4, ink);
        plat::user::line(dc, r.left + w / 2 - 1, r.bottom - h / 4, r.right - w / 4, r.top + h / 4, ink);
      }
      return TRUE;
    }
    default:
      // An unknown type fails before anything has been drawn.
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}

HCURSOR LoadCursorFromFileA(LPCSTR file) {
  std::string bytes = read_file(file);
  // Missing and empty files are both reported as not found; data that is present but cannot be
  // decoded gives ERROR_INVALID_DATA below.
  if (bytes.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  std::string frame = first_ani_frame(bytes);
  // An animated cursor is reduced to its first frame, so it will not animate. When no frame is
  // found, the whole file goes to the decoder, which is the path for a plain .cur file.
  const std::string& image = frame.empty() ? bytes : frame;
  plat::DecodedImage img;
  if (!plat::gdi_decode_image(image.data(), image.size(), &img)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return (HCURSOR)plat::gdi_icon_from_image(img, true);
}
HCURSOR LoadCursorFromFile(LPCSTR file) { return LoadCursorFromFileA(file); }
