// Where the main window opens: inside the screen's available area, where it was last time if that
// still fits, and the placement kept in ParaSeting.ini between runs.

#include <gtest/gtest.h>

#include "app/window_placement.h"
#include "support/temp_dir.h"

namespace bms::app {
namespace {

// Each case calls placeWithin with a default size of 1280x720; rects read left, top, width,
// height. On the wide area an unstored window is centred: 0 + (1920 − 1280) / 2 = 320 and 24 +
// (1056 − 720) / 2 = 192. On the small area the width is cut to 1024 and the 20 spare rows give a
// top of 10.
TEST(WindowPlacement, OpensInsideTheAvailableArea) {
  struct Case {
    const char* name;
    std::optional<WindowPlacement> stored;
    WindowRect available;
    WindowPlacement expected;
  };
  const WindowRect small{0, 0, 1024, 740};      // 1024x768 less a panel
  const WindowRect wide{0, 24, 1920, 1056};
  // A stored placement larger than the area is shrunk to the area and moved to its corner. One
  // past the left or top edge is pushed to the area's edges. Negative coordinates stay when the
  // area itself lies left of the origin, and the boolean passes through unchanged.
  const Case cases[] = {
      {"first start on a small screen: cut to the area", std::nullopt, small, {{0, 10, 1024, 720}, false}},
      {"first start on a wide screen: centred", std::nullopt, wide, {{320, 192, 1280, 720}, false}},
      {"stored placement that fits", WindowPlacement{{100, 50, 900, 600}, true}, wide, {{100, 50, 900, 600}, true}},
      {"stored on a larger screen: shrunk and moved in", WindowPlacement{{1500, 900, 1600, 1000}, false}, small,
       {{0, 0, 1024, 740}, false}},
      {"stored off the left and top edges", WindowPlacement{{-300, -40, 800, 600}, false}, wide,
       {{0, 24, 800, 600}, false}},
      {"second screen to the left", WindowPlacement{{-1200, 100, 800, 600}, false}, {-1280, 0, 1280, 1000},
       {{-1200, 100, 800, 600}, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(placeWithin(c.stored, c.available, 1280, 720), c.expected) << c.name;
}

// The placement shares the ini file with other sections such as CommSeting, which writing it must
// leave intact.
TEST(WindowPlacement, KeptInItsOwnSectionOfTheSettings) {
  bms::test::TempDir dir;
  const auto file = dir.path() / "ParaSeting.ini";
  link::PrivateProfile settings(file);
  settings.write("CommSeting", "commset", "SIM");
  EXPECT_FALSE(readPlacement(settings).has_value());

  writePlacement(settings, {{-1200, 35, 1010, 700}, true});
  // Only save() puts the values on disk; the second profile then reads the file afresh.
  ASSERT_TRUE(settings.save());
  const link::PrivateProfile again(file);
  EXPECT_EQ(readPlacement(again), (WindowPlacement{{-1200, 35, 1010, 700}, true}));
  EXPECT_EQ(again.value("CommSeting", "commset"), "SIM");

  struct Bad {
    const char* key;
    const char* value;
  };
  // Each damaged profile starts from the saved good placement and changes one key. A zero width, a
  // negative height, a non-number or a value past 32 bits makes readPlacement return nothing, not
  // a partial placement.
  for (const Bad& b : {Bad{"Width", "0"}, Bad{"Height", "-5"}, Bad{"Left", "wide"}, Bad{"Top", "99999999999"}}) {
    link::PrivateProfile damaged(file);
    damaged.write("Window", b.key, b.value);
    EXPECT_FALSE(readPlacement(damaged).has_value()) << b.key << "=" << b.value;
  }
}

} // namespace
} // namespace bms::app
