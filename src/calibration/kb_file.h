#pragma once
// Coefficient files (".kb"): decimal integers in file order (see calibration_grids.h), each
// followed by one tab, then CR LF; no header. Gains are written as their low 16 bits (unsigned),
// offsets as signed 32-bit numbers. The file does not say its layout: the caller's layout decides.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calibration/coefficient_block.h"
#include "link/clock.h"
#include "link/message.h"

namespace bms::calibration {

namespace message {
struct KbFileMessages {
  std::string_view loaded, loadFailed, saved, saveFailed;
};
inline constexpr KbFileMessages kSixPointFile{BMS_TR("导入KB参数成功!"), BMS_TR("导入KB参数失败!"), BMS_TR("保存KB参数成功!"), BMS_TR("保存KB参数出错!")};
inline constexpr KbFileMessages kFivePointFile{BMS_TR("Succeed to load KB!"), BMS_TR("Fail to load KB!"), BMS_TR("Succeed to save KB!"),
                                               BMS_TR("Fail to save KB!")};
inline const KbFileMessages& kbFile(Layout layout) {
  return layout == Layout::SixPoint ? kSixPointFile : kFivePointFile;
}
} // namespace message

// The file text of `values` (29 or 25 in file order).
std::string formatKb(const std::vector<long long>& values, Layout layout);
// The first 29 or 25 values of `text`, separated by any white space, each with an optional sign.
// Gains are read as unsigned 16-bit numbers (a leading '-' wraps them, as -3 gives 65533;
// magnitudes over 65535 fail), offsets as signed 32-bit numbers (beyond them a value fails). Nothing when a value is missing or is not such a number (extra content
// after the last value is ignored).
std::optional<std::vector<long long>> parseKb(std::string_view text, Layout layout);

// A coefficient file is a few hundred bytes; a larger one than this is not loaded.
inline constexpr std::size_t kMaxKbFileSize = 1024 * 1024;

bool writeKbFile(const std::filesystem::path& path, const std::vector<long long>& values, Layout layout);
// Nothing when the file is missing, a folder, unreadable, past kMaxKbFileSize or not a KB file.
std::optional<std::vector<long long>> readKbFile(const std::filesystem::path& path, Layout layout);

// Name of the automatic backup taken before a write: "Backup_A005_2026-12-13_09-05-07.kb".
std::string backupFileName(int address, const link::DateTime& time);
// Writes the coefficients last read from a module into `folder` (created when missing) under the
// backup name; a name already taken gets "_2", "_3"... Returns the file, or nothing on failure.
std::optional<std::filesystem::path> writeBackup(const std::filesystem::path& folder, int address,
                                                 const link::DateTime& time, const CoefficientBlock& block,
                                                 Layout layout);

} // namespace bms::calibration
