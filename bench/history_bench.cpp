// Loading a day of one module's history for the trends page, through the page's own path (the
// history loader's thread, the bound query on the (module, RecordTime) index, the points made from
// the rows), from a record log that holds a bus polled at line speed.
//
// A week of 64 modules at about one record a second each is some 39 million rows, too many to build
// here. The read touches the index once and then one table page per row of the module (its rows
// lie between those of the other modules, about 12 rows a page), so what it costs follows the rows
// of the module in the range, not the size of the file. The file is therefore built with 16 modules
// interleaved (already fewer than one row of the module per page) over 26 hours, so the range
// holds the module's full day of 86,400 rows among 1.5 million: BM_LoadDayOfOneModule. The
// same read from a file with a fourth of the hours (and rows) shows how little the file's size adds:
// BM_LoadDayOfOneModule/hours:6 reads its 6 h. The file is in the operating system's cache
// (warm), as it is for a window that has been logging to it.
//
// columns:0 reads every row, as the page did before it thinned the history; columns:1600 is the
// page's read: a first sample (one row a column) for the first picture, then the whole range thinned
// to each column's extremes. first_picture_ms is the time from the request to the first result the
// page can draw; the iteration time is the time to the whole result.

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>

#include "support/temp_dir.h"
#include "recordlog/database_log.h"
#include "trends/history_loader.h"
#include "trends/local_time.h"

using namespace bms;

namespace {

constexpr int kModules = 16;
constexpr std::int64_t kEnd = 2'000'000'000; // local seconds of the newest rows

// The record log's file with `hours` of kModules modules, one row of each a second, in time order
// as polling writes them (table MoreModule, SerialNO the address).
std::filesystem::path buildLog(const std::filesystem::path& folder, int hours) {
  {
    recordlog::DatabaseLog log(folder); // the tables, the columns and the indexes as the window makes them
    if (const std::string error = log.open(); !error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
  }
  const auto file = folder / std::string(recordlog::kDatabaseFileName);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "history-bench");
    db.setDatabaseName(QString::fromStdString(file.string()));
    db.open();
    QSqlQuery q(db);
    q.exec("PRAGMA journal_mode=WAL");
    q.exec("BEGIN");
    std::string sql = "INSERT INTO MoreModule (" + recordlog::joinedColumns(recordlog::LogTable::MoreModule, true) +
                      ") VALUES (?,?";
    for (std::size_t i = 0; i < recordlog::log_column::kValues.size(); ++i) sql += ",?";
    q.prepare(QString::fromStdString(sql + ")"));
    for (std::int64_t t = kEnd - hours * 3600LL; t < kEnd; ++t) {
      const QString time = QString::fromStdString(trends::databaseTimeText(t));
      for (int m = 1; m <= kModules; ++m) {
        q.addBindValue(time);
        q.addBindValue(QString::number(m));
        for (std::size_t i = 0; i < recordlog::log_column::kValues.size(); ++i)
          q.addBindValue(static_cast<qlonglong>(i < 2 ? 52000 + t % 500 : 3300 + (t + m) % 40));
        q.exec();
      }
    }
    q.exec("COMMIT");
    q.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  QSqlDatabase::removeDatabase("history-bench");
  return file;
}

// One file per number of hours, built once for the run.
struct BuiltLog {
  test::TempDir dir;
  std::filesystem::path file;
  double buildSeconds = 0;
};
const BuiltLog& builtLog(int hours) {
  static std::map<int, std::unique_ptr<BuiltLog>> logs;
  auto& log = logs[hours];
  if (!log) {
    log = std::make_unique<BuiltLog>();
    const auto built = std::chrono::steady_clock::now();
    log->file = buildLog(log->dir.path(), hours);
    log->buildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - built).count();
  }
  return *log;
}

void BM_LoadDayOfOneModule(benchmark::State& state) {
  const int hours = static_cast<int>(state.range(0));
  const auto columns = static_cast<std::size_t>(state.range(1));
  const BuiltLog& log = builtLog(hours);
  const auto& file = log.file;
  const double buildSeconds = log.buildSeconds;

  trends::HistoryLoader loader(file);
  std::uint64_t id = 0;
  std::size_t points = 0, firstPoints = 0;
  double firstMs = 0;
  for (auto _ : state) {
    const auto asked = std::chrono::steady_clock::now();
    loader.request({++id, 1, kEnd - 24 * 3600, kEnd, columns});
    std::optional<trends::HistoryResult> result;
    bool first = true;
    do {
      while (!(result = loader.take())) std::this_thread::sleep_for(std::chrono::microseconds(200));
      if (first) {
        firstMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
        firstPoints = result->points.size();
        first = false;
      }
    } while (result->sample);
    if (!result->error.empty()) state.SkipWithError(result->error.c_str());
    points = result->points.size();
  }
  state.counters["first_picture_ms"] = firstMs / static_cast<double>(state.iterations());
  state.counters["first_points"] = static_cast<double>(firstPoints);
  state.counters["rows_in_file"] = static_cast<double>(hours) * 3600.0 * kModules;
  state.counters["points_loaded"] = static_cast<double>(points);
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
  state.counters["build_s"] = buildSeconds;
}

BENCHMARK(BM_LoadDayOfOneModule)
    ->ArgNames({"hours", "columns"})
    ->Args({26, 0})
    ->Args({26, static_cast<long>(trends::TrendsModel::kHistoryColumns)})
    ->Args({6, static_cast<long>(trends::TrendsModel::kHistoryColumns)})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

} // namespace

int main(int argc, char** argv) {
  // Qt Sql loads its driver through the application object.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
