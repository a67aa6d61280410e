#pragma once
// Frame layout shared by requests and responses:
// [address][length hi][length lo][board 0x01][command][0x55][0xAA][payload...][checksum]
// The length L counts board type through the last payload byte; the frame is L + 4 bytes and the
// checksum is the 8-bit sum of bytes 1 .. L + 2 (the address byte is not summed).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bms::link {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kBoardType = 0x01;
inline constexpr std::uint8_t kMarker1 = 0x55;
inline constexpr std::uint8_t kMarker2 = 0xAA;
inline constexpr std::size_t kHeaderSize = 7;        // address .. second marker byte
inline constexpr std::size_t kBareQuerySize = 8;     // header + checksum
inline constexpr std::size_t kResponseDataOffset = 8; // after the status byte
inline constexpr std::size_t kMaxRequestSize = 148;

// 8-bit sum of a run of bytes.
std::uint8_t checksum(std::span<const std::uint8_t> run);

// Whole request frame for `command` to `address` with `payload` (may be empty).
Bytes buildFrame(std::uint8_t address, std::uint8_t command, std::span<const std::uint8_t> payload = {});

// The 8-byte request without payload.
Bytes bareQuery(std::uint8_t address, std::uint8_t command);

// Response frame: status byte followed by `data` (what a module sends).
Bytes buildResponse(std::uint8_t address, std::uint8_t command, std::uint8_t status,
                    std::span<const std::uint8_t> data = {});

// Big-endian length field of a frame (bytes 1..2); 0 when the frame is shorter than 3 bytes.
std::uint16_t lengthField(std::span<const std::uint8_t> frame);

// True when the frame holds L + 4 bytes and its checksum byte matches.
bool checksumIntact(std::span<const std::uint8_t> frame);

// Bytes as the communication log prints them: "05 00 04 01 03 55 AA 07 " (upper case, blank after each).
std::string hexLine(std::span<const std::uint8_t> bytes);

// Parses hex text as copied from the log: pairs of hex digits, blanks, commas and an optional 0x prefix
// per byte. Returns nothing when the text holds anything else or an odd digit count.
std::optional<Bytes> parseHex(std::string_view text);

} // namespace bms::link
