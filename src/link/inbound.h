#pragma once
// The receive event: counts it, releases the poll scheduler's wait, finds frames in the bytes,
// validates each against the request outstanding, logs it and dispatches the valid ones.

#include <cstdint>
#include <functional>
#include <span>

#include "link/clock.h"
#include "link/comm_log.h"
#include "link/dispatcher.h"
#include "link/frame_validator.h"
#include "link/info_log.h"
#include "link/link_state.h"
#include "link/receiver.h"

namespace bms::link {

class Inbound {
public:
  Inbound(LinkState& state, Dispatcher& dispatcher, CommLog& commLog, InfoLog& infoLog, const Clock& clock);

  // Bytes of one receive event from the port.
  void onReceive(std::span<const std::uint8_t> bytes);
  // One recognised frame: validate, log, dispatch on success. Returns the result code.
  int handleFrame(std::span<const std::uint8_t> frame);

  // Called for every recognised frame after validation (statistics, scripting).
  std::function<void(std::span<const std::uint8_t> frame, int result)> onFrame;

  Receiver& receiver() { return receiver_; }

private:
  LinkState& state_;
  Dispatcher& dispatcher_;
  CommLog& commLog_;
  InfoLog& infoLog_;
  const Clock& clock_;
  Receiver receiver_;
};

} // namespace bms::link
