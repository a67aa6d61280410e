#pragma once
// The alarm records a module keeps in flash, and how it streams them.
//
// Record layouts (little-endian):
//   long (84 bytes):  start time(8) end time(8) state u32, current i32, voltage i32, capacity i32
//                     (thousandths), protection u32, fault u32, ambient i16, 4 battery temps i16,
//                     2 spare bytes, 16 cell voltages u16
//   short (80 bytes): the same up to the capacity, then one alarm word u32 (protection bits 0-18
//                     as bits 0-18, fault bits 0-9 as bits 19-28), ambient, 4 temps, 2 spare, cells
//   time (8 bytes):   year u16, month, weekday, day, hour, minute, second
//
// A transfer answers 0x19 (reply 0x99) or 0x2D (reply 0xAD) with frames of five record slots each:
// total u16, delivered-so-far u16 (including this frame), valid-in-this-frame u16, 2 spare bytes,
// then five slots, unused slots zero. An empty history still answers one frame with 0, 0, 0.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/frame.h"

namespace bms::sim {

struct DeviceTime {
  std::uint16_t year = 2000;
  std::uint8_t month = 1;
  std::uint8_t weekday = 0; // 0 Sunday .. 6 Saturday
  std::uint8_t day = 1;
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
};

struct AlarmRecord {
  DeviceTime start;
  DeviceTime end;
  std::uint32_t state = 0; // 0 idle, 1 charging, 2 discharging, 4 full
  std::int32_t currentMilli = 0;
  std::int32_t voltageMilli = 0;
  std::int32_t capacityMilli = 0;
  std::uint32_t protection = 0;
  std::uint32_t fault = 0;
  std::int16_t ambient = 0;
  std::array<std::int16_t, 4> temperatures{};
  std::array<std::uint16_t, 16> cellMv{};
};

inline constexpr std::size_t kLongRecordSize = 84;
inline constexpr std::size_t kShortRecordSize = 80;
inline constexpr std::size_t kSlotsPerFrame = 5;
inline constexpr std::size_t kAlarmHeaderSize = 8;

// Alarm word of the short layout, folded from the protection and fault words.
std::uint32_t shortAlarmWord(const AlarmRecord& r);

link::Bytes encodeRecord(const AlarmRecord& r, bool longLayout);

class AlarmHistory {
public:
  // `count` generated records, oldest first, deterministic in (seed, address).
  AlarmHistory(std::uint32_t seed, std::uint8_t address, int count);

  const std::vector<AlarmRecord>& records() const { return records_; }
  void add(const AlarmRecord& r) { records_.push_back(r); }
  void erase() { records_.clear(); }

  // Payloads (the data after the status byte) of the frames answering a request for the `wanted`
  // most recent records; they go out oldest first, numbered 1..total by the tool.
  std::vector<link::Bytes> transfer(std::size_t wanted, bool longLayout) const;
  std::vector<link::Bytes> transferAll(bool longLayout) const { return transfer(records_.size(), longLayout); }

private:
  std::vector<AlarmRecord> records_;
};

} // namespace bms::sim
