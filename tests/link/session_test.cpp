/*
 * Drives Session and Inbound together over a fake serial port, checking how login, logout, opening
 * and closing the port and sending queries change the shared LinkState, the button faces and the
 * status line. Each test builds a Link that hands one LinkState, Dispatcher and set of logs to
 * both Session, the sending side, and Inbound, the receiving side. A frame fed through answer()
 * therefore changes what the session checks on its next call. Login and logout take effect only
 * when the module's answer arrives, not when the request is written.
 */
#include <gtest/gtest.h>

#include "link/command_catalogue.h"
#include "link/frame.h"
#include "link/inbound.h"
#include "link/session.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"

using namespace bms::link;

namespace {

// Open succeeds unless failOpen holds a message, which open then returns as its error. Write keeps
// a copy of every frame in written, even while the port is closed, and returns whether the port is
// open.
class FakePort : public SerialPort {
public:
  std::optional<std::string> failOpen;
  std::vector<Bytes> written;
  bool open_ = false;
  std::optional<bms::link::Message> open(const std::string&, int) override {
    if (failOpen) return bms::link::Message::value(*failOpen);
    open_ = true;
    return std::nullopt;
  }
  void close() override { open_ = false; }
  bool write(std::span<const std::uint8_t> bytes) override {
    written.emplace_back(bytes.begin(), bytes.end());
    return open_;
  }
};

// Members are built in declaration order and later ones take references to earlier ones, so dir
// and clock must come before files, and files before comm and info. Reordering them would hand out
// references to objects not yet built.
struct Link {
  bms::test::TempDir dir;
  bms::test::FixedClock clock;
  LogFiles files{dir.path(), clock};
  StatusLine status;
  CommLog comm{clock, files};
  InfoLog info{clock, files, status};
  LinkState state;
  Dispatcher dispatcher;
  FakePort port;
  Session session{state, port, comm, status, dispatcher};
  Inbound inbound{state, dispatcher, comm, info, clock};

  // Feeds a whole frame into the receive entry point, as the port's receive event does.
  void answer(const Bytes& frame) { inbound.onReceive(frame); }
};

} // namespace

TEST(Session, LoginLogoutFollowTheAnswers) {
  Link l;
  l.state.selectedAddress = 2;
  // With the port still closed, login is refused before anything reaches the port.
  EXPECT_FALSE(l.session.toggleLogin());
  EXPECT_EQ(l.status.text(), "    Serial port is not open...");
  EXPECT_TRUE(l.port.written.empty());

  // togglePort returns an empty optional on success, so ASSERT_FALSE here means the port opened.
  ASSERT_FALSE(l.session.togglePort());
  EXPECT_EQ(l.session.portButton(), (ButtonFace{"Close Port", 5}));
  EXPECT_EQ(l.status.text(), "    Succeed to open serail port!");

  EXPECT_TRUE(l.session.toggleLogin());
  EXPECT_TRUE(l.session.toggleLogin()); // no answer yet: the login goes out twice
  // Both writes are login queries for address 2; sessionOpen stays false until an answer arrives.
  EXPECT_EQ(l.port.written.at(1), bareQuery(2, cmd::kLogin));
  EXPECT_FALSE(l.state.sessionOpen);

  // The 0x81 answer with status 0 opens the session and swaps the face to Logout; pendingCommand
  // reads 0 afterwards.
  l.answer(buildResponse(2, 0x81, 0));
  EXPECT_TRUE(l.state.sessionOpen);
  EXPECT_EQ(l.session.loginButton(), (ButtonFace{"Logout", 6}));
  EXPECT_EQ(l.state.pendingCommand, 0);

  // With sessionOpen now true, the same toggle sends the logout query instead of a login.
  EXPECT_TRUE(l.session.toggleLogin());
  EXPECT_EQ(l.port.written.back(), bareQuery(2, cmd::kLogout));
  l.answer(buildResponse(2, 0x82, 0));
  EXPECT_FALSE(l.state.sessionOpen);
  EXPECT_EQ(l.session.loginButton(), (ButtonFace{"Login", 7}));
}

TEST(Session, ClosingThePortEndsTheSessionAndReopeningKeepsIt) {
  Link l;
  l.session.openPort();
  l.state.sessionOpen = true;
  l.session.setLoginButton(Session::logoutFace());
  // The baud text "abc" is not a number, so settings.baud stays 9600. A successful reopen keeps
  // the session flag and the Logout face.
  ASSERT_FALSE(l.session.reopenWith(PortSettings::fromDialog("SIM", "abc")));
  EXPECT_EQ(l.session.settings.baud, 9600);
  EXPECT_TRUE(l.state.sessionOpen);
  EXPECT_EQ(l.session.loginButton().caption, "Logout");

  // Closing through the toggle clears both portOpen and sessionOpen and resets both button faces.
  l.session.togglePort();
  EXPECT_FALSE(l.state.portOpen);
  EXPECT_FALSE(l.state.sessionOpen);
  EXPECT_EQ(l.session.loginButton().caption, "Login");
  EXPECT_EQ(l.session.portButton().caption, "Open Port");
}

