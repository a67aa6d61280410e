#include "telemetry/link_statistics.h"

namespace bms::telemetry {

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
  static const SlotStatistics kNone;
  return slot >= 0 && slot < kSlots ? slots_[static_cast<std::size_t>(slot)].stats : kNone;
}

std::string LinkStatistics::tooltip(int slot) const {
  const SlotStatistics& s = this->slot(slot);
  std::string text = "requests " + std::to_string(s.requests) + ", answers " + std::to_string(s.answers) +
                     ", timeouts " + std::to_string(s.timeouts) + ", bad frames " + std::to_string(s.badFrames) +
                     ", last " + (s.lastRoundTripMs ? std::to_string(*s.lastRoundTripMs) + " ms" : std::string("-"));
  if (s.plainAnswers > 0) {
    std::string note = kPlainAnswersNote;
    note.replace(note.find("%1"), 2, std::to_string(s.plainAnswers));
    text += note;
  }
  return text;
}

} // namespace bms::telemetry
