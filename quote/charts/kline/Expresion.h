// Indicator formulas: value types, value series, the calculation context and the two tables
// of plain functions (price input extractors and the fifteen indicator functions).
#pragma once
#include <QuoteStruct.h>
#include <XmlCfgBase.h>

#include <string>

#include "KLineData.h"

class CTechTarget;

template <class T>
class CValueBase {
 public:
  virtual ~CValueBase() = default;
  virtual bool IsNull() const = 0;
};

// Empty at 2^35 - 1, which every new value holds.
class ZYQUOTE_API CDouble final : public CValueBase<double> {
 public:
  static constexpr double kNull = 34359738367.0;
  CDouble() = default;
  CDouble(double v) : value(v) {}
  bool IsNull() const override { return value == kNull; }
  double value = kNull;
};

// Empty at 0.
class ZYQUOTE_API CInt final : public CValueBase<int> {
 public:
  CInt() = default;
  CInt(int v) : value(v) {}
  bool IsNull() const override { return value == 0; }
  int value = 0;
};

// A value series: entry i for bar i (0 the oldest); Alloc leaves every entry empty.
typedef CBufArray<CDouble> CValueArray;

// One line of a pane: its value and its pixel row per bar.
struct ZYQUOTE_API st_tech_line_values {
  st_tech_line_values() = default;
  ~st_tech_line_values() { Free(); }
  st_tech_line_values(const st_tech_line_values&) = delete;
  st_tech_line_values& operator=(const st_tech_line_values&) = delete;
  // Frees both blocks; a count of 0 or less leaves the series empty.
  void Alloc(int n);
  void Free();
  int count = 0;
  CDouble* values = nullptr;
  CInt* rows = nullptr;
};

struct ZYQUOTE_API st_tech_calc_info {
  ZYNS::CMapArray<int, CValueArray*, int, CValueArray> inputs;  // by input id, not owned
  CValueArray params;                                           // current parameter values
  CBufArray<CDouble*> outputs;                                  // line k's value block
  UINT output_count = 0;                                        // entries of each output block
};

typedef void (*TechInputFunc)(const st_kline_data* records, UINT count, CValueArray& series);
typedef void (*TechCalcFunc)(st_tech_calc_info* info);

class ZYQUOTE_API CExpresion {
 public:
  CExpresion();
  virtual ~CExpresion() = default;
  // Null outside 0 to 4.
  TechInputFunc GetInputFunc(int id) const { return id >= 0 && id < 5 ? m_inputs[id] : nullptr; }
  // Null outside 0 to 14.
  TechCalcFunc GetTechFunc(int index) const { return index >= 0 && index < 15 ? m_techs[index] : nullptr; }

 private:
  TechInputFunc m_inputs[5];
  TechCalcFunc m_techs[15];
};

ZYQUOTE_API CExpresion& GetExpresion();

// Indicator number of a code (exact comparison), -1 for any other code.
ZYQUOTE_API int GetTechIndex(const std::string& code);
// Input id of OPEN, CLOSE, LOW, HIGH, VOL; -1 otherwise. GetInputName is the inverse ("" else).
ZYQUOTE_API int GetInputIndex(const std::string& name);
ZYQUOTE_API std::string GetInputName(int id);
// Index of the first non-empty entry, -1 when none.
ZYQUOTE_API int FindFirstValid(const CValueArray& series);

// The evaluation of one indicator over n records into its line series (lineCount entries,
// each reallocated for n bars): inputs of the definition's list are prepared once each,
// VOL only when volume is true; a definition with number -1 computes nothing.
ZYQUOTE_API void CalcTechLines(const CTechTarget* tech, const st_kline_data* records, UINT n, bool volume,
                               st_tech_line_values* const* lines, int lineCount);
// The same over an array of lineCount series.
ZYQUOTE_API void CalcTechLines(const CTechTarget* tech, const st_kline_data* records, UINT n, bool volume,
                               st_tech_line_values* lines, int lineCount);

// Series operations of the formulas, exported for their tests. Each writes into out (same
// count as X, all entries empty) only the entries its rule names.
namespace tech_ops {
ZYQUOTE_API void MA(const CValueArray& x, int n, CValueArray& out);
ZYQUOTE_API void EMA(const CValueArray& x, int n, CValueArray& out);
ZYQUOTE_API void SMA(const CValueArray& x, int n, int m, CValueArray& out);
ZYQUOTE_API void SUM(const CValueArray& x, int n, CValueArray& out);
ZYQUOTE_API void COUNT(const CValueArray& x, int n, CValueArray& out);
ZYQUOTE_API void REF(const CValueArray& x, int n, CValueArray& out);
ZYQUOTE_API void HHV(const CValueArray& x, int n, CValueArray& out);
ZYQUOTE_API void LLV(const CValueArray& x, int n, CValueArray& out);
ZYQUOTE_API void STD(const CValueArray& x, int n, CValueArray& out);
ZYQUOTE_API void AVEDEV(const CValueArray& x, int n, CValueArray& out);
}  // namespace tech_ops
