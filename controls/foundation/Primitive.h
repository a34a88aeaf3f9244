// The windowless element: a tree node with a rectangle in its owner window's client area,
// a state word, event handlers and the layout engine's interface; and the process-wide
// registry of live elements. Elements belong to the UI thread of their owner window; only
// the registry locks, so IsPrimitiveValid may be called from any thread.
#pragma once
#include <windows.h>
#include <plat/afxbase.h>
#include <plat/afxgdi.h>

#include "TreeList.h"
#include "ZYControlsDef.h"

namespace ZYNS {

// Tree node of every element; in the live registry from construction to the first
// statement of its destructor. Child order is z-order: the first child is bottom-most.
class ZYCONTROLS_API CLayerList : public CTreeNode {
 public:
  CLayerList();
  // A copy is a new, unlinked element of its own (registered); assignment keeps the
  // target's links and registration.
  CLayerList(const CLayerList& other);
  CLayerList& operator=(const CLayerList&) { return *this; }
  ~CLayerList() override;

  virtual int GetId() const { return -1; }
  // Called on the root while one of its descendants is being destroyed.
  virtual void DestoryChild(CLayerList* child) {}

  // First direct child whose GetId is id; null when none.
  CLayerList* GetChild(int id) const;
  // Appends this element as the parent's top-most child; nothing for a null parent or the
  // current parent. The element must be in no child list.
  void SetParent(CLayerList* parent);
  // Inserts this element just below the sibling (a null sibling appends).
  void SetParent(CLayerList* parent, CLayerList* sibling);
};

// True while the element is alive (in the registry); false for null. Any thread.
ZYCONTROLS_API bool IsPrimitiveValid(const CLayerList* element);
// The same test for a tree node that may be (or have been) an element.
ZYCONTROLS_API bool IsLiveLayerNode(const CTreeNode* node);

enum em_normal_state : UINT {
  em_state_normal = 0,
  em_state_hover = 1,
  em_state_down = 2,
  em_state_disable = 3,
};
enum em_specia_state : UINT {
  em_state_hide = 0x40000,
};

// One 32-bit state word: low 16 bits one normal state, high 16 bits special flags.
class ZYCONTROLS_API CStates {
 public:
  void SetState(em_normal_state state) { m_uState = (m_uState & 0xFFFF0000u) | (state & 0xFFFFu); }
  UINT IsState(em_normal_state state) const { return (m_uState & 0xFFFFu) == (state & 0xFFFFu) ? 1 : 0; }
  void SetState(em_specia_state bits, BOOL on) { m_uState = on ? (m_uState | bits) : (m_uState & ~(UINT)bits); }
  // All bits set; for 0: bit 0 of the word is clear.
  UINT IsState(em_specia_state bits) const {
    if (!bits) return (m_uState & 1u) ? 0 : 1;
    return (m_uState & bits) == bits ? 1 : 0;
  }
  UINT GetStateWord() const { return m_uState; }

 protected:
  UINT m_uState = 0;
};

class CPrimitive;

// Event handlers of an element. Non-zero: handled, offered to nobody else.
class ZYCONTROLS_API CMessageEvent {
 public:
  virtual ~CMessageEvent();
  // The point is in owner-client coordinates (window-relative for non-client messages).
  virtual int DoMouseMessage(UINT message, CPoint point, LRESULT* result) { return 0; }
  virtual void DoChildMouseMessageNotify(CPrimitive* child, UINT message, CPoint point) {}
  virtual int DoKeyMessage(UINT message, UINT vk, UINT flags, LRESULT* result) { return 0; }
  virtual int DoNcHitTestMessage(CPoint point, LRESULT* result) { return 0; }
  virtual int DoMouseWheelMessage(USHORT keys, short delta, int x, int y, LRESULT* result) { return 0; }
  virtual int DoScrollMessage(UINT message, int code, int position, LPARAM scroll_bar) { return 0; }
  virtual void DoFocusChangeMessage(BOOL gained) {}
  virtual void DoShowWindow(BOOL shown) {}
  virtual int DoOtherMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) { return 0; }
  virtual void DoTimer(UINT timer_id) {}
};

// What the layout engine needs of an element. Not deleted through this interface.
class ZYCONTROLS_API ILayoutInterface {
 public:
  virtual const CRect& DoGetRect() = 0;
  virtual void DoSetRect(const CRect& rect) = 0;
  // Non-zero with the preferred size; 0 when the element has none.
  virtual int DoRecalcSize(CSize& size) = 0;
  virtual int DoIsShow() = 0;

 protected:
  ~ILayoutInterface() {}
};

