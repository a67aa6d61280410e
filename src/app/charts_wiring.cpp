/*
 * Feeds the trends model and the bus overview from the telemetry routing. The constructor wraps
 * the routing's display and recordStored callbacks so that any earlier handler still runs first,
 * then adds a point. tick picks the module to show and passes history requests and results between
 * the model and the loader thread. followLine restarts the trends when the line changes.
 */
#include "app/charts_wiring.h"

#include "recordlog/database_log.h"
#include "trends/local_time.h"

namespace bms::app {

ChartsWiring::ChartsWiring(TelemetryWiring& telemetry, const link::LinkState& link, const link::Clock& clock,
                           const AppFolders& folders)
    : telemetry_(telemetry), link_(link), clock_(clock),
      loader_(folders.dataAccess() / recordlog::kDatabaseFileName) {
  telemetry::TelemetryRouting& routing = telemetry.routing;
  // A record shown on the page came from the selected address (the receiver checked it).
  routing.display = [this, earlier = std::move(routing.display)](const telemetry::TelemetryRecord& record,
                                                                 telemetry::TelemetrySource source) {
    if (earlier) earlier(record, source);
    trends.add(link_.selectedAddress, record, now());
  };
  routing.recordStored = [this, earlier = std::move(routing.recordStored)](int slot,
                                                                           const telemetry::TelemetryRecord& record) {
    if (earlier) earlier(slot, record);
    // Stored records are keyed by a 0-based slot while trends use module addresses, so slot 0
    // becomes address 1.
    trends.add(slot + 1, record, now());
    overview.recordStored(slot, clock_.monotonicMs());
  };
}

std::int64_t ChartsWiring::now() const { return trends::localSeconds(clock_.now()); }

void ChartsWiring::tick(bool parallel, bool trendsShown) {
  trends.select(trendsAddress(parallel));
  if (trendsShown)
    if (const auto request = trends.historyToLoad(now())) loader_.request(*request);
  // The result is taken on every tick, even with the page hidden, so a read asked for earlier is
  // not left waiting.
  if (auto result = loader_.take()) trends.historyLoaded(std::move(*result), now());
}

void ChartsWiring::followLine(const std::string& port, bool replay) {
  if (port == line_) return;
  const bool first = line_.empty();
  line_ = port;
  if (first && !replay) return;
  trends.startLine(now());
}

void ChartsWiring::refreshOverview() {
  overview.refresh(telemetry_.table, telemetry_.runState, clock_.monotonicMs());
}

} // namespace bms::app
