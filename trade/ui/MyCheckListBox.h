// The column chooser's check list: a skinned check list box in the theme colours whose
// items are reordered by dragging one onto another row. UI thread only.
#pragma once
#include <windows.h>
#include <afxole.h>
#include <plat/afx_lists.h>
#include <plat/afxwin.h>

#include "CustomBorder.h"
#include "OleDropTargetEx.h"

class MyCheckListBox : public CCheckListBox, public ZYNS::CCustomBorder {
 public:
  static constexpr DWORD kDragWaitMs = 250;  // a press held this long starts a drag

  MyCheckListBox() = default;
  ~MyCheckListBox() override = default;

  // Registers the drop target for the window.
  virtual BOOL RegisterAsDropTarget();
  // Drop and extended drop: the text becomes the window text and the selection moves under
  // the cursor; 1, or 0 when the data offers no text.
  virtual LRESULT DropText(COleDropInfo* info);
  virtual LRESULT DropText2(COleDropInfo* info);
  // DROPEFFECT_COPY when the data offers text, else 0.
  virtual LRESULT AcceptsText(COleDropInfo* info);

  // Skins the border, follows the theme and applies colours 0, 6, 0 and 8.
  void InitSkin();
  // Moves an item keeping its text, data and check; nothing for an index out of range.
  void MoveListItem(int from, int to);
  // Moves the selected item to the row under the cursor.
  void MoveSelectionToCursor();
  // The row under a client y: the top index plus y over the height of item 0.
  int RowAt(int clientY) const;
  bool IsDragging() const { return m_bDragging; }

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnLButtonDown(WPARAM wParam, LPARAM lParam);
  void ApplySkin();
  // True when a button-up for the box arrives within the wait.
  bool ButtonUpWithin(DWORD ms);

  COleDropTargetEx m_dropTarget;
  CRect m_rcItem;
  bool m_bDragging = false;
  bool m_bSkinned = false;
};
