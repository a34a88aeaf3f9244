// Quote cells: a field's value of one contract as text (or as an arrow), coloured by its
// direction and highlighted for half a second after its text changed; their header cells,
// column property and factory. UI thread.
#pragma once
#include <windows.h>
#include <plat/afxstr.h>

#include "DataValue.h"
#include "ListCanvas.h"
#include "ZYQuoteDef.h"

class quote_field_cfg_info;
struct st_quote_calc_info;

namespace ZYNS {
class CListCanvas;
}

class ZYQUOTE_API CCellData {
 public:
  CCellData() = default;
  virtual ~CCellData() = default;
  virtual int GetDirection() const { return m_nDirection; }
  virtual int IsChanged() const { return m_nChanged; }

  // Takes the context's value and text unless they add nothing; changed is 1 when the
  // display text now differs from current.
  void Update(const CString& current, const st_quote_calc_info& info, int& changed);
  // The context's value and text through the field's value formatter.
  CString FormatText(const st_quote_calc_info& info) const;
  // Within the highlight time of the last change from an earlier value.
  bool IsHighlight() const;
  void ClearChange() {
    m_nChanged = 0;
    m_nChangeTime = 0;
  }
  void SetDirection(int direction) { m_nDirection = direction; }
  const CDataValue& GetValue() const { return m_value; }
  const CString& GetDisplayText() const { return m_strDisplay; }
  void SetDisplayText(const CString& text) { m_strDisplay = text; }
  bool IsHighlightEnabled() const { return m_nHighlightOff == 0; }
  void DisableHighlight() { m_nHighlightOff = 1; }
  int GetChangeTime() const { return m_nChangeTime; }
  static int GetHighlightTime() { return 500; }

  int m_nFieldId = -1;

 private:
  CDataValue m_value;
  CString m_strRaw;
  CString m_strDisplay;
  int m_nDirection = 0;
  int m_nChanged = 0;
  int m_nChangeTime = 0;  // win_clock() of the last highlighted change, 0 none
  int m_nHighlightOff = 0;
};

class ZYQUOTE_API CQuoteCellProperty : public ZYNS::CCellProperty {
 public:
  static CQuoteCellProperty* New() { return new CQuoteCellProperty; }
  ~CQuoteCellProperty() override = default;
  void Delete() override { delete this; }

  quote_field_cfg_info* m_pFieldCfg = nullptr;  // borrowed from the configuration
  int m_nWidth = 0;
  ZYNS::CListCanvas* m_pList = nullptr;  // the cells' parent
};

class ZYQUOTE_API CQuoteCell : public ZYNS::CCell {
 public:
  CQuoteCell();
  ~CQuoteCell() override;
  void Delete() override { delete this; }
  void Draw(ZYNS::st_cell_draw& info) override;
  // Numbers by value (invalid first), texts byte by byte; 0 against other cells.
  int Compare(ZYNS::CCell* other) override;
  int DoRecalcSize(CSize& size) override;

  // Runs the field's calculator on the context and takes the result; 1 when the display
  // text changed.
  int UpdateValue(st_quote_calc_info& info);
  // Shows the text with the direction (no highlight, no change flag).
  void SetCellText(const CString& text, int direction);
  void DisableHighlight() { m_pData->DisableHighlight(); }

  void SetFieldCfg(quote_field_cfg_info* field) { m_pFieldCfg = field; }
  quote_field_cfg_info* GetFieldCfg() const { return m_pFieldCfg; }
  CCellData* GetCellData() const { return m_pData; }

 protected:
  void DrawBackground(ZYNS::st_cell_draw& info, COLORREF& back);
  void DrawLines(ZYNS::st_cell_draw& info);

  CCellData* m_pData;
  quote_field_cfg_info* m_pFieldCfg = nullptr;
  int m_nTextInset = 2;

 private:
  CQuoteCell(const CQuoteCell&) = delete;
  CQuoteCell& operator=(const CQuoteCell&) = delete;
};

// The direction as the two-state picture the field's "img" names: state 0 down, 1 up.
class ZYQUOTE_API CQuoteArrowCell : public CQuoteCell {
 public:
  void Delete() override { delete this; }
  void Draw(ZYNS::st_cell_draw& info) override;
  int DoRecalcSize(CSize& size) override;
};

class ZYQUOTE_API CQuoteHeadCell : public ZYNS::CHeadCell {
 public:
  explicit CQuoteHeadCell(ZYNS::CCellProperty* property) : ZYNS::CHeadCell(property) {}
  void Delete() override { delete this; }
  void Draw(ZYNS::st_cell_draw& info) override;
  void SetFieldCfg(quote_field_cfg_info* field) { m_pFieldCfg = field; }
  quote_field_cfg_info* GetFieldCfg() const { return m_pFieldCfg; }

 private:
  quote_field_cfg_info* m_pFieldCfg = nullptr;
};

class ZYQUOTE_API CQuoteCellFactory : public ZYNS::ICellFactory {
 public:
  virtual ~CQuoteCellFactory() {}
  ZYNS::CHeadCell* CreateHeadCell(ZYNS::CCellProperty* property) override;
  // An arrow cell for a field of type 70, else a quote cell.
  ZYNS::CCell* CreateDataCell(ZYNS::CCellProperty* property) override;
  void DeleteCell(ZYNS::CCell* cell) override;

 protected:
  // The data cell the property's field gets, before it is set up.
  virtual CQuoteCell* MakeDataCell(const CQuoteCellProperty& property);
};
