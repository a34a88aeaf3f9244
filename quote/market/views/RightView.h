// The right panel beside a quote list or a chart: the depth head with the favourite button,
// the multi-level and card panels, a short tick list and the tick-detail button over it, laid
// out by theme layout 1. It requests nothing: its page hands it replies and pushes. UI thread.
#pragma once
#include <BasicPrimitive.h>
#include <PrimitiveButton.h>

#include <vector>

#include "QuotePanels.h"
#include "TickList.h"

struct st_show_view_info;
namespace ZYNS {
class CLayoutCfgInfo;
}

class ZYQUOTE_API CPanKouHead : public CCanvas, public ZYNS::IButtonEvent {
 public:
  explicit CPanKouHead(ZYNS::CPrimitive* parent) : CCanvas(parent) {}
  ~CPanKouHead() override;

  // The cells of layout 0's "field" items and the favourite button on item 9.
  virtual void InitCells();
  // Recomputes the cells; the drawing view redraws when a text changed.
  virtual void RefreshValues();
  virtual void ClearCells();
  bool UpdateValues();
  void SetFavourite(bool in_favourites, bool redraw);

  void UpdateRect() override;
  void Draw(CDC* pDC) override;
  void DoButtonClicked(ZYNS::CButtonBase* button) override;

  int GetCellCount() const { return (int)m_cells.size(); }
  CQuoteCell* GetCellAt(int i) const { return i >= 0 && i < GetCellCount() ? m_cells[i] : nullptr; }
  ZYNS::CCheckButton* GetCheckButton() const { return m_pCheck; }

 private:
  std::vector<CQuoteCell*> m_cells;
  CQuoteCellFactory m_factory;
  ZYNS::CLayoutCfgInfo* m_pLayout = nullptr;
  ZYNS::CCheckButton* m_pCheck = nullptr;  // the only child
};

class ZYQUOTE_API CRightView : public CDrawView, public ZYNS::IButtonEvent {
 public:
  CRightView(HWND owner, st_show_view_info* info);
  ~CRightView() override;

  // Binds layout 1 item by item.
  virtual void InitLayout();
  // Head and panels recomputed, the tick list bound to the contract again.
  virtual void RefreshStock();
  // The ticks the list can show (at least 30); 11 without a tick list.
  int GetTickReqCount();
  // A 0x0603 reply body: its ticks replace the list's, trimmed to the visible rows.
  void SetTickData(const BYTE* body, int len);
  // One realtime record of a push; true when anything shown changed.
  bool UpdateData(const ASK_DATA_EX& record);
  void TrimTicks();

  void UpdateRect() override;
  void Draw(CDC* pDC) override;
  const st_code_info* GetCode() override;
  void DoUpdateCustom() override;
  void DoButtonClicked(ZYNS::CButtonBase* button) override;

  CPanKouHead* GetHead() const { return m_pHead; }
  CMultiQuoteCanvas* GetMultiPanel() const { return m_pMulti; }
  CCardQuoteCanvas* GetCardPanel() const { return m_pCard; }
  CTickList* GetTickList() const { return m_pTickList; }
  ZYNS::CImageButton* GetTickButton() const { return m_pTickButton; }
  const std::vector<ZYNS::CAstLine*>& GetLines() const { return m_lines; }

 private:
  bool UpdateParts(const ASK_DATA_EX& record);

  CPanKouHead* m_pHead = nullptr;
  CMultiQuoteCanvas* m_pMulti = nullptr;
  CCardQuoteCanvas* m_pCard = nullptr;
  CTickList* m_pTickList = nullptr;
  ZYNS::CAutoShowView* m_pHover = nullptr;
  ZYNS::CImageButton* m_pTickButton = nullptr;
  std::vector<ZYNS::CAstLine*> m_lines;
  CTickCellFactory* m_pTickFactory = nullptr;
  st_show_view_info* m_pInfo;
  ZYNS::CLayoutCfgInfo* m_pLayout = nullptr;
  st_code_info m_code;
};
