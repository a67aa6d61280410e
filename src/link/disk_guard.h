#pragma once
// Watches the free space on the disk of the application folder. When it falls below
// [Retention] MinFreeMB the user is told once (again only after there was room once more), with
// the folders that grow and how fast since the guard started.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/clock.h"

namespace bms::link {

// Bytes of the files directly in `folder` (0 when it is missing).
std::uint64_t folderBytes(const std::filesystem::path& folder);
// Free space on the disk that holds `path`, in MB, for an ordinary user; nothing when unknown.
std::optional<std::uint64_t> freeMb(const std::filesystem::path& path);

class DiskGuard {
public:
  static constexpr std::int64_t kCheckEveryMs = 60'000;

  DiskGuard(std::filesystem::path disk, std::vector<std::filesystem::path> folders, long long minFreeMb,
            const Clock& clock);

  // The line for the user, once per shortage.
  std::function<void(const std::string& text)> onLow;
  // Free MB of the disk (a test sets its own).
  std::function<std::optional<std::uint64_t>()> freeSpace;

  // Notes the folders' sizes and checks at once.
  void start();
  // Checks when kCheckEveryMs have passed since the last check.
  void tick();
  bool low() const { return low_; }

private:
  void check(std::int64_t nowMs);

  std::filesystem::path disk_;
  std::vector<std::filesystem::path> folders_;
  long long minFreeMb_;
  const Clock& clock_;
  std::vector<std::uint64_t> startBytes_;
  std::int64_t startMs_ = 0;
  std::optional<std::int64_t> lastCheckMs_;
  bool low_ = false;
};

} // namespace bms::link
