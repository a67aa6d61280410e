#include "sim/faults.h"

namespace bms::sim {

link::Bytes applyFrameFaults(link::Bytes frame, const Faults& faults) {
  if (frame.size() < link::kBareQuerySize + 1) return frame;
  if (faults.status != 0) {
    frame[7] = faults.status;
    frame.back() = link::checksum(std::span(frame).subspan(1, frame.size() - 2));
  }
  if (faults.wrongAddress) frame[0] ^= 0x80;
  if (faults.badChecksum) frame.back() ^= 0xFF;
  return frame;
}

} // namespace bms::sim
