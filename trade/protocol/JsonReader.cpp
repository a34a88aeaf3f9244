/*
 * Copies arrays of a parsed reply into tables and nested lists. The three readers look up a member
 * of the holder and share ForEachElement for the walk and ValueOf for the text; results are added
 * to the destination, which is not cleared first.
 */
#include "JsonReader.h"

namespace {
std::string ValueOf(const ZYNS::CcJSONNode& item) { return item.GetStringEx(""); }

// The elements of an array in order, walked along the sibling links (indexing each element
// from the start would make a long list quadratic).
template <class Fn>
void ForEachElement(const ZYNS::CcJSONNode& array, Fn fn) {
  if (!array.IsArray()) return;
  for (ZYNS::CcJSONNode e(array.GetChild()); e; e = ZYNS::CcJSONNode(e.GetNext())) fn(e);
}
}  // namespace

void JsonToTable(ZYNS::CcJSONNode holder, CResultTable& table, const char* name) {
  if (!holder) return;
  // Stays set until an element yields a member, so for [{}, {"a":"1"}] the second element supplies
  // column a and fills row 0 of an empty table.
  bool first = true;
  ForEachElement(ZYNS::CcJSONNode(holder.FindItem(name)), [&](const ZYNS::CcJSONNode& element) {
    if (!element.IsObject()) return;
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
  });
}

void JsonToNode(ZYNS::CcJSONNode holder, CResultNode& node, const char* name) {
  ForEachElement(ZYNS::CcJSONNode(holder.FindItem(name)), [&](const ZYNS::CcJSONNode& inner) {
    CResultNode child;
    ForEachElement(inner, [&](const ZYNS::CcJSONNode& v) {
      if (v.IsValid()) child.AddValue(ValueOf(v));
    });
    // An inner element that is not an array gives no values and so no child.
    if (child.GetItemCount() > 0) node.AddChild(child);
  });
}

void JsonToValues(ZYNS::CcJSONNode holder, CResultNode& node, const char* name) {
  ForEachElement(ZYNS::CcJSONNode(holder.FindItem(name)), [&](const ZYNS::CcJSONNode& v) {
    if (v.IsValid()) node.AddValue(ValueOf(v));
  });
}
