// Starting and stopping parallel polling, the cyclic query and the one-shot query: what each asks
// of the window and what it leaves for the tick.

#include <gtest/gtest.h>

#include "poll_rig.h"

namespace bms::telemetry {
namespace {

using test::PollRig;

// Builds the changes expected when parallel polling stops. While the cyclic query is ticked, the
// com switch and single convert fields stay unset, i.e. the window is asked to leave them alone.
ControlChanges stoppedParallel(bool cycQueryTicked) {
  ControlChanges c;
  if (!cycQueryTicked) c.comSwitchEnabled = c.singleConvertEnabled = true;
  c.cycQueryEnabled = c.onceQueryEnabled = true;
  c.settingsPageVisible = true;
  return c;
}

TEST(ParallelPolling, StartAndStopAskTheWindowForTheirControls) {
  // Any field left unset means "no change to that control"; operator== compares every field, so
  // unset fields must match too.
  ControlChanges started;
  started.singleConvertEnabled = started.comSwitchEnabled = false;
  started.settingsPageVisible = false;
  started.onceQueryEnabled = started.cycQueryEnabled = false;
  started.showRunState = true;

  ControlChanges closedPort = stoppedParallel(false);
  // With the port closed, the controls are restored as on a stop and the box is also unticked.
  closedPort.allQueryTicked = false;
  // No unticks the box and leaves every control as it was (TSBS_OnceQuery stays disabled while
  // the cyclic query runs).
  ControlChanges answeredNo;
  answeredNo.allQueryTicked = false;

  // `questions` is how many prompts are expected; `running` is whether allQuery and reloadA end up
  // true.
  struct Case {
    const char* name;
    bool portOpen;
    bool ticked;
    bool yes;
    bool cycQuery;
    ControlChanges expected;
    int questions;
    bool running;
  };
  const Case cases[] = {
      {"start", true, true, true, false, started, 1, true},
      {"answer No", true, true, false, false, answeredNo, 1, false},
      {"answer No while cycling", true, true, false, true, answeredNo, 1, false},
      {"port closed", false, true, true, false, closedPort, 0, false},
      {"stop", true, false, true, false, stoppedParallel(false), 0, false},
      {"stop while cycling", true, false, true, true, stoppedParallel(true), 0, false},
  };
  // A fresh rig per case, so no state carries over between cases.
  for (const Case& c : cases) {
    PollRig rig;
    rig.link.state.portOpen = c.portOpen;
    rig.scheduler.inputs.cycQuery = c.cycQuery;
    std::vector<std::string> questions;
    const ControlChanges changes = rig.scheduler.setParallelPolling(c.ticked, [&](const bms::link::Message& q) {
      questions.push_back(q.text());
      return c.yes;
    });
    EXPECT_EQ(changes, c.expected) << c.name;
    EXPECT_EQ(questions.size(), static_cast<std::size_t>(c.questions)) << c.name;
    if (!questions.empty()) {
      EXPECT_EQ(questions[0], "Please make sure the battery number and query cycle !");
    }
    EXPECT_EQ(rig.scheduler.inputs.allQuery, c.running) << c.name;
    // reloadA is set together with allQuery, and only when a run really starts.
    EXPECT_EQ(rig.scheduler.state().reloadA, c.running) << c.name;
    // A closed port reports in the status line, in the failure colour, instead of asking anything.
    if (!c.portOpen) {
      EXPECT_EQ(rig.link.status.text(), "    Please open port frist!");
      EXPECT_EQ(rig.link.status.colour(), link::colour::kFailure);
    }
  }
}

TEST(ParallelPolling, StartResetsThePanelAndPointsTheCursorAtTheLowestPresentSlot) {
  PollRig rig;
  rig.present({12, 40});
  // A slot painted before the start, to show that the start resets it.
  rig.runState.markPolled(3);
  rig.startPolling(1);
  // Slots 12 and 40 are present; the cursor starts at 12, the lower one.
  EXPECT_EQ(rig.scheduler.state().cursor, 12);
  EXPECT_FALSE(rig.scheduler.state().firstPoll);
  EXPECT_EQ(rig.table.storedColour, state_colour::kCommLost);
  for (int slot : {0, 3, 63}) {
    EXPECT_EQ(rig.runState.slot(slot).batteryBack, link::colour::kWhite);
    EXPECT_EQ(rig.runState.slot(slot).voltageLabel, "V ");
  }
  // The first request leaves at tick 100. Its first byte is the address, slot + 1: slot 12 gives
  // 13.
  EXPECT_EQ(rig.tickUntilSent(), 100);
  EXPECT_EQ(rig.port.writes[0].bytes[0], 13);
}

TEST(ParallelPolling, YesAfterThePortWentAwayWhileAskingStartsNothing) {
  PollRig rig;
  rig.link.state.portOpen = true;
  const ControlChanges changes = rig.scheduler.setParallelPolling(true, [&](const bms::link::Message&) {
    // The port goes away inside the prompt; the start rechecks the port after the answer, so
    // nothing runs.
    rig.link.state.portOpen = false;
    return true;
  });
  EXPECT_EQ(changes.allQueryTicked, false);
  EXPECT_FALSE(rig.scheduler.inputs.allQuery);
  EXPECT_FALSE(rig.scheduler.state().reloadA);
  EXPECT_EQ(rig.link.status.text(), "    Please open port frist!");
}

TEST(ParallelPolling, NoCanStillBeAnsweredWithoutSendingAnything) {
  PollRig rig;
  rig.present({0});
  rig.scheduler.setParallelPolling(true, [](const bms::link::Message&) { return false; });
  // Even after 500 ticks, the No answer leaves nothing to send.
  rig.tick(500);
  EXPECT_TRUE(rig.port.writes.empty());
}

TEST(CyclicQuery, TickingAndUntickingAskTheWindowForTheirControls) {
  ControlChanges on;
  // Ticking disables these controls; every field not set here is left as it is.
  on.singleConvertEnabled = on.comSwitchEnabled = on.seqNumEnabled = on.onceQueryEnabled = false;
  on.singlePeriodEnabled = false;
  ControlChanges off;
  off.comSwitchEnabled = off.singleConvertEnabled = true;
  off.allQueryEnabled = off.seqNumEnabled = off.onceQueryEnabled = off.singlePeriodEnabled = true;
  ControlChanges offWhileParallel = off;
  // While parallel polling runs, unticking must not re-enable the com switch or single convert.
  offWhileParallel.comSwitchEnabled.reset();
  offWhileParallel.singleConvertEnabled.reset();
  ControlChanges closedPort = off;
  closedPort.cycQueryTicked = false;

  struct Case {
    const char* name;
    bool portOpen;
    bool ticked;
    bool parallel;
    ControlChanges expected;
  };
  const Case cases[] = {
      {"tick", true, true, false, on},
      {"untick", true, false, false, off},
      {"untick while parallel", true, false, true, offWhileParallel},
      {"port closed", false, true, false, closedPort},
  };
  for (const Case& c : cases) {
    PollRig rig;
    rig.link.state.portOpen = c.portOpen;
    rig.scheduler.inputs.allQuery = c.parallel;
    EXPECT_EQ(rig.scheduler.setCyclicQuery(c.ticked), c.expected) << c.name;
    // cycQuery and reloadB are set only when the box is ticked and the port is open.
    EXPECT_EQ(rig.scheduler.inputs.cycQuery, c.ticked && c.portOpen) << c.name;
    EXPECT_EQ(rig.scheduler.state().reloadB, c.ticked && c.portOpen) << c.name;
  }
}

TEST(OneShotQuery, NeedsAnOpenPort) {
  PollRig rig;
  rig.scheduler.inputs.moduleNumberText = "2";
  rig.link.state.portOpen = false;
  // With the port closed, only the status line changes; 300 ticks later nothing has been written.
  rig.scheduler.queryOnce();
  EXPECT_EQ(rig.link.status.text(), "    Please open port frist!");
  rig.tick(300);
  EXPECT_TRUE(rig.port.writes.empty());

  rig.link.state.portOpen = true;
  rig.link.state.sessionOpen = false;
  rig.scheduler.queryOnce();
  // One tick is enough for the one-shot request to leave.
  rig.tick();
  ASSERT_EQ(rig.port.writes.size(), 1u);
  // A bare 0x03 query to address 2, taken from moduleNumberText.
  EXPECT_EQ(rig.port.writes[0].bytes, link::bareQuery(2, 0x03));
  EXPECT_TRUE(rig.link.state.sessionOpen) << "the query sets the session flag itself";
  EXPECT_EQ(rig.link.state.selectedAddress, 2);
  rig.tick(300);
  EXPECT_EQ(rig.port.writes.size(), 1u) << "once only";
}

} // namespace
} // namespace bms::telemetry
