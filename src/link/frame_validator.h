#pragma once
// Checks a received frame against the request outstanding, in the fixed order: status, address,
// length, board type, session, command and length, marker, checksum.

#include <cstdint>
#include <optional>
#include <span>

namespace bms::link {

struct ValidationContext {
  int selectedAddress = 0;          // item index of the address box
  std::uint8_t pendingCommand = 0;  // 0: nothing armed, address and length checks are relaxed
  bool sessionOpen = false;
};

struct Validation {
  int result = 0;
  // Layouts learned from the reply length: 0x87 (71 long / 63 short), 0x99 and 0xAD (433 / 413).
  std::optional<int> kbLayout;
  std::optional<int> alarmLayout;
};

Validation validate(std::span<const std::uint8_t> frame, const ValidationContext& context);

} // namespace bms::link
