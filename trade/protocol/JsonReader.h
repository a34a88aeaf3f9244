// The reply list readers: arrays inside a reply into result tables and nested lists. A value is
// a string as it is, a number as "%.2f", anything else the empty text. They never fail: a null
// holder, a missing member or a member that is not an array leaves the destination as it was.
#pragma once
#include "CcJSON.h"
#include "ResultTable.h"

// Array of objects: the first element's member names become the columns. An element that
// yields no member (or is no object) opens no row; the next element takes the next free row.
void JsonToTable(ZYNS::CcJSONNode holder, CResultTable& table, const char* name);
// Array of arrays: one child per non-empty inner array.
void JsonToNode(ZYNS::CcJSONNode holder, CResultNode& node, const char* name);
// Array of scalars: one value per element.
void JsonToValues(ZYNS::CcJSONNode holder, CResultNode& node, const char* name);
