#pragma once
// Reads settings and data files without exceptions and within a size cap. A folder, a file that
// cannot be opened or read, or one past the cap comes back with the reason in words for the user.
// Small fixed-layout files are updated in place the same way.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "link/message.h"

namespace bms::link {

struct FileContent {
  enum class Status { Read, Missing, Folder, Unreadable, TooLarge };
  Status status = Status::Missing;
  std::string bytes;  // what was read (Read only)
  Message reason;     // why it was not read: "it is a folder", "it cannot be opened (Permission denied)"
  bool read() const { return status == Status::Read; }
};

// The whole file, when it holds at most `maxBytes` bytes; never more than that is loaded.
FileContent readWholeFile(const std::filesystem::path& path, std::size_t maxBytes);
// Up to `count` bytes from `offset`; a short file gives fewer, and its size is no problem.
FileContent readFilePart(const std::filesystem::path& path, std::size_t offset, std::size_t count);

// "<file name> cannot be used (<reason>)", the start of every message about such a file.
Message unusableFileText(const std::filesystem::path& path, const Message& reason);

// Writes `bytes` at `offset` of an existing file, leaving the bytes around them as they are.
// Nothing when written; otherwise why not: "it is a folder", "it cannot be opened (...)", "it
// cannot be written (...)".
std::optional<Message> writeFilePart(const std::filesystem::path& path, std::size_t offset,
                                     std::span<const std::uint8_t> bytes);
// "<file name> cannot be written (<reason>)", the start of every message about a failed write.
Message unwritableFileText(const std::filesystem::path& path, const Message& reason);

} // namespace bms::link
