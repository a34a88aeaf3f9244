// The funds list of the trade main window (child 10, template 120): the account cache's fund
// figures as a list of one row or as a painted grid of caption/value pairs chosen by the
// column file List\Fund.ini ("FundShowList"). UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <string>
#include <vector>

#include "CustomInfo.h"
#include "ListBaseDlg.h"
#include "TradeSplitter.h"
#include "ZYTradeDef.h"

// A grid item: column id, caption, value text.
struct FundItem {
  std::string strId, strName, strValue;
};

class ZYTRADE_API CFundDlg : public CAutoAdjustScrollCtrlBaseDlg, public CCfgWnd {
  DECLARE_DYNAMIC(CFundDlg)

 public:
  enum { IDD = 120 };
  enum : UINT {
    WM_FUND_REFRESH_LIST = 2039,
    ID_MENU_REFRESH = 2040,
    ID_TOGGLE = 2041,
    ID_TRANSFER = 2125,
    COLUMN_PAGE = 14,
  };
  enum { em_cell_width = 190, em_caption_width = 80, em_value_width = 105, em_left = 2, em_top = 20 };
  // Placements of the grid: 0 two columns, 1 one line, 2 one column.
  enum { GRID_TWO_COLUMNS = 0, GRID_ONE_LINE = 1, GRID_ONE_COLUMN = 2 };

  explicit CFundDlg(CWnd* pParent);

  void AddContextMenuItems(CMenu* menu) override;
  // Row 0 written (inserted first when the list has no row); in grid mode the grid as well.
  void RefreshList() override;
  void LoadGridItems();
  void UpdateGridValues();
  // change_total_surplus.
  void UpdateSurplus();
  void Toggle();
  int GetRowHeight() const;
  // The placement for the client size.
  static int GetGridMode(int width, int height, int rowHeight, int margin, int columns);
  // The caption box of item i in the mode.
  static CRect CaptionRect(int mode, int i, int rowHeight);
  // The items of a column file for a language index (none without names).
  static std::vector<FundItem> ReadGridItems(const std::string& path, int language);
  // The value text of a fund figure; false for another id.
  static bool FundValue(const std::string& id, const FundInfo& fund, std::string& out);

  bool IsListMode() const { return m_bShowList; }
  const std::vector<FundItem>& GetItems() const { return m_items; }
  const CRect& GetGridRect() const { return m_rcGrid; }
  // The whole picture into a memory context of the client size, copied to dc.
  void PaintTo(HDC dc);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg LRESULT OnUpdateFund(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTotalSurplus(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRefreshListMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTransferMsg(WPARAM wParam, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void Subscribe(bool on);
  void ShowListByMode();
  void CalcGridRect();

  bool m_bShowList = true;
  std::vector<FundItem> m_items;
  CRect m_rcGrid{em_left, em_top, em_left, em_top};
  bool m_bSubscribed = false;
};
