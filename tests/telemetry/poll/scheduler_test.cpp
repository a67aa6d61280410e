// The poll tick, tick by tick: periods, the response timer, one request outstanding, the order of
// the parallel poll, and texts that are not whole numbers.

#include <gtest/gtest.h>

#include "poll_rig.h"

namespace bms::telemetry {
namespace {

using test::PollRig;

TEST(PollTick, UnansweredRequestIsGivenUp39TicksAfterTheTickThatSentIt) {
  PollRig rig;
  rig.present({0});
  rig.startPolling(1);
  const int t = rig.tickUntilSent();
  ASSERT_GT(t, 0);
  EXPECT_EQ(rig.link.state.responseTimer, 2);
  EXPECT_EQ(rig.link.state.responseWait, 1);
  EXPECT_EQ(rig.link.state.parallelPoll, 1);

  for (int k = 1; k <= 38; ++k) {
    rig.tick();
    ASSERT_EQ(rig.link.state.responseWait, 1) << "t + " << k;
    ASSERT_EQ(rig.scheduler.state().timeouts, 0) << "t + " << k;
  }
  rig.tick(); // t + 39
  EXPECT_EQ(rig.ticks, t + 39);
  EXPECT_EQ(rig.scheduler.state().timeouts, 1);
  EXPECT_EQ(rig.link.state.responseTimer, 0);
  EXPECT_EQ(rig.link.state.responseWait, 0);
  EXPECT_EQ(rig.link.state.parallelPoll, 0);
  EXPECT_EQ(rig.scheduler.state().sent, 1);
}

TEST(PollTick, ParallelRequestsLeaveOncePerMultiModulePeriod) {
  struct Case {
    int period;
    std::vector<int> ticks; // the reload lets the first request leave at the first second boundary
  };
  const Case cases[] = {
      {1, {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}},
      {3, {100, 400, 700, 1000}},
      {5, {100, 600}},
  };
  for (const Case& c : cases) {
    PollRig rig;
    rig.present({0, 1});
    rig.startPolling(c.period);
    rig.tick(1000);
    EXPECT_EQ(rig.writeTicks(), c.ticks) << "period " << c.period;
    EXPECT_EQ(rig.scheduler.state().sent, static_cast<int>(c.ticks.size()));
  }
}

TEST(PollTick, PresentSlotsAreAskedInTurnAtSlotPlusOne) {
  struct Case {
    std::vector<int> slots;
    std::vector<int> addresses;
  };
  const Case cases[] = {
      {{2, 9}, {3, 10, 3, 10, 3}},
      {{63}, {64, 64, 64, 64, 64}}, // an address the address box does not list
      {{0, 5, 63}, {1, 6, 64, 1, 6}},
  };
  for (const Case& c : cases) {
    PollRig rig;
    for (int s : c.slots) rig.table.presence[static_cast<std::size_t>(s)] = 1;
    rig.startPolling(1);
    rig.tick(500);
    EXPECT_EQ(rig.writeAddresses(), c.addresses);
    const int last = c.addresses.back();
    EXPECT_EQ(rig.link.state.selectedAddress, last);
    EXPECT_EQ(rig.link.state.pendingCommand, link::cmd::kQueryTelemetry);
    EXPECT_EQ(rig.port.writes.back().bytes, link::bareQuery(static_cast<std::uint8_t>(last), 0x03));
    EXPECT_TRUE(rig.link.comm.pane().lines().empty()) << "poll requests are not logged";
  }
}

TEST(PollTick, OneShotQueryWaitsForTheOutstandingPoll) {
  struct Case {
    const char* name;
    int answerAfter; // ticks after the poll; 0: never
    int onceAfter;   // ticks after the poll when the one-shot query leaves
  };
  const Case cases[] = {
      {"unanswered", 0, 40}, // given up at t + 39, then the next tick sends
      {"answered", 10, 11},
  };
  for (const Case& c : cases) {
    PollRig rig;
    rig.present({0});
    rig.scheduler.inputs.moduleNumberText = "5";
    rig.startPolling(1);
    const int t = rig.tickUntilSent();
    rig.scheduler.queryOnce();
    for (int k = 1; k < 60 && rig.port.writes.size() == 1; ++k) {
      rig.tick();
      if (k == c.answerAfter) rig.receive(test::serialAnswer(1));
    }
    ASSERT_EQ(rig.port.writes.size(), 2u) << c.name;
    EXPECT_EQ(rig.port.writes[1].tick, t + c.onceAfter) << c.name;
    EXPECT_EQ(rig.port.writes[1].bytes, link::bareQuery(5, 0x03)) << c.name;
    EXPECT_EQ(rig.link.state.singlePoll, 1) << c.name;
    ASSERT_FALSE(rig.link.comm.pane().lines().empty());
    EXPECT_NE(rig.link.comm.pane().lines().back().text.find("05 00 04 01 03 55 AA 07"), std::string::npos)
        << "the one-shot query is logged";
    EXPECT_EQ(rig.scheduler.state().sent, 1) << "a one-shot query is not counted";
  }
}

TEST(PollTick, PollStepWithoutPresentSlotClearsTheFlagsAtOnce) {
  PollRig rig;
  rig.startPolling(1); // nothing present
  rig.scheduler.inputs.moduleNumberText = "4";
  rig.scheduler.setCyclicQuery(true);

  rig.tick(100);
  // The parallel step sent nothing and left nothing to wait for, so the cyclic query went out in
  // the same tick.
  EXPECT_EQ(rig.writeTicks(), std::vector<int>{100});
  EXPECT_EQ(rig.port.writes[0].bytes, link::bareQuery(4, 0x03));
  EXPECT_EQ(rig.link.state.parallelPoll, 0);
  EXPECT_EQ(rig.link.state.singlePoll, 1);
  EXPECT_EQ(rig.scheduler.state().sent, 1);
}

TEST(PollTick, TextsThatAreNotWholeNumbersSendNothingAndKeepTheTickRunning) {
  for (const char* text : {"", "x", "2.5", "256"}) {
    PollRig rig;
    rig.scheduler.inputs.moduleNumberText = text;
    rig.scheduler.setCyclicQuery(true);
    rig.tick(250);
    EXPECT_TRUE(rig.port.writes.empty()) << text;
    EXPECT_EQ(rig.link.state.responseWait, 0) << text;
    EXPECT_EQ(rig.link.state.singlePoll, 0) << text;
    EXPECT_EQ(rig.scheduler.state().sent, 0) << text;

    rig.scheduler.inputs.moduleNumberText = "7";
    EXPECT_EQ(rig.tickUntilSent(), 300) << text;
    EXPECT_EQ(rig.port.writes.back().bytes, link::bareQuery(7, 0x03));
  }
}

TEST(PollTick, CyclicQueryAfterThePortWentAwaySendsNothingAndOpensNoSession) {
  PollRig rig;
  rig.scheduler.inputs.moduleNumberText = "7";
  rig.scheduler.setCyclicQuery(true);
  rig.link.session.portLost("unplugged");
  rig.tick(250);
  EXPECT_TRUE(rig.port.writes.empty());
  EXPECT_FALSE(rig.link.state.sessionOpen);
  EXPECT_EQ(rig.link.state.responseWait, 0);
  EXPECT_EQ(rig.link.state.singlePoll, 0);
}

TEST(PollTick, PeriodTextIsReadOnlyWhenReloadingAndANonNumberKeepsTheCounter) {
  struct Case {
    const char* text;
    int firstTick;
  };
  // Period 3: a reload with "3" reaches the period at the first second boundary; without a reload
  // the counter starts at 0 and needs three seconds.
  const Case cases[] = {{"3", 100}, {"1", 200}, {"2.5", 300}, {"", 300}};
  for (const Case& c : cases) {
    PollRig rig;
    rig.present({0});
    rig.table.multiPeriod = 3;
    rig.scheduler.inputs.multiPeriodText = c.text;
    rig.scheduler.setParallelPolling(true, [](const bms::link::Message&) { return true; });
    EXPECT_EQ(rig.tickUntilSent(), c.firstTick) << '"' << c.text << '"';
  }
}

TEST(PollTick, ParallelAndCyclicQueriesShareTheResponseWait) {
  PollRig rig;
  rig.present({1});
  rig.scheduler.inputs.moduleNumberText = "9";
  rig.startPolling(1);
  rig.scheduler.setCyclicQuery(true);

  rig.tick(100); // both due: the parallel poll goes first
  ASSERT_EQ(rig.port.writes.size(), 1u);
  EXPECT_EQ(rig.port.writes[0].bytes[0], 2);
  rig.tick(39); // given up; the cyclic query has waited
  EXPECT_EQ(rig.port.writes.size(), 1u);
  rig.tick();
  ASSERT_EQ(rig.port.writes.size(), 2u);
  EXPECT_EQ(rig.port.writes[1].bytes, link::bareQuery(9, 0x03));
  EXPECT_EQ(rig.scheduler.state().sent, 2);
  EXPECT_EQ(rig.scheduler.state().timeouts, 1);
}

TEST(PollTick, TimeoutOfAParallelPollIsReportedForItsSlot) {
  PollRig rig;
  std::vector<std::string> events;
  rig.scheduler.events.requestSent = [&](int slot, std::int64_t ms) {
    events.push_back("sent " + std::to_string(slot) + " at " + std::to_string(ms));
  };
  rig.scheduler.events.timedOut = [&](int slot) { events.push_back("timeout " + std::to_string(slot)); };
  rig.present({6});
  rig.startPolling(1);
  rig.tick(140);
  EXPECT_EQ(events, (std::vector<std::string>{"sent 6 at 2000", "timeout 6"}));
}

} // namespace
} // namespace bms::telemetry
