// The options page tree: a tree control that paints without flicker, keeps a colour and a
// font per item, and offers an optional multiple selection and a text search. UI thread only.
#pragma once
#include <windows.h>
#include <afxcmn.h>
#include <plat/afxcmn_tree.h>

#include <map>

class CCJTreeCtrl : public CTreeCtrl {
 public:
  struct Color_Font {
    COLORREF color = (COLORREF)-1;  // -1: none
    LOGFONTA logfont{};             // set when the face name is not empty
  };

  CCJTreeCtrl() = default;
  ~CCJTreeCtrl() override = default;
  // Created by code: has-buttons, has-lines, lines-at-root and show-selection-always.
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) override;
  BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) override;

  // First child, else next sibling, else the next sibling of the nearest ancestor with one.
  virtual HTREEITEM NextInTreeOrder(HTREEITEM item);
  virtual HTREEITEM GetNextItem(HTREEITEM item, UINT code);
  // The previous sibling's last descendant, else the parent.
  virtual HTREEITEM PrevInTreeOrder(HTREEITEM item);
  // The deepest last child below item (below the first root when none is given).
  virtual HTREEITEM LastDescendant(HTREEITEM item);
  virtual HTREEITEM PrevSelected(HTREEITEM item);
  virtual HTREEITEM NextSelected(HTREEITEM item);
  virtual HTREEITEM FirstSelected();
  virtual COLORREF ItemLookColor(HTREEITEM item);
  virtual void DeselectAll();
  virtual void SetItemLookFont(HTREEITEM item, const LOGFONTA& font);
  virtual void SetItemBoldState(HTREEITEM item, BOOL bold);
  virtual void SetItemLookColor(HTREEITEM item, COLORREF color);
  virtual void EnableMultiSelect(BOOL on);
  virtual BOOL ItemLookFont(HTREEITEM item, LOGFONTA* font);
  virtual BOOL IsItemBold(HTREEITEM item);
  virtual BOOL SelectRange(HTREEITEM from, HTREEITEM to);
  // Forward or backward in tree order from start (the selected item when null), wrapping,
  // until start comes round again; null when nothing matches.
  virtual HTREEITEM SearchItem(LPCTSTR text, BOOL caseSensitive = FALSE, BOOL down = TRUE, BOOL wholeWord = FALSE,
                               HTREEITEM start = nullptr);
  virtual void SetPaintTextColor(COLORREF color);
  virtual void SetPaintBackColor(COLORREF color);
  virtual BOOL AcceptSearchHit(HTREEITEM item);

  BOOL IsMultiSelect() const { return m_bMulti; }
  HTREEITEM GetAnchor() const { return m_hAnchor; }
  // Whether text holds what at some place (whole word: no letter or '_' on either side).
  // The last item in tree order: the last root's last descendant.
  HTREEITEM LastItem();
  static bool TextMatches(const CString& text, const CString& what, bool caseSensitive, bool wholeWord);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint();
  void OnLButtonDown(UINT flags, CPoint point);
  COLORREF PaintText() const;
  COLORREF PaintBack() const;
  bool IsSelected(HTREEITEM item) const { return (GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED) != 0; }

  std::map<HTREEITEM, Color_Font> m_looks;
  HTREEITEM m_hAnchor = nullptr;
  BOOL m_bMulti = FALSE;
  COLORREF m_clrText = (COLORREF)-1;
  COLORREF m_clrBack = (COLORREF)-1;
};
