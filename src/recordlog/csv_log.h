#pragma once
// The telemetry CSV files NoModule.csv, SingleModule.csv and MoreModule.csv in the DataAccess folder.
// Every field, the last one included, ends with a comma and every line with CR LF. A file that does
// not exist is created with the header line, and the lines that created it follow it. Two processes
// logging into one folder (a service and a manual run) create a file once: it appears with its header
// in place, and the lines of the other follow.
//
// Lines reach a file whole or not at all: a write that fails or stops short (disk full, file locked)
// is cut back to the size the file had before, so the next line starts on its own line. A file found
// ending in the middle of a line (left so by another program or a crash) gets a line end before our
// first line. Writers in other processes wait for each other while they append (an advisory lock on
// the file).
//
// A file stays open between calls. Each call, under the lock, looks the name up again: a file that
// was removed or renamed meanwhile (moved away to be kept, say) gets no more lines, and the next go
// to the file now at the name, or to a new one. (On Windows, where an open file cannot be moved or
// removed, each call closes it again.)
//
// Not synchronised: used by one thread at a time (the record writer's).

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "link/message.h"
#include "recordlog/log_row.h"

namespace bms::recordlog {

namespace csv_message {
inline constexpr std::string_view kOpenFailed = BMS_TR("Fail to open record file!");   // existing file
inline constexpr std::string_view kBuildFailed = BMS_TR("Fail to build record file!"); // new file
} // namespace csv_message

// "NoModule.csv", "SingleModule.csv", "MoreModule.csv".
std::string csvFileName(LogTable table);
// Header line without its line end: "RecordTime,[SerialNO,]PACK,...,TotalDiscSOC,".
std::string csvHeader(LogTable table);
// Data line without its line end: the record time, the serial text (not for NoModule) and the
// 37 values, each followed by a comma.
std::string csvLine(LogTable table, const LogRow& row);

class CsvLog {
public:
  enum class Outcome {
    Appended,     // lines added to an existing file
    Created,      // new file with the header and the lines
    OpenFailed,   // existing file could not be opened or written: "Fail to open record file!"
    BuildFailed,  // file could not be created (missing folder, no access): "Fail to build record file!"
  };
  struct Result {
    Outcome outcome = Outcome::Appended;
    std::string error; // the system's reason, empty on success
    bool ok() const { return outcome == Outcome::Appended || outcome == Outcome::Created; }
  };

  explicit CsvLog(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ~CsvLog();
  CsvLog(const CsvLog&) = delete;
  CsvLog& operator=(const CsvLog&) = delete;

  // Appends the lines (without line ends) to the table's file, all of them or none.
  Result append(LogTable table, const std::vector<std::string>& lines);

  std::filesystem::path path(LogTable table) const { return folder_ / csvFileName(table); }
  const std::filesystem::path& folder() const { return folder_; }

  // The status-line message of a failed outcome.
  static std::string_view message(Outcome outcome);

private:
  // A table's file as it was opened.
  struct OpenFile {
    int fd = -1;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool endChecked = false; // its end was looked at and ends with a line end
  };
  enum class Locked { Done, Moved };

  // Opens the file at the name, creating it whole with `header` and `body` when it is missing; sets
  // `created` when that made it.
  Result open(OpenFile& file, const std::filesystem::path& path, const std::string& header, const std::string& body,
              bool& created);
  // Under a lock that other writers of ours wait for: Moved when the name no longer leads to the open
  // file, else the lines appended (an empty file gets `header` first; a file found ending in the
  // middle of a line, a line end).
  Locked appendLocked(OpenFile& file, const std::filesystem::path& path, const std::string& header,
                      const std::string& body, Result& result);
  static void close(OpenFile& file);

  std::filesystem::path folder_;
  std::array<OpenFile, 3> files_{};
};

} // namespace bms::recordlog
