#include "recordlog/csv_log.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace bms::recordlog {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

void addField(std::string& line, std::string_view field) {
  line += field;
  line += ',';
}

std::string systemText(int error) { return error ? std::strerror(error) : "write incomplete"; }

enum class Mode { Read, Append, CreateNew };

std::FILE* openFile(const std::filesystem::path& file, Mode mode) {
#ifdef _WIN32
  return _wfopen(file.c_str(), mode == Mode::Read ? L"rb" : mode == Mode::Append ? L"ab" : L"wbx");
#else
  return std::fopen(file.c_str(), mode == Mode::Read ? "rb" : mode == Mode::Append ? "ab" : "wbx");
#endif
}

// Writes `text` to `file` in one piece, at its end or into a file that must not exist yet ("x": the
// open fails with EEXIST when it does); 0, or the error number of the failure.
int writeBytes(const std::filesystem::path& file, const std::string& text, Mode mode) {
  errno = 0;
  std::FILE* out = openFile(file, mode);
  if (!out) return errno ? errno : EIO;
  std::setvbuf(out, nullptr, _IONBF, 0); // no buffer: a short write shows in fwrite's count
  const std::size_t written = std::fwrite(text.data(), 1, text.size(), out);
  int error = written == text.size() ? 0 : (errno ? errno : EIO);
  if (std::fclose(out) != 0 && error == 0) error = errno ? errno : EIO;
  return error;
}

// A name beside `file` that no other writer uses: this process's id and a counter of its own.
std::filesystem::path privateName(const std::filesystem::path& file) {
  static std::atomic<unsigned> counter{0};
#ifdef _WIN32
  const long long process = _getpid();
#else
  const long long process = getpid();
#endif
  return file.parent_path() /
         ("." + file.filename().string() + "." + std::to_string(process) + "." + std::to_string(counter++) + ".new");
}

// Creates `file` holding `text` (its header and first lines) unless it exists. Another process may
// log into the same folder: the text is written under a private name first and then linked to the
// file's name in one step, so no writer ever finds the file without its header, and of two writers
// that both found it missing exactly one creates it. 0, EEXIST when the file exists (the caller
// appends instead), or the error number of the failure.
int createWhole(const std::filesystem::path& file, const std::string& text) {
  const std::filesystem::path draft = privateName(file);
  if (const int error = writeBytes(draft, text, Mode::CreateNew)) {
    std::error_code ec;
    std::filesystem::remove(draft, ec);
    return error;
  }
  std::error_code linked;
  std::filesystem::create_hard_link(draft, file, linked);
  std::error_code ec;
  std::filesystem::remove(draft, ec);
  if (!linked) return 0;
  if (linked == std::errc::file_exists) return EEXIST;
  // A file system without hard links (FAT, some shares): an exclusive create is the next best; the
  // header and the lines still go in one write right after it.
  const int error = writeBytes(file, text, Mode::CreateNew);
  if (error != 0 && error != EEXIST) std::filesystem::remove(file, ec);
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
  std::FILE* in = openFile(file, Mode::Read);
  if (!in) return true; // the append reports the file
  const bool ends = std::fseek(in, -1, SEEK_END) == 0 && std::fgetc(in) == '\n';
  std::fclose(in);
  return ends;
}

CsvLog::Result CsvLog::append(LogTable table, const std::vector<std::string>& lines) {
  const auto file = path(table);
  bool& checked = endChecked_[static_cast<std::size_t>(table)];
  std::string body;
  for (const auto& line : lines) {
    body += line;
    body += kLineEnd;
  }

  std::error_code ec;
  auto status = std::filesystem::status(file, ec);
  if (!std::filesystem::exists(status)) {
    const int error = createWhole(file, csvHeader(table) + std::string(kLineEnd) + body);
    if (error == 0) {
      checked = true;
      return {Outcome::Created, {}};
    }
    if (error != EEXIST) return {Outcome::BuildFailed, systemText(error)};
    // Another writer created it a moment ago: the lines go after its own.
    status = std::filesystem::status(file, ec);
  }
  if (!std::filesystem::is_regular_file(status)) return {Outcome::OpenFailed, file.filename().string() + " is not a file"};

  const std::uintmax_t before = std::filesystem::file_size(file, ec);
  if (ec) return {Outcome::OpenFailed, ec.message()};
  const std::string text = (before > 0 && !endsWithLineEnd(table, file) ? std::string(kLineEnd) : std::string()) + body;
  const int error = writeBytes(file, text, Mode::Append);
  if (error == 0) {
    checked = true;
    return {Outcome::Appended, {}};
  }
  // Whatever part of the text reached the file goes again: the file is as it was before.
  std::filesystem::resize_file(file, before, ec);
  if (ec) checked = false; // could not cut back: look at the end again next time
  return {Outcome::OpenFailed, systemText(error)};
}

} // namespace bms::recordlog
