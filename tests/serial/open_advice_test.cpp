// The way out added to a port that does not open.

#include <gtest/gtest.h>

#include "serial/open_advice.h"

namespace bms::serial {
namespace {

TEST(OpenAdvice, AccessSaysWhichGroupAndHowToJoinIt) {
  const std::string reason = "Permission denied";
  struct Case {
    const char* what;
    AccessFacts facts;
    std::string advice;
  };
  const Case cases[] = {
      {"not in the group", {"dialout", true, false, false, "root"},
       "Permission denied. Only members of group dialout may open it: run sudo usermod -aG dialout $USER, then log "
       "out and log in again."},
      {"added to the group since the last login", {"dialout", true, true, false, "root"},
       "Permission denied. This user was added to group dialout after logging in: log out and log in again."},
      {"a group without rights on it", {"tty", false, false, false, "root"},
       "Permission denied. Only its owner root may open it."},
  };
  for (const Case& c : cases) EXPECT_EQ(accessAdvice(reason, c.facts), c.advice) << c.what;
}

TEST(OpenAdvice, ProgramsThatTakeNewAdaptersAreNamedWhereTheyRun) {
  const std::string reason = "No such file or directory";
  EXPECT_EQ(takeoverAdvice(reason, false, false), reason);
  const std::string both = takeoverAdvice(reason, true, true);
  EXPECT_EQ(both.rfind(reason + ". ModemManager probes serial adapters", 0), 0u) << both;
  EXPECT_NE(both.find("(see the README). brltty is running"), std::string::npos) << both;
  EXPECT_EQ(both.find(".."), std::string::npos) << "one full stop between two sentences: " << both;
  EXPECT_EQ(takeoverAdvice(reason, false, true).find("ModemManager"), std::string::npos);

  for (const char* name : {"/dev/ttyUSB0", "/dev/ttyACM3", "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"})
    EXPECT_TRUE(looksLikeUsbAdapter(name)) << name;
  for (const char* name : {"/dev/ttyS0", "/dev/pts/3", "/tmp/bus", "COM3"}) EXPECT_FALSE(looksLikeUsbAdapter(name)) << name;
  EXPECT_EQ(explainLoss("/dev/pts/3", "read failed", 100), "read failed") << "not an adapter";
  EXPECT_EQ(explainLoss("/dev/ttyUSB0", "read failed", 60'000), "read failed") << "long after it opened";
}

TEST(OpenAdvice, TemplatePartsFillEveryPlace) {
  EXPECT_EQ(fillTemplate("%1 and %2, %2 again", {"a%2", "b"}), "a%2 and b, b again");
}

} // namespace
} // namespace bms::serial
