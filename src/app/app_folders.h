#pragma once
// Where the tool keeps its files. The application folder holds the settings and the sub-folders of
// logs and records (beside the executable by default, --data-dir overrides it); the working folder
// holds the files that are opened by their bare names (Version.dat, ParaRecord.dat).

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bms::app {

namespace folder {
inline constexpr std::string_view kData = "Data";
inline constexpr std::string_view kSerialData = "SerialData";
inline constexpr std::string_view kInfo = "Info";
inline constexpr std::string_view kBms = "BMS";
inline constexpr std::string_view kAdc = "ADC";
inline constexpr std::string_view kKb = "KB";
inline constexpr std::string_view kAlarmData = "Alarm_Data";
inline constexpr std::string_view kAutoTsbsData = "AutoTSBS_Data";
inline constexpr std::string_view kDataAccess = "DataAccess";

// Created at start inside the application folder, in this order.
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

} // namespace bms::app
