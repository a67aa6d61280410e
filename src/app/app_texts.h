#pragma once
// Fixed texts of the application: title, About box, status bar, and the messages of the window's
// own switches.

#include <array>
#include <string_view>

namespace bms::app {

namespace text {
inline constexpr std::string_view kTitle = "Orvan BMS Software";
inline constexpr std::string_view kCopyright = "Copyright (C) 2017-2026 Orvan";

struct AboutRow {
  std::string_view label;
  std::string_view value;
};
// The About box: four rows filled once when it is created, and its button.
inline constexpr std::array<AboutRow, 4> kAbout = {{
    {"Name:", kTitle},
    {"Version:", " V1.0.7"}, // the leading blank is part of the value
    {"Date:", "2017-07-01"},
    {"Copyright:", kCopyright},
}};
inline constexpr std::string_view kAboutConfirm = "Confirm";

// Refusal of the edition and engineering switches while a polling check box is ticked.
inline constexpr std::string_view kPollingOn = "Please turn off automatic query frist!";
// Poll tick could not be created at start / its id was 0 at close.
inline constexpr std::string_view kTickCreateFailed = "创建精确定时任务失败";
inline constexpr std::string_view kTickDeleteFailed = "delete timer fail";
// Leaving parallel mode.
inline constexpr std::string_view kDisconnectQuestion = "Does it disconnect other modules?";
// Engineering switch input box.
inline constexpr std::string_view kPasswordCaption = "Convertion:";
inline constexpr std::string_view kPasswordPrompt = "Input Password:";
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
