// The account summary of the trade main window (child 1, template 102): windowless elements
// built from frame configuration entry 8 — the pie of usable, frozen and margin amounts, the
// risk gauge, four caption/value lines with separators and the refresh button. Pushed risk
// notices go on to the risk notice window. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include "BaseDialog.h"
#include "CustomInfo.h"
#include "PrimitiveHandle.h"
#include "RiskDegree.h"
#include "TradeSplitter.h"
#include "ZYTradeDef.h"

class ZYTRADE_API CCustomInfoDlg : public ZYNS::CBaseDialog, public CCfgWnd, public ZYNS::CPrimitiveHandle {
  DECLARE_DYNAMIC(CCustomInfoDlg)

 public:
  enum { IDD = 102 };
  enum {
    EL_PIE = 0,
    EL_GAUGE = 1,
    EL_REFRESH = 2,
    EL_CAPTION0 = 4,  // captions 4, 6, 8, 10; values 5, 7, 9, 11
    EL_HLINE0 = 14,   // 14 to 18
    EL_VLINE = 19,
  };

  explicit CCustomInfoDlg(CWnd* pParent);
  ~CCustomInfoDlg() override;

  void BuildElements();
  void Layout();
  void UpdateFund();
  void UpdateRisk(const RiskInfo& risk);
  static int GetRiskLevel(double degree);
  void Refresh();

  bool HasRiskFlag() const { return m_bRisk; }
  ZYNS::CPrimitive* GetElement(int id) { return dynamic_cast<ZYNS::CPrimitive*>(GetChild(id)); }
  CPieChart* GetPie() { return dynamic_cast<CPieChart*>(GetElement(EL_PIE)); }
  CRiskDegree* GetGauge() { return dynamic_cast<CRiskDegree*>(GetElement(EL_GAUGE)); }
  // The text of a caption or value element ("" for none).
  std::string GetElementText(int id);
  HWND GetWnd() override { return m_hWnd; }
  void DoUpdateGDI() override;
  void DoPaint(CDC* pDC) override;

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg LRESULT OnFundChange(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRiskChange(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRiskNotify(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  CRect m_rcUpdate;  // the update of the WM_PAINT being handled
  void Subscribe(bool on, HWND wnd);
  void DeleteElements();
  void FreePaintBuffer();
  HBITMAP m_hPaintBmp = nullptr;  // the paints' buffer, kept while the client size stays
  CSize m_paintSize{0, 0};

  bool m_bRisk = true;
  bool m_bSubscribed = false;
};
