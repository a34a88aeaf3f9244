// DrawText/DrawTextEx: prefixes, tabs, line breaking, ellipses, alignment, DT_CALCRECT.
#include <algorithm>

#include "gdi_impl.h"
#include "text_impl.h"

namespace plat::gdi {

// Lays out text in a rectangle and draws it through a device context, or only measures it. The
// public entry points decode their string into TChar vectors and hand them to draw_text, which
// locks the DC and font state and builds a Layouter for measuring. layout_lines strips prefixes,
// splits and wraps the text and shortens wide lines, in that order, so underline indexes refer to
// stripped text. draw_text then either writes the measured size back to the rectangle or places
// each Line and passes it to draw_line. The ANSI Ex path can also copy the shortened text back
// into the caller's buffer.
static bool is_space(uint32_t cp) { return cp == ' ' || cp == '\t'; }
// Coarse test: every code point from this value up counts. Such characters allow a line break on
// either side without a space.
static bool is_cjk(uint32_t cp) { return cp >= 0x2E80; }

struct Line {
  std::vector<TChar> chars;
  // Relative to this line's own chars, not to the whole text; -1 means nothing is underlined.
  int underline = -1;  // index in chars of the prefixed character
  int width = 0;
};

// Measures text for layout and drawing alike, so both agree on tab stops and spacing. It holds a
// reference to the face and must not outlive it.
struct Layouter {
  FontFace& f;
  UINT fmt;
  // Pixels between tab stops. It is used as a divisor, so it must be at least 1; draw_text clamps
  // it.
  int tab_width;
  int extra;

  // Measures [from, to) as if it began x0 pixels into the line. Only tabs depend on x0, so a
  // caller measuring a middle piece must pass its real offset.
  int width_of(const std::vector<TChar>& c, size_t from, size_t to, int x0 = 0) const {
    int x = x0;
    for (size_t i = from; i < to; ++i) {
      if (c[i].cp == '\t' && (fmt & DT_EXPANDTABS)) {
        // Moves to the next stop strictly after x: with tab_width 64, x = 70 goes to 128, and so
        // does x = 64.
        x = (x / tab_width + 1) * tab_width;
      } else {
        x += f.char_width(c[i].cp) + extra;
      }
    }
    return x - x0;
  }
  int width_of(const std::vector<TChar>& c) const { return width_of(c, 0, c.size()); }

