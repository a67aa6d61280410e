#pragma once
// The run-state page of parallel polling: one battery picture per module slot, coloured by the last
// stored record or by the loss of communication, with the voltage and current written above it.

#include <array>
#include <functional>
#include <string>

#include "link/colour.h"
#include "link/message.h"
#include "telemetry/telemetry_record.h"

namespace bms::telemetry {

struct SlotLook {
  link::Colour batteryBack = link::colour::kWhite;
  link::Colour batteryBar = link::colour::kLime;
  int progress = 0;
  link::Colour capBack = link::colour::kSystem3DLight;
  std::string voltageLabel;
  std::string currentLabel;
  bool operator==(const SlotLook&) const = default;
};

class RunStateModel {
public:
  static constexpr int kSlots = 64;

  // Parallel polling starts: every slot white with a lime bar at 0, labels "V " and "I ".
  void resetForPolling();
  // A request went to the slot: back and bar yellow.
  void markPolled(int slot);
  // A record was stored for the slot: labels (battery voltage, current), progress = SOC, yellow.
  void showStored(int slot, const TelemetryRecord& record);
  // The next poll step recolours the slot polled before: the stored colour with a lime bar when an
  // answer was stored, otherwise the communication-lost grey with an empty bar.
  void recolour(int slot, bool received, link::Colour storedColour);

  // A click opens the detail only for a slot that holds a stored record (not white, not lost).
  bool canShowDetail(int slot) const;

  // A replay has delivered all it recorded: the modules keep their last look and the panel says
  // why no more comes, instead of turning them grey as lost. The slot polled last keeps its stored
  // answer (`received`) as a stop of polling leaves it, or gets back the look it had before that
  // poll. Cleared when polling starts again.
  void endOfReplay(link::Message note, bool received);
  const link::Message& note() const { return note_; }
  std::function<void()> onNoteChanged;

  const SlotLook& slot(int slot) const { return slots_.at(static_cast<std::size_t>(slot)); }

  std::function<void(int slot)> onSlotChanged; // the window repaints that picture

private:
  SlotLook& mutableSlot(int slot);
  std::array<SlotLook, kSlots> slots_{};
  link::Message note_;
  int pending_ = -1;  // polled, not yet recoloured
  SlotLook beforePoll_; // its look before that poll
};

} // namespace bms::telemetry
