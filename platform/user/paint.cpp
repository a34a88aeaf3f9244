// Painting: update regions, WM_PAINT, BeginPaint/EndPaint, window DCs on per-window
// surfaces, scrolling, layered windows, and the composition of top-level windows: each
// keeps its composed picture, recomposed only where a released DC drew.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "internal.h"
#include "plat/userdrv.h"
#include "wm.h"


namespace plat::user {
std::vector<HWND> top_level_list();
std::vector<HWND> children_list(HWND parent);
void hide_caret_for_paint(HWND hwnd, bool hide);

namespace {

bool rect_empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
RECT rect_and(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (rect_empty(r)) r = RECT{0, 0, 0, 0};
  return r;
}
RECT rect_or(const RECT& a, const RECT& b) {
  if (rect_empty(a)) return b;
  if (rect_empty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

RECT client_box_locked(const Window& w) {
  return RECT{0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top};
}

// DCs handed out by GetDC/BeginPaint and the windows they belong to.
std::mutex& dc_mutex() {
  static auto* m = new std::mutex;
  return *m;
}
// A DC handed out: its window and the surface rectangle it can draw in. The GetDC/GetWindowDC
// ones (kept) may be held across sizes and paints: they follow the window's surface and client
// area (whole: the whole window).
struct WindowDc {
  HWND hwnd;
  RECT area;
  bool kept = false;
  bool whole = false;
  // kept DCs: the surface and its write count when its area was last composed
  HBITMAP seen_bmp = nullptr;
  uint32_t seen_writes = 0;
};
std::unordered_map<HDC, WindowDc>& dc_windows() {
  static auto* m = new std::unordered_map<HDC, WindowDc>;
  return *m;
}

// Where a window DC draws on the window's surface: its origin and visible rectangle.
void dc_geometry_locked(const Window& w, bool whole, POINT& origin, RECT& clip) {
  origin = POINT{0, 0};
  clip = RECT{0, 0, w.surf_w, w.surf_h};
  if (whole) return;
  origin = POINT{w.client.left - w.wnd.left, w.client.top - w.wnd.top};
  RECT cl{origin.x, origin.y, origin.x + (w.client.right - w.client.left),
          origin.y + (w.client.bottom - w.client.top)};
  clip = rect_and(clip, cl);
}

// Removes cut from every rectangle of rs (each splits into at most four).
void subtract_rect(std::vector<RECT>& rs, const RECT& cut) {
  if (rect_empty(cut)) return;
  std::vector<RECT> out;
  out.reserve(rs.size() + 3);
  for (const RECT& r : rs) {
    RECT i = rect_and(r, cut);
    if (rect_empty(i)) {
      out.push_back(r);
      continue;
    }
    if (r.top < i.top) out.push_back(RECT{r.left, r.top, r.right, i.top});
    if (i.bottom < r.bottom) out.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
    if (r.left < i.left) out.push_back(RECT{r.left, i.top, i.left, i.bottom});
    if (i.right < r.right) out.push_back(RECT{i.right, i.top, r.right, i.bottom});
  }
  rs.swap(out);
}

// Children at least this large (pixels), written for this many compositions with nothing in
// their tree moved, shown or hidden meanwhile, are drawn in their top-level window's frame in
// place (a window shown for one paint would only pay for the copies in and out).
constexpr int64_t kInFrameArea = 64 * 1024;
constexpr int kInFrameVotes = 3;

RECT offset_rect(RECT r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// The parent's client area in the parent's window coordinates.
RECT client_in_window(const Window& p) {
  return RECT{p.client.left - p.wnd.left, p.client.top - p.wnd.top, p.client.right - p.wnd.left,
              p.client.bottom - p.wnd.top};
}

void opaque_copy_plain(uint32_t* d, const uint32_t* s, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i a = _mm_set1_epi32((int)0xFF000000u);
  for (; i + 4 <= n; i += 4)
    _mm_storeu_si128((__m128i*)(d + i), _mm_or_si128(_mm_loadu_si128((const __m128i*)(s + i)), a));
#endif
  for (; i < n; ++i) d[i] = s[i] | 0xFF000000u;
}
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void opaque_copy_avx2(uint32_t* d, const uint32_t* s, int n) {
  int i = 0;
  const __m256i a = _mm256_set1_epi32((int)0xFF000000u);
  for (; i + 8 <= n; i += 8)
    _mm256_storeu_si256((__m256i*)(d + i), _mm256_or_si256(_mm256_loadu_si256((const __m256i*)(s + i)), a));
  for (; i < n; ++i) d[i] = s[i] | 0xFF000000u;
}
#endif
using OpaqueCopy = void (*)(uint32_t*, const uint32_t*, int);
OpaqueCopy pick_opaque_copy() {
#if defined(__x86_64__) && defined(__GNUC__)
  if (__builtin_cpu_supports("avx2")) return &opaque_copy_avx2;
#endif
  return &opaque_copy_plain;
}
// Surface pixels made opaque (GDI leaves alpha 0); the two never overlap.
void opaque_copy(uint32_t* d, const uint32_t* s, int n) {
  static const OpaqueCopy f = pick_opaque_copy();
  f(d, s, n);
}

// w's own pixels inside part (frame coordinates; px its surface when has): where the
// surface does not reach the frame stays white.
void copy_own_pixels(const DibPixels& px, bool has, POINT off, const RECT& part, uint32_t* frame, int fw,
                     bool keep_alpha) {
  RECT surf = has ? rect_and(part, RECT{off.x, off.y, off.x + px.width, off.y + px.height}) : RECT{0, 0, 0, 0};
  for (int y = part.top; y < part.bottom; ++y) {
    uint32_t* dst = frame + (size_t)y * fw;
    if (rect_empty(surf) || y < surf.top || y >= surf.bottom) {
      std::fill(dst + part.left, dst + part.right, 0xFFFFFFFFu);
      continue;
    }
    std::fill(dst + part.left, dst + surf.left, 0xFFFFFFFFu);
    std::fill(dst + surf.right, dst + part.right, 0xFFFFFFFFu);
    const uint32_t* src = gdi_pixel_row(px, y - off.y) - off.x;
    if (keep_alpha) std::memcpy(dst + surf.left, src + surf.left, (size_t)(surf.right - surf.left) * 4);
    else opaque_copy(dst + surf.left, src + surf.left, surf.right - surf.left);
  }
}

// Composes w (its window corner at off in the frame) and its children into the frame,
// inside clip (frame coordinates, within w's window rectangle). A child writes every pixel
// of its rectangle, so w's own pixels are copied only where no visible child lies. In the
// frame of top-level window `frame_of`, the children drawn in it are in place already.
void compose_rect_locked(const WindowPeek& peek, const Window& w, POINT off, RECT clip, uint32_t* frame, int fw,
                         bool keep_alpha, HWND frame_of = nullptr) {
  if (rect_empty(clip)) return;
  if (frame_of && w.in_frame_top == frame_of) return;  // (it has no visible children)
  const RECT cl = rect_and(clip, offset_rect(client_in_window(w), off.x, off.y));
  const POINT coff{off.x + w.client.left - w.wnd.left, off.y + w.client.top - w.wnd.top};
  auto child_place = [&](const Window& c, POINT& o) {
    o = POINT{coff.x + c.wnd.left, coff.y + c.wnd.top};
    return rect_and(cl, RECT{o.x, o.y, o.x + (c.wnd.right - c.wnd.left), o.y + (c.wnd.bottom - c.wnd.top)});
  };
  DibPixels px;
  const bool has = w.surf_bmp && gdi_bitmap_pixels_to_read(w.surf_bmp, &px);
  if (keep_alpha || w.children.empty() || rect_empty(cl)) {
    copy_own_pixels(px, has, off, clip, frame, fw, keep_alpha);
  } else {
    std::vector<RECT> own{clip};
    for (HWND h : w.children) {
      const Window* c = peek(h);
      if (!c || !(c->style & WS_VISIBLE)) continue;
      POINT o;
      subtract_rect(own, child_place(*c, o));
      if (own.empty()) break;
    }
    for (const RECT& part : own) copy_own_pixels(px, has, off, part, frame, fw, false);
  }
  if (w.children.empty() || rect_empty(cl)) return;
  for (auto it = w.children.rbegin(); it != w.children.rend(); ++it) {
    const Window* c = peek(*it);
    if (!c || !(c->style & WS_VISIBLE)) continue;
    POINT o;
    RECT r = child_place(*c, o);
    compose_rect_locked(peek, *c, o, r, frame, fw, false, frame_of);
  }
}

bool layered_alpha(const Window& w) {
  return (w.exstyle & WS_EX_LAYERED) && (w.layered_flags & ULW_ALPHA) && !w.parent;
}

bool contains(const RECT& outer, const RECT& r) {
  return outer.left <= r.left && outer.top <= r.top && outer.right >= r.right && outer.bottom >= r.bottom;
}

void add_dirty(Window& top, const RECT& r) {
  for (const RECT& d : top.dirty)
    if (contains(d, r)) return;
  top.dirty.erase(std::remove_if(top.dirty.begin(), top.dirty.end(), [&](const RECT& d) { return contains(r, d); }),
                  top.dirty.end());
  top.dirty.push_back(r);
  if (top.dirty.size() > 64) {
    RECT box{};
    for (const RECT& d : top.dirty) box = rect_or(box, d);
    top.dirty.assign(1, box);
  }
}

// Where c's surface would lie in top's frame if c were drawn there in place (frame
// coordinates): false unless c is a visible child without visible children, shape,
// transparency or layering, inside every ancestor's client area and apart from every other
// visible window at each level of its tree, so that nothing else is ever composed there.
bool fits_in_frame_locked(const WindowPeek& peek, const Window& top, const Window& c, POINT& at) {
  if (!c.parent || !(c.style & WS_VISIBLE) || c.rgn || (c.exstyle & (WS_EX_TRANSPARENT | WS_EX_LAYERED))) return false;
  if (!c.surf_bmp || c.surf_w != c.wnd.right - c.wnd.left || c.surf_h != c.wnd.bottom - c.wnd.top) return false;
  for (HWND h : c.children) {
    const Window* k = peek(h);
    if (k && (k->style & WS_VISIBLE)) return false;
  }
  RECT r = c.wnd;  // in x's parent's client coordinates
  const Window* x = &c;
  while (x->parent) {
    const Window* p = peek(x->parent);
    if (!p || !(p->style & WS_VISIBLE)) return false;
    if (!contains(RECT{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top}, r)) return false;
    for (HWND h : p->children) {
      if (h == x->hwnd) continue;
      const Window* s = peek(h);
      if (s && (s->style & WS_VISIBLE) && !rect_empty(rect_and(s->wnd, r))) return false;
    }
    r = p->parent ? offset_rect(r, p->client.left, p->client.top)
                  : offset_rect(r, p->client.left - p->wnd.left, p->client.top - p->wnd.top);
    x = p;
  }
  if (x != &top || !contains(RECT{0, 0, top.frame_w, top.frame_h}, r)) return false;
  at = POINT{r.left, r.top};
  return true;
}

// The children drawn in top's frame that no longer fit there where they are get their
// pixels back, all of them when the frame is to take another size (window lock held).
void check_in_frame_locked(Window& top, int ow, int oh) {
  if (top.in_frame.empty()) return;
  const bool resized = top.frame_w != ow || top.frame_h != oh;
  WindowPeek peek;
  auto still = [&](HWND h) {
    Window* c = peek(h);
    if (!c || c->in_frame_top != top.hwnd) return false;
    POINT at;
    if (!resized && fits_in_frame_locked(peek, top, *c, at) && at.x == c->in_frame_at.x && at.y == c->in_frame_at.y)
      return true;
    release_frame_memory_locked(*c);
    return false;
  };
  top.in_frame.erase(std::remove_if(top.in_frame.begin(), top.in_frame.end(), [&](HWND h) { return !still(h); }),
                     top.in_frame.end());
}

// Candidates that fit move their surfaces' pixels into the frame (the frame has its size;
// window lock held). Only children of the top-level window's thread, on that thread: no
// drawing on them runs meanwhile, and what changes the frame's size runs there too.
void take_in_frame_locked(Window& top) {
  if (top.frame_candidates.empty()) return;
  std::vector<HWND> candidates;
  candidates.swap(top.frame_candidates);
  if ((top.exstyle & WS_EX_LAYERED) || top.frame_watch) return;
  const DWORD tid = GetCurrentThreadId();
  WindowPeek peek;
  for (HWND h : candidates) {
    Window* c = peek(h);
    POINT at;
    if (!c || c->in_frame_top) continue;
    if (c->tid != tid || top.tid != tid || !fits_in_frame_locked(peek, top, *c, at)) {
      c->in_frame_votes = 0;
      continue;
    }
    if (c->in_frame_epoch != top.tree_epoch) {
      c->in_frame_epoch = top.tree_epoch;
      c->in_frame_votes = 0;
    }
    if (++c->in_frame_votes < kInFrameVotes) continue;
    uint8_t* mem = reinterpret_cast<uint8_t*>(top.frame.data() + (size_t)at.y * top.frame_w + at.x);
    if (!gdi_bitmap_borrow(c->surf_bmp, mem, top.frame_w * 4)) continue;
    c->in_frame_top = top.hwnd;
    c->in_frame_at = at;
    top.in_frame.push_back(h);
  }
}

}  // namespace

void refresh_kept_dcs_locked(Window& w) {
  if (!w.surf_bmp) return;
  std::lock_guard<std::mutex> lk(dc_mutex());
  for (auto& [dc, wd] : dc_windows()) {
    if (!wd.kept || wd.hwnd != w.hwnd) continue;
    POINT origin;
    dc_geometry_locked(w, wd.whole, origin, wd.area);
    gdi_set_surface_dc_bitmap(dc, w.surf_bmp);
    gdi_set_surface_dc_base(dc, origin, wd.area);
  }
}

void release_frame_memory_locked(Window& w) {
  if (w.in_frame_top) gdi_bitmap_unborrow(w.surf_bmp);
  w.in_frame_top = nullptr;
  w.in_frame_votes = 0;
  if (w.parent || w.in_frame.empty()) return;
  // children moved elsewhere that still draw here (a destroyed frame)
  std::vector<HWND> in_frame;
  in_frame.swap(w.in_frame);
  for (HWND h : in_frame) {
    auto c = get_window(h);
    if (c && c->in_frame_top == w.hwnd) release_frame_memory_locked(*c);
  }
}

void note_surface_change_locked(Window& w, const RECT* r) {
  // up to the top-level window, with w's offset in it and the windows above w
  WindowPeek peek;
  Window* top = &w;
  POINT off{0, 0};
  std::vector<RECT> parts;
  std::vector<std::pair<const Window*, POINT>> chain;  // (window, its offset) up from w
  std::vector<Window*> parents;                           // chain[i]'s parent
  while (top->parent) {
    Window* p = peek(top->parent);
    if (!p) return;
    chain.push_back({top, POINT{}});
    parents.push_back(p);
    top = p;
  }
  if (!r) {
    top->frame_stale = true;
    top->dirty.clear();
    return;
  }
  if (top != &w && !w.in_frame_top && (int64_t)w.surf_w * w.surf_h >= kInFrameArea &&
      std::find(top->frame_candidates.begin(), top->frame_candidates.end(), w.hwnd) == top->frame_candidates.end())
    top->frame_candidates.push_back(w.hwnd);
  // offsets from the top down
  for (size_t i = chain.size(); i-- > 0;) {
    const Window* c = chain[i].first;
    const Window* p = parents[i];
    off.x += p->client.left - p->wnd.left + c->wnd.left;
    off.y += p->client.top - p->wnd.top + c->wnd.top;
    chain[i].second = off;
  }
  parts.push_back(offset_rect(*r, off.x, off.y));
  parts[0] = rect_and(parts[0], RECT{off.x, off.y, off.x + (w.wnd.right - w.wnd.left), off.y + (w.wnd.bottom - w.wnd.top)});
  // w's own children cover its surface
  auto cover_children = [&](const Window& win, POINT woff, HWND stop) {
    RECT cl = offset_rect(client_in_window(win), woff.x, woff.y);
    POINT coff{woff.x + win.client.left - win.wnd.left, woff.y + win.client.top - win.wnd.top};
    for (HWND h : win.children) {
      if (h == stop) break;  // the windows below stop are not above it
      const Window* c = peek(h);
      if (!c || !(c->style & WS_VISIBLE)) continue;
      subtract_rect(parts, rect_and(cl, offset_rect(c->wnd, coff.x, coff.y)));
    }
    return cl;
  };
  cover_children(w, off, nullptr);
  // each ancestor: its client area clips, its children above the chain cover
  for (size_t i = 0; i < chain.size(); ++i) {
    POINT poff = i + 1 < chain.size() ? chain[i + 1].second : POINT{0, 0};
    RECT cl = cover_children(*parents[i], poff, chain[i].first->hwnd);
    for (RECT& part : parts) part = rect_and(part, cl);
  }
  for (const RECT& part : parts)
    if (!rect_empty(part)) add_dirty(*top, part);
}

namespace {

// The top-level window above w and where w's parent's client area lies in its window
// coordinates: the origin, and the part that shows inside every ancestor's client area.
// False for a top-level w (window lock held).
bool parent_client_in_top_locked(const Window& w, std::shared_ptr<Window>& top, POINT& origin, RECT& clip) {
  std::vector<std::shared_ptr<Window>> chain;  // w's parent up to the top-level window
  for (HWND p = w.parent; p;) {
    auto a = get_window(p);
    if (!a) return false;
    p = a->parent;
    chain.push_back(std::move(a));
  }
  if (chain.empty()) return false;
  top = chain.back();
  origin = POINT{0, 0};
  clip = RECT{0, 0, top->wnd.right - top->wnd.left, top->wnd.bottom - top->wnd.top};
  for (size_t i = chain.size(); i-- > 0;) {
    const Window& a = *chain[i];
    POINT corner{0, 0};  // a's window corner
    if (i + 1 < chain.size()) corner = POINT{origin.x + a.wnd.left, origin.y + a.wnd.top};
    origin = POINT{corner.x + a.client.left - a.wnd.left, corner.y + a.client.top - a.wnd.top};
    clip = rect_and(clip, RECT{origin.x, origin.y, origin.x + (a.client.right - a.client.left),
                               origin.y + (a.client.bottom - a.client.top)});
  }
  return true;
}

// The child's window rectangle (in its parent's client coordinates) in its top-level
// window, clipped to what can show there (window lock held).
bool child_area_locked(const Window& w, const RECT& wnd, std::shared_ptr<Window>& top, RECT& area) {
  POINT o;
  RECT clip;
  if (!parent_client_in_top_locked(w, top, o, clip)) return false;
  area = rect_and(offset_rect(wnd, o.x, o.y), clip);
  return true;
}

}  // namespace

void note_child_moved(HWND hwnd, const RECT* old_wnd) {
  auto w = get_window(hwnd);
  if (!w) return;
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  std::shared_ptr<Window> top;
  RECT area;
  if (old_wnd && child_area_locked(*w, *old_wnd, top, area) && !rect_empty(area)) add_dirty(*top, area);
  if ((w->style & WS_VISIBLE) && child_area_locked(*w, w->wnd, top, area) && !rect_empty(area)) add_dirty(*top, area);
  if (top) ++top->tree_epoch;
}

bool child_area(HWND hwnd, HWND* top, RECT* area) {
  auto w = get_window(hwnd);
  if (!w) return false;
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  std::shared_ptr<Window> t;
  if (!(w->style & WS_VISIBLE) || !child_area_locked(*w, w->wnd, t, *area)) return false;
  *top = t->hwnd;
  return true;
}

void note_top_area(HWND top, const RECT& area) {
  auto w = get_window(top);
  if (!w || w->parent || rect_empty(area)) return;
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  add_dirty(*w, area);
}

void note_tree_change(HWND hwnd) {
  auto w = get_window(hwnd);
  if (!w) return;
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  note_surface_change_locked(*w, nullptr);
}

namespace {

// Kept DCs draw without being released: their areas in top's tree are recomposed each time.
// Only those whose surface was written since their area was last composed.
void note_kept_dcs_locked(Window& top) {
  std::lock_guard<std::mutex> lk(dc_mutex());
  for (auto& [dc, wd] : dc_windows()) {
    if (!wd.kept) continue;
    auto w = get_window(wd.hwnd);
    if (!w) continue;
    uint32_t writes = gdi_bitmap_writes(w->surf_bmp);
    if (wd.seen_bmp == w->surf_bmp && wd.seen_writes == writes) continue;
    std::shared_ptr<Window> root = w;
    while (root && root->parent) root = get_window(root->parent);
    if (root.get() != &top) continue;
    wd.seen_bmp = w->surf_bmp;
    wd.seen_writes = writes;
    note_surface_change_locked(*w, &wd.area);
  }
}

}  // namespace

namespace {

// Rows of 32-bit pixels into an opaque picture of width fw.
void copy_opaque_rows(std::vector<uint32_t>& out, int fw, int fh, const uint8_t* top, int stride, int w, int h) {
  out.resize((size_t)fw * fh);
  for (int y = 0; y < std::min(h, fh); ++y)
    opaque_copy(out.data() + (size_t)y * fw, reinterpret_cast<const uint32_t*>(top + (ptrdiff_t)y * stride), std::min(w, fw));
}

// A held picture becomes the frame again: from the surface's pixels while they are still
// watched, else from the copy the watch made (window lock held).
void take_back_frame_locked(Window& w) {
  if (!w.frame_watch) return;
  uint64_t id = w.frame_watch;
  std::shared_ptr<Window::HeldFrame> held = std::move(w.held);
  w.frame_watch = 0;
  if (gdi_end_watch(id, [&](const uint8_t* top, int stride, int pw, int ph) {
        copy_opaque_rows(w.frame, w.frame_w, w.frame_h, top, stride, pw, ph);
      }))
    return;
  std::lock_guard<std::mutex> lk(held->m);
  if (held->px.size() == (size_t)w.frame_w * w.frame_h) w.frame = std::move(held->px);  // (empty: never copied)
  else w.frame_stale = true;
}

// What is to be composed now: the whole picture when it is stale or of another size, else
// what changed (window lock held).
std::vector<RECT> pending_changes_locked(const Window& w, int ow, int oh) {
  if (w.frame_stale || w.frame_w != ow || w.frame_h != oh) return {RECT{0, 0, ow, oh}};
  std::vector<RECT> changed;
  for (const RECT& d : w.dirty) {
    RECT r = rect_and(d, RECT{0, 0, ow, oh});
    if (!rect_empty(r)) changed.push_back(r);
  }
  return changed;
}

// The pending changes, taken: the frame takes the size (window lock held).
std::vector<RECT> take_changes_locked(Window& w, int ow, int oh) {
  std::vector<RECT> changed = pending_changes_locked(w, ow, oh);
  w.dirty.clear();
  w.frame_stale = false;
  w.frame_w = ow;
  w.frame_h = oh;
  return changed;
}

// Whether the composed picture is exactly the window's own surface made opaque.
bool frame_is_surface_locked(const Window& w, int ow, int oh) {
  if ((w.exstyle & WS_EX_LAYERED) || !w.surf_bmp || w.surf_w != ow || w.surf_h != oh) return false;
  for (HWND h : w.children) {
    auto c = get_window(h);
    if (c && (c->style & WS_VISIBLE)) return false;
  }
  return true;
}

// Whether at least half of the picture is to be composed anew. Holding the surface as the
// picture saves composing it, but the next paint then copies the whole picture before it
// writes: a small change costs less composed into a picture of its own (window lock held).
bool mostly_changed_locked(const Window& w, int ow, int oh) {
  int64_t area = 0;
  for (const RECT& r : pending_changes_locked(w, ow, oh)) area += (int64_t)(r.right - r.left) * (r.bottom - r.top);
  return area * 2 >= (int64_t)ow * oh;
}

// Whether r (frame coordinates) lies inside the pending update of a visible window of top's
// tree: that window paints it soon, and composing it now would only be done again then.
bool awaits_paint_locked(const WindowPeek& peek, const Window& top, const RECT& r) {
  const Window* w = &top;
  POINT off{0, 0};  // w's window corner in the frame
  while (w) {
    if (!(w->style & WS_VISIBLE)) return false;
    const POINT coff{off.x + w->client.left - w->wnd.left, off.y + w->client.top - w->wnd.top};
    if (w->update && contains(offset_rect(w->update_rect, coff.x, coff.y), r)) return true;
    const Window* inner = nullptr;
    for (HWND h : w->children) {
      const Window* c = peek(h);
      if (!c || !(c->style & WS_VISIBLE)) continue;
      const RECT cr = offset_rect(c->wnd, coff.x, coff.y);
      if (rect_empty(rect_and(cr, r))) continue;
      if (!contains(cr, r)) return false;  // r spans windows
      inner = c;
      off = POINT{cr.left, cr.top};
      break;
    }
    w = inner;
  }
  return false;
}

}  // namespace

bool compose_changes(HWND hwnd, const PresentFn& present, bool hold) {
  auto w = get_window(hwnd);
  if (!w || w->parent) return false;
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  note_kept_dcs_locked(*w);
  int ow = std::max(1, (int)(w->wnd.right - w->wnd.left)), oh = std::max(1, (int)(w->wnd.bottom - w->wnd.top));
  // (a new size gives every child drawn in the frame its pixels back first)
  const bool retire = !w->in_frame.empty() && (w->frame_w != ow || w->frame_h != oh) && w->tid != GetCurrentThreadId();
  check_in_frame_locked(*w, ow, oh);
  if (w->tid == GetCurrentThreadId()) w->frame_retired.clear();
  if (hold && frame_is_surface_locked(*w, ow, oh) && mostly_changed_locked(*w, ow, oh)) {
    // the whole picture is the surface as it is now: the earlier one is not needed
    auto held = std::make_shared<Window::HeldFrame>();
    uint64_t id = gdi_watch_pixels(w->surf_bmp, [held](const uint8_t* top, int stride, int pw, int ph) {
      std::lock_guard<std::mutex> hl(held->m);
      copy_opaque_rows(held->px, pw, ph, top, stride, pw, ph);
    }, w->frame_watch);
    if (id) {
      if (w->frame_watch) gdi_end_watch(w->frame_watch);  // (when it watched other memory)
      std::vector<RECT> changed = take_changes_locked(*w, ow, oh);
      w->frame_watch = id;
      w->held = held;
      if (present) present(nullptr, ow, oh, changed);
      return true;
    }
  }
  take_back_frame_locked(*w);
  const bool whole = w->frame_stale || w->frame_w != ow || w->frame_h != oh;
  std::vector<RECT> changed = take_changes_locked(*w, ow, oh);
  if (retire) {
    // a child of the window's thread may still be drawing into the old frame: it stays
    // allocated until the window's thread composes next
    w->frame_retired = std::move(w->frame);
    w->frame.clear();
  }
  w->frame.resize((size_t)ow * oh);  // (what a new size adds is composed below)
  take_in_frame_locked(*w);
  {
    WindowPeek peek;
    if (hold && !whole) {
      // what a window is about to paint waits for that paint
      std::vector<RECT> now;
      for (const RECT& r : changed) (awaits_paint_locked(peek, *w, r) ? w->dirty : now).push_back(r);
      changed.swap(now);
    }
    for (const RECT& r : changed)
      compose_rect_locked(peek, *w, POINT{0, 0}, r, w->frame.data(), ow, layered_alpha(*w), w->hwnd);
  }
  if (present) present(w->frame.data(), ow, oh, changed);
  return true;
}

void resize_surface_locked(Window& w) {
  int cw = std::max(1, (int)(w.wnd.right - w.wnd.left)), ch = std::max(1, (int)(w.wnd.bottom - w.wnd.top));
  if (w.surf_bmp && w.surf_w == cw && w.surf_h == ch) return;
  std::shared_ptr<Window> top;
  RECT area;
  if (!w.parent) note_surface_change_locked(w, nullptr);
  else if (child_area_locked(w, w.wnd, top, area) && !rect_empty(area)) add_dirty(*top, area);
  if (top) ++top->tree_epoch;
    void* bits = nullptr;
  HBITMAP nb = gdi_create_dib32(cw, ch, true, &bits);
  if (!nb) return;
  if (w.surf_bmp) {
    DibPixels o, n;
    if (gdi_bitmap_pixels(w.surf_bmp, &o) && gdi_bitmap_pixels(nb, &n)) {
      int mw = std::min(o.width, n.width), mh = std::min(o.height, n.height);
      for (int y = 0; y < mh; ++y) memcpy(gdi_pixel_row(n, y), gdi_pixel_row(o, y), (size_t)mw * 4);
    }
    release_frame_memory_locked(w);
    DeleteObject(w.surf_bmp);
  }
  w.surf_bmp = nb;
  w.surf_w = cw;
  w.surf_h = ch;
}

void mark_paint_pending(const std::shared_ptr<Queue>& q) {
  if (!q) return;
  std::lock_guard<std::mutex> lk(wait_mutex());
  q->paint_pending = true;
  q->post_bits_locked(QS_PAINT);
}

void invalidate_client(HWND hwnd, const RECT* rc, bool erase, bool children) {
  auto w = get_window(hwnd);
  if (!w) return;
  std::vector<HWND> kids;
  {
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    RECT box = client_box_locked(*w);
    RECT r = rc ? rect_and(*rc, box) : box;
    if (!rect_empty(r)) {
      w->update_rect = w->update ? rect_or(w->update_rect, r) : r;
      w->update = true;
      if (erase) w->erase = true;
    }
    if (children || !(w->style & WS_CLIPCHILDREN)) kids = w->children;
    if (!rect_empty(r)) {
      for (HWND k : kids) {
        auto c = get_window(k);
        if (!c || !(c->style & WS_VISIBLE)) continue;
        RECT kr = rect_and(c->wnd, r);
        if (rect_empty(kr)) continue;
        // into the child's client coordinates
        RECT cr{kr.left - c->client.left, kr.top - c->client.top, kr.right - c->client.left,
                kr.bottom - c->client.top};
        invalidate_client(k, &cr, erase, children);
        c->ncpaint = true;
      }
    }
  }
  mark_paint_pending(w->queue);
}

void invalidate_unpainted(HWND hwnd) {
  auto w = get_window(hwnd);
  if (!w) return;
  std::vector<HWND> kids;
  bool fresh;
  {
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    fresh = !w->painted || !w->surf_bmp || (w->exstyle & WS_EX_TRANSPARENT);
    if (fresh) w->ncpaint = true;
    else kids = w->children;
  }
  if (fresh) {
    invalidate_client(hwnd, nullptr, true, true);
    return;
  }
  for (HWND k : kids)
    if (IsWindowVisible(k)) invalidate_unpainted(k);
}

HWND find_paint_window(DWORD tid, HWND filter) {
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  const std::vector<HWND> tops = top_level_list();
  HWND found = nullptr;
  {
    // depth first, parents before their children, in the order of the lists
    WindowPeek peek;
    auto in_filter = [&](HWND h) {
      if (!filter || filter == h) return true;
      for (const Window* w = peek(h); w && (w->style & WS_CHILD) && w->parent; w = peek(w->parent))
        if (w->parent == filter) return true;
      return false;
    };
    std::vector<HWND> stack;
    for (HWND t : tops) {
      stack.assign(1, t);
      while (!stack.empty()) {
        HWND h = stack.back();
        stack.pop_back();
        const Window* w = peek(h);
        if (!w || !(w->style & WS_VISIBLE)) continue;
        if (w->tid == tid && (w->update || w->internal_paint || w->ncpaint) && in_filter(h)) {
          found = h;
          break;
        }
        stack.insert(stack.end(), w->children.rbegin(), w->children.rend());
      }
      if (found) break;
    }
  }
  if (!found) {
    auto q = queue_of(tid);
    if (q && !filter) {
      std::lock_guard<std::mutex> lk2(wait_mutex());
      q->paint_pending = false;
    }
  }
  return found;
}

// A DC on the window's surface: client area (origin at the client corner) or whole window,
// optionally limited to a rectangle of the window (window coordinates, whole-window DCs).
HDC make_window_dc(HWND hwnd, bool whole, const RECT* clip_client, const RECT* within = nullptr) {
  auto w = get_window(hwnd);
  if (!w) return nullptr;
  HDC dc;
  RECT area;
  {
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    resize_surface_locked(*w);
    if (!w->surf_bmp) return nullptr;
    POINT origin;
    RECT clip;
    dc_geometry_locked(*w, whole, origin, clip);
    if (!whole && clip_client) {
      RECT c{clip_client->left + origin.x, clip_client->top + origin.y, clip_client->right + origin.x,
             clip_client->bottom + origin.y};
      clip = rect_and(clip, c);
    }
    if (whole && within) clip = rect_and(clip, *within);
    dc = gdi_create_surface_dc(w->surf_bmp, origin, clip);
    area = clip;
  }
  if (dc) {
    std::lock_guard<std::mutex> lk(dc_mutex());
    dc_windows()[dc] = WindowDc{hwnd, area, !clip_client, whole};
  }
  return dc;
}

void release_window_dc(HDC dc) {
  WindowDc wd;
  {
    std::lock_guard<std::mutex> lk(dc_mutex());
    auto it = dc_windows().find(dc);
    if (it == dc_windows().end()) return;
    wd = it->second;
    dc_windows().erase(it);
  }
  DeleteDC(dc);
  HWND hwnd = wd.hwnd;
  if (auto w = get_window(hwnd)) {
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    note_surface_change_locked(*w, &wd.area);
  }
  if (driver()) driver()->surface_changed(GetAncestor(hwnd, GA_ROOT));
}

// The window's surface with its children composited in, as premultiplied BGRA rows.
bool compose_window(HWND hwnd, std::vector<uint32_t>& out, int& ow, int& oh) {
  auto w = get_window(hwnd);
  if (!w) return false;
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  ow = std::max(1, (int)(w->wnd.right - w->wnd.left));
  oh = std::max(1, (int)(w->wnd.bottom - w->wnd.top));
  out.resize((size_t)ow * oh);
  WindowPeek peek;
  compose_rect_locked(peek, *w, POINT{0, 0}, RECT{0, 0, ow, oh}, out.data(), ow, layered_alpha(*w));
  return true;
}

}  // namespace plat::user

using namespace plat::user;
using plat::DibPixels;
using plat::gdi_bitmap_pixels;
using plat::gdi_pixel_row;

BOOL InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase) {
  if (!hwnd) {
    for (HWND t : top_level_list()) InvalidateRect(t, nullptr, erase);
    return TRUE;
  }
  if (!IsWindow(hwnd)) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  invalidate_client(hwnd, rc, erase, false);
  return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  RECT box;
  if (rgn) {
    if (GetRgnBox(rgn, &box) == 0) return TRUE;
    return InvalidateRect(hwnd, &box, erase);
  }
  return InvalidateRect(hwnd, nullptr, erase);
}

static void validate(HWND hwnd, const RECT* rc) {
  auto w = get_window(hwnd);
  if (!w) return;
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  if (!w->update) return;
  // validated whole: what it holds is what it shows (a window its children cover)
  if (!rc) {
    w->update = false;
    w->erase = false;
    w->update_rect = RECT{};
    w->painted = true;
    return;
  }
  RECT& u = w->update_rect;
  RECT r = *rc;
  if (r.left <= u.left && r.top <= u.top && r.right >= u.right && r.bottom >= u.bottom) {
    w->update = false;
    w->erase = false;
    u = RECT{};
    w->painted = true;
    return;
  }
  // the bounding rectangle shrinks when a whole side is covered
  if (r.top <= u.top && r.bottom >= u.bottom) {
    if (r.left <= u.left && r.right > u.left) u.left = r.right;
    else if (r.right >= u.right && r.left < u.right) u.right = r.left;
  } else if (r.left <= u.left && r.right >= u.right) {
    if (r.top <= u.top && r.bottom > u.top) u.top = r.bottom;
    else if (r.bottom >= u.bottom && r.top < u.bottom) u.bottom = r.top;
  }
  if (u.right <= u.left || u.bottom <= u.top) {
    w->update = false;
    w->erase = false;
  }
}

BOOL ValidateRect(HWND hwnd, const RECT* rc) {
  if (!IsWindow(hwnd)) return FALSE;
  validate(hwnd, rc);
  if (!rc) {
    // the whole window: a pending frame paint (the one from creation too) goes as well
    auto w = get_window(hwnd);
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    if (w) w->ncpaint = false;
  }
  return TRUE;
}

BOOL ValidateRgn(HWND hwnd, HRGN rgn) {
  RECT box;
  if (rgn && GetRgnBox(rgn, &box)) return ValidateRect(hwnd, &box);
  return ValidateRect(hwnd, nullptr);
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rc, BOOL erase) {
  auto w = get_window(hwnd);
  if (!w) return FALSE;
  bool has, need_erase;
  {
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    has = w->update;
    need_erase = w->erase;
    if (rc) *rc = has ? w->update_rect : RECT{0, 0, 0, 0};
  }
  if (has && erase && need_erase) {
    HDC dc = GetDC(hwnd);
    if (dc && SendMessageA(hwnd, WM_ERASEBKGND, (WPARAM)dc, 0)) {
      std::lock_guard<std::recursive_mutex> lk(wm_mutex());
      w->erase = false;
    }
    if (dc) ReleaseDC(hwnd, dc);
  }
  return has;
}

int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  RECT r;
  BOOL has = GetUpdateRect(hwnd, &r, erase);
  if (rgn) SetRectRgn(rgn, r.left, r.top, r.right, r.bottom);
  return has ? SIMPLEREGION : NULLREGION;
}

namespace {
// A transparent child draws over what its parent shows beneath it, as on one shared
// screen: before each paint its surface takes the parent's pixels under it. Caller holds
// wm_mutex().
void show_parent_beneath_locked(const Window& w) {
  if (!(w.exstyle & WS_EX_TRANSPARENT) || !w.parent || !w.surf_bmp) return;
  auto p = get_window(w.parent);
  DibPixels src, dst;
  if (!p || !p->surf_bmp || !gdi_bitmap_pixels(p->surf_bmp, &src) || !gdi_bitmap_pixels(w.surf_bmp, &dst)) return;
  int ox = p->client.left - p->wnd.left + w.wnd.left, oy = p->client.top - p->wnd.top + w.wnd.top;
  int x0 = std::max(0, -ox), x1 = std::min(dst.width, src.width - ox);
  if (x1 <= x0) return;
  for (int y = std::max(0, -oy); y < dst.height && oy + y < src.height; ++y)
    std::memcpy(gdi_pixel_row(dst, y) + x0, gdi_pixel_row(src, oy + y) + ox + x0, (size_t)(x1 - x0) * 4);
}
}  // namespace

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  auto w = get_window(hwnd);
  if (!w || !ps) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  bool nc;
  {
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    nc = w->ncpaint;
    w->ncpaint = false;
  }
  if (nc) SendMessageA(hwnd, WM_NCPAINT, 1, 0);
  hide_caret_for_paint(hwnd, true);
  RECT paint;
  bool erase;
  {
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    paint = w->update ? w->update_rect : RECT{0, 0, 0, 0};
    erase = w->erase;
    w->update = false;
    w->erase = false;
    w->internal_paint = false;
    w->update_rect = RECT{};
    w->painted = true;
    show_parent_beneath_locked(*w);
  }
  memset(ps, 0, sizeof(*ps));
  ps->rcPaint = paint;
  HDC dc = make_window_dc(hwnd, false, &paint);
  ps->hdc = dc;
  ps->fErase = TRUE;
  if (erase) ps->fErase = SendMessageA(hwnd, WM_ERASEBKGND, (WPARAM)dc, 0) ? FALSE : TRUE;
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  if (ps->hdc) release_window_dc(ps->hdc);
  hide_caret_for_paint(hwnd, false);
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  auto w = get_window(hwnd);
  if (!w) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  bool need;
  {
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    need = (w->update || w->internal_paint) && is_visible_locked(*w);
  }
  if (need) SendMessageA(hwnd, WM_PAINT, 0, 0);
  for (HWND c : children_list(hwnd)) UpdateWindow(c);
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rc, HRGN rgn, UINT flags) {
  if (!hwnd) hwnd = desktop_hwnd();
  auto w = get_window(hwnd);
  if (!w) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (hwnd == desktop_hwnd()) {
    for (HWND t : top_level_list()) RedrawWindow(t, nullptr, nullptr, flags | RDW_ALLCHILDREN);
    return TRUE;
  }
  RECT box;
  const RECT* area = rc;
  if (!area && rgn && GetRgnBox(rgn, &box)) area = &box;
  bool kids = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
  if (flags & RDW_INVALIDATE) {
    invalidate_client(hwnd, area, flags & RDW_ERASE, flags & RDW_ALLCHILDREN);
    if (flags & RDW_FRAME) {
      std::lock_guard<std::recursive_mutex> lk(wm_mutex());
      w->ncpaint = true;
    }
  }
  if (flags & RDW_INTERNALPAINT) {
    {
      std::lock_guard<std::recursive_mutex> lk(wm_mutex());
      w->internal_paint = true;
    }
    mark_paint_pending(w->queue);
  }
  if (flags & RDW_VALIDATE) {
    validate(hwnd, area);
    if (flags & RDW_NOFRAME) {
      std::lock_guard<std::recursive_mutex> lk(wm_mutex());
      w->ncpaint = false;
    }
    if (flags & RDW_NOINTERNALPAINT) {
      std::lock_guard<std::recursive_mutex> lk(wm_mutex());
      w->internal_paint = false;
    }
    if (kids)
      for (HWND c : children_list(hwnd)) RedrawWindow(c, nullptr, nullptr, RDW_VALIDATE | (flags & RDW_ALLCHILDREN));
  }
  if (flags & RDW_UPDATENOW) {
    bool need;
    {
      std::lock_guard<std::recursive_mutex> lk(wm_mutex());
      need = (w->update || w->internal_paint) && is_visible_locked(*w);
    }
    if (need) SendMessageA(hwnd, WM_PAINT, 0, 0);
    if (kids)
      for (HWND c : children_list(hwnd)) RedrawWindow(c, nullptr, nullptr, RDW_UPDATENOW | (flags & RDW_ALLCHILDREN));
  } else if (flags & RDW_ERASENOW) {
    bool nc, er;
    {
      std::lock_guard<std::recursive_mutex> lk(wm_mutex());
      nc = w->ncpaint;
      er = w->erase && w->update;
      w->ncpaint = false;
    }
    if (nc) SendMessageA(hwnd, WM_NCPAINT, 1, 0);
    if (er) {
      RECT u;
      GetUpdateRect(hwnd, &u, TRUE);
    }
  }
  return TRUE;
}

