#include "ViewSetting.h"

#include <TextHelper.h>
#include <UISettingMgr.h>
#include <strings.h>

#include <cstdlib>

namespace {
bool Is(const pugi::xml_attribute& attr, const char* name) { return strcasecmp(attr.name(), name) == 0; }
int Strict(const pugi::xml_attribute& attr) { return (int)strtol(attr.value(), nullptr, 10); }
CQuoteMargin Margin(const pugi::xml_attribute& attr) { return ZYNS::FormatStrToRect(attr.value()); }
void PutMargin(pugi::xml_node& node, const char* name, const CQuoteMargin& m) {
  node.append_attribute(name).set_value(ZYNS::FormatRectToStr(m).c_str());
}
std::string File(const char* name) { return ZYNS::ui_setting_mgr.GetQuoteCfgPath() + name; }
}  // namespace

bool st_kline_col_width::ParsingAttrib(const pugi::xml_attribute& attr) {
  if (CZYNSCfgBase::ParsingAttrib(attr)) return true;
  if (Is(attr, "width"))
    width = Strict(attr);
  else if (Is(attr, "cap"))
    cap = Strict(attr);
  else
    return false;
  return true;
}

bool st_tech_vas_info::ParsingAttrib(const pugi::xml_attribute& attr) {
  if (CZYNSCfgBase::ParsingAttrib(attr)) return true;
  if (!Is(attr, "code")) return false;
  code = attr.value();
  return true;
}

void st_tech_vas_info::AddAttrib(pugi::xml_node& node) {
  CZYNSCfgBase::AddAttrib(node);
  node.append_attribute("code").set_value(code.c_str());
}

void st_tech_vas_info::StructToXml(pugi::xml_node& node) {
  CQuoteCfgBase::StructToXml(node);
  if (!*node.name()) node.set_name("tech");
}

bool st_kline_view_setting::ParsingAttrib(const pugi::xml_attribute& attr) {
  if (CZYNSCfgBase::ParsingAttrib(attr)) return true;
  if (Is(attr, "zoom_level")) zoom_level = Strict(attr);
  else if (Is(attr, "main_tech")) main_tech = attr.value();
  else if (Is(attr, "main_height")) main_height = Strict(attr);
  else if (Is(attr, "view_margin")) view_margin = Margin(attr);
  else if (Is(attr, "vas_margin")) vas_margin = Margin(attr);
  else if (Is(attr, "vas_client_margin")) vas_client_margin = Margin(attr);
  else if (Is(attr, "main_row_height")) main_row_height = Strict(attr);
  else if (Is(attr, "depdeputy_row_height")) depdeputy_row_height = Strict(attr);
  else if (Is(attr, "tech_vas_cap")) tech_vas_cap = Strict(attr);
  else if (Is(attr, "value_axes_type")) value_axes_type = Strict(attr);
  else return false;
  return true;
}

void st_kline_view_setting::AddAttrib(pugi::xml_node& node) {
  CZYNSCfgBase::AddAttrib(node);
  node.append_attribute("zoom_level").set_value(zoom_level);
  node.append_attribute("main_tech").set_value(main_tech.c_str());
  node.append_attribute("main_height").set_value(main_height);
  PutMargin(node, "view_margin", view_margin);
  PutMargin(node, "vas_margin", vas_margin);
  PutMargin(node, "vas_client_margin", vas_client_margin);
  node.append_attribute("main_row_height").set_value(main_row_height);
  node.append_attribute("depdeputy_row_height").set_value(depdeputy_row_height);
  node.append_attribute("tech_vas_cap").set_value(tech_vas_cap);
  node.append_attribute("value_axes_type").set_value(value_axes_type);
}

void st_kline_view_setting::XmlToStruct(const pugi::xml_node& node) {
  CQuoteCfgBase::XmlToStruct(node);
  ReadChildren<st_tech_vas_info>(node, [&](auto& t) { m_techs.push_back(t); });
}

void st_kline_view_setting::StructToXml(pugi::xml_node& node) {
  CQuoteCfgBase::StructToXml(node);
  if (!*node.name()) node.set_name("kline");
  WriteChildren(node, m_techs);
}

