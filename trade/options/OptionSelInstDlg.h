// The favourites page of the options window: the instruments that are not favourites on the
// left, the favourites in their order on the right; a save writes VAVOptional.ini, reloads the
// favourites and broadcasts sel_inst_change. UI thread only.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <string>

#include "CustomButton.h"
#include "CustomListCtrl.h"
#include "InstMgr.h"
#include "OptionBaseDlg.h"

class COptionSelInstDlg : public COptionBaseDlg {
 public:
  enum { IDD = 511 };
  enum : UINT { IDC_LEFT = 1100, IDC_ADD = 1101, IDC_REMOVE = 1102, IDC_RIGHT = 1103, IDC_UP = 1516, IDC_DOWN = 1517 };

  explicit COptionSelInstDlg(CWnd* pParent);
  ~COptionSelInstDlg() override = default;

  bool CheckInput() override;
  void SaveSetting() override;
  void DoUpdateGDI() override;

  // The first row of list whose instID is code, or -1.
  static int FindRow(const std::string& code, ZYNS::CMulLanListCtl& list);
  static ProdCodeInfo ReadRow(ZYNS::CMulLanListCtl& list, int row);
  static void InsertRow(ZYNS::CMulLanListCtl& list, const ProdCodeInfo& inst, int position);
  // Into the favourites at position (-1: the end), marking the page modified.
  void AddFavouriteRow(const ProdCodeInfo& inst, int position);

  void Add();
  void Remove();
  void Move(bool up);

  ZYNS::CMulLanListCtl& GetLeft() { return m_left; }
  ZYNS::CMulLanListCtl& GetRight() { return m_right; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  void Fill();

  ZYNS::CMulLanListCtl m_left, m_right;
  ZYNS::CTextBtn m_btnAdd, m_btnRemove, m_btnUp, m_btnDown;
};
