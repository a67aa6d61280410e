// The back-to-back pacer that the window's line-speed polling and bmsctl poll --period 0 share:
// when a request without a stored answer is given up, tick by tick.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "telemetry/poll/poll_rig.h"
#include "telemetry/poll_pacer.h"

namespace bms::telemetry {
namespace {

TEST(PollPacer, GivesUpARequestOnlyAfterAnEmptyWaitOfAQuietLineOrItsLimit) {
  enum class Op {
    Sent,     // the request leaves
    Bytes,    // bytes arrive that are not a stored answer
    Stored,   // its answer is stored
    Wait,     // a 10 ms wait for bytes came back empty
    HeldUp,   // a turn of the loop without such a wait: bytes may be waiting unread
  };
  struct Step {
    Op op;
    std::int64_t ms;
    bool settled; // after the step
  };
  struct Case {
    const char* name;
    bool timerRunning; // the response timer, as the scheduler keeps it
    std::vector<Step> steps;
    int lost;
  };
  const std::vector<Case> cases{
      {"stored answer", false, {{Op::Sent, 0, false}, {Op::Bytes, 12, false}, {Op::Stored, 12, true}}, 0},
      {"spoilt answer, then 200 ms of quiet line",
       false,
       {{Op::Sent, 0, false}, {Op::Bytes, 12, false}, {Op::Wait, 220, false}, {Op::Wait, 230, true}},
       1},
      {"held up after a spoilt answer: what waits is read first",
       false,
       {{Op::Sent, 0, false},
        {Op::Bytes, 12, false},
        {Op::HeldUp, 900, false},
        {Op::Bytes, 901, false},
        {Op::Wait, 1110, false},
        {Op::Wait, 1120, true}},
       1},
      {"response timer running: only the limit",
       true,
       {{Op::Sent, 0, false}, {Op::Bytes, 12, false}, {Op::Wait, 1500, false}, {Op::Wait, 2000, true}},
       1},
      {"no bytes at all: the limit, held up or not",
       false,
       {{Op::Sent, 0, false}, {Op::Wait, 1990, false}, {Op::HeldUp, 2000, true}},
       1},
      {"bytes before the request do not count",
       false,
       {{Op::Bytes, 3, true}, {Op::Sent, 5, false}, {Op::Wait, 400, false}, {Op::Stored, 410, true}},
       0},
      {"a second request while one is out: the first is lost",
       false,
       {{Op::Sent, 0, false}, {Op::Sent, 50, false}, {Op::Stored, 60, true}},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::PollRig rig;
    PollPacer pacer(rig.scheduler, rig.link.state);
    std::vector<int> lost;
    pacer.onLost = [&](int slot) { lost.push_back(slot); };
    rig.link.state.responseTimer = c.timerRunning ? 1 : 0;
    int slot = 0;
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.ms);
      switch (step.op) {
      case Op::Sent: pacer.requestSent(++slot, step.ms); break;
      case Op::Bytes: pacer.bytesArrived(step.ms); break;
      case Op::Stored: EXPECT_TRUE(pacer.recordStored(slot)); break;
      case Op::Wait: pacer.settleStale(step.ms, step.ms - 10); break;
      case Op::HeldUp: pacer.settleStale(step.ms, std::nullopt); break;
      }
      EXPECT_EQ(pacer.settled(), step.settled);
    }
    EXPECT_EQ(static_cast<int>(lost.size()), c.lost);
    if (c.lost > 0) {
      EXPECT_EQ(lost.front(), 1);
    }
  }
}

TEST(PollPacer, OnceSettledTheNextPresentSlotIsAskedAtOnce) {
  test::PollRig rig;
  PollPacer pacer(rig.scheduler, rig.link.state);
  rig.scheduler.events.requestSent = [&](int s, std::int64_t ms) { pacer.requestSent(s, ms); };
  rig.routing.recordStored = [&](int s, const TelemetryRecord&) { pacer.recordStored(s); };
  rig.present({0, 2});
  rig.startPolling();
  rig.scheduler.inputs.allQuery = false; // the pacer sends, not the period

  EXPECT_TRUE(pacer.sendNextWhenSettled());
  EXPECT_FALSE(pacer.sendNextWhenSettled()); // one out, not settled
  rig.receive(test::serialAnswer(1));
  EXPECT_TRUE(pacer.settled());
  EXPECT_TRUE(pacer.sendNextWhenSettled());
  EXPECT_EQ(rig.writeAddresses(), (std::vector<int>{1, 3}));
}

} // namespace
} // namespace bms::telemetry
