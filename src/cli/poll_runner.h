#pragma once
// Parallel polling without a window: the poll scheduler and the module table driven by a 10 ms tick
// from the wall clock over an open line, for a number of rounds, for a time, or until asked to stop.
// With a period of 0 the polls go back to back: the next request leaves as soon as the previous one
// is settled (answer stored, timed out, or answered with something that is not stored). A run that
// ends on its time or on request sends nothing more and waits for the request out to settle.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_port.h"
#include "link/clock.h"
#include "link/link_stack.h"
#include "telemetry/module_table.h"
#include "telemetry/telemetry_record.h"
#include "telemetry/telemetry_routing.h"

namespace bms::cli {

struct PollPlan {
  std::vector<int> addresses; // module addresses 1..64, polled in ascending order
  int periodSeconds = 1;      // 0: back to back
  int rounds = 1;             // each round asks every module once; 0: no limit
  std::int64_t durationMs = 0; // polling ends this long after the start; 0: no limit
};

struct PollReport {
  std::function<void(int address, const telemetry::TelemetryRecord& record, const std::string& recordTime)> stored;
  // No answer was stored for the request: `answeredWith` is 0x83 when the module answered without its
  // serial number, else 0.
  std::function<void(int address, int answeredWith)> lost;
  // The module answered the live query with 0x83 (before that answer is logged).
  std::function<void(int address)> plainAnswer;
  // Called once before polling starts, to hook more onto the routing and the table (record logs).
  std::function<void(telemetry::TelemetryRouting&, telemetry::ModuleTable&)> attach;
  // Called at every turn of the poll loop (about every 10 ms): messages of the record logs.
  std::function<void()> idle;
  // Asked at every turn: true ends polling as the end of its time does.
  std::function<bool()> stopRequested;
  // Asked while no request is out, before the next one may leave: may wait a little (the record
  // logs' writer catching up); false holds the next request of a back-to-back poll back for this turn.
  std::function<bool()> keepPace;
};

struct PollOutcome {
  std::int64_t requests = 0;
  std::int64_t stored = 0;
  std::int64_t lost = 0;
  bool stopped = false;                // ended by stopRequested
  std::optional<std::string> portLost; // the line failed and the run ended early: why
};

// Runs the plan on an open port. Takes over the port's receiver and the stack's 0x83 and 0x92
// decoders, and sets the session flag (no login is sent). A line that fails ends the run at once,
// with the reason in the outcome.
PollOutcome runPoll(CliPort& port, link::LinkStack& stack, const link::Clock& clock, const PollPlan& plan,
                    const PollReport& report);

} // namespace bms::cli
