// Cost of logging one MoreModule record: CSV line plus database row on real files, beside the
// SQLite insert alone, in one run. 64 modules polled back to back give about one record every
// 12 ms at 115200 baud, so logging must stay well under that.

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include "link/status_line.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"
#include "telemetry/record_log.h"

using namespace bms;

namespace {

telemetry::TelemetryRecord sampleRecord(int i) {
  telemetry::TelemetryRecord r;
  r.packMv = 52000 + i % 100;
  r.batteryMv = 51900;
  r.cellMv.fill(3300);
  r.currentMa = -1500;
  r.temperatures.fill(25);
  r.state = 2;
  r.soc = 57;
  r.retention = 98;
  return r;
}

// A record log in a fresh DataAccess folder with its database open, and the next row to log.
struct LogFixture {
  test::TempDir dir;
  test::FixedClock clock;
  link::StatusLine status;
  telemetry::RecordLog log{dir.path(), clock, status, nullptr};
  int i = 0;
  LogFixture() { log.connectDatabase(link::PrivateProfile{}); }
  telemetry::LogRow nextRow() {
    const int n = i++;
    return telemetry::logRow(sampleRecord(n), "2026-12-13 09-05-07", std::to_string(1 + n % 64));
  }
};

void BM_CsvAndDatabase(benchmark::State& state) {
  LogFixture f;
  for (auto _ : state) {
    const auto row = f.nextRow();
    f.log.logMoreModule(row.recordTime, row.serial, row.values);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CsvAndDatabase)->Unit(benchmark::kMicrosecond);

void BM_DatabaseInsertOnly(benchmark::State& state) {
  LogFixture f;
  for (auto _ : state) benchmark::DoNotOptimize(f.log.insertDatabase(telemetry::LogTable::MoreModule, f.nextRow()));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DatabaseInsertOnly)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv); // the SQL driver plugins are found through the application
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
