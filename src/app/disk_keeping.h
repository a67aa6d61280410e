#pragma once
// Keeps the application folder's disk use in bounds, for the window and for bmsctl alike: the
// dated log files older than [Retention] KeepDays go at start and once a day (link/retention.h),
// and a disk that falls below [Retention] MinFreeMB is told once with what grows (link/disk_guard.h).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "link/clock.h"
#include "link/disk_guard.h"
#include "link/retention.h"

namespace bms::app {

class DiskKeeping {
public:
  DiskKeeping(const std::filesystem::path& applicationFolder, const link::RetentionSettings& settings,
              const link::Clock& clock);

  // Lines for the information log (files removed, the disk low).
  std::function<void(const std::string& line)> note;
  // The disk low, for the user: once per shortage.
  std::function<void(const std::string& text)> warn;
  // The frame capture in progress, whose old parts go too.
  std::function<std::optional<std::filesystem::path>()> capture;

  void start();
  // From a timer of about a second.
  void tick();

  link::DiskGuard& guard() { return guard_; }

private:
  link::Retention retention_;
  link::DiskGuard guard_;
};

} // namespace bms::app
