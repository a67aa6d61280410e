/*
 * Reads and writes the window's placement in the [Window] section and fits a placement into the
 * screen's available area. readPlacement accepts a stored placement only when all four numbers are
 * present and in range. placeWithin takes that result, or the preferred size when there is none,
 * and clamps it into the area.
 */
#include "app/window_placement.h"

#include <algorithm>
#include <string>

namespace bms::app {

std::optional<WindowPlacement> readPlacement(const link::PrivateProfile& settings) {
  using namespace window_key;
  // The sentinel lies far outside the accepted ±100000, so a missing key cannot pass the range
  // check, and every accepted value fits in an int.
  constexpr long long kMissing = -1'000'000'000LL;
  const long long values[] = {settings.readInt(kSection, kLeft, kMissing), settings.readInt(kSection, kTop, kMissing),
                              settings.readInt(kSection, kWidth, kMissing),
                              settings.readInt(kSection, kHeight, kMissing)};
  for (long long v : values)
    if (v == kMissing || v < -100'000 || v > 100'000) return std::nullopt;
  if (values[2] <= 0 || values[3] <= 0) return std::nullopt;
  WindowPlacement p;
  p.rect = {static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
            static_cast<int>(values[3])};
  // A missing Maximized key reads as 0, so the window opens unmaximised.
  p.maximized = settings.readInt(kSection, kMaximized, 0) != 0;
  return p;
}

void writePlacement(link::PrivateProfile& settings, const WindowPlacement& placement) {
  using namespace window_key;
  settings.write(kSection, kLeft, std::to_string(placement.rect.x));
  settings.write(kSection, kTop, std::to_string(placement.rect.y));
  settings.write(kSection, kWidth, std::to_string(placement.rect.width));
  settings.write(kSection, kHeight, std::to_string(placement.rect.height));
  settings.write(kSection, kMaximized, placement.maximized ? "1" : "0");
}

WindowPlacement placeWithin(const std::optional<WindowPlacement>& stored, const WindowRect& available,
                            int preferredWidth, int preferredHeight) {
  WindowPlacement p;
  if (stored) {
    p = *stored;
  } else {
    p.rect.width = preferredWidth;
    p.rect.height = preferredHeight;
  }
  // The floor of 1 keeps clamp's upper bound no lower than its lower bound when the area is empty.
  // Example: a preferred 1400 in a 1280-wide area becomes 1280.
  p.rect.width = std::clamp(p.rect.width, 1, std::max(available.width, 1));
  p.rect.height = std::clamp(p.rect.height, 1, std::max(available.height, 1));
  if (!stored) {
    // Centring: a height of 900 in an area of 1000 at y 0 gives y = 50.
    p.rect.x = available.x + (available.width - p.rect.width) / 2;
    p.rect.y = available.y + (available.height - p.rect.height) / 2;
  }
  // The width is at most the area's, so the bounds stay ordered. Example: a stored x of 2000 with
  // width 800 in a 1280-wide area at 0 becomes 480.
  p.rect.x = std::clamp(p.rect.x, available.x, available.x + available.width - p.rect.width);
  p.rect.y = std::clamp(p.rect.y, available.y, available.y + available.height - p.rect.height);
  return p;
}

} // namespace bms::app
