#include "link/file_read.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>

namespace bms::link {

namespace {

std::string systemReason(int error) {
  return error != 0 ? std::error_code(error, std::generic_category()).message() : std::string("unknown error");
}

// Opens the file for reading, or says why not.
FileContent open(const std::filesystem::path& path, std::ifstream& in) {
  FileContent result;
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) return result;
  if (status.type() == std::filesystem::file_type::directory) {
    result.status = FileContent::Status::Folder;
    result.reason = "it is a folder";
    return result;
  }
  errno = 0;
  in.open(path, std::ios::binary);
  if (!in) {
    result.status = FileContent::Status::Unreadable;
    result.reason = "it cannot be opened (" + systemReason(errno) + ")";
    return result;
  }
  result.status = FileContent::Status::Read;
  return result;
}

// Reads up to `limit` bytes; the stream's read() turns the buffer's errors into its bad bit.
bool readUpTo(std::ifstream& in, std::size_t limit, FileContent& result) {
  std::size_t chunk = 4096; // settings files fit in one; larger reads grow the step
  while (result.bytes.size() < limit) {
    const std::size_t want = std::min(chunk, limit - result.bytes.size());
    chunk = std::min<std::size_t>(chunk * 2, 1 << 20);
    const std::size_t had = result.bytes.size();
    result.bytes.resize(had + want);
    errno = 0;
    in.read(result.bytes.data() + had, static_cast<std::streamsize>(want));
    result.bytes.resize(had + static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
      result.status = FileContent::Status::Unreadable;
      result.reason = "it cannot be read (" + systemReason(errno) + ")";
      result.bytes.clear();
      return false;
    }
    if (!in) break; // end of file
  }
  return true;
}

} // namespace

FileContent readWholeFile(const std::filesystem::path& path, std::size_t maxBytes) {
  std::ifstream in;
  FileContent result = open(path, in);
  if (!result.read()) return result;
  if (!readUpTo(in, maxBytes + 1, result)) return result;
  if (result.bytes.size() > maxBytes) {
    result.status = FileContent::Status::TooLarge;
    result.reason = "it is larger than " + std::to_string(maxBytes / 1024) + " kB";
    result.bytes.clear();
  }
  return result;
}

FileContent readFilePart(const std::filesystem::path& path, std::size_t offset, std::size_t count) {
  std::ifstream in;
  FileContent result = open(path, in);
  if (!result.read()) return result;
  in.seekg(static_cast<std::streamoff>(offset));
  if (!in) return result; // past the end: nothing to read
  readUpTo(in, count, result);
  return result;
}

std::string unusableFileText(const std::filesystem::path& path, const std::string& reason) {
  return path.filename().string() + " cannot be used (" + reason + ")";
}

std::optional<std::string> writeFilePart(const std::filesystem::path& path, std::size_t offset,
                                         std::span<const std::uint8_t> bytes) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return "it is a folder";
  errno = 0;
  // Opened for update, so that the bytes outside the written range stay as they are.
  std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  if (!out) return "it cannot be opened (" + systemReason(errno) + ")";
  errno = 0;
  out.seekp(static_cast<std::streamoff>(offset));
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close(); // a full disk shows when the buffer goes out
  if (out.fail()) return "it cannot be written (" + systemReason(errno) + ")";
  return std::nullopt;
}

std::string unwritableFileText(const std::filesystem::path& path, const std::string& reason) {
  return path.filename().string() + " cannot be written (" + reason + ")";
}

} // namespace bms::link
