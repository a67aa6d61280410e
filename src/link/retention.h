#pragma once
// Keeps the dated files of the logs within [Retention] KeepDays of ParaSeting.ini: at start and once
// a day, files whose names begin with a date (YYYY-MM-DD) more than KeepDays days before today are
// removed from the folders given (Info, ADC, Data), and so are the parts of the frame capture in
// progress last written that long ago. A file of today, and the part being written, always stay.
// KeepDays 0 (the default) keeps everything. The record database is the user's record and is never
// touched.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/clock.h"
#include "link/private_profile.h"

namespace bms::link {

struct RetentionSettings {
  static constexpr long long kDefaultMinFreeMb = 1024;
  long long minFreeMb = kDefaultMinFreeMb; // below this the disk guard tells the user
  int keepDays = 0;                        // 0: keep every file
};

// [Retention] MinFreeMB and KeepDays; values that are not numbers or out of range give the defaults.
RetentionSettings readRetention(const PrivateProfile& settings);

// Removes from each folder (not below it) the files whose names begin with a date more than
// `keepDays` days before `today`; returns them. Nothing when keepDays <= 0.
std::vector<std::filesystem::path> removeOldDatedFiles(const std::vector<std::filesystem::path>& folders,
                                                       const DateTime& today, int keepDays);

// Removes the parts of the capture `file` (FILE, FILE.1, FILE.2, ...) last written more than
// `keepDays` days before `now`, except the newest part (the one being written); returns them.
std::vector<std::filesystem::path> removeOldCaptureParts(const std::filesystem::path& file,
                                                         std::filesystem::file_time_type now, int keepDays);

// Runs the removal at start and whenever the date has changed since the last run.
class Retention {
public:
  Retention(std::vector<std::filesystem::path> datedFolders, int keepDays, const Clock& clock)
      : folders_(std::move(datedFolders)), keepDays_(keepDays), clock_(clock) {}

  // The capture in progress, if any.
  std::function<std::optional<std::filesystem::path>()> capture;
  // One line per run that removed something, for the information log.
  std::function<void(const std::string& line)> onRemoved;

  void start() { run(); }
  // Looks at the date at most once a second; runs when it has changed.
  void tick() {
    const std::int64_t now = clock_.monotonicMs();
    if (keepDays_ <= 0 || now - lastLookMs_ < 1000) return;
    lastLookMs_ = now;
    if (dateText(clock_.now()) != lastRun_) run();
  }

private:
  void run();

  std::vector<std::filesystem::path> folders_;
  int keepDays_;
  const Clock& clock_;
  std::string lastRun_; // date of the last run
  std::int64_t lastLookMs_ = 0;
};

} // namespace bms::link
