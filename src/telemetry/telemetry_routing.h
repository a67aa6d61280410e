#pragma once
// Where decoded telemetry goes. A 0x83 answer from the selected address is shown on the telemetry
// page and logged as a NoModule row. A 0x92 answer (and a 0x83 answer from another address, which
// the receiver lets through only while nothing is armed) is shown and logged as a SingleModule row
// when a single-module query is outstanding, and otherwise goes to the module table, which keeps it
// only while a parallel poll is outstanding.

#include <cstdint>
#include <functional>
#include <span>

#include "link/clock.h"
#include "link/dispatcher.h"
#include "link/inbound.h"
#include "link/link_state.h"
#include "telemetry/module_table.h"
#include "telemetry/run_state_model.h"
#include "telemetry/telemetry_record.h"

namespace bms::telemetry {

// The display path a record took: the plain query (NoModule logs) or the single-module query by
// module number (SingleModule logs).
enum class TelemetrySource { NoModule, SingleModule };

// What follows the display of a record, in this order. Unset steps are skipped.
struct TelemetryFollowUps {
  std::function<void(const TelemetryRecord&, TelemetrySource)> appendCsvRow;     // NoModule.csv / SingleModule.csv
  std::function<void(const TelemetryRecord&, TelemetrySource)> insertDatabaseRow; // table NoModule / SingleModule
  std::function<void(const TelemetryRecord&)> addAutoQueryColumn;                 // automatic-query grid
  std::function<void(const TelemetryRecord&)> voltageSample;                      // voltage calibration
  std::function<void(const TelemetryRecord&)> currentSample;                      // current calibration
};

class TelemetryRouting {
public:
  TelemetryRouting(link::LinkState& link, ModuleTable& table, RunStateModel& runState, const link::Clock& clock);

  // Registers the 0x83 and 0x92 decoders.
  void registerOn(link::Dispatcher& dispatcher);
  // Chains a hook onto the receiver that reports frames failing validation while a parallel poll
  // is out as bad frames of the slot they come from (any hook already set still runs first).
  void watchFrames(link::Inbound& inbound);

  // The two decoders.
  void showTelemetry(std::span<const std::uint8_t> frame);
  void serialTelemetryDispatch(std::span<const std::uint8_t> frame);

  // Shows a record on the telemetry page (the page model's show).
  std::function<void(const TelemetryRecord&, TelemetrySource)> display;
  TelemetryFollowUps followUps;
  // The module-table path stored a record: its capacity retention becomes the last one the
  // window keeps, and observers (the command-line poll) see the stored record.
  std::function<void(std::uint32_t retention)> noteCapacityRetention;
  std::function<void(int slot, const TelemetryRecord&)> recordStored;
  // answerStored, badFrame and plainAnswer are called from here.
  SlotEvents events;

private:
  void showAndFollowUp(const TelemetryRecord& record, TelemetrySource source);

  link::LinkState& link_;
  ModuleTable& table_;
  RunStateModel& runState_;
  const link::Clock& clock_;
};

} // namespace bms::telemetry
