#include "recordlog/csv_log.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#else
#include <sys/file.h>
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

enum class Mode { Update, CreateNew };

// Update: read anywhere, write at the end, created when missing; CreateNew: fails with EEXIST when
// the file exists.
std::FILE* openFile(const std::filesystem::path& file, Mode mode) {
#ifdef _WIN32
  return _wfopen(file.c_str(), mode == Mode::Update ? L"ab+" : L"wbx");
#else
  return std::fopen(file.c_str(), mode == Mode::Update ? "ab+" : "wbx");
#endif
}

int lastError() { return errno ? errno : EIO; }

// Writes `text` at the stream's end in one piece; 0, or the error number of the failure.
int writeAll(std::FILE* out, const std::string& text) {
  errno = 0;
  std::setvbuf(out, nullptr, _IONBF, 0); // no buffer: a short write shows in fwrite's count
  if (std::fseek(out, 0, SEEK_END) != 0) return lastError();
  const std::size_t written = std::fwrite(text.data(), 1, text.size(), out);
  return written == text.size() ? 0 : lastError();
}

// Another process's writer of the same file (a service and a manual run on one folder) waits while
// this one looks at the file's end and appends, and the other way round. Advisory: only writers
// that ask for it wait, and ours all do. (Not on Windows, where nothing is locked.)
class FileLock {
public:
  explicit FileLock(std::FILE* file) {
#ifndef _WIN32
    fd_ = ::fileno(file);
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
#else
    (void)file;
#endif
  }
  ~FileLock() {
#ifndef _WIN32
    ::flock(fd_, LOCK_UN);
#endif
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

private:
  int fd_ = -1;
};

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

// The file system takes no hard links (FAT, some shares).
constexpr int kNoLinks = -1;

// Creates `file` holding `text` (its header and first lines) unless it exists. Another process may
// log into the same folder: the text is written under a private name first and then linked to the
// file's name in one step, so no writer ever finds the file without its header, and of two writers
// that both found it missing exactly one creates it. 0, EEXIST when the file exists, kNoLinks, or
// the error number of the failure; nothing is left behind unless it is 0.
int createWhole(const std::filesystem::path& file, const std::string& text) {
  const std::filesystem::path draft = privateName(file);
  std::error_code ec;
  std::FILE* out = openFile(draft, Mode::CreateNew);
  if (!out) return lastError();
  int error = writeAll(out, text);
  if (std::fclose(out) != 0 && error == 0) error = lastError();
  if (error == 0) {
    std::error_code linked;
    std::filesystem::create_hard_link(draft, file, linked);
    error = !linked ? 0 : linked == std::errc::file_exists ? EEXIST : kNoLinks;
  }
  std::filesystem::remove(draft, ec);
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

CsvLog::Result CsvLog::append(LogTable table, const std::vector<std::string>& lines) {
  const auto file = path(table);
  std::string body;
  for (const auto& line : lines) {
    body += line;
    body += kLineEnd;
  }
  const std::string header = csvHeader(table) + std::string(kLineEnd);

  std::error_code ec;
  auto status = std::filesystem::status(file, ec);
  if (!std::filesystem::exists(status)) {
    const int error = createWhole(file, header + body);
    if (error == 0) {
      endChecked_[static_cast<std::size_t>(table)] = true;
      return {Outcome::Created, {}};
    }
    if (error != EEXIST && error != kNoLinks) return {Outcome::BuildFailed, systemText(error)};
    // Another writer created it a moment ago, or this file system makes it the plain way: appended
    // under the lock below, an empty file gaining the header first.
    status = std::filesystem::status(file, ec);
  }
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    return {Outcome::OpenFailed, file.filename().string() + " is not a file"};
  return appendLocked(table, file, header, body);
}

CsvLog::Result CsvLog::appendLocked(LogTable table, const std::filesystem::path& file, const std::string& header,
                                    const std::string& body) {
  bool& checked = endChecked_[static_cast<std::size_t>(table)];
  errno = 0;
  std::FILE* out = openFile(file, Mode::Update);
  if (!out) return {Outcome::OpenFailed, systemText(lastError())};
  Result result;
  {
    const FileLock lock(out);
    std::error_code ec;
    const std::uintmax_t before = std::filesystem::file_size(file, ec);
    std::string text;
    if (ec) {
      result = {Outcome::OpenFailed, ec.message()};
    } else if (before == 0) {
      text = header + body;
      result.outcome = Outcome::Created;
    } else {
      // A file left ending in the middle of a line (another program, a crash): our lines start on
      // their own. Looked at once; then our own writes, under the lock, keep it whole.
      if (!checked && (std::fseek(out, -1, SEEK_END) != 0 || std::fgetc(out) != '\n')) text = kLineEnd;
      text += body;
    }
    if (result.ok()) {
      if (const int error = writeAll(out, text); error != 0) {
        // Whatever part of the text reached the file goes again: the file is as it was before (no
        // other writer of ours has written meanwhile: they wait for the lock).
        std::filesystem::resize_file(file, before, ec);
        checked = !ec && checked; // could not cut back: look at the end again next time
        result = {before == 0 ? Outcome::BuildFailed : Outcome::OpenFailed, systemText(error)};
      } else {
        checked = true;
      }
    }
  }
  if (std::fclose(out) != 0 && result.ok()) {
    checked = false;
    result = {Outcome::OpenFailed, systemText(lastError())};
  }
  return result;
}

} // namespace bms::recordlog
