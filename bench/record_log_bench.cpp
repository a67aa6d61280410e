// Cost of logging one MoreModule record on real files, in one run: what the caller (the poll tick)
// pays to hand a record over, the whole path through the writer thread to the CSV line and the
// database row, and the SQLite insert and the CSV append on their own. 64 modules polled back to
// back give about one record every 12 ms at 115200 baud, so logging must stay well under that.

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include "link/status_line.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"
#include "recordlog/csv_log.h"
#include "recordlog/database_log.h"
#include "recordlog/record_log.h"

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

recordlog::LogRow row(int n) {
  return recordlog::logRow(sampleRecord(n), "2026-12-13 09-05-07", std::to_string(1 + n % 64));
}

// A record log in a fresh DataAccess folder with its database open, and the next row to log.
struct LogFixture {
  test::TempDir dir;
  test::FixedClock clock;
  link::StatusLine status;
  recordlog::RecordLog log{dir.path(), clock, status, nullptr};
  int i = 0;
  LogFixture() {
    log.openDatabase();
    log.flush();
  }
  void logNext() {
    const auto r = row(i++);
    log.logMoreModule(r.recordTime, r.serial, r.values);
  }
};

// What the poll tick pays per record: the hand-over to the writer thread. The queues are emptied
// outside the timing now and then, so none overflows.
void BM_LogOnCaller(benchmark::State& state) {
  LogFixture f;
  for (auto _ : state) {
    f.logNext();
    if (f.i % 1000 == 0) {
      state.PauseTiming();
      f.log.flush();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogOnCaller)->Unit(benchmark::kMicrosecond);

// The whole path: 64 records handed over and waited for until each is in its CSV file and the
// database; the time per record is the time of an iteration over 64.
void BM_CsvAndDatabase(benchmark::State& state) {
  LogFixture f;
  for (auto _ : state) {
    for (int n = 0; n < 64; ++n) f.logNext();
    f.log.flush();
  }
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_CsvAndDatabase)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One row per transaction, on the calling thread: what a record costs the writer when records come
// one at a time.
void BM_DatabaseInsertOnly(benchmark::State& state) {
  test::TempDir dir;
  recordlog::DatabaseLog database(dir.path());
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(database.insert(recordlog::LogTable::MoreModule, row(i++)));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DatabaseInsertOnly)->Unit(benchmark::kMicrosecond);

// One line per call, on the calling thread: lock, look the name up, write, unlock (the file stays open).
void BM_CsvAppendOnly(benchmark::State& state) {
  test::TempDir dir;
  recordlog::CsvLog csv(dir.path());
  int i = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(csv.append(recordlog::LogTable::MoreModule,
                                        {recordlog::csvLine(recordlog::LogTable::MoreModule, row(i++))}));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CsvAppendOnly)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv); // the SQL driver plugins are found through the application
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
