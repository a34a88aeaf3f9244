// Warehouses (100601) and delivery cities (100701), each made on first use and owning its
// records. A city is kept only when some warehouse names it (lock order: city, then warehouse).
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AlmHtmBase.h"

struct StorInfo {
  std::string stor_id, stor_name, addr, tel, fax, link_man, zip_code, use_variety_type, is_take, city_code;
};

struct CityInfo {
  std::string city_code, city_name, all_stor_id, stor_id_default;
};

class CStorInfoMgr : public CAlmHtmBase {
 public:
  static CStorInfoMgr& GetInstance();
  bool LoadFromServer() override;
  void ParseNode(const CResultNode& node) override;
  void ParseTable(const CResultTable& table) override;

  // A copy; an all-empty record when the id is not indexed.
  StorInfo GetStorInfo(const std::string& id) const;
  std::string GetStorName(const std::string& id) const;
  // Some warehouse's city_code contains the text.
  bool HasCity(const std::string& text) const;
  // Takes (true) or releases (false) the lock, for callers that walk GetList.
  void Lock(bool take);
  const std::vector<std::unique_ptr<StorInfo>>& GetList() const { return m_list; }
  void Clear();

 private:
  CStorInfoMgr() : CAlmHtmBase("store_code", "store_code_type", 1048576) {}
  void Add(std::unique_ptr<StorInfo> info);

  std::map<std::string, StorInfo*> m_index;
  std::vector<std::unique_ptr<StorInfo>> m_list;
};

class CCityInfoMgr : public CAlmHtmBase {
 public:
  static CCityInfoMgr& GetInstance();
  bool LoadFromServer() override;
  void ParseNode(const CResultNode& node) override;
  void ParseTable(const CResultTable& table) override;

  // Copies, taken under the lock: a reload (Clear) on another thread frees the records.
  // FindCity: empty when the code is not indexed.
  std::optional<CityInfo> FindCity(const std::string& code) const;
  std::string GetCityName(const std::string& code) const;
  std::vector<CityInfo> GetList() const;
  void Lock(bool take);
  void Clear();

 private:
  CCityInfoMgr() : CAlmHtmBase("city_code", "city_code_type", 1048576) {}
  void AddIfStored(const CityInfo& info);

  std::map<std::string, CityInfo*> m_index;
  std::vector<std::unique_ptr<CityInfo>> m_list;
};
