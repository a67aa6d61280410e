#pragma once
// One alarm record of a module's flash history, the frames that carry them, and the texts the
// record grid shows for each field.
//
// Record frame data (after the status byte, little-endian): total u16, delivered-so-far u16
// (including this frame), valid-in-this-frame u16, 2 spare bytes, then five record slots.
// Long record (84 bytes): start time 8, end time 8, state u32, current i32, voltage i32,
// capacity i32 (thousandths), protection bits u32, fault bits u32, ambient i16, 4 battery
// temperatures i16, 2 spare, 16 cell voltages u16.
// Short record (80 bytes): the same up to the capacity, then one alarm word u32 and the rest as in
// the long record. Time (8 bytes): year u16, month, weekday, day, hour, minute, second.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bms::device_records {

inline constexpr std::size_t kLongRecordSize = 84;
inline constexpr std::size_t kShortRecordSize = 80;
inline constexpr std::size_t kSlotsPerFrame = 5;
inline constexpr std::size_t kFrameHeaderSize = 8; // total, delivered, count, spare
inline constexpr std::size_t kRecordDataOffset = 8; // frame offset of the data after the status byte

struct DeviceTime {
  std::uint16_t year = 0;
  std::uint8_t month = 0;
  std::uint8_t weekday = 0; // carried, never shown
  std::uint8_t day = 0;
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
};

struct AlarmRecord {
  bool longLayout = true;
  DeviceTime start;
  DeviceTime end;
  std::uint32_t state = 0;
  std::int32_t current = 0;  // thousandths
  std::int32_t voltage = 0;  // thousandths
  std::int32_t capacity = 0; // thousandths
  std::uint32_t protection = 0; // long layout
  std::uint32_t fault = 0;      // long layout
  std::uint32_t alarm = 0;      // short layout
  std::int16_t ambient = 0;
  std::array<std::int16_t, 4> temperatures{};
  std::array<std::uint16_t, 16> cells{};
};

// Counts of one record frame as the module sent them, and the slots that were decoded.
struct RecordFrame {
  std::uint16_t total = 0;
  std::uint16_t delivered = 0;
  std::uint16_t count = 0;         // as claimed
  std::vector<AlarmRecord> records; // at most five, and only slots that lie wholly inside the frame
};

std::size_t recordSize(bool longLayout);

// Decodes one record from `bytes` (reads past the end give zeros).
AlarmRecord decodeRecord(std::span<const std::uint8_t> bytes, bool longLayout);

// Decodes a whole 0x99 / 0xAD frame. A claimed count above five, or above the slots the frame
// actually holds, is cut to what the frame holds.
RecordFrame decodeRecordFrame(std::span<const std::uint8_t> frame, bool longLayout);

// ---- cell texts ---------------------------------------------------------------------------

// "2013-8-5 9:3:7 ": numbers without leading zeros, weekday left out, a trailing space.
std::string timestampText(const DeviceTime& t);
// value x 0.001 in the shortest form with up to 15 significant digits: 2500 -> "2.5", -500 -> "-0.5".
std::string thousandthsText(std::int32_t value);
// Battery state: 0, 1, 2, 4 have names; any other value shows as "STATUS_<value>".
std::string stateText(std::uint32_t state);
// Texts of the set bits of a word, lowest first, run together. A bit beyond the end of `table`
// shows as "BIT<n>"; an entry that is empty (short alarm bit 29) adds nothing.
std::string bitTexts(std::uint32_t word, std::span<const std::string_view> table);
// Column 7 of a long record: "ShutDown " when both words are 0, "PowerON " when both are 15,
// otherwise the protection texts, a space, the fault texts.
std::string longAlarmText(std::uint32_t protection, std::uint32_t fault);
// Column 7 of a short record: the alarm-word texts, no trailing space.
std::string shortAlarmText(std::uint32_t alarm);

std::span<const std::string_view> protectionTexts(); // 21 entries
std::span<const std::string_view> faultTexts();      // 13 entries
std::span<const std::string_view> shortAlarmTexts(); // 30 entries, the last one empty

// The 29 cells of a grid row for record number `number`.
std::vector<std::string> rowTexts(int number, const AlarmRecord& record);

inline constexpr int kColumns = 29;
// Header texts of the grid and of the saved file.
std::span<const std::string_view> gridHeaders();
std::span<const std::string_view> fileHeaders();

} // namespace bms::device_records