HDC GetDCEx(HWND hwnd, HRGN rgn, DWORD flags) {
  if (!hwnd) hwnd = desktop_hwnd();
  if (!IsWindow(hwnd)) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  const bool whole = (flags & DCX_WINDOW) != 0;
  if (rgn && (flags & DCX_INTERSECTRGN)) {
    // the region (screen coordinates) limits the DC to its bounding box, and what the
    // display recomposes at ReleaseDC with it
    RECT box{0, 0, 0, 0};
    if (GetRgnBox(rgn, &box) == NULLREGION || box.right <= box.left || box.bottom <= box.top) box = RECT{0, 0, 0, 0};
    POINT origin{0, 0};
    if (whole) {
      RECT wr;
      GetWindowRect(hwnd, &wr);
      origin = POINT{wr.left, wr.top};
    } else {
      ClientToScreen(hwnd, &origin);
    }
    if (!rect_empty(box)) box = RECT{box.left - origin.x, box.top - origin.y, box.right - origin.x, box.bottom - origin.y};
    return whole ? make_window_dc(hwnd, true, nullptr, &box) : make_window_dc(hwnd, false, &box);
  }
  return make_window_dc(hwnd, whole, nullptr);
}
HDC GetDC(HWND hwnd) { return GetDCEx(hwnd, nullptr, 0); }
HDC plat::user::window_dc_within(HWND hwnd, const RECT& area) { return make_window_dc(hwnd, true, nullptr, &area); }
HDC GetWindowDC(HWND hwnd) { return GetDCEx(hwnd, nullptr, DCX_WINDOW); }