void st_kline_view_setting::AddTech(const std::string& code) {
  std::shared_ptr<st_tech_vas_info> t = NewChild<st_tech_vas_info>();
  t->code = code;
  m_techs.push_back(t);
}

void st_kline_view_setting::RemoveTech(int pos) {
  if (pos >= 0 && pos < (int)m_techs.size()) m_techs.erase(m_techs.begin() + pos);
}

void st_kline_view_setting::SetTechCode(int pos, const std::string& code) {
  if (pos >= 0 && pos < (int)m_techs.size()) m_techs[pos]->code = code;
}

const st_tech_vas_info* st_kline_view_setting::GetTechAt(int pos) const {
  return pos >= 0 && pos < (int)m_techs.size() ? m_techs[pos].get() : nullptr;
}

bool st_fenshi_view_setting::ParsingAttrib(const pugi::xml_attribute& attr) {
  if (CZYNSCfgBase::ParsingAttrib(attr)) return true;
  if (Is(attr, "fenshi_height")) fenshi_height = strtod(attr.value(), nullptr);
  else if (Is(attr, "view_margin")) view_margin = Margin(attr);
  else if (Is(attr, "vas_margin")) vas_margin = Margin(attr);
  else if (Is(attr, "vas_client_margin")) vas_client_margin = Margin(attr);
  else if (Is(attr, "row_height")) row_height = Strict(attr);
  else if (Is(attr, "vas_cap")) vas_cap = Strict(attr);
  else return false;
  return true;
}

bool st_quote_view_setting::ParsingAttrib(const pugi::xml_attribute& attr) {
  if (CZYNSCfgBase::ParsingAttrib(attr)) return true;
  if (Is(attr, "show_list"))
    show_list = Strict(attr) != 0;
  else if (Is(attr, "show_pankou"))
    show_pankou = Strict(attr) != 0;
  else
    return false;
  return true;
}

void st_quote_view_setting::AddAttrib(pugi::xml_node& node) {
  CZYNSCfgBase::AddAttrib(node);
  node.append_attribute("show_list").set_value(show_list ? 1 : 0);
  node.append_attribute("show_pankou").set_value(show_pankou ? 1 : 0);
}

void CViewSettingMgr::Load() {
  ZYNS::LoadCfg(CString(File("kline_col_width.xml").c_str()), m_colWidths);
  ZYNS::LoadCfg(CString(File("kline_view_setting.xml").c_str()), m_kline);
  ZYNS::LoadCfg(CString(File("fenshi_view_setting.xml").c_str()), m_fenshi);
  ZYNS::LoadCfg(CString(File("quote_view_setting.xml").c_str()), m_quote);
  LoadTech();
}

bool CViewSettingMgr::LoadTech() { return m_techs.Load(File("tech.xml")); }

void CViewSettingMgr::Save() {
  ZYNS::SaveCfg(CString(File("kline_view_setting.xml").c_str()), m_kline);
  ZYNS::SaveCfg(CString(File("quote_view_setting.xml").c_str()), m_quote);
}

void CViewSettingMgr::Release() {
  ZYNS::ClearCfg(m_colWidths);
  ZYNS::ClearCfg(m_kline);
  ZYNS::ClearCfg(m_fenshi);
  ZYNS::ClearCfg(m_quote);
  m_techs.Clear();
}

st_kline_col_width* CViewSettingMgr::GetColWidth() {
  if (m_kline.GetCount() == 0) return nullptr;
  return m_colWidths.Find(m_kline.GetAt(0)->zoom_level);
}

st_kline_col_width* CViewSettingMgr::StepColWidth(int delta) {
  if (m_kline.GetCount() == 0) return nullptr;
  st_kline_view_setting* k = m_kline.GetAt(0);
  int at = m_colWidths.FindIndex(k->zoom_level);
  if (at < 0) return nullptr;
  int to = at + delta;
  if (to >= 0 && to < m_colWidths.GetCount()) k->zoom_level = m_colWidths.GetAt(to)->get_id();
  return GetColWidth();
}

CViewSettingMgr* GetViewSettingMgr() {
  static CViewSettingMgr mgr;
  return &mgr;
}
