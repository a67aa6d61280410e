/*
 * Holds the look of the 64 battery pictures and tracks the one slot that has been polled but not
 * yet recoloured. markPolled saves that slot's look and turns it yellow. recolour or endOfReplay
 * then settles it, and every change is announced through onSlotChanged.
 */
#include "telemetry/run_state_model.h"

namespace bms::telemetry {

// at() throws std::out_of_range for a slot outside 0..63, so every mutator rejects such a slot.
SlotLook& RunStateModel::mutableSlot(int slot) { return slots_.at(static_cast<std::size_t>(slot)); }

void RunStateModel::resetForPolling() {
  for (int i = 0; i < kSlots; ++i) {
    slots_[static_cast<std::size_t>(i)] = SlotLook{link::colour::kWhite, link::colour::kLime, 0,
                                                    link::colour::kSystem3DLight, "V ", "I "};
    if (onSlotChanged) onSlotChanged(i);
  }
  // No slot is left pending after a reset, so an endOfReplay before the first poll restores
  // nothing.
  pending_ = -1;
  if (!note_.empty()) {
    note_ = {};
    if (onNoteChanged) onNoteChanged();
  }
}

void RunStateModel::markPolled(int slot) {
  SlotLook& s = mutableSlot(slot);
  pending_ = slot;
  // Saved before the yellow is applied, so endOfReplay can put this look back when no answer came.
  beforePoll_ = s;
  s.batteryBack = s.batteryBar = link::colour::kYellow;
  if (onSlotChanged) onSlotChanged(slot);
}

void RunStateModel::showStored(int slot, const TelemetryRecord& record) {
  SlotLook& s = mutableSlot(slot);
  // The label is written with the pack voltage and then the battery voltage; the latter stays.
  s.voltageLabel = "V  " + std::to_string(record.batteryMv) + "mV";
  s.currentLabel = "I  " + std::to_string(record.currentMa) + "mA";
  s.progress = record.soc;
  s.batteryBack = s.batteryBar = link::colour::kYellow;
  if (onSlotChanged) onSlotChanged(slot);
}

void RunStateModel::recolour(int slot, bool received, link::Colour storedColour) {
  SlotLook& s = mutableSlot(slot);
  // A slot recoloured here is settled, so a later endOfReplay leaves it alone.
  if (slot == pending_) pending_ = -1;
  if (received) {
    s.batteryBack = s.capBack = storedColour;
    s.batteryBar = link::colour::kLime;
  } else {
    s.batteryBack = s.capBack = s.batteryBar = state_colour::kCommLost;
    s.progress = 0;
  }
  if (onSlotChanged) onSlotChanged(slot);
}

void RunStateModel::endOfReplay(link::Message note, bool received) {
  if (pending_ >= 0) {
    const int slot = pending_;
    pending_ = -1;
    if (!received) {
      // Restores the look saved by markPolled. With an answer, the slot keeps what showStored and
      // the polling left on it.
      mutableSlot(slot) = beforePoll_;
      if (onSlotChanged) onSlotChanged(slot);
    }
  }
  note_ = std::move(note);
  if (onNoteChanged) onNoteChanged();
}

bool RunStateModel::canShowDetail(int slot) const {
  const link::Colour back = this->slot(slot).batteryBack;
  // White means untouched since resetForPolling; the lost grey means no answer at its last
  // recolour.
  return back != state_colour::kCommLost && back != link::colour::kWhite;
}

} // namespace bms::telemetry
