// The trade window's lazy dialog registry: an entry knows a dialog class and its template and
// makes the object and its window on first use; the registry maps small ids to entries.
// UI thread only; the trade main window's message handlers are its only users.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <map>
#include <memory>

#include "ZYTradeDef.h"

class ZYTRADE_API CWndInfo {
 public:
  virtual ~CWndInfo() = default;
  // The dialog object, made on the first call.
  virtual CDialog* GetWnd() = 0;
  // The object's window, modeless from the template under the parent; FALSE without object.
  virtual BOOL Create(HWND parent) = 0;
  // Destroys the window (when there is one) and deletes the object.
  virtual void Destroy() = 0;
  // The object without making it; null when there is none.
  virtual CDialog* GetWndPtr() = 0;
  virtual int GetId() = 0;
  virtual int GetTemplateId() = 0;
};

// One entry per dialog class T (constructed from a null parent).
template <class T>
class CDialogWndInfo : public CWndInfo {
 public:
  CDialogWndInfo(int id, int templateId, T* wnd = nullptr) : m_nId(id), m_nTemplateId(templateId), m_pWnd(wnd) {}
  ~CDialogWndInfo() override { Destroy(); }

  CDialog* GetWnd() override {
    if (!m_pWnd) m_pWnd = Make();
    return m_pWnd;
  }
  BOOL Create(HWND parent) override {
    if (!m_pWnd) return FALSE;
    return m_pWnd->Create((UINT)m_nTemplateId, CWnd::FromHandle(parent));
  }
  void Destroy() override {
    if (!m_pWnd) return;
    if (::IsWindow(m_pWnd->m_hWnd)) m_pWnd->DestroyWindow();
    delete m_pWnd;
    m_pWnd = nullptr;
  }
  CDialog* GetWndPtr() override { return m_pWnd; }
  int GetId() override { return m_nId; }
  int GetTemplateId() override { return m_nTemplateId; }

 protected:
  virtual T* Make() { return new T(nullptr); }

  int m_nId;
  int m_nTemplateId;
  T* m_pWnd;
};

class ZYTRADE_API CChildWndRegistry {
 public:
  CChildWndRegistry() = default;
  ~CChildWndRegistry() { DestroyAll(); }
  CChildWndRegistry(const CChildWndRegistry&) = delete;
  CChildWndRegistry& operator=(const CChildWndRegistry&) = delete;

  // Stored under its id; an entry already there is replaced (and freed).
  void Add(CWndInfo* info);
  CWndInfo* Find(int id) const;
  // The dialog of a registered id, its object and window made when missing (the window under
  // main); the object even when its window could not be made; null for an unknown id.
  CDialog* GetOrCreate(int id, HWND main);
  // The first entry (in id order) holding the dialog destroys it; the entry stays.
  void DestroyByObject(const CWnd* dialog);
  // Every entry destroyed and freed.
  void DestroyAll();
  size_t size() const { return m_entries.size(); }

 private:
  std::map<int, std::unique_ptr<CWndInfo>> m_entries;
};
