#include "telemetry/auto_addressing.h"

#include "link/command_catalogue.h"
#include "link/frame.h"
#include "link/message.h"

namespace bms::telemetry {

link::Message addressing_message::result(int count) {
  return link::Message(BMS_TR(" battery quantity is  %1PCS ，Please make sure the battery number!"), count);
}

bool AutoAddressing::start(const std::function<bool(const link::Message&)>& ask) {
  if (running_) return false;
  // Asked before anything changes: ticks and answers go on while the question is open.
  if (!ask || !ask(addressing_message::kQuestion)) return false;
  if (running_) return false; // a run started meanwhile

  link_.pendingCommand = link::cmd::kLogin;
  link_.receiveCounter = 0;
  if (clearSelection) clearSelection();
  running_ = true;
  waiting_ = false;
  address_ = kFirstAddress;
  settled_ = 0;
  found_ = 0;
  addresses_.clear();
  if (onProgress) onProgress();
  return true;
}

void AutoAddressing::send(std::int64_t nowMs) {
  link_.selectedAddress = address_;
  // Every request is a login: the dispatch of an answer clears the armed code, so arm it each time.
  link_.pendingCommand = link::cmd::kLogin;
  session_.writeUnlogged(link::bareQuery(static_cast<std::uint8_t>(address_), link::cmd::kLogin));
  sendLines_.push_back(std::to_string(address_));
  waiting_ = true;
  sentAtMs_ = nowMs;
  if (onProgress) onProgress();
}

void AutoAddressing::settle(bool answered) {
  waiting_ = false;
  sendLines_.push_back("OK");
  if (answered) {
    ++found_;
    addresses_.push_back(address_);
    if (tickBox) tickBox(address_);
    receiveLines_.push_back(std::to_string(address_));
  } else {
    receiveLines_.push_back("NO");
  }
  ++settled_;
  ++address_;
  if (address_ > kLastAddress) {
    running_ = false;
    if (onProgress) onProgress();
    if (onFinished) onFinished(addressing_message::result(found_));
    return;
  }
  if (onProgress) onProgress();
}

void AutoAddressing::tick(std::int64_t nowMs) {
  if (!running_) return;
  if (waiting_ && nowMs - sentAtMs_ >= answerTimeoutMs) settle(false);
  if (running_ && !waiting_) send(nowMs);
}

void AutoAddressing::onFrame(std::span<const std::uint8_t> frame, int result) {
  if (!running_ || !waiting_ || result != 0) return;
  // A successful login answer is the 9-byte status-only 0x81 frame of the address asked.
  const bool loginAnswer = frame.size() == link::kResponseDataOffset + 1 && frame[0] == address_ &&
                           frame[4] == link::cmd::kLoginReply && frame[7] == 0;
  if (!loginAnswer) return;
  // The next request waits for the next tick: the receiver still dispatches this frame, and that
  // must happen with this address selected.
  settle(true);
}

} // namespace bms::telemetry
