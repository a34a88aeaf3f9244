// Drop-down lists filled from the reference data: match-as-you-type, the instrument picker
// that tells a related window the chosen instrument's exchange and market, and the trade-kind,
// variety, code-table, quote-price-type and comparison combos. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <string>
#include <vector>

#include "BaseComboBox.h"
#include "InsInfo.h"
#include "InstMgr.h"
#include "ZYTradeDef.h"

typedef int EExchangeType;  // 0 none chosen, 1 the exchange the pickers use
// 0 the favourites only, 1 the favourites followed by all instruments.
enum InstCmbLoadType { LOAD_SEL_INST = 0, LOAD_ALL_INST = 1 };

// Posted by CCmbQtPriceType to its parent on a selection change: wParam the combo.
enum : UINT { WM_QT_PRICE_TYPE_CHANGE = 2028 };

class ZYTRADE_API CAutoComplete : public ZYNS::CBaseComboBox {
 public:
  CAutoComplete() = default;
  virtual void GetMatchInst(std::vector<InsInfo>& out, const std::string& text) {}
  virtual void Reload(bool keepSelection) {}
  BOOL PreTranslateMessage(MSG* msg) override;
  bool IsTyping() const { return m_bTyping; }
  int IsListOpenedByTyping() const { return m_nTypedDrop; }

 protected:
  afx_msg void OnEditUpdate();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

  bool m_bTyping = false;
  int m_nTypedDrop = 0;
  bool m_bCompleting = false;  // the combo's own text changes while completing
};

class ZYTRADE_API CCmbProcode : public CAutoComplete {
 public:
  CCmbProcode();
  ~CCmbProcode() override;

  void Init(EExchangeType exchange, EMarketType market, bool showEmptyItem, InstCmbLoadType load, CWnd* notify,
            CWnd* related, bool autoSelectFirst);
  void Init(bool autoSelectFirst, CWnd* related, EMarketType market);
  void InitParentWnd(CWnd* notify) { m_pNotify = notify; }
  void SetExchange(EExchangeType exchange, EMarketType market);
  long onRecvExchangeSelChange(WPARAM wParam, LPARAM lParam);
  void AddSurporteExchange(EExchangeType exchange);
  void Reload(bool keepSelection) override;
  InsInfo GetCurInst() const { return m_curInst; }
  // Selects the item of the code and exchange type; without one the edit shows the code.
  void SetCurInst(const InsInfo& ins, bool notify);
  // The first item whose text is exactly the code; no notification.
  void SetCurInst(const CString& code);
  BOOL PreTranslateMessage(MSG* msg) override;

  InsInfo GetCurSelInst();
  void GetMatchInst(std::vector<InsInfo>& out, const std::string& text) override;
  EMarketType GetMarketFilter() const { return m_eMarket; }

 protected:
  void GetInst(std::vector<InsInfo>& out);
  void GetInst(std::vector<InsInfo>& out, EExchangeType exchange);
  void PreSubclassWindow() override;
  void PostNcDestroy() override;
  afx_msg void OnCbnSelchange();
  afx_msg void OnCbnEditchange();
  afx_msg LRESULT onSelInstSettingChange(WPARAM, LPARAM);
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

  bool m_bShowEmptyItem = false;
  bool m_bAutoSelectFirst = true;
  CWnd* m_pRelated = nullptr;
  CWnd* m_pNotify = nullptr;
  InstCmbLoadType m_eLoad = LOAD_SEL_INST;
  EMarketType m_eMarket = MARKET_NONE;
  std::vector<EExchangeType> m_supported;
  InsInfo m_curInst;
  HWND m_hSubscribed = nullptr;
};

class CCmbVariety : public ZYNS::CDataComb {
 public:
  void SetShowEmptyItem(int show) { m_bShowEmptyItem = show != 0; }
  void InitData() override;

 protected:
  bool m_bShowEmptyItem = false;
};

class CCmbTradeType : public ZYNS::CDataComb {
 public:
  void SetMarketFilter(int market) { m_nMarket = market; }
  void SetShowEmptyItem(bool show) { m_bShowEmptyItem = show; }
  void InitData() override;

 protected:
  afx_msg LRESULT OnExchangeSelChange(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  int m_nMarket = MARKET_NONE;
  bool m_bShowEmptyItem = true;
};

class CCmbCodeTable : public ZYNS::CDataComb {
 public:
  void SetCodeType(const std::string& type, bool showEmptyItem);
  void InitData() override;
  // The selected item's code id; "" when nothing is selected.
  CString GetCurCode();
  void SetCurCode(const CString& code) { SetCurSelByData(code); }

 protected:
  std::string m_strCodeType;
  bool m_bShowEmptyItem = true;
};

class CCmbCtl : public ZYNS::CBaseComboBox {
 public:
  void DrawItem(LPDRAWITEMSTRUCT item) override;

 protected:
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  DECLARE_MESSAGE_MAP()
};

class CCmbQtPriceType : public CCmbCtl {
 public:
  void SetSingleEmptyItem(bool on) { m_bSingleEmpty = on; }
  void InitData() override;
  // The selected item's data; 24 when nothing is selected.
  int GetCurPriceType();

 protected:
  afx_msg void OnSelChange();
  DECLARE_MESSAGE_MAP()

  bool m_bSingleEmpty = false;
};

class CCmbCompareType : public CCmbCtl {
 public:
  // 1 ">=", 2 "<=", 3 "=", 4 "<", 5 ">", any other code "".
  static const char* CompareText(int code);
  int AddCompareType(int index, int code);
  // The selected item's data; 0 when nothing is selected.
  int GetCurCompareType();
};
