#pragma once
// The module table of parallel polling: which of the 64 slots take part, the two polling periods,
// the last record stored for each slot, and the texts of the last stored record that the row
// loggers write. Slot i is module number i + 1 and is polled at address i + 1.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "link/clock.h"
#include "link/colour.h"
#include "link/link_state.h"
#include "telemetry/run_state_model.h"
#include "telemetry/telemetry_record.h"

namespace bms::telemetry {

inline constexpr int kModuleSlots = 64;
inline constexpr std::size_t kModuleValues = 37;

// Entries 0..36 of a module record (the telemetry values in 32 bits) and entry 40, the record time.
struct ModuleRecord {
  std::array<std::int32_t, kModuleValues> values{};
  std::string recordTime; // "YYYY-MM-DD HH-MM-SS"; empty until the slot stores a record
  std::string serial;     // the serial number the module's last 0x92 answer carried
  bool operator==(const ModuleRecord&) const = default;
};

// The texts of the last stored record, as the MoreModule logs write them.
struct ModuleRowTexts {
  std::string recordTime;
  std::string address; // the answer's address byte in decimal
  std::array<std::string, kModuleValues> values;
  bool operator==(const ModuleRowTexts&) const = default;
};

// Per-slot events of parallel polling, for the link statistics of each module. Times are the
// clock's monotonic milliseconds.
struct SlotEvents {
  std::function<void(int slot, std::int64_t nowMs)> requestSent;
  std::function<void(int slot, std::int64_t nowMs)> answerStored;
  std::function<void(int slot)> timedOut;
  std::function<void(int slot)> badFrame;
  // The polled slot answered the live query with 0x83, without its serial number: the answer is
  // shown and logged as a NoModule row, but parallel polling stores only 0x92 answers.
  std::function<void(int slot)> plainAnswer;
};

class ModuleTable {
public:
  static constexpr int kSlots = kModuleSlots;
  static constexpr std::int32_t kDefaultPeriod = 1;

  // The image of ParaRecord.dat: 64 presence flags (1 = polled, any other value = not polled) and
  // the multi-module and single-module periods in seconds.
  std::array<std::int32_t, kSlots> presence{};
  std::int32_t multiPeriod = kDefaultPeriod;
  std::int32_t singlePeriod = kDefaultPeriod;

  // What the poll step leaves for the store path and reads back at the next step.
  int polledIndex = 0;          // slot of the last parallel poll request; answers are filed under it
  bool responseReceived = false; // a record was stored since the last poll step
  link::Colour storedColour = 0; // colour of the last stored record

  bool present(int slot) const;
  bool anyPresent() const;
  // The first present slot after `slot` going up (wrapping), the slot itself last; -1 when none.
  int nextPresent(int slot) const;
  // The first present slot before `slot` going down (wrapping), the slot itself last; -1 when none.
  int previousPresent(int slot) const;
  // The lowest present slot; -1 when none.
  int lowestPresent() const;

  const ModuleRecord& record(int slot) const { return records_.at(static_cast<std::size_t>(slot)); }
  const ModuleRowTexts& rowTexts() const { return rowTexts_; }

  // The module-table path of a telemetry answer (0x92, or 0x83 from another address). Does nothing
  // and returns nothing unless a parallel poll is outstanding. Otherwise clears the parallel-poll
  // flag, files the record under the polled-module index (whatever address answered), writes the
  // module-row texts, updates the slot's run-state labels and look, computes the stored state
  // colour, sets the response-received flag and hands the row texts to the row loggers.
  std::optional<TelemetryRecord> store(std::span<const std::uint8_t> frame, link::LinkState& link,
                                       RunStateModel& runState, const link::DateTime& now);

  // Row loggers, called in this order after each stored record (MoreModule.csv, then the
  // MoreModule table). Unset loggers are skipped.
  std::function<void(const ModuleRowTexts&)> appendCsvRow;
  std::function<void(const ModuleRowTexts&)> insertDatabaseRow;

private:
  std::array<ModuleRecord, kSlots> records_{};
  ModuleRowTexts rowTexts_;
};

} // namespace bms::telemetry
