/*
 * Computes the lamp and gauge colours from a record's bit words and battery state, using the
 * tables in lamps.h. The free functions colour one lamp; LampPanel applies them across a whole
 * table per word, and BatteryGauge layers its state, alarm, protection and failure colours, so the
 * order of calls sets the priority.
 */
#include "telemetry/lamps.h"

namespace bms::telemetry {

namespace {
// Example: bitSet(0b1010, 1) is true and bitSet(0b1010, 0) is false; the tables use bits 0..19.
bool bitSet(std::uint32_t word, int bit) { return ((word >> bit) & 1u) != 0; }
} // namespace

link::Colour othersLampColour(const OthersLamp& lamp, std::uint32_t others) {
  return bitSet(others, lamp.bit) ? lamp_colour::kOthersSet : lamp_colour::kOthersClear;
}

link::Colour alarmLampColour(const AlarmProtectionRow& row, std::uint32_t alarm) {
  // A row whose alarmFollowsWord is false stays kClear whatever the word.
  return row.alarmFollowsWord && bitSet(alarm, row.bit) ? lamp_colour::kAlarmSet : lamp_colour::kClear;
}

link::Colour protectionLampColour(const AlarmProtectionRow& row, std::uint32_t protection) {
  return row.protectionFollowsWord && bitSet(protection, row.bit) ? lamp_colour::kProtectionSet
                                                                  : lamp_colour::kClear;
}

link::Colour failureLampColour(const FailureLamp& lamp, std::uint32_t failure) {
  return bitSet(failure, lamp.bit) ? lamp_colour::kFailureSet : lamp_colour::kClear;
}

link::Colour stateLampColour(const StateLamp& lamp, std::uint16_t state) {
  // Only an exact match lights a lamp; a state of 3 leaves every state lamp unlit.
  return lamp.state == state ? lamp.colour : lamp_colour::kUnlit;
}

void BatteryGauge::showState(std::uint16_t state) {
  // The first matching state lamp sets both gauges; an unknown state falls through to the defaults
  // below.
  for (const StateLamp& lamp : kStateLamps)
    if (lamp.state == state) {
      back = capBack = lamp.colour;
      return;
    }
  back = link::colour::kWhite;
  capBack = link::colour::kSystem3DLight;
}

void BatteryGauge::showAlarm(std::uint32_t alarm) {
  if (alarm != 0) back = capBack = lamp_colour::kAlarmSet;
}

void BatteryGauge::showProtectionOrFailure(std::uint32_t word) {
  if (word != 0) back = capBack = lamp_colour::kProtectionSet;
}

// Each later call overwrites the earlier ones: state 1, a non-zero alarm word and zero protection
// and failure words give the alarm colour.
BatteryGauge gaugeForRecord(std::uint16_t state, std::uint32_t alarm, std::uint32_t protection,
                            std::uint32_t failure) {
  BatteryGauge g;
  g.showState(state);
  g.showAlarm(alarm);
  g.showProtectionOrFailure(protection);
  g.showProtectionOrFailure(failure);
  return g;
}

void LampPanel::showOthers(std::uint32_t others) {
  for (std::size_t i = 0; i < kOthersLamps.size(); ++i) others_[i] = othersLampColour(kOthersLamps[i], others);
}

void LampPanel::showState(std::uint16_t state) {
  for (std::size_t i = 0; i < kStateLamps.size(); ++i) state_[i] = stateLampColour(kStateLamps[i], state);
}

void LampPanel::showAlarm(std::uint32_t alarm) {
  // The alarm lamps of bits 16..19 belong to the protection step; the word never reaches them.
  for (std::size_t i = 0; i < kAlarmProtectionRows.size(); ++i)
    if (kAlarmProtectionRows[i].bit < 16) alarm_[i] = alarmLampColour(kAlarmProtectionRows[i], alarm);
}

void LampPanel::showProtection(std::uint32_t protection) {
  for (std::size_t i = 0; i < kAlarmProtectionRows.size(); ++i) {
    protection_[i] = protectionLampColour(kAlarmProtectionRows[i], protection);
    // Until the first protection word, the alarm lamps of bits 16..19 stay at the unlit colour.
    if (kAlarmProtectionRows[i].bit >= 16) alarm_[i] = lamp_colour::kClear;
  }
}

void LampPanel::showFailure(std::uint32_t failure) {
  for (std::size_t i = 0; i < kFailureLamps.size(); ++i) failure_[i] = failureLampColour(kFailureLamps[i], failure);
}

std::optional<link::Colour> LampPanel::colour(std::string_view lamp) const {
  // Tables are searched in order and the first name that matches wins; an unknown name gives
  // nullopt.
  for (std::size_t i = 0; i < kOthersLamps.size(); ++i)
    if (kOthersLamps[i].lamp == lamp) return others_[i];
  for (std::size_t i = 0; i < kAlarmProtectionRows.size(); ++i) {
    if (kAlarmProtectionRows[i].alarmLamp == lamp) return alarm_[i];
    if (kAlarmProtectionRows[i].protectionLamp == lamp) return protection_[i];
  }
  for (std::size_t i = 0; i < kFailureLamps.size(); ++i)
    if (kFailureLamps[i].lamp == lamp) return failure_[i];
  for (std::size_t i = 0; i < kStateLamps.size(); ++i)
    if (kStateLamps[i].lamp == lamp) return state_[i];
  return std::nullopt;
}

} // namespace bms::telemetry
