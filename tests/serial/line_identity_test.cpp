// Which line a reconnect may open: the same USB adapter wherever it is now, never another that took
// its name; a link only when it was made again (or still leads to the very device that was open),
// never a link left behind whose /dev/pts/N another program has now.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "serial/adapter_identity.h"
#include "sim/bus.h"
#include "sim/pty_server.h"
#include "support/temp_dir.h"

namespace bms::serial {
namespace {

AdapterIdentity adapter(std::string serial, std::uint16_t vid, std::uint16_t pid, std::string location,
                        std::string device) {
  AdapterIdentity a;
  a.name = device;
  a.device = device;
  a.serialNumber = std::move(serial);
  a.hasIds = true;
  a.vendorId = vid;
  a.productId = pid;
  a.usbLocation = std::move(location);
  return a;
}

ListedAdapter listed(std::string device, std::string serial, std::uint16_t vid, std::uint16_t pid,
                     std::string location) {
  return {std::move(device), std::move(serial), vid, pid, true, std::move(location)};
}

TEST(SameAdapter, FoundByItsIdentityNeverByItsOldName) {
  const AdapterIdentity withSerial = adapter("A5XK3RJT", 0x0403, 0x6001, "1-2", "/dev/ttyUSB0");
  const AdapterIdentity withoutSerial = adapter("", 0x1a86, 0x7523, "1-3", "/dev/ttyUSB0");
  struct Case {
    const char* what;
    const AdapterIdentity& identity;
    std::vector<ListedAdapter> now;
    std::optional<std::string> device;
    bool refused;
  };
  const Case cases[] = {
      {"same serial number under a new name", withSerial,
       {listed("/dev/ttyUSB0", "OTHER", 0x0403, 0x6001, "1-4"), listed("/dev/ttyUSB1", "A5XK3RJT", 0x0403, 0x6001, "1-4")},
       "/dev/ttyUSB1", false},
      {"another adapter took the old name", withSerial,
       {listed("/dev/ttyUSB0", "OTHER", 0x0403, 0x6001, "1-2")}, std::nullopt, true},
      {"the serial number with other ids is another adapter", withSerial,
       {listed("/dev/ttyUSB0", "A5XK3RJT", 0x10c4, 0xea60, "1-2")}, std::nullopt, true},
      {"not plugged in", withSerial, {}, std::nullopt, false},
      {"no serial number: same ids on the same USB port, new name", withoutSerial,
       {listed("/dev/ttyUSB0", "", 0x1a86, 0x7523, "1-4"), listed("/dev/ttyUSB2", "", 0x1a86, 0x7523, "1-3")},
       "/dev/ttyUSB2", false},
      {"no serial number: same ids on another USB port took the old name", withoutSerial,
       {listed("/dev/ttyUSB0", "", 0x1a86, 0x7523, "1-4")}, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Reopen r = findSameAdapter(c.identity, c.now);
    EXPECT_EQ(r.device, c.device);
    EXPECT_EQ(!r.refusal.empty(), c.refused) << r.refusal;
  }

  // Where the system tells no USB port, ids alone decide only while one such adapter is there.
  const AdapterIdentity nowhere = adapter("", 0x1a86, 0x7523, "", "COM3");
  EXPECT_EQ(findSameAdapter(nowhere, {listed("COM5", "", 0x1a86, 0x7523, "")}).device, "COM5");
  const Reopen two = findSameAdapter(nowhere, {listed("COM5", "", 0x1a86, 0x7523, ""), listed("COM6", "", 0x1a86, 0x7523, "")});
  EXPECT_FALSE(two.device);
  EXPECT_FALSE(two.refusal.empty());
}

// A bus served on a pseudo-terminal of its own, as `bmsctl sim` serves one.
struct Terminal {
  sim::Bus bus{sim::Bus::defaultModules({1})};
  std::unique_ptr<sim::PtyServer> server = std::make_unique<sim::PtyServer>(bus, 9600, sim::Pacing::Immediate);
  std::string path() const { return server->path(); }
};

// Pseudo-terminals until one is at `device` (the system hands out the lowest free number); the
// others stay held meanwhile so that the number comes round.
std::vector<std::unique_ptr<Terminal>> takeDevice(const std::string& device) {
  std::vector<std::unique_ptr<Terminal>> held;
  for (int i = 0; i < 32; ++i) {
    held.push_back(std::make_unique<Terminal>());
    if (held.back()->path() == device) break;
  }
  return held;
}

TEST(SameLine, ALinkLeftBehindIsNotFollowedToAnotherProgramsTerminal) {
  test::TempDir dir;
  const std::string link = (dir.path() / "bus").string();
  auto first = std::make_unique<Terminal>();
  const std::string device = first->path();
  std::filesystem::create_symlink(device, link);
  const AdapterIdentity identity = identifyAdapter(link);
  ASSERT_FALSE(identity.usb());
  ASSERT_TRUE(identity.viaLink);
  EXPECT_EQ(identity.device, device);
  EXPECT_EQ(findSameLine(identity, entryIdentity(link), targetIdentity(link)).device, link) << "still the same line";

  first.reset(); // its program gone: the link is left behind, leading nowhere
  EXPECT_EQ(locateAdapter(identity).device, std::nullopt);
  EXPECT_TRUE(locateAdapter(identity).refusal.empty());

  // Change times count in clock ticks: a program starting later gets a device of a later tick.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  auto strangers = takeDevice(device);
  if (strangers.back()->path() != device) GTEST_SKIP() << "the system did not hand out " << device << " again";
  const Reopen stale = locateAdapter(identity);
  EXPECT_EQ(stale.device, std::nullopt) << "another program's terminal behind the old link";
  EXPECT_NE(stale.refusal.find(link + " still leads to " + device), std::string::npos) << stale.refusal;

  // The link made again (by whoever serves the bus now) is followed.
  std::filesystem::remove(link);
  std::filesystem::create_symlink(strangers.front()->path(), link);
  EXPECT_EQ(locateAdapter(identity).device, link);
  const AdapterIdentity again = reidentify(identity, link);
  EXPECT_EQ(again.device, strangers.front()->path());
  EXPECT_NE(again.link, identity.link);
}

TEST(SameLine, ADeviceNameIsOpenedWhenADeviceIsThere) {
  auto terminal = std::make_unique<Terminal>();
  const std::string device = terminal->path();
  const AdapterIdentity identity = identifyAdapter(device);
  EXPECT_FALSE(identity.viaLink);
  EXPECT_EQ(locateAdapter(identity).device, device);
  terminal.reset();
  EXPECT_EQ(locateAdapter(identity).device, std::nullopt);
}

} // namespace
} // namespace bms::serial
