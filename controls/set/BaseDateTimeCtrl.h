// The date-time picker with the skinned thin border, themed from InitCtrl until it is
// destroyed. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>
#include <plat/afxcmn_tree.h>

#include "CustomBorder.h"
#include "ZYControlsDef.h"

namespace ZYNS {

class ZYCONTROLS_API CBaseDateTimeCtrl : public CDateTimeCtrl, public CCustomBorder {
  DECLARE_DYNAMIC(CBaseDateTimeCtrl)

 public:
  CBaseDateTimeCtrl();
  ~CBaseDateTimeCtrl() override;
  // The border, the update_style subscription and the theme colours.
  void InitCtrl(HWND ctrl) override;

 protected:
  // Background, border, highlight and disabled from theme colours 0, 6, 7 and 8.
  void SetColorStyle();
  // Attaching does not skin the control: InitCtrl does.
  void PreSubclassWindow() override { CDateTimeCtrl::PreSubclassWindow(); }
  afx_msg LRESULT OnUpdateStyle(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

}  // namespace ZYNS
