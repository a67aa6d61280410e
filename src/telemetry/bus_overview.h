#pragma once
// The bus overview of the parallel view: one row per present module slot with the SOC, pack
// voltage, current, cell spread, highest temperature, state and age of the record last stored for
// it, sortable by any column. The worst value of each column is marked: the lowest SOC and pack
// voltage, the largest current either way, the widest spread, the hottest module, the gravest state
// (communication lost, then protection or failure, then alarm) and the oldest record. A column has
// no worst while fewer than two modules have a record or all of them are alike.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/message.h"
#include "telemetry/module_table.h"
#include "telemetry/run_state_model.h"

namespace bms::telemetry {

enum class OverviewColumn { Module, Serial, Soc, PackVoltage, Current, Spread, HighestTemperature, State, Age };
inline constexpr std::size_t kOverviewColumns = 9;

std::string_view overviewHeader(OverviewColumn column); // "SOC %"

struct OverviewRow {
  int slot = 0;
  bool stored = false; // the slot holds a record
  bool lost = false;   // its last poll went unanswered
  std::string serial;  // from its last 0x92 answer
  std::int32_t soc = 0;
  std::int32_t packMv = 0;
  std::int32_t currentMa = 0;
  std::optional<int> spreadMv; // nothing when no cell is fitted
  std::int32_t highestTemperature = 0;
  std::uint16_t state = 0;
  std::uint32_t alarm = 0;
  std::uint32_t protection = 0;
  std::uint32_t failure = 0;
  std::optional<std::int64_t> storedAtMs; // when its record was stored (monotonic ms)
};

class BusOverview {
public:
  // Sorted by a value, the rows would change places with every record (dozens a second at line
  // speed) under the user's pointer: the order is kept for this long between sorts.
  static constexpr std::int64_t kResortMs = 1000;

  // A record was stored for the slot now (the age counts from here).
  void recordStored(int slot, std::int64_t nowMs);
  // Rows for the slots the table polls, from their records and run-state pictures; ages and the
  // worst marks as at `nowMs`. They are sorted as last asked at most every kResortMs and never while
  // the order is held; otherwise each slot keeps its row (new slots go last).
  void refresh(const ModuleTable& table, const RunStateModel& runState, std::int64_t nowMs);
  // While held (a mouse button is down on the table), no refresh moves a row.
  void holdOrder(bool held) { held_ = held; }
  bool orderHeld() const { return held_; }

  // Sorts at once (the user asked).
  void sortBy(OverviewColumn column, bool ascending);
  OverviewColumn sortColumn() const { return sortColumn_; }
  bool ascending() const { return ascending_; }

  const std::vector<OverviewRow>& rows() const { return rows_; }
  link::Message text(std::size_t row, OverviewColumn column) const;
  bool worst(std::size_t row, OverviewColumn column) const;

  // "Charge", "Discharge Alarm", "Idle Prot/Fail", "Comm Fail", "State 3"; its gravity 0..3.
  static link::Message stateText(const OverviewRow& row);
  static int gravity(const OverviewRow& row);
  // "0 s", "59 s", "2 min", "3 h".
  static link::Message ageText(std::int64_t ms);

private:
  // The value a column sorts and compares by; nothing for a row without a record.
  std::optional<std::int64_t> key(const OverviewRow& row, OverviewColumn column) const;
  // Larger is worse, for the columns that have a worst.
  std::optional<std::int64_t> badness(const OverviewRow& row, OverviewColumn column) const;
  void sort();
  void markWorst();

  std::array<std::optional<std::int64_t>, kModuleSlots> storedAtMs_{};
  std::vector<OverviewRow> rows_;
  std::vector<std::array<bool, kOverviewColumns>> worst_;
  std::int64_t nowMs_ = 0;
  OverviewColumn sortColumn_ = OverviewColumn::Module;
  bool ascending_ = true;
  bool held_ = false;
  std::optional<std::int64_t> sortedAtMs_;
};

} // namespace bms::telemetry
