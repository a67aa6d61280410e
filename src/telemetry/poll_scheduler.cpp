/*
 * Drives every scheduled bus request from a single 10 ms tick. tick() counts two separate second
 * clocks and turns each elapsed period into a due flag. sendScheduled() then turns due flags into
 * requests, but only while LinkState's responseWait is clear. Parallel polling walks the
 * ModuleTable's present slots through pollStep(), which asks RunStateModel to recolour the slot
 * polled one step earlier. The start and stop controls reset this shared state and return the
 * window changes to apply.
 */
#include "telemetry/poll_scheduler.h"

#include "link/command_catalogue.h"
#include "link/frame.h"
#include "link/private_profile.h"

namespace bms::telemetry {

PollScheduler::PollScheduler(link::LinkState& link, link::Session& session, ModuleTable& table,
                             RunStateModel& runState, const link::Clock& clock)
    : link_(link), session_(session), table_(table), runState_(runState), clock_(clock) {}

// Runs once per raised flag, and the flag is cleared even when the text does not parse. The
// counter takes the number itself, so a reload to N makes period P due at the first second
// boundary where N plus the seconds counted since then reaches P.
void PollScheduler::reload(bool& flag, std::uint8_t& counter, const std::string& text) {
  if (!flag) return;
  flag = false;
  // A text that is not a whole number ("2.5", empty) leaves the counter as it is.
  if (const auto value = link::wholeInteger(text)) counter = static_cast<std::uint8_t>(*value);
}

// tick() raises the tick counter first, so it reaches 100 on the hundredth tick. Returns true only
// at a second boundary where the seconds reach the period, so a period of 0 or less makes every
// boundary due. Example: with period 2 and seconds starting at 0, the first boundary gives seconds
// 1 and false; the second gives true and resets seconds to 0.
bool PollScheduler::countTick(std::uint8_t& ticks, std::uint8_t& seconds, std::int32_t period) {
  if (ticks < kTicksPerSecond) return false;
  ticks = 0;
  ++seconds;
  if (seconds < period) return false;
  seconds = 0;
  return true;
}

void PollScheduler::tick() {
  ++state_.tickA;
  ++state_.tickB;
  reload(state_.reloadA, state_.secondA, inputs.multiPeriodText);
  reload(state_.reloadB, state_.secondB, inputs.singlePeriodText);
  // An elapsed period with its box unticked is dropped: the counters restart, but no flag is set.
  if (countTick(state_.tickA, state_.secondA, table_.multiPeriod) && inputs.allQuery) state_.parallelDue = true;
  if (countTick(state_.tickB, state_.secondB, table_.singlePeriod) && inputs.cycQuery) state_.singleDue = true;

  sendScheduled();

  // Nonzero means a request is outstanding. Sending sets it to 1, and this runs later in the same
  // tick, so the count already advances in the sending tick.
  if (link_.responseTimer != 0) {
    ++link_.responseTimer;
    if (link_.responseTimer > kResponseTicks) {
      ++state_.timeouts;
      link_.responseTimer = 0;
      link_.responseWait = 0;
      // Only a parallel poll reports the timeout, naming the slot it went to. A single or one-shot
      // query just frees the bus.
      const bool parallel = link_.parallelPoll != 0;
      link_.parallelPoll = 0;
      link_.singlePoll = 0;
      if (parallel && events.timedOut) events.timedOut(table_.polledIndex);
    }
  }
}

void PollScheduler::sendDue() { sendScheduled(); }

void PollScheduler::sendScheduled() {
  // In this order, so that at most one of them sends in one tick.
  if (state_.parallelDue && link_.responseWait == 0) {
    // The due flag is dropped even when no slot is present, and the next one comes with the next
    // period. responseWait is set before sending, so the later branches see the bus as busy.
    state_.parallelDue = false;
    link_.responseWait = 1;
    link_.parallelPoll = 1;
    if (pollStep()) {
      ++state_.sent;
      link_.responseTimer = 1;
    } else {
      // Nothing present: nothing is out, so nothing must be waited for.
      link_.responseWait = 0;
      link_.parallelPoll = 0;
    }
  }
  // responseWait is still 0 here when the parallel branch sent nothing, so a failed parallel poll
  // does not hold up a due single query.
  if (state_.singleDue && link_.responseWait == 0) {
    state_.singleDue = false;
    link_.responseWait = 1;
    link_.singlePoll = 1;
    if (sendSingleQuery()) {
      ++state_.sent;
      link_.responseTimer = 1;
    } else {
      link_.responseWait = 0;
      link_.singlePoll = 0;
    }
  }
  if (state_.onceQuery && link_.responseWait == 0) {
    state_.onceQuery = false;
    link_.singlePoll = 1;
    link_.responseWait = 1;
    if (sendSingleQuery()) {
      link_.responseTimer = 1; // a one-shot query is not counted as sent
    } else {
      link_.responseWait = 0;
      link_.singlePoll = 0;
    }
  }
}

bool PollScheduler::pollStep() {
  // The answer flag read below still belongs to the request sent one step earlier. It decides that
  // slot's colour and is then cleared for the request sent now.
  if (!table_.anyPresent()) return false;
  const int c = state_.cursor;
  sendPollRequest(c);
  table_.polledIndex = c;
  state_.previousIndex = table_.previousPresent(c);
  state_.cursor = table_.nextPresent(c);

  // The first step after a start has no earlier request of this run, so nothing is recoloured.
  // setParallelPolling clears firstPoll for this.
  if (!state_.firstPoll) {
    state_.firstPoll = true;
  } else {
    runState_.recolour(state_.previousIndex, table_.responseReceived, table_.storedColour);
    table_.responseReceived = false;
  }
  return true;
}

void PollScheduler::sendPollRequest(int slot) {
  runState_.markPolled(slot);
  // Slots count from 0 and bus addresses from 1: slot 0 goes to address 1 and slot 63 to address
  // 64.
  const int address = slot + 1;
  link_.selectedAddress = address;
  link_.pendingCommand = link::cmd::kQueryTelemetry;
  session_.writeUnlogged(link::bareQuery(static_cast<std::uint8_t>(address), link::cmd::kQueryTelemetry));
  if (events.requestSent) events.requestSent(slot, clock_.monotonicMs());
}

bool PollScheduler::sendSingleQuery() {
  const auto number = link::wholeInteger(inputs.moduleNumberText);
  // Unlike a poll request, the module number is used as the address unchanged, with no +1.
  if (!number || *number < 0 || *number > 0xFF) return false;
  if (!link_.portOpen) return false; // a port lost meanwhile: no session without a port
  link_.sessionOpen = true;
  link_.selectedAddress = static_cast<int>(*number);
  session_.sendBareQuery(link::cmd::kQueryTelemetry);
  return true;
}

ControlChanges PollScheduler::setParallelPolling(bool ticked, const std::function<bool(const link::Message&)>& ask) {
  ControlChanges c;
  // A null ask counts as No. The question is skipped when the port is closed; the branch below
  // then refuses the start.
  if (ticked && link_.portOpen && !(ask && ask(poll_message::kStartQuestion))) {
    // No: the box unticks and everything else stays as it was.
    c.allQueryTicked = false;
    return c;
  }
  // Also when the port went away while the question was open.
  if (!link_.portOpen) {
    session_.guardPortOpenForPolling();
    ticked = false;
    c.allQueryTicked = false;
  }
  inputs.allQuery = ticked;

  if (ticked) {
    state_.reloadA = true;
    state_.firstPoll = false;
    table_.responseReceived = false; // an answer stored before this start says nothing about this run
    c.singleConvertEnabled = false;
    c.comSwitchEnabled = false;
    table_.storedColour = state_colour::kCommLost;
    // With no present slot, the cursor keeps its old value, and pollStep sends nothing anyway.
    if (const int lowest = table_.lowestPresent(); lowest >= 0) state_.cursor = lowest;
    runState_.resetForPolling();
    c.settingsPageVisible = false;
    c.onceQueryEnabled = false;
    c.cycQueryEnabled = false;
    c.showRunState = true;
  } else {
    state_.reloadA = false;
    // The port switch and single conversion come back only when the cyclic query is not also
    // running; setCyclicQuery checks allQuery the same way.
    if (!inputs.cycQuery) {
      c.comSwitchEnabled = true;
      c.singleConvertEnabled = true;
    }
    c.cycQueryEnabled = true;
    c.onceQueryEnabled = true;
    c.settingsPageVisible = true;
  }
  return c;
}

ControlChanges PollScheduler::setCyclicQuery(bool ticked) {
  ControlChanges c;
  if (!link_.portOpen) {
    session_.guardPortOpenForPolling();
    ticked = false;
    c.cycQueryTicked = false;
  }
  inputs.cycQuery = ticked;

  if (ticked) {
    state_.reloadB = true;
    c.singleConvertEnabled = false;
    c.comSwitchEnabled = false;
    c.seqNumEnabled = false;
    c.onceQueryEnabled = false;
    c.singlePeriodEnabled = false;
  } else {
    state_.reloadB = false;
    if (!inputs.allQuery) {
      c.comSwitchEnabled = true;
      c.singleConvertEnabled = true;
    }
    c.allQueryEnabled = true;
    c.seqNumEnabled = true;
    c.onceQueryEnabled = true;
    c.singlePeriodEnabled = true;
  }
  return c;
}

void PollScheduler::queryOnce() {
  if (!link_.portOpen) {
    session_.guardPortOpenForPolling();
    state_.onceQuery = false;
    return;
  }
  // The next tick restarts the single-module second count from TSBS_Cyc, as starting the cyclic
  // query does.
  state_.reloadB = true;
  state_.onceQuery = true;
}

} // namespace bms::telemetry
