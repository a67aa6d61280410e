/*
 * Writes the information log. Each received frame's exchange line goes to the status line and,
 * with any poll suffixes, to the pane with a timestamp. Text messages a module sends are shown in
 * the colour already in use. After each exchange line, once the pane holds more than
 * kRollOverLines lines, its text is appended to the day's roll file.
 */
#include "link/info_log.h"

#include <algorithm>

#include "link/command_catalogue.h"
#include "link/frame.h"
#include "link/message.h"
#include "link/result_code.h"

namespace bms::link {

// Automatic data is named first; for a telemetry reply, voltage sampling takes precedence over
// current sampling.
std::string InfoLog::exchangeName(std::uint8_t code, const LinkState& state) {
  if (code == cmd::kAutomaticData) return BMS_TR("Automatic send data []");
  if (code == cmd::kTelemetryReply) {
    if (state.voltageSample) return BMS_TR("Sample V");
    if (state.currentSample) return BMS_TR("Sample A");
  }
  return std::string(responseInfo(code).logName);
}

void InfoLog::exchange(std::span<const std::uint8_t> frame, int result, const LinkState& state) {
  // A frame of four bytes or fewer has no command byte and is named as code 0.
  const std::uint8_t code = frame.size() > 4 ? frame[4] : 0;
  const std::string name = exchangeName(code, state); // a marked text
  std::string message = name + std::string(resultText(result));
  status_.show(result == result::kSuccess ? colour::kSuccess : colour::kFailure,
               resultMessage(result, Message(std::string_view(name))));
  if (state.singlePoll) message += "...单模块轮询";
  if (state.parallelPoll) message += "......多模块轮询";
  pane_.add("【" + dateTimeText(clock_.now()) + "】  " + message,
            result == result::kSuccess ? colour::kGreen : colour::kFailure);
  rollOver();
}

void InfoLog::textMessage(std::span<const std::uint8_t> frame) {
  std::string text;
  if (frame.size() > kResponseDataOffset) {
    // The length field less 5 counts the text bytes, so a field of 12 allows at most 7; a field
    // below 5 allows none.
    const std::size_t declared = lengthField(frame) >= 5 ? lengthField(frame) - 5u : 0u;
    const auto data = frame.subspan(kResponseDataOffset);
    const std::size_t available = std::min({declared, data.size(), kMaxTextMessage});
    const auto end = std::find(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(available), 0);
    text.assign(data.begin(), end);
  }
  // The colour in effect stays: the last line's colour, black in an empty pane.
  const Colour colour = pane_.empty() ? colour::kBlack : pane_.lines().back().colour;
  pane_.add("【" + dateTimeText(clock_.now()) + "】" + text, colour);
}

void InfoLog::note(const std::string& text, Colour colour) { pane_.add(text, colour); }

void InfoLog::rollOver() {
  // The pane is cleared even when the append fails, so those lines are lost.
  if (pane_.lineCount() > kRollOverLines && !pane_.empty()) {
    files_.append(log_file::kInformationRoll, pane_.text());
    pane_.clear();
  }
}

void InfoLog::saveAndClear() {
  if (!pane_.empty()) files_.append(log_file::kInformationSaved, pane_.text());
  pane_.clear();
}

} // namespace bms::link
