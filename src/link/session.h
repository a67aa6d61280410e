#pragma once
// The port and the login session: opening and closing the port, logging in and out, the guards that
// every command handler applies, and the builders that send requests.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "link/comm_log.h"
#include "link/dispatcher.h"
#include "link/link_state.h"
#include "link/message.h"
#include "link/port_settings.h"
#include "link/serial_port.h"
#include "link/status_line.h"

namespace bms::link {

namespace message {
inline constexpr std::string_view kPortOpened = BMS_TR("Succeed to open serail port!");
inline constexpr std::string_view kPortClosed = BMS_TR("Succeed to close serail port!");
inline constexpr std::string_view kPortNotOpen = BMS_TR("Serial port is not open...");
inline constexpr std::string_view kAutoQueryOn = BMS_TR("Please turn off automatic query!");
inline constexpr std::string_view kLoginFirst = BMS_TR("Please login frist!");
inline constexpr std::string_view kOpenPortFirst = BMS_TR("Please open port frist!");
} // namespace message

// Tool-bar button face: caption and image index.
struct ButtonFace {
  std::string caption;
  int image = 0;
  bool operator==(const ButtonFace&) const = default;
};

class Session {
public:
  Session(LinkState& state, SerialPort& port, CommLog& commLog, StatusLine& status, Dispatcher& dispatcher);

  PortSettings settings;

  // Port button and settings dialog. Opening returns the port's error text or nothing on success;
  // whenever the port is not open, there is no session and the buttons show a closed port.
  std::optional<Message> openPort();
  void closePort();                        // port button: also ends the session
  std::optional<Message> togglePort(); // port button
  // The dialog's "Confirm": closes an open port as the port button does, applies the settings and
  // opens again. When it opens, the session flag and the login button are what they were; when it
  // fails, the port stays closed with the faces of a closed port and no session.
  std::optional<Message> reopenWith(const PortSettings& newSettings);
  // The port vanished (adapter pulled): close once, clear the flags, reset the faces.
  void portLost(const Message& reason);

  // Login button: 0x01 without a session, 0x02 with one; the flag changes only on the answer.
  bool toggleLogin();

  // Guards: each shows its message in the failure colour and returns false when it does not pass.
  bool guardAutoQueryOff(bool automaticQueryOn);
  bool guardSession();
  bool guardPortOpenForPolling();

  // Session check, arm, build the 8-byte query to the selected address, log it, write it.
  bool sendBareQuery(std::uint8_t command);
  // Request with payload to the selected address: arms as the catalogue says, logs, writes.
  // No session check: the owning handler applies its guards first.
  bool sendRequest(std::uint8_t command, std::span<const std::uint8_t> payload);
  // Writes a built frame without a log entry (parallel poll requests).
  bool writeUnlogged(std::span<const std::uint8_t> frame);

  const ButtonFace& portButton() const { return portButton_; }
  const ButtonFace& loginButton() const { return loginButton_; }
  void setLoginButton(ButtonFace face) { loginButton_ = std::move(face); }

  static ButtonFace loginFace() { return {BMS_TR("Login"), 7}; }
  static ButtonFace logoutFace() { return {BMS_TR("Logout"), 6}; }
  static ButtonFace openPortFace() { return {BMS_TR("Open Port"), 4}; }
  static ButtonFace closePortFace() { return {BMS_TR("Close Port"), 5}; }

private:
  bool writeLogged(std::span<const std::uint8_t> frame);
  // Port closed: no session, the faces of a closed port.
  void showClosed();

  LinkState& state_;
  SerialPort& port_;
  CommLog& commLog_;
  StatusLine& status_;
  ButtonFace portButton_ = openPortFace();
  ButtonFace loginButton_ = loginFace();
};

} // namespace bms::link
