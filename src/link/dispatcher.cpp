/*
 * Sends each validated frame to a decoder stored in a 128-slot table indexed by the response code
 * without its top bit. While that decoder runs, LinkState.pendingCommand holds the response code.
 */
#include "link/dispatcher.h"

#include "link/command_catalogue.h"
#include "link/link_state.h"

namespace bms::link {

void Dispatcher::on(std::uint8_t responseCode, Decoder decoder) {
  decoders_[responseCode & 0x7F] = std::move(decoder);
}

bool Dispatcher::has(std::uint8_t responseCode) const { return static_cast<bool>(decoders_[responseCode & 0x7F]); }

void Dispatcher::dispatch(std::span<const std::uint8_t> frame, LinkState& state) const {
  // A frame without its command byte reaches no decoder, but the pending code is still cleared.
  if (frame.size() < 5) {
    state.pendingCommand = 0;
    return;
  }
  // Byte 4 is the command; setting the top bit makes a request code share its reply's slot.
  const std::uint8_t code = frame[4] | cmd::kResponseBit;
  if (code != cmd::kTextMessage) state.responseWait = 0;

  const Decoder* decoder = nullptr;
  if (frame[0] == state.selectedAddress) {
    decoder = &decoders_[code & 0x7F];
  } else if (code == cmd::kTelemetryReply) {
    decoder = &decoders_[cmd::kSerialTelemetryReply & 0x7F];
  }
  // The decoder sees the pending code as the response code while it runs.
  state.pendingCommand = code;
  if (decoder && *decoder) (*decoder)(frame);
  state.pendingCommand = 0;
}

} // namespace bms::link
