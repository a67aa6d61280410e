/*
 * Finds the processes holding a serial port from two sources: lock files named after the port in
 * the lock folders, then descriptors under proc/PID/fd that link to the port's canonical device.
 * Both go through one add step that skips this process, non-positive pids, duplicates and pids
 * whose comm is unreadable or empty, so lock holders come first in the result. programRunning
 * scans the same process list by comm name.
 */
#include "serial/port_holders.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#ifdef __linux__
#include <unistd.h>
#endif

namespace bms::serial {

namespace {

std::string programOf(const std::filesystem::path& proc, int pid) {
  std::ifstream in(proc / std::to_string(pid) / "comm");
  std::string name;
  // A missing comm file leaves the name empty, which add treats as a process that is gone.
  std::getline(in, name);
  return name;
}

// The numbered entries of /proc.
std::vector<int> processes(const std::filesystem::path& proc) {
  std::vector<int> pids;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(proc, ec)) {
    const std::string name = entry.path().filename().string();
    // Only all-digit names are processes; other entries of /proc are skipped.
    if (!name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
      pids.push_back(std::atoi(name.c_str()));
  }
  std::sort(pids.begin(), pids.end());
  return pids;
}

int ownPid() {
#ifdef __linux__
  return static_cast<int>(::getpid());
#else
  // -1 never reaches the result, since add rejects pids at or below zero before comparing with it.
  return -1;
#endif
}

// The lock file names serial programs use: "LCK.." and the port's name with its folders joined by
// '_' ("LCK..ttyUSB0" for /dev/ttyUSB0, "LCK.._tmp_bus" for /tmp/bus).
std::vector<std::string> lockNames(const std::string& portName) {
  // For "/dev/ttyUSB0" the names are LCK..ttyUSB0 and LCK.._dev_ttyUSB0; for "/tmp/bus" bare and
  // whole are both "_tmp_bus", so one name.
  std::string bare = portName.rfind("/dev/", 0) == 0 ? portName.substr(5) : portName;
  std::string whole = portName;
  std::replace(bare.begin(), bare.end(), '/', '_');
  std::replace(whole.begin(), whole.end(), '/', '_');
  std::vector<std::string> names{"LCK.." + bare};
  if (whole != bare) names.push_back("LCK.." + whole);
  return names;
}

std::vector<std::filesystem::path> defaultLockFolders() {
  std::vector<std::filesystem::path> folders{"/var/lock", "/run/lock", "/tmp", "/var/tmp"};
  // TMPDIR is searched too when set and not empty.
  if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) folders.emplace_back(tmp);
  return folders;
}

} // namespace

std::vector<PortHolder> portHolders(const std::string& portName, const std::filesystem::path& proc,
                                    const std::vector<std::filesystem::path>& lockFolders) {
  std::vector<PortHolder> holders;
  const int self = ownPid();
  const auto add = [&](int pid) {
    if (pid <= 0 || pid == self) return;
    if (std::any_of(holders.begin(), holders.end(), [pid](const PortHolder& h) { return h.pid == pid; })) return;
    const std::string program = programOf(proc, pid);
    if (!program.empty()) holders.push_back({pid, program}); // a lock of a process that is gone names nobody
  };

  for (const auto& folder : lockFolders.empty() ? defaultLockFolders() : lockFolders)
    for (const std::string& name : lockNames(portName)) {
      std::ifstream lock(folder / name);
      long pid = 0;
      // Only a lock whose first token reads as a number names a process.
      if (lock >> pid) add(static_cast<int>(pid));
    }

  std::error_code ec;
  const std::filesystem::path device = std::filesystem::canonical(portName, ec);
  // A port that cannot be resolved yields the lock holders alone.
  if (ec) return holders;
  for (const int pid : processes(proc)) {
    std::error_code fdError;
    // Other users' descriptor folders fail to open without root; fdError keeps the scan going past
    // them.
    for (const auto& fd : std::filesystem::directory_iterator(proc / std::to_string(pid) / "fd", fdError)) {
      std::error_code linkError;
      // A link that cannot be read gives an empty path, which never equals the device.
      if (std::filesystem::read_symlink(fd.path(), linkError) == device) {
        add(pid);
        // One matching descriptor is enough for a process.
        break;
      }
    }
  }
  return holders;
}

std::string holdersText(const std::vector<PortHolder>& holders) {
  std::string text;
  for (const PortHolder& h : holders)
    text += (text.empty() ? "" : ", ") + h.program + " (pid " + std::to_string(h.pid) + ")";
  return text;
}

bool programRunning(std::string_view program, const std::filesystem::path& proc) {
  for (const int pid : processes(proc))
    if (programOf(proc, pid) == program) return true;
  return false;
}

} // namespace bms::serial
