// Indicator formulas: the series operations' rules on small series, the indicators' count
// and input checks, and every line of the fifteen indicators against an independent
// reference (kline_golden.py) on a fixture with rises, falls, a flat stretch and zero volumes.
#include <plat/paths.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "Expresion.h"
#include "TechTarget.h"
#include "kline_tmpdir.h"

namespace fs = std::filesystem;

namespace {

using Values = std::vector<std::optional<double>>;
// Stands for "no value at this bar" in the expected series, as distinct from a value of 0.
constexpr std::nullopt_t E = std::nullopt;

// Writes only the bars that have a value; the tests rely on Alloc leaving the others null, also
// when the array is used again.
void Fill(CValueArray& a, const Values& v) {
  a.Alloc((UINT)v.size());
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i]) a.GetAt((UINT)i).value = *v[i];
}
// With n = 0 the pointer is not touched, so the null series of an empty bar list can be read too.
Values Read(const CDouble* p, int n) {
  Values v(n);
  for (int i = 0; i < n; ++i)
    if (!p[i].IsNull()) v[i] = p[i].value;
  return v;
}
Values Read(CValueArray& a) { return Read(a.GetData(), (int)a.GetCount()); }

std::string Show(const Values& v) {
  std::string s;
  for (auto& x : v) {
    char b[32];
    // The 0.0 merely avoids reading an empty optional; such a bar is shown as "-".
    snprintf(b, sizeof b, "%.10g", x ? *x : 0.0);
    s += x ? b : "-";
    s += " ";
  }
  return s;
}

// An empty bar must be empty on both sides. Values may differ by 1e-9 of the expected size, or by
// 1e-9 absolute below 1: for 300000 that allows 0.0003. A failed ASSERT leaves only this function,
// and the calling test goes on.
void ExpectNear(const Values& got, const Values& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(got[i].has_value(), want[i].has_value()) << what << " bar " << i << ": " << Show(got);
    if (got[i]) {
      EXPECT_NEAR(*got[i], *want[i], 1e-9 * std::max(1.0, std::fabs(*want[i]))) << what << " bar " << i;
    }
  }
}

// The shape shared by the operations with a single period. SMA takes a weight as well and is
// therefore tested outside the table.
typedef void (*Op1)(const CValueArray&, int, CValueArray&);

}  // namespace

