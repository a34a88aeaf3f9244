// The last links of the list chain: the corner window and the placement of the scroll bars,
// column loading and generated column files (CCustomListCtrl); long/short alignment
// (CPosiListCtl); titles and widths by UI language, saved when the window goes
// (CMulLanListCtl, the class every list window holds). UI thread only.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "ListCtlEx.h"
#include "ZYTradeDef.h"

namespace ZYNS {

// Sent to the list's parent each time the corner window was placed (both parameters 0).
const UINT WM_LIST_CORNER_PLACED = 2042;

class ZYTRADE_API CCustomListCtrl : public CTreeListCtrl {
  DECLARE_DYNAMIC(CCustomListCtrl)

 public:
  CCustomListCtrl() = default;
  ~CCustomListCtrl() override = default;

  // Take effect at the next PlaceCornerWnd.
  void SetCornerWnd(CWnd* wnd) { m_pCornerWnd = wnd; }
  void SetCornerWndWidth(int width) { m_nCornerWidth = width; }
  CWnd* GetCornerWnd() const { return m_pCornerWnd; }
  bool IsCornerInside() const { return m_bCornerInside; }
  // True when the list window lacks the horizontal-scroll style.
  bool IsHScrollHidden() const;
  // 0 while the corner window is inside the list, else the bar thickness.
  int GetHScrollHeight() const { return m_bCornerInside ? 0 : m_nBarThickness; }
  void PlaceScrollBars() override;
  void PlaceCornerWnd() override;

  // Loads the shown columns of a column file (after the caller deleted rows and columns);
  // false, with no column added, when the file gives no title.
  bool InitColumns(const std::string& path);
  // A complete section Info for columns known only at run time; false (nothing written) for
  // empty ids or titles or differing counts.
  static bool CreateColumnConfigFile(const std::string& path, const std::vector<std::string>& ids,
                                     const std::vector<std::string>& titles, const std::vector<std::string>& aligns);

 protected:
  bool m_bCornerInside = false;
  CWnd* m_pCornerWnd = nullptr;
  int m_nCornerWidth = 0;
};

class ZYTRADE_API CPosiListCtl : public CCustomListCtrl {
  DECLARE_DYNAMIC(CPosiListCtl)

 public:
  void SetLongShortAlign(bool on) { m_bLongShortAlign = on; }
  bool IsLongShortAlign() const { return m_bLongShortAlign; }
  // With the alignment on: the long-position text left (36), the short-position text right (38).
  void FormatCellText(int& format, const CString& text) override;

 protected:
  bool m_bLongShortAlign = false;
};

class ZYTRADE_API CMulLanListCtl : public CPosiListCtl {
  DECLARE_DYNAMIC(CMulLanListCtl)

 public:
  // With SetListcfg on, a header click opens the column editor; true unless it closed with OK.
  bool OnColumnClick(int column) override;
  // The titles and widths of the UI language (English falling back to Chinese); the language
  // is stored.
  bool ReadColumnConfig(const std::string& path, ColumnConfig& out) override;
  // Widths (fixed-width columns excepted), alignments and titles of the shown columns written
  // back under the stored language; nothing when the file no longer matches the list.
  void SaveColumnConfig(const std::string& path);
  int GetLanguage() const { return m_nLanguage; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  int m_nLanguage = 0;
};

}  // namespace ZYNS
