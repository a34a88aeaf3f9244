// Fonts and text: LOGFONT to pango faces via fontconfig, metrics, extents and drawing.
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <optional>
#include <unordered_map>

#include "gdi_impl.h"
#include "text_impl.h"

namespace plat::gdi {

// Serialises the shared pango context, the face cache and the per-face caches, none of which has a
// lock of its own. It is a plain mutex, so a thread that already holds it must not take it again.
// The entry points below take it after the DC's lock.
std::mutex& text_mutex() {
  static std::mutex m;
  return m;
}

// ---------------------------------------------------------------- face mapping
struct FaceMap {
  const char* windows;  // GBK / ASCII names, compared case-insensitively
  const char* families;
};
// Installed families: WenQuanYi Micro Hei (CJK) and DejaVu.
static const FaceMap kFaces[] = {
    {"宋体", "WenQuanYi Micro Hei"},
    {"SimSun", "WenQuanYi Micro Hei"},
    {"新宋体", "WenQuanYi Micro Hei Mono"},
    {"NSimSun", "WenQuanYi Micro Hei Mono"},
    {"黑体", "WenQuanYi Micro Hei"},
    {"SimHei", "WenQuanYi Micro Hei"},
    {"微软雅黑", "WenQuanYi Micro Hei"},
    {"Microsoft YaHei", "WenQuanYi Micro Hei"},
    {"Microsoft YaHei UI", "WenQuanYi Micro Hei"},
    {"楷体", "WenQuanYi Micro Hei"},
    {"楷体_GB2312", "WenQuanYi Micro Hei"},
    {"仿宋", "WenQuanYi Micro Hei"},
    {"System", "WenQuanYi Micro Hei"},
    {"MS Shell Dlg", "WenQuanYi Micro Hei"},  // SimSun on Chinese systems
    {"MS Shell Dlg 2", "DejaVu Sans,WenQuanYi Micro Hei"},
    {"MS Sans Serif", "DejaVu Sans,WenQuanYi Micro Hei"},
    {"Tahoma", "DejaVu Sans,WenQuanYi Micro Hei"},
    {"Arial", "DejaVu Sans,WenQuanYi Micro Hei"},
    {"Verdana", "DejaVu Sans,WenQuanYi Micro Hei"},
    {"Segoe UI", "DejaVu Sans,WenQuanYi Micro Hei"},
    {"Times New Roman", "DejaVu Serif,WenQuanYi Micro Hei"},
    {"Courier New", "DejaVu Sans Mono,WenQuanYi Micro Hei Mono"},
    {"Courier", "DejaVu Sans Mono,WenQuanYi Micro Hei Mono"},
    {"Consolas", "DejaVu Sans Mono,WenQuanYi Micro Hei Mono"},
    {"Fixedsys", "DejaVu Sans Mono,WenQuanYi Micro Hei Mono"},
    {"Lucida Console", "DejaVu Sans Mono,WenQuanYi Micro Hei Mono"},
};

// Picks the family list for a requested face name. The name is trimmed first, so "@simsun "
// becomes "simsun" and matches the SimSun row. A name outside the table, or a null one, is decided
// by the pitch and family bits alone, so the result is never empty.
std::string map_face(const char* gbk_face, int pitch_family) {
  std::string f = gbk_face ? gbk_face : "";
  while (!f.empty() && f.back() == ' ') f.pop_back();
  if (!f.empty() && f[0] == '@') f.erase(0, 1);  // vertical variants
  for (auto& m : kFaces)
    if (strcasecmp(f.c_str(), m.windows) == 0) return m.families;
  // The low two bits hold the pitch and the high nibble the family. Either one is enough: 0x31 &
  // 0xF0 gives 0x30, which is FF_MODERN.
  if ((pitch_family & 3) == FIXED_PITCH || (pitch_family & 0xF0) == FF_MODERN)
    return "DejaVu Sans Mono,WenQuanYi Micro Hei Mono";
  return "WenQuanYi Micro Hei";
}

// ---------------------------------------------------------------- pango context
static PangoContext* context() {
  static PangoContext* ctx = [] {
    PangoFontMap* fm = pango_cairo_font_map_new();
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fm), 96.0);
    PangoContext* c = pango_font_map_create_context(fm);
    // fixed rendering options: the same metrics on every machine and run
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_subpixel_order(fo, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    pango_cairo_context_set_font_options(c, fo);
    cairo_font_options_destroy(fo);
    pango_context_set_language(c, pango_language_from_string("zh-cn"));
    // Whole-pixel glyph positions are what lets compose_ascii_line rebuild a line by adding up
    // masks of single characters.
    pango_context_set_round_glyph_positions(c, TRUE);
    return c;
  }();
  return ctx;
}

