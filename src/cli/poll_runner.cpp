#include "cli/poll_runner.h"

#include <algorithm>

#include "telemetry/module_table.h"
#include "telemetry/poll_pacer.h"
#include "telemetry/poll_scheduler.h"
#include "telemetry/run_state_model.h"
#include "telemetry/telemetry_routing.h"

namespace bms::cli {

namespace {
constexpr std::int64_t kTickMs = 10;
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
  const int total = table.anyPresent() ? static_cast<int>(std::count(table.presence.begin(), table.presence.end(), 1)) *
                                             std::max(plan.rounds, 0)
                                       : 0;
  telemetry::PollPacer pacer(scheduler, stack.state);
  pacer.onLost = [&](int slot) {
    ++outcome.lost;
    if (report.lost) report.lost(slot + 1);
  };
  scheduler.events.requestSent = [&](int slot, std::int64_t ms) {
    pacer.requestSent(slot, ms);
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
  port.setReceiver([&](std::span<const std::uint8_t> bytes) {
    pacer.bytesArrived(clock.monotonicMs());
    stack.inbound.onReceive(bytes);
  });

  if (total == 0) return outcome;
  // Answers with the serial number pass the receiver only within a session; the modules answer the
  // query without a login, so the flag is set here as the single-module query sets it.
  stack.state.sessionOpen = true;
  scheduler.setParallelPolling(true, [](const std::string&) { return true; });
  scheduler.inputs.allQuery = !backToBack;

  try {
    std::int64_t nextTickMs = clock.monotonicMs();
    while (outcome.requests < total || !pacer.settled()) {
      std::int64_t now = clock.monotonicMs();
      if (now < nextTickMs) {
        port.wait(static_cast<int>(nextTickMs - now));
        now = clock.monotonicMs();
      }
      stack.inbound.receiver().expire(now);
      while (now >= nextTickMs) {
        scheduler.tick();
        nextTickMs += kTickMs;
      }
      pacer.settleStale(now);
      if (backToBack && outcome.requests < total) pacer.sendNextWhenSettled();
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
