/*
 * Counts each slot's poll events in a fixed table of 64 entries and reports every change through
 * onSlotChanged. requestSent stamps the request time that answerStored turns into a round trip,
 * and reset clears every slot. slot() and tooltip() read the counts back, with an all-zero record
 * for slots outside the table.
 */
#include "telemetry/link_statistics.h"

namespace bms::telemetry {

// Null for a slot outside 0..63, which makes every event method return without counting or
// notifying.
LinkStatistics::Entry* LinkStatistics::entry(int slot) {
  return slot >= 0 && slot < kSlots ? &slots_[static_cast<std::size_t>(slot)] : nullptr;
}

void LinkStatistics::changed(int slot) {
  if (onSlotChanged) onSlotChanged(slot);
}

void LinkStatistics::requestSent(int slot, std::int64_t nowMs) {
  Entry* e = entry(slot);
  if (!e) return;
  ++e->stats.requests;
  e->requestAtMs = nowMs;
  changed(slot);
}

void LinkStatistics::answerStored(int slot, std::int64_t nowMs) {
  Entry* e = entry(slot);
  if (!e) return;
  ++e->stats.answers;
  // Only a pending stamp gives a round trip, e.g. a request at 1000 and an answer at 1035 give 35
  // ms; clearing the stamp keeps a second answer to the same request from measuring again.
  if (e->requestAtMs) {
    e->stats.lastRoundTripMs = nowMs - *e->requestAtMs;
    e->requestAtMs.reset();
  }
  changed(slot);
}

void LinkStatistics::timedOut(int slot) {
  Entry* e = entry(slot);
  if (!e) return;
  ++e->stats.timeouts;
  changed(slot);
}

void LinkStatistics::badFrame(int slot) {
  Entry* e = entry(slot);
  if (!e) return;
  ++e->stats.badFrames;
  changed(slot);
}

void LinkStatistics::plainAnswer(int slot) {
  Entry* e = entry(slot);
  if (!e) return;
  ++e->stats.plainAnswers;
  changed(slot);
}

void LinkStatistics::reset() {
  for (int i = 0; i < kSlots; ++i) {
    slots_[static_cast<std::size_t>(i)] = Entry{};
    changed(i);
  }
}

const SlotStatistics& LinkStatistics::slot(int slot) const {
  // One shared all-zero record, so an out-of-range slot still gets a reference that outlives the
  // call.
  static const SlotStatistics kNone;
  return slot >= 0 && slot < kSlots ? slots_[static_cast<std::size_t>(slot)].stats : kNone;
}

link::Message LinkStatistics::tooltip(int slot) const {
  const SlotStatistics& s = this->slot(slot);
  const link::Message last =
      s.lastRoundTripMs ? link::Message(BMS_TR("%1 ms"), *s.lastRoundTripMs) : link::Message::value("-");
  const link::Message text(BMS_TR("requests %1, answers %2, timeouts %3, bad frames %4, last %5"), s.requests,
                           s.answers, s.timeouts, s.badFrames, last);
  if (s.plainAnswers > 0) return link::Message(kPlainAnswersNote, text, s.plainAnswers);
  return text;
}

} // namespace bms::telemetry