// ---------------------------------------------------------------- faces
static std::string face_key(const LOGFONTA& lf) {
  char buf[96];
  snprintf(buf, sizeof buf, "%d|%d|%d|%d|%d|%d|%d|%d|", (int)lf.lfHeight, (int)lf.lfWeight, lf.lfItalic, lf.lfUnderline,
           lf.lfStrikeOut, lf.lfPitchAndFamily, (int)lf.lfEscapement, (int)lf.lfWidth);
  std::string k = buf;
  // The bounded length keeps a name that fills the whole array from being read past its end.
  k.append(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
  return k;
}

// Builds a description that the caller must free. The size is absolute, in pixels times
// PANGO_SCALE, so the font map's resolution does not scale it again. A weight of 0 means "don't
// care" and becomes 400; others are held within 100 to 1000.
static PangoFontDescription* make_desc(const std::string& families, double em, int weight, bool italic) {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, families.c_str());
  pango_font_description_set_absolute_size(d, em * PANGO_SCALE);
  pango_font_description_set_weight(d, (PangoWeight)std::clamp(weight ? weight : 400, 100, 1000));
  pango_font_description_set_style(d, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return d;
}

// Reads ascent, descent and average width in pixels, converted from pango units of 1/1024 pixel.
// The values stay fractional, so the caller chooses where to round.
static void font_metrics(PangoFontDescription* d, double* asc, double* desc, double* avg) {
  PangoFontMetrics* m = pango_context_get_metrics(context(), d, pango_language_from_string("zh-cn"));
  *asc = pango_font_metrics_get_ascent(m) / (double)PANGO_SCALE;
  *desc = pango_font_metrics_get_descent(m) / (double)PANGO_SCALE;
  *avg = pango_font_metrics_get_approximate_char_width(m) / (double)PANGO_SCALE;
  pango_font_metrics_unref(m);
}

// The face owns one reference to every cached layout as well as the scratch layout, description
// and attributes. The scratch layout is made on demand and may still be null here.
FontFace::~FontFace() {
  for (auto& e : layouts) g_object_unref(e.second.layout);
  if (scratch) g_object_unref(scratch);
  if (desc) pango_font_description_free(desc);
  if (attrs) pango_attr_list_unref(attrs);
}

// Turns a LOGFONT into a measured face. The order matters: desc, attrs and xscale must be set
// before the first char_width call, because that call uses all three and caches its result for
// good.
static std::shared_ptr<FontFace> build_face(const LOGFONTA& lf) {
  auto f = std::make_shared<FontFace>();
  std::string fam = map_face(lf.lfFaceName, lf.lfPitchAndFamily);
  double em;
  // A negative height gives the em size directly: -12 means an em of 12 pixels.
  if (lf.lfHeight < 0) {
    em = -lf.lfHeight;
  } else {
    // A positive height is the full cell, ascent plus descent, so the em has to be solved for. A
    // 1000 pixel reference font is measured and scaled down: if its cell came to 1250, a requested
    // cell of 20 would give an em of 20 * 1000 / 1250 = 16. Height 0 stands for a cell of 16.
    int cell = lf.lfHeight ? lf.lfHeight : 16;
    PangoFontDescription* ref = make_desc(fam, 1000, lf.lfWeight, lf.lfItalic);
    double a, d, avg;
    font_metrics(ref, &a, &d, &avg);
    pango_font_description_free(ref);
    em = a + d > 0 ? cell * 1000.0 / (a + d) : cell;
  }
  em = std::max(1.0, em);
  f->em = em;
  f->desc = make_desc(fam, em, lf.lfWeight, lf.lfItalic);
  double a, d, avg;
  font_metrics(f->desc, &a, &d, &avg);
  f->ascent = (int)std::lround(a);
  f->descent = (int)std::lround(d);
  // The height is the sum of the rounded parts, not a rounded sum, so ascent + descent == height
  // holds exactly for callers that align by it.
  f->height = f->ascent + f->descent;
  f->internal_leading = std::max(0, f->height - (int)std::lround(em));
  f->weight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
  f->italic = lf.lfItalic;
  f->underline = lf.lfUnderline;
  f->strike = lf.lfStrikeOut;
  f->escapement = lf.lfEscapement;
  f->pitch = lf.lfPitchAndFamily;
  f->attrs = pango_attr_list_new();
  // Kerning and ligatures are off so that a string is as wide as the sum of its characters, which
  // text_width and compose_ascii_line both depend on.
  pango_attr_list_insert(f->attrs, pango_attr_font_features_new("kern 0, liga 0, clig 0"));
  if (f->underline) pango_attr_list_insert(f->attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  if (f->strike) pango_attr_list_insert(f->attrs, pango_attr_strikethrough_new(TRUE));
  // A nonzero lfWidth asks for an average character width, which is met by stretching
  // horizontally: lfWidth 12 on a face averaging 8 gives 1.5. The clamp keeps the scale away from
  // zero and from extreme values.
  if (lf.lfWidth != 0 && avg > 0) f->xscale = std::clamp(std::abs(lf.lfWidth) / avg, 0.05, 20.0);
  f->ave_width = std::max(1, f->char_width('x'));
  // U+4E2D stands in for the full-width CJK characters, which are normally the widest in the font.
  f->max_width = std::max({f->char_width(0x4E2D), f->char_width('W'), f->ave_width});
  return f;
}

// Returns the shared face for a LOGFONT, building it on a miss. The cache is a plain static map,
// so the text lock must be held.
std::shared_ptr<FontFace> face_for(const LOGFONTA& lf) {
  static std::unordered_map<std::string, std::shared_ptr<FontFace>> cache;
  std::string k = face_key(lf);
  auto it = cache.find(k);
  if (it != cache.end()) return it->second;
  auto f = build_face(lf);
  // Emptying the cache drops only its own references. Fonts that already hold a face keep it alive
  // through their shared pointer.
  if (cache.size() > 256) cache.clear();
  cache[k] = f;
  return f;
}

// The face of the DC's selected font, or of the stock system font when none is selected. It is
// stored in the font object after the first lookup, so later calls skip building the key.
std::shared_ptr<FontFace> dc_face(DC& dc) {
  auto font = dc.st.font ? dc.st.font : get_font(stock(SYSTEM_FONT));
  if (!font->face) font->face = face_for(font->lf);
  return font->face;
}

// A cached layout for one line of text.
PangoLayout* FontFace::layout(const std::string& utf8) {
  auto it = layouts.find(utf8);
  if (it != layouts.end()) {
    lru.splice(lru.begin(), lru, it->second.pos);
    return it->second.layout;
  }
  PangoLayout* l = pango_layout_new(context());
  pango_layout_set_font_description(l, desc);
  pango_layout_set_attributes(l, attrs);
  pango_layout_set_text(l, utf8.data(), (int)utf8.size());
  pango_layout_set_single_paragraph_mode(l, TRUE);
  lru.push_front(utf8);
  layouts[utf8] = {l, lru.begin()};
  if (layouts.size() > 1024) {
    // The new entry is at the front, so the one evicted here is always an older one. "old" refers
    // to the string inside the list node, which is why pop_back has to come last. The mask for the
    // same text goes with it, so the two caches shrink together.
    auto& old = lru.back();
    auto oit = layouts.find(old);
    g_object_unref(oit->second.layout);
    masks.erase(old);
    layouts.erase(oit);
    lru.pop_back();
  }
  return l;
}

// One reusable layout for text that is not worth caching. Each call overwrites the text of the
// last one, so finish with the result before calling again, and do not unref it.
PangoLayout* FontFace::scratch_layout(const std::string& utf8) {
  if (!scratch) {
    scratch = pango_layout_new(context());
    pango_layout_set_font_description(scratch, desc);
    pango_layout_set_attributes(scratch, attrs);
    pango_layout_set_single_paragraph_mode(scratch, TRUE);
  }
  pango_layout_set_text(scratch, utf8.data(), (int)utf8.size());
  return scratch;
}

// Appends one code point as one to four UTF-8 bytes: U+4E2D takes the three-byte branch and
// becomes E4 B8 AD.
static void append_utf8(std::string& s, uint32_t cp) {
  if (cp < 0x80) {
    s += (char)cp;
  } else if (cp < 0x800) {
    s += (char)(0xC0 | (cp >> 6));
    s += (char)(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += (char)(0xE0 | (cp >> 12));
    s += (char)(0x80 | ((cp >> 6) & 0x3F));
    s += (char)(0x80 | (cp & 0x3F));
  } else {
    s += (char)(0xF0 | (cp >> 18));
    s += (char)(0x80 | ((cp >> 12) & 0x3F));
    s += (char)(0x80 | ((cp >> 6) & 0x3F));
    s += (char)(0x80 | (cp & 0x3F));
  }
}

// The advance of one character in whole pixels, stretching included. Each code point is measured
// once: a negative entry in ascii means not measured yet, and everything from 128 up goes to the
// widths map. Control characters below 0x20 have no width.
int FontFace::char_width(uint32_t cp) {
  if (cp < 128 && ascii[cp] >= 0) return ascii[cp];
  auto it = widths.find(cp);
  if (it != widths.end()) return it->second;
  int w = 0;
  if (cp == '\t' || cp == '\r' || cp == '\n' || cp < 0x20) {
    w = 0;
  } else {
    std::string s;
    append_utf8(s, cp);
    // A throwaway layout is used so that measuring many characters does not push whole lines out
    // of the layout cache.
    PangoLayout* l = pango_layout_new(context());
    pango_layout_set_font_description(l, desc);
    pango_layout_set_attributes(l, attrs);
    pango_layout_set_text(l, s.data(), (int)s.size());
    int pw, ph;
    pango_layout_get_size(l, &pw, &ph);
    g_object_unref(l);
    // The stretch is applied before rounding: 12288 pango units at xscale 1.5 give 18432 / 1024 =
    // 18 pixels.
    w = (int)std::lround(pw * xscale / (double)PANGO_SCALE);
  }
  if (cp < 128) ascii[cp] = w;
  else widths[cp] = w;
  return w;
}

// ---------------------------------------------------------------- strings
// The code point of a GBK pair, read from a table that fills as pairs are first seen. Text
// from several threads decodes before taking the text lock: each slot is one atomic word
// (0: not looked up yet), so concurrent fills of a slot write the same value.
static uint32_t gbk_char(const unsigned char* p, int n) {
  if (n == 1) return p[0] < 0x80 ? p[0] : 0xFFFD;
  static std::atomic<uint32_t> table[0x7E * 0xBF];  // leads 0x81..0xFE, trails 0x40..0xFE
  // The caller must have checked both bytes, since nothing here guards the index. The pair D6 D0
  // lands at 0x55 * 0xBF + 0x90 = 16379 of 24066 slots.
  std::atomic<uint32_t>& slot = table[(p[0] - 0x81) * 0xBF + (p[1] - 0x40)];
  uint32_t cp = slot.load(std::memory_order_relaxed);
  if (cp) return cp;
  std::u16string u = plat::gbk_to_utf16(std::string_view((const char*)p, 2));
  // A pair that does not convert to exactly one nonzero unit is stored as U+FFFD. That is nonzero,
  // so the failure is remembered and not looked up again.
  cp = u.size() == 1 && u[0] ? u[0] : 0xFFFD;
  // Relaxed order is enough because the slot's value is complete in itself and no other data is
  // published through it.
  slot.store(cp, std::memory_order_relaxed);
  return cp;
}

// Splits GBK bytes into characters that remember their byte offset and length, which the extent
// and dx code needs to answer in bytes. The bytes 41 D6 D0 give {0x41, 0, 1} and {0x4E2D, 1, 2}. A
// negative n means up to the terminator, and a null string gives an empty result.
std::vector<TChar> decode_gbk(const char* s, int n) {
  std::vector<TChar> out;
  if (!s) return out;
  if (n < 0) n = (int)strlen(s);
  out.reserve(n);
  const unsigned char* p = (const unsigned char*)s;
  for (int i = 0; i < n;) {
    // The trail test keeps the table index in gbk_char within range. A lead byte at the end of the
    // text or before an invalid trail becomes a one-byte U+FFFD, and decoding resumes at the very
    // next byte.
    if (plat::is_gbk_lead(p[i]) && i + 1 < n && p[i + 1] >= 0x40 && p[i + 1] != 0x7F && p[i + 1] != 0xFF) {
      out.push_back({gbk_char(p + i, 2), i, 2});
      i += 2;
    } else {
      out.push_back({p[i] < 0x80 ? (uint32_t)p[i] : 0xFFFD, i, 1});
      i += 1;
    }
  }
  return out;
}

// The UTF-16 counterpart of decode_gbk, with offsets and lengths in 16-bit units. A negative n
// again means up to the terminator.
std::vector<TChar> decode_utf16(const WCHAR* s, int n) {
  std::vector<TChar> out;
  if (!s) return out;
  if (n < 0) {
    n = 0;
    while (s[n]) ++n;
  }
  for (int i = 0; i < n; ++i) {
    uint32_t cp = s[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      // A surrogate pair becomes one character of length 2: D83D DE00 gives 0x10000 + 0xF400 +
      // 0x200 = 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      out.push_back({cp, i, 2});
      ++i;
    } else {
      out.push_back({cp, i, 1});
    }
  }
  return out;
}

std::string to_utf8(const TChar* c, size_t n) {
  std::string s;
  s.reserve(n * 3);
  for (size_t i = 0; i < n; ++i) {
    uint32_t cp = c[i].cp;
    // Tabs and line breaks are turned into spaces so that the text handed to pango stays a single
    // plain line.
    if (cp == '\t' || cp == '\r' || cp == '\n') cp = ' ';
    append_utf8(s, cp);
  }
  return s;
}

// Adds up the rounded advances of the characters. The extra spacing follows each character
// including the last, so three characters of 8 with an extra of 2 come to 30.
int text_width(FontFace& f, const TChar* c, size_t n, int extra) {
  int w = 0;
  for (size_t i = 0; i < n; ++i) w += f.char_width(c[i].cp) + extra;
  return w;
}

// ---------------------------------------------------------------- drawing one run
// Shows the characters from (x, y) in the current user space, as one run or (with
// advances or character spacing) one character at a time, rotated by the escapement.
static void show_runs(cairo_t* cr, DC& dc, FontFace& f, const TChar* c, size_t n, double x, double y, const int* dx) {
  cairo_translate(cr, x, y);
  // The escapement counts tenths of a degree counterclockwise, while cairo's positive angles turn
  // clockwise with y pointing down, hence the minus sign. 900 becomes a quarter turn upwards.
  if (f.escapement) cairo_rotate(cr, -f.escapement * M_PI / 1800.0);
  double pos = 0;
  for (size_t i = 0; i < n;) {
    size_t j = (dx || dc.st.char_extra) ? i + 1 : n;
    std::string u = to_utf8(c + i, j - i);
    PangoLayout* l = f.layout(u);
    int base = pango_layout_get_baseline(l) / PANGO_SCALE;
    cairo_save(cr);
    cairo_translate(cr, pos, 0);
    // The stretch sits inside the save and restore pair because pos already counts stretched
    // pixels; left in force, it would scale the next offset a second time.
    if (f.xscale != 1) cairo_scale(cr, f.xscale, 1);
    // A layout that falls back to another font can have a different baseline from the face.
    // Shifting by the difference keeps all runs on one line: an ascent of 15 and a layout baseline
    // of 17 draw at y = -2.
    cairo_move_to(cr, 0, f.ascent - base);
    pango_cairo_show_layout(cr, l);
    cairo_restore(cr);
    pos += dx ? dx[i] : text_width(f, c + i, j - i, dc.st.char_extra);
    i = j;
  }
}

// The layout's coverage in a mask of the cell's box (width w) widened by pad on every side.
static void render_layout_mask(FontFace& f, PangoLayout* l, int w, int pad, Mask& out) {
  // The mask's coordinates have the cell's top left corner at 0,0. With w 30, height 16 and pad 6
  // the box starts at (-6, -6) and measures 42 by 28.
  out.alloc(-pad, -pad, w + 2 * pad, f.height + 2 * pad);
  MaskCanvas cv(out, true);
  int base = pango_layout_get_baseline(l) / PANGO_SCALE;
  if (f.xscale != 1) cairo_scale(cv.cr, f.xscale, 1);
  cairo_move_to(cv.cr, 0, f.ascent - base);
  pango_cairo_show_layout(cv.cr, l);
}

void render_line_mask(FontFace& f, const std::string& utf8, int w, int pad, Mask& out) {
  render_layout_mask(f, f.layout(utf8), w, pad, out);
  out.crop();  // what has no coverage is never painted
}

// The cached ink of one printable character; cp must lie within 0x20 to 0x7E, as it indexes the
// array directly. An empty slot means not tried yet. A slot with ok false means the glyph was
// tried and rejected, so it is not rendered again and the caller gets null.
const Mask* FontFace::ascii_glyph(uint32_t cp) {
  std::optional<Glyph>& slot = glyphs[cp - 0x20];
  if (!slot) {
    Glyph g;
    const int pad = (int)std::ceil(em) + 4;  // beyond any overhang of one character
    render_layout_mask(*this, scratch_layout(std::string(1, (char)cp)), char_width(cp), pad, g.ink);
    const Mask& m = g.ink;
    g.ok = true;
    // Ink on the outermost rows or columns may have been cut off by the box, so such a glyph is
    // refused. The test has to run before the crop, which trims the blank border it looks for.
    for (int y = 0; y < m.h && g.ok; ++y) g.ok = !m.a[(size_t)y * m.stride] && !m.a[(size_t)y * m.stride + m.w - 1];
    for (int x = 0; x < m.w && g.ok; ++x) g.ok = !m.a[(size_t)x] && !m.a[(size_t)(m.h - 1) * m.stride + x];
    g.ink.crop();
    slot = std::move(g);
  }
  return slot->ok ? &slot->ink : nullptr;
}

// Cairo adds up (saturating) the coverage of a line's glyphs at whole-pixel pen positions; for
// printable ASCII the pen advances by each character's own width (no kerning, no ligatures, one
// font), so the sum of the characters' own masks is the line's. Bold or slanted faces (which
// may be synthesized, with ink boxes that differ between a glyph and a line), underlines,
// stretching and other characters go through pango.
bool compose_ascii_line(FontFace& f, const TChar* c, size_t n, int w, int pad, Mask& out) {
  if (f.weight != FW_NORMAL || f.italic || f.underline || f.strike || f.xscale != 1 || f.escapement) return false;
  // the line's box, and within it the union of the glyphs' ink: only that is filled
  const RECT line{-pad, -pad, w + pad, f.height + pad};
  RECT ink{0, 0, 0, 0};
  int pen = 0;
  for (size_t i = 0; i < n; ++i) {
    const Mask* g = c[i].cp < 0x20 || c[i].cp > 0x7E ? nullptr : f.ascii_glyph(c[i].cp);
    if (!g) return false;
    // The glyph's box at the current pen position, cut to the line's box. With the pen at 7, a
    // glyph with x0 -1 and width 8 spans columns 6 to 14. Characters without ink, such as a space,
    // give an empty box and only move the pen.
    const RECT box{std::max<LONG>(pen + g->x0, line.left), std::max<LONG>(g->y0, line.top),
                   std::min<LONG>(pen + g->x0 + g->w, line.right), std::min<LONG>(g->y0 + g->h, line.bottom)};
    if (box.left < box.right && box.top < box.bottom) {
      if (ink.left >= ink.right) {
        ink = box;
      } else {
        ink = RECT{std::min(ink.left, box.left), std::min(ink.top, box.top), std::max(ink.right, box.right),
                   std::max(ink.bottom, box.bottom)};
      }
    }
    pen += f.char_width(c[i].cp);
  }
  if (ink.left >= ink.right) {
    out.alloc(line.left, line.top, 0, 0);  // as a crop of nothing leaves it
    return true;
  }
  out.alloc(ink.left, ink.top, ink.right - ink.left, ink.bottom - ink.top);
  pen = 0;
  for (size_t i = 0; i < n; ++i) {
    // No null check is needed: the first pass has already filled the slot of each of these
    // characters and found it usable.
    const Mask& g = *f.ascii_glyph(c[i].cp);
    const int gx = pen + g.x0 - out.x0;  // the glyph's left column in the line's mask
    // The range of glyph columns that fall inside the mask. With gx = -2 the loop starts at k = 2,
    // so the first write goes to column 0 even though dst itself is offset to the left of the row.
    const int from = std::max(0, -gx), to = std::min(g.w, out.w - gx);
    for (int y = 0; y < g.h && from < to; ++y) {
      const int ly = g.y0 + y - out.y0;
      if (ly < 0 || ly >= out.h) continue;
      const uint8_t* src = &g.a[(size_t)y * g.stride];
      uint8_t* dst = &out.a[(size_t)ly * out.stride + gx];
      for (int k = from; k < to; ++k) {
        // Summed in a wider type so that overlapping ink saturates: 200 + 100 is stored as 255 and
        // does not wrap to 44.
        const unsigned sum = dst[k] + src[k];
        dst[k] = (uint8_t)(sum > 255 ? 255 : sum);
      }
    }
    pen += f.char_width(c[i].cp);
  }
  // Cutting glyphs to the line's box can leave blank rows or columns at the rim of the union.
  out.crop();
  return true;
}

// Draws the characters with their left edge at device x and the cell top at device y.
// dx: optional advance per character (device pixels).
void draw_run(DC& dc, const Target& t, FontFace& f, const TChar* c, size_t n, double x, double y, COLORREF color,
              const int* dx, const RECT* clip_dev) {
  if (!n) return;
  // Declared at function level because tc below is a reference to it and is used until the end.
  std::optional<Target> clipped;
  if (clip_dev) {
    clipped.emplace(t.clipped_to(*clip_dev));
    if (clipped->clip->empty()) return;
  }
  const Target& tc = clip_dev ? *clipped : t;
  Matrix m = dc.xform();
  bool simple = m.translation_only() && f.escapement == 0 && !dx && dc.st.char_extra == 0;
  if (tc.vec) {
    // printer pages: the glyphs go to the page as text
    VecScope v(tc);
    vec_set_color(v.cr, color);
    if (simple && f.xscale == 1) {
      // one run at a device position: no state to change
      std::string u = to_utf8(c, n);
      PangoLayout* l = f.scratch_layout(u);
      cairo_move_to(v.cr, x, y + f.ascent - pango_layout_get_baseline(l) / PANGO_SCALE);
      pango_cairo_show_layout(v.cr, l);
      return;
    }
    cairo_save(v.cr);
    // A simple run gets here only for its stretch. Its x and y are device pixels already, so
    // applying the DC's transform would move it twice.
    if (!simple) {
      cairo_matrix_t cm;
      cairo_matrix_init(&cm, m.m11, m.m12, m.m21, m.m22, m.dx, m.dy);
      cairo_transform(v.cr, &cm);
    }
    show_runs(v.cr, dc, f, c, n, x, y, dx);
    cairo_restore(v.cr);
    return;
  }
  if (simple) {
    int ix = (int)std::lround(x), iy = (int)std::lround(y);
    int w = text_width(f, c, n, 0);
    // Room for ink that overhangs the cell, growing with the font: an em of 12 gives 4 + 2 = 6
    // pixels on each side.
    int pad = (int)std::ceil(f.em / 3) + 2;
    // a mask relative to the cell's top-left corner: added up from glyphs each time, or shaped
    // once and kept (lines added up stay out of the cache, so changing numbers do not churn it)
    Mask added;
    if (compose_ascii_line(f, c, n, w, pad, added)) {
      paint_mask_at(tc, added, ix, iy, color, R2_COPYPEN);
      return;
    }
    std::string u = to_utf8(c, n);
    // Masks hold coverage only, with neither colour nor position, so one entry serves the same
    // text wherever and in whatever colour it is drawn.
    auto it = f.masks.find(u);
    if (it == f.masks.end()) {
      Mask mk;
      render_line_mask(f, u, w, pad, mk);
      f.layout(u);  // keep in the LRU
      // The clear comes before the insert, so the iterator used for painting below stays valid.
      if (f.masks.size() > 2048) f.masks.clear();
      it = f.masks.emplace(u, std::move(mk)).first;
    }
    paint_mask_at(tc, it->second, ix, iy, color, R2_COPYPEN);
    return;
  }
  // general case: draw through the full transform, one glyph run at a time
  RECT bb;
  {
    double w = dx ? 0 : text_width(f, c, n, dc.st.char_extra);
    // Absolute values are summed because negative advances also move ink away from the origin, and
    // a plain sum could cancel out to a box that is too small.
    if (dx)
      for (size_t i = 0; i < n; ++i) w += std::abs(dx[i]);
    // The farthest the line reaches from its origin, taken as the cell's diagonal plus one em, so
    // that it does not depend on the angle. A width of 100, height of 20 and em of 16 give about
    // 118.
    double r = std::hypot(w, (double)f.height) + f.em;
    double px = x, py = y;
    // x, y are logical here
    m.apply(px, py);
    bb = RECT{(LONG)(px - r - 2), (LONG)(py - r - 2), (LONG)(px + r + 2), (LONG)(py + r + 2)};
  }
  Mask mk;
  if (!clip_mask_rect(tc, bb, &mk)) return;
  {
    MaskCanvas cv(mk, true);
    cairo_matrix_t cm;
    // cairo_set_matrix replaces the whole transform of the canvas, so the offset to the mask's own
    // origin has to be included here.
    cairo_matrix_init(&cm, m.m11, m.m12, m.m21, m.m22, m.dx - mk.x0, m.dy - mk.y0);
    cairo_set_matrix(cv.cr, &cm);
    show_runs(cv.cr, dc, f, c, n, x, y, dx);
  }
  paint_mask(tc, mk, color, R2_COPYPEN);
}

}  // namespace plat::gdi

using namespace plat::gdi;

// Passes no pitch or family hint, so a name outside the table gets the default proportional
// family.
std::string plat::gdi_map_face(const char* gbk_face) { return map_face(gbk_face, 0); }

// Keeps only a copy of the LOGFONT. No face is built until a DC first measures or draws with the
// font, so creating fonts that are never used costs little.
HFONT WINAPI CreateFontIndirectA(const LOGFONTA* lf) {
  if (!lf) return nullptr;
  auto f = std::make_shared<Font>();
  f->lf = *lf;
  // GetTextFaceA and map_face read the name as a C string, so it must end within the array.
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return (HFONT)add_object(f);
}
HFONT WINAPI CreateFontIndirect(const LOGFONTA* lf) { return CreateFontIndirectA(lf); }
HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lf) {
  if (!lf) return nullptr;
  LOGFONTA a{};
  // The A and W structures are identical up to the face name, so that prefix is copied as it is
  // and only the name is converted.
  memcpy(&a, lf, offsetof(LOGFONTA, lfFaceName));
  std::u16string face;
  for (int i = 0; i < LF_FACESIZE && lf->lfFaceName[i]; ++i) face += lf->lfFaceName[i];
  std::string g = plat::utf16_to_gbk(face);
  // At most 31 bytes are copied into the zeroed structure, so the terminator is kept. That leaves
  // room for 15 double-byte characters.
  strncpy(a.lfFaceName, g.c_str(), LF_FACESIZE - 1);
  return CreateFontIndirectA(&a);
}
HFONT WINAPI CreateFontA(int height, int width, int esc, int orient, int weight, DWORD italic, DWORD underline,
                         DWORD strike, DWORD charset, DWORD outp, DWORD clipp, DWORD quality, DWORD pitch, LPCSTR face) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = esc;
  lf.lfOrientation = orient;
  lf.lfWeight = weight;
  lf.lfItalic = (BYTE)italic;
  lf.lfUnderline = (BYTE)underline;
  lf.lfStrikeOut = (BYTE)strike;
  lf.lfCharSet = (BYTE)charset;
  lf.lfOutPrecision = (BYTE)outp;
  lf.lfClipPrecision = (BYTE)clipp;
  lf.lfQuality = (BYTE)quality;
  lf.lfPitchAndFamily = (BYTE)pitch;
  // With a null face the name stays blank and matches no table row, so the pitch argument decides
  // the family.
  if (face) strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}