TEST(TechOps, RulesOfTheSeriesOperations) {
  // Some rows worked out: EMA3 weighs the new value by 2/(3+1), so 10, 11, 12 gives 10.5 and
  // 11.25, and the first valid bar only seeds it. MA over 2 of {-, 3, -, 6} divides by 2 although
  // one bar is empty: 3/2 = 1.5, then 6/2 = 3. STD over 2 has no value where the window sums to 0,
  // as in {1, -1}, while {-1, 0} gives 0.7071.
  struct Case {
    const char* name;
    Op1 op;
    Values x;
    int n;
    Values want;
  } cases[] = {
      {"EMA3", tech_ops::EMA, {10, 11, 12}, 3, {E, 10.5, 11.25}},
      {"EMA skips empty", tech_ops::EMA, {E, 10, E, 11}, 3, {E, E, E, 10.5}},
      {"EMA negative N", tech_ops::EMA, {10, 11}, -1, {E, E}},
      {"MA3", tech_ops::MA, {1, 2, 3, 4}, 3, {E, E, 2, 3}},
      {"MA divides by N", tech_ops::MA, {E, 3, E, 6}, 2, {E, E, 1.5, 3}},
      {"MA1 copies", tech_ops::MA, {E, 5, 6}, 1, {E, 5, 6}},
      {"MA0 copies", tech_ops::MA, {5, 6}, 0, {5, 6}},
      {"STD3", tech_ops::STD, {1, 2, 3}, 3, {E, E, 1}},
      {"STD1 has no value", tech_ops::STD, {1, 2, 3}, 1, {E, E, E}},
      {"STD zero sum", tech_ops::STD, {1, -1, 0, 0}, 2, {E, E, 0.70710678118654757, E}},
      {"AVEDEV3", tech_ops::AVEDEV, {1, 2, 3}, 3, {E, E, 2.0 / 3}},
      {"AVEDEV1", tech_ops::AVEDEV, {1, 2, 3}, 1, {E, E, E}},
      {"AVEDEV zero sum", tech_ops::AVEDEV, {1, -1, 2, 2}, 2, {E, E, 1.5, E}},
      {"SUM1 runs from bar 0", tech_ops::SUM, {1, 2, 3}, 1, {1, 3, 6}},
      {"SUM0 from the first valid", tech_ops::SUM, {E, 2, E, 3}, 0, {E, 2, 2, 5}},
      {"SUM2", tech_ops::SUM, {1, 2, E, 4}, 2, {E, 3, 2, 4}},
      {"COUNT2", tech_ops::COUNT, {1, 0, 0, 5}, 2, {E, 1, E, 1}},
      {"COUNT1 accumulates", tech_ops::COUNT, {0, 1, 0, 1}, 1, {E, 1, 1, 2}},
      {"REF1", tech_ops::REF, {1, 2, 3}, 1, {E, 1, 2}},
      {"REF beyond the end", tech_ops::REF, {1, 2, 3}, -5, {E, E, E}},
      {"HHV partial windows", tech_ops::HHV, {3, 1, 2, 0, 0}, 2, {3, 3, 2, 2, 0}},
      {"LLV partial windows", tech_ops::LLV, {3, 1, 2, 5, 4}, 2, {3, 1, 1, 2, 4}},
      {"HHV N 0 from bar 0", tech_ops::HHV, {1, 5, 2}, 0, {1, 5, 5}},
  };
  for (const Case& c : cases) {
    CValueArray x, out;
    Fill(x, c.x);
    // The output gets the input's length before the operation runs.
    out.Alloc((UINT)c.x.size());
    c.op(x, c.n, out);
    ExpectNear(Read(out), c.want, c.name);
  }
  CValueArray x, out;
  Fill(x, {10, 13});
  out.Alloc(2);
  // Bar 0 seeds the average and stays empty; bar 1 is (1 * 13 + 2 * 10) / 3 = 11.
  tech_ops::SMA(x, 3, 1, out);
  ExpectNear(Read(out), {E, 11}, "SMA(3,1)");
  tech_ops::SMA(x, 1, 3, out);  // N below M: nothing
  // The result of the previous call is still there, which shows that the refused call does not
  // write to its output.
  ExpectNear(Read(out), {E, 11}, "SMA(1,3)");
  Fill(x, {});
  EXPECT_EQ(FindFirstValid(x), -1);
  tech_ops::MA(x, 3, out);  // count 0: returns at once
  Fill(x, {E, E, 4});
  EXPECT_EQ(FindFirstValid(x), 2);
}

TEST(TechNames, CodesAndInputs) {
  const char* codes[] = {"MA", "BOLL", "VOL", "MACD", "KDJ", "RSI", "CR", "PSY",
                         "WR", "DMA", "TRIX", "BIAS", "ARBR", "CCI", "DMI"};
  // The position in this array is the index under test, so reordering the codes changes what is
  // expected.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(GetTechIndex(codes[i]), i);
  // Codes are case-sensitive, unlike the attribute names of the definition file.
  EXPECT_EQ(GetTechIndex("ma"), -1);
  EXPECT_EQ(GetTechIndex(""), -1);
  const char* inputs[] = {"OPEN", "CLOSE", "LOW", "HIGH", "VOL"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(GetInputIndex(inputs[i]), i);
    EXPECT_EQ(GetInputName(i), inputs[i]);
  }
  EXPECT_EQ(GetInputIndex("Close"), -1);
  EXPECT_EQ(GetInputName(5), "");
  EXPECT_EQ(GetInputName(-1), "");
  // One past the last index and -1 must both give null; -1 is also what an unknown name yields, so
  // a failed lookup can be passed on directly.
  EXPECT_EQ(GetExpresion().GetTechFunc(15), nullptr);
  EXPECT_EQ(GetExpresion().GetTechFunc(-1), nullptr);
  EXPECT_EQ(GetExpresion().GetInputFunc(5), nullptr);
}

