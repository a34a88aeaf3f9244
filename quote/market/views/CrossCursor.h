// The cross cursor of a chart: the transparent pane that holds its state, the XOR cross lines
// and the four boxed axis labels.
#pragma once
#include <windows.h>
#include <plat/afxbase.h>
#include <plat/afxgdi.h>

#include "Primitive.h"
#include "ZYQuoteDef.h"

class CCrossCursorCanvas;

class ZYQUOTE_API CCrossLine : public ZYNS::CPrimitive {
 public:
  void Draw(CDC* pDC) override;
  int PtInRect(const CPoint&) const override { return 0; }
  virtual int GetTypeId() const { return 0; }

 private:
  int m_nPen = 8;
};

class ZYQUOTE_API CNonius : public ZYNS::CPrimitive {
 public:
  void Draw(CDC* pDC) override;
  int PtInRect(const CPoint&) const override { return 0; }
  virtual int GetTypeId() const { return 0; }
  // The box of label i as drawn for the current cursor; false when it is not drawn.
  bool GetLabelRect(HDC dc, int i, CRect& box) const;

 private:
  const CCrossCursorCanvas* Cursor() const;
  int m_nTextColor = 117;
  int m_nFillColor = 116;
  int m_nFrameColor = 118;
  int m_nFont = 46;
};

class ZYQUOTE_API CCrossCursorCanvas : public ZYNS::CPrimitive {
 public:
  // 0 hidden, 1 cross lines and labels, 2 labels only.
  enum { em_hide = 0, em_cross = 1, em_labels = 2 };
  explicit CCrossCursorCanvas(ZYNS::CPrimitive* parent);

  void UpdateRect() override {}
  int PtInRect(const CPoint&) const override { return 0; }

  bool IsShow() const { return m_nState > 0; }
  bool IsCrossShow() const { return m_nState == em_cross; }
  void SetState(int state) { m_nState = state; }
  int GetState() const { return m_nState; }
  void SetMargin(const CRect& margin) { m_margin.SetMargin(margin); }
  void GetCursorRect(CRect& rect) const {
    rect = m_rect;
    m_margin.Deflate(rect);
  }
  CPoint GetPos() const { return m_pos; }
  void SetPos(CPoint pos) { m_pos = pos; }
  // 0 above the area at x, 1 left at y, 2 right at y, 3 below at x.
  const CString& GetText(int i) const { return m_texts[(unsigned)i < 4 ? i : 0]; }
  void SetText(int i, const char* text) {
    if ((unsigned)i < 4) m_texts[i] = text ? text : "";
  }
  CCrossLine& GetCrossLine() { return m_line; }
  CNonius& GetNonius() { return m_nonius; }

 private:
  CCrossLine m_line;
  CNonius m_nonius;
  int m_nState = em_hide;
  CPoint m_pos{0, 0};
  CString m_texts[4];
  ZYNS::CMargin m_margin;
};
