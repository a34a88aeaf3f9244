// The order entry of the trade main window (child 3, template 109): instrument, trade kind,
// side, open/close, price and hands; best ask and bid with their volumes, limits, maximum
// quantity and usable storage or position; the price kept in step with the quotations by a
// price type; filled by other panels through update_trade; the order checks and the order.
// UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <string>

#include "BaseDialog.h"
#include "ChildControlMgr.h"
#include "CmbProcode.h"
#include "CustomButton.h"
#include "GuiColorButton.h"
#include "InsInfo.h"
#include "PriceEdit.h"
#include "Primitive.h"
#include "PrimitiveButton.h"
#include "PrimitiveHandle.h"
#include "QtCommon.h"
#include "TradeSplitter.h"
#include "TradeType.h"
#include "TradeTypeCtrl.h"
#include "ZYTradeDef.h"

class ZYTRADE_API CTradeDlg : public ZYNS::CBaseDialog,
                              public CCfgWnd,
                              public ZYNS::CPrimitiveHandle,
                              public ZYNS::IButtonEvent {
  DECLARE_DYNAMIC(CTradeDlg)

 public:
  enum { IDD = 109 };
  enum : UINT {
    IDC_PRE_ORDER = 1005,
    IDC_CHECK_PRICE = 1006,
    IDC_INST = 1004,
    IDC_ASK_VOL = 1009,
    IDC_BID_VOL = 1011,
    IDC_BS = 1013,
    IDC_TRADE_TYPE = 1014,
    IDC_INST_LABEL = 1015,
    IDC_ACCOUNT = 1016,
    IDC_ORDER = 1017,
    IDC_AMOUNT = 1019,
    IDC_PRICE = 1020,
    IDC_TRADE_TYPE_LABEL = 1028,
    IDC_BS_LABEL = 1029,
    IDC_KP_LABEL = 1030,
    IDC_UP_PIC = 1038,
    IDC_LOW_PIC = 1040,
    IDC_GROUP0 = 1074,
    IDC_GROUP1 = 1075,
    IDC_GROUP2 = 1076,
    IDC_BEST_ASK = 1077,
    IDC_BEST_BID = 1078,
    IDC_HAND_LABEL = 1107,
    IDC_KP = 1109,
    IDC_BUY_LABEL = 1121,
    IDC_SELL_LABEL = 1123,
  };
  // Primitives of the layer list.
  enum {
    PRIM_MAX_PIC = 0,
    PRIM_MAX_TEXT = 1,
    PRIM_UP_PIC = 2,
    PRIM_UP_TEXT = 3,
    PRIM_LOW_PIC = 4,
    PRIM_LOW_TEXT = 5,
    PRIM_PRICE_MENU = 6,
    PRIM_GRID10_BTN = 7,
    PRIM_GRID11_BTN = 8,
  };
  // Price types (items of menu 3).
  enum { PRICE_NONE = -1, PRICE_COUNTER = 33, PRICE_QUEUE = 34, PRICE_LAST = 35, PRICE_SPECIFIED = 36 };
  enum { em_gap = 3, em_text_width = 100, em_menu_width = 65, em_menu_height = 24, em_row_shift = 15 };
  enum : UINT { WM_DEFER_MODE_CHANGED = 2044, WM_PRICE_CHANGE = 0x0300 };

  explicit CTradeDlg(CWnd* pParent);
  ~CTradeDlg() override;

  // Shows the order; with send the checks run and the order goes out at once.
  void SetOrderInfo(const OrderCommon& order, BOOL send);
  // 1: everything; 2: amount and price; 3: amount; other: nothing.
  void ClearOrderInfo(int mode);
  void HandleInstChanged(const InsInfo& ins);

  // The checks of the order road (static: they work on the template and the given edits).
  static bool GetOrderInfo(const OrderCommon& order);
  static bool CheckAmount(const OrderCommon& order, CScrollEditEx& amountEdit, int maxAmount);
  static bool CheckPrice(const OrderCommon& order, CScrollEditEx& priceEdit);
  static bool CheckOrder(const OrderCommon& order);
  // The integer of a text (0 for a text that is no number).
  static int ReadHands(const CString& text);
  static double ReadPrice(const CString& text);
  // The storage key of an instrument (its variety's name, exchange 1).
  static InsInfo StorageKey(const InsInfo& ins);

  // The template built from the panel.
  OrderCommon GetOrderInfoEx();
  void SetPriceType(int type);
  int GetPriceType() const { return m_nPriceType; }
  int GetSide() const { return m_nBS; }
  int GetKind() const { return m_nKP; }
  int GetMaxAmount() const { return m_nMaxAmount; }
  const InsInfo& GetCurInst() const { return m_curInst; }
  // Whether the trade-kind row is shown (one flag for the whole module).
  static bool IsTradeKindRowShown();

  CCmbProcode& GetInstCombo() { return m_cmbProcode; }
  CMyBSCtrl& GetBSCtrl() { return m_ctlBS; }
  CMyKPCtrl& GetKPCtrl() { return m_ctlKP; }
  CMyTradeTypeCtrl& GetTradeTypeCtrl() { return m_ctlTradeType; }
  CScrollEditEx& GetPriceEdit() { return m_editPrice; }
  CScrollEditEx& GetAmountEdit() { return m_editAmount; }
  ZYNS::CTextBtn& GetOrderBtn() { return m_btnAsk; }
  ZYNS::CTextBtn& GetPreOrderBtn() { return m_btnPreOrder; }
  CGuiColorButton& GetBestAskBtn() { return m_btnSell; }
  CGuiColorButton& GetBestBidBtn() { return m_btnBuy; }
  ZYNS::CChildControlMgr& GetGroup(int i) { return m_group[i]; }
  ZYNS::CPrimitive* GetPrimitive(int id);
  std::string GetPrimitiveText(int id);

  HWND GetWnd() override { return m_hWnd; }
  void DoUpdateGDI() override;
  void DoPaint(CDC* pDC) override;
  void SetLanguage() override;
  void IsSetChildFont(HWND child, HFONT& font, int& set) override;

  // The handlers other panels and the menu reach.
  void OnBnClickedButtonAsk();
  void OnBnClickedButtonPreorder();
  void OnBnClickedCheckPrice();
  void OnMenuChoice(int type);
  void MoveCtrl();
  void ReSize();

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}

  void InitCtrl();
  void InitCodeCmboxData();
  void InitGDI();
  void InitFont();
  void CreatePrimitives();
  void ResetTradeType();
  void SetCtrlState();
  void SetAskBtnText();
  void RefreshCustomInfo();
  void UpdateQuotation(const QtCommon& qt);
  void SetUpDownLimit(const QtCommon& qt);
  // A text primitive or child window takes the text; only a change repaints, and only itself.
  void SetPrimitiveText(int id, const std::string& text);
  static void SetChildText(HWND child, const std::string& text);
  void UpdateTradePrice(const QtCommon& qt);
  void SetPrice(int side);
  void WritePrice(double price);
  void SetPriceTypeState(int on);
  void UpdateMaxAmount();
  void UpdateStateData();
  void UpdateOpenButtonStat(int button, int grid);
  void ShowPriceMenu();
  QtCommon CurQuotation() const;
  bool IsDDAandMAVaild() const;
  void SendOrder(const OrderCommon& order, bool askStatement);

  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT onRecvInstSelChange(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT onUserSelInstChange(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT onUpdateTrade(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT onRecvQuotation(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT onRecvPosiChange(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT onRecvStoreChange(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnBuySell(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnKaiPing(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTradeType(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDeferModeChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPriceChange(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnEBtnClicked(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMenuShow(WPARAM, LPARAM) { return 0; }
  afx_msg LRESULT OnMenuCommand(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMenuItemState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSplitterInit(WPARAM wParam, LPARAM lParam);
  afx_msg void OnBnClickedButtonSell() { SetPrice(1); }
  afx_msg void OnBnClickedButtonBuy() { SetPrice(2); }
  afx_msg void OnClickedAsk() { OnBnClickedButtonAsk(); }
  afx_msg void OnClickedPreorder() { OnBnClickedButtonPreorder(); }
  afx_msg void OnClickedCheckPrice() { OnBnClickedCheckPrice(); }
  DECLARE_MESSAGE_MAP()

 private:
  void Subscribe(bool on);

  CCmbProcode m_cmbProcode;
  CMyBSCtrl m_ctlBS;
  CMyKPCtrl m_ctlKP;
  CMyTradeTypeCtrl m_ctlTradeType;
  CScrollEditEx m_editPrice;
  CScrollEditEx m_editAmount;
  CStatic m_stcAccount;
  CGuiColorButton m_btnCheckPrice;
  ZYNS::CTextBtn m_btnAsk;
  ZYNS::CTextBtn m_btnPreOrder;
  InsInfo m_curInst;
  CGuiColorButton m_btnSell;  // best ask
  CGuiColorButton m_btnBuy;   // best bid
  CStatic m_picUpLimit;
  CStatic m_picLowLimit;
  ZYNS::CChildControlMgr m_group[3];
  int m_nPriceType = PRICE_NONE;
  int m_nBS = TradeType::DIR_BUY;
  int m_nKP = 3;
  int m_nMaxAmount = 0;
  bool m_bSubscribed = false;
};

namespace trade_main {
// Template 109 in the module's resource table, once.
ZYTRADE_API void AddOrderEntryTemplate();
}  // namespace trade_main
