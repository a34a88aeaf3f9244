// The indicator pane of the K-line view: the indicator's line set, its evaluation, the value
// range over the visible bars, pixel rows, the title with parameters and current values, the
// title buttons, and the three line drawers (polyline, MACD bars, volume bars). UI thread.
#pragma once
#include <PrimitiveButton.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "ChartCanvas.h"
#include "Expresion.h"
#include "TechTarget.h"

class CKLineView;
class st_market_info;

// "%.3f" of an indicator value, divided first by the market's price unit for value kind 0;
// empty for an empty value, and for kind 0 without a market.
ZYQUOTE_API CString FormatTechValue(const CDouble& value, int kind, const st_market_info* market);

// A computed value as int: NaN as 0, beyond the limits of int the nearest limit.
inline int ClampToInt(double v) {
  if (!(v == v)) return 0;
  return (int)std::clamp(v, (double)INT_MIN, (double)INT_MAX);
}
// A pixel row computed in double, inside the pane's rows top..bottom.
inline int PaneRow(double row, int top, int bottom) {
  if (!(row == row)) return top;
  return (int)std::clamp(row, (double)top, (double)std::max(top, bottom));
}

// The visible part of one line: point i is bar first + i.
class ZYQUOTE_API CTechLineData : public CLineData {
 public:
  int GetCount() const override { return count; }
  int GetX(int i) const override { return x && (unsigned)i < (unsigned)count ? x[first + i] : 0; }
  int GetY(int i) const override { return rows && (unsigned)i < (unsigned)count ? rows[first + i].value : 0; }
  // Rising bar: close at least the previous close when open equals close (not on bar 0),
  // else close at least open.
  bool IsUp(int i) const;

  const int* x = nullptr;
  const CInt* rows = nullptr;
  const st_kline_data* records = nullptr;
  int base = 0;  // pixel row of the value 0
  int count = 0;
  int first = 0;
};

class ZYQUOTE_API CTechLine : public CLine {
 public:
  void Delete() override { delete this; }
  // Copies the point source into the drawer's own and hands it to the line.
  void SetLineData(const CTechLineData& data) {
    m_data = data;
    CLine::SetLineData(&m_data);
  }
  const CTechLineData& GetLineData() const { return m_data; }

 protected:
  CTechLineData m_data;
};

// Vertical bars from the base row: falling colour (line 7) below it on screen, else rising (6).
class ZYQUOTE_API CTechMACD : public CTechLine {
 public:
  void Delete() override { delete this; }
  void Draw(CDC* pDC) override;
};

// Volume bars up from the drawer's bottom: outlined in line 6 when rising, filled in line 7.
class ZYQUOTE_API CTechVol : public CTechLine {
 public:
  void Delete() override { delete this; }
  void Draw(CDC* pDC) override;
  // The bar width of the K-line view that holds the pane.
  void UpdateRect() override;
  int GetBarWidth() const { return m_nBarWidth; }

 private:
  int m_nBarWidth = 1;
};

// CTechVol for "VOL", CTechMACD for "MACD", CTechLine for any other line name.
ZYQUOTE_API CTechLine* CreateTechDrawer(const std::string& name);

class CTechCanvas;

// The lines of the indicator a pane shows: per line its record, drawer and value series.
class ZYQUOTE_API CTechLineSet {
 public:
  struct Entry {
    CTechLineCfg* cfg = nullptr;
    CTechLine* drawer = nullptr;  // a child of the pane
    st_tech_line_values values;
  };
  CTechLineSet(CTechCanvas* pane, CTechTarget* tech);
  ~CTechLineSet();
  CTechTarget* GetTech() const { return m_pTech; }
  int GetCount() const { return (int)m_lines.size(); }
  Entry& GetAt(int i) { return *m_lines[i]; }

 private:
  CTechLineSet(const CTechLineSet&) = delete;
  CTechLineSet& operator=(const CTechLineSet&) = delete;
  CTechTarget* m_pTech;
  std::vector<std::unique_ptr<Entry>> m_lines;
};

class ZYQUOTE_API CTechCanvas : public CNormCanvas, public ZYNS::IButtonEvent {
 public:
  explicit CTechCanvas(ZYNS::CPrimitive* parent);
  ~CTechCanvas() override;

  void Draw(CDC* pDC) override;
  void UpdateRect() override;
  // The definition's show_value_type; without a line set the pane's own format.
  int GetValueFormat() const override;
  virtual void CalcPoints();
  virtual void ClearTitle();
  virtual void AddTitleButtons();
  void DoButtonClicked(ZYNS::CButtonBase* button) override;

  // Shows the indicator of the code: line set, default title, left axis and grid, title
  // and buttons. An unknown code leaves the pane without a line set.
  void SetTech(const char* code);
  // Replaces the line set; false (no line set) for an unknown code.
  bool AttachTech(const char* code);
  // The shown indicator's code, or null.
  const char* GetTechCode() const;
  CTechLineSet* GetLineSet() const { return m_pLineSet.get(); }
  // Evaluates the indicator over the view's n records (VOL only for category 1 contracts).
  void CalcTech(const st_kline_data* records, int n);
  // Minimum and maximum of the lines over the visible bars (VOL's minimum 0); false when none.
  bool CalcRange();
  void UpdateTitleValues();
  void BuildTitle();
  void AddTitleButton(int id, int image, const char* tips);
  double GetMinimum() const { return m_dMin; }
  double GetMaximum() const { return m_dMax; }
  const std::vector<ZYNS::CText*>& GetValueTexts() const { return m_valueTexts; }

 protected:
  CKLineView* GetKLineView() const;

  std::unique_ptr<CTechLineSet> m_pLineSet;
  std::vector<ZYNS::CText*> m_valueTexts;  // owned by the title
};
