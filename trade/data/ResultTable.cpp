/*
 * Turns the server's separator-delimited GBK text into tables and trees, and builds a table's text
 * back from its cells. CResultTable cuts the text into columns and rows, and its typed reads share
 * one bounds-checked lookup. CResultNode goes down one separator level per nesting step and keeps
 * values and children in two arrays, with an item list that holds their common order. Positions
 * given to the node's accessors are positions in that item list, not in either array.
 */
#include "ResultTable.h"

#include <cstring>

#include "GbkText.h"
#include "StringUtil.h"
#include "TextHelper.h"

const char* const RESULT_SEP_LEVEL0 = "\xA1\xC4";
const char* const RESULT_SEP_LEVEL1 = "\xA3\xFC";
const char* const RESULT_SEP_LEVEL2 = "\xA1\xA6";
const char* const RESULT_SEP_LEVEL3 = "\xA1\xA7";

namespace {
const char* const kSep[4] = {RESULT_SEP_LEVEL0, RESULT_SEP_LEVEL1, RESULT_SEP_LEVEL2, RESULT_SEP_LEVEL3};
const std::string kEmpty;
const CResultTable::Row kEmptyRow;

double ToDouble(const std::string* s) { return s ? ZYNS::StringToDouble(s->c_str()) : 0.0; }

// Does text hold sep at a character boundary?
bool HoldsSeparator(const std::string& text, const char* sep) {
  // A GBK trail byte can equal a separator's first byte, so a plain byte search could match across
  // two neighbouring characters; the search has to step by characters.
  return ZYNS::gbk::find(text.data(), text.size(), sep, strlen(sep), 0) != static_cast<size_t>(-1);
}
}  // namespace

int CResultTable::Parse(const std::string& text) {
  std::vector<std::string> parts = ZYNS::explode(RESULT_SEP_LEVEL0, text);
  if (parts.size() != 2) return 0;
  m_columns = ZYNS::explode(RESULT_SEP_LEVEL1, parts[0]);
  std::vector<std::string> rows = ZYNS::explode(RESULT_SEP_LEVEL1, parts[1]);
  if (rows.empty()) return 0;
  for (const std::string& rowText : rows) {
    std::vector<std::string> values = ZYNS::explode(RESULT_SEP_LEVEL2, rowText);
    Row row;
    // Cells pair with columns by position: with columns A, B and C, a row holding only 1 and 2
    // gets an empty C, and values past the last column are dropped.
    for (size_t j = 0; j < m_columns.size(); ++j)
      row.emplace(m_columns[j], j < values.size() ? values[j] : std::string());
    m_rows.push_back(std::move(row));
  }
  m_text = text;
  return 0;
}

std::string CResultTable::ToText() {
  std::string out;
  if (!m_rows.empty()) {
    for (const std::string& c : m_columns) out.append(c).append(RESULT_SEP_LEVEL1);
    out.append(RESULT_SEP_LEVEL0);
    for (const Row& row : m_rows) {
      for (const std::string& c : m_columns) {
        // A missing cell still gets its separator, which keeps later cells under their columns:
        // columns A and B with only B=5 give "ˇ5ˇ".
        auto it = row.find(c);
        if (it != row.end()) out.append(it->second);
        out.append(RESULT_SEP_LEVEL2);
      }
      out.append(RESULT_SEP_LEVEL1);
    }
    out.append(RESULT_SEP_LEVEL0);
  }
  m_text = out;
  return out;
}

const CResultTable::Row& CResultTable::GetRow(int row) const {
  if (row < 0 || row >= GetRowCount()) return kEmptyRow;
  return m_rows[row];
}

const std::string* CResultTable::Cell(int row, const std::string& column) const {
  if (row < 0 || row >= GetRowCount()) return nullptr;
  auto it = m_rows[row].find(column);
  return it == m_rows[row].end() ? nullptr : &it->second;
}

std::string CResultTable::GetString(int row, const std::string& column) const {
  const std::string* s = Cell(row, column);
  return s ? *s : std::string();
}

