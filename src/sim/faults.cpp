/*
 * Draws and applies the faults a simulated answer can suffer. drawPlan rolls once for the damage
 * kind and separately for splitting, noise and delay. lineNoise builds the stray bytes that go
 * before an answer. applyFrameFaults and applyDamage change one whole frame, and cutPoints picks
 * where a delivery is split. maskedByNoise judges whether the noise holds a false frame that could
 * pass for the answer. All randomness comes from the Sequence the caller passes in, drawn in a
 * fixed order per call.
 */
#include "sim/faults.h"

#include <algorithm>
#include <set>

#include "link/command_catalogue.h"

namespace bms::sim {

namespace {

// Shifts the draw right by 11 and divides by 2^53, so the result lies in [0, 1) and can be
// compared against a rate directly.
double unit(Sequence& random) { return static_cast<double>(random.next() >> 11) / static_cast<double>(1ULL << 53); }

// Modulo of one draw; n must not be 0.
std::uint64_t below(Sequence& random, std::uint64_t n) { return random.next() % n; }

std::uint8_t anyByte(Sequence& random) { return static_cast<std::uint8_t>(random.next()); }

// Lengths a false frame start claims: mostly short enough to end inside the answer that follows
// the noise, sometimes the bogus extremes.
std::uint16_t falseLength(Sequence& random) {
  // Cases 0, 1 and 2 each come up one time in eight; the other five in eight give a length of
  // 0..199.
  switch (below(random, 8)) {
  case 0: return 0;
  case 1: return 1;
  case 2: return 0xFFFF;
  default: return static_cast<std::uint16_t>(below(random, 200));
  }
}

constexpr std::uint16_t kBogusLengths[] = {0, 1, 0xFFFF};

} // namespace

link::Bytes applyFrameFaults(link::Bytes frame, const Faults& faults) {
  // Too short a frame is returned unchanged.
  if (frame.size() < link::kBareQuerySize + 1) return frame;
  if (faults.status != 0) {
    // The checksum is recomputed over bytes 1..size-2, so a status fault alone leaves a frame with
    // a right checksum.
    frame[7] = faults.status;
    frame.back() = link::checksum(std::span(frame).subspan(1, frame.size() - 2));
  }
  // The address byte lies outside the checksummed range, so this flip keeps the checksum right;
  // the checksum inversion comes last so it spoils the final value.
  if (faults.wrongAddress) frame[0] ^= 0x80;
  if (faults.badChecksum) frame.back() ^= 0xFF;
  return frame;
}

std::string_view damageName(Damage damage) {
  switch (damage) {
  case Damage::None: return "none";
  case Damage::BadChecksum: return "bad-checksum";
  case Damage::BogusLength: return "bogus-length";
  case Damage::OtherAddress: return "other-address";
  case Damage::Late: return "late";
  case Damage::Truncated: return "truncated";
  }
  // Reached only for a value outside the enumerators.
  return "none";
}

bool FaultMix::any() const { return split > 0 || noise > 0 || delayed > 0 || damageRate() > 0; }

FaultMix FaultMix::mixed(double rate, double damage) {
  FaultMix m;
  m.split = m.noise = m.delayed = rate;
  // For example, damage 0.1 gives each of the five kinds 0.02, so their sum stays at the given
  // damage.
  m.badChecksum = m.bogusLength = m.otherAddress = m.late = m.truncated = damage / 5;
  return m;
}

AnswerPlan drawPlan(const FaultMix& mix, Sequence& random) {
  AnswerPlan plan;
  const double roll = unit(random);
  const std::pair<double, Damage> kinds[] = {{mix.badChecksum, Damage::BadChecksum},
                                             {mix.bogusLength, Damage::BogusLength},
                                             {mix.otherAddress, Damage::OtherAddress},
                                             {mix.late, Damage::Late},
                                             {mix.truncated, Damage::Truncated}};
  double upTo = 0;
  // Running sums pick at most one kind: with bad checksum 0.02 and bogus length 0.02, a roll of
  // 0.03 gives BogusLength, and a roll at or above the sum of all five gives None.
  for (const auto& [rate, kind] : kinds) {
    upTo += rate;
    if (roll < upTo) {
      plan.damage = kind;
      break;
    }
  }
  // below(5) yields 0..4, so a split answer has 2..6 pieces; noise is 1..48 bytes and delay 1..30
  // ms, each behind its own roll.
  if (unit(random) < mix.split) plan.pieces = 2 + static_cast<int>(below(random, FaultMix::kMaxPieces - 1));
  if (unit(random) < mix.noise) plan.noiseBytes = 1 + below(random, FaultMix::kMaxNoise);
  if (unit(random) < mix.delayed) plan.delayMs = 1 + static_cast<int>(below(random, FaultMix::kMaxDelayMs));
  return plan;
}

link::Bytes lineNoise(std::size_t size, Sequence& random) {
  link::Bytes out;
  out.reserve(size + link::kHeaderSize);
  while (out.size() < size) {
    // A false frame start is laid down one time in six, and only where at least a header's worth
    // of room is left. It holds a random address, a big-endian length, the board type, a random
    // command and both markers.
    if (size - out.size() >= link::kHeaderSize && below(random, 6) == 0) {
      const std::uint16_t length = falseLength(random);
      out.insert(out.end(), {anyByte(random), static_cast<std::uint8_t>(length >> 8),
                             static_cast<std::uint8_t>(length & 0xFF), link::kBoardType, anyByte(random),
                             link::kMarker1, link::kMarker2});
    } else {
      out.push_back(anyByte(random));
    }
  }
  return out;
}

link::Bytes applyDamage(link::Bytes frame, Damage damage, std::uint8_t otherAddress, Sequence& random) {
  if (frame.size() < link::kBareQuerySize) return frame;
  switch (damage) {
  case Damage::BadChecksum:
    // Adding 1..255 modulo 256 always changes the byte, so the checksum is never right by chance.
    frame.back() = static_cast<std::uint8_t>(frame.back() + 1 + below(random, 255));
    break;
  case Damage::BogusLength: {
    const std::uint16_t length = kBogusLengths[below(random, std::size(kBogusLengths))];
    frame[1] = static_cast<std::uint8_t>(length >> 8);
    frame[2] = static_cast<std::uint8_t>(length & 0xFF);
    break;
  }
  case Damage::OtherAddress:
    // Bytes 1 onward are untouched, so the checksum still matches.
    frame[0] = otherAddress;
    break;
  // Late and Truncated act on the delivery, and None leaves the frame as it is.
  default:
    break;
  }
  return frame;
}

bool maskedByNoise(std::span<const std::uint8_t> wire, std::size_t answerAt) {
  // Tries every start before the answer where a full header still fits in the wire.
  for (std::size_t start = 0; start < answerAt && start + link::kHeaderSize <= wire.size(); ++start) {
    if (wire[start + 5] != link::kMarker1 || wire[start + 6] != link::kMarker2) continue;
    const std::uint16_t length = link::lengthField(wire.subspan(start));
    // A frame ends at start + length + 4: a start of 10 with length 20 ends at 34. It counts only
    // if it ends past answerAt, so it overlaps the answer, and within the wire.
    const std::size_t end = start + length + 4;
    if (end <= answerAt || end > wire.size()) continue;
    if (link::responseInfo(wire[start + 4]).accepts(length) && link::checksumIntact(wire.subspan(start, end - start)))
      return true;
  }
  return false;
}

std::vector<std::size_t> cutPoints(std::size_t size, int pieces, Sequence& random) {
  std::set<std::size_t> cuts;
  // Cuts needed are pieces - 1, capped at size - 1, or none below two bytes. A set keeps them
  // distinct, and the cap lets the loop finish: size 3 with 6 pieces gives cuts 1 and 2.
  const std::size_t wanted = size < 2 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(std::max(pieces - 1, 0)), size - 1);
  while (cuts.size() < wanted) cuts.insert(1 + below(random, size - 1));
  return {cuts.begin(), cuts.end()};
}

} // namespace bms::sim
