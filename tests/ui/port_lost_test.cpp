// A port that disappears while open: closed once, flags cleared, captions reset, one failure
// message on the status line. Once through the port's lost report directly, once for real with a
// pseudo-terminal whose other end goes away.

#include "ui/pty_bus.h"
#include "ui/window_fixture.h"

namespace bms::ui::test {
namespace {

const QColor kFailure(0xFF, 0x6A, 0x6A);

TEST_F(WindowTest, LostPortResetsCaptionsOnce) {
  startWindow();
  window->recovery().enabled = false; // "Reconnect automatically" off: the loss as such
  openSimAndLogIn();
  ASSERT_EQ(button("TB_LOG")->text(), "Logout");

  window->portBackend().onLost(link::Message::value("device removed"));
  EXPECT_FALSE(state().linkState().portOpen);
  EXPECT_FALSE(state().linkState().sessionOpen);
  EXPECT_FALSE(window->portBackend().simulatorOpen());
  EXPECT_EQ(button("TB_COMSwitch")->text(), "Open Port");
  EXPECT_EQ(button("TB_LOG")->text(), "Login");
  EXPECT_EQ(button("TB_LOG")->property("imageIndex").toInt(), 7);
  EXPECT_TRUE(status()->text().contains("device removed")) << status()->text().toStdString();
  EXPECT_EQ(statusBackground(), kFailure);

  // A second report of the same loss changes nothing.
  button("TB_LOG")->click();
  ASSERT_EQ(status()->text(), "    Serial port is not open...");
  window->portBackend().onLost(link::Message::value("device removed"));
  EXPECT_EQ(status()->text(), "    Serial port is not open...");
  EXPECT_TRUE(messages().empty());

  // The port opens again afterwards.
  button("TB_COMSwitch")->click();
  EXPECT_TRUE(state().linkState().portOpen);
  EXPECT_EQ(button("TB_COMSwitch")->text(), "Close Port");
}

TEST_F(WindowTest, PseudoTerminalThatGoesAwayClosesThePortCleanly) {
  PtyBus pty;
  startWindow(pty.path());
  window->recovery().enabled = false;
  button("TB_COMSwitch")->click();
  ASSERT_TRUE(state().linkState().portOpen) << (dialogs.messages.empty() ? "" : dialogs.messages[0]);
  find<QComboBox>("CB_ModuleAddr")->setCurrentIndex(2);
  button("TB_LOG")->click();
  ASSERT_TRUE(waitUntil([&] { return button("TB_LOG")->text() == "Logout"; }));
  EXPECT_TRUE(text("RE_CommData").contains("02 00 05 01 81 55 AA 00 "));

  // Count the status messages from here on.
  int statusChanges = 0;
  state().status().onChange = [&, show = state().status().onChange] {
    ++statusChanges;
    show();
  };
  pty.stop();
  ASSERT_TRUE(waitUntil([&] { return !state().linkState().portOpen; }));
  EXPECT_EQ(button("TB_COMSwitch")->text(), "Open Port");
  EXPECT_EQ(button("TB_LOG")->text(), "Login");
  EXPECT_FALSE(state().linkState().sessionOpen);
  EXPECT_TRUE(status()->text().startsWith("    Serial port lost")) << status()->text().toStdString();
  EXPECT_EQ(statusBackground(), kFailure);

  // The line stays quiet afterwards: no further reports, no busy loop of errors.
  waitUntil([] { return false; }, 300);
  EXPECT_EQ(statusChanges, 1);
  EXPECT_TRUE(messages().empty());
}

} // namespace
} // namespace bms::ui::test
