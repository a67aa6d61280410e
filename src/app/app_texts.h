#pragma once
// Fixed texts of the application: title, About box, status bar, and the messages of the window's
// own switches.

#include <array>
#include <string_view>

#include "link/message.h"

namespace bms::app {

namespace text {
inline constexpr std::string_view kTitle = BMS_TR("Orvan BMS Software");
inline constexpr std::string_view kCopyright = BMS_TR("Copyright (C) 2017-2026 Orvan");

struct AboutRow {
  std::string_view label;
  std::string_view value;
};
// The About box: four rows filled once when it is created, and its button.
inline constexpr std::array<AboutRow, 4> kAbout = {{
    {BMS_TR("Name:"), kTitle},
    {BMS_TR("Version:"), " V1.0.7"}, // the leading blank is part of the value
    {BMS_TR("Date:"), "2017-07-01"},
    {BMS_TR("Copyright:"), kCopyright},
}};
inline constexpr std::string_view kAboutConfirm = BMS_TR("Confirm");

// Refusal of the edition and engineering switches while a polling check box is ticked.
inline constexpr std::string_view kPollingOn = BMS_TR("Please turn off automatic query frist!");
// Poll tick could not be created at start / its id was 0 at close.
inline constexpr std::string_view kTickCreateFailed = BMS_TR("创建精确定时任务失败");
inline constexpr std::string_view kTickDeleteFailed = BMS_TR("delete timer fail");
// Leaving parallel mode.
inline constexpr std::string_view kDisconnectQuestion = BMS_TR("Does it disconnect other modules?");
// Engineering switch input box.
inline constexpr std::string_view kPasswordCaption = BMS_TR("Convertion:");
inline constexpr std::string_view kPasswordPrompt = BMS_TR("Input Password:");
} // namespace text

// Status bar: panels of 450 and 200 pixels and the rest of the window less 700 (never negative);
// panel 2 shows the copyright line.
struct StatusPanels {
  std::array<int, 3> widths;
  std::string_view panel2Text;
};
constexpr StatusPanels statusPanels(int windowWidth) {
  return {{450, 200, windowWidth > 700 ? windowWidth - 700 : 0}, text::kCopyright};
}

} // namespace bms::app
