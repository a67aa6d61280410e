// "Reconnect automatically": the simulated bus on a pseudo-terminal goes away and comes back under
// the same link (on another device name); the window counts the seconds on the status line, opens
// the port again by itself and logs in to the same module. The port button stops the trying.

#include <QApplication>

#include "link/system_clock.h"
#include "ui/pty_bus.h"
#include "ui/window_fixture.h"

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
  ASSERT_TRUE(waitUntil([&] { return status()->text().contains("Reconnecting to " + QString::fromStdString(link) + "... 1 s"); }, 3000))
      << status()->text().toStdString();
  EXPECT_TRUE(button("TB_COMSwitch")->isEnabled());

  PtyBus placeholder; // holds the freed device, so that the bus comes back under another name
  bus = std::make_unique<PtyBus>();
  ASSERT_TRUE(bus->linkTo(link));
  EXPECT_NE(std::filesystem::canonical(link).string(), before);
  ASSERT_TRUE(waitUntil([&] { return state().linkState().portOpen && state().linkState().sessionOpen; }, 5000))
      << status()->text().toStdString();
  EXPECT_EQ(state().linkState().selectedAddress, 2);
  EXPECT_EQ(button("TB_COMSwitch")->text(), "Close Port");
  const QString info = text("RE_Info");
  EXPECT_TRUE(info.contains("Link to " + QString::fromStdString(link) + " lost; reconnecting")) << info.toStdString();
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

} // namespace
} // namespace bms::ui::test
