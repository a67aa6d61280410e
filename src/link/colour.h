#pragma once
// Colours are kept as 0xBBGGRR values and turned into widget colours only in the window.

#include <cstdint>

namespace bms::link {

using Colour = std::uint32_t;

namespace colour {
inline constexpr Colour kSuccess = 0x80D98D;     // status line after a success
inline constexpr Colour kFailure = 0x6A6AFF;     // status line after a refusal or failed exchange
inline constexpr Colour kGreen = 0x008000;       // information-log line of a successful exchange
inline constexpr Colour kBlack = 0x000000;       // communication-log header line
inline constexpr Colour kSentFrame = 0x80FF00;   // communication-log hex line, sent
inline constexpr Colour kReceivedFrame = 0xFF00FF; // communication-log hex line, received
} // namespace colour

} // namespace bms::link