namespace {

// Definitions built in memory: code, inputs, parameter values (type 1 where real), line count.
struct Def {
  std::string code;
  std::string inputs;
  std::vector<double> params;
  int lines;
  // Holds positions in params, not values: {1} makes the second parameter a real one. It may be
  // left out when all are integers.
  std::vector<int> realParams = {};
};

// Goes through a file so that the tests use the same parser as the shipped definitions. The result
// of Load is not checked here; a test that depends on the number of definitions asserts it.
std::unique_ptr<CTechTargetList> Build(const std::vector<Def>& defs, const fs::path& file) {
  std::ostringstream x;
  for (const Def& d : defs) {
    // The elements stand side by side without a common root, since Load walks the top-level nodes.
    x << "<tech_target code=\"" << d.code << "\" param_func=\"" << d.inputs << "\">";
    for (size_t k = 0; k < d.params.size(); ++k) {
      bool real = std::find(d.realParams.begin(), d.realParams.end(), (int)k) != d.realParams.end();
      x << "<param code=\"P" << k << "\" type=\"" << (real ? 1 : 0) << "\" value=\"" << d.params[k] << "\"/>";
    }
    for (int k = 0; k < d.lines; ++k) x << "<line name=\"L" << k << "\" style=\"0\"/>";
    x << "</tech_target>";
  }
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before Load opens it.
  std::ofstream(file, std::ios::binary) << x.str();
  auto list = std::make_unique<CTechTargetList>();
  list->Load(plat::to_windows_path(file.string()));
  return list;
}

// Each row is open, high, low, close, volume. This differs from the order of the input indexes,
// which run open, close, low, high, volume.
std::vector<st_kline_data> Bars(const std::vector<std::array<int, 5>>& v) {
  std::vector<st_kline_data> r;
  for (auto& b : v) {
    st_kline_data k;
    k.open = b[0];
    k.high = b[1];
    k.low = b[2];
    k.close = b[3];
    k.volume = (UINT)b[4];
    r.push_back(k);
  }
  return r;
}

// Owns the value blocks that CalcTechLines fills. Passing the same object again hands over the old
// blocks, which the reuse test depends on.
struct Lines {
  std::vector<st_tech_line_values> lines;
  explicit Lines(int n) : lines(n) {}
  Values At(int k) { return Read(lines[k].values, lines[k].count); }
  // Also true for lines of length 0, so a test that cares about the length has to check count
  // separately.
  bool AllEmpty() {
    for (int k = 0; k < (int)lines.size(); ++k)
      for (auto& v : At(k))
        if (v) return false;
    return true;
  }
};

class TechCalc : public kline_test::TempDirTest {};

}  // namespace

