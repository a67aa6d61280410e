/*
 * One worker thread, started by the first request, waits on wake_ for a pending request, takes it
 * under mutex_ and reads with the lock released. For a request with columns it first publishes a
 * coarse sample from a few rows. It then reads the whole range through ColumnDecimation and
 * publishes that, and the owner picks up each result with take. A request arriving mid-read makes
 * every row callback return false and stops publish from storing, so only the latest request's
 * results reach ready_.
 */
#include "trends/history_loader.h"

#include <algorithm>
#include <chrono>

#include "recordlog/history_reader.h"
#include "trends/column_decimation.h"
#include "trends/local_time.h"

namespace bms::trends {

HistoryLoader::HistoryLoader(std::filesystem::path databaseFile) : file_(std::move(databaseFile)) {}

HistoryLoader::~HistoryLoader() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so that the thread cannot check stop_ and then miss this notification
    // before it waits.
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void HistoryLoader::request(const HistoryRequest& request) {
  {
    std::lock_guard lock(mutex_);
    // Overwrites any request the thread has not yet taken, so only the latest one waits.
    pending_ = request;
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  wake_.notify_all();
}

std::optional<HistoryResult> HistoryLoader::take() {
  // This acquire pairs with the release store in publish; ready_ itself is still read under the
  // lock.
  if (!hasResult_.load(std::memory_order_acquire)) return std::nullopt; // the tick's usual case: no lock
  std::lock_guard lock(mutex_);
  hasResult_ = false;
  std::optional<HistoryResult> result = std::move(ready_);
  ready_.reset();
  return result;
}

void HistoryLoader::run() {
  // The reader (and its connection) lives and dies on this thread.
  recordlog::HistoryReader reader(file_);
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stop_ || pending_.has_value(); });
    if (stop_) return;
    // Copied out and cleared before unlocking, so a request that arrives during the read shows up
    // as pending_ to wanted and publish.
    const HistoryRequest request = *pending_;
    pending_.reset();
    lock.unlock();

    const auto started = std::chrono::steady_clock::now();
    const auto wanted = [this] {
      std::lock_guard stopCheck(mutex_);
      return !stop_ && !pending_; // a newer request makes this one moot
    };
    const auto publish = [this](HistoryResult result) {
      std::lock_guard publishing(mutex_);
      if (pending_) return;
      ready_ = std::move(result);
      hasResult_.store(true, std::memory_order_release);
    };
    if (request.columns > 0) {
      HistoryResult sample{request.id, {}, {}, true};
      sample.error = reader.readFirstRows(request.address, sampleRanges(request), [&](const recordlog::HistoryRow& row) {
        if (const auto time = parseLocalTime(row.recordTime))
          sample.points.push_back(trendPoint(*time, std::span<const std::int64_t, 37>(row.values)));
        return wanted();
      });
      firstMs_ = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
      // A failed sample is not published, but the full read below still runs.
      if (sample.error.empty()) publish(std::move(sample));
    }

    HistoryResult result{request.id, {}, {}};
    ColumnDecimation thinned(request.from, request.to, request.columns);
    const recordlog::HistoryQuery query{request.address, databaseTimeText(request.from), databaseTimeText(request.to)};
    result.error = reader.read(query, [&](const recordlog::HistoryRow& row) {
      if (const auto time = parseLocalTime(row.recordTime)) {
        const TrendPoint point = trendPoint(*time, std::span<const std::int64_t, 37>(row.values));
        if (request.columns > 0)
          thinned.add(point);
        else
          result.points.push_back(point);
      }
      return wanted();
    });
    if (request.columns > 0) result.points = thinned.take();
    lastReadMs_ = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    publish(std::move(result));
    // Relocked before looping back, because the wait needs the lock held.
    lock.lock();
  }
}

std::vector<std::pair<std::string, std::string>> HistoryLoader::sampleRanges(const HistoryRequest& request) {
  std::vector<std::pair<std::string, std::string>> ranges;
  const std::int64_t width = request.to - request.from + 1;
  // Example: from 0, to 99 and 8 columns give two samples ending at 50 and 100, so the ranges are
  // 0..49 and 50..99. With fewer columns than kColumnsPerSample, the max keeps one sample.
  const std::size_t samples = std::max<std::size_t>(1, request.columns / kColumnsPerSample);
  std::int64_t start = request.from;
  for (std::size_t c = 1; c <= samples && start <= request.to; ++c) {
    const std::int64_t end = request.from + static_cast<std::int64_t>(static_cast<double>(width) * static_cast<double>(c) /
                                                                      static_cast<double>(samples));
    if (end <= start) continue; // a column narrower than a second
    ranges.emplace_back(databaseTimeText(start), databaseTimeText(end - 1));
    start = end;
  }
  return ranges;
}

} // namespace bms::trends
