// Result table and nested list: text form both ways, splitting at character boundaries,
// getters, and reads out of range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResultTable.h"

namespace {

// "∧" "｜" "ˇ" as GBK bytes, so that the cases read like the text form.
const std::string L0 = "\xA1\xC4", L1 = "\xA3\xFC", L2 = "\xA1\xA6";

std::string Hex(const std::string& s) {
  std::string out;
  char b[4];
  // The bytes must be unsigned: a signed 0xA1 would be widened to a negative int and print as
  // FFFFFFA1, too long for b, which holds two digits, a blank and the end mark.
  for (unsigned char c : s) {
    snprintf(b, sizeof b, "%02X ", c);
    out += b;
  }
  return out;
}

TEST(ResultTable, ExampleBothWays) {
  CResultTable t;
  t.AddColumn("A");
  t.AddColumn("B");
  t.AddCell(0, "A", "1");
  t.AddCell(0, "B", "2");
  t.AddCell(1, "A", "3");
  t.AddCell(1, "B", "4");
  std::string text = t.ToText();
  // Each column name is followed by A3 FC and the header is closed by A1 C4. Each cell is followed
  // by A1 A6 and each row by A3 FC, and a last A1 C4 closes the rows.
  EXPECT_EQ(Hex(text), "41 A3 FC 42 A3 FC A1 C4 31 A1 A6 32 A1 A6 A3 FC 33 A1 A6 34 A1 A6 A3 FC A1 C4 ");
  // ToText also stores what it built, so GetText must be read after it to see the new text.
  EXPECT_EQ(t.GetText(), text);

  CResultTable back;
  back.Parse(text);
  EXPECT_EQ(back.GetColumns(), (std::vector<std::string>{"A", "B"}));
  ASSERT_EQ(back.GetRowCount(), 2);
  EXPECT_EQ(back.GetString(0, "A"), "1");
  EXPECT_EQ(back.GetString(0, "B"), "2");
  EXPECT_EQ(back.GetString(1, "A"), "3");
  EXPECT_EQ(back.GetString(1, "B"), "4");
  EXPECT_EQ(back.GetText(), text);
}

struct ParseCase {
  const char* name;
  std::string text;
  // 0 columns means that the text was rejected, as Parse returns 0 either way.
  int columns;
  int rows;
};

// The text is split at "∧", where a separator at the very end adds no piece, and exactly two
// pieces are accepted. "A1｜∧" is one piece and is rejected, "A1｜∧∧" is a header and an empty row
// part, and "x" after the closing separator makes a third piece.
TEST(ResultTable, ParseShapes) {
  const ParseCase cases[] = {
      {"empty", "", 0, 0},
      {"one piece", "A" + L1, 0, 0},
      {"three pieces", "A" + L1 + L0 + "1" + L2 + L1 + L0 + "x", 0, 0},
      {"four pieces", "A" + L1 + L0 + "1" + L2 + L1 + L0 + "x" + L0 + "y", 0, 0},
      {"header and closing, no rows", "A1" + L1 + L0 + L0, 1, 0},
      {"no closing, no rows", "A1" + L1 + L0, 0, 0},
      {"no closing, one row", "A1" + L1 + L0 + "x" + L2 + L1, 1, 1},
      // B0 A3 FC 41: the pair A3 FC straddles two characters (B0 A3, FC 41) and is no separator.
      {"straddling pair", "A" + L1 + L0 + "\xB0\xA3\xFC\x41" + L2 + L1 + L0, 1, 1},
  };
  for (const ParseCase& c : cases) {
    // Parse appends to what a table holds, so every case needs its own.
    CResultTable t;
    EXPECT_EQ(t.Parse(c.text), 0) << c.name;
    EXPECT_EQ(static_cast<int>(t.GetColumns().size()), c.columns) << c.name;
    EXPECT_EQ(t.GetRowCount(), c.rows) << c.name;
  }
}

TEST(ResultTable, RowsShorterLongerAndDuplicateColumns) {
  CResultTable t;
  // Three columns meet three rows: the first has an empty middle cell, the second has a fourth
  // value, 7, which no column takes, and the third stops after 8, so that b and c are filled with
  // empty text.
  t.Parse("a" + L1 + "b" + L1 + "c" + L1 + L0 + "1" + L2 + L2 + "3" + L2 + L1 + "4" + L2 + "5" + L2 + "6" + L2 + "7" +
          L2 + L1 + "8" + L1 + L0);
  ASSERT_EQ(t.GetRowCount(), 3);
  EXPECT_EQ(t.GetRow(0), (CResultTable::Row{{"a", "1"}, {"b", ""}, {"c", "3"}}));
  EXPECT_EQ(t.GetRow(1), (CResultTable::Row{{"a", "4"}, {"b", "5"}, {"c", "6"}}));
  EXPECT_EQ(t.GetRow(2), (CResultTable::Row{{"a", "8"}, {"b", ""}, {"c", ""}}));

  CResultTable d;
  // Cells are kept by column name, so the second A finds its name taken and the value 2 is lost.
  // ToText looks up each column by name and writes 1 twice, so this text doesn't survive the round
  // trip.
  d.Parse("A" + L1 + "A" + L1 + L0 + "1" + L2 + "2" + L2 + L1 + L0);
  ASSERT_EQ(d.GetRowCount(), 1);
  EXPECT_EQ(d.GetString(0, "A"), "1");
  EXPECT_EQ(d.ToText(), "A" + L1 + "A" + L1 + L0 + "1" + L2 + "1" + L2 + L1 + L0);
}

TEST(ResultTable, UnescapedSeparatorSplitsRow) {
  CResultTable t;
  t.AddColumn("A");
  // ToText writes the value as it is, giving "x｜yˇ｜" for the row part, which Parse reads as the
  // two rows x and y.
  t.AddCell(0, "A", "x" + L1 + "y");
  CResultTable back;
  back.Parse(t.ToText());
  ASSERT_EQ(back.GetRowCount(), 2);
  EXPECT_EQ(back.GetString(0, "A"), "x");
  EXPECT_EQ(back.GetString(1, "A"), "y");
}

TEST(ResultTable, NoRowsBuildsEmptyTextAndParseAppends) {
  CResultTable t;
  t.AddColumn("A");
  // Columns alone give no text at all, so they can't be passed on through the text form.
  EXPECT_EQ(t.ToText(), "");
  EXPECT_EQ(t.GetText(), "");

  std::string one = "A" + L1 + L0 + "1" + L2 + L1 + L0;
  t.Parse(one);
  t.Parse("A" + L1 + L0 + "2" + L2 + L1 + L0);
  ASSERT_EQ(t.GetRowCount(), 2);
  EXPECT_EQ(t.GetString(0, "A"), "1");
  EXPECT_EQ(t.GetString(1, "A"), "2");
  // A malformed text leaves a filled table as it was, text included.
  std::string before = t.GetText();
  // The junk is one piece and is turned away before rows, columns or stored text are touched.
  t.Parse("junk");
  EXPECT_EQ(t.GetRowCount(), 2);
  EXPECT_EQ(t.GetText(), before);
  t.Clear();
  EXPECT_EQ(t.GetRowCount(), 0);
  EXPECT_TRUE(t.GetColumns().empty());
  EXPECT_EQ(t.GetText(), "");
}

// AddCell opens a new row only when the index equals the row count. On the empty table 0 does so,
// while 5 and -1 are dropped without a sign, so rows must be filled in order.
TEST(ResultTable, AddCellKeepsFirstValueAndIgnoresRowsBeyond) {
  CResultTable t;
  t.AddCell(0, "c", "v");
  t.AddCell(0, "c", "w");
  t.AddCell(0, "d", "x");
  t.AddCell(5, "c", "far");
  t.AddCell(-1, "c", "neg");
  ASSERT_EQ(t.GetRowCount(), 1);
  EXPECT_EQ(t.GetString(0, "c"), "v");
  EXPECT_EQ(t.GetString(0, "d"), "x");
}

TEST(ResultTable, NumberGetters) {
  CResultTable t;
  const char* cells[][2] = {{"a", "12.5"}, {"b", " 7"}, {"c", "x"}, {"d", "1.5e2"}, {"e", ""}, {"f", "-3"}};
  // Whole numbers are read up to the first character that doesn't fit, so "12.5" gives 12, and a
  // leading blank is skipped. Text without a number, empty text and a missing column all give 0,
  // which a caller can't tell from a real 0.
  for (auto& c : cells) t.AddCell(0, c[0], c[1]);
  EXPECT_EQ(t.GetInt(0, "a"), 12);
  EXPECT_EQ(t.GetUInt(0, "a"), 12u);
  EXPECT_EQ(t.GetInt(0, "b"), 7);
  EXPECT_EQ(t.GetInt(0, "c"), 0);
  EXPECT_DOUBLE_EQ(t.GetDouble(0, "d"), 150.0);
  EXPECT_DOUBLE_EQ(t.GetDouble(0, "a"), 12.5);
  EXPECT_EQ(t.GetInt(0, "e"), 0);
  EXPECT_DOUBLE_EQ(t.GetDouble(0, "e"), 0.0);
  EXPECT_EQ(t.GetInt(0, "f"), -3);
  EXPECT_EQ(t.GetString(0, "missing"), "");
  EXPECT_EQ(t.GetInt(0, "missing"), 0);
}

TEST(ResultTable, ReadsOutOfRange) {
  CResultTable t;
  t.AddCell(0, "a", "1");
  // Row 1 is the first one past the end, as the table holds only row 0.
  for (int row : {-1, 1, 1000}) {
    EXPECT_TRUE(t.GetRow(row).empty()) << row;
    EXPECT_EQ(t.GetString(row, "a"), "") << row;
    EXPECT_EQ(t.GetInt(row, "a"), 0) << row;
    EXPECT_EQ(t.GetUInt(row, "a"), 0u) << row;
    EXPECT_DOUBLE_EQ(t.GetDouble(row, "a"), 0.0) << row;
  }
}

TEST(ResultTable, CopiesCopyEveryPart) {
  CResultTable t;
  t.Parse("A" + L1 + L0 + "1" + L2 + L1 + L0);
  CResultTable c = t;
  // Emptying the source after the copy shows that the two share no rows, columns or text.
  t.Clear();
  EXPECT_EQ(c.GetRowCount(), 1);
  EXPECT_EQ(c.GetColumns().size(), 1u);
  EXPECT_FALSE(c.GetText().empty());
}

// Items as text: v:x for a value, (...) for a child.
std::string Shape(const CResultNode& n) {
  std::string out;
  for (int i = 0; i < n.GetItemCount(); ++i) {
    // Even an empty value adds "v:", so a non-empty text is a sure sign of an earlier item.
    if (!out.empty()) out += ",";
    // Both getters take the position among all items, not the position among values or children
    // alone.
    if (n.GetItems()[i].kind == 0)
      out += "v:" + n.GetCell(i);
    else
      out += "(" + Shape(n.GetChild(i)) + ")";
  }
  return out;
}

// A piece becomes a child only if it holds the separator of the next level. In the example "∧"
// gives "a｜bˇc" and "d"; the first holds "｜" and splits into a and "bˇc", which in turn splits at
// "ˇ". A lone "ˇ" at level 0 skips a level and stays a value.
TEST(ResultNode, ParseShapes) {
  const struct {
    const char* name;
    std::string text;
    std::string shape;
  } cases[] = {
      {"example", "a" + L1 + "b" + L2 + "c" + L0 + "d", "(v:a,(v:b,v:c)),v:d"},
      {"blanks only", "  \t ", ""},
      {"empty", "", ""},
      {"level-0 item holding only the level-2 separator", L2, "v:" + L2},
      {"values and children in order", "x" + L0 + "y" + L1 + "z" + L0 + "w", "v:x,(v:y,v:z),v:w"},
      {"trailing separator adds no piece", "x" + L0 + "y" + L0, "v:x,v:y"},
      {"empty pieces between separators", L0 + L0 + "z", "v:,v:,v:z"},
      {"straddling pair is no separator", "\xB0\xA3\xFC\x41", "v:\xB0\xA3\xFC\x41"},
  };
  for (const auto& c : cases) EXPECT_EQ(Shape(CResultNode(c.text, 0)), c.shape) << c.name;
}

TEST(ResultNode, CountsLevelsAndSubCells) {
  CResultNode n("a" + L1 + "b" + L2 + "c" + L0 + "d", 0);
  EXPECT_EQ(n.GetItemCount(), 2);
  EXPECT_EQ(n.GetValueCount(), 1);
  EXPECT_EQ(n.GetChildCount(), 1);
  EXPECT_EQ(n.GetLevel(), 0);
  EXPECT_EQ(n.GetChild(0).GetLevel(), 0);
  // The first index picks the item and the second the place inside that child, so 0, 0 is a.
  // SetSubCell changes the child held by n, as the read after it shows.
  EXPECT_EQ(n.GetSubCell(0, 0), "a");
  n.SetSubCell(0, 0, "2.5");
  EXPECT_DOUBLE_EQ(n.GetSubCellDouble(0, 0), 2.5);
  EXPECT_EQ(n.GetChild(0).GetChild(1).GetCell(1), "c");

  CResultNode at1("p" + L2 + "q", 1);
  EXPECT_EQ(at1.GetLevel(), 1);
  EXPECT_EQ(Shape(at1), "(v:p,v:q)");  // split at the level-1 separator, the piece holds level 2's
  CResultNode at2("p" + L2 + "q", 2);
  EXPECT_EQ(Shape(at2), "v:p,v:q");
  // There is no separator for level 3, so the whole text stays one value, "∧" included.
  CResultNode at3("p" + L0 + "q", 3);
  EXPECT_EQ(Shape(at3), "v:p" + L0 + "q");
}

TEST(ResultNode, BuildCopyAndClear) {
  CResultNode inner;
  inner.AddValue("1");
  inner.AddValue("x");
  CResultNode n;
  n.AddValue("3.25");
  n.AddChild(inner);
  // The child was copied on adding, so clearing inner leaves the one in n filled.
  inner.Clear();
  n.m_strText = "t";
  CResultNode copy = n;
  EXPECT_EQ(Shape(copy), "v:3.25,(v:1,v:x)");
  EXPECT_EQ(copy.m_strText, "t");
  EXPECT_DOUBLE_EQ(copy.GetCellDouble(0), 3.25);
  EXPECT_DOUBLE_EQ(copy.GetSubCellDouble(1, 1), 0.0);
  n.Clear();
  EXPECT_EQ(n.GetItemCount(), 0);
  EXPECT_EQ(copy.GetItemCount(), 2);
}

TEST(ResultNode, ReadsOutOfRangeAndOfTheWrongKind) {
  CResultNode n("a" + L1 + "b" + L0 + "d", 0);  // item 0 child, item 1 value
  for (int i : {-1, 2, 99}) {
    EXPECT_EQ(n.GetCell(i), "") << i;
    // A bad index gives an empty node, so chained reads such as GetSubCell end in empty text or 0.
    EXPECT_EQ(n.GetChild(i).GetItemCount(), 0) << i;
    EXPECT_EQ(n.GetSubCell(i, 0), "") << i;
    EXPECT_DOUBLE_EQ(n.GetCellDouble(i), 0.0) << i;
    EXPECT_DOUBLE_EQ(n.GetSubCellDouble(i, 0), 0.0) << i;
  }
  EXPECT_EQ(n.GetCell(0), "");                 // a child read as a value
  EXPECT_EQ(n.GetChild(1).GetItemCount(), 0);  // a value read as a child
  EXPECT_EQ(n.GetSubCell(1, 0), "");
  EXPECT_EQ(n.GetSubCell(0, 5), "");
  // Writes to a value item, past the end of a child or to a negative index are dropped; they
  // create nothing, as the unchanged shape shows.
  n.SetSubCell(1, 0, "x");
  n.SetSubCell(0, 5, "x");
  n.SetSubCell(-1, 0, "x");
  EXPECT_EQ(Shape(n), "(v:a,v:b),v:d");
}

}  // namespace

