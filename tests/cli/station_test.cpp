// bmsctl poll as an unattended station: without a count it polls until SIGINT, SIGTERM or SIGHUP, then ends
// cleanly: the exchange in progress finished, every record logged, the rows still waiting for the
// server counted on stderr, exit code 0.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

#include "bmsctl_process.h"
#include "station_support.h"
#include "support/temp_dir.h"

namespace bms::test {
namespace {

using Clock = std::chrono::steady_clock;

long long msSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

int lineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST(Station, StopsCleanlyOnASignal) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    TempDir dir;
    // Port 1 of the loopback address refuses: every row stays in the outbox.
    writeFile(dir.path() / "ParaSeting.ini", "[Database]\r\nHost=127.0.0.1\r\nPort=1\r\n");
    BmsctlProcess poll({"--port", "SIM", "--data-dir", dir.path().string(), "poll", "--modules", "1-8", "--period", "0"});
    ASSERT_TRUE(poll.waitFor([](const std::string& out) { return lineCount(out) >= 50; }, 10'000)) << poll.err();

    ::kill(poll.pid(), signal);
    const auto signalled = Clock::now();
    EXPECT_EQ(poll.finish(30'000), 0) << poll.err();
    // The wait for forwarding (10 s by default) ends as soon as the server refuses again.
    EXPECT_LT(msSince(signalled), 9'000) << "the stop sat out the whole wait for a server that refuses";

    int bad = 0, lost = 0;
    const auto records = printedRecords(poll.out(), bad, lost);
    EXPECT_EQ(bad, 0) << "a torn or foreign line on stdout";
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(csvRecordLines(dir.path()), records.size());
    EXPECT_EQ(databaseValue(dir.path(), "SELECT COUNT(*) FROM MoreModule"), static_cast<long long>(records.size()));
    EXPECT_NE(poll.err().find("bmsctl: " + std::to_string(records.size()) + " rows still wait in the outbox of "),
              std::string::npos)
        << poll.err();
  }
}

// Standard output that fails ends polling as a signal does, with exit code 2 and one line saying so,
// after every record polled is logged: its reader gone (| head, SIGPIPE) or a full disk.
TEST(Station, StandardOutputThatFailsStopsPollingAndEveryRecordIsLogged) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "/dev/full" : "closed pipe");
    TempDir dir;
    BmsctlProcess poll({"--port", "SIM", "--data-dir", dir.path().string(), "poll", "--modules", "1-8", "--period", "0"},
                       full ? "/dev/full" : nullptr);
    if (!full) {
      ASSERT_TRUE(poll.waitFor([](const std::string& out) { return lineCount(out) >= 2; }, 10'000)) << poll.err();
      poll.closeOut();
    }
    EXPECT_EQ(poll.finish(30'000), 2) << poll.err();
    const std::string prefix = "bmsctl: cannot write to standard output (";
    ASSERT_EQ(poll.err().rfind(prefix, 0), 0u) << poll.err();
    EXPECT_EQ(lineCount(poll.err()), 1) << poll.err();
    EXPECT_NE(poll.err().find(full ? "No space left on device" : "Broken pipe"), std::string::npos) << poll.err();
    const std::size_t at = poll.err().find("polling stopped after ");
    ASSERT_NE(at, std::string::npos) << poll.err();
    const long long polled = std::stoll(poll.err().substr(at + std::strlen("polling stopped after ")));
    EXPECT_GE(polled, 1);
    EXPECT_EQ(static_cast<long long>(csvRecordLines(dir.path())), polled);
    EXPECT_EQ(databaseValue(dir.path(), "SELECT COUNT(*) FROM MoreModule"), polled);
  }
}

// A signal in the middle of an answer: the answer is stored before polling stops. At 4800 baud an
// answer with the serial number takes about 260 ms on the line.
TEST(Station, FinishesTheExchangeInProgress) {
  TempDir dir;
  const std::string link = (dir.path() / "bus").string();
  const auto journal = dir.path() / "journal.jsonl";
  const auto data = dir.path() / "data";
  BmsctlProcess sim({"sim", "--modules", "1-8", "--link", link, "--serial-reply", "--baud", "4800", "--journal",
                     journal.string()});
  ASSERT_NE(sim.firstLine().find("\"port\""), std::string::npos) << sim.err();
  BmsctlProcess poll({"--port", link, "--baud", "4800", "--data-dir", data.string(), "poll", "--modules", "1-8",
                      "--period", "0"});
  ASSERT_TRUE(poll.waitFor([](const std::string& out) { return lineCount(out) >= 1; }, 10'000)) << poll.err();
  // The next request left after the first record: the signal goes once its answer is on the line.
  const auto asked = Clock::now();
  while (lineCount(readFile(journal)) < 2 && msSince(asked) < 10'000)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_GE(lineCount(readFile(journal)), 2) << "the second answer never left: " << poll.err();
  ::kill(poll.pid(), SIGTERM);
  EXPECT_EQ(poll.finish(10'000), 0) << poll.err();
  EXPECT_EQ(sim.stop(), 0) << sim.err();

  int bad = 0, lost = 0;
  const auto records = printedRecords(poll.out(), bad, lost);
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(lost, 0) << "the answer under way was given up";
  EXPECT_GE(records.size(), 2u) << "no exchange was under way at the signal";
  EXPECT_EQ(lineCount(readFile(journal)), static_cast<int>(records.size())) << "every answer sent is stored";
  EXPECT_EQ(csvRecordLines(data), records.size());
  EXPECT_EQ(databaseValue(data, "SELECT COUNT(*) FROM MoreModule"), static_cast<long long>(records.size()));
}

} // namespace
} // namespace bms::test
