#pragma once
// The information log: one line per received frame with the command's name and the result, plus the
// text messages a module sends on its own.

#include <cstdint>
#include <span>
#include <string>

#include "link/clock.h"
#include "link/link_state.h"
#include "link/log_files.h"
#include "link/log_pane.h"
#include "link/status_line.h"

namespace bms::link {

class InfoLog {
public:
  static constexpr std::size_t kRollOverLines = 20;
  static constexpr std::size_t kMaxTextMessage = 1999;

  InfoLog(const Clock& clock, const LogFiles& files, StatusLine& status)
      : clock_(clock), files_(files), status_(status) {}

  // Exchange line of a received frame with result `result`: name + result text on the status line,
  // the same with the poll suffixes in the pane (green on success, failure colour otherwise).
  void exchange(std::span<const std::uint8_t> frame, int result, const LinkState& state);

  // Unsolicited text (0x94): the data up to its first zero byte, at most 1999 bytes, as plain text.
  void textMessage(std::span<const std::uint8_t> frame);

  // A line of the application's own (close report, notices), coloured as given.
  void note(const std::string& text, Colour colour);

  // Context menu "保存并清空    ": append to the day's "信息.txt" when not empty, then clear.
  void saveAndClear();

  // Name the log gives a response: catalogue name, sample names for telemetry while sampling,
  // "Automatic send data [" + "]" for 0x80; empty when the code has none.
  static std::string exchangeName(std::uint8_t code, const LinkState& state);

  LogPane& pane() { return pane_; }
  const LogPane& pane() const { return pane_; }

private:
  void rollOver();

  const Clock& clock_;
  const LogFiles& files_;
  StatusLine& status_;
  LogPane pane_;
};

} // namespace bms::link
