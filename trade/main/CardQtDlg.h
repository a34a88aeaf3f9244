// The quote card of the trade main window (child 6, template 105): name and code, date, time
// and trading state, the last price with its change and percentage, and a grid of open, high,
// low, last close, last settlement and volume of the instrument that update_trade selects.
// Prices are coloured against the base price (last settlement of a deferred instrument, else
// last close). Follows rev_quotation and inst_state_change; no mouse input. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <string>
#include <vector>

#include "BaseDialog.h"
#include "BasicPrimitive.h"
#include "InsInfo.h"
#include "PrimitiveHandle.h"
#include "QtCommon.h"
#include "TradeSplitter.h"
#include "ZYTradeDef.h"

struct InstStateInfo;

// A card text: its theme colour, or a colour computed from the quotation once one is set.
class CCardText : public ZYNS::CText {
 public:
  DWORD GetTextColor() override { return m_bOwnColor ? m_crOwn : CText::GetTextColor(); }
  void SetOwnColor(COLORREF color) {
    m_crOwn = color;
    m_bOwnColor = true;
  }
  void ClearOwnColor() { m_bOwnColor = false; }

 private:
  COLORREF m_crOwn = 0;
  bool m_bOwnColor = false;
};

class ZYTRADE_API CCardQtDlg : public ZYNS::CBaseDialog, public CCfgWnd, public ZYNS::CPrimitiveHandle {
  DECLARE_DYNAMIC(CCardQtDlg)

 public:
  enum { IDD = 105 };
  enum {
    ID_NAME = 0, ID_CODE, ID_DATE, ID_TIME, ID_STATE, ID_LAST, ID_CHANGE, ID_PERCENT,
    ID_CAP_OPEN, ID_OPEN, ID_CAP_HIGH, ID_HIGH, ID_CAP_LOW, ID_LOW, ID_CAP_CLOSE, ID_LAST_CLOSE,
    ID_CAP_SETTLE, ID_LAST_SETTLE, ID_CAP_VOLUME, ID_VOLUME, em_texts
  };
  enum { em_name_group = 4 };

  explicit CCardQtDlg(CWnd* pParent);
  ~CCardQtDlg() override;

  void MoveCtrl();
  // Writes every figure of the stored quotation with its colour and redraws.
  void UpdateQuote();
  // The state text from the record, or from the cache's state of the instrument without one.
  void UpdateState(const InstStateInfo* state);
  // A new instrument takes its cached quotation and state; the same does nothing.
  void SetInst(const InsInfo& ins);

  // P0, P1, ... of frame.cfg entry 2; 0 past the end.
  int P(int i) const { return i >= 0 && i < (int)m_values.size() ? m_values[i] : 0; }
  const InsInfo& GetInst() const { return m_inst; }
  const QtCommon& GetQuotation() const { return m_quotation; }
  CCardText* GetText(int id) { return dynamic_cast<CCardText*>(GetChild(id)); }
  // The volume as shown: cut to a whole number, written as a 64-bit integer.
  static std::string VolumeText(double volume);

  HWND GetWnd() override { return m_hWnd; }
  void DoUpdateGDI() override;
  void DoPaint(CDC* pDC) override { DrawView(pDC); }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}

  void InitCtrl();
  void Subscribe(bool on);
  void SetPriceText(int id, double value, double base);

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnRevQuotation(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnUpdateTrade(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnInstStateChange(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  InsInfo m_inst;
  QtCommon m_quotation;
  std::vector<int> m_values;
  bool m_bSubscribed = false;
};
