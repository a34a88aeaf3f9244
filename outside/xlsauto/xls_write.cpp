// Writing a workbook through libxlsxwriter, and the cell-name helpers.
#include <xlsxwriter.h>

#include <cctype>
#include <cstdint>
#include <cstdio>

#include "xls_book.h"

namespace xls {

// Formats uses this as its map key, so a member that affects formatting must be added here too, or
// differing styles would share one format. The lengths keep neighbours apart: font "A" with "B0"
// and font "AB" with "0" would otherwise both end in "AB0". The bytes follow the host's layout and
// suit use in memory only.
std::string Style::key() const {
  // each member's bytes in turn, the texts after their lengths (made for every cell written:
  // no formatted text)
  std::string k;
  k.reserve(96 + font.size() + numfmt.size());
  auto put = [&k](const void* p, size_t n) { k.append(static_cast<const char*>(p), n); };
  put(&size, sizeof size);
  const char flags = (char)((bold ? 1 : 0) | (italic ? 2 : 0) | (underline ? 4 : 0));
  put(&flags, 1);
  put(&color, sizeof color);
  put(&fill, sizeof fill);
  put(&halign, sizeof halign);
  put(&valign, sizeof valign);
  for (int b : border) put(&b, sizeof b);
  for (long c : border_color) put(&c, sizeof c);
  for (const std::string* t : {&font, &numfmt}) {
    const uint32_t n = (uint32_t)t->size();
    put(&n, sizeof n);
    k += *t;
  }
  return k;
}

// Reads letters as a base-26 number without a zero, then the row: "BC12" gives column 2 * 26 + 3 =
// 55 and row 12. Lower case is accepted, "$A$1" is not. The outputs are written only on success.
bool parse_cell(const std::string& s, int* row, int* col) {
  size_t i = 0;
  long c = 0, r = 0;
  while (i < s.size() && isalpha((unsigned char)s[i])) {
    c = c * 26 + (toupper((unsigned char)s[i]) - 'A' + 1);
    // Checked at each letter, so c stays small; a fourth letter fails.
    if (c > kMaxCol || ++i > 3) return false;
  }
  // Letters alone or digits alone do not name a cell.
  if (i == 0 || i == s.size()) return false;
  for (; i < s.size(); ++i) {
    if (!isdigit((unsigned char)s[i])) return false;
    r = r * 10 + (s[i] - '0');
    if (r > kMaxRow) return false;
  }
  if (r < 1) return false;
  *row = (int)r;
  *col = (int)c;
  return true;
}

// A single cell becomes a rectangle of one. Corners may come in either order: "C5:A2" gives rows 2
// to 5 and columns 1 to 3, so users can rely on r1 <= r2 and c1 <= c2.
bool parse_rect(const std::string& s, Rect* out) {
  size_t colon = s.find(':');
  int r1, c1, r2, c2;
  if (colon == std::string::npos) {
    if (!parse_cell(s, &r1, &c1)) return false;
    *out = {r1, c1, r1, c1};
    return true;
  }
  if (!parse_cell(s.substr(0, colon), &r1, &c1) || !parse_cell(s.substr(colon + 1), &r2, &c2)) return false;
  *out = {std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
  return true;
}

namespace {

// 0 means "unset" to libxlsxwriter; black has its own value.
lxw_color_t rgb(long c) { return (c & 0xFFFFFF) == 0 ? (lxw_color_t)LXW_COLOR_BLACK : (lxw_color_t)(c & 0xFFFFFF); }

// Gives equal styles one shared lxw_format per workbook. The formats belong to the workbook and
// are freed by workbook_close, so the cached pointers must not be used after it.
class Formats {
 public:
  explicit Formats(lxw_workbook* wb) : wb_(wb) {}
  lxw_format* get(const Style& s) { return get(s, s.key()); }
  // with the style's key already made (one key per cell: each is a formatted text)
  lxw_format* get(const Style& s, const std::string& k) {
    auto it = cache_.find(k);
    if (it != cache_.end()) return it->second;
    lxw_format* f = workbook_add_format(wb_);
    if (!s.font.empty()) format_set_font_name(f, s.font.c_str());
    if (s.size > 0) format_set_font_size(f, s.size);
    if (s.bold) format_set_bold(f);
    if (s.italic) format_set_italic(f);
    if (s.underline) format_set_underline(f, LXW_UNDERLINE_SINGLE);
    if (s.color >= 0) format_set_font_color(f, rgb(s.color));
    if (s.fill >= 0) {
      // With a solid pattern and no foreground colour set, libxlsxwriter fills the cell with the
      // background colour.
      format_set_pattern(f, LXW_PATTERN_SOLID);
      format_set_bg_color(f, rgb(s.fill));
    }
    // The same call takes both directions and tells them apart by value: 1 to 7 horizontal, 8 to
    // 12 vertical.
    if (s.halign) format_set_align(f, (uint8_t)s.halign);
    if (s.valign) format_set_align(f, (uint8_t)s.valign);
    if (!s.numfmt.empty()) format_set_num_format(f, s.numfmt.c_str());
    if (s.border[kLeft]) format_set_left(f, (uint8_t)s.border[kLeft]);
    if (s.border[kTop]) format_set_top(f, (uint8_t)s.border[kTop]);
    if (s.border[kRight]) format_set_right(f, (uint8_t)s.border[kRight]);
    if (s.border[kBottom]) format_set_bottom(f, (uint8_t)s.border[kBottom]);
    if (s.border_color[kLeft] >= 0) format_set_left_color(f, rgb(s.border_color[kLeft]));
    if (s.border_color[kTop] >= 0) format_set_top_color(f, rgb(s.border_color[kTop]));
    if (s.border_color[kRight] >= 0) format_set_right_color(f, rgb(s.border_color[kRight]));
    if (s.border_color[kBottom] >= 0) format_set_bottom_color(f, rgb(s.border_color[kBottom]));
    cache_[k] = f;
    return f;
  }

 private:
  lxw_workbook* wb_;
  std::map<std::string, lxw_format*> cache_;
};

bool write_sheet(lxw_worksheet* ws, const Sheet& sh, Formats& fmts) {
  // A style equal to the default needs no format, so its cells are written with a null one.
  static const std::string plain = Style().key();
  // Rows and columns count from 1 in Sheet and from 0 in libxlsxwriter, hence the - 1 here and
  // below.
  for (auto& [c, w] : sh.col_width) worksheet_set_column(ws, (lxw_col_t)(c - 1), (lxw_col_t)(c - 1), w, nullptr);
  for (auto& [r, h] : sh.row_height) worksheet_set_row(ws, (lxw_row_t)(r - 1), h, nullptr);
  for (auto& [pos, cell] : sh.cells) {
    lxw_row_t r = (lxw_row_t)(pos.first - 1);
    lxw_col_t c = (lxw_col_t)(pos.second - 1);
    const std::string k = cell.style.key();
    lxw_format* f = k == plain ? nullptr : fmts.get(cell.style, k);
    lxw_error e = LXW_NO_ERROR;
    if (cell.kind == Cell::kNumber) e = worksheet_write_number(ws, r, c, cell.number, f);
    else if (cell.kind == Cell::kText) e = worksheet_write_string(ws, r, c, cell.text.c_str(), f);
    else if (f) e = worksheet_write_blank(ws, r, c, f);
    if (e != LXW_NO_ERROR) return false;
  }
  // Runs after the cells, because worksheet_merge_range writes the text into the first cell and
  // blanks into the others, replacing what the loop above put there.
  for (const Rect& m : sh.merges) {
    // libxlsxwriter writes the merged area's own cells: the top-left value keeps its place
    auto it = sh.cells.find({m.r1, m.c1});
    const Cell* tl = it == sh.cells.end() ? nullptr : &it->second;
    const std::string k = tl ? tl->style.key() : plain;
    lxw_format* f = k != plain ? fmts.get(tl->style, k) : nullptr;
    std::string text = tl && tl->kind == Cell::kText ? tl->text : "";
    if (worksheet_merge_range(ws, (lxw_row_t)(m.r1 - 1), (lxw_col_t)(m.c1 - 1), (lxw_row_t)(m.r2 - 1),
                              (lxw_col_t)(m.c2 - 1), text.c_str(), f) != LXW_NO_ERROR)
      return false;
    // The merge call takes only text, so a number is written over the empty first cell afterwards.
    if (tl && tl->kind == Cell::kNumber)
      worksheet_write_number(ws, (lxw_row_t)(m.r1 - 1), (lxw_col_t)(m.c1 - 1), tl->number, f);
  }
  return true;
}

}  // namespace

bool write_xlsx(const Book& book, const std::string& path, std::string* error) {
  lxw_workbook_options opt = {};
  // Constant memory mode would flush each row once a later one begins; the merges go back to
  // earlier rows and need them in memory.
  opt.constant_memory = LXW_FALSE;
  lxw_workbook* wb = workbook_new_opt(path.c_str(), &opt);
  if (!wb) {
    if (error) *error = "cannot create " + path;
    return false;
  }
  Formats fmts(wb);
  bool ok = true;
  for (auto& sh : book.sheets) {
    lxw_worksheet* ws = workbook_add_worksheet(wb, sh->name.c_str());
    // ws is null when libxlsxwriter refuses the name, for instance a duplicate.
    if (!ws || !write_sheet(ws, *sh, fmts)) {
      ok = false;
      if (error) *error = "cannot write sheet " + sh->name;
      break;
    }
  }
  // Called after a failed sheet too, since it also frees the workbook. The test of ok below keeps
  // the first error message.
  lxw_error e = workbook_close(wb);
  if (ok && e != LXW_NO_ERROR) {
    ok = false;
    if (error) *error = lxw_strerror(e);
  }
  return ok;
}

}  // namespace xls
