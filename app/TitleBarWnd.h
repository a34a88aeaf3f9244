// The main dialog's title bar: logo, product name, the menu bar of menu files 0 to 4, the
// system-message button, the app picture with its tip, and the window buttons (minimise,
// maximise, restore, close, style). The empty parts of the bar belong to the main window
// (WM_NCHITTEST answers HTTRANSPARENT there). Elements bound to layout 4. UI thread only.
#pragma once
#include "ClientWnd.h"
#include "PrimitiveHandle.h"

namespace ZYNS {
class CLayoutCfgInfo;
class CMenuBar;
class CSysMsgBtn;
}  // namespace ZYNS

class CTitleBarWnd : public CBaseWnd, public ZYNS::CPrimitiveHandle {
 public:
  // Element ids (the layout item of each is in the .cpp table).
  enum : int {
    IDE_MIN = 0,
    IDE_MAX = 1,
    IDE_RESTORE = 2,
    IDE_CLOSE = 3,
    IDE_STYLE = 7,
    IDE_LOGO = 8,
    IDE_PRODUCT = 9,
    IDE_SYSMSG = 10,
    IDE_APP = 11,
  };
  // Menu file of the trading menu; theme numbers of the background and the bottom line.
  enum : int { kTradeMenuFile = 3, kBackColor = 3, kBottomLine = 15, kLayout = 4 };

  CTitleBarWnd() = default;
  // Unbinds every item of layout 4.
  ~CTitleBarWnd() override;

  HWND GetWnd() override { return m_hWnd; }
  void OnStyleChanged() override;
  // Null without layout 4 (nothing built) or after destruction.
  ZYNS::CMenuBar* GetMenuBar() const { return m_pMenuBar; }
  ZYNS::CSysMsgBtn* GetSysMsgBtn() const;
  ZYNS::CPrimitive* GetElement(int id) const { return dynamic_cast<ZYNS::CPrimitive*>(GetChild(id)); }
  // The text of the first item of menu file 3's root menu; empty without one.
  static CString TradeMenuText();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void DoChildMouseMessageNotify(ZYNS::CPrimitive* child, UINT message, CPoint point) override;

  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg LRESULT OnOpenTrade(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnUpdateTips(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnButtonClick(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnReLogin(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPageSwitched(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void Build();
  void BuildMenuBar();
  // The theme's images, font, colour and layout 4 (again after a theme change).
  void ApplyTheme();
  // Layout 4 of the theme in use, bound to the elements; null when not built.
  ZYNS::CLayoutCfgInfo* CurrentLayout();
  void Layout();
  void DeleteElements();
  // The maximise button shown exactly when the main window is not maximised, restore when it is.
  void UpdateMaxRestore();
  void RefreshTipsCount();
  void PopupStyleMenu();
  // Non-zero when the window-relative point lies on the menu bar, a shown button or element 11.
  bool IsOwnPoint(const CPoint& point);
  HWND MainWnd() const;

  ZYNS::CMenuBar* m_pMenuBar = nullptr;
  bool m_bBuilt = false;  // layout 4 was there at creation
};
