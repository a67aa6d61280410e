// What the window's pages cost per record while a bus is polled as fast as the line allows (about
// 85 records a second on 64 modules at 115200 baud), with the widgets painted as on the screen
// (offscreen platform): records are stored into the module table as they come, and the page follows
// at its own pace.
//
// BM_BusOverviewFollowsRecords: a quarter of a second of records (21 modules with new values), then
// the overview's refresh and the table's repaint, as the window does four times a second.
// BM_RunStateFollowsRecords: a tenth of a second of records (9 modules), then the run-state page's
// drawing and repaint, as the window does ten times a second. Both report the time per record.

#include <QApplication>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <memory>

#include "link/link_state.h"
#include "telemetry/bus_overview.h"
#include "telemetry/display/record_bytes.h"
#include "telemetry/link_statistics.h"
#include "telemetry/module_table.h"
#include "telemetry/run_state_model.h"
#include "ui/bus_overview_page.h"
#include "ui/run_state_page.h"
#include "offscreen_application.h"

using namespace bms;

namespace {

// A bus of 64 modules whose records change with every poll.
class Bus {
public:
  Bus() {
    link.parallelPoll = 1;
    for (int slot = 0; slot < telemetry::kModuleSlots; ++slot) table.presence[static_cast<std::size_t>(slot)] = 1;
    for (int slot = 0; slot < telemetry::kModuleSlots; ++slot) store(slot);
  }
  // The next module's record, its values moved on.
  void storeNext() {
    store(next_);
    next_ = (next_ + 1) % telemetry::kModuleSlots;
  }
  telemetry::ModuleTable table;
  telemetry::RunStateModel runState;
  long stored = 0; // records the table took
  telemetry::LinkStatistics statistics;
  link::LinkState link;

private:
  void store(int slot) {
    ++round_;
    bms::test::RecordBytes r;
    r.u16(bms::test::offset::kSoc, static_cast<std::uint16_t>(40 + (round_ + slot) % 50));
    r.u32(bms::test::offset::kPack, static_cast<std::uint32_t>(52000 + (round_ * 7 + slot) % 900));
    r.u32(bms::test::offset::kCurrent, static_cast<std::uint32_t>(1000 + (round_ * 13) % 3000));
    table.polledIndex = slot;
    link.parallelPoll = 1; // a request out
    stored += table.store(r.serialFrame("SIM-BMS-0000000000" + std::to_string(10 + slot), static_cast<std::uint8_t>(slot + 1)),
                link, runState, {}) ? 1 : 0;
  }
  int next_ = 0;
  int round_ = 0;
};

void BM_BusOverviewFollowsRecords(benchmark::State& state) {
  QApplication& app = offscreenApplication();
  Bus bus;
  telemetry::BusOverview overview;
  ui::BusOverviewPage page(overview);
  page.resize(1300, 700);
  page.show();
  std::int64_t nowMs = 0;
  const auto follow = [&] {
    page.sync([&] { overview.refresh(bus.table, bus.runState, nowMs); });
    app.processEvents();
  };
  follow();
  constexpr int kRecords = 21;
  for (auto _ : state) {
    for (int i = 0; i < kRecords; ++i) bus.storeNext();
    nowMs += 250;
    follow();
  }
  if (bus.stored < state.iterations() * kRecords) state.SkipWithError("records were not stored");
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.counters["us_per_record"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kRecords), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BusOverviewFollowsRecords)->Unit(benchmark::kMicrosecond);

void BM_RunStateFollowsRecords(benchmark::State& state) {
  QApplication& app = offscreenApplication();
  Bus bus;
  ui::RunStatePage page(bus.runState, bus.statistics);
  page.resize(page.sizeHint());
  page.show();
  app.processEvents();
  constexpr int kRecords = 9;
  for (auto _ : state) {
    for (int i = 0; i < kRecords; ++i) bus.storeNext();
    page.drawPending();
    app.processEvents();
  }
  if (bus.stored < state.iterations() * kRecords) state.SkipWithError("records were not stored");
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.counters["us_per_record"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kRecords), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RunStateFollowsRecords)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
