// Automatic addressing against the simulated bus: which modules are found, what the panes show,
// and what happens to answers that come late or damaged.

#include <gtest/gtest.h>

#include "link/link_stack.h"
#include "sim/bus.h"
#include "sim/in_process_port.h"
#include "support/fixed_clock.h"
#include "telemetry/auto_addressing.h"

namespace bms::telemetry {
namespace {

// The in-process port, with every request kept.
class WatchedPort : public link::SerialPort {
public:
  explicit WatchedPort(sim::InProcessPort& inner) : inner_(inner) {}
  std::optional<bms::link::Message> open(const std::string& name, int baud) override { return inner_.open(name, baud); }
  void close() override { inner_.close(); }
  // Keeps a copy of every request before passing it on, so a test can compare the exact bytes sent
  // to each address in order; the return value is whatever the inner port reports.
  bool write(std::span<const std::uint8_t> bytes) override {
    requests.emplace_back(bytes.begin(), bytes.end());
    return inner_.write(bytes);
  }
  std::vector<link::Bytes> requests;

private:
  // Held by reference: Bench declares `inner` before `port`, so the inner port is built first and
  // destroyed last.
  sim::InProcessPort& inner_;
};

// The members are built in declaration order (clock, bus, inner, port, link, addressing), and each
// one uses those before it, so reordering the fields breaks the wiring.
struct Bench {
  explicit Bench(std::vector<sim::ModuleConfig> modules) : bus(std::move(modules), 1), inner(bus), port(inner) {
    inner.clock = [this] { return clock.ms; };
    // Bytes delivered by the simulated line go to the link's inbound parser. Complete frames come
    // back out at the onFrame hook below and are handed to the addressing run.
    inner.onReceive = [this](std::span<const std::uint8_t> b) { link.inbound.onReceive(b); };
    inner.open("SIM", 9600);
    link.state.portOpen = true;
    link.inbound.onFrame = [this](std::span<const std::uint8_t> f, int r) { addressing.onFrame(f, r); };
    // `ticked` records both kinds of call in the order they happen: an address for each ticked
    // box, 0 for a cleared selection.
    addressing.tickBox = [this](int box) { ticked.push_back(box); };
    addressing.clearSelection = [this] { ticked.push_back(0); };
    addressing.onFinished = [this](const bms::link::Message& m) {
      // The finishing message must only arrive once running() is already false.
      EXPECT_FALSE(addressing.running()) << "finished before the message";
      messages.push_back(m.text());
    };
  }
  // Runs the 10 ms tick until the run ends; returns the simulated milliseconds it took.
  std::int64_t run() {
    const std::int64_t start = clock.ms;
    // The 60 s cap stops a run that never ends. Each step advances 10 ms, lets the port deliver
    // whatever is due, then ticks the addressing, so an answer lands before the tick that judges
    // it.
    while (addressing.running() && clock.ms - start < 60'000) {
      clock.ms += 10;
      inner.pump(clock.ms);
      addressing.tick(clock.ms);
    }
    return clock.ms - start;
  }