int ReleaseDC(HWND, HDC dc) {
  {
    std::lock_guard<std::mutex> lk(dc_mutex());
    if (!dc_windows().count(dc)) return 0;
  }
  release_window_dc(dc);
  return 1;
}

HWND WindowFromDC(HDC dc) {
  std::lock_guard<std::mutex> lk(dc_mutex());
  auto it = dc_windows().find(dc);
  return it == dc_windows().end() ? nullptr : it->second.hwnd;
}

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, LPRECT rcupdate,
                   UINT flags) {
  auto w = get_window(hwnd);
  if (!w) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return ERROR;
  }
  RECT area, exposed{0, 0, 0, 0};
  std::vector<HWND> move;
  {
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    RECT box = client_box_locked(*w);
    area = scroll ? rect_and(*scroll, box) : box;
    if (clip) area = rect_and(area, *clip);
    DibPixels px;
    if (!rect_empty(area) && w->surf_bmp && gdi_bitmap_pixels(w->surf_bmp, &px)) {
      int ox = w->client.left - w->wnd.left, oy = w->client.top - w->wnd.top;
      int wdt = area.right - area.left, hgt = area.bottom - area.top;
      std::vector<uint32_t> copy((size_t)wdt * hgt);
      for (int y = 0; y < hgt; ++y) {
        int sy = oy + area.top + y;
        if (sy < 0 || sy >= px.height) continue;
        memcpy(&copy[(size_t)y * wdt], gdi_pixel_row(px, sy) + ox + area.left, (size_t)wdt * 4);
      }
      for (int y = 0; y < hgt; ++y) {
        int ty = y + dy;
        if (ty < 0 || ty >= hgt) continue;
        uint32_t* row = gdi_pixel_row(px, oy + area.top + ty) + ox + area.left;
        for (int x = 0; x < wdt; ++x) {
          int tx = x + dx;
          if (tx >= 0 && tx < wdt) row[tx] = copy[(size_t)y * wdt + x];
        }
      }
      RECT moved = offset_rect(area, ox, oy);
      note_surface_change_locked(*w, &moved);
    }
    // the strips the move uncovered
    if (dx > 0) exposed = rect_or(exposed, RECT{area.left, area.top, std::min(area.right, area.left + dx), area.bottom});
    if (dx < 0) exposed = rect_or(exposed, RECT{std::max(area.left, area.right + dx), area.top, area.right, area.bottom});
    if (dy > 0) exposed = rect_or(exposed, RECT{area.left, area.top, area.right, std::min(area.bottom, area.top + dy)});
    if (dy < 0) exposed = rect_or(exposed, RECT{area.left, std::max(area.top, area.bottom + dy), area.right, area.bottom});
    if (w->update) {
      w->update_rect.left += dx;
      w->update_rect.right += dx;
      w->update_rect.top += dy;
      w->update_rect.bottom += dy;
      w->update_rect = rect_or(rect_and(w->update_rect, box), RECT{});
    }
    if (flags & SW_SCROLLCHILDREN) move = w->children;
  }
  for (HWND c : move) {
    RECT r;
    GetWindowRect(c, &r);
    POINT p{r.left, r.top};
    ScreenToClient(hwnd, &p);
    if (scroll && !(p.x >= scroll->left && p.x < scroll->right && p.y >= scroll->top && p.y < scroll->bottom)) continue;
    SetWindowPos(c, nullptr, p.x + dx, p.y + dy, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  if (rcupdate) *rcupdate = exposed;
  if (update) SetRectRgn(update, exposed.left, exposed.top, exposed.right, exposed.bottom);
  if ((flags & SW_INVALIDATE) && !rect_empty(exposed)) invalidate_client(hwnd, &exposed, flags & SW_ERASE, false);
  return rect_empty(exposed) ? NULLREGION : SIMPLEREGION;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
  UINT flags = SW_INVALIDATE | SW_ERASE | (scroll ? 0 : SW_SCROLLCHILDREN);
  return ScrollWindowEx(hwnd, dx, dy, scroll, clip, nullptr, nullptr, flags) != ERROR;
}

int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw) {
  auto w = get_window(hwnd);
  if (!w) return 0;
  HRGN old;
  {
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    old = w->rgn;
    w->rgn = rgn;
  }
  if (old && old != rgn) DeleteObject(old);
  if (redraw) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE);
  return 1;
}

