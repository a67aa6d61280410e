#include "recordlog/csv_log.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <process.h>
#else
#include <sys/file.h>
#include <unistd.h>
#endif

namespace bms::recordlog {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

inline void addField(std::string& line, std::string_view field) {
  line.append(field.data(), field.size()).push_back(',');
}

std::string systemText(int error) { return error ? std::strerror(error) : "write incomplete"; }

int lastError() { return errno ? errno : EIO; }

// The few file calls the log makes, on file descriptors.
namespace sys {
#ifdef _WIN32
using Stat = struct _stat64;
inline int open(const std::filesystem::path& file, bool create) {
  return ::_wopen(file.c_str(), _O_RDWR | _O_APPEND | _O_BINARY | (create ? _O_CREAT : 0), _S_IREAD | _S_IWRITE);
}
inline bool stat(const std::filesystem::path& file, Stat& st) { return ::_wstat64(file.c_str(), &st) == 0; }
inline bool fstat(int fd, Stat& st) { return ::_fstat64(fd, &st) == 0; }
inline long long write(int fd, const char* data, std::size_t size) {
  return ::_write(fd, data, static_cast<unsigned>(size > 0x40000000 ? 0x40000000 : size));
}
inline int readByteAt(int fd, std::uint64_t offset) {
  unsigned char c = 0;
  if (::_lseeki64(fd, static_cast<long long>(offset), SEEK_SET) < 0 || ::_read(fd, &c, 1) != 1) return -1;
  return c;
}
inline bool truncate(int fd, std::uint64_t size) { return ::_chsize_s(fd, static_cast<long long>(size)) == 0; }
inline void close(int fd) { ::_close(fd); }
inline bool regular(const Stat& st) { return (st.st_mode & _S_IFMT) == _S_IFREG; }
#else
using Stat = struct ::stat;
inline int open(const std::filesystem::path& file, bool create) {
  return ::open(file.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
}
inline bool stat(const std::filesystem::path& file, Stat& st) { return ::stat(file.c_str(), &st) == 0; }
inline bool fstat(int fd, Stat& st) { return ::fstat(fd, &st) == 0; }
inline long long write(int fd, const char* data, std::size_t size) { return ::write(fd, data, size); }
inline int readByteAt(int fd, std::uint64_t offset) {
  unsigned char c = 0;
  return ::pread(fd, &c, 1, static_cast<off_t>(offset)) == 1 ? c : -1;
}
inline bool truncate(int fd, std::uint64_t size) { return ::ftruncate(fd, static_cast<off_t>(size)) == 0; }
inline void close(int fd) { ::close(fd); }
inline bool regular(const Stat& st) { return S_ISREG(st.st_mode); }
#endif
} // namespace sys

// Writes `text` at the file's end (it is open for appending); 0, or the error number of the failure.
int writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    errno = 0;
    const long long written = sys::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return written < 0 ? lastError() : EIO;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// Another process's writer of the same file (a service and a manual run on one folder) waits while
// this one looks at the file's end and appends, and the other way round. Advisory: only writers
// that ask for it wait, and ours all do. (Not on Windows, where nothing is locked.)
class FileLock {
public:
  explicit FileLock(int fd) : fd_(fd) {
#ifndef _WIN32
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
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
  int fd_;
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
  errno = 0;
#ifdef _WIN32
  std::FILE* out = _wfopen(draft.c_str(), L"wbx");
#else
  std::FILE* out = std::fopen(draft.c_str(), "wbx");
#endif
  if (!out) return lastError();
  std::setvbuf(out, nullptr, _IONBF, 0); // no buffer: a short write shows in fwrite's count
  int error = std::fwrite(text.data(), 1, text.size(), out) == text.size() ? 0 : lastError();
  if (std::fclose(out) != 0 && error == 0) error = lastError();
  if (error == 0) {
    std::error_code linked;
    std::filesystem::create_hard_link(draft, file, linked);
    error = !linked ? 0 : linked == std::errc::file_exists ? EEXIST : kNoLinks;
  }
  std::error_code ec;
  std::filesystem::remove(draft, ec);
  return error;
}

const std::string& headerLine(LogTable table) {
  static const std::array<std::string, 3> lines = {
      csvHeader(LogTable::NoModule) + std::string(kLineEnd), csvHeader(LogTable::SingleModule) + std::string(kLineEnd),
      csvHeader(LogTable::MoreModule) + std::string(kLineEnd)};
  return lines[static_cast<std::size_t>(table)];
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
  std::size_t size = row.recordTime.size() + row.serial.size() + 2 + row.values.size();
  for (const auto& value : row.values) size += value.size();
  std::string line;
  line.reserve(size);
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

CsvLog::~CsvLog() {
  for (OpenFile& file : files_) close(file);
}

void CsvLog::close(OpenFile& file) {
  if (file.fd >= 0) sys::close(file.fd);
  file = OpenFile{};
}

CsvLog::Result CsvLog::append(LogTable table, const std::vector<std::string>& lines) {
  const auto file = path(table);
  std::size_t size = 0;
  for (const auto& line : lines) size += line.size() + kLineEnd.size();
  std::string body;
  body.reserve(size);
  for (const auto& line : lines) {
    body += line;
    body += kLineEnd;
  }
  const std::string& header = headerLine(table);

  OpenFile& open = files_[static_cast<std::size_t>(table)];
  Result result;
  // A file moved away between two looks at the name leaves the lines to the one at the name then.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (open.fd < 0) {
      bool created = false;
      result = this->open(open, file, header, body, created);
      if (!result.ok() || created) return result;
    }
    const Locked locked = appendLocked(open, file, header, body, result);
#ifdef _WIN32
    close(open);
#endif
    if (locked == Locked::Done) return result;
    close(open);
  }
  return {Outcome::OpenFailed, file.filename().string() + " was replaced while it was being written"};
}

CsvLog::Result CsvLog::open(OpenFile& file, const std::filesystem::path& path, const std::string& header,
                            const std::string& body, bool& created) {
  errno = 0;
  int fd = sys::open(path, false);
  if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
    const int error = createWhole(path, header + body);
    if (error == 0) {
      created = true;
      return {Outcome::Created, {}};
    }
    if (error != EEXIST && error != kNoLinks) return {Outcome::BuildFailed, systemText(error)};
    // Another writer created it a moment ago, or this file system makes it the plain way: appended
    // under the lock, an empty file gaining the header first.
    errno = 0;
    fd = sys::open(path, true);
  }
  const std::string notAFile = path.filename().string() + " is not a file";
  if (fd < 0) return {Outcome::OpenFailed, errno == EISDIR ? notAFile : systemText(lastError())};
  sys::Stat st{};
  errno = 0;
  if (!sys::fstat(fd, st)) {
    const int error = lastError();
    sys::close(fd);
    return {Outcome::OpenFailed, systemText(error)};
  }
  if (!sys::regular(st)) {
    sys::close(fd);
    return {Outcome::OpenFailed, notAFile};
  }
  file = OpenFile{fd, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), false};
  return {};
}

