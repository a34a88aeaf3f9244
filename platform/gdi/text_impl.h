// Internals of text: resolved faces, decoded characters, line drawing.
#pragma once
#include <pango/pangocairo.h>

#include <array>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "gdi_impl.h"

namespace plat::gdi {

// One character of the caller's string: code point, offset and length in units
// (bytes of GBK for the A functions, UTF-16 units for the W functions).
struct TChar {
  uint32_t cp;
  int off;
  int len;
};

struct FontFace {
  ~FontFace();
  PangoFontDescription* desc = nullptr;
  PangoAttrList* attrs = nullptr;
  double em = 12;
  int ascent = 0, descent = 0, height = 0, internal_leading = 0;
  int ave_width = 0, max_width = 0, weight = 400;
  bool italic = false, underline = false, strike = false;
  int escapement = 0;
  double xscale = 1;  // lfWidth: horizontal scale of the glyphs
  int pitch = 0;
  int ascii[128];
  std::unordered_map<uint32_t, int> widths;
  struct Entry {
    PangoLayout* layout;
    std::list<std::string>::iterator pos;
  };
  std::unordered_map<std::string, Entry> layouts;
  std::list<std::string> lru;
  std::unordered_map<std::string, Mask> masks;  // rendered lines (cell top-left relative)
  FontFace() { std::fill(std::begin(ascii), std::end(ascii), -1); }
  int char_width(uint32_t cp);
  PangoLayout* layout(const std::string& utf8);
  // One layout reused for text that is drawn once (printer pages), kept out of the cache.
  PangoLayout* scratch_layout(const std::string& utf8);
  PangoLayout* scratch = nullptr;
  // A printable ASCII character drawn alone: its coverage relative to its cell's top-left
  // corner, or null when its ink reached the edge of the canvas it was drawn in.
  const Mask* ascii_glyph(uint32_t cp);
  struct Glyph {
    bool ok = false;
    Mask ink;
  };
  std::array<std::optional<Glyph>, 0x7F - 0x20> glyphs;
};

std::string map_face(const char* gbk_face, int pitch_family);
std::shared_ptr<FontFace> face_for(const LOGFONTA& lf);
std::shared_ptr<FontFace> dc_face(DC& dc);  // DC and text locks held
std::vector<TChar> decode_gbk(const char* s, int n);
std::vector<TChar> decode_utf16(const WCHAR* s, int n);
std::string to_utf8(const TChar* c, size_t n);
int text_width(FontFace& f, const TChar* c, size_t n, int extra);
// Draws characters with the cell's top-left at (x, y): device pixels when the DC's
// transform is a translation (and no dx/extra/escapement), logical units otherwise.
void draw_run(DC& dc, const Target& t, FontFace& f, const TChar* c, size_t n, double x, double y, COLORREF color,
              const int* dx, const RECT* clip_dev);
// A line's coverage as draw_run keeps it, relative to the cell's top-left corner and cropped to
// its ink: shaped and drawn by pango into w pixels plus pad on every side ...
void render_line_mask(FontFace& f, const std::string& utf8, int w, int pad, Mask& out);
// ... or added up from the masks of its characters drawn alone, which gives the same pixels for
// printable ASCII in an upright face of normal weight; false (out untouched) for other text.
bool compose_ascii_line(FontFace& f, const TChar* c, size_t n, int w, int pad, Mask& out);

}  // namespace plat::gdi
