// The personal centre: a small panel the main program embeds. Mode 0 shows the customer's
// masked name, account number and masked mobile number (three caption and value rows, filled by
// a 201202 query run as a job); mode 1 one theme picture. Sized and laid out from frame entry 14;
// it never takes the activation or the focus. UI thread unless said.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <string>

#include "BaseDialog.h"
#include "LoginTrans.h"
#include "PrimitiveHandle.h"
#include "TradeJob.h"
#include "ZYTradeDef.h"

class CGeRenZhongXinDlg : public ZYNS::CBaseDialog, public ZYNS::CPrimitiveHandle {
  DECLARE_DYNAMIC(CGeRenZhongXinDlg)

 public:
  enum : UINT { IDD = 136 };
  enum { EL_PICTURE = 11 };
  using Job = CTradeJob<CGeRenZhongXinDlg, Req201202, Rsp201202>;

  CGeRenZhongXinDlg(CWnd* parent, int mode);
  ~CGeRenZhongXinDlg() override = default;

  int GetMode() const { return m_nMode; }
  // Empties the values, lays out and, in mode 0, queues a query.
  void UpdateInfo();
  // Parameter 0 with a trade main window: a 201202 job for the logged-in user.
  void QueueQuery(int param);
  void Layout();
  // Executer thread: the query (tip mode 2); true when it answered.
  bool OnJobRun(CParamJob* job);
  // Any thread: frees the job.
  void OnJobDelete(CParamJob* job) { delete static_cast<Job*>(job); }
  // Element id's text ("" without it).
  std::string GetItemText(int id);
  ZYNS::CPrimitive* GetItem(int id);

  // The first character followed by one "*" per further character (GBK double-byte aware; a
  // high-bit byte without partner is dropped).
  static std::string MaskName(const std::string& name);
  // 11 bytes: positions 3 to 6 become "*"; anything else unchanged.
  static std::string MaskPhone(const std::string& phone);

  HWND GetWnd() override { return m_hWnd; }
  void ScrollWindow(int dx, int dy) override;
  void DoUpdateGDI() override;
  void DoPaint(CDC* pDC) override { DrawView(pDC); }
  void DoPaintBkgnd(CDC* pDC) override;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override { CBaseDialog::DoDataExchange(pDX); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnJobDone(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnNothing(WPARAM, LPARAM) { return 0; }
  DECLARE_MESSAGE_MAP()

 private:
  void SetItemText(int id, const std::string& text);

  int m_nMode;
};

extern "C" {
// The panel under parent with the mode, made on the first call; later calls return the same
// window whatever mode they give.
ZYTRADE_API HWND GetGeRenZhongXinWnd(HWND parent, int mode);
// Asks the panel to reload its information; nothing without one.
ZYTRADE_API void UpdateGeRenZhongXinInfo();
// Destroys and deletes the panel; hGRZXWnd is null afterwards in any case.
ZYTRADE_API void DestroyGeRenZhongXinWnd();
}
