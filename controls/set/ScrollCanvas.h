// A windowless canvas with a vertical and a horizontal drawn scroll bar kept in step with
// a client it does not own: the client answers sizes and bar parameters and scrolls its
// content when told. UI thread.
#pragma once
#include <windows.h>

#include "DrawScrollBarEx.h"
#include "ZYControlsDef.h"

namespace ZYNS {

class CScrollCanvas;

// Bars are SB_HORZ (0) and SB_VERT (1); the minimum is always 0.
class ZYCONTROLS_API CScrollSupport {
 public:
  CScrollSupport() {}
  CScrollSupport(const CScrollSupport&) {}
  CScrollSupport& operator=(const CScrollSupport&) { return *this; }
  // The view in pixels, with the space of any shown bar.
  virtual void GetScrollViewSize(CScrollCanvas* canvas, CSize& size) = 0;
  virtual void GetScrollDocSize(CScrollCanvas* canvas, CSize& size) = 0;
  // bar_size: the thickness when the bar will be shown, else 0.
  virtual void GetScrollParam(CScrollCanvas* canvas, int bar, int bar_size, int& max, int& page, int& pos) = 0;
  virtual void SetScrollParam(CScrollCanvas* canvas, int bar, int pos) = 0;

 protected:
  ~CScrollSupport() {}
};

class ZYCONTROLS_API CScrollCanvas : public CPrimitive {
 public:
  explicit CScrollCanvas(CScrollSupport* client);
  ~CScrollCanvas() override;

  void Draw(CDC* pDC) override;
  void UpdateRect() override;
  int PtInRect(const CPoint& point) const override;
  virtual void InitData();
  // Asks the client and applies the page-change rule; 0 for a bar other than 0 or 1.
  virtual int UpdateScrollParam(int bar, BOOL show, int& max, int& page, int& pos);
  int DoMouseMessage(UINT message, CPoint point, LRESULT* result) override;
  int DoMouseWheelMessage(USHORT keys, short delta, int x, int y, LRESULT* result) override;
  int DoScrollMessage(UINT message, int code, int position, LPARAM scroll_bar) override;

  void UpdateScrollBar();
  void RecalcViewRect(CRect& rect) const;
  void GetSbPos(int bar, int& pos);
  // Moves a bar without telling the client and without a message.
  void SetSbPos(int bar, int pos);
  CColorScrollBarEx& GetScrollBarObj(int bar) { return bar == SB_VERT ? m_vScroll : m_hScroll; }

 private:
  CScrollCanvas(const CScrollCanvas&) = delete;
  CScrollCanvas& operator=(const CScrollCanvas&) = delete;

  void ScrollWindow(int h_pos, int v_pos);
  CDrawScrollBarEx* GetScrollBar(int bar) { return bar == SB_VERT ? &m_vScroll : &m_hScroll; }
  void IsScrollBarShow(BOOL& h, BOOL& v) const;
  void ShowScrollBar(int bar, BOOL show);
  void SetSBRect(CRect& rect);
  void InitScrollBarInfo(int bar, int max, int page, int pos, BOOL show);
  void InitScrollBar();
  void DrawNcPaint(CDC* pDC) {}
  int ScrollBarMessageDispose(int code, CDrawScrollBarEx* bar);
  int ScrollBarMessageDispose(UINT message, WPARAM wParam, LPARAM lParam);
  void MouseWheelMessageDispose(short delta, CDrawScrollBarEx* bar);
  void MouseWheelMessageDispose(UINT message, WPARAM wParam);

  CColorScrollBarEx m_vScroll;
  CColorScrollBarEx m_hScroll;
  int m_nThickness = 0;
  int m_nLastVPage = 0;
  int m_nLastHPage = 0;
  CScrollSupport* m_pClient;
};

}  // namespace ZYNS
