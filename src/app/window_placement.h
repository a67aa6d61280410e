#pragma once
// Where the main window opens: where it was at the last close when that still fits the screen's
// available area (section [Window] of ParaSeting.ini), otherwise at its preferred size cut to that
// area and centred in it. The window is never larger than the area, so a small screen shows the
// title bar and every edge without maximising.

#include <optional>
#include <string_view>

#include "link/private_profile.h"

namespace bms::app {

namespace window_key {
inline constexpr std::string_view kSection = "Window";
inline constexpr std::string_view kLeft = "Left";
inline constexpr std::string_view kTop = "Top";
inline constexpr std::string_view kWidth = "Width";
inline constexpr std::string_view kHeight = "Height";
inline constexpr std::string_view kMaximized = "Maximized";
} // namespace window_key

struct WindowRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const WindowRect&) const = default;
};

struct WindowPlacement {
  WindowRect rect; // position of the outer frame, size of the inside (title bar and borders left out)
  bool maximized = false;
  bool operator==(const WindowPlacement&) const = default;
};

// The stored placement; nothing when a key is missing or the size is not positive.
std::optional<WindowPlacement> readPlacement(const link::PrivateProfile& settings);
void writePlacement(link::PrivateProfile& settings, const WindowPlacement& placement);

// The placement to open with inside `available` (the screen's area less room for the title bar and
// borders): the stored one moved (and if need be shrunk) into the area, or `preferredWidth` x
// `preferredHeight` shrunk to the area and centred.
WindowPlacement placeWithin(const std::optional<WindowPlacement>& stored, const WindowRect& available,
                            int preferredWidth, int preferredHeight);

} // namespace bms::app