  test::FixedClock clock;
  sim::Bus bus;
  sim::InProcessPort inner;
  WatchedPort port;
  link::LinkStack link{port, clock, {}};
  AutoAddressing addressing{link.state, link.session};
  std::vector<int> ticked; // 0: all unticked
  std::vector<std::string> messages;
};

std::vector<sim::ModuleConfig> modules(std::initializer_list<int> addresses) {
  return sim::Bus::defaultModules(std::vector<int>(addresses));
}

TEST(AutoAddressing, TicksTheModulesThatAnswerAndReportsTheirCount) {
  auto configs = modules({2, 5, 7, 9, 11});
  configs[2].faults.delayMs = 400; // 7 answers after its time is up
  // configs[3] is address 9: it answers, but with a damaged checksum, so it must not be counted.
  configs[3].faults.badChecksum = true;
  configs[4].faults.delayMs = 250; // 11 answers late but in time
  Bench b(configs);
  ASSERT_TRUE(b.addressing.start([](const bms::link::Message& q) {
    EXPECT_EQ(q.text(), "Automatic addressing needs about 30 s, before prompts to complete, please wait!");
    return true;
  }));
  const std::int64_t took = b.run();

  // Only 2, 5 and 11 are kept: 7 answers too late and 9's answer is damaged.
  EXPECT_EQ(b.addressing.addresses(), (std::vector<int>{2, 5, 11}));
  // The leading 0 is the selection being cleared at the start; one tick per found address follows,
  // in ascending order.
  EXPECT_EQ(b.ticked, (std::vector<int>{0, 2, 5, 11}));
  EXPECT_EQ(b.messages, std::vector<std::string>{" battery quantity is  3PCS ，Please make sure the battery number!"});
  EXPECT_EQ(b.addressing.found(), 3);
  EXPECT_EQ(b.addressing.progress(), 64);

  // Exactly one bare 0x01 query per address from 1 to 64, in order, with no retries for silent
  // addresses.
  ASSERT_EQ(b.port.requests.size(), 64u);
  for (std::size_t i = 0; i < 64; ++i)
    EXPECT_EQ(b.port.requests[i], link::bareQuery(static_cast<std::uint8_t>(i + 1), 0x01)) << i;

  const auto& received = b.addressing.receiveLines();
  // A header line followed by one line per address, so address a sits at index a.
  ASSERT_EQ(received.size(), 65u);
  EXPECT_EQ(received[0], "M_Receive");
  for (int a = 1; a <= 64; ++a) {
    const bool found = a == 2 || a == 5 || a == 11;
    EXPECT_EQ(received[static_cast<std::size_t>(a)], found ? std::to_string(a) : "NO") << a;
  }
  const auto& sent = b.addressing.sendLines();
  // 129 = one header plus two lines per address: the address, then its outcome. Address a is at
  // index 2a−1, so address 64 is at 127.
  ASSERT_EQ(sent.size(), 129u);
  EXPECT_EQ(sent[1], "1");
  EXPECT_EQ(sent[2], "OK");
  EXPECT_EQ(sent[127], "64");
  // 61 addresses wait their full 300 ms; the three that answer take less.
  EXPECT_LT(took, 61 * 300 + 3 * 300);
  // With the numbers filled in: 18300 ms ≤ took < 19200 ms.
  EXPECT_GE(took, 61 * 300);
}

TEST(AutoAddressing, TheQuestionComesFirstAndNoChangesNothing) {
  Bench b(modules({3}));
  // Non-default values are set so the test can see that No leaves them untouched.
  b.link.state.receiveCounter = 57;
  b.link.state.pendingCommand = 0x03;
  EXPECT_FALSE(b.addressing.start([](const bms::link::Message&) { return false; }));
  b.run();
  EXPECT_TRUE(b.port.requests.empty());
  EXPECT_TRUE(b.ticked.empty()) << "the selection is not cleared";
  EXPECT_EQ(b.link.state.pendingCommand, 0x03);
  EXPECT_EQ(b.link.state.receiveCounter, 57);

  // Yes: the login is armed and the selection cleared only after the answer.
  std::size_t clearedWhileAsking = 1;
  // clearedWhileAsking starts at 1, so reading 0 proves the callback ran before anything was
  // cleared.
  ASSERT_TRUE(b.addressing.start([&](const bms::link::Message&) {
    clearedWhileAsking = b.ticked.size();
    return true;
  }));
  EXPECT_EQ(clearedWhileAsking, 0u);
  EXPECT_EQ(b.ticked, std::vector<int>{0});
  // Yes arms the 0x01 login and resets the receive counter.
  EXPECT_EQ(b.link.state.pendingCommand, 0x01);
  EXPECT_EQ(b.link.state.receiveCounter, 0);
}

TEST(AutoAddressing, EveryRunAppendsToThePanesAndCountsItsOwnAnswers) {
  // Address 64 is the last one asked, so it is only found at the end of each run.
  Bench b(modules({64}));
  for (int run = 1; run <= 2; ++run) {
    ASSERT_TRUE(b.addressing.start([](const bms::link::Message&) { return true; }));
    // A second start while a run is active is refused.
    EXPECT_FALSE(b.addressing.start([](const bms::link::Message&) { return true; })) << "one run at a time";
    b.run();
    EXPECT_EQ(b.addressing.found(), 1);
    // Each run appends 64 lines below the single header: 65 after the first run, 129 after the
    // second.
    EXPECT_EQ(b.addressing.receiveLines().size(), 1u + 64u * static_cast<std::size_t>(run));
    EXPECT_EQ(b.addressing.receiveLines().back(), "64");
  }
  EXPECT_EQ(b.messages.size(), 2u);
  EXPECT_TRUE(b.link.state.sessionOpen) << "the login answers are dispatched";
}

} // namespace
} // namespace bms::telemetry
