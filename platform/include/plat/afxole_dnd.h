// MFC's OLE drag and drop: COleDataObject, COleDataSource, COleDropSource, COleDropTarget.
#pragma once
#include <vector>

#include "afxwin.h"
#include "oleidl.h"

class COleDataObject;

// plat::ViewDropHandlers, which the views derive from, is in afxdocview.h.

// The receiving side's view of a data object.
class COleDataObject {
 public:
  COleDataObject() = default;
  ~COleDataObject() { Release(); }
  COleDataObject(const COleDataObject&) = delete;
  COleDataObject& operator=(const COleDataObject&) = delete;
  void Attach(LPDATAOBJECT data, BOOL auto_release = TRUE);
  LPDATAOBJECT Detach();
  void Release();
  BOOL IsDataAvailable(CLIPFORMAT format, LPFORMATETC etc = nullptr);
  // A copy of the data the caller frees with GlobalFree; null when it is not offered.
  HGLOBAL GetGlobalData(CLIPFORMAT format, LPFORMATETC etc = nullptr);
  BOOL GetData(CLIPFORMAT format, LPSTGMEDIUM medium, LPFORMATETC etc = nullptr);
  LPDATAOBJECT GetIDataObject(BOOL add_ref);

 private:
  LPDATAOBJECT m_lpDataObject = nullptr;
  BOOL m_bAutoRelease = TRUE;
};

class COleDropSource : public CCmdTarget {
  DECLARE_DYNAMIC(COleDropSource)
 public:
  // Drop when the button that started the drag is released, cancel on Escape or a second button.
  virtual SCODE QueryContinueDrag(BOOL escape_pressed, DWORD key_state);
  virtual SCODE GiveFeedback(DROPEFFECT effect);
  virtual BOOL OnBeginDrag(CWnd* wnd);
  DWORD m_dwButtonDrop = MK_LBUTTON;  // the button that started the drag
  DWORD m_dwButtonCancel = MK_RBUTTON;
};

// The sending side: data offered in global memory, and the drag.
class COleDataSource : public CCmdTarget {
  DECLARE_DYNAMIC(COleDataSource)
 public:
  COleDataSource();
  ~COleDataSource() override;
  // Takes ownership of the block (moveable or fixed); a second block of the same format replaces it.
  void CacheGlobalData(CLIPFORMAT format, HGLOBAL data, LPFORMATETC etc = nullptr);
  void Empty();
  DROPEFFECT DoDragDrop(DWORD effects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, LPCRECT start_rect = nullptr,
                        COleDropSource* source = nullptr);
  LPDATAOBJECT GetInterface();  // the IDataObject (owned by this object)

  struct Entry {
    CLIPFORMAT format;
    HGLOBAL data;
  };
  std::vector<Entry> m_entries;

 private:
  struct DataObject;
  DataObject* m_xDataObject;
};

class COleDropTarget : public CCmdTarget {
  DECLARE_DYNAMIC(COleDropTarget)
 public:
  COleDropTarget();
  ~COleDropTarget() override;
  BOOL Register(CWnd* wnd);
  virtual void Revoke();
  // The defaults pass the events to a view's own handlers; other windows get none, no drop
  // and (DROPEFFECT)-1 from OnDropEx so that OnDrop is tried.
  virtual DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD key_state, CPoint point);
  virtual DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD key_state, CPoint point);
  virtual void OnDragLeave(CWnd* wnd);
  virtual BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point);
  virtual DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* data, DROPEFFECT drop_default, DROPEFFECT drop_list, CPoint point);
  virtual DROPEFFECT OnDragScroll(CWnd* wnd, DWORD key_state, CPoint point);

  HWND m_hWnd = nullptr;

 private:
  struct Target;
  friend struct Target;
  Target* m_xDropTarget;
};