double CResultTable::GetDouble(int row, const std::string& column) const { return ToDouble(Cell(row, column)); }

unsigned int CResultTable::GetUInt(int row, const std::string& column) const {
  const std::string* s = Cell(row, column);
  return s ? ZYNS::StringToUInt(s->c_str()) : 0;
}

int CResultTable::GetInt(int row, const std::string& column) const {
  const std::string* s = Cell(row, column);
  return s ? ZYNS::StringToInt(s->c_str()) : 0;
}

void CResultTable::AddCell(int row, const std::string& column, const std::string& value) {
  if (row < 0 || row > GetRowCount()) return;
  if (row == GetRowCount()) m_rows.emplace_back();
  // The column list is left alone: a cell under a name missing from that list can be read back,
  // but ToText leaves it out.
  m_rows[row].emplace(column, value);
}

void CResultTable::Clear() {
  m_columns.clear();
  m_rows.clear();
  m_text.clear();
}

CResultNode::CResultNode(const std::string& text, int level) : m_nLevel(level) { Parse(text, level); }

int CResultNode::Parse(const std::string& text, int level) {
  if (ZYNS::trim(text).empty()) return 0;
  const int lv = level < 0 ? 0 : (level > 3 ? 3 : level);
  for (const std::string& piece : ZYNS::explode(kSep[lv], text)) {
    // Only the next level's separator makes a piece a child. At level 2, "aˇb¨c" gives the value
    // a, then a child with the values b and c, so the items are {0,0} and {1,0}.
    if (level < 3 && HoldsSeparator(piece, kSep[lv + 1])) {
      m_children.emplace_back(piece, level + 1);
      // The deeper level only steers the child's own parsing; afterwards GetLevel reads 0 on it.
      m_children.back().m_nLevel = 0;
      m_items.push_back({1, GetChildCount() - 1});
    } else {
      AddValue(piece);
    }
  }
  return 0;
}

const std::string* CResultNode::Value(int i) const {
  if (i < 0 || i >= GetItemCount() || m_items[i].kind != 0) return nullptr;
  return &m_values[m_items[i].index];
}

const CResultNode* CResultNode::Child(int i) const {
  if (i < 0 || i >= GetItemCount() || m_items[i].kind != 1) return nullptr;
  return &m_children[m_items[i].index];
}

std::string CResultNode::GetCell(int i) const {
  const std::string* s = Value(i);
  return s ? *s : std::string();
}

// Returns a deep copy, so changes to it do not reach this tree; SetSubCell edits in place.
CResultNode CResultNode::GetChild(int i) const {
  const CResultNode* c = Child(i);
  return c ? *c : CResultNode();
}

const std::string& CResultNode::GetSubCell(int i, int j) const {
  const CResultNode* c = Child(i);
  const std::string* s = c ? c->Value(j) : nullptr;
  // The shared empty text outlives the call, which lets a miss return a reference too.
  return s ? *s : kEmpty;
}

void CResultNode::SetCell(int i, const std::string& text) {
  if (Value(i)) m_values[m_items[i].index] = text;
}

void CResultNode::SetSubCell(int i, int j, const std::string& text) {
  if (Child(i)) m_children[m_items[i].index].SetCell(j, text);
}

double CResultNode::GetCellDouble(int i) const { return ToDouble(Value(i)); }

double CResultNode::GetSubCellDouble(int i, int j) const {
  const CResultNode* c = Child(i);
  return c ? ToDouble(c->Value(j)) : 0.0;
}

void CResultNode::AddValue(const std::string& text) {
  m_values.push_back(text);
  m_items.push_back({0, GetValueCount() - 1});
}

void CResultNode::AddChild(const CResultNode& node) {
  m_children.push_back(node);
  m_items.push_back({1, GetChildCount() - 1});
}

void CResultNode::Clear() {
  m_values.clear();
  m_children.clear();
  m_items.clear();
}
