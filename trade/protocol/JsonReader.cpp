#include "JsonReader.h"

namespace {
std::string ValueOf(const ZYNS::CcJSONNode& item) {
  if (item.IsString() || item.IsNumber()) return item.GetStringEx("");
  return std::string();
}
}  // namespace

void JsonToTable(ZYNS::CcJSONNode holder, CResultTable& table, const char* name) {
  if (!holder) return;
  ZYNS::CcJSONNode array(holder.FindItem(name));
  const int n = array.GetArraySize();
  bool first = true;
  for (int i = 0; i < n; ++i) {
    ZYNS::CcJSONNode element(array.GetArrayItem(i));
    if (!element.IsObject()) continue;
    const int row = table.GetRowCount();
    bool any = false;
    for (ZYNS::CcJSONNode m(element.GetChild()); m.IsValid(); m = ZYNS::CcJSONNode(m.GetNext())) {
      const char* key = m.GetName();
      if (!key) continue;
      if (first) table.AddColumn(key);
      table.AddCell(row, key, ValueOf(m));
      any = true;
    }
    if (any) first = false;
  }
}

void JsonToNode(ZYNS::CcJSONNode holder, CResultNode& node, const char* name) {
  ZYNS::CcJSONNode array(holder.FindItem(name));
  if (!array) return;
  const int n = array.GetArraySize();
  for (int i = 0; i < n; ++i) {
    ZYNS::CcJSONNode inner(array.GetArrayItem(i));
    const int m = inner.GetArraySize();
    if (m == 0) continue;
    CResultNode child;
    for (int j = 0; j < m; ++j) {
      ZYNS::CcJSONNode v(inner.GetArrayItem(j));
      if (v.IsValid()) child.AddValue(ValueOf(v));
    }
    if (child.GetItemCount() > 0) node.AddChild(child);
  }
}

void JsonToValues(ZYNS::CcJSONNode holder, CResultNode& node, const char* name) {
  ZYNS::CcJSONNode array(holder.FindItem(name));
  if (!array) return;
  const int n = array.GetArraySize();
  for (int i = 0; i < n; ++i) {
    ZYNS::CcJSONNode v(array.GetArrayItem(i));
    if (v.IsValid()) node.AddValue(ValueOf(v));
  }
}
