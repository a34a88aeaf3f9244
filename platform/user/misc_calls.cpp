// Edges and frame controls, registered clipboard format names and cursors from files.
#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "plat/gdi_internal.h"
#include "plat/paths.h"
#include "wm.h"

namespace {

// Paints edges and controls as solid system-colour fills plus a few pen and polygon shapes, keeps
// clipboard format names, and turns cursor files into cursors. DrawFrameControl lets DrawEdge draw
// the border with BF_ADJUST, which shrinks its local rectangle, and then centres the glyph in what
// is left. Clipboard names are registered through RegisterWindowMessageA and looked up in the atom
// table under its mutex. Cursor loading reads the whole file, narrows an animated one to its first
// frame, and decodes that.
void fill(HDC dc, int l, int t, int r, int b, int sys_color) {
  if (r <= l || b <= t) return;
  RECT rc{l, t, r, b};
  HBRUSH br = CreateSolidBrush(GetSysColor(sys_color));
  FillRect(dc, &rc, br);
  DeleteObject(br);
}

// One ring of an edge: the top-left sides in one colour, the bottom-right in another.
void ring(HDC dc, RECT& r, UINT flags, int tl, int br) {
  // The bottom and right sides are painted last, so their colour wins the two corners shared with
  // the top and left sides.
  if (flags & BF_TOP) fill(dc, r.left, r.top, r.right, r.top + 1, tl);
  if (flags & BF_LEFT) fill(dc, r.left, r.top, r.left + 1, r.bottom, tl);
  if (flags & BF_BOTTOM) fill(dc, r.left, r.bottom - 1, r.right, r.bottom, br);
  if (flags & BF_RIGHT) fill(dc, r.right - 1, r.top, r.right, r.bottom, br);
  // The rectangle shrinks only after all sides are drawn, and only on the sides in flags, so the
  // next ring lands directly inside this one. With BF_RECT, 0..20 becomes 1..19.
  if (flags & BF_TOP) ++r.top;
  if (flags & BF_LEFT) ++r.left;
  if (flags & BF_BOTTOM) --r.bottom;
  if (flags & BF_RIGHT) --r.right;
}

}  // namespace