TEST_F(TechCalc, IndicatorExamples) {
  auto list = Build({{"PSY", "CLOSE", {2}, 1},
                     {"KDJ", "CLOSE,LOW,HIGH", {2, 2, 2}, 3},
                     {"CR", "CLOSE,LOW,HIGH", {2, 10, 6, 1}, 4},
                     {"CCI", "CLOSE,LOW,HIGH", {2}, 1},
                     {"VOL", "VOL", {2, 3}, 3},
                     {"VOL", "VOL", {2, 3}, 2},
                     {"MACD", "CLOSE", {26, 12}, 3},
                     {"MA", "LOW", {2}, 1}},
                    dir / "t.xml");
  ASSERT_EQ(list->GetCount(), 8);

  // PSY over falling closes: no rise in the window gives no value, not 0
  auto fall = Bars({{10, 10, 10, 10, 1}, {9, 9, 9, 9, 1}, {8, 8, 8, 8, 1}, {9, 9, 9, 9, 1}});
  // With a period of 2, bar 2 has seen two falls and stays empty; bar 3 has one rise in two
  // changes, which is 50.
  Lines psy(1);
  CalcTechLines(list->GetAt(0), fall.data(), 4, true, psy.lines.data(), 1);
  ExpectNear(psy.At(0), {E, E, E, 50}, "PSY");

  // KDJ: flat bars have no RSV; K and D skip them and go on from their previous values
  auto flat = Bars({{10, 12, 8, 11, 1}, {10, 12, 8, 9, 1}, {5, 5, 5, 5, 1}, {5, 5, 5, 5, 1}, {5, 6, 4, 6, 1}});
  Lines kdj(3);
  CalcTechLines(list->GetAt(1), flat.data(), 5, true, kdj.lines.data(), 3);
  // RSV over windows of 2: 75, 25, 0, - (highest high = lowest low = 5), 100
  ExpectNear(kdj.At(0), {E, 50, 25, E, 62.5}, "K");
  // K starts from the first RSV, 75, and then halves: (25 + 75) / 2 = 50, (0 + 50) / 2 = 25, and
  // after the gap (100 + 25) / 2 = 62.5. D does the same over K: (25 + 50) / 2 = 37.5, then (62.5
  // + 37.5) / 2 = 50.
  ExpectNear(kdj.At(1), {E, E, 37.5, E, 50}, "D");
  // J is 3K - 2D: 75 - 75 = 0 and 187.5 - 100 = 87.5. It needs both, so it starts with D.
  ExpectNear(kdj.At(2), {E, E, 0, E, 87.5}, "J");

  // CR: the moving averages shift by trunc(M / 2.5 + 1): 5 bars for 10, 3 for 6, 1 for 1
  std::vector<std::array<int, 5>> rows;
  // Open and close stay within 100 to 108, highs at 110 or more and lows at 90 or less, so each
  // bar is consistent and has a range.
  for (int i = 0; i < 30; ++i) rows.push_back({100 + i % 7, 110 + (i * 3) % 11, 90 - i % 5, 100 + (i * 5) % 9, 10});
  auto wave = Bars(rows);
  Lines cr(4);
  CalcTechLines(list->GetAt(2), wave.data(), 30, true, cr.lines.data(), 4);
  Values line1 = cr.At(0);
  ASSERT_TRUE(line1[2].has_value());
  EXPECT_FALSE(line1[1].has_value());  // REF(MID, 1) then a window of 2
  auto shifted = [&](int m, int by, int line) {
    CValueArray l1, ma;
    Fill(l1, line1);
    ma.Alloc(30);
    tech_ops::MA(l1, m, ma);
    Values want(30);
    Values mv = Read(ma);
    // The first bars have no source bar and stay empty.
    for (int i = by; i < 30; ++i) want[i] = mv[i - by];
    ExpectNear(cr.At(line), want, "CR shift");
  };
  shifted(10, 5, 1);
  shifted(6, 3, 2);
  shifted(1, 1, 3);
  EXPECT_FALSE(cr.At(1)[2 + 9 + 4].has_value());
  EXPECT_TRUE(cr.At(1)[2 + 9 + 5].has_value());

  // CCI: a window whose typical prices sum to 0, or with no deviation, has no value
  auto zero = Bars({{1, 1, 1, 1, 1}, {-1, -1, -1, -1, 1}, {3, 3, 3, 3, 1}, {3, 3, 3, 3, 1}, {0, 6, 0, 3, 1}});
  Lines cci(1);
  CalcTechLines(list->GetAt(3), zero.data(), 5, true, cci.lines.data(), 1);
  // The typical prices are 1, -1, 3, 3, 3. Bar 1 sums to 0; bar 2 has mean 1 and deviation 2, so
  // (3 - 1) / (0.015 * 2) = 66.67; from bar 3 on the deviation is 0.
  ExpectNear(cci.At(0), {E, E, 66.666666666666671, E, E}, "CCI");

  // VOL with 2 parameters: 3 lines, line 1 the raw volume of every bar; 2 lines: nothing
  Lines vol(3), vol2(2);
  CalcTechLines(list->GetAt(4), flat.data(), 5, true, vol.lines.data(), 3);
  ExpectNear(vol.At(0), {1, 1, 1, 1, 1}, "VOL line 1");
  // All volumes are 1, so the average is 1 as soon as two bars exist.
  ExpectNear(vol.At(1), {E, 1, 1, 1, 1}, "VOL MA2");
  CalcTechLines(list->GetAt(5), flat.data(), 5, true, vol2.lines.data(), 2);
  EXPECT_TRUE(vol2.AllEmpty());
  // VOL not prepared (a contract that is not of category 1)
  Lines vol3(3);
  CalcTechLines(list->GetAt(4), flat.data(), 5, false, vol3.lines.data(), 3);
  EXPECT_TRUE(vol3.AllEmpty());
  // Even when nothing is computed, a line has one slot per bar, so callers can still index it by
  // bar.
  EXPECT_EQ(vol3.lines[0].count, 5);

  // MACD with 2 parameters: three empty lines
  Lines macd(3);
  CalcTechLines(list->GetAt(6), wave.data(), 30, true, macd.lines.data(), 3);
  EXPECT_TRUE(macd.AllEmpty());

  // MA whose definition lists another input than CLOSE: the input it needs is missing
  Lines ma(1);
  CalcTechLines(list->GetAt(7), wave.data(), 30, true, ma.lines.data(), 1);
  EXPECT_TRUE(ma.AllEmpty());

  // an empty K-line list: series of count 0
  Lines none(1);
  // A null bar pointer is allowed together with a count of 0; the lines then hold no block at all.
  CalcTechLines(list->GetAt(0), nullptr, 0, true, none.lines.data(), 1);
  EXPECT_EQ(none.lines[0].count, 0);
  EXPECT_EQ(none.lines[0].values, nullptr);
}

