// The depth panel of the trade main window (child 4, template 103): up to ten ask levels above
// a one-pixel separator and up to ten bid levels below it, each a label, a price button and a
// volume, of the instrument that update_trade selects, redrawn on every rev_quotation of it.
// A click on a price proposes an order to the order entry (update_trade), a double click also
// sends it; the toggle at the top-right hides and shows layout grid 12. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <string>

#include "BaseDialog.h"
#include "InsInfo.h"
#include "PrimitiveButton.h"
#include "PrimitiveHandle.h"
#include "QtCommon.h"
#include "TradeSplitter.h"
#include "ZYTradeDef.h"

class ZYTRADE_API CMultiQtDlg : public ZYNS::CBaseDialog,
                                public CCfgWnd,
                                public ZYNS::CPrimitiveHandle,
                                public ZYNS::IButtonEvent {
  DECLARE_DYNAMIC(CMultiQtDlg)

 public:
  enum { IDD = 103 };
  enum { em_levels = 10, em_short_levels = 5, ID_SEPARATOR = 60, ID_TOGGLE = 62, em_grid = 12 };
  // Margins of the rows inside the client rectangle and the gap between columns.
  enum { em_margin_x = 5, em_margin_y = 3, em_column_gap = 5, em_rest_cut = 20 };
  enum { em_click = 0, em_dblclick = 5 };

  explicit CMultiQtDlg(CWnd* pParent);
  ~CMultiQtDlg() override;

  // Element ids of a row: bid rows 0 to 29, ask rows 30 to 59 (level 1 to 10).
  static int LabelId(bool bid, int level) { return (bid ? 0 : 30) + 3 * (level - 1); }
  static int PriceId(bool bid, int level) { return LabelId(bid, level) + 1; }
  static int VolumeId(bool bid, int level) { return LabelId(bid, level) + 2; }
  // The QtCommon::GetValue kind of a level's price (0 outside levels 1 to 10).
  static int PriceKind(bool bid, int level);

  // Writes every row's texts from the stored quotation, then MoveCtrl.
  void UpdateQuote();
  // Places the rows by "MultiQtShowMode" (0 ten levels, else five) and repaints.
  void MoveCtrl();
  // A new instrument takes its cached quotation (an empty one without); the same does nothing.
  void SetInst(const InsInfo& ins);
  // Broadcasts update_trade by send: buy at an ask price, sell at a bid price, kind 3.
  void SendUpdateTrade(bool bid, double price, bool dblclick);
  // Asks the trade main window whether grid 12 is shown; tip and check mark follow.
  void UpdateGridButton();

  const InsInfo& GetInst() const { return m_inst; }
  const QtCommon& GetQuotation() const { return m_quotation; }
  int GetFiveRowHeight() const { return m_nFiveHeight; }
  int GetTenRowHeight() const { return m_nTenHeight; }
  int GetLabelWidth() const { return m_nLabelWidth; }
  float GetPriceShare() const { return m_fPriceShare; }
  ZYNS::CPrimitive* GetElement(int id) { return dynamic_cast<ZYNS::CPrimitive*>(GetChild(id)); }
  // The text of a label, price or volume element; "" for another id.
  std::string GetElementText(int id);

  HWND GetWnd() override { return m_hWnd; }
  void DoUpdateGDI() override;
  void DoPaint(CDC* pDC) override { DrawView(pDC); }

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}

  void InitCtrl();
  void ReadLayoutValues();
  void Subscribe(bool on);

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnRevQuotation(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnUpdateTrade(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnButtonClick(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShowModeChange(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSplitterInit(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  InsInfo m_inst;
  QtCommon m_quotation;
  int m_nFiveHeight = 30;
  int m_nTenHeight = 15;
  int m_nLabelWidth = 40;
  float m_fPriceShare = 0.5f;
  bool m_bSubscribed = false;
};
