// View settings of the quote pages: K-line column widths, the K-line, time-share and quote
// page settings, with their manager.
#pragma once
#include <XmlCfgBase.h>
#include <plat/afxgeom.h>

#include <memory>
#include <string>
#include <vector>

#include "QuoteCfgBase.h"
#include "TechTarget.h"

// Margins are left, top, right, bottom ("l,t,r,b"; anything but four numbers reads as 0s).
typedef CRect CQuoteMargin;

// One K-line zoom step (kline_col_width.xml; read only).
class ZYQUOTE_API st_kline_col_width : public CQuoteCfgBase {
 public:
  static st_kline_col_width* New() { return new st_kline_col_width; }
  void Delete() override { delete this; }
  int width = 5;
  int cap = 1;

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;
};

// One indicator pane under the K-line chart (element "tech").
class ZYQUOTE_API st_tech_vas_info : public CQuoteCfgBase {
 public:
  static st_tech_vas_info* New() { return new st_tech_vas_info; }
  void Delete() override { delete this; }
  void StructToXml(pugi::xml_node& node) override;
  std::string code;

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;
  void AddAttrib(pugi::xml_node& node) override;
};

class ZYQUOTE_API st_kline_view_setting : public CQuoteCfgBase {
 public:
  static st_kline_view_setting* New() { return new st_kline_view_setting; }
  void Delete() override { delete this; }
  void XmlToStruct(const pugi::xml_node& node) override;
  void StructToXml(pugi::xml_node& node) override;
  void Clear() override { m_techs.clear(); }

  void SetZoomLevel(int id) { zoom_level = id; }
  void SetMainTech(const std::string& code) { main_tech = code; }
  void AddTech(const std::string& code);
  // A position not below the count changes nothing.
  void RemoveTech(int pos);
  void SetTechCode(int pos, const std::string& code);
  int GetTechCount() const { return (int)m_techs.size(); }
  const st_tech_vas_info* GetTechAt(int pos) const;

  int zoom_level = 0;
  std::string main_tech = "MA";
  int main_height = 3;
  CQuoteMargin view_margin{5, 5, 5, 5};
  CQuoteMargin vas_margin{3, 3, 3, 3};
  CQuoteMargin vas_client_margin{80, 20, 80, 30};
  int main_row_height = 50;
  int depdeputy_row_height = 25;
  int tech_vas_cap = 5;
  int value_axes_type = 0;

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;
  void AddAttrib(pugi::xml_node& node) override;

 private:
  // Shared so that a record replaced by a duplicate id hands its panes over.
  std::vector<std::shared_ptr<st_tech_vas_info>> m_techs;
};

// Time-share chart settings (fenshi_view_setting.xml; never written).
class ZYQUOTE_API st_fenshi_view_setting : public CQuoteCfgBase {
 public:
  static st_fenshi_view_setting* New() { return new st_fenshi_view_setting; }
  void Delete() override { delete this; }
  double fenshi_height = 0.7;
  CQuoteMargin view_margin{5, 2, 5, 5};
  CQuoteMargin vas_margin{3, 3, 3, 3};
  CQuoteMargin vas_client_margin{80, 15, 80, 17};
  int row_height = 40;
  int vas_cap = 4;

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;
};

class ZYQUOTE_API st_quote_view_setting : public CQuoteCfgBase {
 public:
  static st_quote_view_setting* New() { return new st_quote_view_setting; }
  void Delete() override { delete this; }
  void SetShowList(bool show) { show_list = show; }
  void SetShowPanKou(bool show) { show_pankou = show; }
  bool show_list = true;
  bool show_pankou = true;

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;
  void AddAttrib(pugi::xml_node& node) override;
};

class ZYQUOTE_API CViewSettingMgr {
 public:
  template <class T>
  using List = ZYNS::CMapArray<int, T*, int, T>;

  CViewSettingMgr() = default;
  ~CViewSettingMgr() { Release(); }

  // kline_col_width.xml, kline_view_setting.xml, fenshi_view_setting.xml,
  // quote_view_setting.xml and tech.xml in this order; a missing file leaves its list empty.
  void Load();
  // tech.xml of the quote-configuration folder into the indicator list; false when unread.
  bool LoadTech();
  // The indicator definition of the code (exact), or null.
  CTechTarget* FindTech(const std::string& code) const { return m_techs.Find(code); }
  // Writes kline_view_setting.xml, then quote_view_setting.xml.
  void Save();
  void Release();

  // The records of id 0, or null.
  st_quote_view_setting* GetQuoteViewSetting() { return m_quote.Find(0); }
  st_fenshi_view_setting* GetFenShiViewSetting() { return m_fenshi.Find(0); }
  st_kline_view_setting* GetKLineViewSetting() { return m_kline.Find(0); }
  // The zoom step named by the first K-line record's zoom_level, or null.
  st_kline_col_width* GetColWidth();
  // Steps zoom_level to the previous / next zoom step (kept at the ends); null and no
  // change when the current one is unknown.
  st_kline_col_width* PrevColWidth() { return StepColWidth(-1); }
  st_kline_col_width* NextColWidth() { return StepColWidth(1); }

 private:
  CViewSettingMgr(const CViewSettingMgr&) = delete;
  CViewSettingMgr& operator=(const CViewSettingMgr&) = delete;
  st_kline_col_width* StepColWidth(int delta);

  List<st_kline_col_width> m_colWidths;
  List<st_kline_view_setting> m_kline;
  List<st_fenshi_view_setting> m_fenshi;
  List<st_quote_view_setting> m_quote;
  CTechTargetList m_techs;
};

ZYQUOTE_API CViewSettingMgr* GetViewSettingMgr();
