#pragma once
// A serial bus of simulated modules. The tool's bytes go in through write() in any chunking; the
// bus cuts them into request frames, hands each intact one to the module whose address is byte 0,
// applies that module's faults and queues the answer as one or more deliveries. A delivery is one
// receive event on the tool's side; takeDue() hands out those that are due, in order.
//
// A fault mix, when set, draws for every answer to a request how it is cut up, what noise comes
// before it and what damage it takes; the journal then learns of every answer and whether it is valid.
//
// Time is whatever the caller's nowMs counts (any epoch); the modules see it as milliseconds since
// the first call that carried a time. Not thread-safe: one thread drives a bus.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "link/frame.h"
#include "sim/faults.h"
#include "sim/module.h"
#include "sim/noise.h"

namespace bms::sim {

class Bus {
public:
  static constexpr std::size_t kMaxModules = 64;
  static constexpr std::int64_t kSplitGapMs = 20;   // between the two parts of a split delivery
  static constexpr std::int64_t kStreamGapMs = 20;  // between the frames of an alarm transfer
  static constexpr std::int64_t kRequestGapMs = 200; // silence after which a partial request is dropped
  static constexpr std::int64_t kLateHoldMs = 1000;  // a late answer goes out by then if no request came

  // One answer to a request, as the journal learns of it when it is queued.
  struct SentAnswer {
    std::uint64_t number = 0;  // 1, 2, ... in the order the answers were made
    std::uint8_t address = 0;  // the module that answered
    link::Bytes frame;         // as the module made it (stamped), before any fault
    AnswerPlan plan;           // what the fault mix does to it
    link::Bytes wire;          // what goes on the line for it: noise, then the frame as damaged, in one piece
    // Noise before it holds a whole false frame of an accepted command and length that overlaps it
    // (see maskedByNoise): the tool cannot be expected to pick the answer, nor blamed for doing so.
    bool masked = false;
    // Whole, with the module's own address, length, status and checksum, in time and not masked:
    // neither the fault mix nor the module's fixed faults damage or hold it back.
    bool valid = false;
  };

  // Throws std::invalid_argument for more than 64 modules or an address used twice.
  explicit Bus(std::vector<ModuleConfig> modules, std::uint32_t seed = 1);

  // Modules with default settings at the given addresses (each 0..255, else std::invalid_argument).
  static std::vector<ModuleConfig> defaultModules(const std::vector<int>& addresses);

  // Bytes the tool sent. Requests with a bad checksum, another board type or no module at their
  // address are dropped without an answer.
  void write(std::span<const std::uint8_t> request, std::int64_t nowMs);

  // Deliveries due by now, in order; each is one receive event. Also emits periodic texts.
  std::vector<link::Bytes> takeDue(std::int64_t nowMs);

  // When the next queued delivery or periodic text falls due.
  std::optional<std::int64_t> nextDueMs() const;

  // Queues an unsolicited 0x94 text from the module (its frame faults apply; `silent` does not
  // hold back an explicit text). False when no module has that address.
  bool sendText(std::uint8_t address, std::string_view text, std::int64_t nowMs);

  // Forgets queued deliveries and any partly received request (a new client on the line).
  void clearPending();

  // Faults drawn for every answer to a request, on top of each module's own.
  void setFaultMix(const FaultMix& mix) { mix_ = mix; }
  // Told of every answer to a request once it is queued.
  std::function<void(const SentAnswer&)> journal;
  // Each live-measurement answer carries its number in the Others word (checksum kept right), so a
  // stored record can be traced back to the answer it came from.
  bool stampAnswers = false;

  Module* module(std::uint8_t address);
  std::vector<std::uint8_t> addresses() const;

  // Milliseconds of simulated time at nowMs (0 before the first timed call).
  std::int64_t elapsedMs(std::int64_t nowMs) const { return origin_ ? nowMs - *origin_ : 0; }

private:
  void start(std::int64_t nowMs);
  void handleRequest(std::span<const std::uint8_t> frame, std::int64_t nowMs);
  // Returns the bytes queued, joined.
  link::Bytes queueFrame(Module& m, link::Bytes frame, std::int64_t dueMs, const AnswerPlan& plan = {});
  using PendingKey = std::pair<std::int64_t, std::uint64_t>; // (due, sequence)
  PendingKey queue(link::Bytes bytes, std::int64_t dueMs);
  void releaseLateAnswers(std::int64_t nowMs);
  std::uint8_t otherAddressThan(std::uint8_t address);
  void emitPeriodicTexts(std::int64_t nowMs);

  std::vector<Module> modules_;
  std::vector<std::int64_t> nextTextMs_; // per module, when its periodic text falls due
  std::optional<std::int64_t> origin_;
  link::Bytes rx_;
  std::int64_t lastRxMs_ = 0;
  std::map<PendingKey, link::Bytes> pending_;
  std::uint64_t sequence_ = 0;
  Sequence garbage_;
  FaultMix mix_;
  Sequence mixRandom_;
  std::vector<PendingKey> late_; // late answers held until the next request
  std::uint64_t answers_ = 0;
};

} // namespace bms::sim