TEST_F(TechCalc, UnknownCodeAndWrongCountsComputeNothing) {
  // Each definition breaks one condition: an unknown code, two parameters for one line of MA, two
  // lines for BOLL instead of three, one parameter for DMI instead of two, and ARBR without LOW.
  auto list = Build({{"XYZ", "CLOSE", {2}, 1},
                     {"MA", "CLOSE", {2, 3}, 1},
                     {"BOLL", "CLOSE", {20, 2}, 2},
                     {"DMI", "CLOSE,LOW,HIGH", {14}, 4},
                     {"ARBR", "OPEN,CLOSE,HIGH", {26}, 2}},
                    dir / "t.xml");
  std::vector<std::array<int, 5>> rows;
  for (int i = 0; i < 40; ++i) rows.push_back({100 + i, 105 + i, 95 + i, 101 + i, 5});
  auto bars = Bars(rows);
  for (int i = 0; i < list->GetCount(); ++i) {
    CTechTarget* t = list->GetAt(i);
    // The block count follows the definition's own line count, even where that count is the wrong
    // one.
    Lines l(t->GetLineCount());
    CalcTechLines(t, bars.data(), 40, true, l.lines.data(), t->GetLineCount());
    EXPECT_TRUE(l.AllEmpty()) << t->code;
  }
}

