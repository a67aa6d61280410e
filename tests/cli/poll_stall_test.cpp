// bmsctl poll when the process is held up between two reads (a loaded machine): every answer is
// read in two parts, and after each read the tool is held up longer than a partial frame may wait.
// The second part arrived in time and waits in the port, so no answer may be lost. And when the
// record logs hold polling back while their writer catches up.

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <vector>

#include "cli/poll_runner.h"
#include "link/link_stack.h"
#include "sim/bus.h"
#include "sim/in_process_port.h"
#include "support/fixed_clock.h"
#include "telemetry/poll_pacer.h"

namespace bms::cli {
namespace {

// The simulated bus on a clock the test drives. Each answer is cut in two: the first part is read
// at once, the second has arrived by the next read. After each read the process stalls `stallMs`.
class StallingPort : public CliPort {
public:
  explicit StallingPort(test::FixedClock& clock, std::int64_t stallMs = 150)
      : bus_(modules()), port_(bus_), clock_(clock), stallMs_(stallMs) {
    port_.clock = [this] { return clock_.ms; };
    port_.onReceive = [this](std::span<const std::uint8_t> answer) {
      const std::size_t half = answer.size() / 2;
      parts_.emplace_back(answer.begin(), answer.begin() + static_cast<std::ptrdiff_t>(half));
      parts_.emplace_back(answer.begin() + static_cast<std::ptrdiff_t>(half), answer.end());
    };
    port_.open("SIM", 9600);
  }
  link::SerialPort& port() override { return port_; }
  void setReceiver(std::function<void(std::span<const std::uint8_t>)> receiver) override {
    receiver_ = std::move(receiver);
  }
  void wait(int ms) override {
    for (int waited = 0; parts_.empty() && waited < ms; ++waited) port_.pump(++clock_.ms);
    if (parts_.empty()) return;
    const std::vector<std::uint8_t> part = parts_.front();
    parts_.erase(parts_.begin());
    receiver_(part);
    clock_.ms += stallMs_;
  }

private:
  static std::vector<sim::ModuleConfig> modules() {
    auto list = sim::Bus::defaultModules({1, 2, 3});
    for (sim::ModuleConfig& m : list) m.serialReply = true;
    return list;
  }

  sim::Bus bus_;
  sim::InProcessPort port_;
  test::FixedClock& clock_;
  std::int64_t stallMs_;
  std::vector<std::vector<std::uint8_t>> parts_;
  std::function<void(std::span<const std::uint8_t>)> receiver_;
};

// Held up longer than a partial frame may wait, and longer than any request may wait for its answer.
TEST(PollStall, AnswersReadLateAfterTheToolWasHeldUpAreStored) {
  for (const std::int64_t stallMs :
       {link::Receiver::kStaleAfterMs + 50, telemetry::PollPacer::kRequestLimitMs + 500}) {
    SCOPED_TRACE(stallMs);
    test::FixedClock clock;
    StallingPort port(clock, stallMs);
    link::LinkStack stack(port.port(), clock, {});
    stack.state.portOpen = true;
    int storedCalls = 0;
    PollReport report;
    report.stored = [&](int, const telemetry::TelemetryRecord&, const std::string&) { ++storedCalls; };
    const PollOutcome outcome = runPoll(port, stack, clock, {{1, 2, 3}, 0, 5}, report);
    EXPECT_EQ(outcome.requests, 15);
    EXPECT_EQ(outcome.stored, 15);
    EXPECT_EQ(outcome.lost, 0);
    EXPECT_EQ(storedCalls, 15);
  }
}

// The record logs hold polling back while their writer catches up, here longer each time than any
// request may wait for its answer: no request leaves while held, none is out meanwhile, none is lost.
TEST(PollStall, TheRecordLogsHoldTheNextRequestBackButNeverOneOut) {
  test::FixedClock clock;
  StallingPort port(clock);
  link::LinkStack stack(port.port(), clock, {});
  stack.state.portOpen = true;
  int stored = 0, asked = 0, leftWhileHeld = 0;
  std::optional<int> heldAt; // records stored when the last answer was "hold"
  PollReport report;
  report.stored = [&](int, const telemetry::TelemetryRecord&, const std::string&) { ++stored; };
  report.keepPace = [&] {
    if (heldAt && *heldAt != stored) ++leftWhileHeld;
    clock.ms += telemetry::PollPacer::kRequestLimitMs + 500;
    const bool hold = ++asked % 3 != 0;
    heldAt = hold ? std::optional<int>(stored) : std::nullopt;
    return !hold;
  };
  const PollOutcome outcome = runPoll(port, stack, clock, {{1, 2, 3}, 0, 5}, report);
  EXPECT_EQ(outcome.requests, 15);
  EXPECT_EQ(outcome.stored, 15);
  EXPECT_EQ(outcome.lost, 0);
  EXPECT_EQ(leftWhileHeld, 0);
  EXPECT_GE(asked, 3 * 14) << "asked before every request but the first";
}

} // namespace
} // namespace bms::cli
