#include "trends/history_loader.h"

#include <chrono>

#include "recordlog/history_reader.h"
#include "trends/local_time.h"

namespace bms::trends {

HistoryLoader::HistoryLoader(std::filesystem::path databaseFile) : file_(std::move(databaseFile)) {}

HistoryLoader::~HistoryLoader() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void HistoryLoader::request(const HistoryRequest& request) {
  {
    std::lock_guard lock(mutex_);
    pending_ = request;
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  wake_.notify_all();
}

std::optional<HistoryResult> HistoryLoader::take() {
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
    const HistoryRequest request = *pending_;
    pending_.reset();
    lock.unlock();

    const auto started = std::chrono::steady_clock::now();
    HistoryResult result{request.id, {}, {}};
    const recordlog::HistoryQuery query{request.address, databaseTimeText(request.from), databaseTimeText(request.to)};
    result.error = reader.read(query, [&](const recordlog::HistoryRow& row) {
      if (const auto time = parseLocalTime(row.recordTime))
        result.points.push_back(trendPoint(*time, std::span<const std::int64_t, 37>(row.values)));
      std::lock_guard stopCheck(mutex_);
      return !stop_ && !pending_; // a newer request makes this one moot
    });
    lastReadMs_ = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();

    lock.lock();
    if (!pending_) {
      ready_ = std::move(result);
      hasResult_.store(true, std::memory_order_release);
    }
  }
}

} // namespace bms::trends