BOOL DrawEdge(HDC hdc, LPRECT rc, UINT edge, UINT flags) {
  if (!hdc || !rc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Work on a copy: the caller's rectangle changes only when BF_ADJUST is given.
  RECT r = *rc;
  bool mono = (flags & BF_MONO) != 0, flat = (flags & BF_FLAT) != 0;
  // outer ring, then inner ring (the Windows 3D colours)
  UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
  if (outer) {
    int tl, br;
    // Mono is tested before flat, so it wins when both flags are set.
    if (mono) tl = br = COLOR_WINDOWFRAME;
    else if (flat) tl = br = COLOR_BTNSHADOW;
    else if (outer & BDR_RAISEDOUTER) tl = COLOR_3DLIGHT, br = COLOR_3DDKSHADOW;
    else tl = COLOR_BTNSHADOW, br = COLOR_BTNHIGHLIGHT;
    ring(hdc, r, flags, tl, br);
  }
  if (inner) {
    int tl, br;
    if (mono || flat) tl = br = COLOR_BTNFACE;
    else if (inner & BDR_RAISEDINNER) tl = COLOR_BTNHIGHLIGHT, br = COLOR_BTNSHADOW;
    else tl = COLOR_3DDKSHADOW, br = COLOR_3DLIGHT;
    // r was already reduced by the outer ring. For EDGE_RAISED with BF_RECT on 0..20, the outer
    // ring leaves 1..19 and this one 2..18, which is what BF_MIDDLE fills and BF_ADJUST returns.
    ring(hdc, r, flags, tl, br);
  }
  // When the rings have used up a tiny rectangle, right <= left or bottom <= top here and fill
  // draws nothing.
  if (flags & BF_MIDDLE) fill(hdc, r.left, r.top, r.right, r.bottom, mono ? COLOR_WINDOW : COLOR_BTNFACE);
  if (flags & BF_ADJUST) *rc = r;
  return TRUE;
}

BOOL DrawFrameControl(HDC hdc, LPRECT rc, UINT type, UINT state) {
  if (!hdc || !rc || type < DFC_CAPTION || type > DFC_BUTTON) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RECT r = *rc;
  // A checked push button looks the same as one held down.
  bool pushed = (state & (DFCS_PUSHED | DFCS_CHECKED)) != 0;
  bool inactive = (state & DFCS_INACTIVE) != 0;
  // The low byte holds the control's kind; state bits such as DFCS_INACTIVE and DFCS_PUSHED lie
  // above it.
  UINT kind = state & 0xFF;
  COLORREF ink = GetSysColor(inactive ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
  if (type == DFC_BUTTON && (kind & DFCS_BUTTONRADIO) == 0 && kind != DFCS_BUTTONPUSH) {
    // check box: a sunken white square, a tick when checked
    DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST | (state & DFCS_FLAT ? BF_FLAT : 0));
    fill(hdc, r.left, r.top, r.right, r.bottom, inactive ? COLOR_BTNFACE : COLOR_WINDOW);
    if (state & DFCS_CHECKED) {
      HPEN pen = CreatePen(PS_SOLID, 2, ink);
      HGDIOBJ old = SelectObject(hdc, pen);
      int w = r.right - r.left, h = r.bottom - r.top;
      // The tick scales with the box: for a 10 by 10 interior it runs from (2,5) through (4,7) to
      // (8,2), relative to the corner.
      MoveToEx(hdc, r.left + w / 5, r.top + h / 2, nullptr);
      LineTo(hdc, r.left + w * 2 / 5, r.top + h * 3 / 4);
      LineTo(hdc, r.right - w / 5, r.top + h / 4);
      SelectObject(hdc, old);
      DeleteObject(pen);
    }
    return TRUE;
  }
  if (type == DFC_BUTTON && (kind & DFCS_BUTTONRADIO)) {
    HBRUSH face = CreateSolidBrush(GetSysColor(inactive ? COLOR_BTNFACE : COLOR_WINDOW));
    HPEN edge = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ ob = SelectObject(hdc, face), op = SelectObject(hdc, edge);
    Ellipse(hdc, r.left, r.top, r.right, r.bottom);
    // The old objects go back into the DC before the deletes, because GDI objects must not be
    // deleted while selected.
    SelectObject(hdc, ob);
    SelectObject(hdc, op);
    DeleteObject(face);
    DeleteObject(edge);
    if (state & DFCS_CHECKED) {
      int w = r.right - r.left, h = r.bottom - r.top;
      HBRUSH dot = CreateSolidBrush(ink);
      ob = SelectObject(hdc, dot);
      op = SelectObject(hdc, GetStockObject(NULL_PEN));
      // The dot fills about the middle third: with w = 12 its box runs from 4 to 9.
      Ellipse(hdc, r.left + w / 3, r.top + h / 3, r.right - w / 3 + 1, r.bottom - h / 3 + 1);
      SelectObject(hdc, ob);
      SelectObject(hdc, op);
      DeleteObject(dot);
    }
    return TRUE;
  }
  // push buttons, caption buttons, scroll arrows, menu marks: a raised (or pushed) face
  if (type != DFC_MENU) {
    // Menu marks skip this, so they are drawn over whatever background the caller has painted.
    DrawEdge(hdc, &r, pushed ? EDGE_SUNKEN : EDGE_RAISED,
             BF_RECT | BF_MIDDLE | BF_ADJUST | (state & DFCS_FLAT ? BF_FLAT : 0));
  }
  // A pushed control shifts its glyph one pixel right and down, along with the sunken edge.
  int cx = (r.left + r.right) / 2 + (pushed ? 1 : 0), cy = (r.top + r.bottom) / 2 + (pushed ? 1 : 0);
  // s is the glyph's half size, a quarter of the shorter side but at least 2: a 16-pixel interior
  // gives 4, a 6-pixel one gives 2 instead of 1.
  int s = std::max(2, (int)std::min(r.right - r.left, r.bottom - r.top) / 4);
  HPEN pen = CreatePen(PS_SOLID, 1, ink);
  HBRUSH brush = CreateSolidBrush(ink);
  HGDIOBJ op = SelectObject(hdc, pen), ob = SelectObject(hdc, brush);
  if (type == DFC_SCROLL) {
    POINT tri[3];
    switch (kind) {
      // Two base corners, then the tip. With cx = cy = 10 and s = 4 the up arrow is (6,12),
      // (14,12), (10,8).
      case DFCS_SCROLLUP: tri[0] = {cx - s, cy + s / 2}, tri[1] = {cx + s, cy + s / 2}, tri[2] = {cx, cy - s / 2}; break;
      case DFCS_SCROLLDOWN: tri[0] = {cx - s, cy - s / 2}, tri[1] = {cx + s, cy - s / 2}, tri[2] = {cx, cy + s / 2}; break;
      case DFCS_SCROLLLEFT: tri[0] = {cx + s / 2, cy - s}, tri[1] = {cx + s / 2, cy + s}, tri[2] = {cx - s / 2, cy}; break;
      default: tri[0] = {cx - s / 2, cy - s}, tri[1] = {cx - s / 2, cy + s}, tri[2] = {cx + s / 2, cy}; break;
    }
    Polygon(hdc, tri, 3);
  } else if (type == DFC_CAPTION) {
    switch (kind) {
      case DFCS_CAPTIONCLOSE:
        MoveToEx(hdc, cx - s, cy - s, nullptr);
        // LineTo leaves out its end point, so both strokes aim one pixel past the corner.
        LineTo(hdc, cx + s + 1, cy + s + 1);
        MoveToEx(hdc, cx + s, cy - s, nullptr);
        LineTo(hdc, cx - s - 1, cy + s + 1);
        break;
      case DFCS_CAPTIONMIN: fill(hdc, cx - s, cy + s - 1, cx + s, cy + s + 1, inactive ? COLOR_GRAYTEXT : COLOR_BTNTEXT); break;
      // Every other caption kind gets a framed box with a two-pixel bar on top as its title strip.
      default: {
        RECT box{cx - s, cy - s, cx + s, cy + s};
        FrameRect(hdc, &box, brush);
        fill(hdc, box.left, box.top, box.right, box.top + 2, inactive ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
      }
    }
  } else if (type == DFC_MENU && (kind & DFCS_MENUCHECK)) {
    MoveToEx(hdc, cx - s, cy, nullptr);
    LineTo(hdc, cx - s / 3, cy + s * 2 / 3);
    LineTo(hdc, cx + s, cy - s * 2 / 3);
  }
  SelectObject(hdc, op);
  SelectObject(hdc, ob);
  DeleteObject(pen);
  DeleteObject(brush);
  return TRUE;
}

// A format and a window message registered under the same name therefore share one number.
UINT RegisterClipboardFormatA(LPCSTR name) { return RegisterWindowMessageA(name); }
UINT RegisterClipboardFormat(LPCSTR name) { return RegisterWindowMessageA(name); }

int GetClipboardFormatNameA(UINT format, LPSTR name, int max) {
  if (!name || max <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& t = plat::user::atom_table();
  // The lock is held until the copy is done, since the iterator points into the shared table.
  std::lock_guard<std::mutex> lk(t.m);
  auto it = t.names.find(format);
  if (it == t.names.end()) {
    // the predefined formats have no names
    name[0] = 0;
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // One byte is kept for the terminator, and longer names are cut: a 9-character name with max = 5
  // copies 4 characters and returns 4.
  size_t n = std::min<size_t>(it->second.size(), (size_t)max - 1);
  memcpy(name, it->second.data(), n);
  name[n] = 0;
  return (int)n;
}
int GetClipboardFormatName(UINT format, LPSTR name, int max) { return GetClipboardFormatNameA(format, name, max); }

HCURSOR LoadCursorFromFileA(LPCSTR path) {
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::ifstream f(plat::to_host_path(path), std::ios::binary);
  if (!f) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (data.size() > (64u << 20)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  // p and n describe what gets decoded: the whole file, or the frame picked below. data and frame
  // must both outlive the decoding.
  const uint8_t* p = data.data();
  size_t n = data.size();
  // animated cursors: RIFF "ACON" with frames as "icon" chunks; the first frame stands
  std::vector<uint8_t> frame;
  if (n >= 12 && !memcmp(p, "RIFF", 4) && !memcmp(p + 8, "ACON", 4)) {
    auto rd32 = [](const uint8_t* q) { return (uint32_t)q[0] | (uint32_t)q[1] << 8 | (uint32_t)q[2] << 16 | (uint32_t)q[3] << 24; };
    size_t pos = 12;
    while (pos + 8 <= n && frame.empty()) {
      uint32_t len = rd32(p + pos + 4);
      // Compared by subtraction, which cannot wrap because the loop condition guarantees pos + 8
      // <= n. A chunk claiming more than the file holds ends the walk.
      if (len > n - pos - 8) break;
      if (!memcmp(p + pos, "LIST", 4) && len >= 4 && !memcmp(p + pos + 8, "fram", 4)) {
        // Skips the 8-byte chunk header and the 4-byte list type; end stays within the file thanks
        // to the length check above.
        size_t q = pos + 12, end = pos + 8 + len;
        while (q + 8 <= end) {
          uint32_t cl = rd32(p + q + 4);
          if (cl > end - q - 8) break;
          if (!memcmp(p + q, "icon", 4)) {
            frame.assign(p + q + 8, p + q + 8 + cl);
            break;
          }
          // RIFF chunks are padded to even length: cl = 5 advances by 8 + 5 + 1 = 14.
          q += 8 + cl + (cl & 1);
        }
      }
      pos += 8 + len + (len & 1);
    }
    // An animated file that yields no frame fails here; the container itself is never passed to
    // the decoder.
    if (frame.empty()) {
      SetLastError(ERROR_INVALID_DATA);
      return nullptr;
    }
    p = frame.data();
    n = frame.size();
  }
  plat::DecodedImage img;
  if (!plat::gdi_decode_image(p, n, &img)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return (HCURSOR)plat::gdi_icon_from_image(img, true);
}
HCURSOR LoadCursorFromFile(LPCSTR path) { return LoadCursorFromFileA(path); }
