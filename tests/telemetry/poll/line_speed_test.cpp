// Polling as fast as the line allows, tick by tick on the simulated bus: the next request leaves as
// soon as the previous answer is stored, given up by the response timer, or spoilt and followed by
// a quiet line; the setting is kept in ParaSeting.ini and ParaRecord.dat keeps its 264 bytes.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/app_test_support.h"
#include "app/main_window_state.h"
#include "link/private_profile.h"
#include "sim/bus.h"
#include "sim/in_process_port.h"
#include "support/fixed_clock.h"
#include "telemetry/line_speed_setting.h"

namespace bms::app {
namespace {

struct Sent {
  int tick;
  int module;
  bool operator==(const Sent&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Sent& s) { return out << "{tick " << s.tick << ", module " << s.module << "}"; }

// Modules 1, 2 and 3 answer with their serial numbers; `spoil` sets the faults of module 3.
class LineSpeed : public ::testing::Test {
protected:
  test::TempFolder root;
  bms::test::FixedClock clock;
  std::unique_ptr<sim::Bus> bus;
  std::unique_ptr<sim::InProcessPort> port;
  test::ScriptedDialogs dialogs;
  std::unique_ptr<MainWindowState> window;
  int ticks = 0;
  std::vector<Sent> sent;

  void start(void (*spoil)(sim::Faults&)) {
    auto modules = sim::Bus::defaultModules({1, 2, 3});
    for (auto& m : modules) m.serialReply = true;
    if (spoil) spoil(modules[2].faults);
    bus = std::make_unique<sim::Bus>(modules);
    port = std::make_unique<sim::InProcessPort>(*bus);
    std::filesystem::create_directories(root.path() / "work");
    std::ofstream(root.path() / "work" / "Version.dat", std::ios::binary).put('\0');
    window = std::make_unique<MainWindowState>(AppFolders(root.path() / "app", root.path() / "work"), clock, *port,
                                               dialogs);
    window->hooks.startPollTick = [] { return 1; };
    port->clock = [this] { return clock.ms; };
    port->onReceive = [this](std::span<const std::uint8_t> b) { window->receive(b); };
    window->startUp();
    window->session().settings.portName = "SIM";
    ASSERT_FALSE(window->session().openPort().has_value());
    ASSERT_TRUE(window->toParallel());
    window->linkState().sessionOpen = true; // as after automatic addressing: answers with serials pass
    auto& events = window->telemetry().scheduler.events;
    events.requestSent = [this, earlier = std::move(events.requestSent)](int slot, std::int64_t ms) {
      earlier(slot, ms);
      sent.push_back({ticks, slot + 1});
    };
  }

  // Modules 1..3 ticked, the line-speed box as given, "Confirm", then "Execute" with Yes.
  void poll(bool lineSpeed) {
    auto& t = window->telemetry();
    for (std::size_t i = 0; i < 3; ++i) t.settings.boxes[i] = true;
    t.settings.lineSpeed = lineSpeed;
    ASSERT_TRUE(t.saveSettings());
    dialogs.answers.push_back(true);
    ASSERT_TRUE(t.setParallelPolling(true));
  }

