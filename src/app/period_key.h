#pragma once
// The key filter of the period edits (PS_Cyc, TSBS_Cyc, CB_AutoQueryInterval,
// CB_AutoReadADCInterval): digits, backspace, Enter and "." pass; a blank is dropped silently; any
// other character is dropped after the message "Please input numeric!".

#include <string_view>

#include "link/message.h"

namespace bms::app {

inline constexpr std::string_view kInputNumeric = BMS_TR("Please input numeric!");

enum class PeriodKey { Pass, Drop, DropAndWarn };

// `ch` is the character the key types (8 for backspace, 13 for Enter).
constexpr PeriodKey periodKey(char32_t ch) {
  if ((ch >= U'0' && ch <= U'9') || ch == U'.' || ch == 8 || ch == 13) return PeriodKey::Pass;
  if (ch == U' ') return PeriodKey::Drop;
  return PeriodKey::DropAndWarn;
}

// The key filter of the temperature-gain edit E_TempK: digits, backspace, Enter, "-" and "." pass;
// any other character (a blank too) is dropped after the message "Please input numeric!".
constexpr PeriodKey temperatureGainKey(char32_t ch) {
  if ((ch >= U'0' && ch <= U'9') || ch == U'-' || ch == U'.' || ch == 8 || ch == 13) return PeriodKey::Pass;
  return PeriodKey::DropAndWarn;
}

} // namespace bms::app