  // How many characters from `from` fit in `max` pixels.
  size_t fit(const std::vector<TChar>& c, size_t from, int max) const {
    int x = 0;
    size_t i = from;
    for (; i < c.size(); ++i) {
      // Measures one character at its current offset, because a tab's width depends on where it
      // starts.
      int nx = x + width_of(c, i, i + 1, x);
      if (nx > max) break;
      x = nx;
    }
    return i;
  }
};

// Removes '&' prefixes; returns the index of the underlined character or -1.
static int strip_prefix(std::vector<TChar>& c, UINT fmt) {
  if (fmt & DT_NOPREFIX) return -1;
  if (std::none_of(c.begin(), c.end(), [](const TChar& t) { return t.cp == '&'; })) return -1;
  std::vector<TChar> out;
  int ul = -1;
  for (size_t i = 0; i < c.size(); ++i) {
    if (c[i].cp == '&') {
      if (i + 1 < c.size() && c[i + 1].cp == '&') {
        out.push_back(c[i + 1]);
        ++i;
        continue;
      }
      // The next character will land at out.size(), so that is its index after stripping. A lone
      // '&' at the end is dropped and marks nothing.
      if (i + 1 < c.size()) ul = (int)out.size();
      continue;
    }
    out.push_back(c[i]);
  }
  c.swap(out);
  // With DT_HIDEPREFIX the '&' characters are still removed; only the underline is suppressed.
  return (fmt & DT_HIDEPREFIX) ? -1 : ul;
}

static void add_ellipsis(const Layouter& L, Line& ln, int max, UINT fmt) {
  if (ln.width <= max) return;
  std::vector<TChar> dots(3, TChar{'.', -1, 0});
  int dots_w = L.width_of(dots);
  std::vector<TChar>& c = ln.chars;
  if (fmt & DT_PATH_ELLIPSIS) {
    // keep the part after the last separator, shorten the front
    int sep = -1;
    for (int i = (int)c.size() - 1; i >= 0; --i)
      if (c[i].cp == '\\' || c[i].cp == '/') {
        sep = i;
        break;
      }
    // A separator at index 0 leaves no front part to shorten, so that case falls through to
    // cutting the end, as does a tail too wide to fit with the dots.
    if (sep > 0) {
      std::vector<TChar> tail(c.begin() + sep, c.end());
      int tail_w = L.width_of(tail);
      if (tail_w + dots_w <= max) {
        // With 10-pixel characters and max 140, "C:\dir\file.txt" has a 90-pixel tail and 30
        // pixels of dots. That leaves 20, so n is 2 and the result is "C:...\file.txt".
        size_t n = L.fit(c, 0, max - tail_w - dots_w);
        std::vector<TChar> out(c.begin(), c.begin() + std::min<size_t>(n, sep));
        out.insert(out.end(), dots.begin(), dots.end());
        out.insert(out.end(), tail.begin(), tail.end());
        c.swap(out);
        // Characters from the cut onward were removed or moved, so an underline index there no
        // longer names the same character.
        if (ln.underline >= (int)std::min<size_t>(n, sep)) ln.underline = -1;
        ln.width = L.width_of(c);
        return;
      }
    }
  }
  // When max has no room beyond the dots, n is 0 and the line becomes just the three dots, which
  // may still be wider than max.
  size_t n = max > dots_w ? L.fit(c, 0, max - dots_w) : 0;
  // With n = 7, "Open filename" backs up to k = 5, and the trim below removes the space, giving
  // "Open...". If no boundary is found, k reaches 0 and the cut stays at n.
  if ((fmt & DT_WORD_ELLIPSIS) && !(fmt & DT_END_ELLIPSIS)) {
    // prefer cutting at a word boundary
    size_t k = n;
    while (k > 0 && !is_space(c[k - 1].cp) && !is_cjk(c[k - 1].cp) && !(k < c.size() && is_cjk(c[k].cp))) --k;
    if (k > 0) n = k;
  }
  while (n > 0 && is_space(c[n - 1].cp)) --n;
  c.resize(n);
  c.insert(c.end(), dots.begin(), dots.end());
  if (ln.underline >= (int)n) ln.underline = -1;
  ln.width = L.width_of(c);
}

// Splits text into display lines.
static std::vector<Line> layout_lines(const Layouter& L, std::vector<TChar> chars, int max_width, UINT fmt) {
  int ul = strip_prefix(chars, fmt);
  std::vector<Line> lines;
  bool single = (fmt & DT_SINGLELINE) != 0;
  bool wrap = !single && (fmt & DT_WORDBREAK);
  // paragraphs
  std::vector<std::pair<size_t, size_t>> paras;
  if (single) {
    paras.push_back({0, chars.size()});
  } else {
    // CR, LF and CR LF each end one paragraph; the pair is consumed together so it does not
    // produce an extra empty line.
    size_t s = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
      if (chars[i].cp == '\r' || chars[i].cp == '\n') {
        paras.push_back({s, i});
        if (chars[i].cp == '\r' && i + 1 < chars.size() && chars[i + 1].cp == '\n') ++i;
        s = i + 1;
      }
    }
    paras.push_back({s, chars.size()});
  }
  for (auto [ps, pe] : paras) {
    // (one paragraph: the characters themselves)
    std::vector<TChar> p = paras.size() == 1 ? std::move(chars) : std::vector<TChar>(chars.begin() + ps, chars.begin() + pe);
    // ul indexes the whole stripped text; this rebases it to the paragraph, or gives -1 when it
    // lies elsewhere.
    int pul = (ul >= (int)ps && ul < (int)pe) ? ul - (int)ps : -1;
    size_t start = 0;
    // The body runs at least once, so an empty paragraph still yields a Line and takes up height.
    do {
      size_t end = p.size();
      // Wrapping example: 10-pixel characters, max_width 80, "one two three". fit gives n = 8, a
      // break is allowed there because p[7] is a space, the visible line is "one two", and the
      // next line starts at "three".
      if (wrap && L.width_of(p, start, p.size()) > max_width) {
        size_t n = L.fit(p, start, max_width);
        // last break opportunity at or before n
        size_t brk = 0;
        for (size_t k = n; k > start; --k) {
          bool can = k == p.size() || is_space(p[k].cp) || is_space(p[k - 1].cp) || is_cjk(p[k - 1].cp) ||
                     is_cjk(p[k].cp);
          if (can) {
            brk = k;
            break;
          }
        }
        if (brk > start) {
          end = brk;
        } else if (fmt & DT_EDITCONTROL) {
          // At least one character is taken even if none fits; otherwise start would not advance
          // and the loop would not end.
          end = std::max(n, start + 1);  // break inside the word
        } else {
          // the word does not fit: keep it whole
          end = start + 1;
          while (end < p.size() && !is_space(p[end].cp) && !is_cjk(p[end].cp) && !is_cjk(p[end - 1].cp)) ++end;
        }
      }
      Line ln;
      // end is where the text was split, while vis_end leaves out the blanks before it, so
      // trailing spaces do not affect width or alignment when wrapping.
      size_t vis_end = end;
      if (wrap)
        while (vis_end > start && is_space(p[vis_end - 1].cp)) --vis_end;
      if (pul >= (int)start && pul < (int)vis_end) ln.underline = pul - (int)start;
      if (start == 0 && vis_end == p.size()) {
        // the whole paragraph on one line
        ln.chars = std::move(p);
        ln.width = L.width_of(ln.chars);
        lines.push_back(std::move(ln));
        // p has just been moved from, so the loop must end here without evaluating its condition
        // on p.
        break;
      }
      ln.chars.assign(p.begin() + start, p.begin() + vis_end);
      ln.width = L.width_of(ln.chars);
      lines.push_back(std::move(ln));
      start = end;
      if (wrap)
        while (start < p.size() && is_space(p[start].cp)) ++start;
    } while (start < p.size());
  }
  if (fmt & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))
    for (auto& ln : lines) add_ellipsis(L, ln, max_width, fmt);
  return lines;
}

