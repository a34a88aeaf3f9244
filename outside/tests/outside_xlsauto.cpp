// The spreadsheet automation stand-in driven by dispatch ids through COleDispatchDriver,
// as the export code drives it; the written files are read back with openpyxl.
#include <gtest/gtest.h>
#include <afxdisp.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "peer.h"
#include "plat/textconv.h"
#include "support.h"

namespace fs = std::filesystem;

// UTF-8 text (what openpyxl prints) beside the GBK literals the calls take.
#define U8(s) std::string((const char*)u8##s)

namespace {

// Dispatch ids of the spreadsheet's type library.
enum : DISPID {
  kWorkbooks = 0x23C, kScreenUpdating = 0x17E, kVisible = 0x22E, kAdd = 0xB5, kWorksheets = 0x1EE, kItem = 0xAA,
  kActivate = 0x130, kName = 0x6E, kCells = 0xEE, kRange = 0xC5, kResize = 0x100, kFont = 0x92, kInterior = 0x81,
  kBorders = 0x1B3, kEntireColumn = 0xF6, kAutoFit = 0xED, kColumnWidth = 0xF2, kRowHeight = 0x110,
  kHAlign = 0x88, kVAlign = 0x89, kNumberFormat = 0xC1, kMerge = 0x234, kClearContents = 0x71,
  kBorderAround = 0x42B, kLineStyle = 0x77, kWeight = 0x78, kSize = 0x68, kBold = 0x60, kColor = 0x63
};

class Env : public ::testing::Environment {
 public:
  void SetUp() override {
    home = outside_test::make_temp_dir("xlsauto");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  }
  static std::string home;
};
std::string Env::home;
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new Env);

std::string docs() { return Env::home + "/Documents"; }

std::vector<fs::path> books() {
  std::vector<fs::path> v;
  if (fs::exists(docs()))
    for (auto& e : fs::directory_iterator(docs()))
      if (e.path().extension() == ".xlsx") v.push_back(e.path());
  std::sort(v.begin(), v.end());
  return v;
}

void clear_docs() {
  std::error_code ec;
  fs::remove_all(docs(), ec);
}

COleDispatchDriver get(COleDispatchDriver& obj, DISPID id) {
  LPDISPATCH d = nullptr;
  obj.InvokeHelper(id, DISPATCH_PROPERTYGET, VT_DISPATCH, &d, (const BYTE*)VTS_NONE);
  return COleDispatchDriver(d);
}
COleDispatchDriver range(COleDispatchDriver& sheet, const char* a, const char* b) {
  LPDISPATCH d = nullptr;
  sheet.InvokeHelper(kRange, DISPATCH_PROPERTYGET, VT_DISPATCH, &d, (const BYTE*)(VTS_BSTR VTS_BSTR), a, b);
  return COleDispatchDriver(d);
}
void put_int(COleDispatchDriver& obj, DISPID id, int v) { obj.InvokeHelper(id, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, (const BYTE*)VTS_I4, v); }
void put_text(COleDispatchDriver& cells, int row, int col, const char* gbk) {
  cells.InvokeHelper(kItem, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, (const BYTE*)(VTS_I4 VTS_I4 VTS_BSTR), row, col, gbk);
}
void put_number(COleDispatchDriver& cells, int row, int col, double v) {
  cells.InvokeHelper(kItem, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, (const BYTE*)(VTS_I4 VTS_I4 VTS_R8), row, col, v);
}
void call(COleDispatchDriver& obj, DISPID id) { obj.InvokeHelper(id, DISPATCH_METHOD, VT_EMPTY, nullptr, (const BYTE*)VTS_NONE); }
void grid(COleDispatchDriver& r, int rows, int cols) {  // the list export's grid drawing
  COleDispatchDriver borders = get(r, kBorders);
  for (int i = 7; i <= 12; ++i) {
    if ((i == 12 && rows == 1) || (i == 11 && cols == 1)) continue;
    LPDISPATCH d = nullptr;
    borders.InvokeHelper(kItem, DISPATCH_PROPERTYGET, VT_DISPATCH, &d, (const BYTE*)VTS_I4, i);
    COleDispatchDriver border(d);
    put_int(border, kLineStyle, 1);
    put_int(border, kWeight, 2);
  }
}

