// The list view: the element an owner window places in its tree to show a normal list with
// a scroll canvas laid over it. It answers the canvas's size questions, gives the list its
// keys, its wheel (only while the view has the element focus) and its share of the focus,
// and passes row selection and double clicks on to the owner's sink. UI thread only.
#pragma once
#include <windows.h>

#include "NormList.h"
#include "ScrollCanvas.h"
#include "ZYControlsDef.h"

namespace ZYNS {

class ZYCONTROLS_API CNormListView : public CPrimitive, public CScrollSupport, public IListEvent {
 public:
  // The sink is not owned and may be null.
  CNormListView(HWND owner, IListEvent* sink);
  ~CNormListView() override;

  void Draw(CDC* pDC) override;
  void UpdateRect() override;
  // Columns from the record, then the list's and the canvas's own set-up.
  virtual void InitData(st_list_cfg_info* record);

  int DoMouseMessage(UINT message, CPoint point, LRESULT* result) override;
  void DoChildMouseMessageNotify(CPrimitive* child, UINT message, CPoint point) override;
  int DoKeyMessage(UINT message, UINT vk, UINT flags, LRESULT* result) override;
  int DoMouseWheelMessage(USHORT keys, short delta, int x, int y, LRESULT* result) override;
  int DoScrollMessage(UINT message, int code, int position, LPARAM scroll_bar) override;
  void DoFocusChangeMessage(BOOL gained) override;

  void GetScrollViewSize(CScrollCanvas* canvas, CSize& size) override;
  void GetScrollDocSize(CScrollCanvas* canvas, CSize& size) override;
  void GetScrollParam(CScrollCanvas* canvas, int bar, int bar_size, int& max, int& page, int& pos) override;
  void SetScrollParam(CScrollCanvas* canvas, int bar, int pos) override;

  void DoListRowChanged(CListCanvas* list, int previous, int row) override;
  void DoListDblclkRow(CListCanvas* list, int row) override;
  void DoListColWidthChanged(CListCanvas* list, int col, int width) override;
  void DoListMoveColBegin(CListCanvas* list, int from, int to) override;
  void DoListMoveRowBegin(CListCanvas* list, int from, int to) override;

  CNormList* GetListVas() const { return m_pList; }
  CScrollCanvas* GetScrollVas() const { return m_pScroll; }
  // Replaces the list (already a child of the view, with its own factory); the view's
  // factory and former list are deleted.
  void SetListVas(CNormList* list);

 private:
  CNormListView(const CNormListView&) = delete;
  CNormListView& operator=(const CNormListView&) = delete;

  // The canvas takes the whole view, the list what the shown bars leave.
  void Relayout();
  int MoveKey(UINT vk);

  CNormCellFactory* m_pFactory = nullptr;
  CNormList* m_pList = nullptr;
  CScrollCanvas* m_pScroll = nullptr;
  IListEvent* m_pEvent;
};

}  // namespace ZYNS
