#pragma once
// Misbehaviour a simulated module can be told to show, and how it changes what goes on the wire:
// fixed faults of one module, and a mix of faults drawn afresh for every answer of the bus.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "link/frame.h"
#include "sim/noise.h"

namespace bms::sim {

struct Faults {
  bool silent = false;            // answer no request (and send no periodic text)
  bool badChecksum = false;       // every frame's checksum byte inverted
  bool wrongAddress = false;      // every frame's address byte with bit 7 flipped
  std::uint8_t status = 0;        // non-zero: this status byte in every frame (checksum kept right)
  int splitAt = -1;               // > 0: each delivery cut in two at this byte, the rest kSplitGapMs later
  std::size_t garbageBetween = 0; // this many stray bytes (never 0x55 or 0xAA) before every frame
  int delayMs = 0;                // answers become due this long after the request arrived

  bool any() const {
    return silent || badChecksum || wrongAddress || status != 0 || splitAt > 0 || garbageBetween > 0 || delayMs > 0;
  }
};

// The frame-level faults (status, address, checksum) applied to one complete frame.
link::Bytes applyFrameFaults(link::Bytes frame, const Faults& faults);

// What spoils an answer for the tool. An answer without damage is whole and in time, however it is
// cut up and whatever noise comes before it.
enum class Damage { None, BadChecksum, BogusLength, OtherAddress, Late, Truncated };

// "none", "bad-checksum", "bogus-length", "other-address", "late", "truncated".
std::string_view damageName(Damage damage);

// Rates (0..1, per answer) of the faults a bus draws for each answer it sends. Splitting, noise and
// a short delay keep the answer valid; the damage kinds are exclusive, so their rates add up to at
// most 1.
struct FaultMix {
  static constexpr int kMaxPieces = 6;      // a split answer comes in 2..kMaxPieces pieces
  static constexpr int kMaxPieceGapMs = 10; // pieces 0..this apart
  static constexpr std::size_t kMaxNoise = 48;
  static constexpr int kMaxDelayMs = 30;

  double split = 0;        // cut into pieces at random bytes
  double noise = 0;        // 1..kMaxNoise stray bytes before the answer, with false markers among them
  double delayed = 0;      // sent 1..kMaxDelayMs after the request: late, yet well within the tool's time-out
  double badChecksum = 0;  // checksum byte wrong
  double bogusLength = 0;  // length field 0, 1 or 65535
  double otherAddress = 0; // address byte of another module (checksum still right)
  double late = 0;         // held back until the next request arrives, so the tool has given up on it
  double truncated = 0;    // cut at a random byte; the rest never comes

  bool any() const;
  double damageRate() const { return badChecksum + bogusLength + otherAddress + late + truncated; }
  // Every fault at `rate` except the damage kinds, which share `damage` evenly.
  static FaultMix mixed(double rate, double damage);
};

// What is done to one answer.
struct AnswerPlan {
  Damage damage = Damage::None;
  int pieces = 1;
  std::size_t noiseBytes = 0;
  int delayMs = 0;
  bool valid() const { return damage == Damage::None; }
};

AnswerPlan drawPlan(const FaultMix& mix, Sequence& random);

// Line noise: random bytes with false frame starts among them, each a marker (0x55 0xAA) behind
// an address, a length (small ones, and the bogus 0, 1 and 65535) and a command byte.
link::Bytes lineNoise(std::size_t size, Sequence& random);

// The damage applied to one whole frame (Late and Truncated act on the delivery, not here).
// `otherAddress` is the address an OtherAddress answer carries.
link::Bytes applyDamage(link::Bytes frame, Damage damage, std::uint8_t otherAddress, Sequence& random);

// Whether the noise before an answer (the bytes before `answerAt`) holds a false frame that reaches
// into the answer and is whole, has a right checksum and a command and length the catalogue
// accepts. Such bytes cannot tell which of the two frames is real: the answer is masked.
bool maskedByNoise(std::span<const std::uint8_t> wire, std::size_t answerAt);

// pieces - 1 distinct cut positions in 1..size-1, ascending (fewer when the delivery is too short).
std::vector<std::size_t> cutPoints(std::size_t size, int pieces, Sequence& random);

} // namespace bms::sim
