#pragma once
// One simulated battery module: its configuration, its state (coefficients, alarm history, login)
// and how it answers a request frame addressed to it.
//
// Answers:
//   0x01 -> 0x81, 0x02 -> 0x82 (status only)
//   0x03 -> 0x83 with the 96-byte record, or 0x92 with the record and the 20-byte serial number
//   0x04 -> 0x84 with 27 converter counts
//   0x06 -> 0x86, long (80 data bytes) or short (10) form
//   0x07 -> 0x87 with the coefficient block; 0x08 stores a block of the module's layout and answers
//           0x88 status 0, a block of any other size is refused with status 2 and not stored
//   0x19 -> 0x99 frames with every stored alarm record
//   0x2D -> 0xAD frames with the N most recent records; the single payload byte is N, 0 meaning 256;
//           a request without exactly that byte is refused with a status-only 0xAD, status 2
//   0x1A -> 0x9A status only; the history is emptied
//   any other request code in 0x01..0x3A -> its reply code, status 4 (command code error), status only
//   codes outside 0x01..0x3A: no answer

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/frame.h"
#include "sim/alarm_history.h"
#include "sim/faults.h"
#include "sim/kb_block.h"
#include "sim/telemetry_model.h"
#include "sim/version_info.h"

namespace bms::sim {

struct ModuleConfig {
  std::uint8_t address = 1;
  bool serialReply = false; // answer 0x03 with 0x92 (record + serial number) instead of 0x83
  std::string serial;       // empty: "SIM-BMS-" and the address in 12 digits; always sent as 20 bytes
  bool longVersion = true;  // 0x86 length field 85, else 15
  bool sixPointKb = true;   // coefficient block of 66 bytes (0x87 length 71), else 58 (63)
  bool longAlarms = true;   // alarm records of 84 bytes (frames of length 433), else 80 (413)
  int alarmRecords = 12;    // records in the history at start
  int textPeriodMs = 0;     // > 0: an unsolicited 0x94 status text this often
  Faults faults;
};

class Module {
public:
  Module(ModuleConfig config, std::uint32_t seed);

  std::uint8_t address() const { return config_.address; }
  const ModuleConfig& config() const { return config_; }
  Faults& faults() { return config_.faults; }
  void setSerialReply(bool on) { config_.serialReply = on; }
  void setLongVersion(bool on) { config_.longVersion = on; }
  void setLongAlarms(bool on) { config_.longAlarms = on; }
  // Switching the coefficient layout starts again from the neutral block.
  void setSixPointKb(bool on);

  // The 20 bytes the module sends as its serial number.
  link::Bytes serialBytes() const;

  AlarmHistory& history() { return history_; }
  const KbBlock& kb() const { return kb_; }
  VersionInfo& version() { return version_; }
  bool loggedIn() const { return loggedIn_; }

  // What the module reports at this simulated time, calibration applied.
  Telemetry measure(std::int64_t elapsedMs) const;

  // Answer frames, before any fault is applied, to a complete and intact request frame whose
  // address byte is this module's; empty when the module does not answer.
  std::vector<link::Bytes> answer(std::span<const std::uint8_t> request, std::int64_t elapsedMs);

  // An unsolicited text message: 0x94, status 0, the text, a zero byte.
  link::Bytes textFrame(std::string_view text) const;

  // The text of the periodic message at this simulated time.
  std::string statusText(std::int64_t elapsedMs) const;

private:
  link::Bytes reply(std::uint8_t code, std::uint8_t status, std::span<const std::uint8_t> data = {}) const;

  ModuleConfig config_;
  TelemetryModel model_;
  KbBlock kb_;
  AlarmHistory history_;
  VersionInfo version_;
  bool loggedIn_ = false;
};

} // namespace bms::sim
