/*
 * Tells which slots are polled and files each parallel-poll answer under the polled slot. The slot
 * searches step through all 64 slots from a given one, wrapping, so a lone present slot finds
 * itself. store() runs only while the link's parallel-poll flag is set and clears it first, so one
 * request stores at most one record.
 */
#include "telemetry/module_table.h"

namespace bms::telemetry {

namespace {
// Keeps negative sums in range as well: wrap(-1) is 63 and wrap(64) is 0.
int wrap(int slot) { return ((slot % kModuleSlots) + kModuleSlots) % kModuleSlots; }
} // namespace

bool ModuleTable::present(int slot) const {
  return slot >= 0 && slot < kSlots && presence[static_cast<std::size_t>(slot)] == 1;
}

bool ModuleTable::anyPresent() const { return lowestPresent() >= 0; }

int ModuleTable::nextPresent(int slot) const {
  // Step 64 lands on the starting slot itself, so that slot is tried last.
  for (int step = 1; step <= kSlots; ++step)
    if (present(wrap(slot + step))) return wrap(slot + step);
  return -1;
}

int ModuleTable::previousPresent(int slot) const {
  for (int step = 1; step <= kSlots; ++step)
    if (present(wrap(slot - step))) return wrap(slot - step);
  return -1;
}

int ModuleTable::lowestPresent() const {
  for (int slot = 0; slot < kSlots; ++slot)
    if (present(slot)) return slot;
  return -1;
}

std::optional<TelemetryRecord> ModuleTable::store(std::span<const std::uint8_t> frame, link::LinkState& link,
                                                  RunStateModel& runState, const link::DateTime& now) {
  if (link.parallelPoll == 0) return std::nullopt;
  link.parallelPoll = 0;
  responseReceived = true;

  const int q = polledIndex;
  const TelemetryRecord record = decodeTelemetry(frame);
  const auto entries = moduleEntries(record);

  ModuleRecord& slot = records_.at(static_cast<std::size_t>(q));
  slot.recordTime = link::recordTimeText(now);
  slot.serial = record.serial;
  rowTexts_.recordTime = slot.recordTime;
  // An empty frame logs address 0 instead of reading past its end.
  rowTexts_.address = std::to_string(frame.empty() ? 0 : frame[0]);
  for (std::size_t i = 0; i < kModuleValues; ++i) {
    slot.values[i] = entries[i];
    rowTexts_.values[i] = entryText(entries[i], i);
  }

  runState.showStored(q, record);
  storedColour = storedStateColour(record);

  if (appendCsvRow) appendCsvRow(rowTexts_);
  if (insertDatabaseRow) insertDatabaseRow(rowTexts_);
  return record;
}

} // namespace bms::telemetry
