// Disk use in bounds: old dated log files and capture parts go, today's and the part being written
// stay; a disk that runs low is told once, with what grows.

#include <gtest/gtest.h>

#include <fstream>

#include "link/disk_guard.h"
#include "link/retention.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"

namespace bms::link {
namespace {

namespace fs = std::filesystem;

// Creates the parent folders, then writes `bytes` copies of 'x', replacing any file already there.
void touch(const fs::path& file, std::size_t bytes = 10) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << std::string(bytes, 'x');
}

TEST(Retention, DatedFilesOlderThanKeepDaysGoAndTodaysStay) {
  test::TempDir dir;
  const fs::path info = dir.path() / "Info", adc = dir.path() / "ADC";
  // 2026-11-13 lies 30 days before this date and is kept; 2026-11-12 lies 31 days before and is
  // removed. A name dated after today is kept, as is any name that does not start with a valid
  // date.
  const DateTime today{2026, 12, 13, 9, 5, 7};
  // name, folder, kept with KeepDays = 30
  const std::vector<std::tuple<std::string, fs::path, bool>> files = {
      {"2025-12-13信息.txt", info, false},          // last year
      {"2026-11-12通信数据.txt", info, false},      // 31 days before
      {"2026-11-13Communication data.txt", info, true}, // 30 days before
      {"2026-12-13信息.txt", info, true},           // today
      {"2026-12-14信息.txt", info, true},           // a clock that was set ahead once
      {"2026-01-02ADC.csv", adc, false},
      {"notes.txt", info, true},
      {"2026-13-45x.txt", info, true}, // not a date
  };
  for (const auto& [name, folder, kept] : files) touch(folder / name);
  fs::create_directories(info / "2020-01-01 folder");

  // A KeepDays of 0 removes nothing. A folder that does not exist is passed over without error,
  // and the returned list names the 3 removed files.
  EXPECT_TRUE(removeOldDatedFiles({info, adc}, today, 0).empty()) << "KeepDays 0 keeps everything";
  const auto removed = removeOldDatedFiles({info, adc, dir.path() / "missing"}, today, 30);
  EXPECT_EQ(removed.size(), 3u);
  for (const auto& [name, folder, kept] : files) EXPECT_EQ(fs::exists(folder / name), kept) << name;
  EXPECT_TRUE(fs::exists(info / "2020-01-01 folder")) << "only files";
}

TEST(Retention, OldCapturePartsGoButNeverThePartBeingWritten) {
  test::TempDir dir;
  const fs::path file = dir.path() / "bus.capture";
  const auto now = fs::file_time_type::clock::now();
  const auto old = now - std::chrono::days{40};
  // The file itself and its numbered parts are all set 40 days old; then .2 is touched again to
  // make it new. The ".old" part has no number.
  for (const char* part : {"bus.capture", "bus.capture.1", "bus.capture.2", "bus.capture.10", "bus.capture.old"}) {
    touch(dir.path() / part);
    fs::last_write_time(dir.path() / part, old);
  }
  fs::last_write_time(dir.path() / "bus.capture.2", now);
  const auto removed = removeOldCaptureParts(file, now, 30);
  EXPECT_EQ(removed.size(), 2u);
  EXPECT_FALSE(fs::exists(dir.path() / "bus.capture"));
  EXPECT_FALSE(fs::exists(dir.path() / "bus.capture.1"));
  EXPECT_TRUE(fs::exists(dir.path() / "bus.capture.2")) << "written lately";
  // .10 is kept as the highest number, compared as a number, since as text ".2" would sort after
  // it.
  EXPECT_TRUE(fs::exists(dir.path() / "bus.capture.10")) << "the newest part, being written";
  EXPECT_TRUE(fs::exists(dir.path() / "bus.capture.old")) << "not a part";
}

TEST(Retention, RunsAtStartAndWhenTheDateChanges) {
  test::TempDir dir;
  test::FixedClock clock;
  const fs::path info = dir.path() / "Info";
  touch(info / "2026-11-01信息.txt");
  // start() runs the removal at once, and each removal is reported through onRemoved in a line
  // that names the KeepDays value.
  Retention retention({info}, 30, clock);
  std::vector<std::string> lines;
  retention.onRemoved = [&](const std::string& line) { lines.push_back(line); };
  retention.start();
  EXPECT_FALSE(fs::exists(info / "2026-11-01信息.txt"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("KeepDays = 30"), std::string::npos) << lines[0];

  // This file is 30 days old on the 13th and is kept; it is 31 days old on the 14th and goes once
  // a tick sees the new date.
  touch(info / "2026-11-13信息.txt"); // 30 days before the 13th, 31 before the 14th
  clock.ms += 60'000;
  retention.tick();
  EXPECT_TRUE(fs::exists(info / "2026-11-13信息.txt")) << "same day: not run again";
  clock.time.day = 14;
  clock.ms += 60'000;
  retention.tick();
  EXPECT_FALSE(fs::exists(info / "2026-11-13信息.txt"));
}

TEST(DiskGuard, ALowDiskIsToldOnceWithWhatGrows) {
  test::TempDir dir;
  test::FixedClock clock;
  const fs::path info = dir.path() / "Info", data = dir.path() / "DataAccess";
  touch(info / "a.txt", 1000);
  std::uint64_t free = 5000;
  DiskGuard guard(dir.path(), {info, data}, 1024, clock);
  // freeSpace is replaced so the test sets the free space itself; the reported figures read it as
  // MB.
  guard.freeSpace = [&] { return std::optional<std::uint64_t>(free); };
  std::vector<std::string> told;
  guard.onLow = [&](const std::string& text) { told.push_back(text); };
  guard.start();
  EXPECT_TRUE(told.empty());

  // 4 MB written to Info over two check intervals is reported as 2.0 MB a minute.
  touch(info / "b.txt", 4 * 1024 * 1024); // 4 MB in two minutes
  clock.ms += 2 * DiskGuard::kCheckEveryMs;
  free = 800;
  guard.tick();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("Only 800 MB free"), std::string::npos) << told[0];
  EXPECT_NE(told[0].find("MinFreeMB = 1024"), std::string::npos) << told[0];
  EXPECT_NE(told[0].find("Info 2.0 MB a minute"), std::string::npos) << told[0];
  EXPECT_EQ(told[0].find("DataAccess"), std::string::npos) << "a folder that does not grow is not named";

  clock.ms += DiskGuard::kCheckEveryMs;
  guard.tick();
  EXPECT_EQ(told.size(), 1u) << "told once";
  // Free space above the 1024 limit re-arms the warning, so the next low reading is told again.
  free = 2000; // room again, then low again: told again
  clock.ms += DiskGuard::kCheckEveryMs;
  guard.tick();
  free = 100;
  // This tick comes half an interval after the last check, so it is skipped; the full interval is
  // reached at the next tick.
  clock.ms += DiskGuard::kCheckEveryMs / 2;
  guard.tick();
  EXPECT_EQ(told.size(), 1u) << "checked once a minute";
  clock.ms += DiskGuard::kCheckEveryMs / 2;
  guard.tick();
  EXPECT_EQ(told.size(), 2u);
}

} // namespace
} // namespace bms::link
