#include "link/file_read.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>

#include "link/message.h"

namespace bms::link {

namespace {

// What the system says, as it says it.
Message systemReason(int error) {
  return error != 0 ? Message::value(std::error_code(error, std::generic_category()).message())
                    : Message(BMS_TR("unknown error"));
}

// Opens the file for reading, or says why not.
FileContent open(const std::filesystem::path& path, std::ifstream& in) {
  FileContent result;
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) return result;
  if (status.type() == std::filesystem::file_type::directory) {
    result.status = FileContent::Status::Folder;
    result.reason = BMS_TR("it is a folder");
    return result;
  }
  errno = 0;
  in.open(path, std::ios::binary);
  if (!in) {
    result.status = FileContent::Status::Unreadable;
    result.reason = Message(BMS_TR("it cannot be opened (%1)"), systemReason(errno));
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
      result.reason = Message(BMS_TR("it cannot be read (%1)"), systemReason(errno));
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
    result.reason = Message(BMS_TR("it is larger than %1 kB"), maxBytes / 1024);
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

Message unusableFileText(const std::filesystem::path& path, const Message& reason) {
  return Message(BMS_TR("%1 cannot be used (%2)"), path.filename().string(), reason);
}

std::optional<Message> writeFilePart(const std::filesystem::path& path, std::size_t offset,
                                         std::span<const std::uint8_t> bytes) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return BMS_TR("it is a folder");
  errno = 0;
  // Opened for update, so that the bytes outside the written range stay as they are.
  std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  if (!out) return Message(BMS_TR("it cannot be opened (%1)"), systemReason(errno));
  errno = 0;
  out.seekp(static_cast<std::streamoff>(offset));
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close(); // a full disk shows when the buffer goes out
  if (out.fail()) return Message(BMS_TR("it cannot be written (%1)"), systemReason(errno));
  return std::nullopt;
}

Message unwritableFileText(const std::filesystem::path& path, const Message& reason) {
  return Message(BMS_TR("%1 cannot be written (%2)"), path.filename().string(), reason);
}

} // namespace bms::link
