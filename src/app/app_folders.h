#pragma once
// Where the tool keeps its files. The application folder holds the settings and the sub-folders of
// logs and records (beside the executable by default, --data-dir overrides it); the working folder
// holds the files that are opened by their bare names (Version.dat, ParaRecord.dat).
//
// Installed for all users (under /usr), the executable's folder is not the user's to write, and a
// window started from a desktop menu may have `/` as its current folder: chooseFolders() then
// keeps the files in the user's data folder instead.

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/message.h"

namespace bms::app {

namespace folder {
inline constexpr std::string_view kData = "Data";
inline constexpr std::string_view kSerialData = "SerialData";
inline constexpr std::string_view kInfo = "Info";
inline constexpr std::string_view kBms = "BMS";
inline constexpr std::string_view kAdc = "ADC";
inline constexpr std::string_view kKb = BMS_TR("KB");
inline constexpr std::string_view kAlarmData = "Alarm_Data";
inline constexpr std::string_view kAutoTsbsData = "AutoTSBS_Data";
inline constexpr std::string_view kDataAccess = "DataAccess";

// Created at start inside the application folder, in this order.
// The folders that grow while the tool runs: the free-space guard watches them.
inline constexpr std::array<std::string_view, 4> kGrowing = {kInfo, kDataAccess, kAdc, kData};
inline constexpr std::array<std::string_view, 9> kAll = {kData, kSerialData,   kInfo,         kBms,       kAdc,
                                                         kKb,   kAlarmData,    kAutoTsbsData, kDataAccess};
} // namespace folder

namespace file {
inline constexpr std::string_view kSettings = "ParaSeting.ini";    // application folder
inline constexpr std::string_view kCalibration = "BMSAdjust.ini";  // application folder
inline constexpr std::string_view kVersion = "Version.dat";        // working folder
inline constexpr std::string_view kPollRecord = "ParaRecord.dat";  // working folder
} // namespace file

class AppFolders {
public:
  AppFolders(std::filesystem::path applicationFolder, std::filesystem::path workingFolder)
      : application_(std::move(applicationFolder)), working_(std::move(workingFolder)) {}

  // Creates the sub-folders that are missing (and the application folder itself when needed).
  // Existing folders are left as they are; a folder that cannot be created is skipped. Returns the
  // names of the folders that are not there afterwards.
  std::vector<std::string> create() const;

  const std::filesystem::path& application() const { return application_; }
  const std::filesystem::path& working() const { return working_; }

  std::filesystem::path sub(std::string_view name) const { return application_ / name; }
  std::filesystem::path info() const { return sub(folder::kInfo); }
  std::filesystem::path data() const { return sub(folder::kData); }
  std::filesystem::path serialData() const { return sub(folder::kSerialData); }
  std::filesystem::path bms() const { return sub(folder::kBms); }
  std::filesystem::path adc() const { return sub(folder::kAdc); }
  std::filesystem::path kb() const { return sub(folder::kKb); }
  std::filesystem::path alarmData() const { return sub(folder::kAlarmData); }
  std::filesystem::path autoTsbsData() const { return sub(folder::kAutoTsbsData); }
  std::filesystem::path dataAccess() const { return sub(folder::kDataAccess); }

  std::filesystem::path settingsFile() const { return application_ / file::kSettings; }
  std::filesystem::path calibrationFile() const { return application_ / file::kCalibration; }
  std::filesystem::path versionFile() const { return working_ / file::kVersion; }
  std::filesystem::path pollRecordFile() const { return working_ / file::kPollRecord; }

private:
  std::filesystem::path application_;
  std::filesystem::path working_;
};

// The folders chosen at start, and a line for the information log that says where the files are.
struct FolderChoice {
  AppFolders folders;
  std::string note;
};

// The application folder: `dataDir` (--data-dir) when given; else the executable's folder when
// new files can be made in it (a build folder, a portable copy); else the user's data folder. The
// working folder: the current folder when new files can be made in it, else the application folder.
FolderChoice chooseFolders(const std::optional<std::filesystem::path>& dataDir,
                           const std::filesystem::path& executableFolder, const std::filesystem::path& currentFolder,
                           const std::filesystem::path& userDataFolder,
                           const std::function<bool(const std::filesystem::path&)>& writable);

// Whether a new file can be made in the folder now (tried, not guessed from the rights).
bool folderWritable(const std::filesystem::path& folder);

} // namespace bms::app
