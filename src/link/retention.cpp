/*
 * Removes dated log files and old capture parts once they are older than the configured number of
 * days. readRetention turns the settings into bounds. Retention::run takes the clock's date and
 * deletes matching files from each folder through removeOldDatedFiles. When the capture callback
 * names a file, run then removes its old numbered parts through removeOldCaptureParts and reports
 * all removed names through onRemoved. lastRun_ is set before any check, so tick compares later
 * dates against it even when KeepDays is 0.
 */
#include "link/retention.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>

namespace bms::link {

namespace {

using Days = std::chrono::sys_days;

// Gives nothing for an impossible date such as month 13 or February 30, so the caller skips that
// file or the whole run instead of landing on a shifted day.
std::optional<Days> dayOf(const DateTime& t) {
  const std::chrono::year_month_day ymd{std::chrono::year{t.year}, std::chrono::month{static_cast<unsigned>(t.month)},
                                        std::chrono::day{static_cast<unsigned>(t.day)}};
  if (!ymd.ok()) return std::nullopt;
  return Days{ymd};
}

// The date a file name begins with ("2026-12-14信息.txt"), if any.
std::optional<Days> leadingDate(const std::string& name) {
  // Only the first ten characters must follow YYYY-MM-DD; whatever follows them is ignored. The
  // digit check below keeps stoi from throwing.
  if (name.size() < 10 || name[4] != '-' || name[7] != '-') return std::nullopt;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!std::isdigit(static_cast<unsigned char>(name[static_cast<std::size_t>(i)]))) return std::nullopt;
  DateTime t;
  t.year = std::stoi(name.substr(0, 4));
  t.month = std::stoi(name.substr(5, 2));
  t.day = std::stoi(name.substr(8, 2));
  return dayOf(t);
}

} // namespace

RetentionSettings readRetention(const PrivateProfile& settings) {
  RetentionSettings r;
  const long long minFree = settings.readInt("Retention", "MinFreeMB", r.minFreeMb);
  // A value outside 0..1'000'000'000 leaves the default in place; the same bounds pattern applies
  // to KeepDays below.
  if (minFree >= 0 && minFree <= 1'000'000'000) r.minFreeMb = minFree;
  const long long keep = settings.readInt("Retention", "KeepDays", r.keepDays);
  if (keep >= 0 && keep <= 100'000) r.keepDays = static_cast<int>(keep);
  return r;
}

std::vector<std::filesystem::path> removeOldDatedFiles(const std::vector<std::filesystem::path>& folders,
                                                       const DateTime& today, int keepDays) {
  std::vector<std::filesystem::path> removed;
  const auto day = dayOf(today);
  if (keepDays <= 0 || !day) return removed;
  // Example: today 2026-12-14 with keepDays 7 gives oldestKept 2026-12-07, so a file dated
  // 2026-12-06 goes and one dated 2026-12-07 stays.
  const Days oldestKept = *day - std::chrono::days{keepDays};
  for (const auto& folder : folders) {
    std::error_code ec;
    // A folder that cannot be opened, or an error while stepping through it, ends that folder's
    // scan without a report; the remaining folders are still scanned.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code typeError;
      if (!it->is_regular_file(typeError)) continue;
      const auto date = leadingDate(it->path().filename().string());
      // Names without a valid leading date, and files dated on or after oldestKept, stay.
      if (!date || *date >= oldestKept || *date >= *day) continue;
      std::error_code removeError;
      // A failed removal is not reported; only files actually removed are returned.
      if (std::filesystem::remove(it->path(), removeError)) removed.push_back(it->path());
    }
  }
  // Sorted so the names that run reports come in path order across all folders.
  std::sort(removed.begin(), removed.end());
  return removed;
}

std::vector<std::filesystem::path> removeOldCaptureParts(const std::filesystem::path& file,
                                                         std::filesystem::file_time_type now, int keepDays) {
  std::vector<std::filesystem::path> removed;
  if (keepDays <= 0) return removed;
  // The parts by number: FILE is part 0, FILE.N part N.
  std::map<long, std::filesystem::path> parts;
  const std::string base = file.filename().string();
  std::error_code ec;
  // A bare file name has an empty parent path, which is taken as the current directory.
  for (std::filesystem::directory_iterator it(file.parent_path().empty() ? "." : file.parent_path(), ec), end;
       !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name == base) {
      parts[0] = it->path();
    } else if (name.size() > base.size() + 1 && name.starts_with(base + ".") &&
               std::all_of(name.begin() + static_cast<long>(base.size()) + 1, name.end(),
                           [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }) &&
               name.size() - base.size() - 1 <= 9) {
      // Only suffixes of one to nine digits count, so stol cannot overflow: FILE.12 becomes part
      // 12, while FILE.1a or FILE. are ignored. FILE.01 and FILE.1 map to the same number, and the
      // one found later wins.
      parts[std::stol(name.substr(base.size() + 1))] = it->path();
    }
  }
  if (parts.empty()) return removed;
  // The highest number is taken as the part being written and is never removed, even when FILE
  // alone exists.
  parts.erase(std::prev(parts.end())); // the part being written
  // Age here comes from write times, not from names: a part last written before now minus keepDays
  // days is removed.
  const auto limit = now - std::chrono::days{keepDays};
  for (const auto& [number, path] : parts) {
    std::error_code timeError;
    const auto written = std::filesystem::last_write_time(path, timeError);
    if (timeError || written >= limit) continue;
    std::error_code removeError;
    if (std::filesystem::remove(path, removeError)) removed.push_back(path);
  }
  return removed;
}

void Retention::run() {
  const DateTime now = clock_.now();
  lastRun_ = dateText(now);
  if (keepDays_ <= 0) return;
  std::vector<std::filesystem::path> removed = removeOldDatedFiles(folders_, now, keepDays_);
  if (capture) {
    if (const auto file = capture()) {
      const auto parts = removeOldCaptureParts(*file, std::filesystem::file_time_type::clock::now(), keepDays_);
      removed.insert(removed.end(), parts.begin(), parts.end());
    }
  }
  if (removed.empty() || !onRemoved) return;
  std::string names;
  for (std::size_t i = 0; i < removed.size() && i < 5; ++i) names += (i ? ", " : "") + removed[i].filename().string();
  if (removed.size() > 5) names += ", ...";
  onRemoved("Removed " + std::to_string(removed.size()) + (removed.size() == 1 ? " file" : " files") +
            " older than [Retention] KeepDays = " + std::to_string(keepDays_) + " days: " + names);
}

} // namespace bms::link
