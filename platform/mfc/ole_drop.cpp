// MFC's OLE drag and drop over the layer's DoDragDrop, and the exception message box.
#include <cstring>

#include <afxwin.h>

#include "plat/afxole_dnd.h"

// Joins the MFC drag and drop classes to the COM interfaces. On the source side COleDataSource
// caches global memory blocks and offers them through its DataObject, while a COleDropSource
// decides when the drag ends. On the target side Register ties a Target to a window; its calls go
// through the COleDropTarget virtuals, which by default pass them to the window if it implements
// ViewDropHandlers. COleDataObject holds the incoming data from entry until leave or drop. Apart
// from FormatEnum, the interface objects here ignore reference counts, so their owners must
// outlive their use.
IMPLEMENT_DYNAMIC(COleDropSource, CCmdTarget)
IMPLEMENT_DYNAMIC(COleDataSource, CCmdTarget)
IMPLEMENT_DYNAMIC(COleDropTarget, CCmdTarget)

namespace {

// The constructor of the global object below installs the message box during static
// initialisation, before main runs.
struct ReportBoxHook {
  ReportBoxHook() {
    plat::exception_report_box = [](const char* text, UINT type) { return AfxMessageBox(text, type); };
  }
} g_report_box_hook;

HGLOBAL copy_global(HGLOBAL src) {
  SIZE_T n = GlobalSize(src);
  // An empty source still gets a one-byte block, because a movable allocation of zero bytes gives
  // a handle without memory behind it.
  HGLOBAL dst = GlobalAlloc(GMEM_MOVEABLE, n ? n : 1);
  if (!dst) return nullptr;
  void* d = GlobalLock(dst);
  const void* s = GlobalLock(src);
  if (d && s && n) memcpy(d, s, n);
  GlobalUnlock(src);
  GlobalUnlock(dst);
  return dst;
}

FORMATETC format_of(CLIPFORMAT cf, LPFORMATETC etc) {
  // A full description from the caller overrides cf, including its medium and aspect.
  if (etc) return *etc;
  return FORMATETC{cf, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

// The allowed part of an effect; a move or copy the source does not allow is none.
DROPEFFECT filter(DROPEFFECT effect, DROPEFFECT allowed) {
  // Minus one has all bits set; masking it would turn the marker into every effect the source
  // allows.
  if (effect == (DROPEFFECT)-1) return effect;
  // The scroll bit is kept even though sources need not list it. A move with scrolling, offered by
  // a copy-only source, is reduced to scrolling alone.
  return effect & (allowed | DROPEFFECT_SCROLL);
}

// The default effect of a drop from the keys: Ctrl copies, Ctrl+Shift links, else move
// when allowed, else copy.
DROPEFFECT default_effect(DWORD keys, DROPEFFECT allowed) {
  // Ctrl+Shift has to be tested before Ctrl alone. If the source allows no link, Ctrl+Shift falls
  // through to copy.
  if ((keys & MK_CONTROL) && (keys & MK_SHIFT) && (allowed & DROPEFFECT_LINK)) return DROPEFFECT_LINK;
  if ((keys & MK_CONTROL) && (allowed & DROPEFFECT_COPY)) return DROPEFFECT_COPY;
  if (allowed & DROPEFFECT_MOVE) return DROPEFFECT_MOVE;
  if (allowed & DROPEFFECT_COPY) return DROPEFFECT_COPY;
  return allowed & DROPEFFECT_LINK;
}

// Walks over its own copy of the format list, so later changes to the data source do not disturb a
// running enumeration.
struct FormatEnum : IEnumFORMATETC {
  std::vector<FORMATETC> list;
  size_t at = 0;
  // The creator starts with the one reference and passes it to whoever receives the pointer; the
  // last Release deletes the object.
  ULONG refs = 1;
  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IEnumFORMATETC) return *out = nullptr, E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override {
    ULONG n = --refs;
    if (!n) delete this;
    return n;
  }
  HRESULT Next(ULONG count, FORMATETC* out, ULONG* fetched) override {
    ULONG n = 0;
    while (n < count && at < list.size()) out[n++] = list[at++];
    // The count may be left out by the caller. A short read, such as 2 of 5 formats, is still
    // delivered but returns S_FALSE.
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    at = std::min(list.size(), at + count);
    return at < list.size() ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    at = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumFORMATETC** out) override {
    auto* e = new FormatEnum;
    e->list = list;
    // The copy continues at the same position, not at the start.
    e->at = at;
    *out = e;
    return S_OK;
  }
};

}  // namespace

// ---- COleDataObject

void COleDataObject::Attach(LPDATAOBJECT data, BOOL auto_release) {
  // Drops what was held before. The new pointer is stored without AddRef: with auto_release TRUE
  // the caller hands over one reference, otherwise it must keep the object alive itself.
  Release();
  m_lpDataObject = data;
  m_bAutoRelease = auto_release;
}
// Any reference held goes to the caller, who becomes responsible for releasing it.
LPDATAOBJECT COleDataObject::Detach() {
  LPDATAOBJECT d = m_lpDataObject;
  m_lpDataObject = nullptr;
  return d;
}
void COleDataObject::Release() {
  if (m_lpDataObject && m_bAutoRelease) m_lpDataObject->Release();
  m_lpDataObject = nullptr;
}
LPDATAOBJECT COleDataObject::GetIDataObject(BOOL add_ref) {
  if (m_lpDataObject && add_ref) m_lpDataObject->AddRef();
  return m_lpDataObject;
}
BOOL COleDataObject::IsDataAvailable(CLIPFORMAT cf, LPFORMATETC etc) {
  if (!m_lpDataObject) return FALSE;
  FORMATETC f = format_of(cf, etc);
  return m_lpDataObject->QueryGetData(&f) == S_OK;
}
BOOL COleDataObject::GetData(CLIPFORMAT cf, LPSTGMEDIUM medium, LPFORMATETC etc) {
  if (!m_lpDataObject || !medium) return FALSE;
  FORMATETC f = format_of(cf, etc);
  return m_lpDataObject->GetData(&f, medium) == S_OK;
}
HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT cf, LPFORMATETC etc) {
  // Gives the caller a block to free with GlobalFree, or nullptr if the data is unavailable or
  // comes in another medium.
  STGMEDIUM m{};
  if (!GetData(cf, &m, etc)) return nullptr;
  if (m.tymed != TYMED_HGLOBAL) {
    ReleaseStgMedium(&m);
    return nullptr;
  }
  if (!m.pUnkForRelease) return m.hGlobal;  // ours to keep
  // With pUnkForRelease set the block still belongs to the provider, so it is copied before the
  // medium is released.
  HGLOBAL copy = copy_global(m.hGlobal);
  ReleaseStgMedium(&m);
  return copy;
}