TEST(Session, FailedReopenLeavesAClosedPortWithoutSession) {
  Link l;
  l.session.openPort();
  l.state.selectedAddress = 2;
  l.answer(buildResponse(2, 0x81, 0));
  ASSERT_TRUE(l.state.sessionOpen);
  ASSERT_EQ(l.status.text(), "    Login...  Succeed!");

  // From here every open fails with this message, so reopenWith closes the port and then returns
  // the error from the open.
  l.port.failOpen = "No such file or directory";
  EXPECT_EQ(l.session.reopenWith(PortSettings::fromDialog("/dev/gone", "9600")), Message::value("No such file or directory"));
  EXPECT_FALSE(l.state.portOpen);
  EXPECT_FALSE(l.state.sessionOpen);
  EXPECT_EQ(l.session.portButton(), Session::openPortFace());
  EXPECT_EQ(l.session.loginButton(), Session::loginFace());
  // The status line still shows the close message; the open error comes back only as the return
  // value.
  EXPECT_EQ(l.status.text(), "    Succeed to close serail port!");

  // Queries meet the session check; the port button opens.
  l.port.written.clear();
  // Both the port and the session are down, yet the status names the login, and nothing is
  // written.
  EXPECT_FALSE(l.session.sendBareQuery(cmd::kQueryTelemetry));
  EXPECT_EQ(l.status.text(), "    Please login frist!");
  EXPECT_TRUE(l.port.written.empty());
  l.port.failOpen.reset();
  // Opening again by the button leaves sessionOpen false, so a new login is needed before queries.
  EXPECT_FALSE(l.session.togglePort());
  EXPECT_TRUE(l.state.portOpen);
  EXPECT_FALSE(l.state.sessionOpen);
}

TEST(Session, FailedOpenLeavesFlagsAndFacesAlone) {
  Link l;
  l.port.failOpen = "No such file or directory";
  // A failed open returns the port's message unchanged and touches neither portOpen nor the port
  // face.
  EXPECT_EQ(l.session.togglePort(), Message::value("No such file or directory"));
  EXPECT_FALSE(l.state.portOpen);
  EXPECT_EQ(l.session.portButton().caption, "Open Port");
}

TEST(Session, GuardsAndBareQuery) {
  Link l;
  l.session.openPort();
  // Port open but no session: sendBareQuery returns false, shows a status in the failure colour
  // and writes nothing.
  EXPECT_FALSE(l.session.sendBareQuery(cmd::kQueryAdc));
  EXPECT_EQ(l.status.text(), "    Please login frist!");
  EXPECT_EQ(l.status.colour(), colour::kFailure);
  EXPECT_TRUE(l.port.written.empty());
  // Passing true, meaning automatic query is on, makes the guard fail with its own status text.
  EXPECT_FALSE(l.session.guardAutoQueryOff(true));
  EXPECT_EQ(l.status.text(), "    Please turn off automatic query!");

  l.state.sessionOpen = true;
  l.state.selectedAddress = 5;
  EXPECT_TRUE(l.session.sendBareQuery(cmd::kQueryTelemetry));
  EXPECT_EQ(l.port.written.back(), bareQuery(5, 3));
  EXPECT_EQ(l.state.pendingCommand, 3);
  // The comm log shows the sent frame as upper-case hex pairs, each followed by a space.
  EXPECT_EQ(l.comm.pane().lines().back().text, "05 00 04 01 03 55 AA 07 ");

  l.session.sendRequest(cmd::kQueryRecentAlarms, Bytes{7});
  EXPECT_EQ(l.state.pendingCommand, 3); // the recent-records request does not arm
  l.session.closePort();
  // After closePort the polling guard fails, with a status that names the port.
  EXPECT_FALSE(l.session.guardPortOpenForPolling());
  EXPECT_EQ(l.status.text(), "    Please open port frist!");
}

