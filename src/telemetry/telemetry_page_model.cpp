/*
 * Fills a 6 by 19 text grid as two halves. Columns 0 to 2 hold name, value and unit for the pack,
 * battery and 16 cell voltages plus the current. Columns 3 to 5 do the same for 8 temperatures and
 * 11 status rows. The constructor writes names and units once; show() then writes only value cells
 * and passes the state words on to the lamps and gauge.
 */
#include "telemetry/telemetry_page_model.h"

#include "link/message.h"

namespace bms::telemetry {

namespace {

link::Message cellVoltName(int cell) {
  // Names keep their columns aligned: three blanks after a one-digit cell number, two after two digits.
  return link::Message(cell < 10 ? BMS_TR("CELL [%1]   VOLT") : BMS_TR("CELL [%1]  VOLT"), cell);
}

// Plain decimal of the field's own type, so unsigned words print as unsigned.
template <typename T> std::string text(T value) { return std::to_string(value); }

} // namespace

TelemetryPageModel::TelemetryPageModel() { writeNamesAndUnits(grid_); }

void TelemetryPageModel::writeNamesAndUnits(link::TextGrid& grid) {
  grid.setCell(0, 0, BMS_TR("  PACK     VOLT"));
  grid.setCell(0, 1, BMS_TR("  BATT     VOLT"));
  // Cells 1..16 land in rows 2..17, below the pack and battery voltage.
  for (int cell = 1; cell <= 16; ++cell) grid.setCaption(0, cell + 1, cellVoltName(cell));
  grid.setCell(0, 18, BMS_TR("CURRENT"));
  // Rows 0..17 are all voltages in mV; row 18, the current, gets mA.
  for (int row = 0; row <= 17; ++row) grid.setCell(2, row, BMS_TR("mV"));
  grid.setCell(2, 18, BMS_TR("mA"));

  for (int n = 1; n <= 8; ++n) {
    grid.setCaption(3, n - 1, link::Message(BMS_TR("CELL [%1]   TEMP."), n));
    grid.setCell(5, n - 1, BMS_TR("Degree"));
  }
  const char* const rightNames[] = {BMS_TR("OTHERS"),         BMS_TR("ALARM      STATE"), BMS_TR("PROTECT  STATE"),
                                    BMS_TR("   FAIL        STATE"), BMS_TR("BALANCE  STATE"),   BMS_TR("BATTERY  STATE"),
                                    BMS_TR("SOC"),            BMS_TR("SOC.HEALTH"),       BMS_TR("DISCHG.TIMES"),
                                    BMS_TR("TOTLE  DISCHG.SOC"), BMS_TR("RECORD  TIME")};
  // rightNames[i] goes to row 8 + i, so OTHERS is row 8 and RECORD TIME is row 18, matching the
  // rows show() writes into.
  for (int i = 0; i < 11; ++i) grid.setCell(3, 8 + i, rightNames[i]);
  // Units of rows 9..13 are empty; rows 8 and 18 have none.
  grid.setCell(5, 14, "%");
  grid.setCell(5, 15, "%");
  grid.setCell(5, 16, BMS_TR("Times"));
  grid.setCell(5, 17, BMS_TR("AH"));
}

void TelemetryPageModel::show(const TelemetryRecord& r, const link::DateTime& now, const std::string& seqNumText) {
  constexpr int L = kLeftValueColumn;
  constexpr int R = kRightValueColumn;

  grid_.setCell(R, 18, link::recordTimeText(now));

  grid_.setCell(L, 0, text(r.packMv));
  grid_.setCell(L, 1, text(r.batteryMv));
  // Cell voltages fill rows 2 onward in the order of cellMv, and temperatures fill the right value
  // column from row 0.
  for (std::size_t i = 0; i < r.cellMv.size(); ++i) grid_.setCell(L, 2 + static_cast<int>(i), text(r.cellMv[i]));
  grid_.setCell(L, 18, text(r.currentMa));
  for (std::size_t i = 0; i < r.temperatures.size(); ++i)
    grid_.setCell(R, static_cast<int>(i), text(r.temperatures[i]));

  grid_.setCell(R, 8, text(r.others));
  lamps_.showOthers(r.others);

  grid_.setCell(R, 13, text(r.state));
  lamps_.showState(r.state);
  // The gauge gets the state, then the alarm, then protection and failure. storedStateColour ranks
  // these the same way, with a later one taking over from an earlier.
  gauge_.showState(r.state);

  grid_.setCell(R, 9, text(r.alarm));
  lamps_.showAlarm(r.alarm);
  gauge_.showAlarm(r.alarm);

  grid_.setCell(R, 12, text(r.balance));

  grid_.setCell(R, 10, text(r.protection));
  lamps_.showProtection(r.protection);
  gauge_.showProtectionOrFailure(r.protection);

  grid_.setCell(R, 11, text(r.failure));
  lamps_.showFailure(r.failure);
  gauge_.showProtectionOrFailure(r.failure);

  grid_.setCell(R, 14, text(r.soc));
  gauge_.progress = r.soc;
  grid_.setCell(R, 15, text(r.retention));
  grid_.setCell(R, 16, text(r.dischargeCount));
  grid_.setCell(R, 17, text(r.totalDischarge));
  // Both kept values are written before hasRecord_ and onChange, so a listener already sees them
  // updated.
  lastCapacityRetention_ = r.retention;
  singleQuerySerialText_ = seqNumText;

  hasRecord_ = true;
  if (onChange) onChange();
}

} // namespace bms::telemetry
