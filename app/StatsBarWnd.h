// The main dialog's status bar: the quote module's index bar over the whole bar, a clock and
// one connection indicator summing up the quote and trading connections. Elements bound to
// layout 6. UI thread only.
#pragma once
#include "ClientWnd.h"
#include "PrimitiveHandle.h"

class CDataShowViewInterface;
namespace ZYNS {
class CCommStatu;
class CLayoutCfgInfo;
class CTimeText;
}  // namespace ZYNS

class CStatsBarWnd : public CClientWnd, public ZYNS::CPrimitiveHandle {
 public:
  enum : int { IDE_COMM = 0, IDE_CLOCK = 1 };
  enum : int { kLayout = 6, kBackColor = 5 };

  CStatsBarWnd() = default;
  ~CStatsBarWnd() override;

  HWND GetWnd() override { return m_hWnd; }
  void OnStyleChanged() override;
  // Null until built and without layout 6.
  CDataShowViewInterface* GetIndexView() const { return m_pIndexView; }
  ZYNS::CCommStatu* GetCommStatu() const;
  ZYNS::CTimeText* GetClock() const;
  // Indicator state for the two connections: 0 both, 1 one of them, 2 neither.
  static int CommState(bool quote, bool trade) { return quote && trade ? 0 : (quote || trade ? 1 : 2); }
  // The indicator's text and state from the quote connection and GetTradeConnectState
  // (only_changed: nothing when both are as shown).
  void UpdateCommStatu(bool only_changed = false);

  LRESULT DoReqData(WPARAM, LPARAM) override { return 0; }
  LRESULT DoRspData(WPARAM wParam, LPARAM lParam) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg LRESULT OnInitMarket(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSysStatChange(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnReLogin(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void Build();
  void Layout();
  void DeleteElement(int id);
  void ReleaseIndexView();

  bool m_bBuilt = false;  // layout 6 was there when the bar was built
  CDataShowViewInterface* m_pIndexView = nullptr;
};
