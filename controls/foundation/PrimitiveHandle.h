// Element hosts: a window that shows elements mixes in CPrimitiveHandle, the root of its
// element tree, and routes its messages into the tree through three calls (see below);
// CPrimitiveDC is the off-screen context a paint draws the tree into. UI thread only.
//
// A host calls, from its window procedure, HandMouseMessage for every message (non-zero:
// still run the normal processing) and otherwise HandOtherMessage (non-zero: return the
// stored result, nothing more); from PreTranslateMessage HandKeysMessage (non-zero: the
// message is consumed); from its paint handler DrawView on a CPrimitiveDC that it then
// copies to the window.
#pragma once
#include <windows.h>
#include <plat/afxgdi.h>

#include "MDC.h"
#include "Primitive.h"
#include "ZYControlsDef.h"

namespace ZYNS {

struct st_focus_info;

class ZYCONTROLS_API CPrimitiveHandle : public CTree, public CPrimitive {
 public:
  // The handle is the root of its own tree; the host also sets the owner window to GetWnd.
  CPrimitiveHandle();
  ~CPrimitiveHandle() override;

  // A destroyed hover element is forgotten.
  void DestoryChild(CLayerList* child) override;
  virtual HWND GetWnd() = 0;

  // 1 for the accepted mouse messages (moves, leave, buttons, non-client moves and left
  // buttons), 0 for every other message.
  int HandMouseMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Tab and arrows move the element focus, other keys go to the focused element; key-ups
  // go to the top-level elements (always 1).
  int HandKeysMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Show, non-client hit test, scroll, wheel, tips, element timers, then DoOtherMessage.
  int HandOtherMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // Draws the shown top-level elements in child order.
  void DrawView(CDC* pDC);
  // The same for the elements that meet `area` (client coordinates) only.
  void DrawView(CDC* pDC, const CRect& area);
  // The deepest shown, enabled element under the point (client coordinates), top-most
  // first; null when none or the window does not exist.
  CPrimitive* HitTest(const CPoint& point);
  // Moves the element focus of the window one stop (no wrap): 1 when an element got it.
  int TabSwitchFocus(int backwards);
  // The same on the given list, backwards while Shift is held.
  int TabSwitchFocus(st_focus_info* info);

 protected:
  int m_nTracking = 0;
  CPrimitive* m_pHoverElement = nullptr;

 private:
  void SendMouse(CPrimitive* element, UINT message, CPoint point, LRESULT* result);
  void OnMouseMove(WPARAM wParam, CPoint point, LRESULT* result);
  st_focus_info* FocusInfo();
};

// A memory context of the window's client size filled with theme colour 0. Its bitmap is
// kept for the next paint of the same size on this thread.
class ZYCONTROLS_API CPrimitiveDC : public CMDC {
 public:
  explicit CPrimitiveDC(HWND hwnd);
  // A paint of `area` (client coordinates, e.g. the paint's rcPaint) only: drawing is
  // clipped to it, only it is filled and copied to the window; the rest of the context
  // holds undefined pixels.
  CPrimitiveDC(HWND hwnd, const RECT& area);
  ~CPrimitiveDC() override;

  CDC* GetDcPtr() const { return m_pDC; }
  void FillBackgroud();
  using CMDC::BitBlt;
  // Copies the picture onto the window's client area at the end of a paint. Where the copy
  // covers the whole of the window's surface unclipped, the pixels are handed over instead
  // of copied and this context's own pixels are undefined afterwards (the next paint
  // refills them), so a context is copied to its window once.
  void BitBlt(HDC target, HWND wnd);

 private:
  CDC* m_pDC;
  HBITMAP m_hKept = nullptr;
  bool m_bPart = false;  // only m_rcArea is drawn
  RECT m_rcArea{};
};

}  // namespace ZYNS
