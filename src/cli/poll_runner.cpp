#include "cli/poll_runner.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "link/command_catalogue.h"
#include "telemetry/module_table.h"
#include "telemetry/poll_pacer.h"
#include "telemetry/poll_scheduler.h"
#include "telemetry/run_state_model.h"
#include "telemetry/telemetry_routing.h"

namespace bms::cli {

namespace {
constexpr std::int64_t kTickMs = 10;
// While a request is out, a wait lasts until its answer can be whole (the port wakes for that) rather
// than ending at the next tick, up to this long: the ticks due meanwhile run right after it. The
// pacer's rules count hundreds of milliseconds, so they are judged at most this much later.
constexpr std::int64_t kAnswerWaitMs = 2 * kTickMs;
} // namespace

PollOutcome runPoll(CliPort& port, link::LinkStack& stack, const link::Clock& clock, const PollPlan& plan,
                    const PollReport& report) {
  telemetry::ModuleTable table;
  telemetry::RunStateModel runState;
  telemetry::PollScheduler scheduler(stack.state, stack.session, table, runState, clock);
  telemetry::TelemetryRouting routing(stack.state, table, runState, clock);
  routing.registerOn(stack.dispatcher);
  if (report.attach) report.attach(routing, table);

  for (int address : plan.addresses)
    if (address >= 1 && address <= telemetry::kModuleSlots) table.presence[static_cast<std::size_t>(address - 1)] = 1;
  const bool backToBack = plan.periodSeconds <= 0;
  table.multiPeriod = backToBack ? 1 : plan.periodSeconds;
  scheduler.inputs.multiPeriodText = std::to_string(table.multiPeriod);

  PollOutcome outcome;
  const std::int64_t modules = std::count(table.presence.begin(), table.presence.end(), 1);
  // Requests to send in all; the largest number stands for no limit.
  std::int64_t total = plan.rounds > 0 ? modules * plan.rounds : std::numeric_limits<std::int64_t>::max();
  if (modules == 0) total = 0;
  telemetry::PollPacer pacer(scheduler, stack.state);
  int plainAnswerSlot = -1; // the slot whose request out was answered with 0x83
  pacer.onLost = [&](int slot) {
    ++outcome.lost;
    if (report.lost) report.lost(slot + 1, slot == plainAnswerSlot ? link::cmd::kTelemetryReply : 0);
  };
  routing.events.plainAnswer = [&](int slot) {
    plainAnswerSlot = slot;
    if (report.plainAnswer) report.plainAnswer(slot + 1);
  };
  scheduler.events.requestSent = [&](int slot, std::int64_t ms) {
    pacer.requestSent(slot, ms);
    plainAnswerSlot = -1;
    if (++outcome.requests >= total) scheduler.inputs.allQuery = false; // the last one is out
  };
  scheduler.events.timedOut = [&](int slot) { pacer.timedOut(slot); };
  routing.recordStored = [&](int slot, const telemetry::TelemetryRecord& record) {
    if (!pacer.recordStored(slot)) return;
    ++outcome.stored;
    if (report.stored) report.stored(slot + 1, record, table.record(slot).recordTime);
  };
  // A module that answers the poll with 0x83 is shown, not stored: lost for the table.
  routing.display = [&](const telemetry::TelemetryRecord&, telemetry::TelemetrySource) { pacer.recordShown(); };
  std::uint64_t deliveries = 0;
  port.setReceiver([&](std::span<const std::uint8_t> bytes) {
    ++deliveries;
    pacer.bytesArrived(clock.monotonicMs());
    stack.inbound.onReceive(bytes);
  });

  if (total == 0) return outcome;
  // Answers with the serial number pass the receiver only within a session; the modules answer the
  // query without a login, so the flag is set here as the single-module query sets it.
  stack.state.sessionOpen = true;
  scheduler.setParallelPolling(true, [](const link::Message&) { return true; });
  scheduler.inputs.allQuery = !backToBack;

  const std::int64_t startMs = clock.monotonicMs();
  // No request after this one: the scheduler stops, the loop waits for the one out to settle.
  const auto sendNoMore = [&] {
    total = outcome.requests;
    scheduler.inputs.allQuery = false;
  };
  std::int64_t nextTickMs = startMs;
  const auto runDueTicks = [&](std::int64_t nowMs) {
    while (nowMs >= nextTickMs) {
      scheduler.tick();
      nextTickMs += kTickMs;
    }
  };
  try {
    while (outcome.requests < total || !pacer.settled()) {
      if (outcome.requests < total) {
        if (report.stopRequested && report.stopRequested()) {
          outcome.stopped = true;
          sendNoMore();
        } else if (plan.durationMs > 0 && clock.monotonicMs() - startMs >= plan.durationMs) {
          sendNoMore();
        }
      }
      // What arrived before `readFrom` is read in this turn. The line is judged by that only: quiet
      // by a wait that came back empty, as of the time before that wait; and the request out as
      // given up once the line was read past its limit. After the process was held up (before this
      // turn, or inside the wait after a read), bytes that arrived meanwhile are read before
      // anything is judged stale.
      const std::int64_t readFrom = clock.monotonicMs();
      std::optional<std::int64_t> quietAt;
      if (readFrom < nextTickMs) {
        const std::uint64_t deliveriesBefore = deliveries;
        const std::int64_t toTick = nextTickMs - readFrom;
        port.wait(static_cast<int>(pacer.settled() ? toTick : std::max(toTick, kAnswerWaitMs)));
        if (deliveries == deliveriesBefore) quietAt = readFrom;
      } else {
        port.wait(0); // held up past a tick: what came meanwhile, or the loss of the line, first
      }
      const std::int64_t now = clock.monotonicMs();
      if (quietAt) stack.inbound.receiver().expire(*quietAt);
      runDueTicks(now);
      pacer.settleStale(readFrom, quietAt);
      // Whoever takes the records may hold polling back, but only while no request is out: an answer
      // never waits unread meanwhile. The ticks due while held run before the next request leaves, so
      // that none of them counts against its answer.
      bool keptPace = true;
      if (outcome.requests < total && pacer.settled() && report.keepPace) {
        keptPace = report.keepPace();
        runDueTicks(clock.monotonicMs());
      }
      if (backToBack && outcome.requests < total && keptPace) pacer.sendNextWhenSettled();
      if (report.idle) report.idle();
    }
  } catch (const PortLost& e) {
    // The request out, if any, has no outcome: it is neither stored nor counted as lost.
    outcome.portLost = e.what();
  }
  scheduler.setParallelPolling(false, {});
  return outcome;
}

} // namespace bms::cli
