#include "sim/telemetry_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "sim/byte_writer.h"
#include "sim/noise.h"

namespace bms::sim {

namespace {

// Key parts naming each random quantity, so that they never share a stream.
enum Channel : std::uint64_t {
  kPhaseShift = 1, kEpisodeShift, kSocLow, kSocSpan, kCellOffset, kTempOffset, kRetention, kCycles,
  kChargeCurrent, kDischargeCurrent, kCurrentRipple, kCellRipple, kAmbient, kEpisode, kEpisodeBit,
  kProtection, kSensorFault,
};

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

std::uint64_t u(std::int64_t v) { return static_cast<std::uint64_t>(v); }

std::uint16_t clampCount(double v) { return static_cast<std::uint16_t>(std::clamp(std::lround(v), 0L, 4095L)); }

} // namespace

TelemetryModel::TelemetryModel(std::uint32_t seed, std::uint8_t address)
    : key_(hashOf({seed, address})),
      phaseShift_(static_cast<std::int64_t>(unitOf({key_, kPhaseShift}) * kPhaseMs)),
      episodeShift_(static_cast<std::int64_t>(unitOf({key_, kEpisodeShift}) * kEpisodeMs)),
      socLow_(rangeOf(25, 60, {key_, kSocLow})),
      socHigh_(std::min(100, socLow_ + rangeOf(15, 45, {key_, kSocSpan}))),
      retention_(static_cast<std::uint32_t>(rangeOf(91, 100, {key_, kRetention}))),
      baseCycles_(static_cast<std::uint32_t>(rangeOf(40, 400, {key_, kCycles}))) {
  for (std::size_t i = 0; i < cellOffset_.size(); ++i) cellOffset_[i] = rangeOf(-12, 12, {key_, kCellOffset, i});
  for (std::size_t i = 0; i < tempOffset_.size(); ++i) tempOffset_[i] = rangeOf(-2, 2, {key_, kTempOffset, i});
  tempOffset_[7] += 4; // the last sensor sits on the switches and runs warmer
}

Telemetry TelemetryModel::at(std::int64_t elapsedMs) const {
  Telemetry t;
  const std::int64_t shifted = elapsedMs + phaseShift_;
  const std::int64_t phase = floorDiv(shifted, kPhaseMs);
  const std::int64_t inPhase = shifted - phase * kPhaseMs;
  const bool charging = (phase % 2) == 0;
  const bool resting = inPhase < kRestMs;
  const double progress = resting ? 0.0 : static_cast<double>(inPhase - kRestMs) / (kPhaseMs - kRestMs);
  const std::int64_t second = floorDiv(elapsedMs, 1000);

  // State of charge: a saw between the module's low and high marks, rising while charging.
  const double socSpan = socHigh_ - socLow_;
  const double soc = charging ? socLow_ + socSpan * progress : socHigh_ - socSpan * progress;
  t.soc = static_cast<std::uint16_t>(std::clamp(std::lround(soc), 0L, 100L));

  // Current: constant per phase with a little ripple; none while resting or full.
  if (resting) {
    t.state = kStateIdle;
  } else if (charging && t.soc >= 100) {
    t.state = kStateFull;
  } else if (charging) {
    t.state = kStateCharging;
    t.currentMa = rangeOf(8'000, 20'000, {key_, kChargeCurrent, u(phase)});
  } else {
    t.state = kStateDischarging;
    t.currentMa = -rangeOf(10'000, 30'000, {key_, kDischargeCurrent, u(phase)});
  }
  if (t.currentMa != 0) t.currentMa += rangeOf(-300, 300, {key_, kCurrentRipple, u(second)});

  // Cells: open-circuit voltage from the state of charge, plus the drop over the internal resistance.
  const int drop = t.currentMa * 15 / 10'000;
  std::int32_t sum = 0;
  for (std::size_t i = 0; i < t.cellMv.size(); ++i) {
    const int ripple = rangeOf(-2, 2, {key_, kCellRipple, i, u(second)});
    const int mv = 3'200 + t.soc + cellOffset_[i] + drop + ripple;
    t.cellMv[i] = static_cast<std::uint16_t>(mv);
    sum += mv;
    if (t.state == kStateCharging && cellOffset_[i] > 6) t.balance |= 1U << i;
  }
  t.batteryMv = sum;
  t.packMv = sum + t.currentMa / 200;

  // Temperatures: a slowly wandering ambient, warmer with more current.
  const double ambient = 22.0 + 6.0 * wander(hashOf({key_, kAmbient}), elapsedMs, 40'000);
  const double heating = std::abs(t.currentMa) / 4'000.0;
  for (std::size_t i = 0; i < t.temperatures.size(); ++i)
    t.temperatures[i] = static_cast<std::int16_t>(std::lround(ambient + heating + tempOffset_[i]));

  // Alarm episodes: in about one window in five an alarm bit fitting the phase is set for a while;
  // a rarer one also trips the protection bit, a rarer still reports a temperature sensor fault.
  const std::int64_t episodeTime = elapsedMs + episodeShift_;
  const std::int64_t episode = floorDiv(episodeTime, kEpisodeMs);
  if (episodeTime - episode * kEpisodeMs < kAlarmMs) {
    const double roll = unitOf({key_, kEpisode, u(episode)});
    if (roll < 0.2) {
      const bool pick = unitOf({key_, kEpisodeBit, u(episode)}) < 0.5;
      const std::uint32_t bit = charging ? (pick ? 1U << 2 : 1U << 8) : (pick ? 1U << 7 : 1U << 12);
      t.alarm |= bit;
      if (unitOf({key_, kProtection, u(episode)}) < 0.2) t.protection |= bit;
      if (unitOf({key_, kSensorFault, u(episode)}) < 0.1) t.failure |= 1U << 1;
    }
  }

  t.retention = retention_;
  const std::uint32_t dischargePhases = phase > 0 ? static_cast<std::uint32_t>(phase / 2) : 0;
  t.dischargeCount = baseCycles_ + dischargePhases;
  t.dischargeAh = t.dischargeCount * 95;
  return t;
}

link::Bytes encodeTelemetry(const Telemetry& t) {
  link::Bytes out;
  out.reserve(kTelemetrySize);
  putI32(out, t.packMv);
  putI32(out, t.batteryMv);
  for (std::uint16_t mv : t.cellMv) putU16(out, mv);
  putI32(out, t.currentMa);
  for (std::int16_t c : t.temperatures) putI16(out, c);
  putU32(out, t.others);
  putU32(out, t.alarm);
  putU32(out, t.protection);
  putU32(out, t.failure);
  putU32(out, t.balance);
  putU16(out, t.state);
  putU16(out, t.soc);
  putU32(out, t.retention);
  putU32(out, t.dischargeCount);
  putU32(out, t.dischargeAh);
  return out;
}

link::Bytes encodeAdc(const Telemetry& t) {
  // 12-bit converter: pack through a 60 V divider, cells through 5 V, current shunt amplifiers
  // with a small zero offset, thermistors falling by 30 counts per degree from 2048 at 25 degrees.
  link::Bytes out;
  out.reserve(kAdcCount * 2);
  putU16(out, clampCount(t.packMv * 4096.0 / 60'000.0));
  for (std::uint16_t mv : t.cellMv) putU16(out, clampCount(mv * 4096.0 / 5'000.0));
  putU16(out, clampCount(12 + std::max(0, t.currentMa) / 20.0));
  putU16(out, clampCount(10 + std::max(0, -t.currentMa) / 20.0));
  for (std::int16_t c : t.temperatures) putU16(out, clampCount(2048 - (c - 25) * 30.0));
  return out;
}

} // namespace bms::sim
