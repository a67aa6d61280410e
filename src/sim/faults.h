#pragma once
// Misbehaviour a simulated module can be told to show, and how it changes what goes on the wire.

#include <cstddef>
#include <cstdint>

#include "link/frame.h"

namespace bms::sim {

struct Faults {
  bool silent = false;            // answer no request (and send no periodic text)
  bool badChecksum = false;       // every frame's checksum byte inverted
  bool wrongAddress = false;      // every frame's address byte with bit 7 flipped
  std::uint8_t status = 0;        // non-zero: this status byte in every frame (checksum kept right)
  int splitAt = -1;               // > 0: each delivery cut in two at this byte, the rest kSplitGapMs later
  std::size_t garbageBetween = 0; // this many stray bytes (never 0x55 or 0xAA) before every frame
  int delayMs = 0;                // answers become due this long after the request arrived

  bool any() const {
    return silent || badChecksum || wrongAddress || status != 0 || splitAt > 0 || garbageBetween > 0 || delayMs > 0;
  }
};

// The frame-level faults (status, address, checksum) applied to one complete frame.
link::Bytes applyFrameFaults(link::Bytes frame, const Faults& faults);

} // namespace bms::sim
