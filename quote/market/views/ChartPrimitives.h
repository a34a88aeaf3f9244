// Series and text elements of the chart panes: polylines, candles, bars, mark texts, the pane
// title and direction-coloured texts. Coordinates are pixels from the pane; arrays are borrowed.
#pragma once
#include <windows.h>
#include <plat/afxbase.h>
#include <plat/afxgdi.h>

#include <vector>

#include "BasicPrimitive.h"
#include "GdiProperty.h"
#include "Primitive.h"
#include "ZYQuoteDef.h"

class ZYQUOTE_API CLineData {
 public:
  virtual ~CLineData() = default;
  virtual int GetCount() const = 0;
  virtual int GetX(int i) const = 0;
  virtual int GetY(int i) const = 0;
};

class ZYQUOTE_API CCurveLineData : public CLineData {
 public:
  void SetData(const int* x, const int* y, int count) {
    m_pX = x;
    m_pY = y;
    m_nCount = count;
  }
  int GetCount() const override { return m_nCount; }
  int GetX(int i) const override { return (m_pX && (unsigned)i < (unsigned)m_nCount) ? m_pX[i] : 0; }
  int GetY(int i) const override { return (m_pY && (unsigned)i < (unsigned)m_nCount) ? m_pY[i] : 0; }

 private:
  const int* m_pX = nullptr;
  const int* m_pY = nullptr;
  int m_nCount = 0;
};

// A polyline; points outside the rectangle (edges included inside) break it.
class ZYQUOTE_API CLine : public ZYNS::CPrimitive {
 public:
  void Draw(CDC* pDC) override;
  virtual int GetTypeId() const { return 0; }
  void SetLineData(const CLineData* data) { m_pData = data; }
  void SetLineProperty(const ZYNS::CLineProperty* line) { m_pLine = line; }

 private:
  const CLineData* m_pData = nullptr;
  const ZYNS::CLineProperty* m_pLine = nullptr;
};

// One candle row: y of high, low, open and close; the candles: rows and x positions.
struct st_kline_row {
  int high, low, open, close;
};
struct st_kline_candles {
  const st_kline_row* rows = nullptr;
  const int* x = nullptr;
  UINT count = 0;
};

class ZYQUOTE_API CKLine : public ZYNS::CPrimitive {
 public:
  void Draw(CDC* pDC) override;
  // The bar width of the K-line view that holds the pane, when there is one.
  void UpdateRect() override;
  int PtInRect(const CPoint&) const override { return 0; }
  virtual int GetTypeId() const { return 0; }
  void SetData(const st_kline_candles* data) { m_pData = data; }
  void SetColors(const ZYNS::CColorProperty* fall, const ZYNS::CColorProperty* rise) {
    m_pFall = fall;
    m_pRise = rise;
  }
  void SetBarWidth(int width) { m_nBarWidth = width; }
  int GetBarWidth() const { return m_nBarWidth; }
  bool IsRising(UINT i) const;

 private:
  int m_nBarWidth = 1;
  const st_kline_candles* m_pData = nullptr;
  const ZYNS::CColorProperty* m_pFall = nullptr;
  const ZYNS::CColorProperty* m_pRise = nullptr;
};

class ZYQUOTE_API CPillar : public ZYNS::CPrimitive {
 public:
  void Draw(CDC* pDC) override {}
  virtual int GetTypeId() const { return 0; }
  void SetPillars(const int* x, int count, int width) {
    m_pX = x;
    m_nCount = count;
    m_nBarWidth = width;
  }

 protected:
  int m_nCount = 0;
  const int* m_pX = nullptr;
  int m_nBarWidth = 1;
};

// Volume bars coloured by the rise or fall of a per-bar price.
class ZYQUOTE_API CLiangPillar : public CPillar {
 public:
  void Draw(CDC* pDC) override;
  void SetData(int max_volume, const int* prices, const int* volumes) {
    m_nMaxVolume = max_volume;
    m_pPrices = prices;
    m_pVolumes = volumes;
  }
  COLORREF GetBarColor(int price, int previous, int& direction) const;

 private:
  // The direction of a bar at price after one at previous: kept when they are equal.
  static int StepDirection(int price, int previous, int direction) {
    return price < previous ? -1 : price > previous ? 1 : direction;
  }
  bool DrawColumns(HDC dc, HPEN rise, HPEN fall, const int* heights, const signed char* falling) const;

  int m_nRiseLine = 6;
  int m_nFallLine = 7;
  const int* m_pPrices = nullptr;
  const int* m_pVolumes = nullptr;
  int m_nMaxVolume = 0;
};

// A text beside an anchor point with a leader line to it (highest and lowest price marks).
class ZYQUOTE_API CMarkText : public ZYNS::CText {
 public:
  CMarkText();
  void Draw(CDC* pDC) override;
  void PlaceAt(CPoint p, const CRect& bound, BOOL below);
  void PlaceAtRange(CPoint p, const CRect& bound, int a, int b);
  int GetOffset() const { return m_nOffset; }
  BOOL RecalcSizeWithOffset(CSize& size);
  bool IsRight() const { return m_nRight != 0; }
  CPoint GetAnchor() const { return m_anchor; }

 private:
  void Place(CPoint p, const CRect& bound, BOOL below, bool limit);

  int m_nRight = 1;
  int m_nBelow = 0;
  CPoint m_anchor{0, 0};
  int m_nLeaderLine = 9;
  int m_nOffset = 10;
};

// Text stacks of the title and the data box: owned texts placed one after another, drawn
// through a memory context of the owner's size.
namespace text_stack {
void Delete(std::vector<ZYNS::CText*>& texts);
// Each text keeps its size; left to right (across) or top to bottom from (x, y).
void Place(const std::vector<ZYNS::CText*>& texts, int x, int y, bool across);
// Fills rect's size with the background, lets paint draw into it, then copies it to rect.
void DrawOffscreen(HDC dc, const CRect& rect, COLORREF background, void (*paint)(HDC, const void*), const void* ctx);
}  // namespace text_stack

class ZYQUOTE_API CTitle : public ZYNS::CPrimitive {
 public:
  ~CTitle() override;
  void Clear() override;
  void Draw(CDC* pDC) override;
  void UpdateRect() override;
  ZYNS::CText* AddText(const char* text, const ZYNS::CColorProperty* color);
  ZYNS::CText* GetTextAt(int i) const;
  int GetTextCount() const { return (int)m_texts.size(); }
  BOOL CalcSize(CSize& size);
  void DeleteTexts();

 private:
  int m_nBackColor = 0;
  std::vector<ZYNS::CText*> m_texts;
  ZYNS::CMargin m_margin{0, 2, 0, 2};
};

// A text in the rising or falling colour by its direction.
class ZYQUOTE_API CPriceText : public ZYNS::CText {
 public:
  DWORD GetTextColor() override;
  void SetDirection(int direction) { m_nDirection = direction; }
  int GetDirection() const { return m_nDirection; }
  void SetRiseColor(const ZYNS::CColorProperty* c) { m_pRise = c; }
  void SetFallColor(const ZYNS::CColorProperty* c) { m_pFall = c; }

 private:
  int m_nDirection = 0;
  const ZYNS::CColorProperty* m_pFall = nullptr;
  const ZYNS::CColorProperty* m_pRise = nullptr;
};
