/*
 * Fills the module detail dialog from one slot's 37 stored entries: values go into columns 1 and 4
 * of the grid, flag words into the lamps and gauge, and the caption gets the one-based module
 * number. The constructor writes the fixed names and units once, and show() overwrites only value
 * cells, so it can be called again for another slot.
 */
#include "telemetry/module_detail_model.h"

#include "link/message.h"
#include "telemetry/telemetry_page_model.h"

namespace bms::telemetry {

namespace {
// Positions of the flag, state and state-of-charge words within the 37 entries.
constexpr std::size_t kOthers = 27, kAlarm = 28, kProtection = 29, kFailure = 30, kState = 32, kSoc = 33;

// Reinterprets the signed entry's bits as an unsigned flag word so bit 31 survives, e.g. -1
// becomes 0xFFFFFFFF.
std::uint32_t word(std::int32_t entry) { return static_cast<std::uint32_t>(entry); }

// A state entry outside 16 bits cannot come from a module; map it to a value no lamp has.
std::uint16_t stateOf(std::int32_t entry) {
  return entry >= 0 && entry <= 0xFFFF ? static_cast<std::uint16_t>(entry) : std::uint16_t{0xFFFF};
}
} // namespace

ModuleDetailModel::ModuleDetailModel() {
  TelemetryPageModel::writeNamesAndUnits(grid_);
  grid_.setCell(3, 11, BMS_TR("FAIL        STATE"));
}

std::string_view ModuleDetailModel::rowLabel(const AlarmProtectionRow& row) {
  return row.bit == 15 ? std::string_view{BMS_TR("Connection Reverse")} : row.label;
}

void ModuleDetailModel::show(int slot, const std::array<std::int32_t, 37>& e, const std::string& recordTime,
                             const std::string& serialEntry) {
  slot_ = slot;
  caption_ = link::Message(BMS_TR("Module [%1]   Serial Number:  %2"), slot + 1, serialEntry);

  // Entries 0..18 fill column 1 and entries 19..36 fill rows 0..17 of column 4, leaving row 18 of
  // column 4 for the record time.
  for (int row = 0; row <= 18; ++row) grid_.setCell(1, row, std::to_string(e[static_cast<std::size_t>(row)]));
  for (int row = 0; row <= 17; ++row) grid_.setCell(4, row, std::to_string(e[static_cast<std::size_t>(19 + row)]));
  grid_.setCell(4, 18, recordTime);

  lamps_.showOthers(word(e[kOthers]));
  lamps_.showAlarm(word(e[kAlarm]));
  lamps_.showProtection(word(e[kProtection]));
  lamps_.showFailure(word(e[kFailure]));

  const std::uint16_t state = stateOf(e[kState]);
  lamps_.showState(state);
  gauge_.showState(state);
  gauge_.showAlarm(word(e[kAlarm]));
  gauge_.showProtectionOrFailure(word(e[kProtection]));
  gauge_.showProtectionOrFailure(word(e[kFailure]));
  gauge_.progress = e[kSoc];

  if (onChange) onChange();
}

} // namespace bms::telemetry
