#include "link/inbound.h"

#include "link/command_catalogue.h"

namespace bms::link {

Inbound::Inbound(LinkState& state, Dispatcher& dispatcher, CommLog& commLog, InfoLog& infoLog, const Clock& clock)
    : state_(state), dispatcher_(dispatcher), commLog_(commLog), infoLog_(infoLog), clock_(clock),
      receiver_([this](std::span<const std::uint8_t> frame) { handleFrame(frame); }) {
  dispatcher_.on(cmd::kTextMessage, [this](std::span<const std::uint8_t> frame) { infoLog_.textMessage(frame); });
}

void Inbound::onReceive(std::span<const std::uint8_t> bytes) {
  state_.receiveCounter = (state_.receiveCounter + 1) % 200;
  state_.responseWait = 0;
  state_.responseTimer = 0;
  receiver_.receive(bytes, clock_.monotonicMs());
}

int Inbound::handleFrame(std::span<const std::uint8_t> frame) {
  const Validation v = validate(frame, {state_.selectedAddress, state_.pendingCommand, state_.sessionOpen});
  // Only an answer of the selected module tells its layouts: another module's answer, let through
  // while nothing is armed, must not decide the length of the next write to the selected one.
  if (v.result == 0 && frame[0] == state_.selectedAddress) {
    if (v.kbLayout) state_.kbLayout = *v.kbLayout;
    if (v.alarmLayout) state_.alarmLayout = *v.alarmLayout;
  }

  const bool textMessage = frame.size() > 4 && frame[4] == cmd::kTextMessage;
  if (!textMessage) infoLog_.exchange(frame, v.result, state_);
  commLog_.add(frame, Direction::Received);
  if (onFrame) onFrame(frame, v.result);
  if (v.result == 0) dispatcher_.dispatch(frame, state_);
  return v.result;
}

} // namespace bms::link
