#pragma once
// The module's firmware version: the 0x86 answer and the version grid of the system page.
//
// Answer data (after the status byte, little-endian): main version u16, sub version u16, revision
// u16, build year u16, build month u8, build day u8; in the long form (length field 85) also a
// 30-byte hardware version text and a 40-byte function version text; the short form has length 15.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "link/link_stack.h"
#include "link/text_grid.h"

namespace bms::device_records {

inline constexpr std::size_t kHardwareTextSize = 30;
inline constexpr std::size_t kFunctionTextSize = 40;

struct VersionReport {
  std::uint16_t main = 0;
  std::uint16_t sub = 0;
  std::uint16_t revision = 0;
  std::uint16_t year = 0;
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  bool longForm = false;
  std::string hardware; // long form only
  std::string function; // long form only
};

// Decodes a 0x86 frame. The form follows the length field: 15 is short, anything else long. A text
// ends at its first zero byte, at the end of its field, or at the end of the frame, whichever comes
// first; bytes above 0x7F are taken as Latin-1 characters (and kept as UTF-8).
VersionReport decodeVersion(std::span<const std::uint8_t> frame);

// "2017.07.01": year as it is, month and day with two digits.
std::string buildDateText(std::uint16_t year, std::uint8_t month, std::uint8_t day);

// Field text of `width` bytes at `at`, cut as decodeVersion describes.
std::string fieldText(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width);

class VersionQuery {
public:
  static constexpr int kColumns = 4;
  static constexpr int kRows = 4;

  // Sets the grid's labels and registers the 0x86 decoder with the stack's dispatcher.
  explicit VersionQuery(link::LinkStack& link);
  VersionQuery(const VersionQuery&) = delete;
  VersionQuery& operator=(const VersionQuery&) = delete;

  // "Get Software Version": the bare 0x06 query (session check, armed, logged).
  bool request();
  // Fills rows 1 and 3 from a report.
  void show(const VersionReport& report);

  const link::TextGrid& grid() const { return grid_; }
  link::TextGrid& grid() { return grid_; }
  const std::optional<VersionReport>& last() const { return last_; }

private:
  link::LinkStack& link_;
  link::TextGrid grid_;
  std::optional<VersionReport> last_;
};

} // namespace bms::device_records
