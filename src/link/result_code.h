#pragma once
// Result of validating a received frame; a module's non-zero status byte uses the same numbers.

#include <string_view>

#include "link/message.h"

namespace bms::link {

namespace result {
inline constexpr int kSuccess = 0;
inline constexpr int kReceiveLength = 1;
inline constexpr int kCommandLength = 2;
inline constexpr int kBoardType = 3;
inline constexpr int kCommandCode = 4;
inline constexpr int kMarker = 5;
inline constexpr int kChecksum = 6;
inline constexpr int kOperation = 7;
inline constexpr int kNotLoggedIn = 8;
inline constexpr int kAddress = 9;
inline constexpr int kOther = 255;
} // namespace result

// Text the information log appends after the command name ("...  Succeed!", "Fail for address", ...).
std::string_view resultText(int code);
// The status line of an exchange: the command's name followed by resultText(code).
Message resultMessage(int code, Message name);

} // namespace bms::link
