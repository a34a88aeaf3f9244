// The orders list of the trade main window (child 11, template 111): today's orders of the
// order store under one of four filters, each order a tree row with its matches below it; the
// filter bar in the list's corner (template 114); blinking of matched orders; cancel, cancel all
// and modify (cancel, wait for the cancel report, order again). UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>
#include <pthread.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ChildControlMgr.h"
#include "CustomButton.h"
#include "InsInfo.h"
#include "ListBaseDlg.h"
#include "OrderHandler.h"
#include "TradeSplitter.h"
#include "ZYTradeDef.h"

// The item data of every row of the orders and matches lists. Order row: key the local order
// number, its order number and status. Match row: key the order's local order number (matches
// list: the match key), the order number, an empty status.
struct st_flow_item {
  InsInfo insInfo;
  std::string strKey;
  std::string strOrderNo;
  std::string strStatus;
};

// A blinking order: since when (tick count), which status started it, and the colour flag.
struct st_match_flash {
  DWORD dwTick = 0;
  std::string strLocalOrderNo;
  std::string strStatus;
  int nFlag = 1;
};

// Frees a row's st_flow_item (the lists' row-data deleter).
ZYTRADE_API void DeleteFlowItem(DWORD_PTR data);

class CEntryFlowDlg;

// The filter bar: four radio buttons, exactly one marked; a click sends 2030 (wParam the
// filter) to the owner.
class ZYTRADE_API CEntryFlowCtrlDlg : public ZYNS::CBaseDialog {
 public:
  enum { IDD = 114 };
  enum : UINT { IDC_VALID = 1033, IDC_INVALID = 1035, IDC_MATCH = 1037, IDC_ALL = 1079 };
  enum { em_btn_width = 65, em_last_width = 55, em_margin = 10 };

  explicit CEntryFlowCtrlDlg(CWnd* pParent);
  void SetOwner(CEntryFlowDlg* owner) { m_pOwner = owner; }
  // The button of a control id (null for another id).
  ZYNS::CRadioBtn* GetButton(UINT id);
  // The filter of the marked button (-1 when none is marked).
  int GetMarkedFilter();
  void SetLanguage() override;
  void DoUpdateGDI() override;
  // The buttons' rectangles for a client rectangle, in the order 1033, 1035, 1037, 1079.
  static std::vector<CRect> LayoutButtons(const CRect& client);
  // Tab moves the focus to the owner.
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  void Mark(UINT id);
  void Layout();

  ZYNS::CRadioBtn m_btn[4];
  CEntryFlowDlg* m_pOwner = nullptr;
};

class ZYTRADE_API CEntryFlowDlg : public CAutoAdjustScrollCtrlBaseDlg,
                                  public CCfgWnd,
                                  public ZYNS::CShowActiveOrderInterface {
  DECLARE_DYNAMIC(CEntryFlowDlg)

 public:
  enum { IDD = 111 };
  enum : UINT {
    IDC_CANCEL_ORDER = 1031,
    IDC_CANCEL_ALL = 1032,
    IDC_MODIFY = 1034,
    ID_MENU_MODIFY = 2031,
    ID_MENU_REFRESH = 2040,
    WM_FILTER_CHANGED = 2030,
    WM_ORDER_OPTIONS = 2047,
  };
  enum : UINT_PTR { TIMER_ACTIVE = 1000, TIMER_BLINK = 1001 };
  enum { em_corner_width = 260, em_button_width = 50, em_gap = 2 };

  explicit CEntryFlowDlg(CWnd* pParent);
  ~CEntryFlowDlg() override;

  void SetLanguage() override;
  void AddContextMenuItems(CMenu* menu) override;
  // Clears the blink table and the rows, then one row per order of the filter (last on top).
  void RefreshList() override;
  // Timer 1000's check: not forced.
  void CheckActiveOrder() override { CheckActiveOrderEx(false); }
  // The store holds a valid order of that local order number.
  bool IsActiveOrder(const std::string& localNo) override;
  void CheckActiveOrderEx(bool force);

  // Rows.
  int AddOrderRow(const OrderInfo& order);
  void AddMatchRow(int orderRow, const MatchInfo& match);
  void UpdateOrderRow(int row, const OrderInfo& order);
  // The first row from the top whose key is the number, else -1.
  int FindRow(const std::string& localNo);
  st_flow_item* GetRowItem(int row);

  // Blink table (under its mutex).
  // A new entry at the tick count (now when 0) keeping an old entry's flag.
  void RecordBlink(const std::string& localNo, const std::string& status, DWORD tick = 0);
  void RemoveBlink(const std::string& localNo);
  void ClearBlink();
  bool HasBlink(const std::string& localNo) const;
  bool GetBlink(const std::string& localNo, st_match_flash& out) const;
  size_t GetBlinkCount() const;
  // Timer 1001's pass at the tick count now.
  void BlinkPass(DWORD now);

  // Commands.
  void CancelSelected();
  void CancelAll();
  void Modify();

  int GetFilter() const { return m_nFilter; }
  CEntryFlowCtrlDlg& GetFilterBar() { return m_ctrlDlg; }
  ZYNS::CTextBtn& GetCancelBtn() { return m_btnCancel; }
  ZYNS::CTextBtn& GetCancelAllBtn() { return m_btnCancelAll; }
  ZYNS::CTextBtn& GetModifyBtn() { return m_btnModify; }
  const std::string& GetPendingModifyKey() const { return m_strPendingModify; }

  // The normal colours of a row (text 1; background 24 on even, 23 on odd rows).
  void SetNormalColor(int row);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg LRESULT OnRecEntryFlow(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRecMatchFlow(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRecOrderCancel(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSysInit(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnOrderOptions(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFilterChanged(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDblClkList(NMHDR* nm, LRESULT* result);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  struct FlowRows;
  void Layout();
  // Order `order` of rows as the top row, its match rows made when first needed.
  int AddRows(const std::shared_ptr<FlowRows>& rows, size_t order);
  void Blink(int row, st_match_flash& entry);
  void CancelOrders(const std::vector<std::string>& orderNos);
  void Subscribe(bool on);
  void ShowModifyTip(char tip, const OrderInfo& oldOrder, const OrderInfo& newOrder, const std::string& msg);

  ZYNS::CTextBtn m_btnCancel, m_btnCancelAll, m_btnModify;
  CEntryFlowCtrlDlg m_ctrlDlg;
  int m_nFilter = 1;
  std::map<std::string, st_match_flash> m_blink;
  mutable pthread_mutex_t m_blinkMutex;
  std::string m_strPendingModify;
  bool m_bSubscribed = false;
};

namespace trade_main {
// Adds templates 111 to 114 and 119 to the module's resource table once.
ZYTRADE_API void AddOrderListTemplates();
// The setting written to the running settings and to section System of user_config.ini.
ZYTRADE_API void WriteSystemSwitch(const char* key, int value);
}  // namespace trade_main