namespace {

// About 60 bars: rises, falls, a flat stretch of equal prices and zero volumes.
std::vector<st_kline_data> Fixture() {
  std::vector<std::array<int, 5>> rows;
  int close = 3000;
  for (int i = 0; i < 62; ++i) {
    int open = close, c;
    if (i < 15) c = close + 7 + (i % 3) * 5;        // rising
    else if (i < 27) c = close - 9 - (i % 4) * 3;  // falling
    else if (i < 39) c = close;                    // flat: open = high = low = close
    else c = close + ((i * 37) % 23) - 11;         // mixed
    // Outside the flat stretch the high lies 2 to 5 above the body and the low 1 to 3 below it. In
    // bars 27 to 38 all four prices are equal and the volume is 0, which brings windows without
    // range or movement into the comparison.
    int hi = std::max(open, c) + (i >= 27 && i < 39 ? 0 : 2 + i % 4);
    int lo = std::min(open, c) - (i >= 27 && i < 39 ? 0 : 1 + i % 3);
    int vol = (i >= 27 && i < 39) ? 0 : 1000 + (i * 311) % 4000;
    rows.push_back({open, hi, lo, c, vol});
    close = c;
  }
  return Bars(rows);
}

// The reference's lines for each definition over the bars, from kline_golden.py.
std::vector<std::vector<Values>> Reference(const std::vector<const CTechTarget*>& techs,
                                           const std::vector<st_kline_data>& bars, const fs::path& dir) {
  // The input is plain text: a count line, one line per bar, then per definition its code, line
  // count and parameter values.
  std::ofstream in(dir / "in.txt");
  in << "BARS " << bars.size() << "\n";
  for (auto& b : bars) in << b.open << " " << b.high << " " << b.low << " " << b.close << " " << b.volume << "\n";
  for (const CTechTarget* t : techs) {
    in << t->code << " " << t->GetLineCount();
    for (int k = 0; k < t->GetParamCount(); ++k) in << " " << std::to_string(t->GetParam(k)->value);
    in << "\n";
  }
  // The buffered text must be on disk before the script opens the file.
  in.close();
  std::string cmd = "python3 " + std::string(ZY_SOURCE_DIR) + "/quote/charts/kline/tests/kline_golden.py " + (dir / "in.txt").string();
  std::vector<std::vector<Values>> out;
  FILE* p = popen(cmd.c_str(), "r");
  // An empty result is the failure signal here and for a non-zero exit below; the caller notices
  // it by comparing the sizes.
  if (!p) return out;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  if (pclose(p) != 0) return {};
  std::istringstream s(text);
  std::string line;
  // The answer holds, per definition, a line with the code and the number of lines, followed by
  // that many lines of values.
  while (std::getline(s, line)) {
    std::istringstream head(line);
    std::string code;
    int lines = 0;
    head >> code >> lines;
    out.emplace_back();
    // If the output ends early, the block stays short and the caller's check of the line count
    // fails.
    for (int k = 0; k < lines && std::getline(s, line); ++k) {
      std::istringstream tok(line);
      Values v;
      std::string t;
      while (tok >> t) v.push_back(t == "-" ? std::optional<double>() : std::stod(t));
      out.back().push_back(v);
    }
  }
  return out;
}

// Pairs definitions and reference blocks by position, so the script must answer in the order it
// was asked. A failed ASSERT ends this comparison but not the calling test.
void CompareWithReference(const std::vector<const CTechTarget*>& techs, const fs::path& dir, const char* what,
                          const std::vector<st_kline_data>& bars = Fixture()) {
  auto ref = Reference(techs, bars, dir);
  ASSERT_EQ(ref.size(), techs.size()) << "reference did not run";
  for (size_t i = 0; i < techs.size(); ++i) {
    const CTechTarget* t = techs[i];
    // Fresh blocks for each definition, so no value can come from the one before.
    Lines l(t->GetLineCount());
    CalcTechLines(t, bars.data(), (UINT)bars.size(), true, l.lines.data(), t->GetLineCount());
    ASSERT_EQ((int)ref[i].size(), t->GetLineCount()) << t->code;
    bool anyValue = false;
    for (int k = 0; k < t->GetLineCount(); ++k) {
      Values got = l.At(k);
      ExpectNear(got, ref[i][k], std::string(what) + " " + t->GetTitle() + " line " + std::to_string(k));
      for (auto& v : got) {
        if (v) {
          EXPECT_TRUE(std::isfinite(*v));
        }
        anyValue |= v.has_value();
      }
    }
    // Two entirely empty results would compare as equal, so at least one value is required.
    EXPECT_TRUE(anyValue) << what << " " << t->GetTitle() << " computed nothing";
  }
}

// A long random walk (deterministic) around base, with flat runs and zero volumes: the
// windows slide across thousands of bars.
std::vector<st_kline_data> LongWalk(int n, int base, int step, UINT volume) {
  std::vector<std::array<int, 5>> rows;
  unsigned seed = 12345;
  // The seed is fixed, so each run sees the same bars. The arithmetic wraps at 32 bits, and the
  // low 8 bits are dropped because they repeat quickly in this kind of generator.
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
  int close = base;
  for (int i = 0; i < n; ++i) {
    // The last 20 bars of each 500 are flat and have no volume.
    bool flat = i % 500 >= 480;
    // For a step of 40 the remainder is 0 to 80, so the close moves by -40 to 40.
    int open = close, c = flat ? close : close + (int)(next() % (2 * step + 1)) - step;
    int hi = std::max(open, c) + (flat ? 0 : (int)(next() % step));
    int lo = std::min(open, c) - (flat ? 0 : (int)(next() % step));
    rows.push_back({open, hi, lo, c, flat ? 0 : (int)(next() % volume)});
    close = c;
  }
  auto bars = Bars(rows);
  // Lifts the traded bars above the base volume, for 100000 to between 100001 and 199999, while
  // bars without volume stay at 0.
  for (size_t i = 0; i < bars.size(); ++i)
    if (bars[i].volume) bars[i].volume += volume;
  return bars;
}

// The pointers still belong to the list, which must outlive the result.
std::vector<const CTechTarget*> All(const CTechTargetList& list) {
  std::vector<const CTechTarget*> techs;
  for (int i = 0; i < list.GetCount(); ++i) techs.push_back(list.GetAt(i));
  return techs;
}

}  // namespace

