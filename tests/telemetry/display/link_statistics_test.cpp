/*
 * Tests LinkStatistics, which keeps per-slot counts of requests, answers, timeouts, bad frames and
 * answers without a serial number. It also keeps the round trip from a slot's pending request to
 * the first answer after it. It formats these into a tooltip and calls onSlotChanged for each
 * valid slot it touches.
 */
#include "telemetry/link_statistics.h"

#include <gtest/gtest.h>

#include <vector>

namespace bms::telemetry {
namespace {

TEST(LinkStatistics, CountsAndRoundTripMakeTheTooltip) {
  LinkStatistics s;
  // An untouched slot shows zero counts and "last -".
  EXPECT_EQ(s.tooltip(5).text(), "requests 0, answers 0, timeouts 0, bad frames 0, last -");
  s.requestSent(5, 1000);
  s.answerStored(5, 1035);
  s.requestSent(5, 2000);
  s.badFrame(5);
  s.timedOut(5);
  s.requestSent(5, 3000);
  // The round trip is 3042 − 3000 = 42, which replaces the earlier 35.
  s.answerStored(5, 3042);
  EXPECT_EQ(s.slot(5).requests, 3u);
  EXPECT_EQ(s.slot(5).answers, 2u);
  EXPECT_EQ(s.slot(5).timeouts, 1u);
  EXPECT_EQ(s.slot(5).badFrames, 1u);
  EXPECT_EQ(s.slot(5).lastRoundTripMs, 42);
  EXPECT_EQ(s.tooltip(5).text(), "requests 3, answers 2, timeouts 1, bad frames 1, last 42 ms");
  EXPECT_EQ(s.slot(4), SlotStatistics{}) << "other slots untouched";
  // The tooltip only gains the clause about answers without a serial number once plainAnswer has
  // been counted.
  s.plainAnswer(5);
  s.plainAnswer(5);
  EXPECT_EQ(s.tooltip(5).text(), "requests 3, answers 2, timeouts 1, bad frames 1, last 42 ms; answers without serial "
                          "number (0x83) 2: parallel polling stores only answers with it (0x92)");
}

TEST(LinkStatistics, RoundTripRunsFromTheRequestEvenPastATimeout) {
  struct Case {
    const char* what;
    bool request, timeout, secondAnswer;
    std::uint32_t answers;
    std::optional<std::int64_t> roundTrip;
  };
  // The round trip is 10'035 − 10'000 = 35 even after a timeout. A second answer still counts, but
  // it finds no pending request, so the first round trip stays.
  const Case cases[] = {
      {"answer in time", true, false, false, 1, 35},
      {"answer after the request was given up", true, true, false, 1, 35},
      {"answer without a request", false, false, false, 1, std::nullopt},
      {"a second answer to one request keeps the first round trip", true, false, true, 2, 35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LinkStatistics s;
    if (c.request) s.requestSent(63, 10'000);
    if (c.timeout) s.timedOut(63);
    s.answerStored(63, 10'035);
    if (c.secondAnswer) s.answerStored(63, 10'900);
    EXPECT_EQ(s.slot(63).answers, c.answers);
    EXPECT_EQ(s.slot(63).lastRoundTripMs, c.roundTrip);
  }
}

TEST(LinkStatistics, SlotsOutsideTheBusAreIgnored) {
  LinkStatistics s;
  std::vector<int> changed;
  s.onSlotChanged = [&](int slot) { changed.push_back(slot); };
  // Only slots 0 to 63 are kept. Out-of-range slots change nothing and never call onSlotChanged.
  for (int slot : {-1, 64, 1000}) {
    s.requestSent(slot, 1);
    s.answerStored(slot, 2);
    s.timedOut(slot);
    s.badFrame(slot);
    EXPECT_EQ(s.slot(slot), SlotStatistics{});
    EXPECT_EQ(s.tooltip(slot).text(), "requests 0, answers 0, timeouts 0, bad frames 0, last -");
  }
  EXPECT_TRUE(changed.empty());
  s.timedOut(0);
  EXPECT_EQ(changed, std::vector<int>{0});
}

TEST(LinkStatistics, ResetStartsEverySlotAgain) {
  LinkStatistics s;
  s.requestSent(7, 100);
  s.answerStored(7, 130);
  s.requestSent(8, 100);
  int changes = 0;
  s.onSlotChanged = [&](int) { ++changes; };
  s.reset();
  // reset calls onSlotChanged once for every slot and also drops slot 8's pending request, so the
  // later answer has no round trip.
  EXPECT_EQ(changes, LinkStatistics::kSlots);
  EXPECT_EQ(s.slot(7), SlotStatistics{});
  s.answerStored(8, 500);
  EXPECT_EQ(s.slot(8).lastRoundTripMs, std::nullopt) << "a request from before the reset is forgotten";
}

} // namespace
} // namespace bms::telemetry