// ---- COleDropSource

SCODE COleDropSource::QueryContinueDrag(BOOL escape, DWORD keys) {
  // Cancel is tested before drop, so pressing Escape while letting go of the button cancels. The
  // drag continues as long as the drop button stays down.
  if (escape || (keys & m_dwButtonCancel)) return DRAGDROP_S_CANCEL;
  if (!(keys & m_dwButtonDrop)) return DRAGDROP_S_DROP;
  return S_OK;
}
SCODE COleDropSource::GiveFeedback(DROPEFFECT) { return DRAGDROP_S_USEDEFAULTCURSORS; }
BOOL COleDropSource::OnBeginDrag(CWnd*) { return TRUE; }

// ---- COleDataSource

struct COleDataSource::DataObject : IDataObject {
  COleDataSource* owner;
  explicit DataObject(COleDataSource* o) : owner(o) {}
  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IDataObject) return *out = nullptr, E_NOINTERFACE;
    *out = static_cast<IDataObject*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return 1; }  // lives as long as its COleDataSource
  ULONG Release() override { return 1; }
  // Matches by clipboard format alone; the medium is checked in QueryGetData. The pointer is valid
  // until the entries change.
  const Entry* find(FORMATETC* f) {
    for (auto& e : owner->m_entries)
      if (e.format == f->cfFormat) return &e;
    return nullptr;
  }
  HRESULT QueryGetData(FORMATETC* f) override {
    if (!f) return E_INVALIDARG;
    if (!find(f)) return DV_E_FORMATETC;
    if (!(f->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
    return S_OK;
  }
  HRESULT GetData(FORMATETC* f, STGMEDIUM* m) override {
    if (!m) return E_INVALIDARG;
    HRESULT hr = QueryGetData(f);
    if (hr != S_OK) return hr;
    // The receiver gets its own copy and, with pUnkForRelease null, frees it. The cached block
    // stays available for further requests.
    HGLOBAL copy = copy_global(find(f)->data);
    if (!copy) return E_OUTOFMEMORY;
    m->tymed = TYMED_HGLOBAL;
    m->hGlobal = copy;
    m->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    // Formats can be read but not set, so just the reading direction is listed.
    if (direction != DATADIR_GET) return E_NOTIMPL;
    auto* e = new FormatEnum;
    for (auto& en : owner->m_entries) e->list.push_back(format_of(en.format, nullptr));
    *out = e;
    return S_OK;
  }
};

COleDataSource::COleDataSource() : m_xDataObject(new DataObject(this)) {}
// Deletes the inner object whatever references are out, since it does not count them. A pointer
// from GetInterface must not be used after this.
COleDataSource::~COleDataSource() {
  Empty();
  delete m_xDataObject;
}
// Takes over the block: it is freed when replaced, by Empty or by the destructor, so the caller
// must not free it. There is one entry for each format.
void COleDataSource::CacheGlobalData(CLIPFORMAT cf, HGLOBAL data, LPFORMATETC etc) {
  if (etc) cf = etc->cfFormat;
  for (auto& e : m_entries)
    if (e.format == cf) {
      // Caching the same handle again must not free it, as the entry goes on using it.
      if (e.data != data) GlobalFree(e.data);
      e.data = data;
      return;
    }
  m_entries.push_back({cf, data});
}
void COleDataSource::Empty() {
  for (auto& e : m_entries) GlobalFree(e.data);
  m_entries.clear();
}
LPDATAOBJECT COleDataSource::GetInterface() { return m_xDataObject; }

DROPEFFECT COleDataSource::DoDragDrop(DWORD effects, LPCRECT, COleDropSource* source) {
  COleDropSource fallback;
  COleDropSource* src = source ? source : &fallback;
  // The top bit of the key state means the button is down. With just the right button held,
  // releasing it drops and pressing the left one cancels.
  if (GetKeyState(VK_RBUTTON) & 0x8000 && !(GetKeyState(VK_LBUTTON) & 0x8000)) {
    src->m_dwButtonDrop = MK_RBUTTON;  // a drag with the right button
    src->m_dwButtonCancel = MK_LBUTTON;
  }
  struct SourceIface : IDropSource {
    COleDropSource* s;
    HRESULT QueryInterface(const IID& iid, void** out) override {
      if (iid != IID_IUnknown && iid != IID_IDropSource) return *out = nullptr, E_NOINTERFACE;
      *out = static_cast<IDropSource*>(this);
      return S_OK;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT QueryContinueDrag(BOOL esc, DWORD keys) override { return s->QueryContinueDrag(esc, keys); }
    HRESULT GiveFeedback(DWORD e) override { return s->GiveFeedback(e); }
  } iface;
  iface.s = src;
  // The source can veto the drag before anything starts.
  if (!src->OnBeginDrag(CWnd::GetCapture())) return DROPEFFECT_NONE;
  DWORD effect = DROPEFFECT_NONE;
  // Returns when the drag is over, so the source objects on this stack frame live long enough.
  HRESULT hr = ::DoDragDrop(m_xDataObject, &iface, effects, &effect);
  // After a cancel or an error the effect is reported as none, whatever the target wrote last.
  return hr == DRAGDROP_S_DROP ? effect : DROPEFFECT_NONE;
}

// ---- COleDropTarget

struct COleDropTarget::Target : IDropTarget {
  COleDropTarget* owner;
  // Holds the dragged object from DragEnter until DragLeave or Drop; the handlers get a pointer to
  // it and must not use it later.
  COleDataObject data;
  // The last answer given to the source, which Drop takes as its default.
  DROPEFFECT last = DROPEFFECT_NONE;
  explicit Target(COleDropTarget* o) : owner(o) {}
  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IDropTarget) return *out = nullptr, E_NOINTERFACE;
    *out = static_cast<IDropTarget*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return 1; }  // lives as long as its COleDropTarget
  ULONG Release() override { return 1; }
  CWnd* wnd() { return CWnd::FromHandle(owner->m_hWnd); }
  CPoint client(POINTL pt) {
    // Drag positions arrive in screen coordinates, whereas the handlers expect client coordinates.
    POINT p{pt.x, pt.y};
    ScreenToClient(owner->m_hWnd, &p);
    return CPoint(p.x, p.y);
  }
  DROPEFFECT over(DWORD keys, POINTL pt, DWORD allowed) {
    // Scrolling is asked first; while it reports the scroll bit, OnDragOver is not called for that
    // move.
    DROPEFFECT scroll = owner->OnDragScroll(wnd(), keys, client(pt));
    if (scroll & DROPEFFECT_SCROLL) return filter(scroll, allowed);
    return filter(owner->OnDragOver(wnd(), &data, keys, client(pt)), allowed);
  }
  HRESULT DragEnter(IDataObject* d, DWORD keys, POINTL pt, DWORD* effect) override {
    if (!effect) return E_INVALIDARG;
    data.Attach(d, TRUE);
    // Balances the Release that data makes later, since Attach itself adds no reference.
    d->AddRef();
    last = filter(owner->OnDragEnter(wnd(), &data, keys, client(pt)), *effect);
    *effect = last;
    return S_OK;
  }
  HRESULT DragOver(DWORD keys, POINTL pt, DWORD* effect) override {
    if (!effect) return E_INVALIDARG;
    last = over(keys, pt, *effect);
    *effect = last;
    return S_OK;
  }
  HRESULT DragLeave() override {
    owner->OnDragLeave(wnd());
    // Released after the handler.
    data.Release();
    return S_OK;
  }
  HRESULT Drop(IDataObject* d, DWORD keys, POINTL pt, DWORD* effect) override {
    if (!effect) return E_INVALIDARG;
    // Normally the object is still held from DragEnter; this covers a drop that arrives without
    // one.
    if (!data.GetIDataObject(FALSE)) {
      data.Attach(d, TRUE);
      d->AddRef();
    }
    DROPEFFECT list = *effect;
    // Copy with scrolling becomes plain copy. If scrolling was the whole answer nothing is left,
    // and the keys decide instead.
    DROPEFFECT dflt = last & ~DROPEFFECT_SCROLL;
    if (!dflt) dflt = default_effect(keys, list);
    DROPEFFECT result = owner->OnDropEx(wnd(), &data, dflt, list, client(pt));
    // Minus one means OnDropEx did not deal with the drop. OnDrop then answers yes or no, and yes
    // is reported as the default effect.
    if (result == (DROPEFFECT)-1) result = owner->OnDrop(wnd(), &data, dflt, client(pt)) ? dflt : DROPEFFECT_NONE;
    *effect = result & list;
    data.Release();
    return S_OK;
  }
};

