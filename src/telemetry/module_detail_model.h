#pragma once
// The module detail dialog (TSerialNum) of the run-state page: the full record last stored for one
// module slot, laid out like the telemetry page. Every value is shown as a signed 32-bit number, as
// the module record keeps it, so a word with bit 31 set reads negative here.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "link/message.h"
#include "link/text_grid.h"
#include "telemetry/lamps.h"

namespace bms::telemetry {

class ModuleDetailModel {
public:
  static constexpr int kColumns = 6;
  static constexpr int kRows = 19;
  static constexpr std::array<int, kColumns> kColumnWidths{120, 90, 40, 120, 110, 40};
  static constexpr int kRowHeight = 25;
  static constexpr std::string_view kInitialCaption = BMS_TR("Serial Number");

  // Names and units written, caption "Serial Number", lamps silver, gauge white with a lime bar at 0.
  ModuleDetailModel();

  // Fills the dialog for slot 0..63 from its stored entries 0..36 and record time text, with the
  // serial-number list entry of that module (the caller picks it: entry i for slot i).
  void show(int slot, const std::array<std::int32_t, 37>& entries, const std::string& recordTime,
            const std::string& serialEntry);

  // The label of an alarm/protection row in this dialog (one differs from the telemetry page).
  static std::string_view rowLabel(const AlarmProtectionRow& row);

  const link::Message& caption() const { return caption_; }
  int slot() const { return slot_; } // -1 before the first show
  const link::TextGrid& grid() const { return grid_; }
  link::TextGrid& grid() { return grid_; }
  const LampPanel& lamps() const { return lamps_; }
  const BatteryGauge& gauge() const { return gauge_; }

  std::function<void()> onChange; // caption, lamps or gauge changed

private:
  link::TextGrid grid_{kColumns, kRows};
  LampPanel lamps_;
  BatteryGauge gauge_;
  link::Message caption_{kInitialCaption};
  int slot_ = -1;
};

} // namespace bms::telemetry
