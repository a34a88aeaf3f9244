// Table-valued and nested server results and their GBK text form. Plain values, no locking:
// an instance is used by one thread at a time (sharing managers guard it with their own lock).
// Reads out of range or of the wrong item kind give the empty text, 0 or an empty node.
#pragma once
#include <map>
#include <string>
#include <vector>

// The level separators "∧" "｜" "ˇ" "¨" (one GBK character each).
extern const char* const RESULT_SEP_LEVEL0;
extern const char* const RESULT_SEP_LEVEL1;
extern const char* const RESULT_SEP_LEVEL2;
extern const char* const RESULT_SEP_LEVEL3;

class CResultTable {
 public:
  typedef std::map<std::string, std::string> Row;

  // Fills the table from its text form; always 0 (a malformed text leaves the table as it was).
  int Parse(const std::string& text);
  // Builds the text form, stores it as the table's text and returns it ("" without rows).
  std::string ToText();
  int GetRowCount() const { return static_cast<int>(m_rows.size()); }
  // The row's map; an empty map for a row out of range.
  const Row& GetRow(int row) const;
  std::string GetString(int row, const std::string& column) const;
  double GetDouble(int row, const std::string& column) const;
  unsigned int GetUInt(int row, const std::string& column) const;
  int GetInt(int row, const std::string& column) const;
  void AddColumn(const std::string& name) { m_columns.push_back(name); }
  // row == row count appends a row; a row that has the column keeps its old value; a row beyond
  // the count adds nothing.
  void AddCell(int row, const std::string& column, const std::string& value);
  void Clear();

  const std::vector<std::string>& GetColumns() const { return m_columns; }
  const std::string& GetText() const { return m_text; }

 private:
  const std::string* Cell(int row, const std::string& column) const;

  std::vector<std::string> m_columns;
  std::vector<Row> m_rows;
  std::string m_text;
};

class CResultNode {
 public:
  struct Item {
    int kind;  // 0 value, 1 child
    int index;
  };

  CResultNode() = default;
  CResultNode(const std::string& text, int level);

  // Appends the items of the text parsed from the level; always 0.
  int Parse(const std::string& text, int level);
  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  int GetValueCount() const { return static_cast<int>(m_values.size()); }
  int GetChildCount() const { return static_cast<int>(m_children.size()); }
  // The value of item i; "" when i is out of range or names a child (server rows may be short).
  std::string GetCell(int i) const;
  CResultNode GetChild(int i) const;
  // The value of item j of child i; "" under the same rule.
  const std::string& GetSubCell(int i, int j) const;
  // Replace the value of item i (of child i's item j); nothing when the item is not a value.
  void SetCell(int i, const std::string& text);
  void SetSubCell(int i, int j, const std::string& text);
  double GetCellDouble(int i) const;
  double GetSubCellDouble(int i, int j) const;
  void AddValue(const std::string& text);
  void AddChild(const CResultNode& node);
  void Clear();

  int GetLevel() const { return m_nLevel; }
  const std::vector<Item>& GetItems() const { return m_items; }
  std::string m_strText;

 private:
  const std::string* Value(int i) const;
  const CResultNode* Child(int i) const;

  std::vector<std::string> m_values;
  std::vector<CResultNode> m_children;
  int m_nLevel = 0;
  std::vector<Item> m_items;
};
