// The main dialog's answers to the owner-drawn menus: privilege filter, the quote-server menu,
// item states and the commands the trading module does not take.
#include "AppCfg.h"
#include "BulletinCheck.h"
#include "LogSendDlg.h"
#include "KWTRDlg.h"
#include "LongComm.h"
#include "ManyKlineInputDlg.h"
#include "MenuEx.h"
#include "MenuItem.h"
#include "MenuMgr.h"
#include "QuoteComm.h"
#include "QuoteTestDlg.h"
#include "TradeImports.h"
#include "UISettingMgr.h"
#include "ZYQuote.h"
#include "protocol/GlobalMsg.h"

namespace {

constexpr int kServerMenu = 1, kThemeMenu = 0;
constexpr unsigned long kFirstServerItem = 47, kLastServerItem = 97;
constexpr unsigned long kFirstTheme = 41, kLastTheme = 46;
// 1030 + period index; 1039 the custom period; 1040..1049 do nothing here.
constexpr int kFirstPeriodItem = 1030, kCustomPeriodItem = 1039, kDailyPeriod = 6;

ZYNS::CMenuItem* PlainItem(ZYNS::CMenuEx* menu, int index) {
  return dynamic_cast<ZYNS::CMenuItem*>(menu->GetItem(index));
}

}  // namespace

LRESULT CKWTRDlg::OnMenuShow(WPARAM wParam, LPARAM) {
  auto* menu = reinterpret_cast<ZYNS::CMenuEx*>(wParam);
  if (!menu) return 0;
  for (int i = menu->GetItemCount() - 1; i >= 0; --i) {
    ZYNS::CMenuItem* item = PlainItem(menu, i);
    if (item && !ZYNS::CMenuMgr::IsNullMenuItem(item) && !IsMenuPrivilegeVaild(static_cast<int>(item->GetID())))
      menu->DeleteItem(i);
  }
  if (menu->GetMenuId() == kServerMenu)
    BuildServerMenu(menu);
  else if (menu->GetMenuId() == kThemeMenu)
    ZYNS::CMenuMgr::LoadThemeStyleMenuItem(menu);
  return 0;
}

void CKWTRDlg::BuildServerMenu(ZYNS::CMenuEx* menu) {
  for (int i = menu->GetItemCount() - 1; i >= 0; --i) {
    ZYNS::CMenuItem* item = PlainItem(menu, i);
    if (!item) continue;
    const unsigned long id = item->GetID();
    if ((id >= kFirstServerItem && id <= kLastServerItem) || ZYNS::CMenuMgr::IsNullMenuItem(item)) menu->DeleteItem(i);
  }
  CServerCfg* list = app_cfg_mgr ? app_cfg_mgr->GetServerCfg() : nullptr;
  if (!list || list->GetCount() == 0) {
    ZYNS::CMenuMgr::AddNullMenuItem(menu);
    return;
  }
  CQuoteComm* comm = GetQuoteComm();
  const bool connected = comm && comm->GetStat() == 1;
  for (int i = 0; i < list->GetCount() && kFirstServerItem + i <= kLastServerItem; ++i) {
    CServerInfo* server = list->GetServerAt(i);
    ZYNS::CMenuItem* item = ZYNS::CMenuItem::New(server->get_name().c_str(), kFirstServerItem + i, -1);
    if (connected && server->get_id() == list->GetSel()) item->SetOk(1);
    menu->InsertMenuA(item, -1);
  }
}

LRESULT CKWTRDlg::OnMenuItemState(WPARAM wParam, LPARAM lParam) {
  auto* item = reinterpret_cast<ZYNS::CMenuItem*>(wParam);
  if (!item) return 0;
  const unsigned long id = item->GetID();
  const bool trade = trade_import::TradeMain() != nullptr;
  if (id == 1 || id == 2 || id == 14) {
    item->Disable(trade ? 0 : 1);
  } else if (id == 3) {
    item->Disable(trade ? 1 : 0);
  } else if (id >= kFirstTheme && id <= kLastTheme) {
    item->SetOk(static_cast<int>(id - kFirstTheme) == ZYNS::ui_setting_mgr.GetStyleTheme() ? 1 : 0);
  } else if (id == 101 || id == 102) {
    const bool on = m_pCurPane && ::IsWindow(m_pCurPane->m_hWnd) &&
                    m_pCurPane->SendMessage(ZYNS::CMenuEx::sm_uMsgMenuItemState, wParam, lParam) != 0;
    if (!on) item->Disable(1);  // an answering pane set the state itself
  }
  return 0;
}

LRESULT CKWTRDlg::OnMenuCommand(WPARAM wParam, LPARAM) {
  auto* item = reinterpret_cast<ZYNS::CMenuItem*>(wParam);
  if (!item) return 0;
  const int id = static_cast<int>(item->GetID());
  if (id == -1) return 0;
  if (HandMenuCommand(id)) return 0;
  if (id == 3) {
    SelectTab(kTradeTabItem, TRUE);
  } else if (id == 0 || id == kExitCommand) {
    PostMessage(WM_CLOSE, 0, 0);
  } else if (id >= static_cast<int>(kFirstServerItem) && id <= static_cast<int>(kLastServerItem)) {
    ::PostMessage(GetMainWindow(), WM_USER + 1, id - kFirstServerItem, 0);
  } else if (id >= static_cast<int>(kFirstTheme) && id <= static_cast<int>(kLastTheme)) {
    if (id - static_cast<int>(kFirstTheme) != ZYNS::ui_setting_mgr.GetStyleTheme()) UpdateStyle(id - kFirstTheme);
  } else if (id == 103) {
    OpenTestDlg(nullptr);
  } else if (id == 21) {
    bulletin::ShowList(true, 0);
  } else if (id == 104) {
    RunLogSendDlg();
  } else if (id == 98 || id == 99 || id == 100) {
    OpenAnalysisPage(id == 98 ? 1 : id == 99 ? 3 : 2, kDailyPeriod, 0, 0);
  } else if (id >= kFirstPeriodItem && id <= kCustomPeriodItem) {
    int unit = 0, count = 0;
    if (id == kCustomPeriodItem && !OpenManyKlineParam(&unit, &count)) return 0;
    OpenAnalysisPage(2, id - kFirstPeriodItem, unit, count);
  }
  return 0;
}