// Draws one line with tabs expanded, at device/logical position per draw_run's rules.
static void draw_line(DC& dc, const Target& t, FontFace& f, const Layouter& L, const Line& ln, int x, int y,
                      const RECT* clip_dev) {
  Matrix m = dc.xform();
  // For the simple case positions are converted to device units here; otherwise draw_run receives
  // logical coordinates.
  bool simple = m.translation_only() && f.escapement == 0 && dc.st.char_extra == 0;
  auto at = [&](double lx, double ly, double* dx, double* dy) {
    *dx = lx;
    *dy = ly;
    if (simple) m.apply(*dx, *dy);
  };
  size_t s = 0;
  int px = 0;
  // Runs one step past the last character so that the text after the final tab is drawn too.
  for (size_t i = 0; i <= ln.chars.size(); ++i) {
    if (i == ln.chars.size() || ((L.fmt & DT_EXPANDTABS) && ln.chars[i].cp == '\t')) {
      double dx, dy;
      at(x + px, y, &dx, &dy);
      draw_run(dc, t, f, ln.chars.data() + s, i - s, dx, dy, dc.st.text_color, nullptr, clip_dev);
      // px must include the run before the tab is measured, since the tab's width depends on its
      // offset from the line start.
      px += L.width_of(ln.chars, s, i, px);
      if (i < ln.chars.size()) px += L.width_of(ln.chars, i, i + 1, px);
      s = i + 1;
    }
  }
  if (ln.underline >= 0 && simple) {
    int ux = L.width_of(ln.chars, 0, ln.underline);
    int uw = f.char_width(ln.chars[ln.underline].cp);
    RECT r;
    rect_to_device(dc, RECT{x + ux, y + f.ascent + 1, x + ux + uw, y + f.ascent + 2}, &r);
    Brush b;
    b.color = dc.st.text_color;
    fill_device_rect(dc, clip_dev ? t.clipped_to(*clip_dev) : Target(t), r, b, R2_COPYPEN);
  }
}