namespace {
// A cache text cut at every length, inside a GBK pair too, reads as far as it goes.
TEST(ResultTable, CutTextsReadAsFarAsTheyGo) {
  const std::string full = "A" + L1 + "B" + L1 + L0 + "1" + L2 + "2" + L2 + L1 + "3" + L2 + "4" + L2 + L1 + L0;
  for (size_t n = 0; n <= full.size(); ++n) {
    std::string cut = full.substr(0, n);
    CResultTable t;
    t.Parse(cut);
    // The text has two rows; a cut can leave a lone lead byte after the last row separator, which
    // counts as a third.
    EXPECT_LE(t.GetRowCount(), 3) << n;
    // Rows appear only once the header is complete, so even a row cut short has both columns.
    for (int r = 0; r < t.GetRowCount(); ++r) EXPECT_EQ(t.GetRow(r).size(), 2u) << n;
    CResultNode node(cut, 0);
    EXPECT_LE(node.GetItemCount(), 3) << n;
  }
  // The closing "∧" cut inside its pair: its lone lead byte is a last row of its own.
  CResultTable t;
  t.Parse(full.substr(0, full.size() - 1));
  ASSERT_EQ(t.GetRowCount(), 3);
  EXPECT_EQ(t.GetString(1, "B"), "4");
  EXPECT_EQ(t.GetString(2, "A"), "\xA1");
  EXPECT_EQ(t.GetString(2, "B"), "");
}
}  // namespace
