// Any bytes from the port, in any chunking, through the whole receive path: reassembly,
// validation, both logs and dispatch. Nothing may crash, and the held tail stays bounded.

#include <cstdlib>

#include "link/link_stack.h"
#include "support/fixed_clock.h"

namespace {

class NullPort : public bms::link::SerialPort {
public:
  std::optional<bms::link::Message> open(const std::string&, int) override { return std::nullopt; }
  void close() override {}
  bool write(std::span<const std::uint8_t>) override { return true; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static NullPort port;
  bms::test::FixedClock clock;
  bms::link::LinkStack stack(port, clock, {}); // no log files
  if (size < 2) return 0;
  // First byte: the selected address; second: session and armed request.
  stack.state.selectedAddress = data[0] % 66;
  stack.state.sessionOpen = data[1] & 1;
  stack.state.pendingCommand = data[1] & 2 ? 0x03 : 0;
  std::size_t pos = 2;
  while (pos < size) {
    // Each chunk's length comes from the stream itself so the fuzzer explores every split.
    const std::size_t chunk = 1 + data[pos] % 97 * 53 % (size - pos);
    stack.inbound.onReceive(std::span(data + pos, std::min(chunk, size - pos)));
    clock.ms += data[pos] % 3 == 0 ? 150 : 5;
    pos += chunk;
    if (stack.inbound.receiver().heldBytes() > bms::link::Receiver::kMaxFrameSize + 8) std::abort();
  }
  return 0;
}
