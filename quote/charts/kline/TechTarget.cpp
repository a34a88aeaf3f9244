/*
 * Turns indicator definitions from XML into objects and back, and checks and formats their
 * parameters. The list reads the file's bytes, creates a target for each leading element and hands
 * it the node; the target in turn creates a child object per parameter or line element. Attributes
 * arrive one at a time and are offered to the base class first; the writing side appends the same
 * names. The list deletes its targets itself, while a target holds its children by shared pointer.
 */
#include "TechTarget.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Expresion.h"

namespace {
// Element and attribute names thus match in any letter case, whereas Find compares indicator codes
// exactly.
bool Is(const char* a, const char* b) { return strcasecmp(a, b) == 0; }
bool Is(const pugi::xml_attribute& attr, const char* name) { return Is(attr.name(), name); }
int Int(const pugi::xml_attribute& attr) { return (int)strtol(attr.value(), nullptr, 10); }
double Real(const pugi::xml_attribute& attr) { return strtod(attr.value(), nullptr); }
std::string Format(const char* fmt, double v) {
  char buf[64];
  snprintf(buf, sizeof buf, fmt, v);
  return buf;
}
// Truncation toward zero into 32 bits; values beyond the range saturate.
int Trunc32(double v) {
  // NaN is the one value unequal to itself. It and the range ends are handled before the cast,
  // because converting a double that does not fit an int is undefined.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return (int)v;
}
}  // namespace

std::string CTechParamCfg::FormatValue(double v) const { return Format(type == 0 ? "%.0f" : "%.2f", v); }

bool CTechParamCfg::SetValue(double x, std::string& message) {
  bool valid;
  // With a range of 1 to 100, an integer parameter accepts 100.9 (truncated to 100) and refuses
  // 0.9 (truncated to 0). What is stored is x itself, fraction included.
  if (type == 0)
    valid = Trunc32(max) >= Trunc32(x) && Trunc32(x) >= Trunc32(min);
  else if (type == 1)
    valid = max >= x && x >= min;
  else {
    message = "参数类型未知";
    return false;
  }
  if (!valid) {
    message = "参数取值范围:" + FormatValue(min) + "~" + FormatValue(max);
    return false;
  }
  value = x;
  return true;
}

// False means that neither the base class nor this one knows the attribute. Values are taken
// without a range check here; only SetValue compares with min and max.
bool CTechParamCfg::ParsingAttrib(const pugi::xml_attribute& attr) {
  if (CZYNSCfgBase::ParsingAttrib(attr)) return true;
  if (Is(attr, "code")) code = attr.value();
  else if (Is(attr, "type")) type = (signed char)Int(attr);
  else if (Is(attr, "value")) value = Real(attr);
  else if (Is(attr, "def_value")) def_value = Real(attr);
  else if (Is(attr, "min")) min = Real(attr);
  else if (Is(attr, "max")) max = Real(attr);
  else return false;
  return true;
}

void CTechParamCfg::AddAttrib(pugi::xml_node& node) {
  CZYNSCfgBase::AddAttrib(node);
  node.append_attribute("code").set_value(code.c_str());
  node.append_attribute("type").set_value((int)type);
  const char* fmt = type == 1 ? "%.2f" : "%.0f";
  node.append_attribute("value").set_value(Format(fmt, value).c_str());
  node.append_attribute("def_value").set_value(Format(fmt, def_value).c_str());
  node.append_attribute("min").set_value(Format(fmt, min).c_str());
  node.append_attribute("max").set_value(Format(fmt, max).c_str());
}

bool CTechLineCfg::ParsingAttrib(const pugi::xml_attribute& attr) {
  if (CZYNSCfgBase::ParsingAttrib(attr)) return true;
  if (!Is(attr, "style")) return false;
  style = Int(attr);
  return true;
}

void CTechLineCfg::AddAttrib(pugi::xml_node& node) {
  CZYNSCfgBase::AddAttrib(node);
  node.append_attribute("style").set_value(style);
}

// Keeps the code and its cached index in step; assigning the public code field directly would
// leave the old index. The :: is needed because the member GetTechIndex hides the free function.
void CTechTarget::SetCode(const std::string& text) {
  code = text;
  m_nTechIndex = ::GetTechIndex(code);
}

bool CTechTarget::ParsingAttrib(const pugi::xml_attribute& attr) {
  if (CZYNSCfgBase::ParsingAttrib(attr)) return true;
  if (Is(attr, "code")) SetCode(attr.value());
  else if (Is(attr, "pos_type")) pos_type = Int(attr);
  else if (Is(attr, "show_value_type")) show_value_type = Int(attr);
  else if (Is(attr, "param_func")) {
    // "CLOSE,LOW,HIGH" becomes 1, 2, 3. An unknown name is stored as -1, so the later inputs keep
    // their positions.
    std::vector<std::string> pieces = CutText(attr.value(), ",");
    m_inputs.resize(pieces.size());
    for (size_t k = 0; k < pieces.size(); ++k) m_inputs[k] = GetInputIndex(pieces[k]);
  } else if (Is(attr, "explain")) explain = attr.value();
  else return false;
  return true;
}

