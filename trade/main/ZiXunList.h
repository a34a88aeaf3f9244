// The owner-drawn article list of a news page: a plain child window hosting one windowless
// row (CZiXunItem, 30 pixels) per article, title left and time right. It keeps one selection,
// scrolls a row per wheel message and tells its parent through two registered messages. UI
// thread only: the page appends items on the UI thread.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <string>
#include <vector>

#include "Primitive.h"
#include "PrimitiveButton.h"
#include "PrimitiveHandle.h"

class CZiXunItem : public ZYNS::CPrimitive {
 public:
  CZiXunItem();
  ~CZiXunItem() override = default;

  void Delete() override { delete this; }
  void Draw(CDC* pDC) override;
  int DoMouseMessage(UINT message, CPoint point, LRESULT* result) override;

  bool IsSelected() const { return m_ppSelected && *m_ppSelected == this; }

  ZYNS::CMargin m_margin{3, 1, 3, 1};
  std::string m_strTitle;
  std::string m_strTime;
  std::string m_strNewsId;
  CZiXunItem** m_ppSelected = nullptr;  // the list's selected-item field once inserted
};

class CZiXunList : public CWnd, public ZYNS::CPrimitiveHandle, public ZYNS::IButtonEvent {
  DECLARE_DYNAMIC(CZiXunList)

 public:
  enum { em_item_height = 30, em_time_width = 50 };
  // wParam the newly selected item (null possible), lParam 0.
  static UINT sm_uMsgItemSelChange;
  // wParam 1: the wheel turned against the end; 0: against the top.
  static UINT sm_uMsgItemScrollState;

  CZiXunList();
  ~CZiXunList() override;

  // A child window with the text "资讯列表"; FALSE when it cannot be made.
  BOOL Create(CWnd* parent, const RECT& rect, UINT id);

  // A new item with empty texts, owned by the caller until inserted.
  CZiXunItem* NewItem();
  // Appends the item below the last one (position -1; other positions are refused: false).
  // No repaint: the caller invalidates.
  bool InsertItem(CZiXunItem* item, int position = -1);
  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  CZiXunItem* GetItem(int index) const;
  CZiXunItem* GetSelItem() const { return m_pSelected; }
  // True while the item is one of the listed items (not taken out by Clear).
  bool IsListed(const CZiXunItem* item) const;
  // Takes every item out and clears the selection; the items stay allocated until the window
  // is destroyed, so a queued selection message never carries a freed item.
  void Clear();
  // Client height / item height plus the remainder in pixels (400 -> 23).
  int GetPageRows();
  // True when a selection message was posted.
  bool MoveSelection(bool forward);
  bool IsAtTop();
  bool IsAtEnd();

  HWND GetWnd() override { return m_hWnd; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnItemSelChange(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  LRESULT OnWheel(WPARAM wParam, LPARAM lParam);
  void MoveItems(int dy);
  void PostToParent(UINT message, WPARAM wParam);
  void Select(CZiXunItem* item);

  CZiXunItem* m_pSelected = nullptr;
  int m_nItemHeight = em_item_height;
  std::vector<CZiXunItem*> m_items;
  std::vector<CZiXunItem*> m_removed;  // taken out by Clear, freed with the window
};
