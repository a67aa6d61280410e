// Every request the tool sends gets the reply code, length field, status and checksum it expects.

#include <gtest/gtest.h>

#include "link/command_catalogue.h"
#include "sim/bus.h"
#include "sim_helpers.h"

namespace bms::sim {
namespace {

using test::ask;

// length is the reply's length field. frames is the number of frames delivered. status is the byte
// the reply carries at offset 7.
struct CommandCase {
  const char* name;
  std::uint8_t request;
  link::Bytes payload;
  // configure is applied to the second module only, the one at address 7, which every request is
  // sent to.
  void (*configure)(ModuleConfig&);
  std::uint8_t reply;
  std::uint16_t length;
  std::size_t frames;
  std::uint8_t status;
  bool catalogueAccepts; // the tool's catalogue takes this reply as it is
};

void none(ModuleConfig&) {}
void serial(ModuleConfig& c) { c.serialReply = true; }
// One switch for three settings, so a single module gives the short version, the five-point block
// and short alarm records.
void shortForms(ModuleConfig& c) {
  c.longVersion = false;
  c.sixPointKb = false;
  c.longAlarms = false;
}

// The block sizes match the data of the two kb replies: lengths 71 and 63 hold 66 and 58 data
// bytes, five less than the length field.
const link::Bytes kSixPointBlock(66, 0x10);
const link::Bytes kFivePointBlock(58, 0x10);

class CommandTable : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandTable, AnswersWithCodeLengthStatusAndChecksum) {
  const CommandCase& c = GetParam();
  auto modules = Bus::defaultModules({3, 7});
  c.configure(modules[1]);
  Bus bus(modules, 42);

  // ask sends the request and returns everything the bus delivers in reply.
  const auto deliveries = ask(bus, link::buildFrame(7, c.request, c.payload));

