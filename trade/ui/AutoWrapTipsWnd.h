// A child window showing a text of "label：value" lines: labels right-aligned in one column,
// values word-wrapped under themselves; taller than 250 pixels it scrolls. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <memory>
#include <string>
#include <vector>

#include "MDC.h"

class CAutoWrapTipsWnd : public CWnd {
 public:
  enum { em_visible_height = 250, em_line_step = 20, em_page_step = 100 };

  CAutoWrapTipsWnd() = default;
  ~CAutoWrapTipsWnd() override = default;

  // Lines separated by "\r\n"; takes effect at the next Layout.
  void SetText(const std::string& text) { m_strText = text; }
  const std::string& GetText() const { return m_strText; }
  // Lays the text out over rect (parent client coordinates; null: the window's own rectangle)
  // and moves the window to (10, 10) in its parent with the text's size (at most 250 high).
  void Layout(const CRect* rect = nullptr);
  // The text area widened by the room the dialog keeps right of it (40, and 30 more when scrolling).
  CRect GetNeedRect() const;
  // Read back by the tests and the dialogs.
  CRect GetTextArea() const { return m_rcText; }
  int GetTotalHeight() const { return m_nTotalHeight; }
  int GetLabelWidth() const { return m_nLabelWidth; }
  bool IsScrolling() const { return m_bScroll != 0; }
  int GetScrollOffset() const { return m_nScrollPos; }

  struct Line {
    bool labelled = false;
    std::string label, colon, value;  // value: the whole line when not labelled
  };
  // Splits at "\r\n"; a line is labelled at its first full-width or plain colon.
  static std::vector<Line> SplitLines(const std::string& text);

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnPaint();
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint pt);
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  struct Row {
    int height;
    std::string wrapped;  // the value broken into lines for its column
  };
  void Measure(HDC dc);
  int ValueLeft(HDC dc) const;
  void ScrollTo(int pos);
  void DrawText(HDC dc);

  std::unique_ptr<ZYNS::CMDC> m_pMemDC;
  CRect m_rcText{0, 0, 0, 0};
  unsigned char m_bScroll = 0;
  int m_nLabelWidth = 80;
  int m_nTotalHeight = 1500;
  std::string m_strText;
  int m_nScrollPos = 0;
  std::vector<Line> m_lines;
  std::vector<Row> m_rows;
};
