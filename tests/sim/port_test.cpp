// The two ways the tool reaches the bus: the in-process port and a real pseudo-terminal.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "sim/in_process_port.h"
#include "sim/pty_server.h"
#include "sim_helpers.h"
#include "support/temp_dir.h"

namespace bms::sim {
namespace {

// With delayMs 50 and the clock at 500, the answer to a write at 500 falls due at 550: pump(549)
// delivers nothing and pump(550) delivers it.
TEST(InProcessPort, DeliversDueAnswersThroughTheCallbackOnPump) {
  Bus bus(Bus::defaultModules({1}), 1);
  bus.module(1)->faults().delayMs = 50;
  InProcessPort port(bus);
  std::int64_t now = 500;
  // The port stamps each write with this clock, not with the pump time.
  port.clock = [&] { return now; };
  std::vector<link::Bytes> received;
  port.onReceive = [&](std::span<const std::uint8_t> b) { received.emplace_back(b.begin(), b.end()); };

  // A write before open is refused and queues nothing; open reports no error value on success.
  EXPECT_FALSE(port.write(link::bareQuery(1, 0x01)));
  ASSERT_FALSE(port.open("SIM", 9600).has_value());
  EXPECT_TRUE(port.write(link::bareQuery(1, 0x01)));
  port.pump(549);
  EXPECT_TRUE(received.empty());
  port.pump(550);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], link::buildResponse(1, 0x81, 0));
}

// The handler runs inside pump and writes again; that second request is answered on the next pump,
// giving the codes 0x81 and then 0x86.
TEST(InProcessPort, ReceiveHandlerMayWriteTheNextRequest) {
  Bus bus(Bus::defaultModules({1}), 1);
  InProcessPort port(bus);
  std::vector<std::uint8_t> codes;
  port.onReceive = [&](std::span<const std::uint8_t> b) {
    codes.push_back(b[4]);
    if (b[4] == 0x81) port.write(link::bareQuery(1, 0x06));
  };
  port.open("SIM", 9600);
  port.write(link::bareQuery(1, 0x01));
  port.pump(0);
  port.pump(1);
  EXPECT_EQ(codes, (std::vector<std::uint8_t>{0x81, 0x86}));
}

// The answer falls due while the port is closed; reopening and pumping later must not deliver it,
// so the answer is dropped rather than kept.
TEST(InProcessPort, AnswersDueWhileClosedAreDropped) {
  Bus bus(Bus::defaultModules({1}), 1);
  InProcessPort port(bus);
  int events = 0;
  port.onReceive = [&](std::span<const std::uint8_t>) { ++events; };
  port.open("SIM", 9600);
  port.write(link::bareQuery(1, 0x19));
  port.close();
  port.pump(10'000);
  port.open("SIM", 9600);
  port.pump(20'000);
  EXPECT_EQ(events, 0);
}

// A client of the pseudo-terminal, as a serial program would be.
class Client {
public:
  // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling terminal.
  explicit Client(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY)) {}
  ~Client() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  // A short write counts as a failure.
  bool send(const link::Bytes& b) { return ::write(fd_, b.data(), b.size()) == static_cast<ssize_t>(b.size()); }
  // Reads until `n` bytes arrived or `waitMs` passed.
  link::Bytes receive(std::size_t n, int waitMs) {
    link::Bytes got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (got.size() < n) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      // A timeout or an error from poll loops back so the deadline is checked again before
      // reading.
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      std::uint8_t buf[512];
      const ssize_t r = ::read(fd_, buf, sizeof buf);
      if (r > 0) got.insert(got.end(), buf, buf + r);
    }
    return got;
  }

private:
  int fd_;
};

class ServedBus {
public:
  // The members are built in declaration order, bus, server, answers, stop, so all exist before
  // the constructor body starts the thread that uses server and stop; the journal counts every
  // answer the bus makes.
  ServedBus(std::vector<ModuleConfig> modules, bool paced) : bus(std::move(modules), 1), server(bus, 115200, paced) {
    bus.journal = [this](const Bus::SentAnswer&) { ++answers; };
    thread = std::thread([this] { server.run(stop); });
  }
  // Setting stop and then joining ends run before the members it uses are destroyed.
  ~ServedBus() {
    stop = true;
    thread.join();
  }
  // Waits until the bus has made `count` answers in all (it has read their requests), at most `ms`.
  bool waitForAnswers(int count, int ms) const {
    // Checks every 5 ms, so the wait may run up to 5 ms past `ms`.
    for (int waited = 0; answers < count && waited < ms; waited += 5)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return answers >= count;
  }
  Bus bus;
  PtyServer server;
  std::atomic<int> answers{0};
  std::atomic<bool> stop{false};
  std::thread thread;
};

class PtyRoundTrip : public ::testing::TestWithParam<bool> {};

// Each round opens and closes the slave again; the second round proves the server answers after a
// client has come and gone.
TEST_P(PtyRoundTrip, LoginIsAnsweredOnEachNewOpen) {
  ServedBus served(Bus::defaultModules({1, 2}), GetParam());
  for (int round = 0; round < 2; ++round) {
    Client client(served.server.path());
    ASSERT_TRUE(client.ok()) << served.server.path();
    ASSERT_TRUE(client.send(link::bareQuery(2, 0x01)));
    EXPECT_EQ(client.receive(9, 10'000), link::buildResponse(2, 0x81, 0)) << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(Sim, PtyRoundTrip, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "paced" : "unpaced"; });

// With delayMs 400, the login answer is still pending when the first client closes; asking the
// second client for 18 bytes lets any leaked login answer show up next to the 0x82 answer and
// break the equality.
TEST(PtyServer, NewClientDoesNotGetTheAnswerMeantForThePreviousOne) {
  auto modules = Bus::defaultModules({1});
  modules[0].faults.delayMs = 400;
  ServedBus served(modules, false);
  {
    Client first(served.server.path());
    ASSERT_TRUE(first.ok());
    first.send(link::bareQuery(1, 0x01));
    ASSERT_TRUE(served.waitForAnswers(1, 10'000)) << "the server never read the request";
  }
  Client second(served.server.path());
  ASSERT_TRUE(second.ok());
  second.send(link::bareQuery(1, 0x02));
  EXPECT_EQ(second.receive(18, 10'000), link::buildResponse(1, 0x82, 0));
}

TEST(PtyServer, LinkPointsAtTheSlaveAndGoesWithTheServer) {
  test::TempDir dir;
  const std::string link = (dir.path() / "ttySIM").string();
  {
    Bus bus(Bus::defaultModules({1}), 1);
    PtyServer server(bus, 9600, false);
    ASSERT_TRUE(server.linkTo(link));
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), server.path());
    // Calling linkTo again over an existing link must succeed.
    ASSERT_TRUE(server.linkTo(link)); // an older link is replaced
  }
  // symlink_status is used so that a dangling link still counts as existing.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

// At 10 bits per byte, 96 bytes at 9600 baud take 960 / 9600 s, which is 100 ms.
TEST(PtyServer, WireTimeCountsTenBitsPerByte) {
  EXPECT_DOUBLE_EQ(PtyServer::wireMs(96, 9600), 100.0);
  EXPECT_DOUBLE_EQ(PtyServer::wireMs(433, 115200), 4330.0 / 115.2);
}

} // namespace
} // namespace bms::sim
