// The cell bars of a record: highest and lowest cell, spread, balance marks, missing cells.

#include <gtest/gtest.h>

#include <vector>

#include "telemetry/cell_bars.h"

namespace bms::telemetry {
namespace {

// Each list holds the 1-based numbers of the cells that have that flag; the defaulted == compares
// all four lists at once.
struct Marks {
  std::vector<int> highest, lowest, balancing, missing; // cell numbers 1..16
  bool operator==(const Marks&) const = default;
};

// Bar i belongs to cell i + 1.
Marks marks(const CellBars& b) {
  Marks m;
  for (std::size_t i = 0; i < kCells; ++i) {
    const int n = static_cast<int>(i) + 1;
    if (b.bars[i].highest) m.highest.push_back(n);
    if (b.bars[i].lowest) m.lowest.push_back(n);
    if (b.bars[i].balancing) m.balancing.push_back(n);
    if (b.bars[i].missing) m.missing.push_back(n);
  }
  return m;
}

// Sets every cell to rest, then overwrites the listed cells, numbered from 1, with their
// millivolts.
std::array<std::uint16_t, kCells> cellsWith(std::initializer_list<std::pair<int, std::uint16_t>> set,
                                            std::uint16_t rest = 3300) {
  std::array<std::uint16_t, kCells> cells;
  cells.fill(rest);
  for (const auto& [n, mv] : set) cells[static_cast<std::size_t>(n - 1)] = mv;
  return cells;
}

TEST(CellBars, MarksHighestLowestSpreadBalancingAndMissingCells) {
  struct Case {
    const char* name;
    std::array<std::uint16_t, kCells> cells;
    std::uint32_t balance;
    Marks expected;
    std::optional<int> spread;
    std::optional<int> highestCell, lowestCell;
  };
  // 0x80018005 sets bits 0, 2, 15, 16 and 31. Only bits 0, 2 and 15 fall on cells 1, 3 and 16. In
  // the missing case, bit 4 falls on cell 5, which is missing, so nothing is marked balancing.
  // When all cells are alike, the first cell is still named both highest and lowest.
  const Case cases[] = {
      {"one high, one low", cellsWith({{7, 3312}, {3, 3270}}), 0, {{7}, {3}, {}, {}}, 42, 7, 3},
      {"ties are all marked; the first is named", cellsWith({{2, 3350}, {9, 3350}, {4, 3200}}), 0,
       {{2, 9}, {4}, {}, {}}, 150, 2, 4},
      {"balance bit n-1 marks cell n; bits past 16 mark nothing", cellsWith({{1, 3310}}), 0x80018005u,
       {{1}, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, {1, 3, 16}, {}}, 10, 1, 2},
      // 65535 is not fitted: no tall bar, no highest, not in the spread, never balancing.
      {"missing cells", cellsWith({{5, kNoCell}, {12, kNoCell}, {1, 3290}}), 1u << 4,
       {{2, 3, 4, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16}, {1}, {}, {5, 12}}, 10, 2, 1},
      {"all alike: a spread of 0 and nothing marked", cellsWith({}), 0, {}, 0, 1, 1},
      {"no cell fitted", cellsWith({}, kNoCell), 0xFFFF,
       {{}, {}, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}}, std::nullopt, std::nullopt,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CellBars b = cellBars(c.cells, c.balance);
    EXPECT_EQ(marks(b), c.expected);
    EXPECT_EQ(b.spreadMv, c.spread);
    EXPECT_EQ(b.highestCell, c.highestCell);
    EXPECT_EQ(b.lowestCell, c.lowestCell);
    // Every bar keeps its raw millivolts, kNoCell included.
    for (std::size_t i = 0; i < kCells; ++i)
      EXPECT_EQ(b.bars[i].mv, c.cells[i]) << "cell " << i + 1;
  }
}

TEST(CellBars, SpreadTextNamesTheCellsAndWhatIsMissing) {
  // Spread 3312 − 3270 = 42, followed by the first highest and first lowest cell with their
  // values.
  EXPECT_EQ(spreadText(cellBars(cellsWith({{7, 3312}, {3, 3270}}), 0)).text(),
            "Spread 42 mV  (highest cell 7: 3312 mV, lowest cell 3: 3270 mV)");
  // Missing cells are listed after a semicolon, and the spread ignores them.
  EXPECT_EQ(spreadText(cellBars(cellsWith({{7, 3312}, {3, 3270}, {16, kNoCell}}), 0)).text(),
            "Spread 42 mV  (highest cell 7: 3312 mV, lowest cell 3: 3270 mV; missing cell 16)");
  // With only two cells missing and the rest alike, the spread is 0.
  EXPECT_EQ(spreadText(cellBars(cellsWith({{4, kNoCell}, {9, kNoCell}}), 0)).text().substr(0, 9), "Spread 0 ");
  const std::string none = spreadText(cellBars(cellsWith({}, kNoCell), 0)).text();
  // With no fitted cell the spread reads "-", followed by the list of missing cells.
  EXPECT_EQ(none.substr(0, 24), "Spread -; missing cells ");
}

// Record entries place cells 1..16 at indices 2..17 and the balance word at index 31.
TEST(CellBars, ModuleRecordEntriesReadAsUnsignedCellsAndTheBalanceWord) {
  std::array<std::int32_t, 37> entries{};
  for (std::size_t i = 0; i < kCells; ++i) entries[2 + i] = 3300;
  entries[2 + 5] = 65535;                         // cell 6 missing, zero-extended as the table keeps it
  entries[2 + 9] = 3400;                          // cell 10 highest
  // Bit 9 marks cell 10 as balancing. Bit 31 lies past the cells, so the negative entry marks
  // nothing extra.
  entries[31] = static_cast<std::int32_t>(0x80000200u); // bit 31 set: the word reads negative here
  const CellBars b = cellBars(std::span<const std::int32_t, 37>(entries));
  EXPECT_EQ(marks(b).missing, std::vector<int>{6});
  EXPECT_EQ(b.highestCell, 10);
  EXPECT_EQ(marks(b).balancing, std::vector<int>{10});
  // 3400 − 3300 = 100; the missing cell 6 is left out.
  EXPECT_EQ(b.spreadMv, 100);
}

TEST(CellBarsModel, TellsTheWindowOfEachRecord) {
  CellBarsModel model;
  int changes = 0;
  model.onChange = [&] { ++changes; };
  EXPECT_TRUE(model.empty());
  TelemetryRecord record;
  record.cellMv.fill(3300);
  record.cellMv[0] = 3000;
  // show computes the bars for the record and fires onChange once; cell 1 at 3000 is the lowest.
  model.show(record);
  EXPECT_FALSE(model.empty());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(model.bars().lowestCell, 1);
}

} // namespace
} // namespace bms::telemetry
