#pragma once
// What a simulated module measures, as a function of simulated time. Phases of charging and
// discharging alternate (with a short rest at the start of each); the state of charge climbs while
// charging and falls while discharging; cells sit around 3300 mV and follow the state of charge and
// the current; temperatures wander and warm with the current; now and then an alarm episode sets a
// bit for a few seconds. Everything is a pure function of (seed, address, elapsed ms).

#include <array>
#include <cstdint>

#include "link/frame.h"

namespace bms::sim {

struct Telemetry {
  std::int32_t packMv = 0;
  std::int32_t batteryMv = 0;
  std::array<std::uint16_t, 16> cellMv{};
  std::int32_t currentMa = 0; // positive while charging
  std::array<std::int16_t, 8> temperatures{};
  std::uint32_t others = 0;
  std::uint32_t alarm = 0;
  std::uint32_t protection = 0;
  std::uint32_t failure = 0;
  std::uint32_t balance = 0;
  std::uint16_t state = 0; // 0 idle, 1 charging, 2 discharging, 4 full
  std::uint16_t soc = 0;
  std::uint32_t retention = 0;
  std::uint32_t dischargeCount = 0;
  std::uint32_t dischargeAh = 0;
};

inline constexpr std::uint16_t kStateIdle = 0;
inline constexpr std::uint16_t kStateCharging = 1;
inline constexpr std::uint16_t kStateDischarging = 2;
inline constexpr std::uint16_t kStateFull = 4;

inline constexpr std::size_t kTelemetrySize = 96;
inline constexpr std::size_t kSerialSize = 20;
inline constexpr std::size_t kAdcCount = 27;

class TelemetryModel {
public:
  static constexpr std::int64_t kPhaseMs = 60'000;   // one charge or discharge phase
  static constexpr std::int64_t kRestMs = 3'000;     // idle at the start of each phase
  static constexpr std::int64_t kEpisodeMs = 45'000; // window in which an alarm episode may occur
  static constexpr std::int64_t kAlarmMs = 12'000;   // how long an episode keeps its bit set

  TelemetryModel(std::uint32_t seed, std::uint8_t address);

  Telemetry at(std::int64_t elapsedMs) const;

private:
  std::uint64_t key_;
  std::int64_t phaseShift_;
  std::int64_t episodeShift_;
  int socLow_;
  int socHigh_;
  std::array<int, 16> cellOffset_{};
  std::array<int, 8> tempOffset_{};
  std::uint32_t retention_;
  std::uint32_t baseCycles_;
};

// The 96-byte record of the 0x83 answer (and the first part of 0x92).
link::Bytes encodeTelemetry(const Telemetry& t);

// The 27 raw converter counts of the 0x84 answer: pack, cells 1-16, charge and discharge current,
// temperatures 1-8; 54 bytes.
link::Bytes encodeAdc(const Telemetry& t);

} // namespace bms::sim
