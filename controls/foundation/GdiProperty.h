// Theme resource records: colours, lines, fonts, images, cursors, window placements, tab-strip
// looks and frame.cfg entries. Each record owns the GDI object made from its attributes.
#pragma once
#include <windows.h>
#include <plat/afxbase.h>

#include <string>
#include <vector>

#include "StateImage.h"
#include "XmlCfgBase.h"
#include "ZYControlsDef.h"

namespace ZYNS {

// Common base of the themed records: it holds the id and name, while derived records add their own
// attributes through ParsingAttrib and AddAttrib. Update and Clear manage whatever a record builds
// from those attributes, so a changed attribute does not show in an existing GDI handle by itself.
// Getters hand out the stored handles without giving up ownership.
class ZYCONTROLS_API CZYNSCfgBase : public CCfgDataBase {
 public:
  CZYNSCfgBase() = default;
  int get_id() const { return m_nId; }
  const std::string& get_name() const { return m_strName; }

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;
  void AddAttrib(pugi::xml_node& node) override;

  std::string m_strName;
  // Stays -1 until an id is set, so -1 cannot serve as a real id.
  int m_nId = -1;
};

class ZYCONTROLS_API CColorProperty : public CZYNSCfgBase {
 public:
  // Heap allocation pairs with the `delete this` in Delete, so Delete must not be called on a
  // stack or member object.
  static CColorProperty* New() { return new CColorProperty; }
  // The qualified call names the version that runs: during destruction a virtual call would not
  // reach a more derived Clear. Destroying a record that was already cleared runs Clear again, so
  // it has to tolerate a second pass.
  ~CColorProperty() override { CColorProperty::Clear(); }
  void Delete() override { delete this; }
  void Clear() override;
  void Update() override;
  COLORREF GetColor() const { return m_color; }
  // Borrowed handle: callers must not delete it or keep it beyond the record's life. It is null
  // until a brush has been made.
  HBRUSH GetBrush() const { return m_hBrush; }
  void Set(const std::string& name, COLORREF color);

  // "RRGGBB" (strtol base 16) to a COLORREF and back ("0x%X").
  static COLORREF TextToColor(const char* text);
  static std::string ColorToText(COLORREF color);

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;
  void AddAttrib(pugi::xml_node& node) override;

  COLORREF m_color = 0;
  HBRUSH m_hBrush = nullptr;
};

// A line is also a colour record, so it carries the inherited colour and brush next to its pen. On
// destruction its own Clear runs first, then the base destructor runs CColorProperty::Clear.
class ZYCONTROLS_API CLineProperty : public CColorProperty {
 public:
  static CLineProperty* New() { return new CLineProperty; }
  ~CLineProperty() override { CLineProperty::Clear(); }
  void Delete() override { delete this; }
  void Clear() override;
  void Update() override;
  HPEN GetPen() const { return m_hPen; }
  int GetLineWidth() const { return m_nWidth; }
  int GetPenStyle() const { return m_nStyle; }
  // Hides the two-argument CColorProperty::Set for callers holding a CLineProperty. Neither is
  // virtual, so a call through a CColorProperty pointer reaches the colour version and passes no
  // style or width.
  void Set(const std::string& name, int style, int width, COLORREF color);

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;
  void AddAttrib(pugi::xml_node& node) override;

  // The defaults, style 0 (PS_SOLID) and width 1, describe a thin solid line.
  int m_nStyle = 0;
  int m_nWidth = 1;
  HPEN m_hPen = nullptr;
};

class ZYCONTROLS_API CFontProperty : public CZYNSCfgBase {
 public:
  CFontProperty();
  static CFontProperty* New() { return new CFontProperty; }
  ~CFontProperty() override { CFontProperty::Clear(); }
  void Delete() override { delete this; }
  void Clear() override;
  void Update() override;
  HFONT GetFont() const { return m_hFont; }
  // Refers to the record's own member, so the reference is valid only while the record lives.
  const LOGFONTA& GetLogFont() const { return m_lf; }

  // The 14-field text; false (nothing stored) unless it has exactly 14 parts.
  static bool TextToLogFont(const char* text, LOGFONTA& lf);
  static std::string LogFontToText(const LOGFONTA& lf);

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;
  void AddAttrib(pugi::xml_node& node) override;

  // Has no initialiser here, so the constructor must fill it before GetLogFont is used.
  LOGFONTA m_lf;
  HFONT m_hFont = nullptr;
};

class ZYCONTROLS_API CImageProperty : public CZYNSCfgBase {
 public:
  static CImageProperty* New() { return new CImageProperty; }
  ~CImageProperty() override { CImageProperty::Clear(); }
  void Delete() override { delete this; }
  void Clear() override;
  // Drops the result of Create; a caller that needs that result has to call Create directly.
  void Update() override { Create(); }
  int Create();
  const CBitImage* GetImage() const { return m_pImage; }
  // 0 means that no image object exists; test for it before dividing by the count or using it as a
  // range.
  BYTE GetStateCount() const { return m_pImage ? static_cast<BYTE>(m_pImage->GetStatCount()) : 0; }
  // Goes through the image's own conversion to HBITMAP, so the handle must not be deleted by the
  // caller.
  HBITMAP GetBitmap() const { return m_pImage ? static_cast<HBITMAP>(*m_pImage) : nullptr; }
  const std::string& GetFile() const { return m_strFile; }

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;
  void AddAttrib(pugi::xml_node& node) override;

