/*
 * Measures free disk space and folder sizes to raise one message per low-space episode. start
 * records each folder's size and checks at once, and tick checks again at most once every
 * kCheckEveryMs. check compares the freeSpace reading with minFreeMb_ and keeps low_ set while
 * space stays short, so onLow runs once per shortage. The message ranks the folders by how fast
 * they grew since start. freeSpace is a replaceable function that the constructor sets to freeMb
 * of the disk path.
 */
#include "link/disk_guard.h"

#include <algorithm>
#include <cstdio>

namespace bms::link {

std::uint64_t folderBytes(const std::filesystem::path& folder) {
  std::uint64_t total = 0;
  std::error_code ec;
  // Iteration stops at the first error, so a missing folder leaves ec set before the loop and
  // counts 0 bytes.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code sizeError;
    // Subfolders are not descended, and an entry whose size or type cannot be read adds nothing.
    if (!it->is_regular_file(sizeError)) continue;
    const auto size = it->file_size(sizeError);
    if (!sizeError) total += size;
  }
  return total;
}

std::optional<std::uint64_t> freeMb(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::space_info space = std::filesystem::space(path, ec);
  // std::filesystem reports an unknown amount as all-ones, which is treated like an error.
  if (ec || space.available == static_cast<std::uintmax_t>(-1)) return std::nullopt;
  // Integer division rounds down: 1,572,864 free bytes give 1 MB.
  return space.available / (1024 * 1024);
}

DiskGuard::DiskGuard(std::filesystem::path disk, std::vector<std::filesystem::path> folders, long long minFreeMb,
                     const Clock& clock)
    : disk_(std::move(disk)), folders_(std::move(folders)), minFreeMb_(minFreeMb), clock_(clock) {
  freeSpace = [this] { return freeMb(disk_); };
}

void DiskGuard::start() {
  startMs_ = clock_.monotonicMs();
  startBytes_.clear();
  for (const auto& f : folders_) startBytes_.push_back(folderBytes(f));
  check(startMs_);
}

void DiskGuard::tick() {
  const std::int64_t now = clock_.monotonicMs();
  // The first tick with no earlier check runs at once.
  if (!lastCheckMs_ || now - *lastCheckMs_ >= kCheckEveryMs) check(now);
}

void DiskGuard::check(std::int64_t nowMs) {
  lastCheckMs_ = nowMs;
  const auto free = freeSpace ? freeSpace() : std::nullopt;
  // With no reading, or with a threshold of zero or less, nothing is checked and low_ keeps its
  // value.
  if (!free || minFreeMb_ <= 0) return;
  if (static_cast<long long>(*free) >= minFreeMb_) {
    low_ = false;
    return;
  }
  // Already low: stay silent until a reading at or above the threshold clears low_.
  if (low_) return;
  low_ = true;
  // Growth since the start, largest first.
  const double minutes = std::max(1.0, static_cast<double>(nowMs - startMs_) / 60'000.0);
  std::vector<std::pair<double, std::string>> growth;
  for (std::size_t i = 0; i < folders_.size(); ++i) {
    const std::uint64_t now = folderBytes(folders_[i]);
    // A folder with no start size counts as not grown.
    const std::uint64_t before = i < startBytes_.size() ? startBytes_[i] : now;
    // A shrunken folder counts 0; 30 MB of growth over 1.5 minutes gives 20.0 MB a minute.
    const double mbPerMinute = now > before ? static_cast<double>(now - before) / (1024.0 * 1024.0) / minutes : 0.0;
    growth.emplace_back(mbPerMinute, folders_[i].filename().string());
  }
  std::sort(growth.begin(), growth.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::string grows;
  for (const auto& [rate, name] : growth) {
    // Folders with no growth are left out of the list.
    if (rate <= 0) continue;
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", rate);
    grows += (grows.empty() ? "" : ", ") + name + " " + text + " MB a minute";
  }
  const std::string text = "Only " + std::to_string(*free) + " MB free on the disk of " + disk_.string() +
                           ", below [Retention] MinFreeMB = " + std::to_string(minFreeMb_) + " MB. " +
                           (grows.empty() ? std::string("No folder of the tool has grown since it started.")
                                          : "Growing: " + grows + ".") +
                           " [Retention] KeepDays in ParaSeting.ini removes old dated log files.";
  if (onLow) onLow(text);
}

} // namespace bms::link
