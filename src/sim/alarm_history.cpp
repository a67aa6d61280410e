/*
 * Builds a module's simulated alarm history and encodes it the way the module streams it. The
 * constructor runs generate() once per record and threads one clock through every call, so each
 * record starts later than the one before it. encodeRecord() serialises one record in either
 * layout, using shortAlarmWord() for the short one. transfer() slices the newest records into
 * fixed-size frame payloads.
 */
#include "sim/alarm_history.h"

#include <algorithm>

#include "sim/byte_writer.h"
#include "sim/noise.h"

namespace bms::sim {

namespace {

// Stream tags for the random draws: with the key and the record index, each tag gives every field
// of every record its own repeatable value.
enum Channel : std::uint64_t { kGap = 1, kDuration, kKind, kBits, kCurrent, kTemp, kCell, kSoc };

// Eight bytes: a u16 year, then six single bytes in the order the header lists them.
void putTime(link::Bytes& out, const DeviceTime& t) {
  putU16(out, t.year);
  putU8(out, t.month);
  putU8(out, t.weekday);
  putU8(out, t.day);
  putU8(out, t.hour);
  putU8(out, t.minute);
  putU8(out, t.second);
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
DeviceTime fromEpochSeconds(std::int64_t s) {
  const std::int64_t days = s / 86400;
  const std::int64_t rem = s % 86400;
  // Shifts the day count so that the counted years begin on 1 March, which puts each leap day at
  // the end of its year. Worked for s = 0: z = 719468, era 4, doe 135080, yoe 369, doy 306, mp 10,
  // d 1, m 1, y 1970.
  const std::int64_t z = days + 719468;
  const std::int64_t era = z / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  DeviceTime t;
  t.year = static_cast<std::uint16_t>(y);
  t.month = static_cast<std::uint8_t>(m);
  t.day = static_cast<std::uint8_t>(d);
  // With 0 as Sunday, day 0 gives (0 + 4) % 7 = 4, a Thursday.
  t.weekday = static_cast<std::uint8_t>((days + 4) % 7); // 1970-01-01 was a Thursday
  t.hour = static_cast<std::uint8_t>(rem / 3600);
  t.minute = static_cast<std::uint8_t>(rem % 3600 / 60);
  t.second = static_cast<std::uint8_t>(rem % 60);
  return t;
}

constexpr std::int64_t kFirstRecord = 1'709'280'000; // 2024-03-01 08:00:00

AlarmRecord generate(std::uint64_t key, std::size_t index, std::int64_t& clock) {
  AlarmRecord r;
  // The gap comes before the record, so even index 0 starts 2 to 30 hours after kFirstRecord.
  clock += rangeOf(2 * 3600, 30 * 3600, {key, kGap, index});
  r.start = fromEpochSeconds(clock);
  r.end = fromEpochSeconds(clock + rangeOf(20, 1800, {key, kDuration, index}));

  // The first record of a history is the power-on mark; every seventh one a shutdown mark.
  const int kind = index == 0 ? 0 : (index % 7 == 6 ? 1 : rangeOf(2, 5, {key, kKind, index}));
  const int soc = rangeOf(5, 100, {key, kSoc, index});
  switch (kind) {
  case 0: r.protection = 15; r.fault = 15; r.state = 0; break;
  case 1: r.state = 0; break;
  case 2: // over-voltage while charging
    r.state = soc >= 99 ? 4 : 1;
    r.protection = 1U << 2 | (unitOf({key, kBits, index}) < 0.5 ? 1U << 0 : 0);
    r.currentMilli = rangeOf(5'000, 20'000, {key, kCurrent, index});
    break;
  case 3: // over-current while discharging
    r.state = 2;
    r.protection = 1U << 7;
    r.currentMilli = -rangeOf(60'000, 120'000, {key, kCurrent, index});
    break;
  case 4: // temperature while charging, with a sensor fault now and then
    r.state = 1;
    r.protection = 1U << 8;
    r.fault = unitOf({key, kBits, index}) < 0.3 ? 1U << 1 : 0;
    r.currentMilli = rangeOf(5'000, 20'000, {key, kCurrent, index});
    break;
  default: // low cell voltage at the end of a discharge
    r.state = 2;
    r.protection = 1U << 5 | 1U << 12;
    r.currentMilli = -rangeOf(2'000, 30'000, {key, kCurrent, index});
    break;
  }

  std::int32_t sum = 0;
  for (std::size_t c = 0; c < r.cellMv.size(); ++c) {
    // Every cell sits near 3200 mV plus the state of charge, give or take 15; cell index % 16
    // carries the alarm in kinds 2 and 5. For example, record 3 of kind 2 lifts cell 3 to 3650 to
    // 3690 mV.
    int mv = 3'200 + soc + rangeOf(-15, 15, {key, kCell, index, c});
    if (kind == 2 && c == index % 16) mv = 3'650 + rangeOf(0, 40, {key, kCell, index, 99});
    if (kind == 5 && c == index % 16) mv = 2'500 + rangeOf(0, 150, {key, kCell, index, 99});
    r.cellMv[c] = static_cast<std::uint16_t>(mv);
    sum += mv;
  }
  // The pack voltage is the sum of the cells, so it stays consistent with them: at soc 50 it is
  // about 16 × 3250 = 52000.
  r.voltageMilli = sum;
  r.capacityMilli = soc * 1'000; // 100 Ah module: capacity left in Ah, in thousandths
  r.ambient = static_cast<std::int16_t>(rangeOf(15, 30, {key, kTemp, index}));
  for (std::size_t i = 0; i < r.temperatures.size(); ++i)
    r.temperatures[i] = static_cast<std::int16_t>(r.ambient + rangeOf(0, kind == 4 ? 35 : 8, {key, kTemp, index, i}));
  return r;
}

} // namespace

// Keeps protection bits 0-18 and moves fault bits 0-9 up to 19-28; higher bits of either word are
// dropped. Example: protection 5 and fault 2 give 5 | 2 << 19 = 0x100005.
std::uint32_t shortAlarmWord(const AlarmRecord& r) {
  return (r.protection & 0x7FFFFU) | ((r.fault & 0x3FFU) << 19);
}

// Sizes: 32 bytes of times and u32 fields, then 8 (long) or 4 (short) alarm bytes, then 2 + 8 + 2
// + 32. That totals 84 or 80, which matches the reserve.
link::Bytes encodeRecord(const AlarmRecord& r, bool longLayout) {
  link::Bytes out;
  out.reserve(longLayout ? kLongRecordSize : kShortRecordSize);
  putTime(out, r.start);
  putTime(out, r.end);
  putU32(out, r.state);
  putI32(out, r.currentMilli);
  putI32(out, r.voltageMilli);
  putI32(out, r.capacityMilli);
  if (longLayout) {
    putU32(out, r.protection);
    putU32(out, r.fault);
  } else {
    putU32(out, shortAlarmWord(r));
  }
  putI16(out, r.ambient);
  for (std::int16_t t : r.temperatures) putI16(out, t);
  // The two spare bytes between the temperatures and the cells.
  putU16(out, 0);
  for (std::uint16_t mv : r.cellMv) putU16(out, mv);
  return out;
}

AlarmHistory::AlarmHistory(std::uint32_t seed, std::uint8_t address, int count) {
  // The key depends only on the seed and the address, so the same pair always yields the same
  // history.
  const std::uint64_t key = hashOf({seed, address, 0xA1A2});
  std::int64_t clock = kFirstRecord;
  for (int i = 0; i < count; ++i) records_.push_back(generate(key, static_cast<std::size_t>(i), clock));
}

std::vector<link::Bytes> AlarmHistory::transfer(std::size_t wanted, bool longLayout) const {
  const std::size_t total = std::min(wanted, records_.size());
  // Skips the oldest records. With 12 records and 7 wanted, total is 7 and the frames begin at
  // index 5.
  const std::size_t first = records_.size() - total;
  const std::size_t recordSize = longLayout ? kLongRecordSize : kShortRecordSize;
  std::vector<link::Bytes> frames;
  std::size_t delivered = 0;
  // A do-while, so a request over an empty history, or for 0 records, still yields one frame whose
  // header counts are all zero.
  do {
    const std::size_t count = std::min(kSlotsPerFrame, total - delivered);
    link::Bytes payload;
    payload.reserve(kAlarmHeaderSize + kSlotsPerFrame * recordSize);
    putU16(payload, static_cast<std::uint16_t>(total));
    // A running count that includes this frame. In the example above the frames carry 5, then 7.
    putU16(payload, static_cast<std::uint16_t>(delivered + count));
    putU16(payload, static_cast<std::uint16_t>(count));
    putU16(payload, 0);
    for (std::size_t i = 0; i < count; ++i) {
      const link::Bytes record = encodeRecord(records_[first + delivered + i], longLayout);
      payload.insert(payload.end(), record.begin(), record.end());
    }
    // Pads unused slots with zeros, so every frame has the same length, 8 + 5 × record size.
    payload.resize(kAlarmHeaderSize + kSlotsPerFrame * recordSize, 0);
    frames.push_back(std::move(payload));
    delivered += count;
  } while (delivered < total);
  return frames;
}

} // namespace bms::sim
