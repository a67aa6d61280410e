/*
 * Tests TextGrid, a text table addressed by (column, row). Reads and writes outside the grid are
 * refused and change nothing. onChange fires only when a cell's text really changes, and clear
 * reports only the cells that held text. resize keeps the overlapping cells, clamps a negative
 * size to zero and fires onReshape each time. A caption keeps the Message behind a cell's text
 * until the cell is written over, cleared or dropped by a resize.
 */
#include "link/text_grid.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace bms::link {
namespace {

using Cells = std::vector<std::pair<int, int>>;

TEST(TextGrid, SetAndGetInsideTheGrid) {
  TextGrid g(3, 2);
  EXPECT_EQ(g.columns(), 3);
  EXPECT_EQ(g.rows(), 2);
  // setCell returns true only for a cell inside the grid.
  EXPECT_TRUE(g.setCell(2, 1, "last"));
  EXPECT_TRUE(g.setCell(0, 1, "row one"));
  EXPECT_EQ(g.cell(2, 1), "last");
  EXPECT_EQ(g.cell(0, 1), "row one");
  EXPECT_EQ(g.cell(1, 0), "");
  EXPECT_EQ(g.cell(1, 1), "") << "(column, row) must not be read as (row, column)";
}

TEST(TextGrid, AccessOutsideIsRefusedWithoutEffect) {
  TextGrid g(3, 2);
  Cells changes;
  g.onChange = [&](int c, int r) { changes.emplace_back(c, r); };
  // The points include each edge just past the last column and row, negative indices, and a huge
  // index pair.
  const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {3, 2}, {-5, -5}, {1 << 30, 1 << 30}};
  for (const auto& [c, r] : outside) {
    SCOPED_TRACE(::testing::Message() << "(" << c << ", " << r << ")");
    EXPECT_FALSE(g.contains(c, r));
    EXPECT_FALSE(g.setCell(c, r, "x"));
    EXPECT_EQ(g.cell(c, r), "");
  }
  EXPECT_TRUE(changes.empty());
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(g.cell(c, r), "");

  // A default-constructed grid has no cells, so even (0, 0) lies outside it.
  TextGrid empty;
  EXPECT_FALSE(empty.setCell(0, 0, "x"));
  EXPECT_EQ(empty.cell(0, 0), "");
}

TEST(TextGrid, OnChangeNamesTheCellAndSkipsUnchangedTexts) {
  TextGrid g(4, 4);
  Cells changes;
  g.onChange = [&](int c, int r) { changes.emplace_back(c, r); };
  g.setCell(3, 1, "a");
  g.setCell(3, 1, "a");
  g.setCell(0, 2, "b");
  g.setCell(0, 2, "");
  // Writing "a" a second time is not reported. Writing "" over "b" is reported because the text
  // changed.
  EXPECT_EQ(changes, (Cells{{3, 1}, {0, 2}, {0, 2}}));
}

TEST(TextGrid, ResizeKeepsTheOverlapAndEmptiesNewCells) {
  TextGrid g(3, 3);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) g.setCell(c, r, std::to_string(c) + "," + std::to_string(r));
  int reshapes = 0;
  g.onReshape = [&] { ++reshapes; };

  g.resize(4, 2);
  EXPECT_EQ(reshapes, 1);
  EXPECT_EQ(g.columns(), 4);
  EXPECT_EQ(g.rows(), 2);
  EXPECT_EQ(g.cell(2, 1), "2,1");
  EXPECT_EQ(g.cell(0, 0), "0,0");
  EXPECT_EQ(g.cell(3, 0), "");
  EXPECT_EQ(g.cell(2, 2), "") << "dropped row";

  g.resize(2, 4);
  EXPECT_EQ(g.cell(1, 1), "1,1");
  EXPECT_EQ(g.cell(2, 1), "") << "dropped column";
  EXPECT_EQ(g.cell(0, 3), "");

  // A negative column count becomes 0, so no cell can be written. onReshape counts all three
  // resizes.
  g.resize(-3, 5);
  EXPECT_EQ(g.columns(), 0);
  EXPECT_EQ(g.rows(), 5);
  EXPECT_FALSE(g.setCell(0, 0, "x"));
  EXPECT_EQ(reshapes, 3);
}

TEST(TextGrid, ClearEmptiesEveryCellAndKeepsTheSize) {
  TextGrid g(2, 2);
  g.setCell(0, 0, "a");
  g.setCell(1, 1, "b");
  Cells changes;
  g.onChange = [&](int c, int r) { changes.emplace_back(c, r); };
  g.clear();
  // Only the two cells that held text are reported; the two empty cells are not.
  EXPECT_EQ(changes, (Cells{{0, 0}, {1, 1}}));
  EXPECT_EQ(g.columns(), 2);
  EXPECT_EQ(g.rows(), 2);
  EXPECT_EQ(g.cell(0, 0), "");
  EXPECT_EQ(g.cell(1, 1), "");
}

TEST(TextGrid, ACaptionKeepsItsMessageWhereItsTextIs) {
  TextGrid g(3, 3);
  // The Message argument replaces %1, so the cell shows "CELL [7]   TEMP." while the caption keeps
  // the source with %1.
  g.setCaption(1, 2, Message(BMS_TR("CELL [%1]   TEMP."), 7));
  g.setCaption(2, 0, Message(BMS_TR("CELL [%1]"), 1));
  EXPECT_EQ(g.cell(1, 2), "CELL [7]   TEMP.");
  ASSERT_NE(g.caption(1, 2), nullptr);
  EXPECT_EQ(g.caption(1, 2)->source(), "CELL [%1]   TEMP.");
  EXPECT_EQ(g.caption(0, 0), nullptr) << "a plain cell";
  EXPECT_EQ(g.caption(5, 5), nullptr) << "outside";
  EXPECT_FALSE(g.setCaption(3, 0, BMS_TR("x")));

  g.resize(2, 4); // the caption moves with its cell; the one of a dropped column goes
  ASSERT_NE(g.caption(1, 2), nullptr);
  EXPECT_EQ(g.caption(1, 2)->text(), "CELL [7]   TEMP.");
  g.resize(3, 4);
  // Column 2 was dropped when the width shrank to 2, so widening again brings back an empty cell
  // with no caption.
  EXPECT_EQ(g.caption(2, 0), nullptr);

  g.setCell(1, 2, "3298"); // a value written over it
  EXPECT_EQ(g.caption(1, 2), nullptr);
  g.setCaption(0, 1, BMS_TR("x"));
  g.clear();
  EXPECT_EQ(g.caption(0, 1), nullptr);
}

} // namespace
} // namespace bms::link
