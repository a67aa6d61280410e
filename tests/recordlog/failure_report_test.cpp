// Failure and recovery messages of the record logs: at most one failure a minute, none lost for good.

#include <gtest/gtest.h>

#include "link/colour.h"
#include "link/info_log.h"
#include "support/fixed_clock.h"
#include "recordlog/failure_report.h"

namespace bms::recordlog {
namespace {

TEST(FailureReport, AFailureAMinuteAndARecoveryOnlyForAFailureShown) {
  test::FixedClock clock;
  link::StatusLine status;
  link::LogFiles files{{}, clock};
  link::InfoLog info{clock, files, status};
  FailureReport report(clock, status, &info);

  enum class Step { Fail, Recover, RecoverWithLoss, Poll };
  struct Case {
    std::int64_t atMs;
    Step step;
    const char* shown; // the status text afterwards when something was shown, else nullptr
  };
  const Case cases[] = {
      {1'000, Step::Fail, "fail 1"},
      {2'000, Step::Recover, "ok 2"},
      {3'000, Step::Fail, nullptr},      // within the minute of the first: held
      {30'000, Step::Poll, nullptr},
      {61'000, Step::Poll, "fail 3"},    // the minute is over and it still fails
      {62'000, Step::Recover, "ok 62"},
      {63'000, Step::Fail, nullptr},
      {64'000, Step::Recover, nullptr},  // its failure was never shown
      {65'000, Step::Fail, nullptr},
      {66'000, Step::RecoverWithLoss, "ok 66"}, // items were lost: always said
      {121'000, Step::Fail, "fail 121"},
  };
  std::size_t lines = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.atMs);
    clock.ms = c.atMs;
    status = link::StatusLine();
    const std::string at = std::to_string(c.atMs / 1000);
    switch (c.step) {
    case Step::Fail: report.failing(link::Message::value("fail " + at), "note fail " + at); break;
    case Step::Recover: report.recovered(link::Message::value("ok " + at), "note ok " + at, false); break;
    case Step::RecoverWithLoss: report.recovered(link::Message::value("ok " + at), "note ok " + at, true); break;
    case Step::Poll: report.poll(); break;
    }
    if (!c.shown) {
      EXPECT_FALSE(status.visible()) << status.text();
      EXPECT_EQ(info.pane().lines().size(), lines);
      continue;
    }
    EXPECT_EQ(status.text(), std::string("    ") + c.shown);
    const bool failure = std::string(c.shown).rfind("fail", 0) == 0;
    EXPECT_EQ(status.colour(), failure ? link::colour::kFailure : link::colour::kSuccess);
    ASSERT_EQ(info.pane().lines().size(), ++lines);
    EXPECT_EQ(info.pane().lines().back().text.find(std::string("note ") + c.shown) != std::string::npos, true)
        << info.pane().lines().back().text;
  }
}

} // namespace
} // namespace bms::recordlog
