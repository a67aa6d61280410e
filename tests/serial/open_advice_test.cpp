// The way out added to a port that does not open.

#include <gtest/gtest.h>

#include "serial/open_advice.h"

namespace bms::serial {
namespace {

// Each case changes only the facts handed to accessAdvice, and each picks a different sentence
// after the reason: how to join the group, that logging in again is enough, or that only the owner
// may open the port. The reason keeps its own words and gains one full stop before the advice.
TEST(OpenAdvice, AccessSaysWhichGroupAndHowToJoinIt) {
  const auto reason = link::Message::value("Permission denied");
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
  // The case's description is streamed after a failure, so a mismatch names the case that broke.
  for (const Case& c : cases) EXPECT_EQ(accessAdvice(reason, c.facts).text(), c.advice) << c.what;
}

// The two flags of takeoverAdvice each add one sentence: the first adds the ModemManager sentence
// and the second adds the brltty sentence, in that order, after the reason.
TEST(OpenAdvice, ProgramsThatTakeNewAdaptersAreNamedWhereTheyRun) {
  const std::string said = "No such file or directory";
  const auto reason = link::Message::value(said);
  // With neither flag set, the reason comes back unchanged and nothing is added.
  EXPECT_EQ(takeoverAdvice(reason, false, false), reason);
  const std::string both = takeoverAdvice(reason, true, true).text();
  // rfind with a start position of 0 can only match at the front, so comparing it to 0 checks that
  // the text starts with the reason followed by the ModemManager sentence.
  EXPECT_EQ(both.rfind(said + ". ModemManager probes serial adapters", 0), 0u) << both;
  EXPECT_NE(both.find("(see the README). brltty is running"), std::string::npos) << both;
  EXPECT_EQ(both.find(".."), std::string::npos) << "one full stop between two sentences: " << both;
  // The brltty flag alone must not bring in the ModemManager sentence.
  EXPECT_EQ(takeoverAdvice(reason, false, true).text().find("ModemManager"), std::string::npos);
  // a sentence of the tool's own is translated, with the system's text as its part
  const link::Message joined = takeoverAdvice(link::Message(BMS_TR("%1 (%2)"), BMS_TR("read failed"), said), true, false);
  // The joined message's source is the advice sentence, not the reason. The reason's own template
  // "%1 (%2)" becomes the advice's first part, so it is still translated with "read failed" and
  // the system's text filled in.
  EXPECT_EQ(joined.source(), port_advice::kModemManager);
  EXPECT_EQ(joined.text().rfind("read failed (" + said + "). ModemManager", 0), 0u) << joined.text();

  // Names under the ttyUSB, ttyACM or by-id schemes count as USB adapters.
  for (const char* name : {"/dev/ttyUSB0", "/dev/ttyACM3", "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"})
    EXPECT_TRUE(looksLikeUsbAdapter(name)) << name;
  // Built-in ports, pseudo-terminals, arbitrary paths and Windows port names do not count as USB
  // adapters.
  for (const char* name : {"/dev/ttyS0", "/dev/pts/3", "/tmp/bus", "COM3"}) EXPECT_FALSE(looksLikeUsbAdapter(name)) << name;
  const link::Message failed(BMS_TR("read failed"));
  // explainLoss leaves the message unchanged for a port that is not an adapter, and also for an
  // adapter lost 60,000 ms after it opened.
  EXPECT_EQ(explainLoss("/dev/pts/3", failed, 100), failed) << "not an adapter";
  EXPECT_EQ(explainLoss("/dev/ttyUSB0", failed, 60'000), failed) << "long after it opened";
}

} // namespace
} // namespace bms::serial
