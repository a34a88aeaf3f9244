// Reading an .xlsx workbook: a small zip reader (stored and deflated entries, sizes checked
// before anything is allocated) and the XML parts through pugixml.
#include <zlib.h>

#include <pugixml.hpp>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "xls_book.h"

namespace xls {
namespace {

constexpr size_t kMaxEntry = 64u << 20;   // one part, uncompressed
// Zip::read adds up every part it unpacks, so parts that each pass kMaxEntry still cannot exceed
// this together.
constexpr size_t kMaxTotal = 256u << 20;  // all parts read
constexpr size_t kMaxEntries = 10000;
constexpr size_t kMaxSheets = 256;
constexpr size_t kMaxCells = 2000000;

// Puts n bytes together lowest first, so 50 4b 05 06 gives 0x06054b50 on any host. There is no
// range check here: the caller makes sure that at + n stays inside b.
uint32_t le(const std::string& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v |= (uint32_t)(uint8_t)b[at + i] << (8 * i);
  return v;
}

// open indexes the central directory by part name, and read then finds, checks and unpacks one
// part per call. Sizes and method come from the central directory; the local header only supplies
// its signature and two lengths. The object keeps a pointer to the bytes given to open, so they
// must outlive it.
class Zip {
 public:
  bool open(const std::string& bytes) {
    data_ = &bytes;
    size_t n = bytes.size();
    if (n < 22) return false;
    // The end record is 22 bytes plus a comment of at most 65535, hence 65557. The scan goes
    // backwards from n - 22 to this bound, so the record nearest the end wins.
    size_t stop = n > 65557 ? n - 65557 : 0;
    size_t eocd = std::string::npos;
    for (size_t i = n - 22 + 1; i-- > stop;)
      if (le(bytes, i, 4) == 0x06054b50) {
        eocd = i;
        break;
      }
    if (eocd == std::string::npos) return false;
    size_t count = le(bytes, eocd + 10, 2);
    size_t cd = le(bytes, eocd + 16, 4);
    if (count > kMaxEntries || cd > n) return false;
    for (size_t k = 0, at = cd; k < count; ++k) {
      // The lengths added at the end of the previous round may have carried at past the end, which
      // this test catches before a field is read.
      if (at + 46 > n || le(bytes, at, 4) != 0x02014b50) return false;
      Entry e;
      e.method = le(bytes, at + 10, 2);
      e.csize = le(bytes, at + 20, 4);
      e.usize = le(bytes, at + 24, 4);
      size_t nl = le(bytes, at + 28, 2), xl = le(bytes, at + 30, 2), cl = le(bytes, at + 32, 2);
      e.local = le(bytes, at + 42, 4);
      if (at + 46 + nl > n) return false;
      std::string name = bytes.substr(at + 46, nl);
      // When a name occurs twice, the later entry replaces the earlier one.
      entries_[name] = e;
      at += 46 + nl + xl + cl;
    }
    return true;
  }

  // The part's bytes; false when missing, malformed or too large.
  bool read(const std::string& name, std::string* out) {
    auto it = entries_.find(name);
    if (it == entries_.end()) return false;
    const Entry& e = it->second;
    const std::string& b = *data_;
    if (e.usize > kMaxEntry || total_ + e.usize > kMaxTotal) return false;
    if ((size_t)e.local + 30 > b.size() || le(b, e.local, 4) != 0x04034b50) return false;
    // The local header's own name and extra lengths are used, because its extra field may differ
    // from the one in the central directory. A 13-byte name without extra field puts the data 43
    // bytes after local.
    size_t start = (size_t)e.local + 30 + le(b, e.local + 26, 2) + le(b, e.local + 28, 2);
    // start is tested first, so the subtraction cannot wrap below zero.
    if (start > b.size() || e.csize > b.size() - start) return false;
    if (e.method == 0) {
      if (e.csize != e.usize) return false;
      *out = b.substr(start, e.csize);
    } else if (e.method == 8) {
      out->assign(e.usize, '\0');
      z_stream z{};
      // Negative window bits select raw deflate, since zip entries carry no zlib header.
      if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
      z.next_in = (Bytef*)b.data() + start;
      z.avail_in = e.csize;
      z.next_out = (Bytef*)out->data();
      z.avail_out = e.usize;
      int rc = inflate(&z, Z_FINISH);
      size_t got = z.total_out;
      inflateEnd(&z);
      // The buffer holds exactly usize bytes: a longer stream cannot reach Z_STREAM_END in it, and
      // a shorter one is caught by got.
      if (rc != Z_STREAM_END || got != e.usize) return false;
    } else {
      return false;
    }
    // Failed reads are not counted; a part read twice counts twice.
    total_ += e.usize;
    return true;
  }

