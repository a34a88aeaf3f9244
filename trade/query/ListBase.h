// The list interface every query dialog carries as its second base: the list's name and column
// page id, the display format of each column (from the query definition or the field-format
// dictionary), the cell formatting and the request for the list's column settings. UI thread
// only.
#pragma once
#include <map>
#include <string>

#include "OrderText.h"

class CMenu;

class CListBase {
 public:
  // Format ids of FieldFormat::nFormatType; the names a query definition may give are in
  // FormatNameToId, ids 3, 6 to 10, 15 and 16 come only from the dictionary.
  enum FormatId {
    FMT_NUMBER = 0,     // unchanged
    FMT_CODE = 1,       // codes described by the code table named by entry "d"
    FMT_NUM_ZERO = 2,   // thousands separators, two decimals
    FMT_AMOUNT = 3,     // the same, exponent form from its value
    FMT_DATE = 4,       // YYYYMMDD as YYYY-MM-DD
    FMT_TIME = 5,       // HH:MM:SS
    FMT_VARIETY = 6,    // delivery variety name
    FMT_STOR = 7,       // warehouse name
    FMT_CITY = 8,       // delivery city name
    FMT_ETF = 9,        // unchanged
    FMT_PROD_CODES = 10,  // unchanged
    FMT_MONEY = 11,
    FMT_EMONEY = 12,
    FMT_PRICE = 13,     // the decimals of the row's instrument
    FMT_PERCENT = 14,
    FMT_VARIETY_ABBR = 15,
    FMT_BEFORE_DOT = 16,  // the text before the last "."
    FMT_OTHER = 17,     // unchanged
  };

  CListBase() = default;
  virtual ~CListBase() = default;

  // Slot 0: nothing.
  virtual void ListBaseReserved() {}
  virtual std::string GetListName() { return m_strListName; }
  virtual std::string GetQueryName() { return m_strListName; }
  // Entries of the list's context menu; none here.
  virtual void AddListMenuItems(CMenu* menu) { (void)menu; }
  // Places the dialog's controls for the client size (from the dialog's size handler).
  virtual void LayoutControls(int cx, int cy) = 0;
  // The value rewritten in place by its column's format; prodCode is the row's instrument
  // code (format 13) or "". A column missing from the map is left unchanged.
  virtual void FormatCell(std::string& value, const std::string& columnId, const std::string& prodCode);
  virtual bool HasPaging() { return true; }

  // The format id of a field key, a query's own entry before the field's; 0 when neither
  // lists it. Exact, case-sensitive keys; the tables are built on the first call, never changed.
  static int BuildCodeDictionary(const std::string& fieldKey, const std::string& queryName);
  // The id of a format name (without regard to case); 17 for any other name.
  static int FormatNameToId(const std::string& name);
  // A column format text "name[:item...]" as a query definition gives it: parts split at ":"
  // and trimmed, empty ones dropped; the first item without ";" is the code type.
  static FieldFormat ParseFormatText(const std::string& text);

  // Rebuilds the column map from the column file's AllColumnIDs: 0, or -1 (map empty) when it
  // names no column.
  int LoadColumnFormats();
  // A copy of the column's format; a new FieldFormat (id 0) for a column not in the map.
  FieldFormat GetColumnFormat(const std::string& columnId) const;
  // The key's value in section "Info" of the list's column file (at most 1999 characters);
  // "" when missing.
  std::string GetListIniValue(const std::string& key);
  // Asks the trade main window (blocking) to open this list's column page.
  void ShowColumnSetting();

  void SetListName(const std::string& name) { m_strListName = name; }
  void SetColumnSettingId(int id) { ColumnSettingId = id; }
  int GetColumnSettingId() const { return ColumnSettingId; }
  const std::map<std::string, FieldFormat>& GetColumnFormats() const { return m_mapColumnFormat; }

 protected:
  std::string m_strListName;
  int ColumnSettingId = 0;  // the list's page in the options window
  std::map<std::string, FieldFormat> m_mapColumnFormat;
};