// The book's lines as openpyxl sees them, keyed by their first three fields.
std::map<std::string, std::string> read_back(const fs::path& book) {
  std::string out = Env::home + "/dump.txt";
  int rc = outside_test::run_program(zytest::python(), {std::string(ZY_SOURCE_DIR) + "/outside/tests/xlsauto_dump.py", book.string(), out});
  EXPECT_EQ(rc, 0) << "openpyxl could not read " << book;
  std::map<std::string, std::string> m;
  std::ifstream f(out);
  std::string line;
  while (std::getline(f, line)) {
    std::vector<std::string> parts;
    std::stringstream ss(line);
    std::string p;
    while (std::getline(ss, p, '\t')) parts.push_back(p);
    if (parts.size() < 2) continue;
    std::string key = parts[0] + " " + parts[1] + (parts.size() > 2 ? " " + parts[2] : "");
    std::string rest;
    for (size_t i = 3; i < parts.size(); ++i) rest += (i > 3 ? "|" : "") + parts[i];
    m[key] = rest;
  }
  return m;
}

struct App {
  App() {
    CoInitialize(nullptr);
    EXPECT_TRUE(app.CreateDispatch("Excel.Application"));
  }
  ~App() { CoUninitialize(); }
  COleDispatchDriver app;
};

// Writes the list-export example: a bold coloured header, numbers, GBK text, a number
// format, a merged title, a grid, a border around and a fill.
void write_report(COleDispatchDriver& app) {
  put_int(app, kScreenUpdating, 0);
  put_int(app, kVisible, 0);
  COleDispatchDriver wbs = get(app, kWorkbooks);
  LPDISPATCH d = nullptr;
  wbs.InvokeHelper(kAdd, DISPATCH_METHOD, VT_DISPATCH, &d, (const BYTE*)VTS_I4, 1);
  COleDispatchDriver wb(d);
  COleDispatchDriver sheets = get(wb, kWorksheets);
  sheets.InvokeHelper(kItem, DISPATCH_PROPERTYGET, VT_DISPATCH, &d, (const BYTE*)VTS_I4, 1);
  COleDispatchDriver sheet(d);
  call(sheet, kActivate);
  sheet.InvokeHelper(kName, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, (const BYTE*)VTS_BSTR, "成交");
  COleDispatchDriver cells = get(sheet, kCells);
  put_text(cells, 1, 1, "合约");
  put_text(cells, 1, 2, "价格");
  put_text(cells, 2, 1, "Au(T+D)");
  put_number(cells, 2, 2, 392.5);
  put_text(cells, 3, 2, "1234.5");  // a number's text becomes a number
  COleDispatchDriver head = range(sheet, "A1", "A1");
  LPDISPATCH rd = nullptr;
  head.InvokeHelper(kResize, DISPATCH_PROPERTYGET, VT_DISPATCH, &rd, (const BYTE*)(VTS_I4 VTS_I4), 1, 2);
  COleDispatchDriver header(rd);
  COleDispatchDriver font = get(header, kFont);
  font.InvokeHelper(kBold, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, (const BYTE*)VTS_BOOL, TRUE);
  put_int(font, kColor, RGB(255, 0, 0));
  COleDispatchDriver interior = get(header, kInterior);
  put_int(interior, kColor, RGB(192, 192, 192));
  COleDispatchDriver price = range(sheet, "b2", "B3");
  price.InvokeHelper(kNumberFormat, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, (const BYTE*)VTS_BSTR, "0.00");
  put_int(price, kHAlign, 4);
  COleDispatchDriver table = range(sheet, "A1:B3", "A1:B3");
  grid(table, 3, 2);
  COleDispatchDriver title = range(sheet, "d5", "f5");
  title.InvokeHelper(kMerge, DISPATCH_METHOD, VT_EMPTY, nullptr, (const BYTE*)VTS_I4, 0);
  put_text(cells, 5, 4, "本期盈亏信息");
  put_int(title, kRowHeight, 20);
  title.InvokeHelper(kBorderAround, DISPATCH_METHOD, VT_EMPTY, nullptr, (const BYTE*)(VTS_I4 VTS_I4 VTS_I4 VTS_I4), 1, 3, 1, 0);
  COleDispatchDriver col = range(sheet, "A1", "A1");
  put_int(col, kColumnWidth, 20);
}

}  // namespace

