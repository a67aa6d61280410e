// "Reconnect automatically": the simulated bus on a pseudo-terminal goes away and comes back under
// the same link (on another device name); the window counts the seconds on the status line, opens
// the port again by itself and logs in to the same module. The port button stops the trying.

#include <QApplication>
#include <chrono>
#include <filesystem>
#include <thread>

#include "link/system_clock.h"
#include "support/device_hold.h"
#include "ui/pty_bus.h"
#include "ui/telemetry_window_fixture.h"

namespace bms::ui::test {
namespace {

class ReconnectWindowTest : public WindowTest {
protected:
  void SetUp() override { windowClock = &realClock; }

  void startOnLink(int address) {
    link = (dir.path() / "bus").string();
    bus = std::make_unique<PtyBus>();
    ASSERT_TRUE(bus->linkTo(link));
    startWindow(link);
    button("TB_COMSwitch")->click();
    ASSERT_TRUE(state().linkState().portOpen) << (dialogs.messages.empty() ? "" : dialogs.messages[0]);
    find<QComboBox>("CB_ModuleAddr")->setCurrentIndex(address);
    button("TB_LOG")->click();
    ASSERT_TRUE(waitUntil([&] { return state().linkState().sessionOpen; }));
  }

  link::SystemClock realClock;
  std::string link;
  std::unique_ptr<PtyBus> bus;
};

TEST_F(ReconnectWindowTest, TheBusBackUnderTheSameLinkIsOpenedAndLoggedInAgain) {
  startOnLink(2);
  const std::string before = std::filesystem::canonical(link).string();
  bus->stop();
  ASSERT_TRUE(waitUntil([&] { return !state().linkState().portOpen; }));
  ASSERT_TRUE(waitUntil([&] { return status()->text().contains("Reconnecting to " + QString::fromStdString(link) + "... 1 s"); }))
      << status()->text().toStdString();
  EXPECT_TRUE(button("TB_COMSwitch")->isEnabled());

  bms::test::DeviceHold hold(before); // the freed device, so that the bus comes back under another name
  bus = std::make_unique<PtyBus>();
  ASSERT_TRUE(bus->linkTo(link));
  EXPECT_NE(std::filesystem::canonical(link).string(), before);
  ASSERT_TRUE(waitUntil([&] { return state().linkState().portOpen && state().linkState().sessionOpen; }))
      << status()->text().toStdString();
  EXPECT_EQ(state().linkState().selectedAddress, 2);
  EXPECT_EQ(button("TB_COMSwitch")->text(), "Close Port");
  const QString info = text("RE_Info");
  EXPECT_TRUE(info.contains("Link to " + QString::fromStdString(link) + " lost (")) << info.toStdString();
  EXPECT_TRUE(info.contains("back after ")) << info.toStdString();
  EXPECT_TRUE(info.contains("resumed: session with module 2")) << info.toStdString();
  EXPECT_TRUE(messages().empty());
}

TEST_F(ReconnectWindowTest, ThePortButtonStopsTheTrying) {
  startOnLink(1);
  bus->stop();
  ASSERT_TRUE(waitUntil([&] { return window->recovery().active(); }));
  button("TB_COMSwitch")->click();
  EXPECT_FALSE(window->recovery().active());
  EXPECT_TRUE(status()->text().contains("Reconnecting to " + QString::fromStdString(link) + " stopped"));

  bus = std::make_unique<PtyBus>();
  ASSERT_TRUE(bus->linkTo(link));
  waitUntil([] { return false; }, 1500);
  EXPECT_FALSE(state().linkState().portOpen) << "nothing tries any more";
  button("TB_COMSwitch")->click(); // the button opens the port again as before
  EXPECT_TRUE(state().linkState().portOpen);
}

// A link left behind by a bus that went away leads to another program's terminal once the system
// hands its number out again: the window does not open it, says so once in the information log, and
// opens the line when the link is made again.
TEST_F(ReconnectWindowTest, ALinkLeftBehindIsNotFollowedToAnotherProgramsTerminal) {
  link = (dir.path() / "bus").string();
  bus = std::make_unique<PtyBus>();
  const std::string device = bus->path();
  std::filesystem::create_symlink(device, link); // a link of its own: it stays when the bus goes
  startWindow(link);
  button("TB_COMSwitch")->click();
  ASSERT_TRUE(state().linkState().portOpen);
  bus->stop();
  ASSERT_TRUE(waitUntil([&] { return window->recovery().active(); }));

  std::this_thread::sleep_for(std::chrono::milliseconds(50)); // a later clock tick for the stranger
  std::vector<std::unique_ptr<PtyBus>> strangers;
  for (int i = 0; i < 16 && (strangers.empty() || strangers.back()->path() != device); ++i)
    strangers.push_back(std::make_unique<PtyBus>());
  if (strangers.back()->path() != device) GTEST_SKIP() << "the system did not hand out " << device << " again";
  const QString refusal = QString::fromStdString("Not reconnected to " + link + ": " + link + " still leads to " + device);
  ASSERT_TRUE(waitUntil([&] { return text("RE_Info").contains(refusal); }, 3000)) << text("RE_Info").toStdString();
  waitUntil([] { return false; }, 1200);
  EXPECT_FALSE(state().linkState().portOpen) << "another program's terminal was opened";
  EXPECT_EQ(text("RE_Info").count(refusal), 1);

  std::filesystem::remove(link);
  std::filesystem::create_symlink(strangers.front()->path(), link);
  ASSERT_TRUE(waitUntil([&] { return state().linkState().portOpen; }, 3000)) << status()->text().toStdString();
}

// Parallel polling through an outage of the simulated bus: requests meanwhile time out and are
// counted, and once the line is back the polling stores records again by itself.
TEST_F(TelemetryWindowTest, ParallelPollingGoesOnAfterTheLineComesBack) {
  startWindow();
  openPort();
  toParallel();
  addressAndSelect({1, 2});
  dialogs.answers = {true};
  allQuery()->click();
  ASSERT_TRUE(tickUntil([&] { return poll().sent >= 4 && !state().telemetry().table.record(1).recordTime.empty(); }, 600));

  bool down = true;
  const auto reopen = window->recovery().reopen;
  window->recovery().reopen = [&]() -> std::optional<link::Message> {
    return down ? std::optional<link::Message>(link::Message::value("gone")) : reopen();
  };
  window->portBackend().onLost(link::Message::value("device removed"));
  ASSERT_TRUE(window->recovery().active());
  const int sentBefore = poll().sent, timeoutsBefore = poll().timeouts;
  clock.time.second += 10; // records stored from here on carry a later time
  const std::string storedBefore = state().telemetry().table.record(0).recordTime;
  tickUntil([] { return false; }, 300);
  EXPECT_EQ(status()->text(), "    Reconnecting to SIM... 3 s");
  EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("SIM, 115200 baud, reconnecting — Parallel mode")))
      << window->windowTitle().toStdString();
  EXPECT_GT(poll().sent, sentBefore) << "polling goes on through the outage";
  EXPECT_GE(poll().timeouts - timeoutsBefore, poll().sent - sentBefore - 1) << "and its requests time out, counted";
  EXPECT_TRUE(allQuery()->isChecked());

  down = false;
  ASSERT_TRUE(tickUntil([&] { return state().linkState().portOpen; }, 200));
  ASSERT_TRUE(tickUntil([&] { return state().telemetry().table.record(0).recordTime != storedBefore; }, 600))
      << "a record stored after the outage";
  EXPECT_TRUE(text("RE_Info").contains("resumed: session with module")) << text("RE_Info").toStdString();
  EXPECT_TRUE(text("RE_Info").contains("parallel polling")) << text("RE_Info").toStdString();
}

} // namespace
} // namespace bms::ui::test