  std::string m_strFile;
  int m_nStatSize = 1;
  int m_nElementSize = 0;
  int m_nType = 0;
  CBitImage* m_pImage = nullptr;
};

class ZYCONTROLS_API CCursorProperty : public CZYNSCfgBase {
 public:
  static CCursorProperty* New() { return new CCursorProperty; }
  ~CCursorProperty() override { CCursorProperty::Clear(); }
  void Delete() override { delete this; }
  void Clear() override;
  void Update() override;
  HCURSOR GetCursor() const { return m_hCursor; }

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;

  std::string m_strFile;
  HCURSOR m_hCursor = nullptr;
};

class ZYCONTROLS_API CPopWndRectInfo : public CZYNSCfgBase {
 public:
  static CPopWndRectInfo* New() { return new CPopWndRectInfo; }
  void Delete() override { delete this; }
  // Clear and Update have nothing to do, because this record holds only numbers and a flag and no
  // GDI object.
  void Clear() override {}
  void Update() override {}
  // Only four -1 values together mean unset. A single -1 is a legal coordinate, for example on a
  // monitor left of the primary one: -1,-1,800,600 counts as valid.
  bool IsRectValid() const { return !(m_nLeft == -1 && m_nTop == -1 && m_nWidth == -1 && m_nHeight == -1); }
  void GetWindowRect(HWND hwnd);
  void SetWindowRect(HWND hwnd) const;
  // The unset record: tag "item", empty name, rect -1,-1,-1,-1, not maximised.
  void Reset(int id);
  bool IsMax() const { return m_bMax; }
  // Turns position and size into edges: left 100, top 50, width 800, height 600 gives
  // (100,50,900,650). An unset record gives (-1,-1,-2,-2), so check IsRectValid first.
  CRect GetRect() const { return CRect(m_nLeft, m_nTop, m_nLeft + m_nWidth, m_nTop + m_nHeight); }

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;
  void AddAttrib(pugi::xml_node& node) override;

  int m_nLeft = -1, m_nTop = -1, m_nWidth = -1, m_nHeight = -1;
  bool m_bMax = false;
};

class ZYCONTROLS_API CLabelItemCfgInfo : public CZYNSCfgBase {
 public:
  static CLabelItemCfgInfo* New() { return new CLabelItemCfgInfo; }
  void Delete() override { delete this; }
  void Clear() override {}
  void Update() override {}
  int m_nImg = -1;
  int m_nLength = -1;
  int m_nParam = 0;

 protected:
  // Only reading is specialised here; writing goes through the inherited AddAttrib.
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;
};

class ZYCONTROLS_API CLabelCfgInfo : public CZYNSCfgBase {
 public:
  CLabelCfgInfo() = default;
  // Items pass from one strip to another through the assignment below, whose parameter is
  // non-const because it empties its source.
  CLabelCfgInfo(const CLabelCfgInfo&) = delete;
  // Takes the other strip's attributes and moves its items over (the other keeps none).
  CLabelCfgInfo& operator=(CLabelCfgInfo& other);
  static CLabelCfgInfo* New() { return new CLabelCfgInfo; }
  ~CLabelCfgInfo() override { CLabelCfgInfo::Clear(); }
  void Delete() override { delete this; }
  void Clear() override;
  void Update() override {}
  void XmlToStruct(const pugi::xml_node& node) override;
  // Searches by item id, whereas GetLabelItemCfgInfoEx takes a position.
  const CLabelItemCfgInfo* GetLabelItemCfgInfo(int id) const { return m_items.Find(id); }
  const CLabelItemCfgInfo* GetLabelItemCfgInfoEx(int pos) const;
  int GetItemCount() const { return m_items.GetCount(); }

  int m_nStyle = 0;
  CSize m_szItem{0, 0};
  // This and the colour and font fields below start at -1, so a reader must check for that value
  // before using one.
  int m_nLength = -1;
  int m_nBackColor = -1;
  int m_nFrameColor = -1;
  int m_nFont = -1;
  int m_nItemBackColor = -1;
  int m_nItemHighBackColor = -1;
  int m_nItemSelBackColor = -1;
  int m_nItemTextColor = -1;
  int m_nItemSelTextColor = -1;

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;

  CMapArray<int, CLabelItemCfgInfo*, int, CLabelItemCfgInfo> m_items;
};

// Stands outside the CZYNSCfgBase family: it owns no GDI object and has no parsing hooks, just a
// name, a number and a list of values.
class ZYCONTROLS_API CFrameProperty {
 public:
  const std::vector<CString>& Get() const { return m_values; }
  CString GetValue(int pos, const char* def) const;
  void Set(const CString& name, int number, const std::vector<CString>& values);
  // Resets only the number; the name and the values stay readable, so judge whether the entry is
  // in use by GetNumber, not by Get.
  void Clear() { m_nNumber = -1; }
  const CString& GetName() const { return m_strName; }
  int GetNumber() const { return m_nNumber; }

 private:
  std::vector<CString> m_values;
  CString m_strName;
  int m_nNumber = -1;
};

}  // namespace ZYNS
