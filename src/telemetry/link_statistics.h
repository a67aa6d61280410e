#pragma once
// Link statistics of each module slot on the bus, so that a failing cable or module stands out:
// requests sent, valid answers, timeouts, frames that failed validation and the last round trip.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "link/message.h"

namespace bms::telemetry {

struct SlotStatistics {
  std::uint32_t requests = 0;
  std::uint32_t answers = 0;
  std::uint32_t timeouts = 0;
  std::uint32_t badFrames = 0;
  std::optional<std::int64_t> lastRoundTripMs; // from the request to the stored answer
  std::uint32_t plainAnswers = 0;              // answers without the serial number (0x83), not stored
  bool operator==(const SlotStatistics&) const = default;
};

// Why a module that answers is not stored, after the counts: "...; answers without serial number (0x83) 5: ...".
inline constexpr const char* kPlainAnswersNote =
    BMS_TR("%1; answers without serial number (0x83) %2: parallel polling stores only answers with it (0x92)");

class LinkStatistics {
public:
  static constexpr int kSlots = 64;

  // Times are the clock's monotonic milliseconds. Slots outside 0..63 are ignored.
  void requestSent(int slot, std::int64_t nowMs);
  // A valid answer was stored for the slot. The round trip is measured from the slot's last request,
  // also when that request had already been given up; an answer without a request counts only.
  void answerStored(int slot, std::int64_t nowMs);
  void timedOut(int slot);
  // A frame from the slot's address failed validation (checksum, length, ...).
  void badFrame(int slot);
  // The slot answered with 0x83, which parallel polling does not store.
  void plainAnswer(int slot);
  // All counters back to zero (a new polling run).
  void reset();

  // The slot's numbers; all zero for a slot outside 0..63.
  const SlotStatistics& slot(int slot) const;
  // "requests 120, answers 118, timeouts 2, bad frames 0, last 35 ms" ("last -" before any round trip),
  // and after a first 0x83 answer kPlainAnswersNote with their count.
  link::Message tooltip(int slot) const;

  std::function<void(int slot)> onSlotChanged;

private:
  struct Entry {
    SlotStatistics stats;
    std::optional<std::int64_t> requestAtMs; // request still waiting for its answer
  };
  Entry* entry(int slot);
  void changed(int slot);

  std::array<Entry, kSlots> slots_{};
};

} // namespace bms::telemetry
