#pragma once
// Automatic addressing: finds the modules on the bus by sending the login request to addresses
// 1..64 in turn and waiting up to 300 ms for each answer. It runs as a state machine driven by the
// shell's timer (tick) and by the frames the receiver sees (onFrame), so the window stays usable
// and the poll tick keeps running. The boxes of the modules that answer are ticked; the presence
// flags stay as they are until the user saves.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/link_state.h"
#include "link/message.h"
#include "link/session.h"

namespace bms::telemetry {

namespace addressing_message {
inline constexpr std::string_view kQuestion =
    BMS_TR("Automatic addressing needs about 30 s, before prompts to complete, please wait!");
// " battery quantity is  3PCS ，Please make sure the battery number!"
link::Message result(int count);
} // namespace addressing_message

class AutoAddressing {
public:
  static constexpr int kFirstAddress = 1;
  static constexpr int kLastAddress = 64;
  static constexpr std::int64_t kAnswerTimeoutMs = 300;

  AutoAddressing(link::LinkState& link, link::Session& session) : link_(link), session_(session) {}

  // TeButton3: asks the question; on Yes arms the login, clears the receive counter, unticks all
  // boxes and clears all presence flags (through the callbacks below) and starts with address 1
  // at the next tick; No changes nothing. Returns whether it started. Refused (false, nothing
  // asked) while a run is going on.
  bool start(const std::function<bool(const link::Message&)>& ask);

  // Drives the run: sends the next request when the previous one is settled, gives up on an
  // address 300 ms after its request. Call it from the 10 ms tick.
  void tick(std::int64_t nowMs);
  // Every frame the receiver recognised, with its validation result: a successful login answer
  // from the address being asked settles that address as found.
  void onFrame(std::span<const std::uint8_t> frame, int result);

  // How long each address is given to answer; the window keeps 300 ms, the command-line tool lets
  // fast lines use less.
  std::int64_t answerTimeoutMs = kAnswerTimeoutMs;

  bool running() const { return running_; }
  // Addresses settled so far, 0..64 (for a progress bar of 64 steps).
  int progress() const { return settled_; }
  // Answers received in the current or last run; also the found-module count after the run.
  int found() const { return found_; }
  // The answering addresses of the current or last run, ascending.
  const std::vector<int>& addresses() const { return addresses_; }

  // The two progress panes; each run appends to them.
  const std::vector<std::string>& sendLines() const { return sendLines_; }
  const std::vector<std::string>& receiveLines() const { return receiveLines_; }

  // Box n (1..64) ticked or all unticked, presence flags cleared; the window repaints.
  std::function<void(int box)> tickBox;
  std::function<void()> clearSelection;
  // The panes or the progress changed.
  std::function<void()> onProgress;
  // The run ended: the result message for a message box. Called after the run is marked finished.
  std::function<void(const link::Message& message)> onFinished;

private:
  void send(std::int64_t nowMs);
  void settle(bool answered);

  link::LinkState& link_;
  link::Session& session_;
  bool running_ = false;
  bool waiting_ = false; // a request is out for address_
  int address_ = kFirstAddress;
  std::int64_t sentAtMs_ = 0;
  int settled_ = 0;
  int found_ = 0;
  std::vector<int> addresses_;
  std::vector<std::string> sendLines_{"M_send"};
  std::vector<std::string> receiveLines_{"M_Receive"};
};

} // namespace bms::telemetry
