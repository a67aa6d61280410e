/*
 * Builds comma-terminated CSV lines for log rows and appends each to its table's file, writing the
 * header first for a new file. Failures go to the status line and come back as an Outcome.
 */
#include "telemetry/csv_log.h"

#include <fstream>
#include <system_error>

namespace bms::telemetry {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

void addField(std::string& line, std::string_view field) {
  line += field;
  line += ',';
}

// Writes `text` to a file opened with `mode`; false when the open or the write fails.
bool writeFile(const std::filesystem::path& path, std::ios::openmode mode, const std::string& text) {
  // Binary mode writes the CR LF as given, without line-end translation.
  std::ofstream out(path, mode | std::ios::binary);
  if (!out) return false;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  // close flushes the buffer, so a failed write may only show after it; fail() covers both.
  return !out.fail();
}

} // namespace

std::string csvFileName(LogTable table) { return std::string(tableName(table)) + ".csv"; }

std::string csvHeader(LogTable table) {
  std::string line;
  addField(line, log_column::kRecordTime);
  if (hasSerial(table)) addField(line, log_column::kSerial);
  for (const auto name : log_column::kValues) addField(line, name);
  return line;
}

std::string csvLine(LogTable table, const LogRow& row) {
  std::string line;
  // Room for the time, the serial and 37 values of about eight characters each.
  line.reserve(32 + row.serial.size() + 37 * 8);
  addField(line, row.recordTime);
  if (hasSerial(table)) addField(line, row.serial);
  for (const auto& value : row.values) addField(line, value);
  return line;
}

CsvLog::Outcome CsvLog::append(LogTable table, const LogRow& row) {
  const auto file = path(table);
  std::string text = csvLine(table, row);
  text += kLineEnd;

  std::error_code ec;
  // An error in exists reads as false, so the file is treated as new and the create path reports
  // any failure.
  const bool exists = std::filesystem::exists(file, ec);
  if (exists) {
    if (writeFile(file, std::ios::app, text)) return Outcome::Appended;
    status_.failure(csv_message::kOpenFailed);
    return Outcome::OpenFailed;
  }

  std::string created = csvHeader(table);
  created += kLineEnd;
  created += text;
  // Opened for appending all the same: a file another program created meanwhile is never truncated.
  if (writeFile(file, std::ios::app, created)) return Outcome::Created;
  status_.failure(csv_message::kBuildFailed);
  return Outcome::BuildFailed;
}

} // namespace bms::telemetry
