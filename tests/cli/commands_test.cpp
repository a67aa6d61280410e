/*
 * Runs bmsctl as a process and checks its exit codes and output for frame building, frame
 * decoding, one-line refusals of bad arguments, help texts, the fault mix parser, login on the
 * simulated bus, and removal of old logs at start-up under KeepDays.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/sim_command.h"
#include "link/system_clock.h"
#include "run_bmsctl.h"
#include "support/temp_dir.h"

namespace {

using bms::test::bmsctl;
using bms::test::Outcome;

} // namespace

TEST(Bmsctl, FramePrintsTheLogLine) {
  // The frame is printed as upper-case hex bytes separated by spaces, with a trailing space before
  // the newline.
  EXPECT_EQ(bmsctl({"frame", "0x03", "--addr", "5"}).out, "05 00 04 01 03 55 AA 07 \n");
  EXPECT_EQ(bmsctl({"frame", "0x2D", "--addr", "1", "--payload", "07"}).out, "01 00 05 01 2D 55 AA 07 39 \n");
}

TEST(Bmsctl, DecodeReportsResultCommandAddressLength) {
  const Outcome ok = bmsctl({"decode", "01 00 05 01 81 55 AA 00 86"});
  EXPECT_EQ(ok.code, 0);
  EXPECT_EQ(ok.out, R"({"address":1,"command":"0x81","length":5,"name":"Login","result":0,"status":0,"text":"...  Succeed!"})"
                    "\n");
  // Bytes may also come as separate arguments; the last one is one off the check sum, so result 6
  // is reported.
  const Outcome badSum = bmsctl({"decode", "01", "00", "05", "01", "81", "55", "AA", "00", "87"});
  EXPECT_NE(badSum.out.find(R"("result":6)"), std::string::npos);
  EXPECT_NE(badSum.out.find("Fail for check sum"), std::string::npos);
  // --logged-out changes the result this frame decodes to, here 8.
  const Outcome loggedOut = bmsctl({"decode", "--logged-out", "01 00 05 01 88 55 AA 00 8D"});
  EXPECT_NE(loggedOut.out.find(R"("result":8)"), std::string::npos);
}

TEST(Bmsctl, MistakesGiveOneLineAndExitCodeTwo) {
  // Each mistake is one of these: a missing or bad value, an out-of-range code or address, a
  // reversed module range, a fault rate above 1 either alone or summed, a fault without a rate or
  // with an unknown name, or two conflicting reply options.
  const std::vector<std::vector<std::string>> mistakes = {
      {"frame"},           {"frame", "0x1FF"},           {"frame", "3", "--addr", "66"},
      {"frame", "3", "--payload", "0G"}, {"decode", "zz"}, {"decode", "01 02"},
      {"login"},           {"nonsense"},                 {"frame", "3", "--bogus", "1"},
      {"sim", "--modules", "9-3"}, {"login", "--port"},
      {"sim", "--faults", "late=2"}, {"sim", "--faults", "split"}, {"sim", "--faults", "bogus=0.1"},
      {"sim", "--faults", "late=0.1x"}, {"sim", "--faults", "bad-checksum=0.6,late=0.6"},
      {"sim", "--plain-reply", "--serial-reply"},
  };
  for (const auto& words : mistakes) {
    const Outcome o = bmsctl(words);
    EXPECT_EQ(o.code, 2) << words[0];
    EXPECT_TRUE(o.out.empty()) << words[0];
    // A refusal gives exactly one line on stderr and nothing on stdout.
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  }
}

TEST(Bmsctl, EveryCommandHasHelp) {
  for (const char* command : {"frame", "decode", "login", "sim"}) {
    const Outcome o = bmsctl({command, "--help"});
    EXPECT_EQ(o.code, 0);
    EXPECT_NE(o.out.find(std::string("bmsctl ") + command), std::string::npos) << command;
  }
  EXPECT_NE(bmsctl({"--help"}).out.find("commands:"), std::string::npos);
  EXPECT_NE(bmsctl({"--help"}).out.find("Exit codes"), std::string::npos);
}

TEST(Bmsctl, FaultMixTakesMixedAndNamedRates) {
  // mixed sets non-zero rates such as noise and truncated, and the named rates after it replace
  // its values, split=0 included.
  const auto mixed = bms::cli::parseFaultMix("mixed,late=0.05,split=0");
  EXPECT_DOUBLE_EQ(mixed.late, 0.05);
  EXPECT_DOUBLE_EQ(mixed.split, 0);
  EXPECT_GT(mixed.noise, 0);
  EXPECT_GT(mixed.truncated, 0);
  const auto one = bms::cli::parseFaultMix("other-address=0.25");
  EXPECT_DOUBLE_EQ(one.otherAddress, 0.25);
  // With only one fault named, damageRate equals that fault's rate.
  EXPECT_DOUBLE_EQ(one.damageRate(), 0.25);
  // An empty mix turns on no fault.
  EXPECT_FALSE(bms::cli::parseFaultMix("").any());
}

TEST(Bmsctl, LoginOnTheBuiltInSimulatedBus) {
  const Outcome o = bmsctl({"--port", "SIM", "--addr", "3", "login"});
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(o.out, "{\"session\":true}\n");
  // No module answers at address 40 on the simulated bus, so the exit code is 1.
  const Outcome absent = bmsctl({"--port", "SIM", "--addr", "40", "login"});
  EXPECT_EQ(absent.code, 1);
  EXPECT_NE(absent.err.find("did not answer"), std::string::npos);
}

// As a new user keeps a folder: [Retention] KeepDays=30, and an information log of last year that
// goes at the next start while today's stays.
TEST(Bmsctl, KeepDaysRemovesLastYearsLogAtTheNextStartAndKeepsTodays) {
  bms::test::TempDir dir;
  const auto info = dir.path() / "Info";
  std::filesystem::create_directories(info);
  std::ofstream(dir.path() / "ParaSeting.ini") << "[Retention]\r\nKeepDays=30\r\n";
  const bms::link::DateTime today = bms::link::SystemClock().now();
  bms::link::DateTime lastYear = today;
  lastYear.year -= 1;
  // Clamping the day to 28 keeps last year's date valid when today is the leap day.
  lastYear.day = std::min(lastYear.day, 28);
  const auto old = info / (bms::link::dateText(lastYear) + "信息.txt");
  const auto current = info / (bms::link::dateText(today) + "信息.txt");
  std::ofstream(old) << "last year\r\n";
  std::ofstream(current) << "this morning\r\n";

  // The clean-up runs while this command starts, before the checks below.
  const Outcome login = bmsctl({"--port", "SIM", "--data-dir", dir.path().string(), "login"});
  EXPECT_EQ(login.code, 0) << login.err;
  EXPECT_FALSE(std::filesystem::exists(old));
  ASSERT_TRUE(std::filesystem::exists(current));
  std::ifstream in(current);
  std::string first;
  std::getline(in, first);
  // getline keeps the CR of the CR LF line end, which shows the file's content was left untouched.
  EXPECT_EQ(first, "this morning\r");
}
