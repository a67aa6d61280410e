#include "recordlog/csv_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace bms::recordlog {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

void addField(std::string& line, std::string_view field) {
  line += field;
  line += ',';
}

std::string systemText(int error) { return error ? std::strerror(error) : "write incomplete"; }

std::FILE* openFile(const std::filesystem::path& file, bool forReading) {
#ifdef _WIN32
  return _wfopen(file.c_str(), forReading ? L"rb" : L"ab");
#else
  return std::fopen(file.c_str(), forReading ? "rb" : "ab");
#endif
}

// Writes `text` to the end of `file` in one piece; 0, or the error number of the failure.
int appendBytes(const std::filesystem::path& file, const std::string& text) {
  errno = 0;
  std::FILE* out = openFile(file, false);
  if (!out) return errno ? errno : EIO;
  std::setvbuf(out, nullptr, _IONBF, 0); // no buffer: a short write shows in fwrite's count
  const std::size_t written = std::fwrite(text.data(), 1, text.size(), out);
  int error = written == text.size() ? 0 : (errno ? errno : EIO);
  if (std::fclose(out) != 0 && error == 0) error = errno ? errno : EIO;
  return error;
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
  line.reserve(32 + row.serial.size() + 37 * 8);
  addField(line, row.recordTime);
  if (hasSerial(table)) addField(line, row.serial);
  for (const auto& value : row.values) addField(line, value);
  return line;
}

std::string_view CsvLog::message(Outcome outcome) {
  switch (outcome) {
  case Outcome::OpenFailed: return csv_message::kOpenFailed;
  case Outcome::BuildFailed: return csv_message::kBuildFailed;
  default: return {};
  }
}

bool CsvLog::endsWithLineEnd(LogTable table, const std::filesystem::path& file) {
  bool& checked = endChecked_[static_cast<std::size_t>(table)];
  if (checked) return true;
  std::FILE* in = openFile(file, true);
  if (!in) return true; // the append reports the file
  const bool ends = std::fseek(in, -1, SEEK_END) == 0 && std::fgetc(in) == '\n';
  std::fclose(in);
  return ends;
}

CsvLog::Result CsvLog::append(LogTable table, const std::vector<std::string>& lines) {
  const auto file = path(table);
  bool& checked = endChecked_[static_cast<std::size_t>(table)];
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  const bool exists = std::filesystem::exists(status);
  if (exists && !std::filesystem::is_regular_file(status))
    return {Outcome::OpenFailed, file.filename().string() + " is not a file"};

  std::string text;
  std::uintmax_t before = 0;
  if (exists) {
    before = std::filesystem::file_size(file, ec);
    if (ec) return {Outcome::OpenFailed, ec.message()};
    if (before > 0 && !endsWithLineEnd(table, file)) text += kLineEnd;
  } else {
    text = csvHeader(table);
    text += kLineEnd;
  }
  for (const auto& line : lines) {
    text += line;
    text += kLineEnd;
  }

  const int error = appendBytes(file, text);
  if (error == 0) {
    checked = true;
    return {exists ? Outcome::Appended : Outcome::Created, {}};
  }
  // Whatever part of the text reached the file goes again: the file is as it was before.
  if (exists)
    std::filesystem::resize_file(file, before, ec);
  else
    std::filesystem::remove(file, ec);
  if (ec) checked = false; // could not cut back: look at the end again next time
  return {exists ? Outcome::OpenFailed : Outcome::BuildFailed, systemText(error)};
}

} // namespace bms::recordlog