HFONT WINAPI CreateFont(int height, int width, int esc, int orient, int weight, DWORD italic, DWORD underline,
                        DWORD strike, DWORD charset, DWORD outp, DWORD clipp, DWORD quality, DWORD pitch, LPCSTR face) {
  return CreateFontA(height, width, esc, orient, weight, italic, underline, strike, charset, outp, clipp, quality, pitch,
                     face);
}
HFONT WINAPI CreateFontW(int height, int width, int esc, int orient, int weight, DWORD italic, DWORD underline,
                         DWORD strike, DWORD charset, DWORD outp, DWORD clipp, DWORD quality, DWORD pitch, LPCWSTR face) {
  // Lives at function level so that the pointer from c_str() stays valid during the CreateFontA
  // call.
  std::string g;
  if (face) {
    std::u16string u;
    while (*face) u += *face++;
    g = plat::utf16_to_gbk(u);
  }
  return CreateFontA(height, width, esc, orient, weight, italic, underline, strike, charset, outp, clipp, quality, pitch,
                     face ? g.c_str() : nullptr);
}

// Declares dcp, dc and both locks in the calling function, where they last until it returns. The
// DC's lock comes first and the text lock second; keep that order everywhere. As the text lock is
// not recursive, a function that uses this macro must not call another that does.
#define TEXT_DC(h, fail)                              \
  auto dcp = get_dc(h);                               \
  if (!dcp) return fail;                              \
  DC& dc = *dcp;                                      \
  std::lock_guard<std::recursive_mutex> dc_lock(dc.m); \
  std::lock_guard<std::mutex> text_lock(text_mutex())

BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA tm) {
  TEXT_DC(hdc, FALSE);
  if (!tm) return FALSE;
  auto f = dc_face(dc);
  memset(tm, 0, sizeof *tm);
  tm->tmHeight = f->height;
  tm->tmAscent = f->ascent;
  tm->tmDescent = f->descent;
  tm->tmInternalLeading = f->internal_leading;
  tm->tmExternalLeading = 0;
  tm->tmAveCharWidth = f->ave_width;
  tm->tmMaxCharWidth = f->max_width;
  tm->tmWeight = f->weight;
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFF;
  tm->tmDefaultChar = 0x1F;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = f->italic;
  tm->tmUnderlined = f->underline;
  tm->tmStruckOut = f->strike;
  // low bit set means variable pitch (sic)
  tm->tmPitchAndFamily = (BYTE)(((f->pitch & 3) == FIXED_PITCH ? 0 : TMPF_FIXED_PITCH) | TMPF_TRUETYPE | TMPF_VECTOR |
                                (f->pitch & 0xF0));
  // The charset is the one asked for at creation, not something derived from the mapped font.
  // GB2312 is reported when no font is selected.
  tm->tmCharSet = dc.st.font ? dc.st.font->lf.lfCharSet : GB2312_CHARSET;
  return TRUE;
}
BOOL WINAPI GetTextMetrics(HDC hdc, LPTEXTMETRICA tm) { return GetTextMetricsA(hdc, tm); }
BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW tm) {
  TEXTMETRICA a;
  if (!tm || !GetTextMetricsA(hdc, &a)) return FALSE;
  // The structures agree up to tmFirstChar. From there the W version has wider character fields,
  // so the rest is copied member by member.
  memcpy(tm, &a, offsetof(TEXTMETRICA, tmFirstChar));
  tm->tmFirstChar = a.tmFirstChar;
  tm->tmLastChar = 0xFFFF;
  tm->tmDefaultChar = a.tmDefaultChar;
  tm->tmBreakChar = a.tmBreakChar;
  tm->tmItalic = a.tmItalic;
  tm->tmUnderlined = a.tmUnderlined;
  tm->tmStruckOut = a.tmStruckOut;
  tm->tmPitchAndFamily = a.tmPitchAndFamily;
  tm->tmCharSet = a.tmCharSet;
  return TRUE;
}

