#pragma once
// bmsctl kb read / kb write: a module's calibration coefficients, to and from ".kb" files, with an
// automatic backup of what the module held before every write; and the fields `decode` adds for
// a 0x87 answer. The pieces calibrate shares are here too.

#include <QJsonObject>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <span>

#include "calibration/coefficient_block.h"
#include "cli/arguments.h"
#include "cli/command_support.h"

namespace bms::cli {

extern const char* const kKbHelp;

int kbCommand(const Arguments& a, std::ostream& out, std::ostream& err);

// Coefficients as JSON: layout, voltageGains, charge/discharge {K, B}, chargeSecond and
// dischargeSecond for the six-point layout, temperatureGains.
QJsonObject coefficientsJson(const calibration::CoefficientBlock& block, calibration::Layout layout);
// The coefficients of a 0x87 answer, its layout taken from the length field (71 or 63).
void addCoefficientFields(QJsonObject& o, std::span<const std::uint8_t> frame);

struct ReadBlock {
  calibration::CoefficientBlock block;
  calibration::Layout layout;
};
// Asks the logged-in module for its coefficients; nothing when no answer came within 1 s.
std::optional<ReadBlock> readCoefficients(OpenLine& line);
// Folder of the automatic backups: DIR/KB with --data-dir, else KB in the working folder.
std::filesystem::path backupFolder(const Arguments& a);
// Saves `before` as the backup, then writes `block` and waits up to 1 s for the module's 0x88 with
// status 0. Fills "backup" (and "written") in `o`. Returns an exit code; messages go to `err`.
int writeWithBackup(OpenLine& line, const Arguments& a, const ReadBlock& before,
                    const calibration::CoefficientBlock& block, QJsonObject& o, std::ostream& err);

} // namespace bms::cli
