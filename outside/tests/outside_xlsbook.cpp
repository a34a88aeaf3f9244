// The workbook model's cell access: cells reached in any order are the cells of a plain map,
// and a copied sheet reaches its own cells.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "xls_book.h"

TEST(XlsBook, CellsReachedInAnyOrderAreThoseOfAPlainMap) {
  xls::Sheet sheet;
  std::map<std::pair<int, int>, int> want;
  std::mt19937 rng(7);
  int n = 0;
  auto touch = [&](int r, int c) {
    xls::Cell& cell = sheet.at(r, c);
    cell.number += 1;
    ++want[{r, c}];
    ++n;
  };
  for (int r = 1; r <= 30; ++r)  // in order, row by row
    for (int c = 1; c <= 12; ++c) touch(r, c);
  for (int k = 0; k < 2000; ++k) touch(1 + (int)(rng() % 40), 1 + (int)(rng() % 15));  // anywhere
  for (int r = 30; r >= 1; --r) touch(r, 12), touch(r, 1);  // backwards
  for (int c = 1; c <= 20; ++c) touch(5, c);  // along a row with gaps filled in
  ASSERT_EQ(sheet.cells.size(), want.size());
  for (const auto& [key, count] : want) {
    auto it = sheet.cells.find(key);
    ASSERT_NE(it, sheet.cells.end());
    EXPECT_EQ(it->second.number, count) << key.first << "," << key.second;
  }
  EXPECT_GT(n, 0);
}

TEST(XlsBook, ACopiedSheetReachesItsOwnCells) {
  xls::Sheet a;
  a.at(2, 3).text = "a";
  xls::Sheet b = a;
  b.at(2, 3).text = "b";
  b.at(2, 4).text = "c";
  EXPECT_EQ(a.at(2, 3).text, "a");
  EXPECT_EQ(a.cells.size(), 1u);
  EXPECT_EQ(b.cells.size(), 2u);
  a = b;
  a.at(2, 4).text = "d";
  EXPECT_EQ(b.at(2, 4).text, "c");
  EXPECT_EQ(a.at(2, 4).text, "d");
}