TEST_F(TechCalc, LongSeriesMatchTheReference) {
  CTechTargetList shipped;
  ASSERT_TRUE(shipped.Load(plat::to_windows_path(std::string(ZY_SOURCE_DIR) + "/bundle/Setting/QuoteCfg/tech.xml")));
  // prices of six digits (squares and window sums exact in double) and prices near the
  // 32-bit limit with volumes near 2^32 (sums of squares are not)
  CompareWithReference(All(shipped), dir, "long", LongWalk(2500, 300000, 40, 100000));
  // 1500 steps of at most 90000 move the price by no more than 135000000, so it stays below the
  // int limit of 2147483647 even if all of them go up.
  CompareWithReference(All(shipped), dir, "large", LongWalk(1500, 2000000000, 90000, 2000000000u));
}

// Line blocks of an earlier evaluation are reused: whatever the new one does not write is empty.
TEST_F(TechCalc, ReusedLinesKeepNoOldValues) {
  auto list = Build({{"RSI", "CLOSE", {6, 12, 24}, 3},
                     {"RSI", "CLOSE", {0, 12, 24}, 3},
                     {"RSI", "CLOSE", {6, 12}, 3},
                     {"VOL", "VOL", {2, 3}, 3},
                     {"MA", "CLOSE", {2, 3, 4}, 3}},
                    dir / "reuse.xml");
  auto bars = Fixture();
  UINT n = (UINT)bars.size();
  // One object serves all the calls below, so each evaluation finds the blocks of the one before
  // it.
  Lines l(3);
  CalcTechLines(list->GetAt(0), bars.data(), n, true, l.lines.data(), 3);
  // Makes sure there is an old value that could be left behind; without it the next check would
  // prove nothing.
  ASSERT_TRUE(l.At(0)[5].has_value());
  CalcTechLines(list->GetAt(1), bars.data(), n, true, l.lines.data(), 3);  // N 0: line 1 has no value
  for (auto& v : l.At(0)) EXPECT_FALSE(v.has_value());
  // The other lines are still computed: a period of 0 empties its own line, not the whole
  // indicator.
  EXPECT_TRUE(l.At(1)[5].has_value());
  CalcTechLines(list->GetAt(2), bars.data(), n, true, l.lines.data(), 3);  // wrong parameter count
  EXPECT_TRUE(l.AllEmpty());
  CalcTechLines(list->GetAt(3), bars.data(), n, true, l.lines.data(), 3);
  // Fills the blocks again, so that the unprepared call after it has something to erase.
  ASSERT_TRUE(l.At(0)[0].has_value());
  CalcTechLines(list->GetAt(3), bars.data(), n, false, l.lines.data(), 3);  // VOL not prepared
  EXPECT_TRUE(l.AllEmpty());
  CalcTechLines(list->GetAt(4), bars.data(), n, true, l.lines.data(), 3);
  // The average over 4 closes has its first value at bar 3.
  EXPECT_FALSE(l.At(2)[2].has_value());
  EXPECT_TRUE(l.At(2)[3].has_value());
  // Without a definition the number of lines to empty can come only from the last argument.
  CalcTechLines(nullptr, bars.data(), n, true, l.lines.data(), 3);  // no definition
  EXPECT_TRUE(l.AllEmpty());
}

