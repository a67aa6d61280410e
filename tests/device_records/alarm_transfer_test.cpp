// Record transfers through the receiver: frames fill the grid, the buttons lock and unlock, the
// layout follows the frame length, a stalled transfer is given up, impossible counts stay harmless.

#include <gtest/gtest.h>

#include "records_fixture.h"

namespace bms::device_records::test {
namespace {

using link::cmd::kAlarmsReply;
using link::cmd::kRecentAlarmsReply;

class AlarmTransfer : public RecordsTest {
protected:
  // Here the history's save directory is the temporary directory itself.
  AlarmHistory history{stack, clock, dir.path(), prompts()};
  // The source of the records that slice copies from; this fixture's tests take at most twelve of
  // them.
  sim::AlarmHistory flash{7, 1, 12};

  // The caller must keep from + count within the records; nothing checks this.
  std::vector<sim::AlarmRecord> slice(std::size_t from, std::size_t count) const {
    return {flash.records().begin() + static_cast<std::ptrdiff_t>(from),
            flash.records().begin() + static_cast<std::ptrdiff_t>(from + count)};
  }
  bool allEnabled() const {
    for (Button b : {Button::GetAll, Button::GetRecent, Button::ClearView, Button::Save, Button::Erase})
      if (!history.enabled(b)) return false;
    return true;
  }
  bool noneEnabled() const {
    for (Button b : {Button::GetAll, Button::GetRecent, Button::ClearView, Button::Save, Button::Erase})
      if (history.enabled(b)) return false;
    return true;
  }
};

std::string timeOf(const sim::DeviceTime& t) {
  return std::to_string(t.year) + "-" + std::to_string(t.month) + "-" + std::to_string(t.day) + " " +
         std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" + std::to_string(t.second) + " ";
}

// delivered is the running total after each frame and count the number of records in it, so each
// frame's slice starts at delivered - count. The first frame sizes the grid to total + 1 rows.
// Rows past delivered stay empty, and the buttons stay locked until all 12 have arrived.
TEST_F(AlarmTransfer, TwelveRecordsInThreeFrames) {
  const struct {
    int delivered, count;
  } frames[] = {{5, 5}, {10, 5}, {12, 2}};
  int changes = 0;
  history.onStateChange = [&] { ++changes; };
  for (const auto& f : frames) {
    receive(recordFrame(kAlarmsReply, 12, f.delivered, f.count,
                        slice(static_cast<std::size_t>(f.delivered - f.count), static_cast<std::size_t>(f.count)), true));
    EXPECT_EQ(history.grid().rows(), 13);
    EXPECT_EQ(history.delivered(), f.delivered);
    EXPECT_EQ(history.total(), 12);
    if (f.delivered < 12) {
      EXPECT_TRUE(noneEnabled());
      EXPECT_TRUE(history.transferRunning());
      EXPECT_TRUE(history.grid().cell(0, f.delivered + 1).empty());
    }
  }
  // onStateChange fires once per frame.
  EXPECT_EQ(changes, 3);
  EXPECT_TRUE(allEnabled());
  EXPECT_FALSE(history.transferRunning());
  EXPECT_TRUE(history.complete());
  EXPECT_EQ(statusMessage(), "Get Alarm Records Success!");
  EXPECT_EQ(stack.status.colour(), link::colour::kSuccess);
  for (int k = 1; k <= 12; ++k) {
    const sim::AlarmRecord& r = flash.records()[static_cast<std::size_t>(k - 1)];
    EXPECT_EQ(history.grid().cell(0, k), std::to_string(k));
    EXPECT_EQ(history.grid().cell(1, k), timeOf(r.start));
    EXPECT_EQ(history.grid().cell(2, k), timeOf(r.end));
    EXPECT_EQ(history.grid().cell(8, k), std::to_string(r.ambient));
    EXPECT_EQ(history.grid().cell(28, k), std::to_string(r.cellMv[15]));
  }
  EXPECT_EQ(history.grid().cell(7, 1), "PowerON "); // the simulated history starts with a power-on mark
  EXPECT_EQ(history.grid().cell(0, 0), "Num");
  EXPECT_EQ(history.grid().cell(2, 0), "End TIme");
}

TEST_F(AlarmTransfer, ZeroRecordsLeaveTheHeaderRowAndSucceed) {
  history.grid().resize(kColumns, 4); // rows of an earlier transfer
  // A total of zero cuts the rows left from the earlier transfer back to the header and counts as
  // success.
  receive(recordFrame(kRecentAlarmsReply, 0, 0, 0, {}, true));
  EXPECT_EQ(history.grid().rows(), 1);
  EXPECT_EQ(history.grid().cell(1, 0), "Start Time");
  EXPECT_TRUE(allEnabled());
  EXPECT_EQ(statusMessage(), "Get Alarm Records Success!");
}

TEST_F(AlarmTransfer, LayoutFollowsTheFrameLength) {
  sim::AlarmRecord r = flash.records()[3];
  r.protection = 1U << 7;
  r.fault = 1U << 1;
  r.cellMv[0] = 3456;
  const auto frame = [&](int k, bool longLayout) {
    return recordFrame(kAlarmsReply, 3, k, 1, {r}, longLayout);
  };
  const link::Bytes shortFrame = frame(1, false);
  // 413 and 433 differ by 20, which is five slots with four extra bytes each. The layout is picked
  // from this length: 0 for short, 1 for long.
  ASSERT_EQ(link::lengthField(shortFrame), 413);
  receive(shortFrame);
  EXPECT_EQ(stack.state.alarmLayout, 0);
  EXPECT_EQ(history.grid().cell(7, 1), "PROTECT_DIS_OCFAULT_T_SENSOR");
  EXPECT_EQ(history.grid().cell(13, 1), "3456");
  receive(frame(2, false)); // the short layout stays
  EXPECT_EQ(history.grid().cell(7, 2), "PROTECT_DIS_OCFAULT_T_SENSOR");
  const link::Bytes longFrame = frame(3, true);
  ASSERT_EQ(link::lengthField(longFrame), 433);
  receive(longFrame);
  EXPECT_EQ(stack.state.alarmLayout, 1);
  EXPECT_EQ(history.grid().cell(7, 3), "PROTECT_DIS_OC FAULT_T_SENSOR");
  // Vol.1 sits at a different offset in each layout and reads 3456 in both.
  EXPECT_EQ(history.grid().cell(13, 3), "3456");
}

TEST_F(AlarmTransfer, AStalledTransferIsGivenUpAfterFiveSeconds) {
  receive(recordFrame(kAlarmsReply, 12, 5, 5, slice(0, 5), true));
  // The second frame arrives 3 s after the first and restarts the stall timer. The timeout below
  // is therefore counted from that frame, not from the start.
  clock.ms += 3000;
  receive(recordFrame(kAlarmsReply, 12, 10, 5, slice(5, 5), true));
  clock.ms += AlarmHistory::kStallMs - 1;
  history.tick();
  EXPECT_TRUE(noneEnabled());
  EXPECT_TRUE(history.transferRunning());
  clock.ms += 1;
  history.tick();
  EXPECT_TRUE(allEnabled());
  EXPECT_FALSE(history.transferRunning());
  EXPECT_FALSE(history.complete());
  // The message gives the delivered and total counts. The rows already filled stay.
  EXPECT_EQ(statusMessage(), "10 of 12 alarm records arrived; the transfer stopped.");
  EXPECT_EQ(stack.status.colour(), link::colour::kFailure);
  EXPECT_EQ(history.grid().cell(0, 10), "10"); // what arrived stays
  // A late frame still completes the transfer.
  receive(recordFrame(kAlarmsReply, 12, 12, 2, slice(10, 2), true));
  EXPECT_TRUE(history.complete());
  EXPECT_EQ(history.grid().cell(0, 12), "12");
}

TEST_F(AlarmTransfer, ACompleteTransferIsNeverGivenUp) {
  receive(recordFrame(kAlarmsReply, 2, 2, 2, slice(0, 2), true));
  // Once the transfer is complete, tick leaves the success status alone, even a minute later.
  clock.ms += 60'000;
  history.tick();
  EXPECT_EQ(statusMessage(), "Get Alarm Records Success!");
}

TEST_F(AlarmTransfer, ImpossibleCountsAreCutToWhatTheFrameHolds) {
  struct Case {
    int total, delivered, count;
    std::vector<int> rowsFilled; // record numbers written
    int rows;
    bool done;
  };
  // At most five slots are read, the smaller of the claimed count and the slots the frame holds.
  // They are numbered back from delivered, and numbers outside 1 to total are dropped. Nine
  // claimed with delivered 9 gives 5 to 9. Total 2 with delivered 5 keeps only 1 and 2. Delivered
  // 1 with count 2 gives 0 and 1, and 0 is dropped.
  const Case cases[] = {
      {12, 9, 9, {5, 6, 7, 8, 9}, 13, false}, // nine claimed: the five slots, ending at 9
      {2, 5, 5, {1, 2}, 3, true},             // more delivered than the total: numbers 3..5 dropped
      {3, 1, 2, {1}, 4, false},               // delivered below the count: number 0 dropped
      {65535, 65535, 65535, {65531, 65532, 65533, 65534, 65535}, 65536, true},
  };
  for (const Case& c : cases) {
    // Clearing between cases keeps each case's rows from mixing with the last one's.
    history.clearView();
    receive(recordFrame(kAlarmsReply, c.total, c.delivered, c.count, slice(0, 5), true));
    EXPECT_EQ(history.grid().rows(), c.rows);
    int filled = 0;
    for (int row = 1; row < history.grid().rows(); ++row)
      if (!history.grid().cell(0, row).empty()) ++filled;
    EXPECT_EQ(filled, static_cast<int>(c.rowsFilled.size())) << c.total << "/" << c.delivered << "/" << c.count;
    for (int k : c.rowsFilled) EXPECT_EQ(history.grid().cell(0, k), std::to_string(k));
    EXPECT_EQ(history.complete(), c.done);
  }
}

TEST_F(AlarmTransfer, AFrameCutShortIsReadOnlyWithinItself) {
  // Straight to the decoder, as no receiver would pass it: two slots of bytes, five claimed.
  link::Bytes frame = recordFrame(kAlarmsReply, 5, 5, 5, slice(0, 5), true);
  // Two whole long slots plus one byte remain. Numbered back from delivered 5, those two slots
  // become records 4 and 5.
  frame.resize(8 + 8 + 2 * 84 + 1);
  history.onRecordFrame(frame);
  EXPECT_EQ(history.grid().cell(0, 4), "4");
  EXPECT_EQ(history.grid().cell(0, 5), "5");
  EXPECT_TRUE(history.grid().cell(0, 3).empty());
  // Three bytes carry no counts. Only the header row is left, as for a total of zero.
  history.onRecordFrame(link::Bytes{1, 0, 5});
  EXPECT_EQ(history.grid().rows(), 1);
}

} // namespace
} // namespace bms::device_records::test
