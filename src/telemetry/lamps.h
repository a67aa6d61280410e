#pragma once
// The lamps of the telemetry page and of the module detail dialog, as data, and the rules that
// colour them and the battery gauge from a record's bit words and battery state.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "link/colour.h"
#include "link/message.h"

namespace bms::telemetry {

namespace lamp_colour {
inline constexpr link::Colour kOthersSet = 0x80FF00;
inline constexpr link::Colour kOthersClear = 0xF1D2B4;
inline constexpr link::Colour kClear = 0x80FF00;         // alarm, protection or failure bit clear
inline constexpr link::Colour kAlarmSet = 0xFFD0FF;
inline constexpr link::Colour kProtectionSet = 0x6A6AFF;
inline constexpr link::Colour kFailureSet = 0x6A6AFF;
inline constexpr link::Colour kUnlit = link::colour::kSilver; // state lamp not lit; every lamp before a record
} // namespace lamp_colour

namespace panel_caption {
inline constexpr std::string_view kAlarmProtection = BMS_TR("Alarm/Prot State");
inline constexpr std::string_view kFailure = BMS_TR("Fail State");
inline constexpr std::string_view kOthers = BMS_TR("Others");
inline constexpr std::string_view kBatteryState = BMS_TR("Battery State");
} // namespace panel_caption

// Others word: one lamp for each of bits 0..4.
struct OthersLamp {
  int bit;
  std::string_view lamp;
  std::string_view label;
  std::string_view hint; // empty when the lamp has none
};
inline constexpr std::string_view kCalibrationHint = BMS_TR("未校准红灯亮，已校准灭");
inline constexpr std::array<OthersLamp, 5> kOthersLamps{{
    {0, "S_Heater", BMS_TR("Heater"), ""},
    {1, "S_ChgFullT", BMS_TR("Full.Count"), ""},
    {2, "S_Adjusted_V", BMS_TR("Volt.Cal"), kCalibrationHint},
    {3, "S_Adjusted_C", BMS_TR("Cur.Cal"), kCalibrationHint},
    {4, "S_Chg_Limit", BMS_TR("Chg.Cur"), kCalibrationHint},
}};

// Alarm and protection words share one layout: a row per bit 0..19 with an alarm lamp on the left and
// a protection lamp on the right. The rows of bits 3 and 13 are not shown; their lamps stay at the
// clear colour, as do the alarm lamps of bits 16..19, which no alarm bit lights.
struct AlarmProtectionRow {
  int bit;
  std::string_view name;
  std::string_view label; // empty for a row that is not shown
  std::string_view alarmLamp;
  std::string_view protectionLamp;
  bool shown;
  bool alarmFollowsWord;
  bool protectionFollowsWord;
};
inline constexpr std::array<AlarmProtectionRow, 20> kAlarmProtectionRows{{
    {0, "PROTECT_PACK_OV", BMS_TR("Pack Volt Over"), "S_Alarm1", "S_Protect1", true, true, true},
    {1, "PROTECT_BATT_OV", BMS_TR("Module Volt Over"), "S_Alarm2", "S_Protect2", true, true, true},
    {2, "PROTECT_CELL_OV", BMS_TR("Cell Volt Over"), "S_Alarm3", "S_Protect3", true, true, true},
    {3, "PROTECT_PACK_UV", "", "S_Alarm4", "S_Protect4", false, false, false},
    {4, "PROTECT_BATT_UV", BMS_TR("Module Volt Low"), "S_Alarm5", "S_Protect5", true, true, true},
    {5, "PROTECT_CELL_UV", BMS_TR("Cell Volt Low"), "S_Alarm6", "S_Protect6", true, true, true},
    {6, "PROTECT_CHG_OC", BMS_TR("Chg.Current Over"), "S_Alarm7", "S_Protect7", true, true, true},
    {7, "PROTECT_DIS_OC", BMS_TR("Dischg.Current Over"), "S_Alarm8", "S_Protect8", true, true, true},
    {8, "PROTECT_CHG_OT", BMS_TR("Chg.Temp Over"), "S_Alarm9", "S_Protect9", true, true, true},
    {9, "PROTECT_DIS_OT", BMS_TR("Dischg.Temp Over"), "S_Alarm10", "S_Protect10", true, true, true},
    {10, "PROTECT_CHG_UT", BMS_TR("Chg.Temp Low"), "S_Alarm11", "S_Protect11", true, true, true},
    {11, "PROTECT_DIS_UT", BMS_TR("Dischg.Temp Low"), "S_Alarm12", "S_Protect12", true, true, true},
    {12, "PROTECT_SOC_L", BMS_TR("SOC Low"), "S_Alarm13", "S_Protect13", true, true, true},
    {13, "ALARM_CHG_SHORT", "", "S_Alarm14", "S_Protect14", false, false, false},
    {14, "PROTECT_SHORT", BMS_TR("Dischg Short Circuit"), "S_Alarm15", "S_Protect15", true, true, true},
    {15, "PROTECT_REV", BMS_TR("Reverse Connection "), "S_Alarm16", "S_Protect16", true, true, true},
    {16, "PROTECT_CHG_UTOC", BMS_TR("Lew.Temp over Chg.Curr 0"), "S_Alarm18", "S_Protect17", true, false, true},
    {17, "PROTECT_CHG_UTOC1", BMS_TR("Lew.Temp over Chg.Curr 1"), "S_Alarm19", "S_Protect18", true, false, true},
    {18, "PROTECT_CHG_UTOV", BMS_TR("Lew.Temp over Chg.Volt"), "S_Alarm20", "S_Protect19", true, false, true},
    {19, "PROTECT_CHG_SHORT", BMS_TR("Chg Short Circuit"), "S_Alarm21", "S_Protect20", true, false, true},
}};

// Failure word: bits 0..5, 7 and 8 have lamps (bit 6 and bits 9 and up are shown only in the number).
struct FailureLamp {
  int bit;
  std::string_view name;
  std::string_view lamp;
  std::string_view label;
};
inline constexpr std::array<FailureLamp, 8> kFailureLamps{{
    {0, "FAULT_V_SENSOR", "S_Fail1", BMS_TR("Volt.Sensor Fail")},
    {1, "FAULT_T_SENSOR", "S_Fail2", BMS_TR("Temp.Sensor Fail")},
    {2, "FAULT_CHG", "S_Fail3", BMS_TR("Chg.Tube Fail")},
    {3, "FAULT_DIS", "S_Fail4", BMS_TR("Dischg.Tube Fail")},
    {4, "FAULT_CELL_BAD", "S_Fail5", BMS_TR("Cell Broken")},
    {5, "FAULT_HEATER", "S_Fail6", BMS_TR("Heater Fail")},
    {7, "FAULT_SW_OFF", "S_Fail8", BMS_TR("Switch Of Panel Off")},
    {8, "FAULT_CHG_LIMIT", "S_Fail9", BMS_TR("Chg.Circuit Fail")},
}};

// Battery state: the lamp of the current state is lit in its colour, the others are silver.
struct StateLamp {
  std::uint16_t state;
  std::string_view name;
  std::string_view lamp;
  std::string_view label;
  link::Colour colour;
};
inline constexpr std::array<StateLamp, 4> kStateLamps{{
    {0, "STATUS_IDLE", "S_IdleStatus", BMS_TR("Idle"), 0xF1D2B4},
    {1, "STATUS_CHG", "S_ChgStatus", BMS_TR("Charge"), 0x80D98D},
    {2, "STATUS_DIS", "S_DisStatus", BMS_TR("Discharge"), 0xFFFFAA},
    {4, "STATUS_FULL", "S_FullStatus", BMS_TR("Full"), 0x80FF00},
}};

// Colour rules of single lamps.
link::Colour othersLampColour(const OthersLamp& lamp, std::uint32_t others);
link::Colour alarmLampColour(const AlarmProtectionRow& row, std::uint32_t alarm);
link::Colour protectionLampColour(const AlarmProtectionRow& row, std::uint32_t protection);
link::Colour failureLampColour(const FailureLamp& lamp, std::uint32_t failure);
link::Colour stateLampColour(const StateLamp& lamp, std::uint16_t state);

// The battery gauge (vertical bar, progress = SOC) with the small cap gauge above it.
struct BatteryGauge {
  link::Colour back = link::colour::kWhite;
  link::Colour bar = link::colour::kLime;
  int progress = 0;
  link::Colour capBack = link::colour::kSystem3DLight;
  bool operator==(const BatteryGauge&) const = default;

