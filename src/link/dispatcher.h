#pragma once
// Hands a validated response to the decoder registered for its command code. Decoders of the
// other folders register themselves here; the link registers login, logout and text messages.

#include <array>
#include <cstdint>
#include <functional>
#include <span>

namespace bms::link {

struct LinkState;

class Dispatcher {
public:
  using Decoder = std::function<void(std::span<const std::uint8_t> frame)>;

  // One decoder per response code (a code below 0x80 is registered as that code plus 0x80).
  void on(std::uint8_t responseCode, Decoder decoder);
  bool has(std::uint8_t responseCode) const;

  // Runs the dispatch of one frame that validated with result 0: clears the response-wait flag
  // (except for text messages), calls the decoder for a frame from the selected address, routes a
  // telemetry reply from another address to the serial-telemetry decoder, ignores anything else
  // from another address, and finally clears the pending command code.
  void dispatch(std::span<const std::uint8_t> frame, LinkState& state) const;

private:
  std::array<Decoder, 128> decoders_{};
};

} // namespace bms::link
