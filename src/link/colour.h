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
inline constexpr Colour kWhite = 0xFFFFFF;
inline constexpr Colour kLime = 0x00FF00;
inline constexpr Colour kYellow = 0x00FFFF;
inline constexpr Colour kSilver = 0xC0C0C0;
// System colours follow the desktop's palette; the window maps them (light 3D edge, window background).
inline constexpr Colour kSystemFlag = 0x80000000;
inline constexpr Colour kSystem3DLight = kSystemFlag | 22;
inline constexpr Colour kSystemWindow = kSystemFlag | 5;
constexpr bool isSystemColour(Colour c) { return (c & kSystemFlag) != 0; }
} // namespace colour

} // namespace bms::link
