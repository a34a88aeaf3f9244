// Indicator definitions (tech.xml of the quote-configuration folder): the indicator with its
// parameters and lines, and the list the view-setting manager holds. Read once at module
// start; parameter values change in memory only (the file is never written back).
#pragma once
#include <QuoteCfgBase.h>

#include <memory>
#include <string>
#include <vector>

// One parameter (element "param"). type 0 integer, 1 real, other values unknown.
class ZYQUOTE_API CTechParamCfg : public CQuoteCfgBase {
 public:
  static CTechParamCfg* New() { return new CTechParamCfg; }
  void Delete() override { delete this; }

  // "%.0f" for an integer parameter, "%.2f" otherwise.
  std::string FormatValue(double v) const;
  // Stores x when it lies in [min, max] (integer parameters compare truncated values);
  // otherwise leaves the value and returns false with the message for the user.
  bool SetValue(double x, std::string& message);
  const std::string& GetLabel() const { return m_strName.empty() ? code : m_strName; }

  std::string code;
  signed char type = 0;
  double value = 0;
  double def_value = 0;
  double max = 0;
  double min = 0;

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;
  void AddAttrib(pugi::xml_node& node) override;
};

// One line (element "line"): its name chooses the drawer, style the theme's indicator line.
class ZYQUOTE_API CTechLineCfg : public CQuoteCfgBase {
 public:
  static CTechLineCfg* New() { return new CTechLineCfg; }
  void Delete() override { delete this; }
  int style = -1;

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;
  void AddAttrib(pugi::xml_node& node) override;
};

// One indicator (element "tech_target").
class ZYQUOTE_API CTechTarget : public CQuoteCfgBase {
 public:
  static CTechTarget* New() { return new CTechTarget; }
  void Delete() override { delete this; }
  void XmlToStruct(const pugi::xml_node& node) override;
  void StructToXml(pugi::xml_node& node) override;
  // Deletes the parameters and lines and empties the input list.
  void Clear() override;

  // "CODE(v1,v2,...)" with the current parameter values.
  std::string GetTitle() const;
  // The explanation with each backslash-n as a line break (CR LF).
  std::string GetExplain() const;
  // The input names joined by ",".
  std::string GetInputText() const;
  void SetCode(const std::string& text);

  int GetParamCount() const { return (int)m_params.size(); }
  int GetLineCount() const { return (int)m_lines.size(); }
  CTechParamCfg* GetParam(int i) const { return i >= 0 && i < GetParamCount() ? m_params[i].get() : nullptr; }
  CTechLineCfg* GetLine(int i) const { return i >= 0 && i < GetLineCount() ? m_lines[i].get() : nullptr; }
  const std::vector<int>& GetInputs() const { return m_inputs; }
  int GetTechIndex() const { return m_nTechIndex; }

  std::string code;
  int pos_type = 1;
  int show_value_type = 0;
  std::string explain;

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;
  void AddAttrib(pugi::xml_node& node) override;

 private:
  std::vector<std::shared_ptr<CTechLineCfg>> m_lines;
  std::vector<std::shared_ptr<CTechParamCfg>> m_params;
  std::vector<int> m_inputs;
  int m_nTechIndex = -1;
};

class ZYQUOTE_API CTechTargetList {
 public:
  CTechTargetList() = default;
  ~CTechTargetList() { Clear(); }
  // Appends the file's leading tech_target elements; false (list unchanged, nothing logged)
  // when the file is missing or not well formed.
  bool Load(const std::string& path);
  // The first target whose code equals the text exactly, or null.
  CTechTarget* Find(const std::string& code) const;
  void Clear();
  int GetCount() const { return (int)m_targets.size(); }
  CTechTarget* GetAt(int i) const { return i >= 0 && i < GetCount() ? m_targets[i] : nullptr; }

 private:
  CTechTargetList(const CTechTargetList&) = delete;
  CTechTargetList& operator=(const CTechTargetList&) = delete;
  std::vector<CTechTarget*> m_targets;
  std::string m_strPath;
};