CsvLog::Locked CsvLog::appendLocked(OpenFile& file, const std::filesystem::path& path, const std::string& header,
                                    const std::string& body, Result& result) {
  const FileLock lock(file.fd);
  // The name looked up under the lock: a file removed or renamed meanwhile is left alone. The same
  // look gives the size, which nobody changes while we hold the lock.
  sys::Stat st{};
  if (!sys::stat(path, st) || static_cast<std::uint64_t>(st.st_dev) != file.device ||
      static_cast<std::uint64_t>(st.st_ino) != file.inode)
    return Locked::Moved;
  const auto before = static_cast<std::uint64_t>(st.st_size);
  std::string prefix;
  result = {};
  if (before == 0) {
    prefix = header;
    result.outcome = Outcome::Created;
  } else if (!file.endChecked && sys::readByteAt(file.fd, before - 1) != '\n') {
    // A file left ending in the middle of a line (another program, a crash): our lines start on
    // their own. Looked at once; then our own writes, under the lock, keep it whole.
    prefix = kLineEnd;
  }
  const int error = prefix.empty() ? writeAll(file.fd, body) : writeAll(file.fd, prefix + body);
  if (error == 0) {
    file.endChecked = true;
    return Locked::Done;
  }
  // Whatever part of the text reached the file goes again: the file is as it was before (no other
  // writer of ours has written meanwhile: they wait for the lock).
  file.endChecked = sys::truncate(file.fd, before) && file.endChecked; // else: look at the end again next time
  result = {before == 0 ? Outcome::BuildFailed : Outcome::OpenFailed, systemText(error)};
  return Locked::Done;
}

} // namespace bms::recordlog