TEST(XlsAuto, UnknownProgIdIsNotRegistered) {
  CoInitialize(nullptr);
  COleDispatchDriver d;
  COleException e;
  EXPECT_FALSE(d.CreateDispatch("Spreadsheet.Missing", &e));
  EXPECT_EQ(e.m_sc, REGDB_E_CLASSNOTREG);
  // a class of the table whose library is gone is not installed either
  CLSID other = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  plat::com_register_progid("Missing.Application", other, "NoSuchLibrary.dll");
  EXPECT_FALSE(d.CreateDispatch("Missing.Application", &e));
  EXPECT_EQ(e.m_sc, CO_E_DLLNOTFOUND);
  EXPECT_TRUE(plat::com_remove_progid("Missing.Application"));
  EXPECT_FALSE(plat::com_remove_progid("Missing.Application"));
  CoUninitialize();
  // no apartment: CoCreateInstance refuses
  CLSID clsid;
  ASSERT_EQ(CLSIDFromProgID(u"Excel.Application", &clsid), S_OK);
  LPDISPATCH disp = nullptr;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, (void**)&disp), CO_E_NOTINITIALIZED);
}

TEST(XlsAuto, VisibleWorkbookIsWrittenAtReleaseAndReadsBack) {
  clear_docs();
  {
    App a;
    write_report(a.app);
    put_int(a.app, kScreenUpdating, 1);
    put_int(a.app, kVisible, 1);
    EXPECT_TRUE(books().empty());  // nothing is written while the application is referenced
  }
  auto files = books();
  ASSERT_EQ(files.size(), 1u);
  auto m = read_back(files[0]);
  // value | bold | font colour | fill | number format | h-align | borders l,t,r,b | colours | face | size
  EXPECT_EQ(m.count(U8("sheet 成交")), 1u);
  EXPECT_EQ(m.count(U8("cell 成交 A1")), 1u);
  const std::map<std::string, std::string> want = {
      {U8("cell 成交 A1"), U8("'合约'|bold|FF0000|C0C0C0|General|None|thin,thin,thin,thin|-,-")},
      {U8("cell 成交 B1"), U8("'价格'|bold|FF0000|C0C0C0|General|None|thin,thin,thin,thin|-,-")},
      {U8("cell 成交 A2"), U8("'Au(T+D)'|-|-|-|General|None|thin,thin,thin,thin|-,-")},
      {U8("cell 成交 B2"), U8("392.5|-|-|-|0.00|right|thin,thin,thin,thin|-,-")},
      {U8("cell 成交 B3"), U8("1234.5|-|-|-|0.00|right|thin,thin,thin,thin|-,-")},
      {U8("cell 成交 D5"), U8("'本期盈亏信息'|-|-|-|General|None|medium,medium,None,medium|000000,000000")},
  };
  for (auto& [k, v] : want) {
    std::string got = m[k];
    got = got.substr(0, got.rfind('|', got.rfind('|') - 1));  // without face and size
    EXPECT_EQ(got, v) << k;
  }
  EXPECT_EQ(m.count(U8("merge 成交 D5:F5")), 1u);
  EXPECT_EQ(m[U8("height 成交 5")], "20");
  EXPECT_GE(atof(m[U8("width 成交 A")].c_str()), 20.0);
}

TEST(XlsAuto, InvisibleApplicationWritesNothing) {
  clear_docs();
  {
    App a;
    write_report(a.app);
  }
  EXPECT_TRUE(books().empty());
}

