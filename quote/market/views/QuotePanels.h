// The card and multi-level quote panels of the right panel: label-and-value pairs of one
// contract from card_qt_list.xml and multi_qt_list.xml, the record chosen by the contract's
// kind, the values from the field calculators over its last realtime record. UI thread.
#pragma once
#include "ChartCanvas.h"
#include "GroupText.h"
#include "QuoteCalc.h"

// The calculation context of the drawing view's contract over its last realtime record.
struct ZYQUOTE_API st_view_calc {
  CStockKind kind{st_code_info()};
  st_quote_calc_info info;
  // False without a contract, its market or its realtime record.
  bool Init(const CCanvas& canvas);
};

// The drawing view's contract; null without one.
ZYQUOTE_API const st_code_info* GetViewCode(const CCanvas& canvas);

class ZYQUOTE_API CQuotePanelCanvas : public CCanvas {
 public:
  explicit CQuotePanelCanvas(ZYNS::CPrimitive* parent) : CCanvas(parent) {}
  ~CQuotePanelCanvas() override;

  virtual int InitCells() = 0;
  // Recomputes the values; the drawing view redraws when a shown text changed.
  virtual void RefreshValues();
  // True when a shown text changed.
  bool UpdateValues();
  virtual int GetContentHeight() const = 0;

  void Draw(CDC* pDC) override;
  int DoRecalcSize(CSize& size) override;
  int GetGroupCount() const { return m_groups.GetCount(); }
  // The group at a position, null for an empty one.
  CGroupText* GetGroup(int key) const { return m_groups.Find(key); }

 protected:
  void ClearGroups();
  // A group of a title and values at key; the values' widths follow the title's.
  CGroupText* AddGroup(int key, const CString& title, int title_width);

  ZYNS::CMapArray<int, CGroupText*, int, CGroupText*> m_groups;
  CGroupTextCellFactory m_factory;
  int m_nRowHeight = 20;
};

class ZYQUOTE_API CCardQuoteCanvas : public CQuotePanelCanvas {
 public:
  explicit CCardQuoteCanvas(ZYNS::CPrimitive* parent) : CQuotePanelCanvas(parent) {}
  // Builds the pairs of the kind's card record; answers the number of groups.
  int InitCells() override;
  int GetContentHeight() const override;
  void UpdateRect() override;
  int GetColCount() const { return m_nCol; }
  // The card record for a contract kind: 2, 0, 1 or -1 for none.
  static int RecordIdFor(const CStockKind& kind);

 private:
  int m_nCol = 0;
};

class ZYQUOTE_API CMultiQuoteCanvas : public CQuotePanelCanvas {
 public:
  explicit CMultiQuoteCanvas(ZYNS::CPrimitive* parent) : CQuotePanelCanvas(parent) {}
  // One titled row per item of the kind's multi-level record; answers the number of items.
  int InitCells() override;
  int GetContentHeight() const override;
  void UpdateRect() override;
  static int RecordIdFor(const CStockKind& kind) { return kind.IsCategory(1) ? 0 : 1; }

 private:
  int m_nGap = 10;
};