int draw_text(HDC hdc, std::vector<TChar> chars, LPRECT rc, UINT fmt, LPDRAWTEXTPARAMS dtp, std::vector<TChar>* shown) {
  auto dcp = get_dc(hdc);
  if (!dcp || !rc) return 0;
  DC& dc = *dcp;
  // The DC lock is taken before the text lock. Code that needs both must keep this order, or two
  // threads could deadlock.
  std::lock_guard<std::recursive_mutex> lk(dc.m);
  std::lock_guard<std::mutex> tl(text_mutex());
  auto fp = dc_face(dc);
  FontFace& f = *fp;
  // A positive iTabLength overrides the DT_TABSTOP value, and a size of zero falls back to 8
  // characters.
  int tab_chars = 8;
  if (fmt & DT_TABSTOP) tab_chars = (fmt >> 8) & 0xFF;
  if (dtp && dtp->iTabLength > 0) tab_chars = dtp->iTabLength;
  if (tab_chars <= 0) tab_chars = 8;
  Layouter L{f, fmt, std::max(1, tab_chars * f.ave_width), dc.st.char_extra};
  int left_margin = dtp ? dtp->iLeftMargin : 0, right_margin = dtp ? dtp->iRightMargin : 0;
  RECT r = *rc;
  r.left += left_margin;
  r.right -= right_margin;
  // Margins can exceed the rectangle's width, so the available width is clamped to 0.
  int max_w = std::max<int>(0, r.right - r.left);
  int line_h = f.height + ((fmt & DT_EXTERNALLEADING) ? 0 : 0);
  std::vector<Line> lines = layout_lines(L, std::move(chars), max_w, fmt);
  if (shown && !lines.empty()) *shown = lines[0].chars;
  int total_h = line_h * (int)lines.size();
  int max_line = 0;
  for (auto& ln : lines) max_line = std::max(max_line, ln.width);
  if (dtp) dtp->uiLengthDrawn = 0;
  if (fmt & DT_CALCRECT) {
    rc->right = rc->left + max_line + left_margin + right_margin;
    rc->bottom = rc->top + total_h;
    return total_h;
  }
  bool single = (fmt & DT_SINGLELINE) != 0;
  int y = r.top;
  if (single) {
    // A 16-pixel line in a 30-pixel-high rectangle starts 7 pixels below the top.
    if (fmt & DT_VCENTER) y = r.top + ((r.bottom - r.top) - line_h) / 2;
    else if (fmt & DT_BOTTOM) y = r.bottom - line_h;
  }
  Target t;
  bool visible = make_target(dc, &t, true);
  RECT clip_dev;
  bool clip = !(fmt & DT_NOCLIP);
  // Clips to the caller's full rectangle, not to r, so text that overflows into the margins still
  // shows.
  if (clip) rect_to_device(dc, *rc, &clip_dev);
  int drawn_bottom = y;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& ln = lines[i];
    int ly = y + (int)i * line_h;
    // Leaves out a last line that would be only partly visible, but the first line is exempt.
    if ((fmt & DT_EDITCONTROL) && !single && i > 0 && ly + line_h > r.bottom) break;
    int lx = r.left;
    // A line wider than max_w gets a negative offset and overflows evenly on both sides.
    if (fmt & DT_CENTER) lx = r.left + (max_w - ln.width) / 2;
    else if (fmt & DT_RIGHT) lx = r.right - ln.width;
    if (visible && !(fmt & DT_PREFIXONLY)) {
      if (dc.st.bk_mode == OPAQUE) {
        RECT cell;
        rect_to_device(dc, RECT{lx, ly, lx + ln.width, ly + line_h}, &cell);
        Brush bk;
        bk.color = dc.st.bk_color;
        fill_device_rect(dc, clip ? t.clipped_to(clip_dev) : Target(t), cell, bk, R2_COPYPEN);
      }
      draw_line(dc, t, f, L, ln, lx, ly, clip ? &clip_dev : nullptr);
    }
    drawn_bottom = ly + line_h;
    if (dtp) dtp->uiLengthDrawn += (UINT)ln.chars.size();
  }
  // Here the result is the distance from the rectangle's top to the line's bottom, including the
  // offset from alignment: 7 + 16 = 23 in the centering example.
  if (single && (fmt & (DT_VCENTER | DT_BOTTOM))) return drawn_bottom - rc->top;
  return total_h;
}

}  // namespace plat::gdi

