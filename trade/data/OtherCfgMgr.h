// The bank list of bank_info.xml and the transaction route map. Both are written only while
// the module starts or stops (UI thread); GetUrl only reads and is called from every sender.
#pragma once
#include <map>
#include <string>

#include "GdiProperty.h"
#include "XmlCfgBase.h"

class CBankInfoCfg : public ZYNS::CZYNSCfgBase {
 public:
  static CBankInfoCfg* New() { return new CBankInfoCfg; }
  ~CBankInfoCfg() override = default;
  void Delete() override { delete this; }
  void Clear() override {}
  void Update() override {}
  const std::string& GetIcon() const { return m_strIcon; }

 protected:
  bool ParsingAttrib(const pugi::xml_attribute& attr) override;
  void AddAttrib(pugi::xml_node& node) override;

 private:
  std::string m_strIcon;
};

class COtherCfgMgr {
 public:
  ~COtherCfgMgr() { Clear(); }
  // Loads bank_info.xml of the frame-configuration folder; always 1.
  int Load();
  // The bank whose id is the text read as a decimal integer, or null.
  const CBankInfoCfg* FindBank(const std::string& code) const;
  void Clear();
  int GetCount() const { return m_banks.GetCount(); }

 private:
  ZYNS::CMapArray<int, CBankInfoCfg*, int, CBankInfoCfg> m_banks;
};

extern COtherCfgMgr gOtherCfgMgr;

class CTradeRouteMap {
 public:
  // Rebuilds the map from the settings manager's route setting ("code,index;..."); always 0.
  int Load();
  // Same, from the given setting text.
  int Load(const std::string& setting);
  // base followed by the path at the code's index (0 when unrouted) of frame entry 16.
  std::string GetUrl(const std::string& code, const std::string& base) const;
  int GetIndex(const std::string& code) const;

 private:
  std::map<std::string, int> m_map;
};

extern CTradeRouteMap gTradeRouteMap;
