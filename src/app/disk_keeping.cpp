/*
 * Bundles the retention of dated logs and the free-space guard behind one start and tick pair.
 * Their messages go to the optional note and warn callbacks. These are read only when an event
 * fires, so they may be set after construction.
 */
#include "app/disk_keeping.h"

#include "app/app_folders.h"

namespace bms::app {

namespace {
std::vector<std::filesystem::path> growingFolders(const std::filesystem::path& applicationFolder) {
  std::vector<std::filesystem::path> out;
  for (const auto name : folder::kGrowing) out.push_back(applicationFolder / name);
  return out;
}
} // namespace

DiskKeeping::DiskKeeping(const std::filesystem::path& applicationFolder, const link::RetentionSettings& settings,
                         const link::Clock& clock)
    : retention_({applicationFolder / folder::kInfo, applicationFolder / folder::kAdc, applicationFolder / folder::kData},
                 settings.keepDays, clock),
      guard_(applicationFolder, growingFolders(applicationFolder), settings.minFreeMb, clock) {
  retention_.onRemoved = [this](const std::string& line) {
    if (note) note(line);
  };
  // When capture is unset, retention sees no capture in progress.
  retention_.capture = [this] { return capture ? capture() : std::nullopt; };
  guard_.onLow = [this](const std::string& text) {
    if (note) note(text);
    if (warn) warn(text);
  };
}

void DiskKeeping::start() {
  retention_.start();
  guard_.start();
}

void DiskKeeping::tick() {
  retention_.tick();
  guard_.tick();
}

} // namespace bms::app
