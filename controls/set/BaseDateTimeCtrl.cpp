/*
 * Gives a date-time picker the custom border and keeps its colours in step with the theme.
 * InitCtrl subscribes the window to update_style, each such message reloads the colours and
 * repaints, and destruction unsubscribes it.
 */
#include "BaseDateTimeCtrl.h"

#include "ClientBroadcastMgr.h"
#include "GlobalMsg.h"
#include "ZYControlsApp.h"

namespace ZYNS {

IMPLEMENT_DYNAMIC(CBaseDateTimeCtrl, CDateTimeCtrl)

BEGIN_MESSAGE_MAP(CBaseDateTimeCtrl, CDateTimeCtrl)
ON_REGISTERED_MESSAGE(::update_style, OnUpdateStyle)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CBaseDateTimeCtrl::CBaseDateTimeCtrl() = default;
CBaseDateTimeCtrl::~CBaseDateTimeCtrl() = default;

void CBaseDateTimeCtrl::InitCtrl(HWND ctrl) {
  CCustomBorder::InitCtrl(ctrl);
  if (!::IsWindow(ctrl)) return;
  clibc_mgr.Subscribe(::update_style, ctrl);
  SetColorStyle();
}

void CBaseDateTimeCtrl::SetColorStyle() { SetThemeColors(); }

LRESULT CBaseDateTimeCtrl::OnUpdateStyle(WPARAM, LPARAM) {
  SetColorStyle();
  if (::IsWindow(m_hWnd)) Invalidate(FALSE);
  return 1;
}

void CBaseDateTimeCtrl::OnDestroy() {
  // Copied first, so unsubscribing does not rely on m_hWnd after the base handler.
  HWND self = m_hWnd;
  CDateTimeCtrl::OnDestroy();
  clibc_mgr.Unsubscribe(::update_style, self);
}

}  // namespace ZYNS
