// A port that does not open says the way out: the group to join when this user may not open it, the
// program that holds it when it is in use.

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bmsctl_process.h"
#include "support/temp_dir.h"

namespace bms::test {
namespace {

// bmsctl run as the plain user nobody (the test runs as root to set it up); stderr and exit code.
Finished runAsNobody(const std::vector<std::string>& args) {
  int errPipe[2];
  if (pipe(errPipe) != 0) return {-1, {}, {}};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(errPipe[1], STDERR_FILENO);
    close(errPipe[0]);
    close(errPipe[1]);
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>(BMSCTL_PATH)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(BMSCTL_PATH, argv.data());
    _exit(127);
  }
  close(errPipe[1]);
  std::string err;
  char buf[4096];
  for (ssize_t n; (n = read(errPipe[0], buf, sizeof buf)) > 0;) err.append(buf, static_cast<std::size_t>(n));
  close(errPipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, {}, err};
}

TEST(PortErrors, PermissionDeniedNamesTheGroupAndHowToJoinIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to hand a device to a group and run as another user";
  const group* dialout = getgrnam("dialout");
  if (!dialout) GTEST_SKIP() << "no group dialout";
  TempDir dir;
  const std::string link = (dir.path() / "bus").string();
  BmsctlProcess sim({"sim", "--modules", "1", "--link", link});
  ASSERT_NE(sim.firstLine(5000).find("\"port\""), std::string::npos) << sim.err();
  const std::string device = std::filesystem::canonical(link).string();
  // As a fresh install has /dev/ttyUSB0: root's, group dialout, read and write for the group.
  ASSERT_EQ(chown(device.c_str(), 0, dialout->gr_gid), 0);
  ASSERT_EQ(chmod(device.c_str(), 0660), 0);

  const Finished run = runAsNobody({"--port", device, "login"});
  EXPECT_EQ(run.code, 2) << run.err;
  EXPECT_EQ(run.err, "bmsctl: Error opening serial port " + device +
                         ": Permission denied. Only members of group dialout may open it: run sudo usermod -aG "
                         "dialout $USER, then log out and log in again.\n");
}

TEST(PortErrors, APortInUseNamesTheProgramThatHoldsIt) {
  TempDir dir;
  const std::string link = (dir.path() / "bus").string();
  BmsctlProcess sim({"sim", "--modules", "1", "--link", link});
  ASSERT_NE(sim.firstLine(5000).find("\"port\""), std::string::npos) << sim.err();
  BmsctlProcess holder({"--port", link, "poll", "--modules", "1", "--period", "1", "--duration", "20"});
  ASSERT_TRUE(holder.waitFor([](const std::string& out) { return !out.empty(); }, 10'000)) << holder.err();

  const Finished run = runBmsctl({"--port", link, "login"});
  EXPECT_EQ(run.code, 2) << run.err;
  EXPECT_EQ(run.err.rfind("bmsctl: Error opening serial port " + link + ": ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find(". It is in use by bmsctl (pid " + std::to_string(holder.pid()) + ")"), std::string::npos)
      << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

} // namespace
} // namespace bms::test
