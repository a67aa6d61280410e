// CB_AutoQuery, Timer1 and B_Query: the session guard, the controls disabled while the automatic
// query runs, the interval taken from the period text at each tick, and the query each tick sends.

#include <gtest/gtest.h>

#include <memory>

#include "app/automatic_query.h"
#include "app/main_window_state.h"
#include "app_test_support.h"
#include "link/frame.h"

namespace bms::app {
namespace {

// A port that keeps every frame written to it.
class WritesPort : public link::SerialPort {
public:
  // Each buffer is copied whole, so a test can compare the exact frame bytes written.
  std::vector<link::Bytes> written;
  std::optional<bms::link::Message> open(const std::string&, int) override { return std::nullopt; }
  void close() override {}
  bool write(std::span<const std::uint8_t> bytes) override {
    written.emplace_back(bytes.begin(), bytes.end());
    return true;
  }
};

class AutomaticQueryTest : public ::testing::Test {
protected:
  // The port is marked open with address 1 selected, but no session is opened; tests that need one
  // set sessionOpen themselves.
  void SetUp() override {
    std::filesystem::create_directories(root.path() / "work");
    window = std::make_unique<MainWindowState>(AppFolders(root.path() / "app", root.path() / "work"), clock, port,
                                               dialogs);
    window->linkState().portOpen = true;
    window->linkState().selectedAddress = 1;
  }

  bool enabled(Control c) const { return window->view().control(c).enabled; }

  test::TempFolder root;
  test::FixedClock clock;
  WritesPort port;
  test::ScriptedDialogs dialogs;
  std::unique_ptr<MainWindowState> window;
};

// Controls the tests expect to be disabled while the automatic query runs and enabled once it
// stops or is refused.
constexpr Control kDisabledWhileRunning[] = {Control::CbAutoQueryInterval, Control::TbSingleConvert, Control::BQuery,
                                             Control::TbLog, Control::TbLoad, Control::TbSave};

TEST_F(AutomaticQueryTest, WithoutASessionTheBoxIsUntickedWithAMessage) {
  AutomaticQuery query(*window);
  // setTicked returns whether the box ends up ticked; with no session it ends up unticked.
  EXPECT_FALSE(query.setTicked(true, "2"));
  EXPECT_FALSE(query.timerRunning());
  EXPECT_FALSE(window->automaticQuery);
  EXPECT_FALSE(window->polling.autoQuery);
  EXPECT_EQ(window->status().text(), "    Please login frist!");
  EXPECT_EQ(window->status().colour(), link::colour::kFailure);
  // A refusal leaves every listed control enabled and writes nothing to the port.
  for (Control c : kDisabledWhileRunning) EXPECT_TRUE(enabled(c)) << controlName(c);
  EXPECT_TRUE(port.written.empty());
}

TEST_F(AutomaticQueryTest, RunningDisablesTheControlsAndStoppingEnablesThemAgain) {
  window->linkState().sessionOpen = true;
  AutomaticQuery query(*window);
  EXPECT_TRUE(query.setTicked(true, "3"));
  EXPECT_TRUE(query.timerRunning());
  // The period text is read as whole seconds: "3" gives 3 × 1000 = 3000 ms.
  EXPECT_EQ(query.intervalMs(), 3000);
  EXPECT_TRUE(window->automaticQuery);
  EXPECT_TRUE(window->polling.autoQuery); // the edition and engineering switches refuse now
  for (Control c : kDisabledWhileRunning) EXPECT_FALSE(enabled(c)) << controlName(c);
  // The serial port switch is also locked while the query runs and is unlocked on stop.
  EXPECT_FALSE(window->telemetry().controls.comSwitchEnabled);
  EXPECT_TRUE(port.written.empty()); // the first query waits for the first tick

  EXPECT_FALSE(query.setTicked(false, "3"));
  EXPECT_FALSE(query.timerRunning());
  EXPECT_FALSE(window->automaticQuery);
  EXPECT_FALSE(window->polling.autoQuery);
  for (Control c : kDisabledWhileRunning) EXPECT_TRUE(enabled(c)) << controlName(c);
  EXPECT_TRUE(window->telemetry().controls.comSwitchEnabled);
}

TEST_F(AutomaticQueryTest, EachTickTakesTheIntervalFromTheTextAndSendsTheQuery) {
  window->linkState().sessionOpen = true;
  AutomaticQuery query(*window);
  query.setTicked(true, "1");
  // The box was ticked with "1" (1000 ms); this tick reads "5", so the interval becomes 5000 ms as
  // the query goes out.
  query.tick("5");
  EXPECT_EQ(query.intervalMs(), 5000);
  ASSERT_EQ(port.written.size(), 1u);
  EXPECT_EQ(port.written[0], (link::Bytes{0x01, 0x00, 0x04, 0x01, 0x03, 0x55, 0xAA, 0x07}));
  // pendingCommand takes 0x03, the same value as the fifth byte of the frame written.
  EXPECT_EQ(window->linkState().pendingCommand, 0x03);

  window->linkState().sessionOpen = false; // logged out meanwhile: the tick says so, the timer runs on
  // "x" is not a number, so the interval falls back to kDefaultIntervalMs; without a session
  // nothing is written.
  query.tick("x");
  EXPECT_EQ(query.intervalMs(), AutomaticQuery::kDefaultIntervalMs);
  EXPECT_EQ(port.written.size(), 1u);
  EXPECT_EQ(window->status().text(), "    Please login frist!");
  EXPECT_TRUE(query.timerRunning());

  query.setTicked(false, "5");
  query.tick("5"); // a tick already queued when the box was unticked sends nothing
  EXPECT_EQ(port.written.size(), 1u);
}

TEST_F(AutomaticQueryTest, IntervalIsWholeSecondsOrTenSeconds) {
  struct Case {
    const char* text;
    int ms;
  };
  // Only a plain positive decimal counts, so "2.5", " 4", "0", "-3" and "" all give 10000. The
  // upper end is exact: 2147483 × 1000 = 2147483000 stays below 2147483647, while 2147484 × 1000 =
  // 2147484000 does not and also gives 10000.
  const Case cases[] = {{"1", 1000},   {"120", 120000},   {"", 10000},       {"2.5", 10000},         {"abc", 10000},
                        {"0", 10000},  {"-3", 10000},     {" 4", 10000},     {"2147483", 2147483000}, {"2147484", 10000},
                        {"99999999999", 10000}};
  for (const Case& c : cases) EXPECT_EQ(AutomaticQuery::intervalFor(c.text), c.ms) << '"' << c.text << '"';
}

TEST_F(AutomaticQueryTest, QueryOnceNeedsTheSession) {
  AutomaticQuery query(*window);
  // queryOnce needs the session but not the ticked box; it sends at once and returns whether it
  // did.
  EXPECT_FALSE(query.queryOnce());
  EXPECT_TRUE(port.written.empty());
  window->linkState().sessionOpen = true;
  EXPECT_TRUE(query.queryOnce());
  ASSERT_EQ(port.written.size(), 1u);
  EXPECT_EQ(port.written[0][4], 0x03);
}

} // namespace
} // namespace bms::app
