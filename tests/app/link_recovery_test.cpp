// The window's automatic reconnect without the window: tries once a second from the tick, the
// seconds on the status line, the session opened again to the same module, the log line.

#include <gtest/gtest.h>

#include "app/link_recovery.h"
#include "link/frame.h"
#include "link/reconnect_schedule.h"
#include "support/fixed_clock.h"

namespace bms::app {
namespace {

// Port whose open and close do nothing and whose write records each byte block, so the test sees
// exactly which frames go out after reconnecting.
struct NullPort : link::SerialPort {
  std::optional<bms::link::Message> open(const std::string&, int) override { return std::nullopt; }
  void close() override {}
  bool write(std::span<const std::uint8_t> bytes) override {
    written.emplace_back(bytes.begin(), bytes.end());
    return true;
  }
  std::vector<std::vector<std::uint8_t>> written;
};

// Wires a link stack and LinkRecovery to one fixed clock and port. reopen fails with a message
// until its backAtTry-th call, then marks the port open, so with 3 the third try succeeds.
struct Rig {
  test::FixedClock clock;
  NullPort port;
  link::LinkStack stack{port, clock, {}};
  LinkRecovery recovery{stack, clock};
  int tries = 0;
  int backAtTry = 3; // the port opens at this try
  Rig() {
    stack.session.settings = {"/dev/ttyUSB0", 9600};
    recovery.reopen = [this]() -> std::optional<link::Message> {
      if (++tries < backAtTry) return link::Message::value("not there");
      stack.state.portOpen = true;
      return std::nullopt;
    };
    recovery.running = [] { return std::vector<std::string>{"parallel polling", "automatic ADC"}; };
  }
  // Ticks of 10 ms for `ms`.
  void run(int ms) {
    // Advances the clock before each tick, so run(1000) makes 100 ticks and leaves the clock 1000
    // ms later.
    for (int t = 0; t < ms; t += 10) {
      clock.ms += 10;
      recovery.tick();
    }
  }
  std::string lastInfo() const { return stack.info.pane().lines().back().text; }
};

TEST(LinkRecovery, TriesEverySecondThenLogsInAgainAndSaysWhatResumed) {
  Rig rig;
  rig.recovery.portLost(true, 7, "device removed");
  EXPECT_TRUE(rig.recovery.active());
  EXPECT_NE(rig.lastInfo().find("Link to /dev/ttyUSB0 lost (device removed); reconnecting"), std::string::npos);
  // The tries fall 10, 1010 and 2010 ms after the loss: one on the first tick, then one each whole
  // second.
  rig.run(10);
  EXPECT_EQ(rig.tries, 1) << "the first try at once";
  rig.run(990);
  EXPECT_EQ(rig.tries, 1) << "the next a whole second later";
  rig.run(10);
  EXPECT_EQ(rig.tries, 2);
  // The status counts seconds since reconnecting began, showing 1 s at the second try.
  EXPECT_EQ(rig.stack.status.text(), "    Reconnecting to /dev/ttyUSB0... 1 s");
  rig.run(500);
  EXPECT_EQ(rig.tries, 2) << "one try a second, not one a tick";
  rig.run(500);
  EXPECT_EQ(rig.tries, 3);
  EXPECT_FALSE(rig.recovery.active());
  EXPECT_EQ(rig.stack.state.selectedAddress, 7);
  // After success exactly one frame is written: the login query built by bareQuery for module 7,
  // the address passed to portLost.
  ASSERT_EQ(rig.port.written.size(), 1u);
  EXPECT_EQ(rig.port.written[0], link::bareQuery(7, 0x01)) << "the login to the module of the session";
  EXPECT_NE(rig.lastInfo().find("Link to /dev/ttyUSB0 back after 2.0 s; resumed: session with module 7, parallel "
                                "polling, automatic ADC"),
            std::string::npos)
      << rig.lastInfo();
  rig.run(3000);
  EXPECT_EQ(rig.tries, 3) << "nothing more once back";
}

// Runs twice: with recovery disabled the loss starts nothing, and with it enabled a stop after the
// first tick ends all further tries. Neither case writes a frame.
TEST(LinkRecovery, OffOrStoppedItNeverTries) {
  for (const bool stopByUser : {false, true}) {
    Rig rig;
    rig.recovery.enabled = stopByUser;
    rig.recovery.portLost(false, 1, "read failed");
    if (stopByUser) {
      rig.run(10);
      rig.recovery.stop();
      EXPECT_EQ(rig.stack.status.text(), "    Reconnecting to /dev/ttyUSB0 stopped");
    }
    const int before = rig.tries;
    rig.run(5000);
    EXPECT_EQ(rig.tries, before) << stopByUser;
    EXPECT_FALSE(rig.recovery.active());
    EXPECT_TRUE(rig.port.written.empty());
  }
}

// begin with a limit makes expired true from exactly start plus limit, while begin without one
// never expires. Under a minute durations are truncated to tenths, so 2450 ms gives 2.4 s and
// 59999 gives 59.9 s. From 60000 ms the text uses minutes with two-digit seconds, so 185000 gives
// 3 min 05 s.
TEST(ReconnectSchedule, GivesUpOnlyWithALimitAndDurationsRead) {
  link::ReconnectSchedule s;
  s.begin(0, 2000);
  EXPECT_FALSE(s.expired(1999));
  EXPECT_TRUE(s.expired(2000));
  s.begin(0);
  EXPECT_FALSE(s.expired(1'000'000));
  for (const auto& [ms, text] : std::vector<std::pair<std::int64_t, std::string>>{
           {0, "0.0 s"}, {2450, "2.4 s"}, {59'999, "59.9 s"}, {60'000, "1 min 00 s"}, {185'000, "3 min 05 s"}})
    EXPECT_EQ(link::durationText(ms), text);
}

} // namespace
} // namespace bms::app
