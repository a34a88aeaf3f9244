// Grouped text cells: a title cell followed by value cells (quote cells keyed by field id),
// laid out left to right at the widths their properties gave. The card and multi-level
// panels build their rows from them. UI thread.
#pragma once
#include <windows.h>
#include <plat/afxstr.h>

#include "ListCanvas.h"
#include "QuoteCell.h"
#include "XmlCfgBase.h"
#include "ZYQuoteDef.h"

class quote_field_cfg_info;

// A title text makes a title cell; an empty one a value cell of the field.
class ZYQUOTE_API CGroupTextCellProperty : public ZYNS::CCellProperty {
 public:
  static CGroupTextCellProperty* New() { return new CGroupTextCellProperty; }
  void Delete() override { delete this; }

  CString m_strTitle;
  int m_nWidth = 0;
  quote_field_cfg_info* m_pFieldCfg = nullptr;  // borrowed
};

class ZYQUOTE_API CGTitle : public ZYNS::CCell {
 public:
  void Delete() override { delete this; }
  void Draw(ZYNS::st_cell_draw& info) override;
};

class ZYQUOTE_API CGValue : public CQuoteCell {
 public:
  void Delete() override { delete this; }
};

class ZYQUOTE_API CGroupTextCellFactory : public ZYNS::ICellFactory {
 public:
  virtual ~CGroupTextCellFactory() {}
  ZYNS::CHeadCell* CreateHeadCell(ZYNS::CCellProperty*) override { return nullptr; }
  // A value cell for an empty title text, else a title cell; null for another property.
  ZYNS::CCell* CreateDataCell(ZYNS::CCellProperty* property) override;
  void DeleteCell(ZYNS::CCell* cell) override {
    if (cell) cell->Delete();
  }
};

class ZYQUOTE_API CGroupText : public ZYNS::CPrimitive {
 public:
  explicit CGroupText(CGroupTextCellFactory* factory) : m_pFactory(factory) {}
  ~CGroupText() override;
  void Delete() override { delete this; }

  // Replaces the title cell; the property carries a title text.
  void SetTitle(ZYNS::CCellProperty* property);
  // A value cell without highlight under key; a key already present is not added again.
  void AddValue(int key, ZYNS::CCellProperty* property);
  int GetValueCount() const { return m_values.GetCount(); }
  // -1 and null outside the cells.
  int GetValueKeyAt(int i) const { return i >= 0 && i < GetValueCount() ? m_values.GetKeyAt(i) : -1; }
  CGValue* GetValueAt(int i) const { return i >= 0 && i < GetValueCount() ? m_values.GetAt(i) : nullptr; }
  CGTitle* GetTitle() const { return m_pTitle; }

  void Draw(CDC* pDC) override;
  void UpdateRect() override;
  int GetTypeId() const { return -1; }

 private:
  CGroupText(const CGroupText&) = delete;
  CGroupText& operator=(const CGroupText&) = delete;

  CGTitle* m_pTitle = nullptr;
  ZYNS::CMapArray<int, CGValue*, int, CGValue*> m_values;
  CGroupTextCellFactory* m_pFactory;
};
