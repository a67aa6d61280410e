// bmsctl sim on a real pseudo-terminal, and bmsctl login through it, as two processes.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <utility>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace {

struct Process {
  pid_t pid = -1;
  int stdoutFd = -1;
  Process() = default;
  Process(Process&& other) noexcept : pid(std::exchange(other.pid, -1)), stdoutFd(std::exchange(other.stdoutFd, -1)) {}
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  Process& operator=(Process&&) = delete;
  ~Process() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    if (stdoutFd >= 0) close(stdoutFd);
  }
};

Process start(const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  Process p;
  p.pid = fork();
  if (p.pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(BMSCTL_PATH));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(BMSCTL_PATH, argv.data());
    _exit(127);
  }
  close(fds[1]);
  p.stdoutFd = fds[0];
  return p;
}

std::string readLine(int fd) {
  std::string line;
  char c;
  while (read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

// Runs bmsctl to the end; returns exit code and stdout.
std::pair<int, std::string> runToEnd(const std::vector<std::string>& args) {
  Process p = start(args);
  std::string out;
  char buf[256];
  ssize_t n;
  while ((n = read(p.stdoutFd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  int status = 0;
  waitpid(p.pid, &status, 0);
  p.pid = -1;
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

} // namespace

TEST(EndToEnd, LoginToTheSimulatorThroughAPseudoTerminal) {
  bms::test::TempDir dir;
  const std::string link = (dir.path() / "bus").string();
  Process sim = start({"sim", "--modules", "1-4,9", "--baud", "115200", "--link", link});
  const std::string announced = readLine(sim.stdoutFd);
  ASSERT_NE(announced.find("\"port\":\"/dev/pts/"), std::string::npos) << announced;
  ASSERT_TRUE(std::filesystem::exists(link));

  for (const char* address : {"1", "9"}) {
    const auto [code, out] = runToEnd({"--port", link, "--baud", "115200", "--addr", address, "login"});
    EXPECT_EQ(code, 0) << address;
    EXPECT_EQ(out, "{\"session\":true}\n");
  }
  const auto [code, out] = runToEnd({"--port", link, "--baud", "115200", "--addr", "7", "login"});
  EXPECT_EQ(code, 1);
  EXPECT_TRUE(out.empty());
}

TEST(EndToEnd, PollAndScanTheSimulatorThroughAPseudoTerminal) {
  bms::test::TempDir dir;
  const std::string link = (dir.path() / "bus").string();
  Process sim = start({"sim", "--modules", "2,3,5", "--baud", "115200", "--link", link, "--serial-reply"});
  ASSERT_NE(readLine(sim.stdoutFd).find("\"port\""), std::string::npos);

  const auto [pollCode, polled] =
      runToEnd({"--port", link, "--baud", "115200", "poll", "--modules", "2,3,4", "--period", "0", "--count", "2"});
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

  const auto [scanCode, scanned] = runToEnd({"--port", link, "--baud", "115200", "scan", "--timeout", "50"});
  EXPECT_EQ(scanCode, 0);
  EXPECT_EQ(scanned, "{\"addresses\":[2,3,5],\"count\":3}\n");
}
