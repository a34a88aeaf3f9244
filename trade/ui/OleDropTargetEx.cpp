/*
 * Routes OLE drag and drop by the kind of window: views keep the MFC handling, while another
 * window gets a message and its answer becomes the drop effect or result. The record for that
 * message lives on the handler's stack, so a receiver must not keep its address.
 */
#include "OleDropTargetEx.h"

#include <plat/afxdocview.h>

bool COleDropTargetEx::IsView(CWnd* wnd) { return wnd && wnd->IsKindOf(RUNTIME_CLASS(CView)); }

// Sent, not posted, because the caller's record has to outlive the handling. The 0 for a missing
// window reads as DROPEFFECT_NONE or FALSE.
LRESULT COleDropTargetEx::SendInfo(CWnd* wnd, UINT message, COleDropInfo* info) {
  if (!wnd || !::IsWindow(wnd->m_hWnd)) return 0;
  return ::SendMessageA(wnd->m_hWnd, message, (WPARAM)info, 0);
}

DROPEFFECT COleDropTargetEx::OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) {
  if (IsView(wnd)) return COleDropTarget::OnDragEnter(wnd, data, keyState, point);
  COleDropInfo info(data, keyState, DROPEFFECT_NONE, DROPEFFECT_NONE, point);
  return (DROPEFFECT)SendInfo(wnd, DROPM_DRAGENTER, &info);
}

DROPEFFECT COleDropTargetEx::OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) {
  if (IsView(wnd)) return COleDropTarget::OnDragOver(wnd, data, keyState, point);
  COleDropInfo info(data, keyState, DROPEFFECT_NONE, DROPEFFECT_NONE, point);
  return (DROPEFFECT)SendInfo(wnd, DROPM_DRAGOVER, &info);
}

BOOL COleDropTargetEx::OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point) {
  if (IsView(wnd)) return COleDropTarget::OnDrop(wnd, data, effect, point);
  // OnDrop is given no key state, so the record carries 0.
  COleDropInfo info(data, 0, effect, DROPEFFECT_NONE, point);
  return (BOOL)SendInfo(wnd, DROPM_DROP, &info);
}

DROPEFFECT COleDropTargetEx::OnDropEx(CWnd* wnd, COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList,
                                      CPoint point) {
  if (IsView(wnd)) return COleDropTarget::OnDropEx(wnd, data, dropDefault, dropList, point);
  COleDropInfo info(data, 0, dropDefault, dropList, point);
  // MFC goes on to OnDrop when this returns -1; another answer, 0 included, settles the drop here.
  return (DROPEFFECT)SendInfo(wnd, DROPM_DROPEX, &info);
}

void COleDropTargetEx::OnDragLeave(CWnd* wnd) {
  if (IsView(wnd)) {
    COleDropTarget::OnDragLeave(wnd);
    return;
  }
  SendInfo(wnd, DROPM_DRAGLEAVE, nullptr);
}