int GetWindowRgn(HWND hwnd, HRGN rgn) {
  auto w = get_window(hwnd);
  if (!w || !w->rgn || !rgn) return ERROR;
  return CombineRgn(rgn, w->rgn, nullptr, RGN_COPY);  // a copy of the region itself
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
  auto w = get_window(hwnd);
  if (!w || !(w->exstyle & WS_EX_LAYERED)) {
    SetLastErrorUser(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  w->layered_attr = true;
  w->color_key = key;
  w->alpha = (flags & LWA_ALPHA) ? alpha : 255;
  w->layered_flags = flags & (LWA_ALPHA | LWA_COLORKEY);
  return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags) {
  auto w = get_window(hwnd);
  if (!w || !w->layered_attr) return FALSE;
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  if (key) *key = w->color_key;
  if (alpha) *alpha = w->alpha;
  if (flags) *flags = w->layered_flags;
  return TRUE;
}

BOOL UpdateLayeredWindow(HWND hwnd, HDC, POINT* pos, SIZE* size, HDC src, POINT* srcpos, COLORREF key,
                         const void* pblend, DWORD flags) {
  auto w = get_window(hwnd);
  if (!w || !(w->exstyle & WS_EX_LAYERED)) {
    SetLastErrorUser(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (pos || size) {
    RECT r;
    GetWindowRect(hwnd, &r);
    int x = pos ? pos->x : r.left, y = pos ? pos->y : r.top;
    int cx = size ? size->cx : r.right - r.left, cy = size ? size->cy : r.bottom - r.top;
    SetWindowPos(hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  std::lock_guard<std::recursive_mutex> lk(wm_mutex());
  w->layered_flags = flags & (ULW_ALPHA | ULW_COLORKEY);
  w->color_key = key;
  if (pblend) w->alpha = ((const BLENDFUNCTION*)pblend)->SourceConstantAlpha;
  if (!src) return TRUE;
  HBITMAP sb = plat::gdi_dc_bitmap(src);
  DibPixels sp, dp;
  resize_surface_locked(*w);
  if (!sb || !w->surf_bmp || !gdi_bitmap_pixels(sb, &sp) || !gdi_bitmap_pixels(w->surf_bmp, &dp)) return TRUE;
  int sx = srcpos ? srcpos->x : 0, sy = srcpos ? srcpos->y : 0;
  for (int y = 0; y < dp.height; ++y) {
    if (sy + y < 0 || sy + y >= sp.height) continue;
    const uint32_t* s = gdi_pixel_row(sp, sy + y);
    uint32_t* d = gdi_pixel_row(dp, y);
    for (int x = 0; x < dp.width; ++x)
      if (sx + x >= 0 && sx + x < sp.width) d[x] = s[sx + x];
  }
  note_surface_change_locked(*w, nullptr);
  return TRUE;
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

BOOL FlashWindow(HWND hwnd, BOOL invert) {
  auto w = get_window(hwnd);
  if (!w) return FALSE;
  bool active = GetActiveWindow() == hwnd;
  SendMessageA(hwnd, WM_NCACTIVATE, invert ? !active : active, 0);
  return active;
}

BOOL FlashWindowEx(PFLASHWINFO info) {
  if (!info || info->cbSize != sizeof(FLASHWINFO)) {
    SetLastErrorUser(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto w = get_window(info->hwnd);
  if (!w) {
    SetLastErrorUser(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  bool was;
  {
    std::lock_guard<std::recursive_mutex> lk(wm_mutex());
    was = w->flashing;
    w->flashing = info->dwFlags != FLASHW_STOP;
    w->flash_count = (int)info->uCount;
  }
  if (driver()) driver()->flash(info->hwnd, info->dwFlags != FLASHW_STOP);
  return was;
}
