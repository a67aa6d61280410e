#pragma once
// The communication log: every frame sent and received, as a header line and a hex line.

#include <cstdint>
#include <span>

#include "link/clock.h"
#include "link/log_files.h"
#include "link/log_pane.h"

namespace bms::link {

enum class Direction { Sent, Received };

class CommLog {
public:
  static constexpr std::size_t kRollOverLines = 20;

  CommLog(const Clock& clock, const LogFiles& files) : clock_(clock), files_(files) {}

  // Header "【date time】  PC ==> MCU" (or "MCU ==> PC") in black, then the bytes in hex in the
  // direction's colour; past 20 lines the pane is appended to the day's "Communication data.txt"
  // and emptied.
  void add(std::span<const std::uint8_t> frame, Direction direction);

  // Context menu "保存并清空    ": append to the day's "通信数据.txt" when not empty, then clear.
  void saveAndClear();

  LogPane& pane() { return pane_; }
  const LogPane& pane() const { return pane_; }

private:
  const Clock& clock_;
  const LogFiles& files_;
  LogPane pane_;
};

} // namespace bms::link