TEST(XlsAuto, TemplateSheetsCellsAndFormatsAreCopied) {
  clear_docs();
  {
    App a;
    write_report(a.app);
    put_int(a.app, kVisible, 1);
  }
  auto files = books();
  ASSERT_EQ(files.size(), 1u);
  std::string tpl = Env::home + "/report.xls";
  fs::rename(files[0], tpl);
  {
    App a;
    COleDispatchDriver wbs = get(a.app, kWorkbooks);
    LPDISPATCH d = nullptr;
    wbs.InvokeHelper(kAdd, DISPATCH_METHOD, VT_DISPATCH, &d, (const BYTE*)VTS_BSTR, outside_test::win(tpl).c_str());
    COleDispatchDriver wb(d);
    COleDispatchDriver sheets = get(wb, kWorksheets);
    sheets.InvokeHelper(kItem, DISPATCH_PROPERTYGET, VT_DISPATCH, &d, (const BYTE*)VTS_BSTR, "成交");
    COleDispatchDriver sheet(d);
    sheet.InvokeHelper(kName, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, (const BYTE*)VTS_BSTR, "日结单");
    COleDispatchDriver cells = get(sheet, kCells);
    put_text(cells, 2, 1, "Ag(T+D)");
    COleDispatchDriver blank = range(sheet, "A3", "B3");
    call(blank, kClearContents);
    put_int(a.app, kVisible, 1);
  }
  files = books();
  ASSERT_EQ(files.size(), 1u);
  auto m = read_back(files[0]);
  EXPECT_EQ(m.count(U8("sheet 日结单")), 1u);
  auto starts = [&](const std::string& key, const std::string& prefix) {
    EXPECT_EQ(m[key].rfind(prefix, 0), 0u) << key << ": " << m[key];
  };
  starts(U8("cell 日结单 A2"), "'Ag(T+D)'|");
  starts(U8("cell 日结单 A1"), U8("'合约'|bold|FF0000|C0C0C0|"));
  starts(U8("cell 日结单 B3"), "None|-|-|-|0.00|right|thin");  // cleared, format kept
  EXPECT_EQ(m.count(U8("merge 日结单 D5:F5")), 1u);
}

TEST(XlsAuto, FailuresRaiseTheDispatchErrors) {
  App a;
  COleDispatchDriver wbs = get(a.app, kWorkbooks);
  LPDISPATCH d = nullptr;
  std::string missing = outside_test::win(Env::home + "/nowhere/report.xls");
  try {
    wbs.InvokeHelper(kAdd, DISPATCH_METHOD, VT_DISPATCH, &d, (const BYTE*)VTS_BSTR, missing.c_str());
    ADD_FAILURE() << "a missing template was accepted";
  } catch (COleDispatchException* e) {
    EXPECT_NE(std::string(e->m_strDescription).find(missing), std::string::npos) << (LPCTSTR)e->m_strDescription;
    EXPECT_EQ(e->m_scError, DISP_E_EXCEPTION);
    e->Delete();
  }
  std::string junk = Env::home + "/junk.xls";
  std::ofstream(junk) << "PK not a workbook";
  try {
    wbs.InvokeHelper(kAdd, DISPATCH_METHOD, VT_DISPATCH, &d, (const BYTE*)VTS_BSTR, outside_test::win(junk).c_str());
    ADD_FAILURE() << "an unreadable template was accepted";
  } catch (COleDispatchException* e) {
    EXPECT_NE(std::string(e->m_strDescription).find("junk.xls"), std::string::npos);
    e->Delete();
  }
  wbs.InvokeHelper(kAdd, DISPATCH_METHOD, VT_DISPATCH, &d, (const BYTE*)VTS_I4, 1);
  COleDispatchDriver wb(d);
  COleDispatchDriver sheets = get(wb, kWorksheets);
  struct Case {
    const char* what;
    std::function<void()> call;
    SCODE sc;
  };
  COleDispatchDriver sheet;
  sheets.InvokeHelper(kItem, DISPATCH_PROPERTYGET, VT_DISPATCH, &d, (const BYTE*)VTS_I4, 1);
  sheet.AttachDispatch(d);
  COleDispatchDriver cells = get(sheet, kCells);
  const Case cases[] = {
      {"sheet 2 of a one-sheet book", [&] { sheets.InvokeHelper(kItem, DISPATCH_PROPERTYGET, VT_DISPATCH, &d, (const BYTE*)VTS_I4, 2); }, DISP_E_BADINDEX},
      {"a row that is no number", [&] { cells.InvokeHelper(kItem, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, (const BYTE*)(VTS_BSTR VTS_I4 VTS_I4), "x", 1, 2); }, DISP_E_TYPEMISMATCH},
      {"an unknown member", [&] { call(sheet, 0x7777); }, DISP_E_MEMBERNOTFOUND},
  };
  for (auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.what;
    } catch (COleException* e) {
      EXPECT_EQ(e->m_sc, c.sc) << c.what;
      e->Delete();
    }
  }
  try {
    range(sheet, "A0", "A1");
    ADD_FAILURE() << "row 0";
  } catch (COleDispatchException* e) {
    e->Delete();
  }
}
