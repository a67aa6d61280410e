// bmsctl poll --reconnect: the simulated bus on a pseudo-terminal is killed during polling and
// started again under the same link, once on the same device name if the system gives it and once
// on another; polling carries on by itself, the requests made meanwhile are counted as lost.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bmsctl_process.h"
#include "support/device_hold.h"
#include "support/temp_dir.h"

namespace bms::test {
namespace {

struct Polled {
  int stored = 0, lost = 0;
};

Polled tally(const std::string& out) {
  Polled p;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
    if (o["lost"].toBool()) ++p.lost;
    else if (o.contains("SerialNO")) ++p.stored;
  }
  return p;
}

std::unique_ptr<BmsctlProcess> startSim(const std::string& link) {
  auto sim = std::make_unique<BmsctlProcess>(
      std::vector<std::string>{"sim", "--modules", "1-4", "--link", link, "--serial-reply", "--no-pace"});
  EXPECT_NE(sim->firstLine().find("\"port\""), std::string::npos) << sim->err();
  return sim;
}

TEST(Reconnect, PollCarriesOnWhenTheBusComesBackUnderTheSameLink) {
  for (const bool otherDevice : {false, true}) {
    TempDir dir;
    const std::string link = (dir.path() / "bus").string();
    auto sim = startSim(link);
    const std::filesystem::path before = std::filesystem::canonical(link);
    const int rounds = 60;
    BmsctlProcess poll({"--port", link, "--reconnect", "20", "poll", "--modules", "1-4", "--period", "0", "--count",
                        std::to_string(rounds)});
    ASSERT_TRUE(poll.waitFor([](const std::string& out) { return tally(out).stored >= 20; }, 10'000)) << poll.err();

    EXPECT_EQ(sim->stop(SIGKILL), 128 + SIGKILL);
    ASSERT_TRUE(poll.waitFor([](const std::string& out) { return tally(out).lost >= 2; }, 10'000))
        << "requests during the outage time out and are counted\n" << poll.err();
    const int storedBeforeRestart = tally(poll.out()).stored;
    // The freed device is held, so that the bus comes back under another name.
    std::optional<DeviceHold> hold;
    if (otherDevice) hold.emplace(before);
    sim = startSim(link);
    if (otherDevice) {
      ASSERT_NE(std::filesystem::canonical(link), before);
    }

    const int code = poll.finish(60'000);
    const Polled end = tally(poll.out());
    EXPECT_EQ(code, 1) << "requests were lost during the outage\n" << poll.err();
    EXPECT_GT(end.stored, storedBeforeRestart) << "records after the outage are stored";
    EXPECT_EQ(end.stored + end.lost, rounds * 4) << "one outcome per request";
    EXPECT_NE(poll.err().find("bmsctl: lost the port " + link + ": "), std::string::npos) << poll.err();
    EXPECT_NE(poll.err().find("reconnecting for up to 20 s"), std::string::npos) << poll.err();
    EXPECT_NE(poll.err().find("bmsctl: port " + link + " back after "), std::string::npos) << poll.err();
  }
}

TEST(Reconnect, GivesUpWithExitCode2WhenTheBusStaysAway) {
  TempDir dir;
  const std::string link = (dir.path() / "bus").string();
  auto sim = startSim(link);
  BmsctlProcess poll({"--port", link, "--reconnect", "2", "poll", "--modules", "1-4", "--period", "0", "--count", "100000"});
  ASSERT_TRUE(poll.waitFor([](const std::string& out) { return tally(out).stored >= 8; }, 10'000)) << poll.err();
  sim->stop(SIGKILL);
  EXPECT_EQ(poll.finish(20'000), 2);
  EXPECT_NE(poll.err().find("(not back within 2 s)"), std::string::npos) << poll.err();
}

// The simulator behind --link is killed and leaves its link behind; another program's simulator
// gets the same /dev/pts/N. Polling never talks to it (its journal stays empty), says once why, and
// goes on when the link is made again.
TEST(Reconnect, ALinkLeftBehindIsNotFollowedToAnotherProgramsLine) {
  TempDir dir;
  const std::string link = (dir.path() / "bus").string();
  auto sim = startSim(link);
  const std::string device = std::filesystem::canonical(link).string();
  BmsctlProcess poll({"--port", link, "--reconnect", "30", "poll", "--modules", "1-4", "--period", "0", "--count", "200"});
  ASSERT_TRUE(poll.waitFor([](const std::string& out) { return tally(out).stored >= 8; }, 10'000)) << poll.err();
  EXPECT_EQ(sim->stop(SIGKILL), 128 + SIGKILL);
  ASSERT_TRUE(std::filesystem::is_symlink(link)) << "a killed simulator leaves its link";

  // Strangers until one has the old device; they serve modules 1-4 as well, each with a journal.
  std::vector<std::unique_ptr<BmsctlProcess>> strangers;
  std::filesystem::path journal;
  for (int i = 0; i < 16; ++i) {
    const auto file = dir.path() / ("stranger" + std::to_string(i) + ".jsonl");
    strangers.push_back(std::make_unique<BmsctlProcess>(
        std::vector<std::string>{"sim", "--modules", "1-4", "--no-pace", "--journal", file.string()}));
    if (strangers.back()->firstLine(5000).find("\"port\":\"" + device + "\"") != std::string::npos) {
      journal = file;
      break;
    }
  }
  if (journal.empty()) GTEST_SKIP() << "the system did not hand out " << device << " again";
  const std::string refusal = link + " still leads to " + device + ", which is another program's line now";
  ASSERT_TRUE(poll.waitFor([&](const std::string&) { return poll.err().find(refusal) != std::string::npos; }, 5'000))
      << poll.err();
  poll.waitFor([](const std::string&) { return false; }, 1'500); // more tries meanwhile
  EXPECT_EQ(std::filesystem::file_size(journal), 0u) << "the stranger's line was written to";
  EXPECT_EQ(poll.err().find(" back after "), std::string::npos) << poll.err();

  sim = startSim(link); // the link made again
  EXPECT_EQ(poll.finish(60'000), 1) << poll.err();
  EXPECT_NE(poll.err().find("bmsctl: port " + link + " back after "), std::string::npos) << poll.err();
  const auto said = [&](const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = poll.err().find(text); at != std::string::npos; at = poll.err().find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(said(refusal), 1u) << "said once";
  EXPECT_EQ(std::filesystem::file_size(journal), 0u);
}

} // namespace
} // namespace bms::test
