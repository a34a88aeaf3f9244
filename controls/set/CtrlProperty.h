// Building blocks of the dialog bases: classifying a child window, setting the font of a
// host's direct children, and attaching framework objects to a dialog's descendants.
// UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <vector>

#include "ZYControlsDef.h"

namespace ZYNS {

class ZYCONTROLS_API CCtrlProperty {
 public:
  enum E_CTRL_PROPERTY_TYPE {
    E_CTRL_DIALOG = 0,
    E_CTRL_AFXWND = 1,
    E_CTRL_GROUPBOX = 2,
    E_CTRL_STATIC = 3,
    E_CTRL_EDIT = 4,
    E_CTRL_BUTTON = 5,
    E_CTRL_COMBOBOX = 8,
    E_CTRL_LISTCTRL = 9,
    E_CTRL_HEADER = 10,
    E_CTRL_DATETIME = 11,
    E_CTRL_OTHER = 12,
  };
  // The kind of a window by its class name (any case) and, for buttons, its button type.
  static E_CTRL_PROPERTY_TYPE GetType(HWND wnd);
};

class ZYCONTROLS_API CFontHandle {
 public:
  CFontHandle() = default;
  virtual ~CFontHandle() = default;
  // Asked for each direct child: change font, or clear set to skip the child.
  virtual void IsSetChildFont(HWND child, HFONT& font, int& set) {}

  // Sends WM_SETFONT to every direct child of the host (parent null: the remembered host;
  // a parent given while none is remembered becomes the host).
  void SetChildFont(HFONT font, HWND parent);

 protected:
  void InitFontHandle(HWND host) { m_hHost = host; }
  static BOOL CALLBACK _setChildFont(HWND child, LPARAM param);

  HWND m_hHost = nullptr;

 private:
  HFONT m_hPendingFont = nullptr;
};

class ZYCONTROLS_API CSubclassChild {
 public:
  CSubclassChild() = default;
  virtual ~CSubclassChild() = default;
  // Frees an object handed in with AddSubChild (called by UnSubClassChildCtrl).
  virtual void DoDelSubChild(CWnd* child) = 0;
  // Called for every descendant of the window given to SubClassChildCtrl.
  virtual void DoEnumSubClassChildCtrl(HWND child) = 0;

  void SubClassChildCtrl(HWND parent);
  void AddSubChild(CWnd* child) { m_vChild.push_back(child); }
  // Detaches each object still attached to its window, hands it to DoDelSubChild, empties the list.
  void UnSubClassChildCtrl();
  size_t GetSubChildCount() const { return m_vChild.size(); }

 protected:
  static BOOL CALLBACK _EnumSubClassChildCtrlFunc(HWND child, LPARAM param);

 private:
  std::vector<CWnd*> m_vChild;
};

}  // namespace ZYNS
