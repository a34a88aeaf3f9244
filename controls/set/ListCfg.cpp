/*
 * Turns the column configuration records into XML attributes and back. Each record tries the
 * attributes of its base class first and then its own, and the result of ParsingAttrib tells
 * whether the attribute was recognised. A field record hands style attributes to its style member,
 * whose reading and writing both run over one table, so the two stay in step. The list record
 * keeps two parallel lists, field ids and widths, joined by position, and drops the widths as soon
 * as their counts differ.
 */
#include "ListCfg.h"

#include <strings.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ZYNS {

namespace {
bool Is(const pugi::xml_attribute& attr, const char* name) { return strcasecmp(attr.name(), name) == 0; }

// Brings a strtol result into int range where long is wider than int: 3000000000 becomes
// 2147483647.
int Clamp(long v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}
}  // namespace

int CListCfgBase::ReadInt(const char* text) { return Clamp(strtol(text ? text : "", nullptr, 10)); }

// Base 16 with or without the prefix: "0x25" and "25" both give 37.
int CListCfgBase::ReadHex(const char* text) { return Clamp(strtol(text ? text : "", nullptr, 16)); }

std::vector<int> CListCfgBase::ReadIntList(const char* text) {
  std::vector<int> out;
  std::string s = text ? text : "";
  size_t pos = 0;
  // The last piece ends at the string's size, and stepping past it ends the loop. "3,,5" gives 3
  // and 5; an empty text gives an empty list.
  while (pos <= s.size()) {
    size_t comma = s.find(',', pos);
    if (comma == std::string::npos) comma = s.size();
    if (comma > pos) out.push_back(ReadInt(s.substr(pos, comma - pos).c_str()));
    pos = comma + 1;
  }
  return out;
}

std::string CListCfgBase::WriteIntList(const std::vector<int>& values) {
  std::string out;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(values[i]);
  }
  return out;
}

void CListCfgBase::StructToXml(pugi::xml_node& node) {
  CZYNSCfgBase::StructToXml(node);
  // A name the record already has is kept, so this applies to records created in code.
  if (GetNodeName().empty() && *m_pszElement) node.set_name(m_pszElement);
}

// Style --------------------------------------------------------------------------------------

namespace {
// Pointers to the base style's members convert to this type, so one table covers the fields of
// both structs.
typedef int st_list_head_cell_style::*StyleSlot;
// The thirteen style attributes in their write order; "format" is base 16.
const struct {
  const char* name;
  StyleSlot value;
} kStyleAttribs[] = {
    {"font", &st_list_head_cell_style::font},
    {"format", &st_list_head_cell_style::format},
    {"back_color", &st_list_head_cell_style::back_color},
    {"text_color", &st_list_head_cell_style::text_color},
    {"text_color_type", &st_list_head_cell_style::text_color_type},
    {"col_type", &st_list_head_cell_style::col_type},
    {"head_font", &st_list_head_cell_style::head_font},
    {"head_text_color", &st_list_head_cell_style::head_text_color},
    {"head_back_color", &st_list_head_cell_style::head_back_color},
    {"line_x_color", &st_list_head_cell_style::line_x_color},
    {"line_y_color", &st_list_head_cell_style::line_y_color},
    {"head_line_x_color", &st_list_head_cell_style::head_line_x_color},
    {"head_line_y_color", &st_list_head_cell_style::head_line_y_color},
};
const StyleSlot kFormat = &st_list_head_cell_style::format;
}  // namespace

bool st_list_head_cell_style::ParseStyleAttrib(const pugi::xml_attribute& attr) {
  for (const auto& a : kStyleAttribs) {
    if (!Is(attr, a.name)) continue;
    // The member pointer, not the name, picks the base, so only the format slot is read as hex.
    this->*a.value = a.value == kFormat ? ReadHex(attr.value()) : ReadInt(attr.value());
    return true;
  }
  return false;
}

void st_list_head_cell_style::AddStyleAttrib(pugi::xml_node& node) const {
  for (const auto& a : kStyleAttribs) {
    pugi::xml_attribute attr = node.append_attribute(a.name);
    if (a.value != kFormat) {
      attr.set_value(this->*a.value);
      continue;
    }
    // The longest text, "0x" with eight digits and the terminator, takes 11 bytes. Format 37 is
    // written as "0x25".
    char hex[16];
    snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(format));
    attr.set_value(hex);
  }
}

// Field --------------------------------------------------------------------------------------

bool st_list_field_cfg_info::ParsingAttrib(const pugi::xml_attribute& attr) {
  if (CListCfgBase::ParsingAttrib(attr)) return true;
  if (style.ParseStyleAttrib(attr)) return true;
  if (Is(attr, "width")) {
    width = ReadInt(attr.value());
    return true;
  }
  return false;
}

void st_list_field_cfg_info::AddAttrib(pugi::xml_node& node) {
  CListCfgBase::AddAttrib(node);
  style.AddStyleAttrib(node);
  node.append_attribute("width").set_value(width);
}

// List ---------------------------------------------------------------------------------------

bool st_list_cfg_info::ParsingAttrib(const pugi::xml_attribute& attr) {
  if (CListCfgBase::ParsingAttrib(attr)) return true;
  if (Is(attr, "field"))
    field_ids = ReadIntList(attr.value());
  else if (Is(attr, "width"))
    widths = ReadIntList(attr.value());
  else
    return false;
  // Checked after each of the two attributes, so "field" has to come before "width": widths read
  // while the ids are still empty are dropped. AddAttrib writes them in that order.
  if (!IsWidthVaild()) widths.clear();
  return true;
}

void st_list_cfg_info::AddAttrib(pugi::xml_node& node) {
  CListCfgBase::AddAttrib(node);
  node.append_attribute("field").set_value(WriteIntList(field_ids).c_str());
  node.append_attribute("width").set_value(WriteIntList(widths).c_str());
}

void st_list_cfg_info::SetColWidth(int index, int width) {
  if (index >= 0 && static_cast<size_t>(index) < widths.size()) widths[index] = width;
}

void st_list_cfg_info::SetColOrder(int from, int to) {
  const int count = static_cast<int>(field_ids.size());
  if (from == to || from < 0 || to < 0 || from >= count || to >= count) return;
  int id = field_ids[from];
  field_ids.erase(field_ids.begin() + from);
  // Erasing first makes to the final index in both directions: with 10,20,30, moving 0 to 2 leaves
  // 20,30 and inserts at the end, giving 20,30,10.
  field_ids.insert(field_ids.begin() + to, id);
}

}  // namespace ZYNS
