// A drop target that hands the drop events of a window that is not a view to the window
// itself, as messages carrying a COleDropInfo. UI thread only.
#pragma once
#include <windows.h>
#include <afxole.h>
#include <plat/afxwin.h>

// Drop events sent to a window that is not a view; wParam is the COleDropInfo*.
enum : UINT {
  DROPM_DRAGENTER = 3000,  // key state and point
  DROPM_DRAGOVER = 3001,   // key state and point
  DROPM_DROP = 3002,       // drop effect and point
  DROPM_DROPEX = 3003,     // default effect, effect list and point
  DROPM_DRAGLEAVE = 3004,  // no record
};

// The record of one notification; it lives only while the message is handled.
class COleDropInfo : public CObject {
 public:
  COleDropInfo() = default;
  COleDropInfo(COleDataObject* data, DWORD keyState, DROPEFFECT effect, DROPEFFECT effectList, CPoint point)
      : m_pDataObject(data), m_dwKeyState(keyState), m_dropEffect(effect), m_dropEffectList(effectList), m_point(point) {}

  COleDataObject* m_pDataObject = nullptr;
  DWORD m_dwKeyState = 0;
  DROPEFFECT m_dropEffect = DROPEFFECT_NONE;
  DROPEFFECT m_dropEffectList = DROPEFFECT_NONE;
  CPoint m_point{0, 0};
};

class COleDropTargetEx : public COleDropTarget {
 public:
  DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) override;
  DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) override;
  BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point) override;
  DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList,
                      CPoint point) override;
  void OnDragLeave(CWnd* wnd) override;

 protected:
  static bool IsView(CWnd* wnd);
  // The window's answer; 0 when the window is gone.
  static LRESULT SendInfo(CWnd* wnd, UINT message, COleDropInfo* info);
};
