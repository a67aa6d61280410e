#pragma once
// The ways a settings or data file turns up damaged, made on disk for a test: a folder in its
// place, a file nobody may read, binary garbage, and a huge file (sparse, so it costs no disk).

#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace bms::test {

struct BadFile {
  const char* kind;
  // Puts the damaged file at the path; false when this case cannot be made here (a file that
  // cannot be read by its owner can still be read by root).
  std::function<bool(const std::filesystem::path&)> make;
};

inline constexpr std::uintmax_t kHugeFileSize = 64ull << 20;

inline const std::vector<BadFile>& badFiles() {
  namespace fs = std::filesystem;
  static const std::vector<BadFile> files = {
      {"folder", [](const fs::path& p) { return fs::create_directories(p / "inside"); }},
      {"unreadable",
       [](const fs::path& p) {
         std::ofstream(p, std::ios::binary) << "[CommSeting]\r\ncommset=COM7\r\n";
         fs::permissions(p, fs::perms::none);
         return !std::ifstream(p).is_open();
       }},
      {"binary garbage",
       [](const fs::path& p) {
         std::mt19937 rng(5);
         std::string bytes(1, '\0');
         for (int i = 0; i < 4096; ++i) bytes += static_cast<char>(rng());
         std::ofstream(p, std::ios::binary) << bytes;
         return true;
       }},
      {"huge",
       [](const fs::path& p) {
         std::ofstream(p, std::ios::binary) << "\xC7\x11[CommSeting]\r\ncommset=COM7\r\n";
         fs::resize_file(p, kHugeFileSize);
         return true;
       }},
  };
  return files;
}

inline std::string fileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace bms::test