using namespace plat::gdi;

static void write_back(LPSTR s, int n, UINT fmt, const std::vector<TChar>& shown, const char* src) {
  // DT_MODIFYSTRING with an ellipsis: the shown text goes back into the buffer
  if (!(fmt & DT_MODIFYSTRING) || !(fmt & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) || !s) return;
  std::string out;
  for (auto& c : shown) {
    // Inserted dots carry offset -1 and have no source bytes. Other characters are copied as their
    // original bytes, so multi-byte ones stay whole.
    if (c.off < 0) out += '.';
    else out.append(src + c.off, c.len);
  }
  // The caller's buffer must have this room: n = 5 allows up to 9 bytes, with a terminator added
  // only if space remains.
  int cap = n < 0 ? (int)strlen(s) + 4 : n + 4;  // the documented four extra characters
  int c = std::min<int>((int)out.size(), cap);
  memcpy(s, out.data(), c);
  if (c < cap) s[c] = 0;
}

int WINAPI DrawTextA(HDC hdc, LPCSTR s, int n, LPRECT rc, UINT fmt) {
  // A null string is accepted only with a count of 0, which is handled as empty text.
  if (!s && n) return 0;
  return draw_text(hdc, decode_gbk(s, n), rc, fmt & ~DT_MODIFYSTRING, nullptr, nullptr);
}
int WINAPI DrawText(HDC hdc, LPCSTR s, int n, LPRECT rc, UINT fmt) { return DrawTextA(hdc, s, n, rc, fmt); }
int WINAPI DrawTextW(HDC hdc, LPCWSTR s, int n, LPRECT rc, UINT fmt) {
  if (!s && n) return 0;
  return draw_text(hdc, decode_utf16(s, n), rc, fmt & ~DT_MODIFYSTRING, nullptr, nullptr);
}
int WINAPI DrawTextExA(HDC hdc, LPSTR s, int n, LPRECT rc, UINT fmt, LPDRAWTEXTPARAMS dtp) {
  if (!s && n) return 0;
  if (dtp && dtp->cbSize != sizeof(DRAWTEXTPARAMS)) return 0;
  // Decodes from a private copy, so the offsets in shown refer to bytes that stay unchanged while
  // write_back overwrites s.
  std::string copy = s ? std::string(s, n < 0 ? strlen(s) : (size_t)n) : std::string();
  std::vector<TChar> shown;
  int r = draw_text(hdc, decode_gbk(copy.data(), (int)copy.size()), rc, fmt, dtp, &shown);
  write_back(s, n, fmt, shown, copy.data());
  return r;
}
int WINAPI DrawTextEx(HDC hdc, LPSTR s, int n, LPRECT rc, UINT fmt, LPDRAWTEXTPARAMS dtp) {
  return DrawTextExA(hdc, s, n, rc, fmt, dtp);
}
int WINAPI DrawTextExW(HDC hdc, LPWSTR s, int n, LPRECT rc, UINT fmt, LPDRAWTEXTPARAMS dtp) {
  if (!s && n) return 0;
  return draw_text(hdc, decode_utf16(s, n), rc, fmt & ~DT_MODIFYSTRING, dtp, nullptr);
}

BOOL WINAPI GrayStringA(HDC hdc, HBRUSH br, GRAYSTRINGPROC proc, LPARAM data, int n, int x, int y, int w, int h) {
  if (proc) return proc(hdc, data, n);
  // Without a callback, data is itself the pointer to the text, and n = 0 means it is
  // null-terminated.
  const char* s = (const char*)data;
  if (!s) return FALSE;
  COLORREF old = SetTextColor(hdc, RGB(128, 128, 128));
  BOOL ok = TextOutA(hdc, x, y, s, n ? n : (int)strlen(s));
  // The text colour is DC state that outlasts this call, so the caller's colour is put back.
  SetTextColor(hdc, old);
  (void)br;
  (void)w;
  (void)h;
  return ok;
}