  ASSERT_EQ(deliveries.size(), c.frames);
  for (const link::Bytes& f : deliveries) {
    // A frame is its length field plus 4 bytes: a login reply of length 5 is 9 bytes, and an alarm
    // frame of 433 is 437 bytes.
    ASSERT_EQ(f.size(), std::size_t{c.length} + 4);
    // Fixed header: address at 0, length at 1 and 2, board type at 3, reply code at 4, markers
    // 0x55 0xAA at 5 and 6, status at 7.
    EXPECT_EQ(f[0], 7);
    EXPECT_EQ(link::lengthField(f), c.length);
    EXPECT_EQ(f[3], link::kBoardType);
    EXPECT_EQ(f[4], c.reply);
    EXPECT_EQ(f[5], 0x55);
    EXPECT_EQ(f[6], 0xAA);
    EXPECT_EQ(f[7], c.status);
    EXPECT_TRUE(link::checksumIntact(f));
    // The catalogue's verdict on this reply code and length must match the case, including the two
    // replies it is expected to refuse.
    EXPECT_EQ(link::responseInfo(c.reply).accepts(c.length), c.catalogueAccepts);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sim, CommandTable,
    ::testing::Values(
        CommandCase{"login", 0x01, {}, none, 0x81, 5, 1, 0, true},
        CommandCase{"logout", 0x02, {}, none, 0x82, 5, 1, 0, true},
        CommandCase{"telemetry", 0x03, {}, none, 0x83, 101, 1, 0, true},
        CommandCase{"telemetry_serial", 0x03, {}, serial, 0x92, 121, 1, 0, true},
        CommandCase{"adc", 0x04, {}, none, 0x84, 59, 1, 0, true},
        CommandCase{"version_long", 0x06, {}, none, 0x86, 85, 1, 0, true},
        CommandCase{"version_short", 0x06, {}, shortForms, 0x86, 15, 1, 0, true},
        CommandCase{"kb_six_point", 0x07, {}, none, 0x87, 71, 1, 0, true},
        CommandCase{"kb_five_point", 0x07, {}, shortForms, 0x87, 63, 1, 0, true},
        CommandCase{"kb_write_six_point", 0x08, kSixPointBlock, none, 0x88, 5, 1, 0, true},
        CommandCase{"kb_write_five_point", 0x08, kFivePointBlock, shortForms, 0x88, 5, 1, 0, true},
        CommandCase{"kb_write_wrong_size", 0x08, kFivePointBlock, none, 0x88, 5, 1, 2, true},
        CommandCase{"alarms_long", 0x19, {}, none, 0x99, 433, 3, 0, true},
        CommandCase{"alarms_short", 0x19, {}, shortForms, 0x99, 413, 3, 0, true},
        CommandCase{"recent_alarms", 0x2D, {3}, none, 0xAD, 433, 1, 0, true},
        CommandCase{"recent_alarms_no_count", 0x2D, {}, none, 0xAD, 5, 1, 2, false},
        CommandCase{"erase_alarms", 0x1A, {}, none, 0x9A, 5, 1, 0, true},
        CommandCase{"unimplemented_code", 0x05, {}, none, 0x85, 5, 1, 4, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Command, OnlyTheAddressedModuleAnswers) {
  Bus bus(Bus::defaultModules({3, 7}), 1);
  // Address 5 is not on the bus, so the request gets no answer at all, not even an error frame.
  EXPECT_TRUE(ask(bus, link::bareQuery(5, 0x01)).empty());
  const auto answer = ask(bus, link::bareQuery(3, 0x01));
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(answer[0][0], 3);
}

TEST(Command, CodeOutsideTheRequestRangeGetsNoAnswer) {
  Bus bus(Bus::defaultModules({1}), 1);
  // 0x81 is a reply code, and 0x3B lies beyond the request range; neither is answered.
  EXPECT_TRUE(ask(bus, link::bareQuery(1, 0x81)).empty());
  EXPECT_TRUE(ask(bus, link::bareQuery(1, 0x3B)).empty());
}

TEST(Command, LoginAndLogoutTrackTheSession) {
  Bus bus(Bus::defaultModules({1}), 1);
  EXPECT_FALSE(bus.module(1)->loggedIn());
  ask(bus, link::bareQuery(1, 0x01));
  EXPECT_TRUE(bus.module(1)->loggedIn());
  ask(bus, link::bareQuery(1, 0x02));
  EXPECT_FALSE(bus.module(1)->loggedIn());
}

TEST(Command, SerialNumberFollowsTheRecordAsTwentyBytes) {
  auto modules = Bus::defaultModules({5, 6});
  modules[0].serialReply = true;
  modules[1].serialReply = true;
  modules[1].serial = "PACK-42";
  Bus bus(modules, 1);

  const auto first = test::dataOf(ask(bus, link::bareQuery(5, 0x03)).at(0));
  // The serial number is the 20 bytes after the 96 telemetry data bytes. The default is built from
  // the module's address, zero-padded.
  EXPECT_EQ(std::string(first.begin() + 96, first.end()), "SIM-BMS-000000000005");

  const auto second = test::dataOf(ask(bus, link::bareQuery(6, 0x03)).at(0));
  // A shorter serial number is padded with zero bytes to 20: 7 characters plus 13 zeros.
  const std::string padded = std::string("PACK-42") + std::string(13, '\0');
  EXPECT_EQ(std::string(second.begin() + 96, second.end()), padded);
}

TEST(Command, VersionCarriesNumbersDateAndTexts) {
  auto modules = Bus::defaultModules({1});
  Bus bus(modules, 1);
  VersionInfo& v = bus.module(1)->version();
  v.main = 3;
  v.year = 2017;
  v.month = 12;
  v.day = 25;
  v.hardware = "HW-A";
  const auto data = test::dataOf(ask(bus, link::bareQuery(1, 0x06)).at(0));
  ASSERT_EQ(data.size(), 80u);
  EXPECT_EQ(test::u16At(data, 0), 3);
  EXPECT_EQ(test::u16At(data, 6), 2017);
  EXPECT_EQ(data[8], 12);
  EXPECT_EQ(data[9], 25);
  // The hardware text starts at data offset 10 and is padded with zero bytes.
  EXPECT_EQ(std::string(data.begin() + 10, data.begin() + 15), std::string("HW-A\0", 5));
  // The function text starts at data offset 40.
  EXPECT_EQ(data[40], static_cast<std::uint8_t>(v.function.at(0)));
}

TEST(Command, BusRefusesDuplicateAddressesAndMoreThanSixtyFourModules) {
  // Two modules at one address are refused when the Bus is built.
  EXPECT_THROW(Bus(Bus::defaultModules({4, 4})), std::invalid_argument);
  std::vector<int> many;
  for (int a = 1; a <= 65; ++a) many.push_back(a);
  EXPECT_THROW(Bus(Bus::defaultModules(many)), std::invalid_argument);
  // An address above 255 is refused already by defaultModules, before any Bus exists.
  EXPECT_THROW(Bus::defaultModules({256}), std::invalid_argument);
  many.pop_back();
  // 64 modules, the limit, is accepted.
  EXPECT_EQ(Bus(Bus::defaultModules(many)).addresses().size(), 64u);
}

} // namespace
} // namespace bms::sim
