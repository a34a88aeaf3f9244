// The spreadsheet application's automation objects (the class of "Excel.Application"):
// Application, Workbooks, Workbook, Worksheets, Worksheet, Range, Font, Interior, Borders
// and Border, invoked by dispatch id. The workbook stays in memory; when the last reference
// to an application that was made visible goes, each of its workbooks is written as a new
// .xlsx file in the user's documents folder and shown with the desktop's viewer.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "plat/oleauto.h"
#include "plat/paths.h"
#include "plat/textconv.h"
#include "windows.h"
#include "xls_book.h"

namespace {

using xls::Book;
using xls::Cell;
using xls::Rect;
using xls::Sheet;

// ---- arguments and errors

struct Call {
  std::vector<const VARIANT*> args;  // positional, in natural order
  const VARIANT* value = nullptr;    // the value of a property put
  EXCEPINFO* excep = nullptr;
  UINT* arg_err = nullptr;
};

const VARIANT* deref(const VARIANT* v) {
  while (v && v->vt == (VT_VARIANT | VT_BYREF)) v = v->pvarVal;
  return v;
}

bool missing(const VARIANT* v) {
  v = deref(v);
  return !v || v->vt == VT_EMPTY || (v->vt == VT_ERROR && v->scode == DISP_E_PARAMNOTFOUND);
}

HRESULT to_double(const VARIANT* v, double* out) {
  VARIANT tmp;
  VariantInit(&tmp);
  HRESULT hr = VariantChangeType(&tmp, deref(v), 0, VT_R8);
  if (FAILED(hr)) return hr == DISP_E_OVERFLOW ? hr : DISP_E_TYPEMISMATCH;
  *out = tmp.dblVal;
  return S_OK;
}

HRESULT to_long(const VARIANT* v, long* out) {
  double d;
  HRESULT hr = to_double(v, &d);
  if (FAILED(hr)) return hr;
  if (std::fabs(d) > 2147483647.0) return DISP_E_OVERFLOW;
  *out = std::lround(d);
  return S_OK;
}

// A text argument as UTF-8; numbers are taken as their decimal text.
HRESULT to_text(const VARIANT* v, std::string* out) {
  VARIANT tmp;
  VariantInit(&tmp);
  HRESULT hr = VariantChangeType(&tmp, deref(v), 0, VT_BSTR);
  if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
  *out = plat::utf16_to_utf8(std::u16string(tmp.bstrVal, SysStringLen(tmp.bstrVal)));
  VariantClear(&tmp);
  return S_OK;
}

HRESULT raise(Call& c, const std::string& gbk_description) {
  if (c.excep) {
    memset(c.excep, 0, sizeof *c.excep);
    c.excep->wCode = 1004;
    c.excep->bstrSource = plat::bstr_from_gbk("Microsoft Excel");
    c.excep->bstrDescription = plat::bstr_from_gbk(gbk_description.c_str());
    c.excep->scode = DISP_E_EXCEPTION;
  }
  return DISP_E_EXCEPTION;
}

// Excel's colours are 0xBBGGRR; the file's are 0xRRGGBB.
long file_rgb(long bgr) { return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF); }

int h_align(long v) {
  switch (v) {
    case -4131: case 2: return 1;   // left
    case -4108: case 3: return 2;   // centre
    case -4152: case 4: return 3;   // right
    case 5: return 4;               // fill
    case -4130: return 5;           // justify
    case 7: return 6;               // centre across selection
    case -4117: return 7;           // distributed
    default: return 0;              // general
  }
}
int v_align(long v) {
  switch (v) {
    case -4160: case 1: return 8;   // top
    case -4108: case 2: return 10;  // centre
    case -4107: case 3: return 9;   // bottom
    case -4130: case 4: return 11;  // justify
    case -4117: case 5: return 12;  // distributed
    default: return 0;
  }
}
// (line style, weight) -> the file's border type; 0 none.
int border_type(long style, long weight) {
  bool heavy = weight == -4138 || weight == 3 || weight == 4;
  switch (style) {
    case -4142: return 0;                                  // none
    case -4115: return heavy ? 8 : 3;                      // dash
    case -4118: return 4;                                  // dot
    case -4119: return 6;                                  // double
    case 4: return heavy ? 10 : 9;                         // dash dot
    case 5: return heavy ? 12 : 11;                        // dash dot dot
    case 13: return 13;                                    // slanted dash dot
    default:                                               // continuous
      if (weight == 1) return 7;
      if (weight == 4) return 5;
      return heavy ? 2 : 1;
  }
}
long palette(long index) {  // the first entries of the default colour index table, 0xBBGGRR
  static const long p[] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00};
  return index >= 1 && index <= 8 ? p[index - 1] : 0;
}

