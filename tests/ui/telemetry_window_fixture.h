#pragma once
// The window fixture with the telemetry pages at hand: the settings page, the "Execute" box, the
// port and mode switches, and automatic addressing followed by a saved selection.

#include <QPushButton>
#include <algorithm>
#include <initializer_list>

#include "ui/battery_picture.h"
#include "ui/run_state_page.h"
#include "ui/settings_page.h"
#include "ui/telemetry_page.h"
#include "ui/telemetry_pages.h"
#include "ui/text_grid_view.h"
#include "ui/window_fixture.h"

namespace bms::ui::test {

class TelemetryWindowTest : public WindowTest {
protected:
  TelemetryPages& pages() { return *window->telemetryPages(); }
  TelemetryPage& page() { return *pages().telemetryPage(); }
  SettingsPage& settings() { return *pages().settingsPage(); }
  // As the next repaint shows it.
  BatteryPicture* picture(int slot) {
    pages().runStatePage()->drawPending();
    return pages().runStatePage()->picture(slot);
  }
  QCheckBox* allQuery() { return find<QCheckBox>("PC_All_Query"); }
  const telemetry::PollState& poll() { return state().telemetry().scheduler.state(); }
  QString telemetryCell(int column, int row) { return page().grid()->model()->index(row, column).data().toString(); }

  void openPort() {
    button("TB_COMSwitch")->click();
    ASSERT_TRUE(state().linkState().portOpen);
  }
  void toParallel() {
    button("TB_SingleConvert")->click();
    ASSERT_TRUE(state().parallelMode());
  }
  // Automatic addressing as a user starts it (the login answers open the session that the polls
  // need), then exactly `boxes` ticked and saved.
  void addressAndSelect(std::initializer_list<int> boxes) {
    dialogs.answers.push_back(true);
    settings().autoAddress()->click();
    ASSERT_TRUE(tickUntil([&] { return !state().telemetry().addressing.running(); }, 3000));
    ASSERT_TRUE(state().linkState().sessionOpen);
    for (int n = 1; n <= 64; ++n)
      if (settings().box(n)->isChecked() != (std::find(boxes.begin(), boxes.end(), n) != boxes.end()))
        settings().box(n)->click();
    settings().confirm()->click();
  }
};

} // namespace bms::ui::test
