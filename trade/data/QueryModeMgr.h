// The template queries' definitions from QueryFrame.ini (section info, key query_list_table):
// per query name its input controls, default columns and column format texts. Read when the
// trade main window initialises; UI thread only (no lock).
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AlmHtmBase.h"
#include "ResultTable.h"

// One input control of a query dialog.
struct QueryModeItem {
  std::string text;   // cell 1
  std::string kind;   // cell 2 after its last "."
  std::string field;  // cell 0: the request field it fills
};

struct QueryModeInfo {
  std::string name;
  std::string header2;
  std::vector<std::unique_ptr<QueryModeItem>> items;  // label and input in pairs
  std::map<std::string, std::string> formats;         // column id -> format text
  CResultNode columnIds;     // item 2
  CResultNode columnTitles;  // item 3
  CResultNode columnExtra;   // item 5
};

class CQueryModeMgr : public CAlmHtmBase {
 public:
  static CQueryModeMgr& GetInstance();

  // Clears, then reads and parses the file; true.
  bool Init();
  // The definition of a query name, or null.
  const QueryModeInfo* FindQueryMode(const std::string& name) const;
  // The format text of a column of a definition; "" when it has none.
  static std::string GetColumnFormat(const QueryModeInfo* info, const std::string& columnId);
  void Clear();
  size_t size() const { return m_modes.size(); }

  bool LoadFromServer() override { return false; }
  void ParseTable(const CResultTable&) override {}
  // Every definition of the root list, in order; any malformed one empties the whole set.
  void ParseNode(const CResultNode& node) override;

 private:
  CQueryModeMgr() : CAlmHtmBase("query_list_table", "", 0) {}
  // A root item's shape and header (name and second text); false when malformed.
  static bool ReadHeader(const CResultNode& def, QueryModeInfo& out);
  // The rest of a definition; false when malformed.
  static bool ReadBody(const CResultNode& def, QueryModeInfo& out);

  std::map<std::string, std::unique_ptr<QueryModeInfo>> m_modes;
};