// ---- the dispatch base

class Disp : public IDispatch {
 public:
  virtual ~Disp() = default;
  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) override {
    for (UINT i = 0; ids && i < count; ++i) ids[i] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;  // callers invoke by dispatch id
  }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p, VARIANT* result, EXCEPINFO* excep,
                 UINT* arg_err) override {
    Call c;
    c.excep = excep;
    c.arg_err = arg_err;
    UINT n = p ? p->cArgs : 0;
    UINT named = p ? p->cNamedArgs : 0;
    if (n && (!p->rgvarg || named > n)) return E_INVALIDARG;
    bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    if (named > 1 || (named == 1 && (!put || p->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT))) return DISP_E_NONAMEDARGS;
    UINT first = 0;
    if (put) {
      if (n == 0) return DISP_E_BADPARAMCOUNT;
      c.value = &p->rgvarg[0];  // the value comes first, named or not
      first = 1;
    }
    for (UINT i = n; i-- > first;) c.args.push_back(&p->rgvarg[i]);
    if (result) VariantInit(result);
    return member(id, flags, c, result);
  }

 protected:
  virtual HRESULT member(DISPID id, WORD flags, Call& c, VARIANT* result) = 0;
  static HRESULT give(VARIANT* result, Disp* obj) {
    if (!result) {
      obj->Release();
      return S_OK;
    }
    result->vt = VT_DISPATCH;
    result->pdispVal = obj;
    return S_OK;
  }
  static HRESULT give_bool(VARIANT* result, bool v) {
    if (result) {
      result->vt = VT_BOOL;
      result->boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
    }
    return S_OK;
  }

 private:
  std::atomic<ULONG> refs_{1};
};

// ---- application state and saving

struct AppState {
  bool visible = false;
  bool screen_updating = true;
  std::vector<std::shared_ptr<Book>> books;
};

std::string documents_folder() {
  char win[MAX_PATH];
  if (FAILED(SHGetFolderPathA(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, win))) return std::string();
  return plat::to_host_path(win);
}

bool headless_display() {
  const char* hl = getenv("ZY_HEADLESS");
  const char* d = getenv("DISPLAY");
  return (hl && strcmp(hl, "1") == 0) || !d || !*d;
}