void CTechTarget::AddAttrib(pugi::xml_node& node) {
  CZYNSCfgBase::AddAttrib(node);
  node.append_attribute("code").set_value(code.c_str());
  node.append_attribute("pos_type").set_value(pos_type);
  node.append_attribute("show_value_type").set_value(show_value_type);
  node.append_attribute("param_func").set_value(GetInputText().c_str());
  node.append_attribute("explain").set_value(explain.c_str());
}

void CTechTarget::XmlToStruct(const pugi::xml_node& node) {
  CQuoteCfgBase::XmlToStruct(node);
  // Stops at the first child that is not an element; elements with other names are passed over.
  for (pugi::xml_node child = node.first_child(); child && child.type() == pugi::node_element;
       child = child.next_sibling()) {
    if (Is(child.name(), "param")) {
      m_params.push_back(NewChild<CTechParamCfg>());
      m_params.back()->XmlToStruct(child);
    } else if (Is(child.name(), "line")) {
      m_lines.push_back(NewChild<CTechLineCfg>());
      m_lines.back()->XmlToStruct(child);
    }
  }
}

void CTechTarget::StructToXml(pugi::xml_node& node) {
  CQuoteCfgBase::StructToXml(node);
  // The default name is set only on a node that is still unnamed, so a name given earlier stays.
  // The children below follow the same rule.
  if (!*node.name()) node.set_name("tech_target");
  auto write = [&](auto& children, const char* name) {
    for (auto& c : children) {
      pugi::xml_node child = node.append_child(pugi::node_element);
      c->StructToXml(child);
      if (!*child.name()) child.set_name(name);
    }
  };
  write(m_params, "param");
  write(m_lines, "line");
}

void CTechTarget::Clear() {
  m_params.clear();
  m_lines.clear();
  m_inputs.clear();
}

// Parameters 5 and 10 of MA give "MA(5,10)"; without parameters the brackets stay empty.
std::string CTechTarget::GetTitle() const {
  std::string values;
  for (size_t k = 0; k < m_params.size(); ++k) {
    if (k) values += ",";
    values += m_params[k]->FormatValue(m_params[k]->value);
  }
  return code + "(" + values + ")";
}

std::string CTechTarget::GetExplain() const {
  std::string out;
  for (size_t i = 0; i < explain.size(); ++i) {
    // The length test lets a backslash at the very end be copied as it is, without looking past
    // it.
    if (explain[i] == '\\' && i + 1 < explain.size() && explain[i + 1] == 'n') {
      out += "\r\n";
      ++i;
    } else {
      out += explain[i];
    }
  }
  return out;
}

std::string CTechTarget::GetInputText() const {
  std::string out;
  for (size_t k = 0; k < m_inputs.size(); ++k) {
    if (k) out += ",";
    out += GetInputName(m_inputs[k]);
  }
  return out;
}

bool CTechTargetList::Load(const std::string& path) {
  m_strPath = path;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  std::string data;
  char chunk[16384];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) data.append(chunk, n);
  // fread returns 0 at the end of the file and on an error alike, so the error flag must be read
  // before the file is closed.
  bool failed = ferror(f) != 0;
  fclose(f);
  pugi::xml_document doc;
  // the bytes as they stand: the texts are GBK whatever the declaration says
  if (failed || !doc.load_buffer(data.data(), data.size(), pugi::parse_default, pugi::encoding_utf8)) return false;
  // Declarations, comments and the like are skipped, but any other node ends the reading, and
  // targets after it are not loaded.
  for (pugi::xml_node node = doc.first_child(); node; node = node.next_sibling()) {
    if (node.type() == pugi::node_declaration || node.type() == pugi::node_comment ||
        node.type() == pugi::node_pi || node.type() == pugi::node_doctype)
      continue;
    if (node.type() != pugi::node_element || !Is(node.name(), "tech_target")) break;
    CTechTarget* t = CTechTarget::New();
    t->XmlToStruct(node);
    m_targets.push_back(t);
  }
  return true;
}

CTechTarget* CTechTargetList::Find(const std::string& code) const {
  for (CTechTarget* t : m_targets)
    if (t->code == code) return t;
  return nullptr;
}

void CTechTargetList::Clear() {
  // Pointers handed out by Find or GetAt are dangling after this.
  for (CTechTarget* t : m_targets) t->Delete();
  m_targets.clear();
}
