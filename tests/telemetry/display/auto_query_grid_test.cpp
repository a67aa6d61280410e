/*
 * Tests for AutoQueryGrid. It starts with a one-column titles grid and a 15-column, 29-row value
 * grid, and each accepted record fills the next column from top to bottom. Records that arrive
 * while the automatic query is off are ignored. The grid widens by 15 columns when a record lands
 * past its last column. The record counter and the scroll-to-end callback carry on across a stop
 * and a restart.
 */
#include <gtest/gtest.h>

#include "telemetry/auto_query_grid.h"
#include "recordlog/logging_fixture.h"

namespace bms::telemetry {
namespace {

TEST(AutoQueryGrid, TitlesAndStartingSize) {
  AutoQueryGrid grid;
  EXPECT_EQ(grid.titles().columns(), 1);
  EXPECT_EQ(grid.titles().rows(), 29);
  EXPECT_EQ(grid.grid().columns(), 15);
  EXPECT_EQ(grid.grid().rows(), 29);
  struct Case {
    int row;
    const char* title;
  };
  // The 29 rows are 1 sequence, 2 voltages, 16 cells (rows 3 to 18), current (19), 8 temperatures
  // (20 to 27) and SOC (28). The padding inside the titles is part of the expected text.
  for (const Case c : {Case{0, "SEQUENCE NUMBER"}, Case{1, "PACK      VOLT"}, Case{2, "BATT      VOLT"},
                       Case{3, "CELL [1]   VOLT"}, Case{11, "CELL [9]   VOLT"}, Case{12, "CELL [10]  VOLT"},
                       Case{18, "CELL [16]  VOLT"}, Case{19, "CURRENT"}, Case{20, "CELL [1]   TEMP."},
                       Case{27, "CELL [8]   TEMP."}, Case{28, "SOC"}})
    EXPECT_EQ(grid.titles().cell(0, c.row), c.title) << "row " << c.row;
  // The value grid starts with an empty first column.
  for (int row = 0; row < 29; ++row) EXPECT_EQ(grid.grid().cell(0, row), "");
}

TEST(AutoQueryGrid, ColumnOfARecordWithRetentionInTheLastRow) {
  AutoQueryGrid grid;
  auto record = test::extremeRecord(); // SOC 80, retention 4294967295 in the record itself
  record.cellMv[0] = 3100;
  record.temperatures[0] = -5;
  // The second argument, 98, is what row 28 shows. It is neither the record's SOC of 80 nor its
  // own retention.
  ASSERT_TRUE(grid.add(record, 98, true));
  struct Case {
    int row;
    const char* text;
  };
  // Row 0 is the record counter after this first add. Row 3 is the cell overwritten with 3100, row
  // 20 the temperature set to -5, and row 28 the 98 passed to add.
  for (const Case c : {Case{0, "1"}, Case{1, "-7"}, Case{2, "51800"}, Case{3, "3100"}, Case{4, "3250"},
                       Case{18, "65535"}, Case{19, "-1500"}, Case{20, "-5"}, Case{26, "25"}, Case{27, "-40"},
                       Case{28, "98"}})
    EXPECT_EQ(grid.grid().cell(0, c.row), c.text) << "row " << c.row;
}

TEST(AutoQueryGrid, NothingWhileTheAutomaticQueryIsOff) {
  AutoQueryGrid grid;
  int scrolled = 0;
  grid.onScrollToRightEnd = [&] { ++scrolled; };
  // With the third argument false, add returns false, does not count, writes nothing and does not
  // call the scroll callback.
  EXPECT_FALSE(grid.add(test::exampleRecord(), 98, false));
  EXPECT_EQ(grid.recordCounter(), 0u);
  EXPECT_EQ(grid.grid().cell(0, 0), "");
  EXPECT_EQ(scrolled, 0);
  EXPECT_FALSE(grid.scrolledToRightEnd());
}

TEST(AutoQueryGrid, GrowsByFifteenColumnsAtRecordSixteen) {
  AutoQueryGrid grid;
  struct Step {
    std::uint32_t record;
    int columns;
  };
  // Column count after each record: 15 up to record 15, 30 from 16, 45 from 31.
  for (const Step s : {Step{1, 15}, Step{15, 15}, Step{16, 30}, Step{30, 30}, Step{31, 45}}) {
    while (grid.recordCounter() < s.record) grid.add(test::exampleRecord(), grid.recordCounter() + 1, true);
    EXPECT_EQ(grid.grid().columns(), s.columns) << "after record " << s.record;
  }
  // Records 16..30 sit in columns 15..29, each with its own number and retention.
  for (int column = 15; column < 30; ++column) {
    // Column c holds record c + 1: column 15 shows "16".
    EXPECT_EQ(grid.grid().cell(column, 0), std::to_string(column + 1));
    EXPECT_EQ(grid.grid().cell(column, 28), std::to_string(column + 1));
  }
  EXPECT_EQ(grid.grid().cell(30, 0), "31");
  // Only 31 records were added, so column 31 of the 45 is still empty.
  EXPECT_EQ(grid.grid().cell(31, 0), "");
}

TEST(AutoQueryGrid, CounterKeepsCountingAcrossStopAndStartAndScrollsToTheEnd) {
  AutoQueryGrid grid;
  int scrolled = 0;
  grid.onScrollToRightEnd = [&] { ++scrolled; };
  // Each of these three accepted adds calls onScrollToRightEnd once.
  for (int i = 0; i < 3; ++i) grid.add(test::exampleRecord(), 98, true);
  grid.setScrolledToRightEnd(false); // the user scrolled back
  for (int i = 0; i < 2; ++i) grid.add(test::exampleRecord(), 98, false); // automatic query stopped
  EXPECT_FALSE(grid.scrolledToRightEnd());
  grid.add(test::exampleRecord(), 98, true);
  // The two adds made while the query was off neither counted nor scrolled: 3 + 1 = 4.
  EXPECT_EQ(grid.recordCounter(), 4u);
  EXPECT_EQ(grid.grid().cell(3, 0), "4");
  EXPECT_EQ(grid.grid().cell(0, 0), "1"); // nothing was cleared
  EXPECT_TRUE(grid.scrolledToRightEnd());
  // Every accepted add fires the callback, including the one after the user scrolled back, which
  // also sets scrolledToRightEnd again: 3 + 1 = 4 calls.
  EXPECT_EQ(scrolled, 4);
}

} // namespace
} // namespace bms::telemetry