namespace plat::gdi {
// Takes no lock, unlike the exported functions, yet dc_face reaches the shared face cache. The
// caller must already hold the DC's lock and the text lock.
void text_metrics(DC& dc, TextMetricsPx* tm) {
  auto f = dc_face(dc);
  *tm = TextMetricsPx{f->height, f->ascent, f->descent, f->internal_leading, 0, f->ave_width, f->max_width, f->weight};
}
}  // namespace plat::gdi

// Reports the name the font was created with, not the family it was mapped to. The result counts
// the terminator: "SimSun" with count 4 stores "Sim" and returns 4, and a null buffer returns the
// 7 bytes needed. No pango state is used, so the DC's lock is enough.
int WINAPI GetTextFaceA(HDC hdc, int count, LPSTR face) {
  auto dcp = get_dc(hdc);
  if (!dcp) return 0;
  std::lock_guard<std::recursive_mutex> lk(dcp->m);
  const char* name = dcp->st.font ? dcp->st.font->lf.lfFaceName : "System";
  int n = (int)strlen(name);
  if (!face) return n + 1;
  if (count <= 0) return 0;
  int c = std::min(n, count - 1);
  memcpy(face, name, c);
  face[c] = 0;
  return c + 1;
}
int WINAPI GetTextFace(HDC hdc, int count, LPSTR face) { return GetTextFaceA(hdc, count, face); }