TEST(Inbound, RoutesValidatesAndClearsThePendingCode) {
  Link l;
  std::vector<std::pair<std::uint8_t, std::uint8_t>> decoded; // (code, address)
  // Each handler records the code it was registered under and the first frame byte, which is the
  // address buildResponse wrote.
  l.dispatcher.on(0x83, [&](std::span<const std::uint8_t> f) { decoded.emplace_back(0x83, f[0]); });
  l.dispatcher.on(0x92, [&](std::span<const std::uint8_t> f) { decoded.emplace_back(0x92, f[0]); });
  l.dispatcher.on(0x84, [&](std::span<const std::uint8_t> f) { decoded.emplace_back(0x84, f[0]); });
  l.state.selectedAddress = 3;

  // Nothing armed: a telemetry reply from address 7 goes to the serial-telemetry decoder.
  l.answer(buildResponse(7, 0x83, 0, Bytes(96)));
  ASSERT_EQ(decoded.size(), 1u);
  EXPECT_EQ(decoded[0], std::make_pair(std::uint8_t{0x92}, std::uint8_t{7}));

  // Armed: the same reply is an address error, logged and not dispatched; the code stays armed.
  l.state.pendingCommand = 0x03;
  // Armed with 0x03 while module 3 is selected, a reply from 7 fails the address check. The status
  // joins the reply's log name with the result text.
  l.answer(buildResponse(7, 0x83, 0, Bytes(96)));
  EXPECT_EQ(decoded.size(), 1u);
  EXPECT_EQ(l.status.text(), "    Query SBS dataFail for address");
  EXPECT_EQ(l.state.pendingCommand, 0x03);

  // Before login the ADC reply is refused, the telemetry reply passes.
  l.state.pendingCommand = 0x04;
  // sessionOpen is false in this Link, so the 0x84 reply fails as not logged in; InfoLog prefixes
  // the line with a bracketed time stamp.
  l.answer(buildResponse(3, 0x84, 0, Bytes(54)));
  EXPECT_EQ(l.info.pane().lines().back().text, "【2026-12-13 09:05:07】  Query ADCFail for logout");
  // The 0x83 reply passes without a session and reaches its own handler, leaving pendingCommand at
  // 0.
  l.answer(buildResponse(3, 0x83, 0, Bytes(96)));
  EXPECT_EQ(decoded.back().first, 0x83);
  EXPECT_EQ(l.state.pendingCommand, 0);

  // A text message logs only its own line and leaves the response-wait flag alone.
  l.state.responseWait = 0;
  const std::size_t before = l.info.pane().lines().size();
  const Bytes text = buildResponse(3, 0x94, 0, Bytes{'h', 'i', 0});
  l.inbound.handleFrame(text);
  // Exactly one info line is added, holding the text before its zero byte, and the comm pane shows
  // the whole frame in hex.
  EXPECT_EQ(l.info.pane().lines().size(), before + 1);
  EXPECT_EQ(l.info.pane().lines().back().text, "【2026-12-13 09:05:07】hi");
  EXPECT_EQ(l.comm.pane().lines().back().text, hexLine(text));
}

TEST(Inbound, ReceiveEventCountsAndReleasesThePollWait) {
  Link l;
  l.state.responseWait = 1;
  l.state.responseTimer = 12;
  // After 201 receive events the counter reads 1, and both the wait flag and the timer are
  // cleared.
  for (int i = 0; i < 201; ++i) l.inbound.onReceive(Bytes{0x00});
  EXPECT_EQ(l.state.receiveCounter, 1);
  EXPECT_EQ(l.state.responseWait, 0);
  EXPECT_EQ(l.state.responseTimer, 0);
  EXPECT_TRUE(l.info.pane().empty()); // stray bytes are skipped silently
}

TEST(Inbound, OnlyAnswersOfTheSelectedModuleSetTheLayoutFlags) {
  struct Case {
    const char* name;
    std::uint8_t address;
    std::uint8_t pending;
    bool session;
    std::uint8_t code;
    std::size_t data;
    int kbLayout, alarmLayout; // after the frame, both starting at 1
  };
  // Only a selected-module answer with its request armed and a session open changes a flag. 58
  // data bytes set kbLayout to 0 and 408 bytes of 0x99 set alarmLayout to 0. Foreign answers,
  // armed or not, and answers without a session leave both flags at 1.
  const Case cases[] = {
      {"short KB answer of the selected module", 3, 0x07, true, 0x87, 58, 0, 1},
      {"short KB answer of another module, nothing armed", 7, 0x00, true, 0x87, 58, 1, 1},
      {"short KB answer of another module, armed", 7, 0x07, true, 0x87, 58, 1, 1},
      {"short KB answer without a session", 3, 0x00, false, 0x87, 58, 1, 1},
      {"short alarm records of the selected module", 3, 0x19, true, 0x99, 408, 1, 0},
      {"short alarm records of another module, nothing armed", 7, 0x00, true, 0xAD, 408, 1, 1},
  };
  for (const Case& c : cases) {
    Link l;
    l.state.selectedAddress = 3;
    l.state.pendingCommand = c.pending;
    l.state.sessionOpen = c.session;
    l.answer(buildResponse(c.address, c.code, 0, Bytes(c.data)));
    EXPECT_EQ(l.state.kbLayout, c.kbLayout) << c.name;
    EXPECT_EQ(l.state.alarmLayout, c.alarmLayout) << c.name;
  }
}
