#include "telemetry/telemetry_routing.h"

#include "link/command_catalogue.h"

namespace bms::telemetry {

TelemetryRouting::TelemetryRouting(link::LinkState& link, ModuleTable& table, RunStateModel& runState,
                                   const link::Clock& clock)
    : link_(link), table_(table), runState_(runState), clock_(clock) {}

void TelemetryRouting::registerOn(link::Dispatcher& dispatcher) {
  dispatcher.on(link::cmd::kTelemetryReply, [this](std::span<const std::uint8_t> frame) { showTelemetry(frame); });
  dispatcher.on(link::cmd::kSerialTelemetryReply,
                [this](std::span<const std::uint8_t> frame) { serialTelemetryDispatch(frame); });
}

void TelemetryRouting::watchFrames(link::Inbound& inbound) {
  auto earlier = std::move(inbound.onFrame);
  inbound.onFrame = [this, earlier = std::move(earlier)](std::span<const std::uint8_t> frame, int result) {
    if (earlier) earlier(frame, result);
    if (result == 0 || link_.parallelPoll == 0 || !events.badFrame) return;
    // Blamed on the slot whose address the frame carries (a late answer of the slot polled before
    // fails the address check); a frame with an address outside the bus goes to the polled slot.
    const int address = frame.empty() ? 0 : frame[0];
    events.badFrame(address >= 1 && address <= kModuleSlots ? address - 1 : table_.polledIndex);
  };
}

void TelemetryRouting::showAndFollowUp(const TelemetryRecord& record, TelemetrySource source) {
  if (display) display(record, source);
  if (followUps.appendCsvRow) followUps.appendCsvRow(record, source);
  if (followUps.insertDatabaseRow) followUps.insertDatabaseRow(record, source);
  if (followUps.addAutoQueryColumn) followUps.addAutoQueryColumn(record);
  if (followUps.voltageSample) followUps.voltageSample(record);
  if (followUps.currentSample) followUps.currentSample(record);
}

void TelemetryRouting::showTelemetry(std::span<const std::uint8_t> frame) {
  // Told before the record is shown and logged, so that its NoModule row can name the module.
  if (link_.parallelPoll != 0 && events.plainAnswer) events.plainAnswer(table_.polledIndex);
  showAndFollowUp(decodeTelemetry(frame), TelemetrySource::NoModule);
}

void TelemetryRouting::serialTelemetryDispatch(std::span<const std::uint8_t> frame) {
  if (link_.singlePoll != 0) {
    link_.singlePoll = 0;
    showAndFollowUp(decodeTelemetry(frame), TelemetrySource::SingleModule);
    return;
  }
  const auto record = table_.store(frame, link_, runState_, clock_.now());
  if (!record) return;
  const int slot = table_.polledIndex;
  if (noteCapacityRetention) noteCapacityRetention(record->retention);
  if (events.answerStored) events.answerStored(slot, clock_.monotonicMs());
  if (recordStored) recordStored(slot, *record);
}

} // namespace bms::telemetry