  // The window's 10 ms timer, with the line's deliveries in between.
  void run(int n) {
    for (int i = 0; i < n; ++i) {
      ++ticks;
      clock.ms += 10;
      port->pump(clock.ms);
      window->pollTick();
    }
  }
};

TEST_F(LineSpeed, TheNextRequestLeavesAsSoonAsThePreviousHasItsOutcome) {
  struct Case {
    const char* name;
    void (*spoil)(sim::Faults&);
    int ticks;
    std::vector<Sent> expected;
  };
  const Case cases[] = {
      // Each answer comes with the next tick's deliveries and the next request leaves with it.
      {"all answer", nullptr, 6, {{1, 1}, {2, 2}, {3, 3}, {4, 1}, {5, 2}, {6, 3}}},
      // Module 3 is given up by the response timer 39 ticks after the tick that sent it.
      {"module 3 silent", [](sim::Faults& f) { f.silent = true; }, 83,
       {{1, 1}, {2, 2}, {3, 3}, {42, 1}, {43, 2}, {44, 3}, {83, 1}}},
      // A spoilt answer stops the timer (bytes came; tick 4); 200 ms of quiet line settle it, judged
      // as bmsctl judges it: by a tick that follows one without bytes 200 ms after them (tick 24).
      {"module 3 spoilt", [](sim::Faults& f) { f.badChecksum = true; }, 45,
       {{1, 1}, {2, 2}, {3, 3}, {25, 1}, {26, 2}, {27, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.spoil);
    poll(true);
    run(c.ticks);
    EXPECT_EQ(sent, c.expected);
    EXPECT_EQ(window->counters.sent, static_cast<int>(c.expected.size()));
    EXPECT_FALSE(window->telemetry().table.record(1).recordTime.empty());

    // Stopped: nothing more leaves.
    EXPECT_FALSE(window->telemetry().setParallelPolling(false));
    const std::size_t before = sent.size();
    run(300);
    EXPECT_EQ(sent.size(), before);
    sent.clear();
    ticks = 0;
    window.reset();
  }
}

TEST_F(LineSpeed, OffItPollsOneModuleAPeriodAsBefore) {
  start(nullptr);
  poll(false);
  run(301);
  EXPECT_EQ(sent, (std::vector<Sent>{{100, 1}, {200, 2}, {300, 3}}));
}

// The box applies when it is ticked, also while polling, without Confirm, and is kept at once.
TEST_F(LineSpeed, TheBoxAppliesAtOnceWhilePolling) {
  start(nullptr);
  poll(false);
  run(150);
  EXPECT_EQ(sent, (std::vector<Sent>{{100, 1}}));
  const link::PrivateProfile before(root.path() / "app" / "ParaSeting.ini");
  EXPECT_EQ(before.value("Polling", "LineSpeed"), "0");

  window->telemetry().setLineSpeed(true);
  EXPECT_EQ(link::PrivateProfile(root.path() / "app" / "ParaSeting.ini").value("Polling", "LineSpeed"), "1");
  run(10);
  EXPECT_GE(sent.size(), 6u) << "back to back from the next tick on";

  window->telemetry().setLineSpeed(false);
  EXPECT_EQ(link::PrivateProfile(root.path() / "app" / "ParaSeting.ini").value("Polling", "LineSpeed"), "0");
  const std::size_t atSwitch = sent.size();
  run(50);
  EXPECT_LE(sent.size(), atSwitch + 1) << "one a period again";
  run(150);
  EXPECT_GE(sent.size(), atSwitch + 1);
  EXPECT_LE(sent.size(), atSwitch + 2);
  EXPECT_TRUE(window->polling.allQuery);
}

TEST_F(LineSpeed, TheSettingIsKeptInTheSettingsFileAndParaRecordKeepsItsSize) {
  start(nullptr);
  poll(true);
  const link::PrivateProfile settings(root.path() / "app" / "ParaSeting.ini");
  EXPECT_EQ(settings.value("Polling", "LineSpeed"), "1");
  EXPECT_EQ(std::filesystem::file_size(root.path() / "work" / "ParaRecord.dat"), 264u);

  // The next start shows it on the page and polls that way.
  EXPECT_FALSE(window->telemetry().setParallelPolling(false));
  window.reset();
  window = std::make_unique<MainWindowState>(AppFolders(root.path() / "app", root.path() / "work"), clock, *port,
                                             dialogs);
  window->hooks.startPollTick = [] { return 1; };
  window->startUp();
  EXPECT_TRUE(window->telemetry().settings.lineSpeed);
  EXPECT_TRUE(window->telemetry().lineSpeed());

  // Periods refused: nothing is kept, the setting neither.
  window->telemetry().settings.lineSpeed = false;
  window->telemetry().settings.multiPeriodText = "0";
  EXPECT_FALSE(window->telemetry().saveSettings());
  EXPECT_EQ(link::PrivateProfile(root.path() / "app" / "ParaSeting.ini").value("Polling", "LineSpeed"), "1");
  EXPECT_TRUE(window->telemetry().lineSpeed());
}

} // namespace
} // namespace bms::app
