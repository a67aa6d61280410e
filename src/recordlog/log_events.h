#pragma once
// What the record writer and the forwarder tell the user, handed from their threads to the thread
// that owns the status line and the information log (the window's, or bmsctl's main thread). The
// worker pushes; the owner takes everything at its next tick and shows it (record_log.h).

#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "link/message.h"
#include "recordlog/log_row.h"

namespace bms::recordlog {

// Where records go: the three CSV files, the local database, the server.
enum class LogSink { NoModuleCsv, SingleModuleCsv, MoreModuleCsv, Database, Server };
inline constexpr std::size_t kLogSinkCount = 5;

constexpr LogSink csvSink(LogTable table) { return static_cast<LogSink>(static_cast<int>(table)); }
constexpr std::size_t sinkIndex(LogSink sink) { return static_cast<std::size_t>(sink); }

struct LogEvent {
  LogSink sink = LogSink::Database;
  bool failing = true;     // true: writing stopped working; false: it works again
  link::Message status;    // for the status line
  std::string note;        // for the information log
  bool mustShow = false;   // a recovery that reports lost items is shown whatever the limit says
  bool noteOnly = false;   // neither failure nor recovery: a fact to show as it comes (a new link)
};

// Thread-safe; any thread pushes, the owner takes.
class LogEventQueue {
public:
  void push(LogEvent event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }
  std::vector<LogEvent> takeAll() {
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
  }

private:
  std::mutex mutex_;
  std::vector<LogEvent> events_;
};

} // namespace bms::recordlog