 private:
  struct Entry {
    uint32_t method = 0, csize = 0, usize = 0, local = 0;
  };
  const std::string* data_ = nullptr;
  std::map<std::string, Entry> entries_;
  size_t total_ = 0;
};

bool load_xml(Zip& zip, const std::string& name, pugi::xml_document* doc) {
  std::string bytes;
  if (!zip.read(name, &bytes)) return false;
  // load_buffer parses its own copy, so doc stays usable after bytes is gone.
  return doc->load_buffer(bytes.data(), bytes.size());
}

// The alpha byte is masked off, so "FFFF8000" gives 0xFF8000. A bad length or trailing non-hex
// character gives -1, and Formats::get sets no colour for a negative value.
long argb(const char* s) {  // "FFRRGGBB" or "RRGGBB"
  size_t n = strlen(s);
  if (n != 8 && n != 6) return -1;
  char* end;
  unsigned long v = strtoul(s, &end, 16);
  if (*end) return -1;
  return (long)(v & 0xFFFFFF);
}

// The index is the border number that the writer hands to libxlsxwriter, so the order of the names
// must not change. An empty or unknown name gives 0, no border.
int border_style(const char* s) {
  static const char* const names[] = {"none", "thin", "medium", "dashed", "dotted", "thick", "double", "hair",
                                      "mediumDashed", "dashDot", "mediumDashDot", "dashDotDot", "mediumDashDotDot",
                                      "slantDashDot"};
  for (int i = 0; i < 14; ++i)
    if (!strcmp(s, names[i])) return i;
  return 0;
}

// The index doubles as libxlsxwriter's horizontal alignment code, 1 to 7; 0 leaves the alignment
// unset.
int halign(const char* s) {
  static const char* const names[] = {"", "left", "center", "right", "fill", "justify", "centerContinuous", "distributed"};
  for (int i = 1; i < 8; ++i)
    if (!strcmp(s, names[i])) return i;
  return 0;
}

// These codes go on from halign's, because libxlsxwriter keeps both directions in one numbering.
int valign(const char* s) {
  if (!strcmp(s, "top")) return 8;
  if (!strcmp(s, "bottom")) return 9;
  if (!strcmp(s, "center")) return 10;
  if (!strcmp(s, "justify")) return 11;
  if (!strcmp(s, "distributed")) return 12;
  return 0;
}

// An id that is not listed gives an empty string, for which the writer sets no number format.
std::string builtin_numfmt(int id) {
  switch (id) {
    case 1: return "0";
    case 2: return "0.00";
    case 3: return "#,##0";
    case 4: return "#,##0.00";
    case 9: return "0%";
    case 10: return "0.00%";
    case 11: return "0.00E+00";
    case 14: return "mm-dd-yy";
    case 22: return "m/d/yy h:mm";
    case 49: return "@";
    default: return "";
  }
}

// The cell formats of styles.xml, in index order.
std::vector<Style> read_styles(Zip& zip) {
  std::vector<Style> out;
  pugi::xml_document doc;
  if (!load_xml(zip, "xl/styles.xml", &doc)) return out;
  pugi::xml_node ss = doc.child("styleSheet");
  std::map<int, std::string> numfmts;
  for (auto n : ss.child("numFmts").children("numFmt")) numfmts[n.attribute("numFmtId").as_int()] = n.attribute("formatCode").value();
  // The nodes are light handles into doc, valid only while doc lives; the vectors allow lookup by
  // the ids in each xf.
  std::vector<pugi::xml_node> fonts, fills, borders;
  for (auto n : ss.child("fonts").children("font")) fonts.push_back(n);
  for (auto n : ss.child("fills").children("fill")) fills.push_back(n);
  for (auto n : ss.child("borders").children("border")) borders.push_back(n);
  for (auto xf : ss.child("cellXfs").children("xf")) {
    // Cells pointing beyond this many formats keep the default style, as read_sheet checks the
    // index.
    if (out.size() >= 65536) break;
    Style s;
    size_t fi = xf.attribute("fontId").as_uint(), li = xf.attribute("fillId").as_uint(), bi = xf.attribute("borderId").as_uint();
    // Font 0 is the workbook's default font, so its properties stay unset in the Style. A missing
    // fontId also reads as 0.
    if (fi > 0 && fi < fonts.size()) {
      pugi::xml_node f = fonts[fi];
      s.font = f.child("name").attribute("val").value();
      s.size = f.child("sz").attribute("val").as_double();
      // An element without val means true, hence the default; val="0" turns it off.
      s.bold = (bool)f.child("b") && f.child("b").attribute("val").as_bool(true);
      s.italic = (bool)f.child("i") && f.child("i").attribute("val").as_bool(true);
      s.underline = (bool)f.child("u");
      if (f.child("color").attribute("rgb")) s.color = argb(f.child("color").attribute("rgb").value());
    }
    if (li < fills.size()) {
      pugi::xml_node p = fills[li].child("patternFill");
      if (!strcmp(p.attribute("patternType").value(), "solid") && p.child("fgColor").attribute("rgb"))
        s.fill = argb(p.child("fgColor").attribute("rgb").value());
    }
    if (bi < borders.size()) {
      // The writer picks sides by kLeft, kTop, kRight and kBottom, so this order has to agree with
      // them.
      static const char* const sides[4] = {"left", "top", "right", "bottom"};
      for (int k = 0; k < 4; ++k) {
        pugi::xml_node b = borders[bi].child(sides[k]);
        s.border[k] = border_style(b.attribute("style").value());
        if (b.child("color").attribute("rgb")) s.border_color[k] = argb(b.child("color").attribute("rgb").value());
      }
    }
    int nf = xf.attribute("numFmtId").as_int();
    // A format defined in the workbook takes precedence over the built-in one of the same id.
    s.numfmt = numfmts.count(nf) ? numfmts[nf] : builtin_numfmt(nf);
    pugi::xml_node al = xf.child("alignment");
    s.halign = halign(al.attribute("horizontal").value());
    s.valign = valign(al.attribute("vertical").value());
    out.push_back(s);
  }
  return out;
}

// Plain strings have one t, rich ones a t in each run r; runs "Hel" and "lo" give "Hello", without
// their formatting.
std::string si_text(pugi::xml_node si) {
  std::string t = si.child("t").text().get();
  for (auto r : si.children("r")) t += r.child("t").text().get();
  return t;
}

bool read_sheet(Zip& zip, const std::string& part, const std::vector<std::string>& strings,
                const std::vector<Style>& styles, Sheet* sh, size_t* cells) {
  pugi::xml_document doc;
  if (!load_xml(zip, part, &doc)) return false;
  pugi::xml_node ws = doc.child("worksheet");
  for (auto col : ws.child("cols").children("col")) {
    int a = col.attribute("min").as_int(), b = col.attribute("max").as_int();
    if (a < 1 || b < a || b > kMaxCol || !col.attribute("width")) continue;
    // With a = 5 and b = 900, b becomes 261, so 257 columns get the width.
    if (b - a > 256) b = a + 256;  // a width for "all columns" is kept for the first ones
    for (int c = a; c <= b; ++c) sh->col_width[c] = col.attribute("width").as_double();
  }
  for (auto row : ws.child("sheetData").children("row")) {
    int r = row.attribute("r").as_int();
    if (r >= 1 && r <= kMaxRow && row.attribute("ht")) sh->row_height[r] = row.attribute("ht").as_double();
    for (auto c : row.children("c")) {
      int rr, cc;
      // A cell is placed by its own reference, not by its row element; one without a usable
      // reference is skipped and not counted.
      if (!parse_cell(c.attribute("r").value(), &rr, &cc)) continue;
      // The counter belongs to read_xlsx and runs on over all sheets, so the limit holds for the
      // workbook.
      if (++*cells > kMaxCells) return false;
      Cell& cell = sh->at(rr, cc);
      size_t si = c.attribute("s").as_uint();
      // A missing s reads as 0 and takes the first format.
      if (si < styles.size()) cell.style = styles[si];
      std::string t = c.attribute("t").value();
      const char* v = c.child("v").text().get();
      if (t == "s") {
        size_t k = (size_t)strtoul(v, nullptr, 10);
        // strtoul turns an empty value into 0, which would wrongly pick the first string, hence
        // the test of *v.
        if (*v && k < strings.size()) {
          cell.kind = Cell::kText;
          cell.text = strings[k];
        }
      } else if (t == "inlineStr") {
        cell.kind = Cell::kText;
        cell.text = si_text(c.child("is"));
      } else if (t == "str" || t == "e") {
        cell.kind = Cell::kText;
        cell.text = v;
      } else if (*v) {
        // Cells without a type land here, and so do booleans, which become 1 or 0.
        cell.kind = Cell::kNumber;
        cell.number = strtod(v, nullptr);
      }
    }
  }
  for (auto m : ws.child("mergeCells").children("mergeCell")) {
    Rect r;
    if (parse_rect(m.attribute("ref").value(), &r) && sh->merges.size() < 100000) sh->merges.push_back(r);
  }
  return true;
}

}  // namespace

bool read_xlsx(const std::string& bytes, Book* book, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  Zip zip;
  if (!zip.open(bytes)) return fail("not a zip archive");
  pugi::xml_document wbdoc, rels;
  if (!load_xml(zip, "xl/workbook.xml", &wbdoc)) return fail("no workbook part");
  // The result is not tested: without relationships targets stays empty, and the first sheet then
  // fails its lookup.
  load_xml(zip, "xl/_rels/workbook.xml.rels", &rels);
  std::map<std::string, std::string> targets;
  for (auto r : rels.child("Relationships").children("Relationship")) {
    std::string t = r.attribute("Target").value();
    // Targets are relative to xl/ unless they start with a slash: "worksheets/sheet1.xml" and
    // "/xl/worksheets/sheet1.xml" both become "xl/worksheets/sheet1.xml".
    targets[r.attribute("Id").value()] = t.rfind("/", 0) == 0 ? t.substr(1) : "xl/" + t;
  }
  std::vector<std::string> strings;
  pugi::xml_document ssdoc;
  // Must come before the sheets, whose text cells hold indexes into this list. The part may be
  // absent.
  if (load_xml(zip, "xl/sharedStrings.xml", &ssdoc))
    for (auto si : ssdoc.child("sst").children("si")) strings.push_back(si_text(si));
  std::vector<Style> styles = read_styles(zip);
  // Filled apart and moved into *book at the end, so a failure leaves the caller's book as it was.
  Book out;
  size_t cells = 0;
  for (auto s : wbdoc.child("workbook").child("sheets").children("sheet")) {
    if (out.sheets.size() >= kMaxSheets) return fail("too many sheets");
    auto it = targets.find(s.attribute("r:id").value());
    if (it == targets.end()) return fail("a sheet without its part");
    auto sh = std::make_shared<Sheet>();
    sh->name = s.attribute("name").value();
    if (!read_sheet(zip, it->second, strings, styles, sh.get(), &cells)) return fail("unreadable sheet");
    out.sheets.push_back(sh);
  }
  if (out.sheets.empty()) return fail("no sheets");
  *book = std::move(out);
  return true;
}

}  // namespace xls
