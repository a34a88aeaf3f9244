// The workbook model of the spreadsheet stand-in: sheets of cells with values and formats,
// merged areas, column widths and row heights. Rows and columns are 1-based. Texts are
// UTF-8 here; the automation side converts from GBK.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace xls {

constexpr int kMaxRow = 1048576;
constexpr int kMaxCol = 16384;

// Border sides: left, top, right, bottom. Style values are libxlsxwriter's border types.
enum Side { kLeft, kTop, kRight, kBottom };

struct Style {
  std::string font;        // empty: the default face
  double size = 0;         // 0: the default size
  bool bold = false, italic = false, underline = false;
  long color = -1;         // font colour, 0xRRGGBB; -1 automatic
  long fill = -1;          // interior colour, 0xRRGGBB; -1 none
  int halign = 0, valign = 0;  // libxlsxwriter alignment values, 0 general/default
  std::string numfmt;      // empty: General
  int border[4] = {0, 0, 0, 0};
  long border_color[4] = {-1, -1, -1, -1};
  std::string key() const;  // equal for equal styles
};

struct Cell {
  enum Kind { kNone, kNumber, kText } kind = kNone;
  double number = 0;
  std::string text;
  Style style;
};

struct Rect {
  int r1, c1, r2, c2;  // inclusive, r1 <= r2, c1 <= c2
  int rows() const { return r2 - r1 + 1; }
  int cols() const { return c2 - c1 + 1; }
  bool operator==(const Rect& o) const { return r1 == o.r1 && c1 == o.c1 && r2 == o.r2 && c2 == o.c2; }
};

struct Sheet {
  using Cells = std::map<std::pair<int, int>, Cell>;
  std::string name;
  Cells cells;                       // (row, column); cells are added, never removed
  std::vector<Rect> merges;          // disjoint
  std::map<int, double> col_width;   // characters
  std::map<int, double> row_height;  // points
  // The cell, added when missing. Cells are mostly reached in order (row by row, left to
  // right): the one after the last reached is found without a search.
  Cell& at(int r, int c) {
    const std::pair<int, int> key{r, c};
    if (last_.set) {
      Cells::iterator it = last_.it;
      if (it->first == key) return it->second;
      if (it->first < key) {
        ++it;
        if (it == cells.end() || key < it->first) it = cells.emplace_hint(it, key, Cell{});
        if (it->first == key) {
          last_.it = it;
          return it->second;
        }
      }
    }
    last_.it = cells.try_emplace(key).first;
    last_.set = true;
    return last_.it->second;
  }

 private:
  // The last cell reached; a copy of the sheet starts without one (it points into another map).
  struct Last {
    Cells::iterator it;
    bool set = false;
    Last() = default;
    Last(const Last&) {}
    Last& operator=(const Last&) {
      set = false;
      return *this;
    }
  } last_;
};

struct Book {
  std::vector<std::shared_ptr<Sheet>> sheets;
};

// Writes the book as .xlsx to a host path; false with a reason on failure.
bool write_xlsx(const Book& book, const std::string& path, std::string* error);
// Reads an .xlsx (a zip of XML parts) into book; false with a reason when the data is not
// a workbook this reader understands. Never throws, bounded in memory by the input.
bool read_xlsx(const std::string& bytes, Book* book, std::string* error);

// "A1" -> (1, 1); letters in either case; false for anything else or out of range.
bool parse_cell(const std::string& s, int* row, int* col);
// "A1" or "A1:C3" -> rectangle; false when malformed.
bool parse_rect(const std::string& s, Rect* r);

}  // namespace xls
