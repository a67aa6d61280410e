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

void BM_CsvAndDatabase(benchmark::State& state) {
  test::TempDir dir;
  test::FixedClock clock;
  link::StatusLine status;
  telemetry::RecordLog log(dir.path(), clock, status, nullptr);
  log.connectDatabase(link::PrivateProfile{});
  int i = 0;
  for (auto _ : state) {
    const auto row = telemetry::logRow(sampleRecord(i), "2026-12-13 09-05-07", std::to_string(1 + i % 64));
    log.logMoreModule(row.recordTime, row.serial, row.values);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CsvAndDatabase)->Unit(benchmark::kMicrosecond);

void BM_DatabaseInsertOnly(benchmark::State& state) {
  test::TempDir dir;
  test::FixedClock clock;
  link::StatusLine status;
  telemetry::RecordLog log(dir.path(), clock, status, nullptr);
  log.connectDatabase(link::PrivateProfile{});
  int i = 0;
  for (auto _ : state) {
    const auto row = telemetry::logRow(sampleRecord(i), "2026-12-13 09-05-07", std::to_string(1 + i % 64));
    benchmark::DoNotOptimize(log.insertDatabase(telemetry::LogTable::MoreModule, row));
    ++i;
  }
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
