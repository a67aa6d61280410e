// The built-in simulated line of bmsctl: a wait hands over an answer once it is due and otherwise
// sleeps out its time without delivering anything.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "cli/cli_port.h"
#include "link/frame.h"

namespace bms::cli {
namespace {

TEST(SimulatedLine, AWaitEndsWithTheAnswerOrSleepsOutItsTime) {
  auto line = CliPort::forName("SIM");
  std::vector<std::vector<std::uint8_t>> received;
  line->setReceiver([&](std::span<const std::uint8_t> bytes) { received.emplace_back(bytes.begin(), bytes.end()); });
  ASSERT_FALSE(line->port().open("SIM", 9600));
  using Clock = std::chrono::steady_clock;

  // Nothing asked: the whole time passes and nothing comes.
  auto start = Clock::now();
  line->wait(30);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30));
  EXPECT_TRUE(received.empty());

  // Asked: the answer ends the wait, long before its end (the bound only proves it does not sleep it out).
  for (const std::uint8_t address : {1, 8}) {
    SCOPED_TRACE(int(address));
    received.clear();
    ASSERT_TRUE(line->port().write(link::bareQuery(address, 0x03)));
    start = Clock::now();
    line->wait(120'000);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(60));
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.front().front(), address);
  }
}

} // namespace
} // namespace bms::cli
