// Column configuration of the drawn lists: per-column field records (width and drawing style) and
// per-list records (which fields, in which order, with which widths), kept in
// other_list_field.xml and other_list.xml.
#pragma once
#include <string>
#include <vector>

#include "GdiProperty.h"
#include "ZYControlsDef.h"

namespace ZYNS {

class ZYCONTROLS_API CListCfgBase : public CZYNSCfgBase {
 public:
  void Clear() override {}
  void Update() override {}
  // Names the element "field"/"list" when the record was not read from one.
  void StructToXml(pugi::xml_node& node) override;

  // Shared readers: C atoi (clamped to 32 bits), strtol base 16, and the "," integer list
  // (empty pieces skipped, a piece that is no number gives 0).
  static int ReadInt(const char* text);
  static int ReadHex(const char* text);
  static std::vector<int> ReadIntList(const char* text);
  static std::string WriteIntList(const std::vector<int>& values);

 protected:
  explicit CListCfgBase(const char* element = "") : m_pszElement(element) {}

 private:
  const char* m_pszElement;
};

// Drawing style of a data cell; -1 ids mean the list's default.
struct ZYCONTROLS_API st_list_cell_style {
  int font = -1;
  int back_color = -1;
  int text_color = -1;
  int line_x_color = -1;  // line-style id of the horizontal grid line
  int line_y_color = -1;  // line-style id of the vertical grid line
  int format = 0;         // DrawText flags
  int text_color_type = 0;  // 0: the cell sets "text_color"; other: the drawer colours the text
};

class ZYCONTROLS_API st_list_head_cell_style : public st_list_cell_style, public CListCfgBase {
 public:
  static st_list_head_cell_style* New() { return new st_list_head_cell_style; }
  void Delete() override { delete this; }
  bool is_fixed() const { return col_type == 1; }

  // The thirteen style attributes only (neither "id" nor "name").
  bool ParseStyleAttrib(const pugi::xml_attribute& attr);
  void AddStyleAttrib(pugi::xml_node& node) const;

  int col_type = 0;  // 1: fixed (non-scrolling) column
  int head_font = -1;
  int head_text_color = -1;
  int head_back_color = -1;
  int head_line_x_color = -1;
  int head_line_y_color = -1;

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override { return ParseStyleAttrib(attr); }
  void AddAttrib(pugi::xml_node& node) override { AddStyleAttrib(node); }
};

class ZYCONTROLS_API st_list_field_cfg_info : public CListCfgBase {
 public:
  st_list_field_cfg_info() : CListCfgBase("field") {}
  static st_list_field_cfg_info* New() { return new st_list_field_cfg_info; }
  void Delete() override { delete this; }

  int width = 100;
  st_list_head_cell_style style;

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;
  void AddAttrib(pugi::xml_node& node) override;
};

class ZYCONTROLS_API st_list_cfg_info : public CListCfgBase {
 public:
  st_list_cfg_info() : CListCfgBase("list") {}
  static st_list_cfg_info* New() { return new st_list_cfg_info; }
  void Delete() override { delete this; }

  bool IsWidthVaild() const { return widths.size() == field_ids.size(); }
  void SetColWidth(int index, int width);
  // Moves the field id at from so that it ends at to; widths stay with their positions.
  // Positions outside the field ids change nothing.
  void SetColOrder(int from, int to);

  std::vector<int> field_ids;
  std::vector<int> widths;

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;
  void AddAttrib(pugi::xml_node& node) override;
};

}  // namespace ZYNS