  // Back colours from the battery state: its colour on both gauges, or for a state without a lamp a
  // white battery gauge and the light 3D system colour on the cap.
  void showState(std::uint16_t state);
  // A non-zero alarm word turns both gauges the alarm colour.
  void showAlarm(std::uint32_t alarm);
  // A non-zero protection or failure word turns both gauges the protection colour.
  void showProtectionOrFailure(std::uint32_t word);
};

// Back colours after a whole record: a non-zero failure or protection word wins, then a non-zero
// alarm word, then the battery state.
BatteryGauge gaugeForRecord(std::uint16_t state, std::uint32_t alarm, std::uint32_t protection,
                            std::uint32_t failure);

// Every lamp of one panel set (the page or the dialog), in the order of the tables above.
class LampPanel {
public:
  // Paints the lamps of one word; each call repaints every lamp that belongs to the word.
  void showOthers(std::uint32_t others);
  void showState(std::uint16_t state);
  void showAlarm(std::uint32_t alarm);           // also the alarm lamps of the rows not shown
  void showProtection(std::uint32_t protection); // also the alarm lamps of bits 16..19
  void showFailure(std::uint32_t failure);

  const std::array<link::Colour, kOthersLamps.size()>& others() const { return others_; }
  const std::array<link::Colour, kAlarmProtectionRows.size()>& alarm() const { return alarm_; }
  const std::array<link::Colour, kAlarmProtectionRows.size()>& protection() const { return protection_; }
  const std::array<link::Colour, kFailureLamps.size()>& failure() const { return failure_; }
  const std::array<link::Colour, kStateLamps.size()>& state() const { return state_; }

  // A lamp by its name ("S_Protect17"); nothing for a name no lamp has.
  std::optional<link::Colour> colour(std::string_view lamp) const;

  bool operator==(const LampPanel&) const = default;

private:
  template <std::size_t N> static std::array<link::Colour, N> unlit() {
    std::array<link::Colour, N> a{};
    a.fill(lamp_colour::kUnlit);
    return a;
  }
  std::array<link::Colour, kOthersLamps.size()> others_ = unlit<kOthersLamps.size()>();
  std::array<link::Colour, kAlarmProtectionRows.size()> alarm_ = unlit<kAlarmProtectionRows.size()>();
  std::array<link::Colour, kAlarmProtectionRows.size()> protection_ = unlit<kAlarmProtectionRows.size()>();
  std::array<link::Colour, kFailureLamps.size()> failure_ = unlit<kFailureLamps.size()>();
  std::array<link::Colour, kStateLamps.size()> state_ = unlit<kStateLamps.size()>();
};

} // namespace bms::telemetry