bool on_path(const char* program) {
  const char* path = getenv("PATH");
  if (!path) return false;
  std::stringstream ss(path);
  std::string dir;
  while (std::getline(ss, dir, ':'))
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// Writes the book to a new file named from the time; never over an existing file.
void save_and_show(const Book& book) {
  std::string dir = documents_folder();
  if (dir.empty()) return;
  mkdir(dir.c_str(), 0700);
  char stamp[32];
  time_t now = time(nullptr);
  struct tm tm;
  localtime_r(&now, &tm);
  strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &tm);
  std::string tmp = dir + "/.Book_" + stamp + "_" + std::to_string(getpid()) + ".tmp";
  std::string err;
  if (!xls::write_xlsx(book, tmp, &err)) {
    unlink(tmp.c_str());
    fprintf(stderr, "XlsAuto: %s\n", err.c_str());
    return;
  }
  std::string final_path;
  for (int k = 1; k < 1000; ++k) {
    std::string name = dir + "/Book_" + stamp + (k > 1 ? "_" + std::to_string(k) : "") + ".xlsx";
    if (link(tmp.c_str(), name.c_str()) == 0) {
      final_path = name;
      break;
    }
    if (errno != EEXIST) break;
  }
  unlink(tmp.c_str());
  if (final_path.empty() || headless_display() || !on_path("xdg-open")) return;
  ShellExecuteA(nullptr, "open", plat::to_windows_path(final_path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// ---- objects

// An object that works on a rectangle of a sheet.
class OnRange : public Disp {
 public:
  OnRange(std::shared_ptr<Sheet> s, Rect r) : sheet_(std::move(s)), rect_(r) {}

 protected:
  std::shared_ptr<Sheet> sheet_;
  Rect rect_;
};

class Font : public OnRange {
 public:
  using OnRange::OnRange;
  HRESULT member(DISPID id, WORD flags, Call& c, VARIANT* result) override;
};

class Interior : public OnRange {
 public:
  using OnRange::OnRange;
  HRESULT member(DISPID id, WORD flags, Call& c, VARIANT* result) override;
};

class Borders : public OnRange {
 public:
  using OnRange::OnRange;
  HRESULT member(DISPID id, WORD flags, Call& c, VARIANT* result) override;
};

class Border : public OnRange {
 public:
  Border(std::shared_ptr<Sheet> s, Rect r, long index) : OnRange(std::move(s), r), index_(index) {}
  HRESULT member(DISPID id, WORD flags, Call& c, VARIANT* result) override;

 private:
  long index_;
  long style_ = 1, weight_ = 2, color_ = -1;
};

class Range : public OnRange {
 public:
  using OnRange::OnRange;
  HRESULT member(DISPID id, WORD flags, Call& c, VARIANT* result) override;

 private:
  HRESULT put_value(int row, int col, const VARIANT* v);
  HRESULT border_around(Call& c);
  void autofit();
};

class Worksheet : public Disp {
 public:
  explicit Worksheet(std::shared_ptr<Sheet> s) : sheet_(std::move(s)) {}
  HRESULT member(DISPID id, WORD flags, Call& c, VARIANT* result) override;

 private:
  std::shared_ptr<Sheet> sheet_;
};

class Worksheets : public Disp {
 public:
  explicit Worksheets(std::shared_ptr<Book> b) : book_(std::move(b)) {}
  HRESULT member(DISPID id, WORD flags, Call& c, VARIANT* result) override;

 private:
  std::shared_ptr<Book> book_;
};

class Workbook : public Disp {
 public:
  explicit Workbook(std::shared_ptr<Book> b) : book_(std::move(b)) {}
  HRESULT member(DISPID id, WORD flags, Call& c, VARIANT* result) override {
    if (id == 0x1EE || id == 0x1E5) return give(result, new Worksheets(book_));  // Worksheets, Sheets
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  std::shared_ptr<Book> book_;
};

class Workbooks : public Disp {
 public:
  explicit Workbooks(std::shared_ptr<AppState> a) : app_(std::move(a)) {}
  HRESULT member(DISPID id, WORD flags, Call& c, VARIANT* result) override;

 private:
  std::shared_ptr<AppState> app_;
};

class Application : public Disp {
 public:
  Application() : app_(std::make_shared<AppState>()) {}
  ~Application() override {
    if (!app_->visible) return;  // released while invisible: nothing is shown, nothing written
    for (auto& b : app_->books) save_and_show(*b);
  }
  HRESULT member(DISPID id, WORD flags, Call& c, VARIANT* result) override;

 private:
  std::shared_ptr<AppState> app_;
};

// Applies f to each cell of r; a rectangle too large to fill touches only existing cells.
template <typename F>
void for_cells(Sheet& sh, const Rect& r, F f) {
  if ((long long)r.rows() * r.cols() <= 1000000) {
    for (int row = r.r1; row <= r.r2; ++row)
      for (int col = r.c1; col <= r.c2; ++col) f(sh.at(row, col), row, col);
    return;
  }
  for (auto& [pos, cell] : sh.cells)
    if (pos.first >= r.r1 && pos.first <= r.r2 && pos.second >= r.c1 && pos.second <= r.c2) f(cell, pos.first, pos.second);
}

HRESULT Font::member(DISPID id, WORD flags, Call& c, VARIANT*) {
  if (!(flags & DISPATCH_PROPERTYPUT)) return DISP_E_MEMBERNOTFOUND;
  std::string name;
  double d = 0;
  HRESULT hr = id == 0x6E ? to_text(c.value, &name) : to_double(c.value, &d);
  if (FAILED(hr)) return hr;
  switch (id) {
    case 0x6E: for_cells(*sheet_, rect_, [&](Cell& cell, int, int) { cell.style.font = name; }); return S_OK;
    case 0x68: for_cells(*sheet_, rect_, [&](Cell& cell, int, int) { cell.style.size = d; }); return S_OK;
    case 0x60: for_cells(*sheet_, rect_, [&](Cell& cell, int, int) { cell.style.bold = d != 0; }); return S_OK;
    case 0x65: for_cells(*sheet_, rect_, [&](Cell& cell, int, int) { cell.style.italic = d != 0; }); return S_OK;
    case 0x6A: for_cells(*sheet_, rect_, [&](Cell& cell, int, int) { cell.style.underline = d != 0 && d != -4142; }); return S_OK;
    case 0x63: for_cells(*sheet_, rect_, [&](Cell& cell, int, int) { cell.style.color = file_rgb((long)d); }); return S_OK;
    default: return DISP_E_MEMBERNOTFOUND;
  }
}

HRESULT Interior::member(DISPID id, WORD flags, Call& c, VARIANT*) {
  if (id != 0x63 || !(flags & DISPATCH_PROPERTYPUT)) return DISP_E_MEMBERNOTFOUND;
  long v;
  HRESULT hr = to_long(c.value, &v);
  if (FAILED(hr)) return hr;
  for_cells(*sheet_, rect_, [&](Cell& cell, int, int) { cell.style.fill = file_rgb(v); });
  return S_OK;
}

// Sets one border of a range: edges 7 to 10, inside lines 11 and 12.
void set_border(Sheet& sh, const Rect& r, long index, int type, long color) {
  for_cells(sh, r, [&](Cell& cell, int row, int col) {
    auto side = [&](int s) {
      cell.style.border[s] = type;
      cell.style.border_color[s] = color;
    };
    switch (index) {
      case 7: if (col == r.c1) side(xls::kLeft); break;
      case 8: if (row == r.r1) side(xls::kTop); break;
      case 9: if (row == r.r2) side(xls::kBottom); break;
      case 10: if (col == r.c2) side(xls::kRight); break;
      case 11:
        if (col > r.c1) side(xls::kLeft);
        if (col < r.c2) side(xls::kRight);
        break;
      case 12:
        if (row > r.r1) side(xls::kTop);
        if (row < r.r2) side(xls::kBottom);
        break;
      default: break;
    }
  });
}

HRESULT Border::member(DISPID id, WORD flags, Call& c, VARIANT*) {
  if (!(flags & DISPATCH_PROPERTYPUT)) return DISP_E_MEMBERNOTFOUND;
  long v;
  HRESULT hr = to_long(c.value, &v);
  if (FAILED(hr)) return hr;
  if (id == 0x77) style_ = v;
  else if (id == 0x78) weight_ = v;
  else if (id == 0x63) color_ = file_rgb(v);
  else return DISP_E_MEMBERNOTFOUND;
  set_border(*sheet_, rect_, index_, border_type(style_, weight_), color_);
  return S_OK;
}

HRESULT Borders::member(DISPID id, WORD, Call& c, VARIANT* result) {
  if (id != 0xAA && id != DISPID_VALUE) return DISP_E_MEMBERNOTFOUND;
  if (c.args.size() != 1) return DISP_E_BADPARAMCOUNT;
  long index;
  HRESULT hr = to_long(c.args[0], &index);
  if (FAILED(hr)) return hr;
  if (index < 5 || index > 12) return raise(c, "Unable to get the Item property of the Borders class");
  return give(result, new Border(sheet_, rect_, index));
}

HRESULT Range::put_value(int row, int col, const VARIANT* v) {
  if (row < 1 || col < 1 || row > xls::kMaxRow || col > xls::kMaxCol) return DISP_E_BADINDEX;
  v = deref(v);
  Cell& cell = sheet_->at(row, col);
  if (missing(v)) {
    cell.kind = Cell::kNone;
    cell.text.clear();
    return S_OK;
  }
  if (v->vt == VT_BSTR) {
    std::string text = plat::utf16_to_utf8(std::u16string(v->bstrVal ? v->bstrVal : u"", SysStringLen(v->bstrVal)));
    // like typing into a cell: a number's text becomes the number unless the cell is text
    char* end = nullptr;
    double d = text.empty() ? 0 : strtod(text.c_str(), &end);
    bool numeric = !text.empty() && end && !*end && std::isfinite(d) && !isspace((unsigned char)text[0]) &&
                   text.find_first_of("xXpPnN") == std::string::npos;
    if (numeric && cell.style.numfmt != "@") {
      cell.kind = Cell::kNumber;
      cell.number = d;
    } else {
      cell.kind = text.empty() ? Cell::kNone : Cell::kText;
      cell.text = text;
    }
    return S_OK;
  }
  double d;
  HRESULT hr = to_double(v, &d);
  if (FAILED(hr)) return hr;
  cell.kind = Cell::kNumber;
  cell.number = d;
  return S_OK;
}

HRESULT Range::border_around(Call& c) {
  long style = 1, weight = 2, index = -4105, color = -1;
  HRESULT hr = S_OK;
  if (c.args.size() > 0 && !missing(c.args[0])) hr = to_long(c.args[0], &style);
  if (SUCCEEDED(hr) && c.args.size() > 1 && !missing(c.args[1])) hr = to_long(c.args[1], &weight);
  if (SUCCEEDED(hr) && c.args.size() > 2 && !missing(c.args[2])) hr = to_long(c.args[2], &index);
  if (SUCCEEDED(hr) && c.args.size() > 3 && !missing(c.args[3])) hr = to_long(c.args[3], &color);
  if (FAILED(hr)) return hr;
  long rgb = color >= 0 ? file_rgb(color) : index > 0 ? file_rgb(palette(index)) : -1;
  int type = border_type(style, weight);
  for (long e = 7; e <= 10; ++e) set_border(*sheet_, rect_, e, type, rgb);
  return S_OK;
}

// Column widths from the longest text in each column (a CJK character counts twice).
void Range::autofit() {
  std::map<int, double> width;
  for (auto& [pos, cell] : sheet_->cells) {
    if (pos.second < rect_.c1 || pos.second > rect_.c2 || pos.first < rect_.r1 || pos.first > rect_.r2) continue;
    std::string text = cell.kind == Cell::kText ? cell.text : cell.kind == Cell::kNumber ? std::to_string(cell.number) : "";
    double w = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      unsigned char ch = (unsigned char)text[i];
      if (ch < 0x80) w += 1;
      else if ((ch & 0xC0) == 0xC0) w += 2;
    }
    if (cell.style.size > 0) w *= cell.style.size / 11.0;
    width[pos.second] = std::max(width[pos.second], w + 1);
  }
  for (auto& [c, w] : width) sheet_->col_width[c] = std::min(w, 255.0);
}

HRESULT Range::member(DISPID id, WORD flags, Call& c, VARIANT* result) {
  bool put = flags & DISPATCH_PROPERTYPUT;
  switch (id) {
    case 0xAA:  // Item (row, column)
    case DISPID_VALUE: {
      if (c.args.empty()) return DISP_E_BADPARAMCOUNT;
      long row, col = 1;
      HRESULT hr = to_long(c.args[0], &row);
      if (SUCCEEDED(hr) && c.args.size() > 1) hr = to_long(c.args[1], &col);
      if (FAILED(hr)) return hr;
      int r = rect_.r1 + (int)row - 1, k = rect_.c1 + (int)col - 1;
      if (put) return put_value(r, k, c.value);
      if (r < 1 || k < 1 || r > xls::kMaxRow || k > xls::kMaxCol) return DISP_E_BADINDEX;
      return give(result, new Range(sheet_, {r, k, r, k}));
    }
    case 0x06: {  // Value
      if (!put) return DISP_E_MEMBERNOTFOUND;
      HRESULT hr = S_OK;
      for_cells(*sheet_, rect_, [&](Cell&, int r, int k) {
        if (SUCCEEDED(hr)) hr = put_value(r, k, c.value);
      });
      return hr;
    }
    case 0x100: {  // Resize (rows, columns)
      long rows = rect_.rows(), cols = rect_.cols();
      HRESULT hr = S_OK;
      if (c.args.size() > 0 && !missing(c.args[0])) hr = to_long(c.args[0], &rows);
      if (SUCCEEDED(hr) && c.args.size() > 1 && !missing(c.args[1])) hr = to_long(c.args[1], &cols);
      if (FAILED(hr)) return hr;
      if (rows < 1 || cols < 1 || rect_.r1 + rows - 1 > xls::kMaxRow || rect_.c1 + cols - 1 > xls::kMaxCol)
        return raise(c, "Application-defined or object-defined error");
      return give(result, new Range(sheet_, {rect_.r1, rect_.c1, rect_.r1 + (int)rows - 1, rect_.c1 + (int)cols - 1}));
    }
    case 0x92: return give(result, new Font(sheet_, rect_));
    case 0x81: return give(result, new Interior(sheet_, rect_));
    case 0x1B3: return give(result, new Borders(sheet_, rect_));
    case 0xF6: return give(result, new Range(sheet_, {1, rect_.c1, xls::kMaxRow, rect_.c2}));  // EntireColumn
    case 0xF7: return give(result, new Range(sheet_, {rect_.r1, 1, rect_.r2, xls::kMaxCol}));  // EntireRow
    case 0xED: autofit(); return give_bool(result, true);
    case 0x71:  // ClearContents
      for (auto& [pos, cell] : sheet_->cells)
        if (pos.first >= rect_.r1 && pos.first <= rect_.r2 && pos.second >= rect_.c1 && pos.second <= rect_.c2) {
          cell.kind = Cell::kNone;
          cell.text.clear();
        }
      return give_bool(result, true);
    case 0x234: {  // Merge (across)
      std::vector<Rect> keep;
      for (auto& m : sheet_->merges)  // a new merge takes over the areas it overlaps
        if (m.r2 < rect_.r1 || m.r1 > rect_.r2 || m.c2 < rect_.c1 || m.c1 > rect_.c2) keep.push_back(m);
      long across = 0;
      if (!c.args.empty() && !missing(c.args[0]) && FAILED(to_long(c.args[0], &across))) return DISP_E_TYPEMISMATCH;
      if (rect_.rows() * (long long)rect_.cols() > 1) {
        if (across)
          for (int r = rect_.r1; r <= rect_.r2; ++r) keep.push_back({r, rect_.c1, r, rect_.c2});
        else
          keep.push_back(rect_);
      }
      sheet_->merges = keep;
      return S_OK;
    }
    case 0x42B: return border_around(c);
    case 0xF2: case 0x110: case 0x88: case 0x89: case 0xC1: break;
    default: return DISP_E_MEMBERNOTFOUND;
  }
  if (!put) return DISP_E_MEMBERNOTFOUND;
  if (id == 0xC1) {
    std::string fmt;
    HRESULT hr = to_text(c.value, &fmt);
    if (FAILED(hr)) return hr;
    for_cells(*sheet_, rect_, [&](Cell& cell, int, int) { cell.style.numfmt = fmt == "General" ? "" : fmt; });
    return S_OK;
  }
  double d;
  HRESULT hr = to_double(c.value, &d);
  if (FAILED(hr)) return hr;
  if (id == 0xF2) {
    if (d < 0 || d > 255) return raise(c, "Unable to set the ColumnWidth property of the Range class");
    for (int k = rect_.c1; k <= rect_.c2 && k <= rect_.c1 + 16384; ++k) sheet_->col_width[k] = d;
  } else if (id == 0x110) {
    if (d < 0 || d > 409) return raise(c, "Unable to set the RowHeight property of the Range class");
    for (int r = rect_.r1; r <= rect_.r2 && r <= rect_.r1 + 65536; ++r) sheet_->row_height[r] = d;
  } else if (id == 0x88) {
    int a = h_align(std::lround(d));
    for_cells(*sheet_, rect_, [&](Cell& cell, int, int) { cell.style.halign = a; });
  } else {
    int a = v_align(std::lround(d));
    for_cells(*sheet_, rect_, [&](Cell& cell, int, int) { cell.style.valign = a; });
  }
  return S_OK;
}

HRESULT Worksheet::member(DISPID id, WORD flags, Call& c, VARIANT* result) {
  switch (id) {
    case 0x130: return S_OK;  // Activate
    case 0x6E:                // Name
      if (flags & DISPATCH_PROPERTYPUT) {
        std::string name;
        HRESULT hr = to_text(c.value, &name);
        if (FAILED(hr)) return hr;
        if (name.empty() || name.size() > 93) return raise(c, "Unable to set the Name property of the Worksheet class");
        sheet_->name = name;
        return S_OK;
      }
      if (result) {
        result->vt = VT_BSTR;
        result->bstrVal = plat::bstr_from_gbk(plat::utf8_to_gbk(sheet_->name).c_str());
      }
      return S_OK;
    case 0xEE: return give(result, new Range(sheet_, {1, 1, xls::kMaxRow, xls::kMaxCol}));  // Cells
    case 0xC5: {  // Range (cell or rectangle [, cell or rectangle])
      if (c.args.empty() || c.args.size() > 2) return DISP_E_BADPARAMCOUNT;
      Rect box{};
      for (size_t i = 0; i < c.args.size(); ++i) {
        if (i == 1 && missing(c.args[1])) break;
        std::string text;
        Rect r;
        HRESULT hr = to_text(c.args[i], &text);
        if (FAILED(hr)) return hr;
        if (!xls::parse_rect(text, &r)) return raise(c, "Method 'Range' of object '_Worksheet' failed");
        box = i == 0 ? r : Rect{std::min(box.r1, r.r1), std::min(box.c1, r.c1), std::max(box.r2, r.r2), std::max(box.c2, r.c2)};
      }
      return give(result, new Range(sheet_, box));
    }
    default: return DISP_E_MEMBERNOTFOUND;
  }
}

HRESULT Worksheets::member(DISPID id, WORD, Call& c, VARIANT* result) {
  if (id == 0x76) {  // Count
    if (result) {
      result->vt = VT_I4;
      result->lVal = (LONG)book_->sheets.size();
    }
    return S_OK;
  }
  if (id != 0xAA && id != DISPID_VALUE) return DISP_E_MEMBERNOTFOUND;
  if (c.args.size() != 1) return DISP_E_BADPARAMCOUNT;
  const VARIANT* v = deref(c.args[0]);
  if (v->vt == VT_BSTR) {
    std::string name = plat::utf16_to_utf8(std::u16string(v->bstrVal ? v->bstrVal : u"", SysStringLen(v->bstrVal)));
    for (auto& s : book_->sheets)
      if (strcasecmp(s->name.c_str(), name.c_str()) == 0) return give(result, new Worksheet(s));
    return DISP_E_BADINDEX;
  }
  long index;
  HRESULT hr = to_long(v, &index);
  if (FAILED(hr)) return hr;
  if (index < 1 || index > (long)book_->sheets.size()) return DISP_E_BADINDEX;
  return give(result, new Worksheet(book_->sheets[index - 1]));
}

std::string read_file(const std::string& host, bool* ok) {
  std::ifstream f(host, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  *ok = f.good() || f.eof();
  if (!f.is_open()) *ok = false;
  return ss.str();
}

HRESULT Workbooks::member(DISPID id, WORD, Call& c, VARIANT* result) {
  if (id == 0x76) {  // Count
    if (result) {
      result->vt = VT_I4;
      result->lVal = (LONG)app_->books.size();
    }
    return S_OK;
  }
  if (id != 0xB5) return DISP_E_MEMBERNOTFOUND;
  auto book = std::make_shared<Book>();
  const VARIANT* t = c.args.empty() ? nullptr : deref(c.args[0]);
  if (!missing(t) && t->vt == VT_BSTR) {  // a template file
    std::string gbk = plat::gbk_from_bstr(t->bstrVal);
    bool ok = false;
    std::string bytes = read_file(plat::to_host_path(gbk), &ok);
    std::string why;
    if (!ok || bytes.size() > (256u << 20)) return raise(c, "Cannot open the template '" + gbk + "': the file is missing or unreadable.");
    if (!xls::read_xlsx(bytes, book.get(), &why)) return raise(c, "Cannot open the template '" + gbk + "': " + why + ".");
  } else {
    auto s = std::make_shared<Sheet>();
    s->name = "Sheet1";
    book->sheets.push_back(s);
  }
  app_->books.push_back(book);
  return give(result, new Workbook(book));
}

HRESULT Application::member(DISPID id, WORD flags, Call& c, VARIANT* result) {
  bool put = flags & DISPATCH_PROPERTYPUT;
  switch (id) {
    case 0x23C: return give(result, new Workbooks(app_));
    case 0x17E:
    case 0x22E: {
      bool& field = id == 0x22E ? app_->visible : app_->screen_updating;
      if (!put) return give_bool(result, field);
      double d;
      HRESULT hr = to_double(c.value, &d);
      if (FAILED(hr)) return hr;
      field = d != 0;
      return S_OK;
    }
    default: return DISP_E_MEMBERNOTFOUND;
  }
}

class Factory : public IClassFactory {
 public:
  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }  // static object
  ULONG Release() override { return 1; }
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    Application* app = new Application();
    HRESULT hr = app->QueryInterface(iid, out);
    app->Release();
    return hr;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
};

const CLSID kClsidApplication = {0x00024500, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  static Factory factory;
  if (!out) return E_POINTER;
  *out = nullptr;
  if (clsid != kClsidApplication) return CLASS_E_CLASSNOTAVAILABLE;
  return factory.QueryInterface(iid, out);
}
