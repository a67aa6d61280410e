// The bus overview: one row per present slot from its stored record, sorting, the worst of each
// column, ages.

#include <gtest/gtest.h>

#include "record_bytes.h"
#include "telemetry/bus_overview.h"

namespace bms::telemetry {
namespace {

using test::RecordBytes;
namespace off = test::offset;

// One module's values as store writes them into a record. Every cell is 3300 except cell 1, so the
// spread is 3300 − lowCell: 3290 gives 10 and 3200 gives 100.
struct Module {
  int slot;
  std::uint16_t soc;
  std::int32_t pack;
  std::int32_t current;
  std::uint16_t lowCell; // cells at 3300 but cell 1
  std::int16_t hottest;  // temperature 8; the others at 20
  std::uint16_t state;
  std::uint32_t alarm = 0, protection = 0;
};

class BusOverviewTest : public ::testing::Test {
protected:
  // The table holds each slot's stored record. refresh builds the overview rows from it and from
  // runState.
  ModuleTable table;
  RunStateModel runState;
  link::LinkState link;
  BusOverview overview;

  // Only slots marked present get a row. A present slot with no stored record still gets one, with
  // "-" in its value columns.
  void present(std::initializer_list<int> slots) {
    for (int s : slots) table.presence[static_cast<std::size_t>(s)] = 1;
  }
  // Stores the module's record in its slot as an answer to a poll, at `ms`.
  void store(const Module& m, std::int64_t ms) {
    RecordBytes r;
    r.u16(off::kSoc, m.soc).u32(off::kPack, static_cast<std::uint32_t>(m.pack));
    r.u32(off::kCurrent, static_cast<std::uint32_t>(m.current)).u16(off::kState, m.state);
    r.u32(off::kAlarm, m.alarm).u32(off::kProtection, m.protection);
    for (std::size_t c = 0; c < 16; ++c) r.u16(off::kCell1 + 2 * c, c == 0 ? m.lowCell : 3300);
    for (std::size_t t = 0; t < 8; ++t) r.u16(off::kTemp1 + 2 * t, static_cast<std::uint16_t>(t == 7 ? m.hottest : 20));
    table.polledIndex = m.slot;
    link.parallelPoll = 1;
    // ASSERT_TRUE inside this void helper only leaves the helper; the test carries on afterwards.
    ASSERT_TRUE(table.store(r.serialFrame("SN", static_cast<std::uint8_t>(m.slot + 1)), link, runState, {}));
    overview.recordStored(m.slot, ms);
  }
  // Reads one column's text for every row, in the current display order.
  std::vector<std::string> column(OverviewColumn c) const {
    std::vector<std::string> out;
    for (std::size_t r = 0; r < overview.rows().size(); ++r) out.push_back(overview.text(r, c).text());
    return out;
  }
  // Collects the module names of the rows marked worst in column c, so a mark can be traced to its
  // module after sorting.
  std::vector<std::string> worstOf(OverviewColumn c) const {
    std::vector<std::string> out;
    for (std::size_t r = 0; r < overview.rows().size(); ++r)
      if (overview.worst(r, c)) out.push_back(overview.text(r, OverviewColumn::Module).text());
    return out;
  }
};

TEST_F(BusOverviewTest, RowsOfThePresentSlotsWithTheirValuesAndTheWorstMarked) {
  present({0, 2, 5, 9});
  store({0, 80, 52000, 10000, 3290, 31, 1}, 1000);
  store({2, 35, 51000, -25000, 3200, 28, 2}, 4000);
  store({5, 90, 53000, 0, 3300, 40, 0, 4, 0}, 9000);
  // Slot 9 present but never answered.
  overview.refresh(table, runState, 10'500);

  // The module name is slot + 1, zero padded to two digits. Before any sortBy, rows run in slot
  // order.
  EXPECT_EQ(column(OverviewColumn::Module), (std::vector<std::string>{"01", "03", "06", "10"}));
  EXPECT_EQ(column(OverviewColumn::Soc), (std::vector<std::string>{"80", "35", "90", "-"}));
  EXPECT_EQ(column(OverviewColumn::Spread), (std::vector<std::string>{"10", "100", "0", "-"}));
  // State 1 reads Charge, 2 Discharge and 0 Idle; slot 5's alarm word of 4 adds "Alarm".
  EXPECT_EQ(column(OverviewColumn::State), (std::vector<std::string>{"Charge", "Discharge", "Idle Alarm", "-"}));
  // Age is (10'500 − stored ms) cut to whole seconds: 9'500 ms gives "9 s" and 1'500 ms gives "1
  // s".
  EXPECT_EQ(column(OverviewColumn::Age), (std::vector<std::string>{"9 s", "6 s", "1 s", "-"}));

  // The Module column never marks a worst row, and the row without values is never marked in any
  // column.
  EXPECT_EQ(worstOf(OverviewColumn::Module), std::vector<std::string>{});
  EXPECT_EQ(worstOf(OverviewColumn::Soc), std::vector<std::string>{"03"});
  // The worst values here are the lowest SOC (35), the lowest pack voltage (51000) and the largest
  // spread (100).
  EXPECT_EQ(worstOf(OverviewColumn::PackVoltage), std::vector<std::string>{"03"});
  EXPECT_EQ(worstOf(OverviewColumn::Current), std::vector<std::string>{"03"}); // the largest either way
  EXPECT_EQ(worstOf(OverviewColumn::Spread), std::vector<std::string>{"03"});
  // 40 beats 31 and 28. Below that, the alarm outranks the Charge and Discharge states, and the
  // oldest record is the worst age.
  EXPECT_EQ(worstOf(OverviewColumn::HighestTemperature), std::vector<std::string>{"06"});
  EXPECT_EQ(worstOf(OverviewColumn::State), std::vector<std::string>{"06"});
  EXPECT_EQ(worstOf(OverviewColumn::Age), std::vector<std::string>{"01"});
}

TEST_F(BusOverviewTest, SortsByAnyColumnBothWaysWithRowsWithoutValuesLast) {
  present({0, 2, 5, 9});
  store({0, 80, 52000, 10000, 3290, 31, 1}, 1000);
  store({2, 35, 51000, -25000, 3200, 28, 2}, 4000);
  store({5, 90, 53000, 0, 3300, 40, 0}, 9000);
  overview.refresh(table, runState, 10'000);
  struct Case {
    OverviewColumn column;
    bool ascending;
    std::vector<std::string> modules;
  };
  // Current ascending runs −25000, 0, 10000. Age descending puts the oldest first. In every order
  // slot 9, which has no values, stays last.
  const Case cases[] = {
      {OverviewColumn::Soc, true, {"03", "01", "06", "10"}},
      {OverviewColumn::Soc, false, {"06", "01", "03", "10"}},
      {OverviewColumn::Current, true, {"03", "06", "01", "10"}},
      {OverviewColumn::Age, false, {"01", "03", "06", "10"}},
      {OverviewColumn::Module, false, {"10", "06", "03", "01"}},
  };
  for (const Case& c : cases) {
    // Names the failing case by its column header and direction.
    SCOPED_TRACE(std::string(overviewHeader(c.column)) + (c.ascending ? " up" : " down"));
    overview.sortBy(c.column, c.ascending);
    EXPECT_EQ(column(OverviewColumn::Module), c.modules);
    // The marks go with their rows.
    EXPECT_EQ(worstOf(OverviewColumn::Soc), std::vector<std::string>{"03"});
  }
  // A refresh keeps the order asked for.
  overview.sortBy(OverviewColumn::HighestTemperature, false);
  overview.refresh(table, runState, 11'000);
  EXPECT_EQ(column(OverviewColumn::Module), (std::vector<std::string>{"06", "01", "03", "10"}));
}

// Sorted by a value, the rows keep their places between sorts, which come at most once a second and
// never while the order is held (a mouse button down on the table): the row clicked is the module
// pointed at. The values always follow their modules.
TEST_F(BusOverviewTest, ASortedColumnResortsAtMostOnceASecondAndNeverWhileHeld) {
  present({0, 2});
  store({0, 80, 52000, 0, 3300, 20, 0}, 0);
  store({2, 35, 52000, 0, 3300, 20, 0}, 0);
  overview.sortBy(OverviewColumn::Soc, true);
  // Both slots were stored at 0. This refresh makes the first sort: SOC 35 (03) before 80 (01).
  overview.refresh(table, runState, 1000);
  EXPECT_EQ(column(OverviewColumn::Module), (std::vector<std::string>{"03", "01"}));
  EXPECT_EQ(column(OverviewColumn::Serial), (std::vector<std::string>{"SN", "SN"}));

  store({2, 95, 52000, 0, 3300, 20, 0}, 1100);
  // Only 500 ms have passed since the sort at 1000, so the rows keep their places while slot 2's
  // SOC changes to 95.
  overview.refresh(table, runState, 1500);
  EXPECT_EQ(column(OverviewColumn::Module), (std::vector<std::string>{"03", "01"}));
  EXPECT_EQ(column(OverviewColumn::Soc), (std::vector<std::string>{"95", "80"}));
  // 2000 − 1000 = 1000 ms, which is enough for a resort: 80 (01) now comes before 95 (03).
  overview.refresh(table, runState, 2000);
  EXPECT_EQ(column(OverviewColumn::Module), (std::vector<std::string>{"01", "03"}));

  store({0, 99, 52000, 0, 3300, 20, 0}, 2100);
  overview.holdOrder(true);
  // Even 7 s later, a held order does not resort; only the values change.
  overview.refresh(table, runState, 9000);
  EXPECT_EQ(column(OverviewColumn::Module), (std::vector<std::string>{"01", "03"}));
  EXPECT_EQ(column(OverviewColumn::Soc), (std::vector<std::string>{"99", "95"}));
  overview.holdOrder(false);
  // Once released, the next refresh resorts straight away: 95 (03) before 99 (01).
  overview.refresh(table, runState, 9001);
  EXPECT_EQ(column(OverviewColumn::Module), (std::vector<std::string>{"03", "01"}));
}

TEST_F(BusOverviewTest, ALostModuleIsTheGravestStateAndOneModuleHasNoWorst) {
  present({3});
  // A single row with state 2 and protection word 1 reads "Discharge Prot/Fail".
  store({3, 10, 40000, -30000, 3000, 60, 2, 0, 1}, 0);
  overview.refresh(table, runState, 1000);
  // With only one row there is nothing to compare, so no column marks it worst.
  for (std::size_t c = 0; c < kOverviewColumns; ++c)
    EXPECT_FALSE(overview.worst(0, static_cast<OverviewColumn>(c))) << overviewHeader(static_cast<OverviewColumn>(c));
  EXPECT_EQ(overview.text(0, OverviewColumn::State).text(), "Discharge Prot/Fail");

  present({7});
  runState.markPolled(7);
  // The slot is marked as polled and coloured comm-lost without any stored record. Its state reads
  // "Comm Fail" and outranks Prot/Fail.
  runState.recolour(7, false, state_colour::kCommLost); // polled, never answered
  overview.refresh(table, runState, 1000);
  EXPECT_EQ(column(OverviewColumn::State), (std::vector<std::string>{"Discharge Prot/Fail", "Comm Fail"}));
  EXPECT_EQ(worstOf(OverviewColumn::State), std::vector<std::string>{"08"});
}

TEST(BusOverviewAge, WholeSecondsMinutesAndHours) {
  // Ages are cut down, never rounded: below 60'000 ms they show whole seconds, below an hour whole
  // minutes, and beyond that whole hours.
  EXPECT_EQ(BusOverview::ageText(999).text(), "0 s");
  EXPECT_EQ(BusOverview::ageText(59'999).text(), "59 s");
  EXPECT_EQ(BusOverview::ageText(60'000).text(), "1 min");
  EXPECT_EQ(BusOverview::ageText(3'599'999).text(), "59 min");
  EXPECT_EQ(BusOverview::ageText(7'200'000).text(), "2 h");
}

} // namespace
} // namespace bms::telemetry