// Measures the text in one pass, filling the total size, the running extents and the number of
// units that fit. A negative max_extent means no limit. With widths 8, 16 and 8 for a one-, two-
// and one-byte character and a limit of 25, fit is 3, dx is 8, 24, 24, 32 and cx is 32.
static BOOL extent_ex(HDC hdc, const std::vector<TChar>& chars, int max_extent, LPINT fit, LPINT dx, LPSIZE sz,
                      bool per_unit) {
  TEXT_DC(hdc, FALSE);
  if (!sz) return FALSE;
  auto f = dc_face(dc);
  int x = 0, nfit = 0;
  bool counting = true;
  int unit = 0;
  for (auto& c : chars) {
    x += f->char_width(c.cp) + dc.st.char_extra;
    if (counting && (max_extent < 0 || x <= max_extent)) {
      nfit += per_unit ? c.len : 1;
    } else {
      // Counting stops for good at the first character that does not fit, so a later one cannot
      // resume it when negative spacing makes x shrink. The loop goes on because cx and dx cover
      // the whole string.
      counting = false;
    }
    if (dx) {
      // one entry per byte (A) or per UTF-16 unit (W)
      int reps = per_unit ? c.len : 1;
      for (int k = 0; k < reps; ++k) dx[unit++] = x;
    }
  }
  sz->cx = x;
  sz->cy = f->height;
  if (fit) *fit = nfit;
  return TRUE;
}

BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR s, int n, LPSIZE sz) {
  // A negative length is refused here because decode_gbk would take it as "up to the terminator".
  // A null string of length 0 is valid and yields width 0 with the line's height.
  if (n < 0 || (!s && n)) return FALSE;
  return extent_ex(hdc, decode_gbk(s, n), -1, nullptr, nullptr, sz, true);
}
BOOL WINAPI GetTextExtentPoint32(HDC hdc, LPCSTR s, int n, LPSIZE sz) { return GetTextExtentPoint32A(hdc, s, n, sz); }
BOOL WINAPI GetTextExtentPointA(HDC hdc, LPCSTR s, int n, LPSIZE sz) { return GetTextExtentPoint32A(hdc, s, n, sz); }
BOOL WINAPI GetTextExtentPoint(HDC hdc, LPCSTR s, int n, LPSIZE sz) { return GetTextExtentPoint32A(hdc, s, n, sz); }
BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR s, int n, LPSIZE sz) {
  if (n < 0 || (!s && n)) return FALSE;
  return extent_ex(hdc, decode_utf16(s, n), -1, nullptr, nullptr, sz, true);
}
BOOL WINAPI GetTextExtentExPointA(HDC hdc, LPCSTR s, int n, int max_extent, LPINT fit, LPINT dx, LPSIZE sz) {
  if (n < 0 || (!s && n)) return FALSE;
  // The limit only matters for the fit count, so without a place to store that count it is
  // ignored.
  return extent_ex(hdc, decode_gbk(s, n), fit ? max_extent : -1, fit, dx, sz, true);
}
BOOL WINAPI GetTextExtentExPoint(HDC hdc, LPCSTR s, int n, int max_extent, LPINT fit, LPINT dx, LPSIZE sz) {
  return GetTextExtentExPointA(hdc, s, n, max_extent, fit, dx, sz);
}
BOOL WINAPI GetTextExtentExPointW(HDC hdc, LPCWSTR s, int n, int max_extent, LPINT fit, LPINT dx, LPSIZE sz) {
  if (n < 0 || (!s && n)) return FALSE;
  return extent_ex(hdc, decode_utf16(s, n), fit ? max_extent : -1, fit, dx, sz, true);
}

BOOL WINAPI GetCharWidthA(HDC hdc, UINT first, UINT last, LPINT widths) {
  TEXT_DC(hdc, FALSE);
  // The caller's array must hold last - first + 1 entries; the bound on the range limits how much
  // is written.
  if (!widths || last < first || last - first > 0x10000) return FALSE;
  auto f = dc_face(dc);
  for (UINT c = first; c <= last; ++c) {
    uint32_t cp;
    if (c < 0x80) {
      cp = c;
    } else if (c > 0xFF) {
      // Codes above 0xFF are double-byte characters with the lead byte on top: 0xD6D0 is decoded
      // from the bytes D6 D0. Codes from 0x80 to 0xFF are not characters by themselves and are
      // measured as U+FFFD.
      unsigned char b[2] = {(unsigned char)(c >> 8), (unsigned char)c};
      cp = decode_gbk((const char*)b, 2)[0].cp;
    } else {
      cp = 0xFFFD;
    }
    widths[c - first] = f->char_width(cp);
  }
  return TRUE;
}
BOOL WINAPI GetCharWidth(HDC hdc, UINT first, UINT last, LPINT widths) { return GetCharWidthA(hdc, first, last, widths); }
BOOL WINAPI GetCharWidth32A(HDC hdc, UINT first, UINT last, LPINT widths) { return GetCharWidthA(hdc, first, last, widths); }
BOOL WINAPI GetCharWidth32(HDC hdc, UINT first, UINT last, LPINT widths) { return GetCharWidthA(hdc, first, last, widths); }
// Puts the whole advance into the middle part and leaves both side bearings at 0, so A + B + C
// still equals the character's width. It takes no locks itself because GetCharWidthA does.
BOOL WINAPI GetCharABCWidthsA(HDC hdc, UINT first, UINT last, LPABC abc) {
  if (!abc || last < first || last - first > 0x10000) return FALSE;
  std::vector<INT> w(last - first + 1);
  if (!GetCharWidthA(hdc, first, last, w.data())) return FALSE;
  for (size_t i = 0; i < w.size(); ++i) abc[i] = ABC{0, (UINT)w[i], 0};
  return TRUE;
}