// Four margins: left, top, right, bottom.
class ZYCONTROLS_API CMargin {
 public:
  CMargin() = default;
  CMargin(int l, int t, int r, int b) : m_nL(l), m_nT(t), m_nR(r), m_nB(b) {}
  CMargin(const CRect& rc) { SetMargin(rc); }
  CMargin(const CSize& sz) { SetMargin(sz); }

  void SetMargin(const CRect& rc);
  void SetMargin(const CSize& sz);
  int GetL() const { return m_nL; }
  int GetT() const { return m_nT; }
  int GetR() const { return m_nR; }
  int GetB() const { return m_nB; }
  int GetH() const { return m_nL + m_nR; }
  int GetV() const { return m_nT + m_nB; }
  void Inflate(CRect& rc) const;
  void Deflate(CRect& rc) const;
  // The margins as a rectangle (left, top, right, bottom).
  operator CRect() const { return CRect(m_nL, m_nT, m_nR, m_nB); }

 private:
  int m_nL = 0;
  int m_nT = 0;
  int m_nR = 0;
  int m_nB = 0;
};

class ZYCONTROLS_API CPrimitive : public CLayerList, public CStates, public CMessageEvent, public ILayoutInterface {
 public:
  CPrimitive();
  // Copies rectangle, id, style, state word and owner window; no links, no Tab stop.
  CPrimitive(const CPrimitive& other);
  CPrimitive& operator=(const CPrimitive& other);
  // Leaves the owner window's Tab order, then the registry and the tree.
  ~CPrimitive() override;

  // Allocated and freed inside the control library.
  static CPrimitive* New();

  CPrimitive* AsPrimitive() final { return this; }
  int GetId() const override { return m_nId; }
  void DestoryChild(CLayerList* child) override {}
  virtual void Delete();
  // Draws every shown child, bottom-most first; nothing of its own.
  virtual void Draw(CDC* pDC);
  // What Draw leaves in the context for the elements drawn after it, without drawing: for a
  // paint that leaves the element out. Nothing for most elements.
  virtual void LeaveDrawState(CDC* pDC) const {}
  // Invalidates (no erase) rect, else the own rectangle, else the whole client area.
  virtual void Refresh(const CRect* rect = nullptr);
  // The own owner window, else the live parent element's; null when none.
  virtual HWND GetOwnerWnd() const;
  virtual void UpdateRect() {}
  virtual int PtInRect(const CPoint& pt) const;
  virtual int IsKeyMessage() const { return 0; }

  // Bubbles the notification to the parent element.
  int DoMouseMessage(UINT message, CPoint point, LRESULT* result) override;
  void DoChildMouseMessageNotify(CPrimitive* child, UINT message, CPoint point) override;

  const CRect& DoGetRect() override { return GetRect(); }
  void DoSetRect(const CRect& rect) override { SetRect(rect); }
  int DoRecalcSize(CSize& size) override { return 0; }
  int DoIsShow() override { return IsShow() ? 1 : 0; }

  void SetShow(BOOL show) { SetState(em_state_hide, !show); }
  bool IsShow() const { return !IsState(em_state_hide); }
  void SetDisable(BOOL disable) { SetState(disable ? em_state_disable : em_state_normal); }
  bool IsDisable() const { return IsState(em_state_disable) != 0; }
  const CRect& GetRect() const { return m_rect; }
  void SetRect(const CRect& rect);
  void SetSize(const CSize& size);
  // The rectangle in screen coordinates; untouched without an existing owner window.
  void GetRectEx(CRect& out) const;
  void ModifyStyle(DWORD remove, DWORD add, UINT = 0) { m_uStyle = (m_uStyle & ~remove) | add; }
  UINT GetStyle() const { return m_uStyle; }
  // All bits set; for 0: style bit 0 is clear.
  bool IsStyle(DWORD bits) const { return bits ? (m_uStyle & bits) == bits : !(m_uStyle & 1u); }
  void SetId(int id) { m_nId = id; }
  void SetOwnerWnd(HWND hwnd) { m_hOwnerWnd = hwnd; }
  // Gives the existing owner window the keyboard focus unless it has it.
  void SetWndFocus();
  // Appends the element to its owner window's Tab order (the flag alone without one).
  void SetTabTop();
  int IsTabTop() const { return m_nTabTop; }
  // Makes a Tab stop the focused element of its owner window (TRUE: the window first).
  void SetFocus(BOOL with_window = FALSE);
  int IsFocus() const;

 protected:
  // The parent when it is a live element, else null.
  CPrimitive* GetParentPrimitive() const;

  HWND m_hOwnerWnd = nullptr;
  CRect m_rect{0, 0, 0, 0};
  int m_nTabTop = 0;
  int m_nId = -1;
  UINT m_uStyle = 0;
};

// Deletes every element among the direct children of a node (a window's element tree).
ZYCONTROLS_API void DeleteChildPrimitives(CTreeNode& parent);

}  // namespace ZYNS
