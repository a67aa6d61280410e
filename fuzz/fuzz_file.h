#pragma once
// A scratch file of this fuzzing process that each input is written to, for the readers that take
// a path.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace bms::fuzz {

inline const std::filesystem::path& scratchFile(const char* name) {
  static const std::filesystem::path folder = [] {
    // Memory-backed where there is one: a disk file truncated and rewritten is flushed each time.
    std::error_code ec;
    const auto base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                     : std::filesystem::temp_directory_path();
    const auto f = base / ("bms-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(f);
    return f;
  }();
  static std::filesystem::path path;
  path = folder / name;
  return path;
}

inline void writeFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
  std::error_code ec;
  std::filesystem::remove(path, ec); // a new file, not a truncated one
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
}

} // namespace bms::fuzz
