// bmsctl --capture and replay:FILE: a poll of the simulated bus recorded and played back gives the
// same records; decode --capture lists the frames; a full disk stops the capture, not the poll.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <fstream>
#include <sstream>

#include "json_lines.h"
#include "run_bmsctl.h"
#include "support/temp_dir.h"

namespace bms::test {
namespace {

// The poll output without the record times, which are the times of the run.
std::vector<QJsonObject> records(const std::string& out) {
  // Drops RecordTime from every line, so two runs made at different times can be compared.
  auto lines = jsonLines(out);
  for (QJsonObject& o : lines) o.remove("RecordTime");
  return lines;
}

TEST(BmsctlCapture, PollRecordedAndReplayedAtSpeedZeroGivesTheSameRecords) {
  TempDir dir;
  const std::string file = (dir.path() / "site.capture").string();
  // Modules 1 to 8 and 12, polled twice, make 18 requests; module 12 answers none of them, hence
  // exit code 1.
  const std::vector<std::string> poll = {"poll", "--modules", "1-8,12", "--period", "0", "--count", "2"};
  auto words = poll;
  words.insert(words.end(), {"--port", "SIM", "--capture", file});
  const Outcome onSite = bmsctl(words);
  ASSERT_EQ(onSite.code, 1) << "module 12 is not on the bus: " << onSite.err;

  words = poll;
  words.insert(words.end(), {"--port", "replay:" + file, "--speed", "0"});
  // The same poll against the recording must print the same 18 records, RecordTime aside.
  const Outcome replayed = bmsctl(words);
  EXPECT_EQ(replayed.code, 1) << replayed.err;
  const auto expected = records(onSite.out);
  EXPECT_EQ(expected.size(), 18u);
  EXPECT_EQ(records(replayed.out), expected);

  // Asked for more than the capture holds, the replay ends the command once it runs out.
  words = poll;
  // A third round needs frames the capture does not hold, so the command ends with exit code 2.
  words.insert(words.end(), {"--port", "replay:" + file, "--speed", "0", "--count", "3"});
  const Outcome longer = bmsctl(words);
  EXPECT_EQ(longer.code, 2);
  EXPECT_NE(longer.err.find("end of the capture"), std::string::npos) << longer.err;

  const Outcome decoded = bmsctl({"decode", "--capture", file});
  ASSERT_EQ(decoded.code, 0) << decoded.err;
  int sent = 0, answers = 0;
  std::int64_t previous = -1;
  for (const QJsonObject& o : jsonLines(decoded.out)) {
    // The us field never decreases from one frame to the next.
    EXPECT_GE(o["us"].toInteger(), previous) << "in the order they passed";
    previous = o["us"].toInteger();
    if (o["dir"] == "tx") {
      ++sent;
      EXPECT_EQ(o["command"], "0x03");
    } else {
      ASSERT_EQ(o["dir"], "rx");
      EXPECT_EQ(o["result"], 0);
      EXPECT_EQ(o["command"], "0x92");
      EXPECT_FALSE(o["SerialNO"].toString().isEmpty());
      ++answers;
    }
  }
  // 18 requests went out, and only the 16 sent to modules 1 to 8 got answers.
  EXPECT_EQ(sent, 18);
  EXPECT_EQ(answers, 16);
}

TEST(BmsctlCapture, FullDiskStopsTheCaptureWithOneLineAndThePollGoesOn) {
  TempDir dir;
  const auto file = dir.path() / "site.capture";
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  // The ini sets RotateKB=1, and the capture comes to write the .1 file, here a link to /dev/full,
  // where every write fails.
  std::filesystem::create_symlink("/dev/full", file.string() + ".1");
  std::ofstream(dir.path() / "ParaSeting.ini") << "[Capture]\r\nRotateKB=1\r\n";
  const Outcome o = bmsctl({"--port", "SIM", "poll", "--modules", "1-8", "--period", "0", "--count", "3", "--capture",
                            file.string(), "--data-dir", dir.path().string()});
  EXPECT_EQ(o.code, 0) << o.err;
  // All 24 records, 8 modules × 3 rounds, still arrive.
  EXPECT_EQ(records(o.out).size(), 24u);
  EXPECT_EQ(o.err.rfind("bmsctl: Frame capture stopped: cannot write " + file.string() + ".1 (", 0), 0u) << o.err;
  // The failure is reported once, as the only line on stderr.
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  const Outcome decoded = bmsctl({"decode", "--capture", file.string()});
  EXPECT_EQ(decoded.code, 0) << decoded.err;
  // Frames captured before the failure can still be decoded.
  EXPECT_GT(jsonLines(decoded.out).size(), 2u);
}

TEST(BmsctlCapture, BadCaptureArgumentsAreRefused) {
  TempDir dir;
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"decode", "--capture", (dir.path() / "none").string()}, "cannot read the capture"},
      {{"--port", "SIM", "login", "--capture", (dir.path() / "no" / "such" / "folder").string()}, "cannot create"},
      {{"--port", "replay:" + (dir.path() / "none").string(), "login"}, "cannot read the capture"},
      {{"--port", "SIM", "login", "--speed", "fast"}, "--speed must be a number"},
  };
  // Each bad capture argument exits with code 2 and its message on stderr.
  for (const auto& [words, text] : cases) {
    const Outcome o = bmsctl(words);
    EXPECT_EQ(o.code, 2) << words[1];
    EXPECT_NE(o.err.find(text), std::string::npos) << o.err;
  }
}

} // namespace
} // namespace bms::test
