// A long answer on a slow line: the response time-out covers only the wait for the first byte, so
// a 0x92 answer that takes longer than the time-out on the wire is still stored when its bytes
// trickle in as a real line delivers them.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "link/link_stack.h"
#include "link/system_clock.h"
#include "sim/bus.h"
#include "sim/pty_server.h"
#include "telemetry/module_table.h"
#include "telemetry/poll_scheduler.h"
#include "telemetry/telemetry_routing.h"

namespace bms::telemetry {
namespace {

// The client side of the pseudo-terminal as a serial port: raw, non-blocking.
class PtyPort : public link::SerialPort {
public:
  ~PtyPort() override { close(); }
  std::optional<bms::link::Message> open(const std::string& name, int) override {
    fd_ = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) return link::Message::value("cannot open " + name);
    termios tio{};
    if (::tcgetattr(fd_, &tio) == 0) {
      ::cfmakeraw(&tio);
      ::tcsetattr(fd_, TCSANOW, &tio);
    }
    return std::nullopt;
  }
  void close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  bool write(std::span<const std::uint8_t> bytes) override {
    return fd_ >= 0 && ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  // Waits up to `ms` for bytes and hands each read to `deliver` as one receive event.
  void pump(int ms, const std::function<void(std::span<const std::uint8_t>)>& deliver) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return;
    std::uint8_t buf[512];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) deliver(std::span<const std::uint8_t>(buf, static_cast<std::size_t>(n)));
  }

private:
  int fd_ = -1;
};

struct Outcome {
  bool stored = false;
  int timeouts = 0;
  int receiveEvents = 0;
  std::int64_t roundTripMs = 0;
};

// One parallel poll of module 1 answering with 0x92 at 2400 baud, ticking every 10 ms of real time.
Outcome pollOnce(sim::Pacing pacing) {
  auto modules = sim::Bus::defaultModules({1});
  modules[0].serialReply = true;
  sim::Bus bus(modules, 1);
  sim::PtyServer server(bus, 2400, pacing);
  std::atomic<bool> stop{false};
  std::thread serving([&] { server.run(stop); });

  link::SystemClock clock;
  PtyPort port;
  link::LinkStack link(port, clock, {});
  ModuleTable table;
  RunStateModel runState;
  PollScheduler scheduler(link.state, link.session, table, runState, clock);
  TelemetryRouting routing(link.state, table, runState, clock);
  routing.registerOn(link.dispatcher);
  Outcome outcome;
  std::int64_t sentAt = 0;
  scheduler.events.requestSent = [&](int, std::int64_t ms) { sentAt = ms; };
  routing.events.answerStored = [&](int, std::int64_t ms) {
    outcome.stored = true;
    outcome.roundTripMs = ms - sentAt;
  };

  EXPECT_FALSE(port.open(server.path(), 2400).has_value());
  link.state.portOpen = link.state.sessionOpen = true;
  table.presence[0] = 1;
  scheduler.setParallelPolling(true, [](const bms::link::Message&) { return true; });

  const auto deliver = [&](std::span<const std::uint8_t> bytes) {
    ++outcome.receiveEvents;
    link.inbound.onReceive(bytes);
  };
  // Until the answer is stored or given up; the wide bound only proves that nothing hangs.
  auto next = std::chrono::steady_clock::now();
  const auto deadline = next + std::chrono::seconds(30);
  for (int tick = 0; !outcome.stored && scheduler.state().timeouts == 0 && next < deadline; ++tick) {
    next += std::chrono::milliseconds(10); // the request leaves at tick 100
    // What has arrived is read before the tick judges, also when the test was held up past it.
    do {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - std::chrono::steady_clock::now());
      port.pump(static_cast<int>(std::max<std::int64_t>(left.count(), 0)), deliver);
    } while (std::chrono::steady_clock::now() < next);
    link.inbound.receiver().expire(clock.monotonicMs());
    scheduler.tick();
    if (tick == 140) scheduler.inputs.allQuery = false; // one request only
  }
  outcome.timeouts = scheduler.state().timeouts;
  stop = true;
  serving.join();
  return outcome;
}

TEST(PacedLine, SerialAnswerLongerThanTheTimeoutOnTheWireIsStillStored) {
  const std::size_t answerBytes = 4 + 121;
  ASSERT_GT(sim::PtyServer::wireMs(answerBytes, 2400), 400.0);

  const Outcome streamed = pollOnce(sim::Pacing::Streamed);
  EXPECT_TRUE(streamed.stored);
  EXPECT_EQ(streamed.timeouts, 0);
  EXPECT_GT(streamed.receiveEvents, 1) << "the bytes came in pieces";
  EXPECT_GT(streamed.roundTripMs, 400) << "longer than the 40-tick time-out";
}

TEST(PacedLine, AnswerWhoseFirstByteComesAfterTheTimeoutIsGivenUp) {
  // Held back until all of it has been on the wire: nothing arrives within the 40 ticks.
  const Outcome whole = pollOnce(sim::Pacing::WholeDelivery);
  EXPECT_FALSE(whole.stored);
  EXPECT_EQ(whole.timeouts, 1);
}

} // namespace
} // namespace bms::telemetry
