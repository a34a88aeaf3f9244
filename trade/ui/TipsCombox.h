// A skinned combo box that shows the full text of the selected item, of the item under the
// pointer in the open list, or of a clipped edit text in one tip window shared by every
// instance; items can be marked not selectable. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/afxcolls.h>

#include <map>

#include "BaseComboBox.h"

class CTipsCombox : public ZYNS::CBaseComboBox {
 public:
  enum { TIP_TIMER = 1, TIP_DURATION = 9000 };
  CTipsCombox();
  ~CTipsCombox() override;

  void DrawItem(LPDRAWITEMSTRUCT item) override;
  void MeasureItem(LPMEASUREITEMSTRUCT) override {}
  bool IsNotSelectable(int index) const;
  // The tip of an item: its entry in the tip map, else its own text.
  CString GetItemTip(int index);

  static HWND GetTipWnd() { return s_hTip; }
  static size_t GetProcRegistrySize() { return s_procs.size(); }
  // Moves the rectangle left to end at the desktop's right edge, then right to start at its
  // left edge; the vertical position stays.
  static void KeepOnDesktop(RECT& rc);

  RECT m_rcButton{};
  BOOL m_bTipsOn = TRUE;
  COMBOBOXINFO m_info{};
  CUIntArray m_arrNotSelectable;
  std::map<int, CString> m_mapTips;

 protected:
  void PreSubclassWindow() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override { return ZYNS::CBaseComboBox::PreCreateWindow(cs); }
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnDropdown() {}
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  afx_msg void OnDestroy() { ZYNS::CBaseComboBox::OnDestroy(); }
  afx_msg void OnMouseHover(UINT flags, CPoint point);
  afx_msg void OnMouseLeave();
  DECLARE_MESSAGE_MAP()

  void Subclass(HWND wnd, WNDPROC proc);
  void Unsubclass(HWND wnd);
  static void TrackLeave(HWND wnd);
  static void ShowTip(HWND owner, const CString& text, const RECT& at);
  static void HideTip();
  static LRESULT CallPrev(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK TipProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK EditProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK ListProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT OnEditMessage(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT OnListMessage(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);

  static HWND s_hTip;
  static HFONT s_hFont;
  static std::map<HWND, WNDPROC> s_procs;
  static std::map<HWND, CTipsCombox*> s_owners;
  static bool s_bTracking;
  static int s_nTipItem;
};
