// Flow layout of a dialog's label and edit rows: groups of windows placed left to right and
// wrapped into rows, with the sizes of the theme's frame record 4. UI thread only; the managers
// hold window handles, never the windows.
#pragma once
#include <windows.h>
#include <plat/afxwin.h>

#include <memory>
#include <vector>

namespace ZYNS {

// A flow layout of window groups in adding order.
class CControlAutoLayoutMgr {
 public:
  struct LayoutGroup {
    std::vector<HWND> wnds;
    CRect rect;  // union of the windows' rectangles in their parent's client coordinates
  };

  explicit CControlAutoLayoutMgr(HWND parent) : m_hParent(parent) {}
  virtual ~CControlAutoLayoutMgr() = default;
  CControlAutoLayoutMgr(const CControlAutoLayoutMgr&) = delete;
  CControlAutoLayoutMgr& operator=(const CControlAutoLayoutMgr&) = delete;

  // Places the visible groups in rows no wider than width less the right margin (a row holds
  // at least one group) and moves them in one deferred batch; out, when given, receives the
  // width and height the rows need with the margins. A group whose first window is hidden
  // takes no place and stays where it is.
  void Layout(int width, int height, CSize* out = nullptr);
  // A group of up to count window handles, stopping at the first null; handles that are not
  // windows are left out.
  void AddGroup(int count, ...);

  void SetGap(int horz, int vert) { m_nHorzGap = horz, m_nVertGap = vert; }
  void SetLeftMargin(int v) { m_nLeftMargin = v; }
  void SetTopMargin(int v) { m_nTopMargin = v; }
  void SetRightMargin(int v) { m_nRightMargin = v; }
  void SetRowHeight(int v) { m_nRowHeight = v; }
  void SetComboHeight(int v) { m_nComboHeight = v; }
  int GetRowHeight() const { return m_nRowHeight; }
  int GetComboHeight() const { return m_nComboHeight; }
  const std::vector<std::unique_ptr<LayoutGroup>>& GetGroups() const { return m_groups; }

 protected:
  void AddGroup(const std::vector<HWND>& wnds);

  std::vector<std::unique_ptr<LayoutGroup>> m_groups;
  int m_nHorzGap = 10;
  int m_nVertGap = 5;
  int m_nLeftMargin = 10;
  int m_nTopMargin = 10;
  int m_nRightMargin = 10;
  int m_nBottomMargin = 10;
  HWND m_hParent;
  int m_nRowHeight = 30;
  int m_nComboHeight = 200;
};

// Label and edit pairs: the label keeps its position and takes the label width, the edit
// follows it at the gap with the edit width (a combo box gets the combo height).
class CMateLayoutMgr : public CControlAutoLayoutMgr {
 public:
  CMateLayoutMgr(HWND parent, int labelWidth, int editWidth, int gap)
      : CControlAutoLayoutMgr(parent), m_nLabelWidth(labelWidth), m_nEditWidth(editWidth), m_nGap(gap) {}

  // Sizes and places the pair, then adds it as one group. Nothing when label is no window.
  void AddPair(HWND label, HWND edit);
  void SetLabelWidth(int v) { m_nLabelWidth = v; }
  void SetEditWidth(int v) { m_nEditWidth = v; }

 private:
  int m_nLabelWidth;
  int m_nEditWidth;
  int m_nGap;
};

// The two-manager row layout a dialog mixes in: Init reads the theme's sizes and asks the
// dialog for its rows (AddLayoutItems); Relayout lays both out again.
class CCtrlAutoLayout {
 public:
  CCtrlAutoLayout() = default;
  virtual ~CCtrlAutoLayout() = default;
  CCtrlAutoLayout(const CCtrlAutoLayout&) = delete;
  CCtrlAutoLayout& operator=(const CCtrlAutoLayout&) = delete;

  // Once per dialog (later calls are ignored). Missing values of frame record 4 keep the
  // layout's defaults, and label 100, edit 180 and gap 5.
  void Init(HWND dlg);
  // Top margin of the first or second manager = the control's top in the dialog's client area.
  void SetFirstTop(int id);
  void SetSecondTop(int id);
  void AddFirstPair(int labelId, int editId);
  void AddSecondPair(int labelId, int editId);
  void Relayout(int width, int height);

 protected:
  virtual void AddLayoutItems(CMateLayoutMgr* first, CMateLayoutMgr* second) = 0;

  std::unique_ptr<CMateLayoutMgr> m_pFirst;
  std::unique_ptr<CMateLayoutMgr> m_pSecond;
  HWND m_hDlg = nullptr;

 private:
  int ControlTop(int id) const;
};

}  // namespace ZYNS
