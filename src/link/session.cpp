/*
 * Drives the port and login state that LinkState shares with the rest of the core, along with the
 * two button faces the window shows. The constructor registers dispatcher handlers, so the session
 * flag changes only when the module answers a login or logout; toggleLogin only arms
 * pendingCommand and sends. Every way the port closes goes through showClosed, which also drops
 * the session and resets both faces. Outgoing frames enter the communication log before the port
 * write, except those sent through writeUnlogged.
 */
#include "link/session.h"

#include "link/command_catalogue.h"
#include "link/frame.h"

namespace bms::link {

Session::Session(LinkState& state, SerialPort& port, CommLog& commLog, StatusLine& status, Dispatcher& dispatcher)
    : state_(state), port_(port), commLog_(commLog), status_(status) {
  dispatcher.on(cmd::kLoginReply, [this](std::span<const std::uint8_t>) {
    state_.sessionOpen = true;
    loginButton_ = logoutFace();
  });
  dispatcher.on(cmd::kLogoutReply, [this](std::span<const std::uint8_t>) {
    state_.sessionOpen = false;
    loginButton_ = loginFace();
  });
}

std::optional<Message> Session::openPort() {
  // On failure the flags and faces are reset to those of a closed port, whatever they showed
  // before.
  if (auto error = port_.open(settings.portName, settings.baud)) {
    showClosed();
    return error;
  }
  state_.portOpen = true;
  status_.success(message::kPortOpened);
  portButton_ = closePortFace();
  return std::nullopt;
}

void Session::closePort() {
  port_.close();
  showClosed();
  status_.success(message::kPortClosed);
}

std::optional<Message> Session::togglePort() {
  if (state_.portOpen) {
    closePort();
    return std::nullopt;
  }
  return openPort();
}

std::optional<Message> Session::reopenWith(const PortSettings& newSettings) {
  const bool wasOpen = state_.portOpen;
  const bool hadSession = state_.sessionOpen;
  const ButtonFace login = loginButton_;
  // closePort and openPort overwrite the flags and faces, so they were saved above and are put
  // back only when the port was open before and reopens; reopening a port that was closed starts
  // with no session.
  if (wasOpen) closePort();
  settings = newSettings;
  if (auto error = openPort()) return error;
  // Reopened at once: the module never saw the line go, so the session goes on.
  if (wasOpen) {
    state_.sessionOpen = hadSession;
    loginButton_ = login;
  }
  return std::nullopt;
}

void Session::portLost(const Message& reason) {
  port_.close();
  showClosed();
  // Unlike closePort, this shows a failure line naming the reason instead of the closed-port
  // success line.
  status_.failure(Message(BMS_TR("Serial port lost: %1"), reason));
}

void Session::showClosed() {
  state_.portOpen = false;
  state_.sessionOpen = false;
  portButton_ = openPortFace();
  loginButton_ = loginFace();
}

bool Session::toggleLogin() {
  if (!state_.portOpen) {
    status_.failure(message::kPortNotOpen);
    return false;
  }
  // The choice follows the current flag; the reply handlers registered in the constructor flip it.
  const std::uint8_t command = state_.sessionOpen ? cmd::kLogout : cmd::kLogin;
  state_.pendingCommand = command;
  // selectedAddress is narrowed to one byte, so only its low eight bits reach the frame.
  return writeLogged(bareQuery(static_cast<std::uint8_t>(state_.selectedAddress), command));
}

bool Session::guardAutoQueryOff(bool automaticQueryOn) {
  if (!automaticQueryOn) return true;
  status_.failure(message::kAutoQueryOn);
  return false;
}

bool Session::guardSession() {
  if (state_.sessionOpen) return true;
  status_.failure(message::kLoginFirst);
  return false;
}

bool Session::guardPortOpenForPolling() {
  if (state_.portOpen) return true;
  status_.failure(message::kOpenPortFirst);
  return false;
}

bool Session::sendBareQuery(std::uint8_t command) {
  if (!guardSession()) return false;
  state_.pendingCommand = command;
  return writeLogged(bareQuery(static_cast<std::uint8_t>(state_.selectedAddress), command));
}

bool Session::sendRequest(std::uint8_t command, std::span<const std::uint8_t> payload) {
  // Only commands for which requestArmsPending is true replace pendingCommand; other commands
  // leave the armed one in place.
  if (requestArmsPending(command)) state_.pendingCommand = command;
  return writeLogged(buildFrame(static_cast<std::uint8_t>(state_.selectedAddress), command, payload));
}

bool Session::writeLogged(std::span<const std::uint8_t> frame) {
  // The frame is logged as sent even when the port then refuses it.
  commLog_.add(frame, Direction::Sent);
  return port_.write(frame);
}

bool Session::writeUnlogged(std::span<const std::uint8_t> frame) { return port_.write(frame); }

} // namespace bms::link
