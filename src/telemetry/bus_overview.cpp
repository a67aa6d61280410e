/*
 * Turns the module table and run-state pictures into overview rows, keeps their order between
 * sorts and marks the worst rows of each column. refresh rebuilds every row, then either re-sorts
 * or keeps the previous order; sortBy sorts at once. key gives the sortable value of a cell, and
 * badness turns it into a larger-is-worse number. sort, markWorst and text all rely on key, so a
 * row without a record shows a dash, sorts last and is never marked. The store times from
 * recordStored outlive every refresh.
 */
#include "telemetry/bus_overview.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "link/message.h"
#include "telemetry/cell_bars.h"

namespace bms::telemetry {

namespace {

constexpr std::array<std::string_view, kOverviewColumns> kHeaders = {
    BMS_TR("Module"), BMS_TR("Serial"), BMS_TR("SOC %"), BMS_TR("Pack mV"), BMS_TR("Current mA"), BMS_TR("Spread mV"), BMS_TR("Max Temp."), BMS_TR("State"), BMS_TR("Age")};

// Module-record entries.
constexpr std::size_t kPack = 0, kCurrent = 18, kFirstTemperature = 19, kAlarm = 28, kProtection = 29, kFailure = 30,
                      kState = 32, kSoc = 33;

std::size_t index(OverviewColumn c) { return static_cast<std::size_t>(c); }

} // namespace

std::string_view overviewHeader(OverviewColumn column) { return kHeaders[index(column)]; }

void BusOverview::recordStored(int slot, std::int64_t nowMs) {
  if (slot >= 0 && slot < kModuleSlots) storedAtMs_[static_cast<std::size_t>(slot)] = nowMs;
}

void BusOverview::refresh(const ModuleTable& table, const RunStateModel& runState, std::int64_t nowMs) {
  nowMs_ = nowMs;
  std::vector<OverviewRow> fresh;
  for (int slot = 0; slot < kModuleSlots; ++slot) {
    if (!table.present(slot)) continue;
    const ModuleRecord& record = table.record(slot);
    OverviewRow row;
    row.slot = slot;
    // An empty record time means no record: key then gives nothing for any column but Module and,
    // for a lost slot, State.
    row.stored = !record.recordTime.empty();
    row.lost = runState.slot(slot).batteryBack == state_colour::kCommLost;
    row.storedAtMs = storedAtMs_[static_cast<std::size_t>(slot)];
    row.serial = record.serial;
    const auto& v = record.values;
    row.soc = v[kSoc];
    row.packMv = v[kPack];
    row.currentMa = v[kCurrent];
    // This is the same analysis as the cell bars, so cells reading 65535 are left out and a slot
    // without fitted cells has no spread.
    row.spreadMv = cellBars(std::span<const std::int32_t, 37>(v)).spreadMv;
    // The highest of the eight temperature entries 19..26 of the record.
    row.highestTemperature = *std::max_element(v.begin() + kFirstTemperature, v.begin() + kFirstTemperature + 8);
    row.state = static_cast<std::uint16_t>(v[kState]);
    row.alarm = static_cast<std::uint32_t>(v[kAlarm]);
    row.protection = static_cast<std::uint32_t>(v[kProtection]);
    row.failure = static_cast<std::uint32_t>(v[kFailure]);
    fresh.push_back(row);
  }
  // The first refresh always sorts; after that a sort is due 1000 ms after the last one, sortBy's
  // included.
  const bool due = !sortedAtMs_ || nowMs - *sortedAtMs_ >= kResortMs;
  if (!held_ && due) {
    rows_ = std::move(fresh);
    sort();
    sortedAtMs_ = nowMs;
  } else {
    // Each slot in the row it had; slots new to the table after them.
    std::vector<OverviewRow> kept;
    kept.reserve(fresh.size());
    for (const OverviewRow& before : rows_) {
      const auto it = std::find_if(fresh.begin(), fresh.end(), [&](const OverviewRow& r) { return r.slot == before.slot; });
      if (it != fresh.end()) kept.push_back(*it);
    }
    for (const OverviewRow& row : fresh)
      if (std::none_of(kept.begin(), kept.end(), [&](const OverviewRow& r) { return r.slot == row.slot; }))
        kept.push_back(row);
    rows_ = std::move(kept);
  }
  // Marks are recomputed on every refresh, sorted or not, since values and ages change.
  markWorst();
}

void BusOverview::sortBy(OverviewColumn column, bool ascending) {
  sortColumn_ = column;
  ascending_ = ascending;
  sort();
  sortedAtMs_ = nowMs_;
  markWorst();
}

std::optional<std::int64_t> BusOverview::key(const OverviewRow& row, OverviewColumn column) const {
  if (column == OverviewColumn::Module) return row.slot;
  // A module that never answered still has a state: communication lost.
  if (column == OverviewColumn::State && row.lost) return gravity(row) * 0x10000LL + row.state;
  if (!row.stored) return std::nullopt;
  switch (column) {
  case OverviewColumn::Module: return row.slot;
  case OverviewColumn::Serial: return std::nullopt; // compared as text
  case OverviewColumn::Soc: return row.soc;
  case OverviewColumn::PackVoltage: return row.packMv;
  case OverviewColumn::Current: return row.currentMa;
  case OverviewColumn::Spread: return row.spreadMv ? std::optional<std::int64_t>(*row.spreadMv) : std::nullopt;
  case OverviewColumn::HighestTemperature: return row.highestTemperature;
  case OverviewColumn::State: return gravity(row) * 0x10000LL + row.state;
  case OverviewColumn::Age: return row.storedAtMs ? std::optional(nowMs_ - *row.storedAtMs) : std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::int64_t> BusOverview::badness(const OverviewRow& row, OverviewColumn column) const {
  const auto k = key(row, column);
  if (!k) return std::nullopt;
  switch (column) {
  case OverviewColumn::Module: return std::nullopt;
  case OverviewColumn::Soc:
  // Lower is worse, so the key is negated: SOC 20 gives -20, which beats -80 for SOC 80.
  case OverviewColumn::PackVoltage: return -*k;
  // -5000 mA and 5000 mA are equally bad.
  case OverviewColumn::Current: return std::llabs(*k);
  // Healthy modules have no badness, so only a module in trouble can be marked.
  case OverviewColumn::State: return gravity(row) > 0 ? std::optional<std::int64_t>(gravity(row)) : std::nullopt;
  case OverviewColumn::Age: return *k / 1000; // as shown: whole seconds
  default: return *k;
  }
}

void BusOverview::sort() {
  // Rows without a value go last either way; ties by module number.
  std::stable_sort(rows_.begin(), rows_.end(), [this](const OverviewRow& a, const OverviewRow& b) {
    if (sortColumn_ == OverviewColumn::Serial) {
      if (a.serial.empty() != b.serial.empty()) return !a.serial.empty();
      if (a.serial != b.serial) return ascending_ ? a.serial < b.serial : a.serial > b.serial;
      return a.slot < b.slot;
    }
    const auto ka = key(a, sortColumn_), kb = key(b, sortColumn_);
    if (ka.has_value() != kb.has_value()) return ka.has_value();
    // Equal keys, and two rows without keys, fall through to slot order, so ties stay in module
    // order in either direction.
    if (ka && *ka != *kb) return ascending_ ? *ka < *kb : *ka > *kb;
    return a.slot < b.slot;
  });
}

void BusOverview::markWorst() {
  worst_.assign(rows_.size(), {});
  for (std::size_t c = 0; c < kOverviewColumns; ++c) {
    const auto column = static_cast<OverviewColumn>(c);
    std::optional<std::int64_t> worst, best;
    std::size_t valued = 0;
    for (const OverviewRow& row : rows_) {
      // Rows with a key count towards the two needed even without a badness, as healthy modules do
      // under State.
      if (!key(row, column)) continue;
      ++valued;
      const auto b = badness(row, column);
      if (!b) continue;
      worst = worst ? std::max(*worst, *b) : *b;
      best = best ? std::min(*best, *b) : *b;
    }
    // The state column compares against the modules without trouble too.
    if (column == OverviewColumn::State && worst) best = 0;
    // SOC 50 and 50 give worst == best and no mark; SOC 40 and 50 give a worst of -40, which marks
    // the 40 row.
    if (valued < 2 || !worst || *worst == *best) continue;
    // Every row equal to the worst is marked, so tied rows are all marked.
    for (std::size_t r = 0; r < rows_.size(); ++r)
      worst_[r][c] = badness(rows_[r], column) == worst;
  }
}

bool BusOverview::worst(std::size_t row, OverviewColumn column) const {
  return row < worst_.size() && worst_[row][index(column)];
}

int BusOverview::gravity(const OverviewRow& row) {
  if (row.lost) return 3;
  if (row.protection != 0 || row.failure != 0) return 2;
  if (row.alarm != 0) return 1;
  return 0;
}

link::Message BusOverview::stateText(const OverviewRow& row) {
  if (row.lost) return BMS_TR("Comm Fail");
  link::Message text;
  switch (row.state) {
  case 0: text = BMS_TR("Idle"); break;
  case 1: text = BMS_TR("Charge"); break;
  case 2: text = BMS_TR("Discharge"); break;
  case 4: text = BMS_TR("Full"); break;
  default: text = link::Message(BMS_TR("State %1"), row.state); break;
  }
  if (row.protection != 0 || row.failure != 0) return link::Message(BMS_TR("%1 Prot/Fail"), text);
  if (row.alarm != 0) return link::Message(BMS_TR("%1 Alarm"), text);
  return text;
}

link::Message BusOverview::ageText(std::int64_t ms) {
  // Negative ages show as 0 s, and each unit is truncated: 119 s shows as 1 min, 7199 s as 1 h.
  const std::int64_t s = std::max<std::int64_t>(ms, 0) / 1000;
  if (s < 60) return link::Message(BMS_TR("%1 s"), s);
  if (s < 3600) return link::Message(BMS_TR("%1 min"), s / 60);
  return link::Message(BMS_TR("%1 h"), s / 3600);
}

link::Message BusOverview::text(std::size_t r, OverviewColumn column) const {
  if (r >= rows_.size()) return {};
  const OverviewRow& row = rows_[r];
  if (column == OverviewColumn::Module) {
    char number[16];
    // Slots show from 1 in two digits: slot 0 is "01".
    std::snprintf(number, sizeof number, "%02d", row.slot + 1);
    return link::Message::value(number);
  }
  if (column == OverviewColumn::Serial) return link::Message::value(row.serial.empty() ? "-" : row.serial);
  if (column == OverviewColumn::State && row.lost) return stateText(row);
  const auto none = link::Message::value("-");
  if (!row.stored) return none;
  switch (column) {
  case OverviewColumn::Spread: return row.spreadMv ? link::Message::value(std::to_string(*row.spreadMv)) : none;
  case OverviewColumn::State: return stateText(row);
  case OverviewColumn::Age: return row.storedAtMs ? ageText(nowMs_ - *row.storedAtMs) : none;
  // Once the row is stored, SOC, pack voltage, current and temperature always have a key, so the
  // dereference holds.
  default: return link::Message::value(std::to_string(*key(row, column)));
  }
}

} // namespace bms::telemetry
