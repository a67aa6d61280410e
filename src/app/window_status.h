#pragma once
// What the window says about itself in its title and status bar: the line (port, baud, open, closed
// or reconnecting, or the replay of a capture), the polling mode and pace, the last round of
// parallel polling and the frame recording. Each piece is a message of its own, so that the window
// translates them one by one and joins them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "link/message.h"
#include "telemetry/poll_rounds.h"

namespace bms::app {

namespace status_text {
inline constexpr std::string_view kOpen = BMS_TR("%1, %2 baud, open");
inline constexpr std::string_view kClosed = BMS_TR("%1, %2 baud, closed");
inline constexpr std::string_view kReconnecting = BMS_TR("%1, %2 baud, reconnecting");
inline constexpr std::string_view kReplay = BMS_TR("Replay of %1, recorded %2: not logged");
inline constexpr std::string_view kReplayShort = BMS_TR("Replay of %1: not logged");
inline constexpr std::string_view kReplayEnded = BMS_TR("End of replay of %1: nothing was logged");
inline constexpr std::string_view kSingle = BMS_TR("Single mode");
inline constexpr std::string_view kParallelPeriod = BMS_TR("Parallel mode, every %1 s");
inline constexpr std::string_view kParallelLineSpeed = BMS_TR("Parallel mode, line speed");
inline constexpr std::string_view kRound = BMS_TR("Round %1 s, %2 of %3 answered");
inline constexpr std::string_view kRecording = BMS_TR("REC %1, %2");
inline constexpr std::string_view kTitleSeparator = " — ";
// "0.75", "12.3", "125": a round's length in seconds, to two significant decimals at most.
std::string seconds(std::int64_t ms);
// "12 kB", "3.4 MB": a file's size.
std::string size(std::uint64_t bytes);
} // namespace status_text

enum class LineCondition { Closed, Open, Reconnecting };

struct WindowFacts {
  std::string port; // as the settings name it ("SIM", "/dev/ttyUSB0", "replay:FILE")
  int baud = 0;
  LineCondition line = LineCondition::Closed;
  std::string replayRecorded; // the port is a replay: when its capture began
  bool replayEnded = false;
  bool parallel = false;
  bool lineSpeed = false;
  int multiPeriod = 1; // seconds
  bool polling = false; // parallel polling runs
  std::optional<telemetry::PollRound> round;
  std::optional<std::string> recordingFile; // frames are being recorded into this file
  std::uint64_t recordedBytes = 0;
};

struct WindowStatus {
  link::Message line;  // first panel, and in the title but for a replay (the banner instead)
  link::Message mode;  // first panel after the line, and in the title
  link::Message round; // second panel, and in the title; empty while no round is known
  link::Message recording; // its own panel, empty while nothing is recorded
  std::optional<link::Message> banner; // a replay: the banner over the pages, and in the title
};

bool isReplay(std::string_view port);
// The capture's file name of a "replay:FILE" port (without its folder).
std::string replayFile(std::string_view port);

WindowStatus windowStatus(const WindowFacts& facts);

} // namespace bms::app
