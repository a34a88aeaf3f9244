// Popup tool windows, tips bubbles (plain, with a title band, with a picture) and their
// placement next to an anchor rectangle. UI thread; a tips window never takes the focus.
#pragma once
#include <afxwin.h>

#include "PrimitiveHandle.h"
#include "ZYControlsDef.h"

namespace ZYNS {

class CFontProperty;
class CColorProperty;
class CImageProperty;
class CLineProperty;

// A borderless popup tool window created under the control library's module state.
class ZYCONTROLS_API CPopupWnd : public CWnd {
 public:
  CPopupWnd();
  ~CPopupWnd() override;

  // 1 at once when the window exists; else creates it, Init, subscribes to update_style
  // and DoUpdateGDI.
  int Create();
  void Destroy();
  void SetBkgndColor(COLORREF color) { m_crBkgnd = color; }

  virtual void Init() = 0;
  virtual void Clear() = 0;
  virtual const char* GetClassNameA() { return "CPopupWnd"; }
  virtual void DoUpdateGDI();
  virtual void DoPaint(CDC* pDC) {}
  virtual void DoPaintBkgnd(CDC* pDC);

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC) { return TRUE; }
  afx_msg LRESULT OnUpdateStyle(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

  COLORREF m_crBkgnd = RGB(136, 136, 136);

 private:
  // MFC's creation, private: users call Create() above
  BOOL Create(LPCTSTR cls, LPCTSTR name, DWORD style, const RECT& rc, CWnd* parent, UINT id, void* ctx) override {
    return CWnd::Create(cls, name, style, rc, parent, id, ctx);
  }
  BOOL CreateEx(DWORD ex, LPCTSTR cls, LPCTSTR name, DWORD style, int x, int y, int w, int h, HWND parent, HMENU menu,
                LPVOID param) override {
    return CWnd::CreateEx(ex, cls, name, style, x, y, w, h, parent, menu, param);
  }
  BOOL CreateEx(DWORD ex, LPCTSTR cls, LPCTSTR name, DWORD style, const RECT& rc, CWnd* parent, UINT id,
                LPVOID param) override {
    return CWnd::CreateEx(ex, cls, name, style, rc, parent, id, param);
  }
};

// Placement styles of a tips window (the first whose bits are all set wins, in this order).
enum : DWORD {
  em_tips_below = 1,
  em_tips_above = 2,
  em_tips_left = 4,
  em_tips_right = 8,
};

// A framed text bubble.
class ZYCONTROLS_API CTipsWndBase : public CPopupWnd {
 public:
  CTipsWndBase();

  // Sets the text and resizes the window to it (nothing without a window).
  void SetTipsText(const char* text);
  // Hides, or places next to the anchor (screen coordinates) and shows without activation.
  void ShowTips(BOOL show, CRect anchor);
  void SetStyle(DWORD style) { m_dwStyle = style; }
  int IsStyle(DWORD bits) const { return bits ? ((m_dwStyle & bits) == bits) : !(m_dwStyle & 1u); }
  void SetShowOffset(const CSize& offset) { m_szOffset = offset; }
  void SetMargin(const CMargin& margin) { m_margin = margin; }
  void GetMargin(CMargin& margin) const { margin = m_margin; }
  void SetTextColor(COLORREF color) { m_crText = color; }
  void SetFrameColor(COLORREF color) { m_crFrame = color; }
  void SetBackColor(COLORREF color) { m_crBack = color; }

  void Init() override;
  void Clear() override {}
  void DoUpdateGDI() override;
  void DoPaint(CDC* pDC) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual void DoUpdateRect() {}
  // The window size for the text plus the margins; 0 when measuring fails.
  virtual int ReSize(CSize& size);
  // Adds the text's extent (wrapped at the incoming width when positive).
  virtual int ReContentSize(CSize& size);
  virtual void GetContentRect(CRect& rect);
  virtual void DoDrawBack(CDC* pDC, const CRect& rect);
  virtual void DoDrawFrame(CDC* pDC, const CRect& rect);
  virtual void DoDrawText(CDC* pDC, const CRect& rect);

 protected:
  HFONT TextFont() const { return m_hFont ? m_hFont : (HFONT)::GetStockObject(SYSTEM_FONT); }

  COLORREF m_crBack = RGB(254, 254, 255);
  COLORREF m_crText = RGB(87, 87, 87);
  COLORREF m_crFrame = RGB(200, 200, 200);
  CMargin m_margin{6, 2, 6, 2};
  CSize m_szOffset{0, 30};
  HFONT m_hFont = nullptr;
  DWORD m_dwStyle = em_tips_below;
};

// A bubble with a title band: picture (id 0), title text (id 1) and separator (id 2).
class ZYCONTROLS_API CTitleTipsWnd : public CTipsWndBase, public CPrimitiveHandle {
 public:
  CTitleTipsWnd();
  ~CTitleTipsWnd() override;

  void SetTitleText(const char* text);
  void SetTitleFont(const CFontProperty* font);
  void SetTitleTextColor(const CColorProperty* color);
  void SetImage(const CImageProperty* image);
  void SetCapLineColor(const CLineProperty* line);
  // The picture, theme font 34, theme colour 105 and theme line 16.
  void SetGdi(const CImageProperty* image);
  CPrimitive* GetItem(int id);

  void Init() override;
  void Clear() override;
  int ReSize(CSize& size) override;
  void GetContentRect(CRect& rect) override;
  void DoDrawText(CDC* pDC, const CRect& rect) override;
  HWND GetWnd() override { return m_hWnd; }
  virtual void DoDrawTitle(CDC* pDC, const CRect& rect);
  virtual int ReTitleSize(CSize& size);

 protected:
  int m_nTitleHeight = 0;
  int m_nPictureGap = 8;
  int m_nLineGap = 3;
  CMargin m_titleMargin{0, 10, 0, 10};
};

// A title bubble with a picture below instead of text (id 3).
class ZYCONTROLS_API CPictureTipsWnd : public CTitleTipsWnd {
 public:
  void SetPicture(const CImageProperty* image);

  void Init() override;
  void Clear() override;
  int ReSize(CSize& size) override;
  int ReContentSize(CSize& size) override { return 1; }
  virtual int ReClientSize(CSize& size);
};

}  // namespace ZYNS