COleDropTarget::COleDropTarget() : m_xDropTarget(new Target(this)) {}
// The registration must end before the Target is deleted, because the system calls it through a
// plain pointer.
COleDropTarget::~COleDropTarget() {
  Revoke();
  delete m_xDropTarget;
}

BOOL COleDropTarget::Register(CWnd* wnd) {
  // One target serves one window at a time; a second Register fails until Revoke is called.
  if (!wnd || !::IsWindow(wnd->m_hWnd) || m_hWnd) return FALSE;
  if (FAILED(RegisterDragDrop(wnd->m_hWnd, m_xDropTarget))) return FALSE;
  // Set after success, so Revoke acts on a registration that really exists.
  m_hWnd = wnd->m_hWnd;
  return TRUE;
}

void COleDropTarget::Revoke() {
  if (!m_hWnd) return;
  RevokeDragDrop(m_hWnd);
  m_hWnd = nullptr;
}

namespace {
// The handlers are a separate interface of the window class. A null window, or one without the
// interface, gives nullptr and the defaults below.
plat::ViewDropHandlers* view_of(CWnd* wnd) { return dynamic_cast<plat::ViewDropHandlers*>(wnd); }
}  // namespace

DROPEFFECT COleDropTarget::OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keys, CPoint pt) {
  auto* v = view_of(wnd);
  return v ? v->OnDragEnter(data, keys, pt) : DROPEFFECT_NONE;
}
DROPEFFECT COleDropTarget::OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keys, CPoint pt) {
  auto* v = view_of(wnd);
  return v ? v->OnDragOver(data, keys, pt) : DROPEFFECT_NONE;
}
void COleDropTarget::OnDragLeave(CWnd* wnd) {
  if (auto* v = view_of(wnd)) v->OnDragLeave();
}
BOOL COleDropTarget::OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint pt) {
  auto* v = view_of(wnd);
  return v ? v->OnDrop(data, effect, pt) : FALSE;
}
DROPEFFECT COleDropTarget::OnDropEx(CWnd* wnd, COleDataObject* data, DROPEFFECT dflt, DROPEFFECT list, CPoint pt) {
  auto* v = view_of(wnd);
  // Without handlers the answer is minus one, which makes Drop go on to OnDrop.
  return v ? v->OnDropEx(data, dflt, list, pt) : (DROPEFFECT)-1;
}
DROPEFFECT COleDropTarget::OnDragScroll(CWnd* wnd, DWORD keys, CPoint pt) {
  auto* v = view_of(wnd);
  return v ? v->OnDragScroll(keys, pt) : DROPEFFECT_NONE;
}
