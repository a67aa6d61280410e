// bmsctl sim on a real pseudo-terminal, and bmsctl login through it, as two processes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bmsctl_process.h"
#include "support/temp_dir.h"

using bms::test::BmsctlProcess;
using bms::test::runBmsctl;

TEST(EndToEnd, LoginToTheSimulatorThroughAPseudoTerminal) {
  bms::test::TempDir dir;
  const std::string link = (dir.path() / "bus").string();
  BmsctlProcess sim({"sim", "--modules", "1-4,9", "--baud", "115200", "--link", link});
  const std::string announced = sim.firstLine();
  ASSERT_NE(announced.find("\"port\":\"/dev/pts/"), std::string::npos) << announced;
  ASSERT_TRUE(std::filesystem::exists(link));

  for (const char* address : {"1", "9"}) {
    const auto [code, out, err] = runBmsctl({"--port", link, "--baud", "115200", "--addr", address, "login"});
    EXPECT_EQ(code, 0) << address;
    EXPECT_EQ(out, "{\"session\":true}\n");
  }
  const auto [code, out, err] = runBmsctl({"--port", link, "--baud", "115200", "--addr", "7", "login"});
  EXPECT_EQ(code, 1);
  EXPECT_TRUE(out.empty());
}

TEST(EndToEnd, PollAndScanTheSimulatorThroughAPseudoTerminal) {
  bms::test::TempDir dir;
  const std::string link = (dir.path() / "bus").string();
  // The simulator answers with the serial numbers by default, as the built-in bus SIM does.
  BmsctlProcess sim({"sim", "--modules", "2,3,5", "--baud", "115200", "--link", link});
  ASSERT_NE(sim.firstLine().find("\"port\""), std::string::npos);

  const auto [pollCode, polled, pollErr] =
      runBmsctl({"--port", link, "--baud", "115200", "poll", "--modules", "2,3,4", "--period", "0", "--count", "2"});
  EXPECT_EQ(pollCode, 1) << "module 4 is not on the bus";
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = polled.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(polled.substr(at, end - at));
  ASSERT_EQ(lines.size(), 6u) << polled;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool lost = i % 3 == 2;
    EXPECT_NE(lines[i].find("\"address\":" + std::to_string(2 + i % 3)), std::string::npos) << lines[i];
    EXPECT_EQ(lines[i].find("\"lost\":true") != std::string::npos, lost) << lines[i];
    if (!lost) {
      EXPECT_NE(lines[i].find("\"SerialNO\":\"SIM-BMS-00000000000" + std::to_string(2 + i % 3) + "\""), std::string::npos);
    }
  }

  const auto [scanCode, scanned, scanErr] = runBmsctl({"--port", link, "--baud", "115200", "scan", "--timeout", "50"});
  EXPECT_EQ(scanCode, 0);
  EXPECT_EQ(scanned, "{\"addresses\":[2,3,5],\"count\":3}\n");
}

// At 2400 baud an answer takes about half a second on the wire, longer than the poll waits for its
// first byte: the simulator streams it byte by byte as a module does, so every module is found.
TEST(EndToEnd, PollFindsEveryModuleOfTheSimulatorAtLowBaud) {
  bms::test::TempDir dir;
  const std::string link = (dir.path() / "bus").string();
  BmsctlProcess sim({"sim", "--modules", "2,3", "--baud", "2400", "--link", link, "--serial-reply"});
  ASSERT_NE(sim.firstLine().find("\"port\""), std::string::npos);

  const auto [code, polled, err] =
      runBmsctl({"--port", link, "--baud", "2400", "poll", "--modules", "2,3", "--period", "0", "--count", "1"});
  EXPECT_EQ(code, 0) << err;
  EXPECT_EQ(polled.find("\"lost\""), std::string::npos) << polled;
  for (const char* serial : {"SIM-BMS-000000000002", "SIM-BMS-000000000003"})
    EXPECT_NE(polled.find(serial), std::string::npos) << polled;
}

// --plain-reply: the modules answer with 0x83, which polling reports with the code it got.
TEST(EndToEnd, PlainReplyModulesAreReportedWithTheirAnswer) {
  bms::test::TempDir dir;
  const std::string link = (dir.path() / "bus").string();
  BmsctlProcess sim({"sim", "--modules", "4", "--baud", "115200", "--link", link, "--plain-reply"});
  ASSERT_NE(sim.firstLine(5000).find("\"port\""), std::string::npos);
  const auto [code, polled, err] =
      runBmsctl({"--port", link, "--baud", "115200", "poll", "--modules", "4", "--period", "0", "--count", "1"});
  EXPECT_EQ(code, 1) << err;
  EXPECT_EQ(polled, "{\"address\":4,\"answer\":\"0x83\",\"lost\":true}\n");
  EXPECT_NE(err.find("--plain-reply"), std::string::npos) << err;
}
