#pragma once
// The edition (3U or BMS), kept as the first byte of Version.dat in the working folder. It decides
// the text of the edition label and which current-calibration points are loaded.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_texts.h"
#include "app/dialogs.h"
#include "link/message.h"
#include "link/status_line.h"

namespace bms::app {

namespace edition {
inline constexpr int k3U = 1;
inline constexpr int kBms = 0;

inline constexpr std::string_view kMissingForRead = BMS_TR("No Version.dat for read！"); // full-width mark
inline constexpr std::string_view kMissingForWrite = BMS_TR("No Version.dat for write!");

// Text of the edition label `Version1`: "3U", "BMS", nothing for any other value.
std::optional<std::string_view> label(int edition);

} // namespace edition

// Version.dat as raw bytes.
class EditionFile {
public:
  EditionFile(std::filesystem::path path, Dialogs& dialogs) : path_(std::move(path)), dialogs_(dialogs) {}

  // The first byte as the edition (0..255). A missing file is created empty and reported with
  // "No Version.dat for read！"; one that is a folder or cannot be read is reported too. Missing,
  // empty or unreadable files read as 0.
  int read() const;
  // Writes the low byte of `edition` at offset 0 and leaves any further bytes alone. A missing file
  // is created and reported with "No Version.dat for write!" first. A file that cannot be written
  // is reported, and the result is false.
  bool write(int edition) const;

  const std::filesystem::path& path() const { return path_; }

private:
  bool exists() const;

  std::filesystem::path path_;
  Dialogs& dialogs_;
};

class Edition {
public:
  Edition(std::filesystem::path versionFile, Dialogs& dialogs) : file_(std::move(versionFile), dialogs) {}

  // Start-up: read Version.dat, then show the edition and load its calibration points (an edition
  // other than 0 or 1 changes neither).
  void load();

  // Edition menu: refused with "Please turn off automatic query frist!" while any polling is on;
  // otherwise stores the edition, writes Version.dat, shows it and reloads its calibration points.
  bool select(int edition, bool pollingOn, link::StatusLine& status);

  int value() const { return value_; }
  // Caption of `Version1`; nothing while it keeps its designed caption.
  const std::optional<std::string>& label() const { return label_; }

  // Loads the current-calibration points of the edition into the coefficient grids (3U or BMS
  // sections of BMSAdjust.ini). Set by the calibration layer; called only for editions 0 and 1.
  std::function<void(int edition)> loadCalibrationPoints;

  const EditionFile& file() const { return file_; }

private:
  void show();

  EditionFile file_;
  int value_ = edition::kBms;
  std::optional<std::string> label_;
};

} // namespace bms::app
