/*
 * Formats the pieces of the title and status bar from a WindowFacts snapshot. seconds and size
 * turn numbers into short text, and replayFile turns a replay port name into its file's name.
 * windowStatus picks one pattern for each piece and fills it in.
 */
#include "app/window_status.h"

#include <cstdio>
#include <filesystem>

#include "link/replay_port.h"

namespace bms::app {

std::string status_text::seconds(std::int64_t ms) {
  char text[32];
  // From 10 s up, the length is rounded to whole seconds (12345 ms gives "12"). From 1 s it has
  // one decimal (1234 gives "1.2"), and below that two (750 gives "0.75").
  if (ms >= 10000)
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>((ms + 500) / 1000));
  else if (ms >= 1000)
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(ms) / 1000.0);
  else
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(ms) / 1000.0);
  return text;
}

std::string status_text::size(std::uint64_t bytes) {
  char text[32];
  // Below 1 MiB the size is rounded up to whole kB, so 1 byte shows as "1 kB" and 0 as "0 kB";
  // from 1 MiB it shows as MB with one decimal.
  if (bytes < 1024 * 1024)
    std::snprintf(text, sizeof text, "%llu kB", static_cast<unsigned long long>((bytes + 1023) / 1024));
  else
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

bool isReplay(std::string_view port) { return link::ReplayPort::isReplayName(port); }

std::string replayFile(std::string_view port) {
  if (!isReplay(port)) return std::string(port);
  // Drops the replay prefix and any folder, so "replay:" followed by a path shows only its last
  // component.
  return std::filesystem::path(std::string(port.substr(link::ReplayPort::kPrefix.size()))).filename().string();
}

WindowStatus windowStatus(const WindowFacts& f) {
  using namespace status_text;
  WindowStatus s;
  const std::string baud = std::to_string(f.baud);
  // Only an open replay gets the replay line and banner; kReplayEnded replaces kReplayShort once
  // the capture has run out.
  if (isReplay(f.port) && f.line == LineCondition::Open) {
    const std::string file = replayFile(f.port);
    s.line = link::Message(f.replayEnded ? kReplayEnded : kReplayShort, file);
    s.banner = link::Message(kReplay, file, f.replayRecorded);
  } else {
    // A replay port that is closed or reconnecting still shows its file name rather than the full
    // port name.
    const std::string port = isReplay(f.port) ? replayFile(f.port) : f.port;
    const std::string_view pattern =
        f.line == LineCondition::Open ? kOpen : f.line == LineCondition::Reconnecting ? kReconnecting : kClosed;
    s.line = link::Message(pattern, port, baud);
  }
  if (!f.parallel)
    s.mode = kSingle;
  else if (f.lineSpeed)
    s.mode = kParallelLineSpeed;
  else
    s.mode = link::Message(kParallelPeriod, f.multiPeriod);
  // The round appears only while parallel polling runs and a round is known; otherwise it stays an
  // empty message.
  if (f.parallel && f.polling && f.round)
    s.round = link::Message(kRound, seconds(f.round->ms), f.round->answered, f.round->polled);
  if (f.recordingFile)
    s.recording = link::Message(kRecording, std::filesystem::path(*f.recordingFile).filename().string(), size(f.recordedBytes));
  return s;
}

} // namespace bms::app
