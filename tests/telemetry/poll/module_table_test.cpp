// The module-table path of telemetry answers, the recolouring at the next poll step, and the
// routing of 0x83 and 0x92 answers.

#include <gtest/gtest.h>

#include "poll_rig.h"

namespace bms::telemetry {
namespace {

using test::PollRig;
using test::RecordSpec;

// The tick at which the first request of a run leaves after startPolling(1), as tickUntilSent
// reports.
constexpr int kFirstPollTick = 100;

TEST(ModuleTable, NextAndPreviousPresentSlotWrapAndFindTheSlotItselfLast) {
  ModuleTable t;
  // With no slot present, all three searches return -1.
  EXPECT_EQ(t.nextPresent(3), -1);
  EXPECT_EQ(t.previousPresent(3), -1);
  EXPECT_EQ(t.lowestPresent(), -1);
  // Only a presence value of 1 counts as a polled slot.
  t.presence[5] = 1;
  // The search checks the slot itself last: with only slot 5 present, both directions find 5.
  EXPECT_EQ(t.nextPresent(5), 5);
  EXPECT_EQ(t.previousPresent(5), 5);
  t.presence[60] = 1;
  t.presence[2] = 2; // not 1: not polled
  EXPECT_EQ(t.nextPresent(5), 60);
  // The forward search wraps past 63 to 0 and finds 5, skipping slot 2 because its value is 2.
  EXPECT_EQ(t.nextPresent(60), 5);
  EXPECT_EQ(t.previousPresent(5), 60);
  // The backward search from 63 finds 60 before wrapping.
  EXPECT_EQ(t.previousPresent(63), 60);
  EXPECT_EQ(t.lowestPresent(), 5);
}

TEST(StoreModuleRecord, FilesTheAnswerUnderThePolledSlot) {
  PollRig rig;
  std::vector<std::string> calls;
  // Each hook logs a tag and key texts, so the test can check both their order and what they were
  // given.
  rig.table.appendCsvRow = [&](const ModuleRowTexts& r) { calls.push_back("csv " + r.address + " " + r.recordTime); };
  rig.table.insertDatabaseRow = [&](const ModuleRowTexts& r) { calls.push_back("db " + r.values[18]); };
  std::uint32_t retention = 0;
  rig.routing.noteCapacityRetention = [&](std::uint32_t r) { retention = r; };
  std::vector<std::int64_t> storedAt;
  rig.routing.events.answerStored = [&](int slot, std::int64_t ms) {
    EXPECT_EQ(slot, 4);
    storedAt.push_back(ms);
  };
  // Slot 4 is polled at address 5.
  rig.present({4});
  rig.startPolling(1);
  ASSERT_EQ(rig.tickUntilSent(), kFirstPollTick);

  RecordSpec spec;
  spec.alarm = 0x100;
  // A nonzero alarm word makes the stored colour the alarm colour.
  rig.receive(test::serialAnswer(5, spec));

  const ModuleRecord& stored = rig.table.record(4);
  // The stored values must equal the table entries decoded from the same frame.
  EXPECT_EQ(stored.values, moduleEntries(decodeTelemetry(test::serialAnswer(5, spec))));
  EXPECT_EQ(stored.recordTime, "2026-12-13 09-05-07");
  const ModuleRowTexts& row = rig.table.rowTexts();
  EXPECT_EQ(row.recordTime, "2026-12-13 09-05-07");
  // The row shows the address that answered, slot + 1.
  EXPECT_EQ(row.address, "5");
  EXPECT_EQ(row.values[0], "52000");
  EXPECT_EQ(row.values[18], "-1500");
  EXPECT_EQ(row.values[19], "-5");
  EXPECT_EQ(row.values[27], "2147483648"); // others word with bit 31, unsigned
  EXPECT_EQ(row.values[33], "57");
  // The CSV row is written first, then the database row, each exactly once.
  EXPECT_EQ(calls, (std::vector<std::string>{"csv 5 2026-12-13 09-05-07", "db -1500"}));
  EXPECT_EQ(retention, 93u);
  EXPECT_EQ(storedAt, std::vector<std::int64_t>{rig.clock.ms});

  const SlotLook& look = rig.runState.slot(4);
  EXPECT_EQ(look.voltageLabel, "V  51900mV"); // the battery voltage, not the pack voltage
  EXPECT_EQ(look.currentLabel, "I  -1500mA");
  EXPECT_EQ(look.progress, 57);
  // Yellow marks the slot whose request is out.
  EXPECT_EQ(look.batteryBack, link::colour::kYellow);
  EXPECT_EQ(look.batteryBar, link::colour::kYellow);
  EXPECT_EQ(rig.table.storedColour, state_colour::kAlarm);
  EXPECT_TRUE(rig.table.responseReceived);
  // The outstanding-poll flag drops to 0 once the answer is stored; with nothing out, later frames
  // are not stored (see LateAnswer).
  EXPECT_EQ(rig.link.state.parallelPoll, 0);
}

TEST(StoreModuleRecord, StoredColourFollowsStateThenAlarmThenProtectionOrFailure) {
  struct Case {
    std::uint16_t state;
    std::uint32_t alarm, protection, failure;
    link::Colour colour;
  };
  // States 0, 1, 2 and 4 have their own colours and state 3 falls back to the window colour. Any
  // alarm bit overrides the state, and a protection or failure bit overrides the alarm.
  const Case cases[] = {
      {0, 0, 0, 0, state_colour::kIdle},          {1, 0, 0, 0, state_colour::kCharge},
      {2, 0, 0, 0, state_colour::kDischarge},     {4, 0, 0, 0, state_colour::kFull},
      {3, 0, 0, 0, link::colour::kSystemWindow},  {1, 8, 0, 0, state_colour::kAlarm},
      {2, 1, 0x10000, 0, state_colour::kProtectOrFail}, {4, 1, 0, 0x100, state_colour::kProtectOrFail},
  };
  for (const Case& c : cases) {
    PollRig rig;
    // Slot 0 answers at address 1.
    rig.present({0});
    rig.startPolling(1);
    rig.tickUntilSent();
    RecordSpec spec;
    spec.state = c.state;
    spec.alarm = c.alarm;
    spec.protection = c.protection;
    spec.failure = c.failure;
    rig.receive(test::serialAnswer(1, spec));
    EXPECT_EQ(rig.table.storedColour, c.colour) << c.state << " " << c.alarm << " " << c.protection << " " << c.failure;
  }
}

TEST(PollStep, SlotPolledBeforeIsRecolouredAtTheNextStep) {
  PollRig rig;
  rig.present({0, 1});
  rig.runState.markPolled(7); // anything painted before the start is reset
  rig.startPolling(1);
  // The reset look: white background, lime bar, progress 0, light frame, bare "V " and "I "
  // labels.
  EXPECT_EQ(rig.runState.slot(7), (SlotLook{link::colour::kWhite, link::colour::kLime, 0,
                                            link::colour::kSystem3DLight, "V ", "I "}));

  rig.tick(kFirstPollTick); // slot 0 asked; the first poll recolours nothing
  // The slot being asked is painted yellow.
  EXPECT_EQ(rig.runState.slot(0).batteryBack, link::colour::kYellow);
  EXPECT_EQ(rig.runState.slot(1).batteryBack, link::colour::kWhite);
  RecordSpec discharging;
  discharging.state = 2;
  discharging.soc = 40;
  rig.receive(test::serialAnswer(1, discharging));

  rig.tick(100); // slot 1 asked; slot 0 takes the stored colour with a lime bar
  EXPECT_EQ(rig.runState.slot(0).batteryBack, state_colour::kDischarge);
  EXPECT_EQ(rig.runState.slot(0).capBack, state_colour::kDischarge);
  EXPECT_EQ(rig.runState.slot(0).batteryBar, link::colour::kLime);
  // The bar's progress is the answer's state of charge.
  EXPECT_EQ(rig.runState.slot(0).progress, 40);
  EXPECT_EQ(rig.runState.slot(1).batteryBack, link::colour::kYellow);

  rig.tick(100); // slot 1 never answered: lost at the step after its own
  const SlotLook& lost = rig.runState.slot(1);
  EXPECT_EQ(lost.batteryBack, state_colour::kCommLost);
  EXPECT_EQ(lost.capBack, state_colour::kCommLost);
  EXPECT_EQ(lost.batteryBar, state_colour::kCommLost);
  EXPECT_EQ(lost.progress, 0);
  // A lost slot offers no detail; one with a stored answer does.
  EXPECT_FALSE(rig.runState.canShowDetail(1));
  EXPECT_TRUE(rig.runState.canShowDetail(0));
}

TEST(PollStep, SingleSlotIsRecolouredFromTheAnswerToItsPreviousRequest) {
  PollRig rig;
  rig.present({5});
  rig.startPolling(1);
  RecordSpec full;
  full.state = 4;
  // A single present slot is asked every 100 ticks, at address 6.
  for (int round = 0; round < 3; ++round) {
    rig.tick(100);
    rig.receive(test::serialAnswer(6, full));
  }
  EXPECT_EQ(rig.writeAddresses(), (std::vector<int>{6, 6, 6}));
  rig.tick(100);
  // The fourth step recolours slot 5 from the third answer: the full colour with a lime bar.
  EXPECT_EQ(rig.runState.slot(5).batteryBack, state_colour::kFull);
  EXPECT_EQ(rig.runState.slot(5).batteryBar, link::colour::kLime);
}

TEST(Routing, ModuleAnswering0x83IsShownButNotStoredAndGoesLost) {
  PollRig rig;
  std::vector<TelemetrySource> shown;
  // A 0x83 answer goes to the display and the CSV hook tagged NoModule, but is not filed in the
  // table.
  rig.routing.display = [&](const TelemetryRecord& r, TelemetrySource s) {
    EXPECT_EQ(r.batteryMv, 51900);
    shown.push_back(s);
  };
  std::vector<std::string> csv;
  rig.routing.followUps.appendCsvRow = [&](const TelemetryRecord&, TelemetrySource s) {
    csv.push_back(s == TelemetrySource::NoModule ? "NoModule" : "SingleModule");
  };
  rig.present({0, 1});
  rig.startPolling(1);
  rig.tick(kFirstPollTick);
  rig.receive(test::plainAnswer(1));

  EXPECT_EQ(shown, std::vector<TelemetrySource>{TelemetrySource::NoModule});
  EXPECT_EQ(csv, std::vector<std::string>{"NoModule"});
  EXPECT_TRUE(rig.table.record(0).recordTime.empty());
  // The poll stays outstanding, so at the next step slot 0 is marked lost.
  EXPECT_EQ(rig.link.state.parallelPoll, 1);
  EXPECT_FALSE(rig.table.responseReceived);

  rig.tick(100);
  EXPECT_EQ(rig.runState.slot(0).batteryBack, state_colour::kCommLost);
}

TEST(Routing, FollowUpsRunInOrderAfterTheDisplay) {
  // The plain answer and the serial answer both run the same follow-ups in the same order.
  for (const bool serial : {false, true}) {
    PollRig rig;
    std::vector<std::string> steps;
    rig.routing.display = [&](const TelemetryRecord&, TelemetrySource) { steps.push_back("display"); };
    rig.routing.followUps.appendCsvRow = [&](const TelemetryRecord&, TelemetrySource) { steps.push_back("csv"); };
    rig.routing.followUps.insertDatabaseRow = [&](const TelemetryRecord&, TelemetrySource) { steps.push_back("db"); };
    rig.routing.followUps.addAutoQueryColumn = [&](const TelemetryRecord&) { steps.push_back("grid"); };
    rig.routing.followUps.voltageSample = [&](const TelemetryRecord&) { steps.push_back("voltage"); };
    rig.routing.followUps.currentSample = [&](const TelemetryRecord&) { steps.push_back("current"); };
    rig.scheduler.inputs.moduleNumberText = "3";
    // A one-shot query to address 3 gives the answer something to be matched against.
    rig.scheduler.queryOnce();
    rig.tick();
    rig.receive(serial ? test::serialAnswer(3) : test::plainAnswer(3));
    EXPECT_EQ(steps, (std::vector<std::string>{"display", "csv", "db", "grid", "voltage", "current"})) << serial;
    EXPECT_EQ(rig.link.state.singlePoll, serial ? 0 : 1) << "only the serial path clears the single-poll flag";
  }
}

TEST(Routing, SerialAnswerWithNothingOutstandingChangesNothing) {
  PollRig rig;
  int shown = 0;
  rig.routing.display = [&](const TelemetryRecord&, TelemetrySource) { ++shown; };
  rig.link.state.selectedAddress = 1;
  // The selected address matches, but no poll is out, so the frame is dropped without display or
  // storage.
  rig.receive(test::serialAnswer(1));
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(rig.table.record(0).recordTime.empty());
  EXPECT_FALSE(rig.table.responseReceived);
}

TEST(Routing, ForeignTelemetryFrameLetThroughWhileNothingIsArmedIsStored) {
  PollRig rig;
  rig.present({2});
  rig.startPolling(1);
  rig.tick(kFirstPollTick);
  rig.link.state.pendingCommand = 0; // nothing armed: the receiver lets a foreign frame through
  RecordSpec spec;
  spec.pack = 48000;
  rig.receive(test::plainAnswer(7, spec));
  // The frame is filed under the polled slot 2, although the row shows the address that sent it,
  // 7.
  EXPECT_EQ(rig.table.record(2).values[0], 48000);
  EXPECT_EQ(rig.table.rowTexts().address, "7");

  // A frame shorter than the record (the decoder's input): fields past its end read as zero.
  rig.link.state.parallelPoll = 1;
  // Two data bytes, little-endian: 0x10 + 0x27 × 256 = 16 + 9984 = 10000.
  const link::Bytes data = {0x10, 0x27, 0, 0};
  const link::Bytes shortFrame = link::buildResponse(7, link::cmd::kTelemetryReply, 0, data);
  // Called directly, bypassing the receiver's checks.
  rig.routing.serialTelemetryDispatch(shortFrame);
  const ModuleRecord& stored = rig.table.record(2);
  EXPECT_EQ(stored.values[0], 10000);
  EXPECT_EQ(stored.values[1], shortFrame.back()); // the checksum byte, then zeros
  EXPECT_EQ(stored.values[18], 0);
  EXPECT_EQ(stored.values[33], 0);
}

TEST(LateAnswer, IsStoredOnlyWhenAParallelPollIsOutAndThenUnderItsSlot) {
  // Given up at t + 39; the answer arrives later.
  {
    PollRig rig;
    rig.present({0, 1});
    rig.startPolling(1);
    // The request leaves at 100 and is given up at 139, before the next step at 200, so one
    // timeout is counted.
    rig.tick(kFirstPollTick + 50);
    EXPECT_EQ(rig.scheduler.state().timeouts, 1);
    // Arriving after the give-up with nothing out, the answer is not stored.
    rig.receive(test::serialAnswer(1));
    EXPECT_TRUE(rig.table.record(0).recordTime.empty()) << "nothing was out";
    EXPECT_FALSE(rig.table.responseReceived);
  }
  // Only one module: its late answer arrives after the next request to it went out.
  {
    PollRig rig;
    rig.present({3});
    rig.startPolling(1);
    // Two requests to address 4 have gone out; the late answer to the first is taken as the
    // second's and stored under slot 3.
    rig.tick(kFirstPollTick + 100);
    ASSERT_EQ(rig.port.writes.size(), 2u);
    rig.receive(test::serialAnswer(4));
    EXPECT_EQ(rig.table.record(3).recordTime, "2026-12-13 09-05-07");
    EXPECT_EQ(rig.link.state.parallelPoll, 0);
  }
  // Another module is being asked: the late frame fails the address check and counts against its
  // own slot; the poll of the other slot is still out.
  {
    PollRig rig;
    std::vector<int> bad;
    rig.routing.events.badFrame = [&](int slot) { bad.push_back(slot); };
    // badFrame events are only raised once the routing watches the inbound frames.
    rig.routing.watchFrames(rig.link.inbound);
    rig.present({0, 1});
    rig.startPolling(1);
    rig.tick(kFirstPollTick + 100); // slot 0 given up, slot 1 asked
    rig.receive(test::serialAnswer(1));
    EXPECT_TRUE(rig.table.record(0).recordTime.empty());
    EXPECT_TRUE(rig.table.record(1).recordTime.empty());
    // The bad frame is counted against slot 0, the slot of address 1 that sent it.
    EXPECT_EQ(bad, std::vector<int>{0});
    // Slot 1's poll is still outstanding.
    EXPECT_EQ(rig.link.state.parallelPoll, 1);
  }
}

} // namespace
} // namespace bms::telemetry
