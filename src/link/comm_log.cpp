/*
 * Adds each frame to the pane as two lines, and empties the pane into the day's roll file once it
 * passes kRollOverLines.
 */
#include "link/comm_log.h"

#include "link/frame.h"

namespace bms::link {

void CommLog::add(std::span<const std::uint8_t> frame, Direction direction) {
  const char* arrow = direction == Direction::Sent ? "】  PC ==> MCU" : "】  MCU ==> PC";
  pane_.add("【" + dateTimeText(clock_.now()) + arrow, colour::kBlack);
  pane_.add(hexLine(frame), direction == Direction::Sent ? colour::kSentFrame : colour::kReceivedFrame);
  // Starting from an empty pane, the eleventh frame brings it to 22 lines and triggers the append.
  if (pane_.lineCount() > kRollOverLines && !pane_.empty()) {
    files_.append(log_file::kCommunicationRoll, pane_.text());
    pane_.clear();
  }
}

void CommLog::saveAndClear() {
  // The pane is cleared even when there was nothing to save.
  if (!pane_.empty()) files_.append(log_file::kCommunicationSaved, pane_.text());
  pane_.clear();
}

} // namespace bms::link
