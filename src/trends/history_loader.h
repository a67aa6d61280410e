#pragma once
// Reads the trends' history from the record log on a thread of its own, so that a long read (a day
// of a module polled every second) never holds up the window. The owner hands in requests and takes
// the results at its tick; a request not yet started gives way to a newer one.
//
// Threads: the owner calls every public function; the loader's thread owns the HistoryReader (with
// its Qt Sql connection) from its start to its end. They share only the state behind `mutex_`.

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "trends/trends_model.h"

namespace bms::trends {

class HistoryLoader {
public:
  explicit HistoryLoader(std::filesystem::path databaseFile);
  ~HistoryLoader();
  HistoryLoader(const HistoryLoader&) = delete;
  HistoryLoader& operator=(const HistoryLoader&) = delete;

  void request(const HistoryRequest& request);
  // The result of the last request read, once; nothing while none is ready.
  std::optional<HistoryResult> take();

  // How long the last read took, in milliseconds (for the page's status), and how long its first
  // sample took (requests with columns).
  std::int64_t lastReadMs() const { return lastReadMs_; }
  std::int64_t firstSampleMs() const { return firstMs_; }

  // The first sample takes a row for every this many columns: a picture in a few index seeks.
  static constexpr std::size_t kColumnsPerSample = 4;
  // The record-time ranges of the first sample: one per kColumnsPerSample columns, none narrower
  // than a second.
  static std::vector<std::pair<std::string, std::string>> sampleRanges(const HistoryRequest& request);

private:
  void run();

  std::filesystem::path file_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<HistoryRequest> pending_;
  std::optional<HistoryResult> ready_;
  std::atomic<bool> hasResult_{false};
  std::atomic<std::int64_t> lastReadMs_{0};
  std::atomic<std::int64_t> firstMs_{0};
  bool stop_ = false;
  std::thread thread_; // started with the first request
};

} // namespace bms::trends
