// OLE data transfer and drag and drop within the program: IDataObject, IDropSource,
// IDropTarget, RegisterDragDrop and the DoDragDrop loop (drags to other programs are not
// supported).
#pragma once
#include "oleauto.h"
#include "wintypes.h"

typedef WORD CLIPFORMAT;
typedef DWORD DROPEFFECT;

#define DROPEFFECT_NONE 0
#define DROPEFFECT_COPY 1
#define DROPEFFECT_MOVE 2
#define DROPEFFECT_LINK 4
#define DROPEFFECT_SCROLL 0x80000000

#define DRAGDROP_S_DROP ((HRESULT)0x00040100L)
#define DRAGDROP_S_CANCEL ((HRESULT)0x00040101L)
#define DRAGDROP_S_USEDEFAULTCURSORS ((HRESULT)0x00040102L)
#define DRAGDROP_E_NOTREGISTERED ((HRESULT)0x80040100L)
#define DRAGDROP_E_ALREADYREGISTERED ((HRESULT)0x80040101L)
#define DRAGDROP_E_INVALIDHWND ((HRESULT)0x80040102L)
#define DV_E_FORMATETC ((HRESULT)0x80040064L)
#define DV_E_TYMED ((HRESULT)0x80040069L)
#define DV_E_DVASPECT ((HRESULT)0x8004006BL)
#define OLE_E_ADVISENOTSUPPORTED ((HRESULT)0x80040003L)

#define TYMED_NULL 0
#define TYMED_HGLOBAL 1
#define TYMED_FILE 2
#define TYMED_ISTREAM 4
#define DVASPECT_CONTENT 1
#define DATADIR_GET 1

typedef struct tagFORMATETC {
  CLIPFORMAT cfFormat;
  void* ptd;  // target device: always null here
  DWORD dwAspect;
  LONG lindex;
  DWORD tymed;
} FORMATETC, *LPFORMATETC;

typedef struct tagSTGMEDIUM {
  DWORD tymed;
  union {
    HGLOBAL hGlobal;
    LPOLESTR lpszFileName;
    IStream* pstm;
  };
  IUnknown* pUnkForRelease;
} STGMEDIUM, *LPSTGMEDIUM;

struct IEnumFORMATETC : IUnknown {
  virtual HRESULT Next(ULONG count, FORMATETC* out, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumFORMATETC** out) = 0;
};

struct IDataObject : IUnknown {
  // The data in a medium the caller owns (ReleaseStgMedium).
  virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
  virtual HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) { return E_NOTIMPL; }
  virtual HRESULT QueryGetData(FORMATETC* format) = 0;
  virtual HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) { return E_NOTIMPL; }
  virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) { return E_NOTIMPL; }
  virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) = 0;
  virtual HRESULT DAdvise(FORMATETC*, DWORD, void*, DWORD*) { return OLE_E_ADVISENOTSUPPORTED; }
  virtual HRESULT DUnadvise(DWORD) { return OLE_E_ADVISENOTSUPPORTED; }
  virtual HRESULT EnumDAdvise(void**) { return OLE_E_ADVISENOTSUPPORTED; }
};
typedef IDataObject* LPDATAOBJECT;

struct IDropSource : IUnknown {
  virtual HRESULT QueryContinueDrag(BOOL escape_pressed, DWORD key_state) = 0;
  virtual HRESULT GiveFeedback(DWORD effect) = 0;
};
typedef IDropSource* LPDROPSOURCE;

struct IDropTarget : IUnknown {
  // Points are screen coordinates; *effect: in the source's allowed effects, out the answer.
  virtual HRESULT DragEnter(IDataObject* data, DWORD key_state, POINTL pt, DWORD* effect) = 0;
  virtual HRESULT DragOver(DWORD key_state, POINTL pt, DWORD* effect) = 0;
  virtual HRESULT DragLeave() = 0;
  virtual HRESULT Drop(IDataObject* data, DWORD key_state, POINTL pt, DWORD* effect) = 0;
};
typedef IDropTarget* LPDROPTARGET;

HRESULT RegisterDragDrop(HWND hwnd, LPDROPTARGET target);
HRESULT RevokeDragDrop(HWND hwnd);
// Runs the drag until the source ends it: DRAGDROP_S_DROP (with *effect the target's
// answer, DROPEFFECT_NONE when nothing took it) or DRAGDROP_S_CANCEL. Serves sent messages
// and dispatches everything but mouse and keyboard input while it runs.
HRESULT DoDragDrop(LPDATAOBJECT data, LPDROPSOURCE source, DWORD ok_effects, LPDWORD effect);
void ReleaseStgMedium(LPSTGMEDIUM medium);