// TextOut and ExtTextOut share this: reference point, alignment, background, clipping.
static BOOL ext_text_out(HDC hdc, int x, int y, UINT opts, const RECT* rc, const std::vector<TChar>& chars,
                         const INT* dx_units) {
  TEXT_DC(hdc, FALSE);
  auto f = dc_face(dc);
  Target t;
  // An invisible target does not end the call yet, since the current position must still advance
  // when TA_UPDATECP is set.
  bool visible = make_target(dc, &t, true);
  std::vector<int> dx;
  if (dx_units) {
    // A: one entry per byte; a double-byte character advances by the sum of its two
    size_t u = 0;
    for (auto& c : chars) {
      int a = 0;
      // The index runs over bytes or UTF-16 units, not characters: entries 8, 8, 7 for a
      // double-byte character followed by a single-byte one become advances 16 and 7. The caller's
      // array needs one entry per unit.
      for (int k = 0; k < c.len; ++k) a += dx_units[u++];
      dx.push_back(a);
    }
  }
  int width = 0;
  if (dx_units) for (int a : dx) width += a;
  else width = text_width(*f, chars.data(), chars.size(), dc.st.char_extra);
  UINT align = dc.st.text_align;
  if (align & TA_UPDATECP) {
    // With TA_UPDATECP the x and y arguments are ignored and the text starts at the DC's current
    // position.
    x = dc.st.cur_pos.x;
    y = dc.st.cur_pos.y;
  }
  int lx = x, ly = y;
  switch (align & (TA_LEFT | TA_RIGHT | TA_CENTER)) {
    case TA_RIGHT: lx = x - width; break;
    // Integer halving: a width of 25 centred on x = 100 starts at 88.
    case TA_CENTER: lx = x - width / 2; break;
  }
  // TA_BASELINE contains the TA_BOTTOM bit, so it has to be compared as a whole and tested first;
  // otherwise baseline text would be placed as bottom aligned.
  if ((align & TA_BASELINE) == TA_BASELINE) ly = y - f->ascent;
  else if (align & TA_BOTTOM) ly = y - f->height;
  // The position moves to the far end of the text in its direction, right for left-aligned and
  // left for right-aligned text. Centred text leaves it where it was.
  if (align & TA_UPDATECP) {
    if ((align & (TA_LEFT | TA_RIGHT | TA_CENTER)) == TA_LEFT) dc.st.cur_pos.x = x + width;
    else if ((align & (TA_LEFT | TA_RIGHT | TA_CENTER)) == TA_RIGHT) dc.st.cur_pos.x = x - width;
  }
  if (!visible) return TRUE;
  RECT dev_clip;
  bool clipped = false;
  if (rc) {
    // The rectangle is converted once and used both for the opaque fill and as the clip. The fill
    // happens even when there are no characters.
    rect_to_device(dc, *rc, &dev_clip);
    if (opts & ETO_OPAQUE) {
      Brush bk;
      bk.color = dc.st.bk_color;
      plat::gdi::fill_device_rect(dc, t, dev_clip, bk, R2_COPYPEN);
    }
    clipped = (opts & ETO_CLIPPED) != 0;
  }
  Matrix m = dc.xform();
  // The cell behind the text is filled only if the opaque rectangle has not already supplied a
  // background.
  if (dc.st.bk_mode == OPAQUE && !(rc && (opts & ETO_OPAQUE))) {
    RECT cell;
    rect_to_device(dc, RECT{lx, ly, lx + width, ly + f->height}, &cell);
    Brush bk;
    bk.color = dc.st.bk_color;
    Target tc = clipped ? t.clipped_to(dev_clip) : Target(t);
    if (m.translation_only() && !tc.clip->empty()) plat::gdi::fill_device_rect(dc, tc, cell, bk, R2_COPYPEN);
  }
  // The same condition as "simple" in draw_run: when it holds, the origin must be handed over in
  // device pixels, and in the other branch in logical units.
  if (m.translation_only() && f->escapement == 0 && dx.empty() && dc.st.char_extra == 0) {
    double px = lx, py = ly;
    m.apply(px, py);
    draw_run(dc, t, *f, chars.data(), chars.size(), px, py, dc.st.text_color, nullptr, clipped ? &dev_clip : nullptr);
  } else {
    draw_run(dc, t, *f, chars.data(), chars.size(), lx, ly, dc.st.text_color, dx.empty() ? nullptr : dx.data(),
             clipped ? &dev_clip : nullptr);
  }
  return TRUE;
}

BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR s, int n) {
  if (n < 0 || (!s && n)) return FALSE;
  return ext_text_out(hdc, x, y, 0, nullptr, decode_gbk(s, n), nullptr);
}
BOOL WINAPI TextOut(HDC hdc, int x, int y, LPCSTR s, int n) { return TextOutA(hdc, x, y, s, n); }
BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR s, int n) {
  if (n < 0 || (!s && n)) return FALSE;
  return ext_text_out(hdc, x, y, 0, nullptr, decode_utf16(s, n), nullptr);
}
BOOL WINAPI ExtTextOutA(HDC hdc, int x, int y, UINT opts, const RECT* rc, LPCSTR s, UINT n, const INT* dx) {
  // A null string of length 0 is accepted, so a call with ETO_OPAQUE and no text can serve as a
  // plain rectangle fill.
  if (!s && n) return FALSE;
  return ext_text_out(hdc, x, y, opts, rc, decode_gbk(s, (int)n), dx);
}
BOOL WINAPI ExtTextOut(HDC hdc, int x, int y, UINT opts, const RECT* rc, LPCSTR s, UINT n, const INT* dx) {
  return ExtTextOutA(hdc, x, y, opts, rc, s, n, dx);
}
BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT opts, const RECT* rc, LPCWSTR s, UINT n, const INT* dx) {
  if (!s && n) return FALSE;
  return ext_text_out(hdc, x, y, opts, rc, decode_utf16(s, (int)n), dx);
}
// Draws the text piece by piece between tabs, advancing px by each piece's measured width. It
// holds no lock of its own, as each helper it calls takes the DC's lock and the text lock for
// itself.
LONG WINAPI TabbedTextOutA(HDC hdc, int x, int y, LPCSTR s, int n, int ntabs, const INT* tabs, int origin) {
  auto chars = decode_gbk(s, n);
  TEXTMETRICA tm;
  if (!GetTextMetricsA(hdc, &tm)) return 0;
  // The first stop doubles as the repeat distance. Without usable stops a tab is eight average
  // characters wide.
  int step = ntabs > 0 && tabs ? tabs[0] : tm.tmAveCharWidth * 8;
  if (step <= 0) step = tm.tmAveCharWidth * 8;
  int px = x;
  size_t start = 0;
  int tab_i = 0;
  // Runs one step past the last character so that the text after the final tab is drawn as well.
  for (size_t i = 0; i <= chars.size(); ++i) {
    if (i == chars.size() || chars[i].cp == '\t') {
      std::vector<TChar> seg(chars.begin() + start, chars.begin() + i);
      ext_text_out(hdc, px, y, 0, nullptr, seg, nullptr);
      SIZE sz{0, 0};
      extent_ex(hdc, seg, -1, nullptr, nullptr, &sz, true);
      px += sz.cx;
      if (i < chars.size()) {
        int next;
        // With several stops each tab uses up the next one in turn. A stop the text has already
        // passed leaves px unchanged, and once the list runs out the regular step takes over.
        if (ntabs > 1 && tabs && tab_i < ntabs) {
          next = origin + tabs[tab_i++];
          if (next <= px) next = px;
        } else {
          // Moves to the next multiple of step beyond px, measured from origin: with origin 0 and
          // step 64, both 64 and 70 go to 128.
          next = origin + ((px - origin) / step + 1) * step;
        }
        px = next;
      }
      start = i + 1;
    }
  }
  // The low word holds the total advance from x, tabs included, and the high word the line height.
  return MAKELONG(px - x, tm.tmHeight);
}
