#pragma once
// The telemetry CSV files NoModule.csv, SingleModule.csv and MoreModule.csv in the DataAccess folder.
// Each line is opened, written and closed on its own; every field, the last one included, ends with
// a comma and every line with CR LF. A file that does not exist is created with the header line, and
// the record that created it follows as the first data line.

#include <filesystem>
#include <string>
#include <string_view>

#include "link/status_line.h"
#include "telemetry/log_row.h"

namespace bms::telemetry {

namespace csv_message {
inline constexpr std::string_view kOpenFailed = "Fail to open record file!";   // existing file
inline constexpr std::string_view kBuildFailed = "Fail to build record file!"; // new file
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
    Appended,     // data line added to an existing file
    Created,      // new file with the header and the data line
    OpenFailed,   // existing file could not be opened or written: "Fail to open record file!"
    BuildFailed,  // file could not be created (missing folder, no access): "Fail to build record file!"
  };

  CsvLog(std::filesystem::path folder, link::StatusLine& status) : folder_(std::move(folder)), status_(status) {}

  Outcome append(LogTable table, const LogRow& row);

  std::filesystem::path path(LogTable table) const { return folder_ / csvFileName(table); }
  const std::filesystem::path& folder() const { return folder_; }

private:
  std::filesystem::path folder_;
  link::StatusLine& status_;
};

} // namespace bms::telemetry
