#pragma once
// The window's charts beside its numbers: the trends of the modules over time and the overview of
// the bus. Every record the telemetry routing shows or stores becomes a point of its module's trend;
// the module the trends page shows gets its older points from the record log, read on the history
// loader's thread while the page is on the screen. MainWindowState owns one; the window draws it.

#include <cstdint>
#include <string>

#include "app/app_folders.h"
#include "app/telemetry_wiring.h"
#include "link/clock.h"
#include "link/link_state.h"
#include "telemetry/bus_overview.h"
#include "trends/history_loader.h"
#include "trends/trends_model.h"

namespace bms::app {

class ChartsWiring {
public:
  ChartsWiring(TelemetryWiring& telemetry, const link::LinkState& link, const link::Clock& clock,
               const AppFolders& folders);
  ChartsWiring(const ChartsWiring&) = delete;
  ChartsWiring& operator=(const ChartsWiring&) = delete;

  trends::TrendsModel trends;
  telemetry::BusOverview overview;
  // Parallel view: the module address (1..64) the trends page shows, as the page chose it. The single
  // view shows the selected address.
  int chosenAddress = 1;

  // The module whose trends the page shows in this view.
  int trendsAddress(bool parallel) const { return parallel ? chosenAddress : link_.selectedAddress; }

  // Every poll tick: the trends follow the module of the view; while the trends page is on the
  // screen (`trendsShown`), the history it lacks is asked for, and what the loader has read is taken.
  void tick(bool parallel, bool trendsShown);
  // The open line, every tick: when it is another than before (another port, or a replay), the
  // trends start afresh, so that no trace joins two buses or a replay to live data. The first live
  // port of the run keeps the history of the record log.
  void followLine(const std::string& port, bool replay);
  // The overview's rows as of now (the window calls it while the page is on the screen).
  void refreshOverview();

  // The clock's time as local seconds.
  std::int64_t now() const;
  // How long the last read of the history took (ms).
  std::int64_t lastHistoryReadMs() const { return loader_.lastReadMs(); }

private:
  TelemetryWiring& telemetry_;
  const link::LinkState& link_;
  const link::Clock& clock_;
  trends::HistoryLoader loader_;
  std::string line_; // the port followed; empty before the first
};

} // namespace bms::app
