// Focus chains of dialog controls: Tab, Shift+Tab and Enter move the keyboard focus along
// a dialog's chain of controls. UI thread only.
#pragma once
#include <windows.h>

#include "TreeList.h"
#include "XmlCfgBase.h"
#include "ZYControlsDef.h"

namespace ZYNS {

class CControlFocus;
struct st_ctrl_focus_info;

// What a chain needs of a control. A control leaves its chain when destroyed, and a
// deleted chain forgets its controls.
class ZYCONTROLS_API IFocusSwitchInterface {
 public:
  // TRUE: give the control's window the keyboard focus; 1 when it exists, is visible and
  // enabled, else 0 without doing anything (and 0 for FALSE).
  virtual int DoSetFocus(BOOL set) = 0;
  // 1 when the control's window has the keyboard focus.
  virtual int DoIsFocus() = 0;

  // The control's own set-focus handler calls this with TRUE: the chain's current node
  // follows clicks too.
  void FocusSwitchSet(BOOL gained);
  CControlFocus* GetFocusChain() const { return m_pFocusChain; }

 protected:
  IFocusSwitchInterface() = default;
  IFocusSwitchInterface(const IFocusSwitchInterface&) {}  // a copy belongs to no chain
  IFocusSwitchInterface& operator=(const IFocusSwitchInterface&) { return *this; }
  ~IFocusSwitchInterface();

 private:
  friend class CControlFocus;
  CControlFocus* m_pFocusChain = nullptr;
  st_ctrl_focus_info* m_pFocusNode = nullptr;
};

// Flag bits of a chain node.
enum : WORD {
  em_focus_tab = 1,    // reached by Tab and Shift+Tab
  em_focus_enter = 2,  // reached by Enter
};

struct ZYCONTROLS_API st_ctrl_focus_info : CListNode {
  st_ctrl_focus_info(IFocusSwitchInterface* c, WORD f) : control(c), flags(f) {}
  ~st_ctrl_focus_info() override;
  virtual void Delete();

  IFocusSwitchInterface* control;
  WORD flags;
};

// One dialog's chain; owns its nodes, never the controls.
class ZYCONTROLS_API CControlFocus {
 public:
  static CControlFocus* New();
  virtual void Delete();
  virtual ~CControlFocus();

  // A node for the control right after `after` (null: at the end); the control now
  // belongs to this chain.
  st_ctrl_focus_info* InsertCtrl(IFocusSwitchInterface* control, WORD flags, st_ctrl_focus_info* after);
  // Gained: the node becomes current; a loss changes nothing.
  void FocusSwitchSet(st_ctrl_focus_info* node, BOOL gained);
  // Moves the focus for Enter, Tab or Shift+Tab; always 1 (the key is consumed).
  int HandFocusSwitch(MSG* msg);
  st_ctrl_focus_info* GetCurrent() const { return m_pCurrent; }
  int GetCount() const { return static_cast<int>(m_list.Count()); }

 private:
  friend class IFocusSwitchInterface;
  CControlFocus() = default;
  CControlFocus(const CControlFocus&) = delete;
  CControlFocus& operator=(const CControlFocus&) = delete;
  void RemoveCtrl(st_ctrl_focus_info* node);

  CList m_list;
  st_ctrl_focus_info* m_pCurrent = nullptr;
};

// The chains of all dialogs, by dialog window, in insertion order.
class ZYCONTROLS_API CControlFocusMgr {
 public:
  CControlFocusMgr() = default;
  ~CControlFocusMgr();

  // The dialog's chain, made on first use.
  CControlFocus* AddFocusInfo(HWND dialog);
  CControlFocus* GetFocusInfo(HWND dialog) const;
  // Removes and deletes the chain; nothing when there is none.
  void DelFocusInfo(HWND dialog);
  // Message-loop entry: Enter or Tab key-down for a window inside a dialog with a chain
  // go to the first chain met walking up the parents; 1 when a chain took the key.
  int HandFocusSwitch(MSG* msg);

 private:
  CControlFocusMgr(const CControlFocusMgr&) = delete;
  CControlFocusMgr& operator=(const CControlFocusMgr&) = delete;

  CMapArray<HWND, CControlFocus*, HWND, CControlFocus> m_map;
};

ZYCONTROLS_API extern CControlFocusMgr ctrl_focus_mgr;

}  // namespace ZYNS