TEST_F(TechCalc, ShippedDefaultsMatchTheReference) {
  CTechTargetList shipped;
  ASSERT_TRUE(shipped.Load(plat::to_windows_path(std::string(ZY_SOURCE_DIR) + "/bundle/Setting/QuoteCfg/tech.xml")));
  // The comparison covers only what was loaded, so a definition lost in reading would go unnoticed
  // without this count.
  ASSERT_EQ(shipped.GetCount(), 15);
  std::vector<const CTechTarget*> techs;
  for (int i = 0; i < shipped.GetCount(); ++i) techs.push_back(shipped.GetAt(i));
  CompareWithReference(techs, dir, "default");
}

TEST_F(TechCalc, ShortParametersMatchTheReference) {
  // The comparison also demands some value from each definition it is given. WR over 100 bars must
  // therefore work on partial windows, as the fixture has only 62 bars.
  auto list = Build({{"MA", "CLOSE", {1, 2, 3, 0}, 4},
                     {"BOLL", "CLOSE", {2, 1.5}, 3, {1}},
                     {"BOLL", "CLOSE", {1, 2}, 3, {1}},
                     {"VOL", "VOL", {1, 2}, 3},
                     {"MACD", "CLOSE", {3, 2, 2}, 3},
                     {"KDJ", "CLOSE,LOW,HIGH", {2, 1, 2}, 3},
                     {"KDJ", "CLOSE,LOW,HIGH", {0, 1, 2}, 3},  // HHV and LLV from bar 0
                     {"RSI", "CLOSE", {1, 2, 3}, 3},
                     {"CR", "CLOSE,LOW,HIGH", {1, 2, 3, 4}, 4},
                     {"PSY", "CLOSE", {1}, 1},
                     {"WR", "CLOSE,LOW,HIGH", {1}, 1},
                     {"WR", "CLOSE,LOW,HIGH", {100}, 1},  // windows longer than the bars
                     {"DMA", "CLOSE", {1, 2, 1}, 2},
                     {"TRIX", "CLOSE", {1, 1}, 2},
                     {"BIAS", "CLOSE", {1, 2, 3}, 3},
                     {"ARBR", "OPEN,CLOSE,LOW,HIGH", {1}, 2},
                     {"CCI", "CLOSE,LOW,HIGH", {2}, 1},
                     {"DMI", "CLOSE,LOW,HIGH", {1, 1}, 4},
                     {"DMI", "CLOSE,LOW,HIGH", {3, 2}, 4}},
                    dir / "short.xml");
  // Guards the fixed position used for BOLL further down as well as the completeness of the list.
  ASSERT_EQ(list->GetCount(), 19);
  std::vector<const CTechTarget*> techs;
  // The title prints integer parameters without decimals and real ones with two, hence
  // "BOLL(1,2.00)". This one is left out of the comparison and checked by hand below.
  for (int i = 0; i < list->GetCount(); ++i)
    if (list->GetAt(i)->GetTitle() != "BOLL(1,2.00)") techs.push_back(list->GetAt(i));
  CompareWithReference(techs, dir, "short");
  // BOLL with N = 1: STD has no value (its divisor is 0), so only the middle line shows
  const CTechTarget* boll1 = list->GetAt(2);
  auto bars = Fixture();
  Lines l(3);
  CalcTechLines(boll1, bars.data(), (UINT)bars.size(), true, l.lines.data(), 3);
  // An average over one bar is the close itself, so the middle line has a value from the first bar
  // on.
  EXPECT_TRUE(l.At(0)[0].has_value());
  for (auto& v : l.At(1)) EXPECT_FALSE(v.has_value());
  for (auto& v : l.At(2)) EXPECT_FALSE(v.has_value());
}
