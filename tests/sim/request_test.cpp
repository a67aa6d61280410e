// Cutting the tool's byte stream into requests: any chunking, noise, damaged and foreign frames.

#include <gtest/gtest.h>

#include "sim/bus.h"
#include "sim_helpers.h"

namespace bms::sim {
namespace {

// One byte per millisecond from 1000 on; no answer may appear before the last byte completes the
// frame.
TEST(Requests, ByteByByteRequestIsAnsweredOnce) {
  Bus bus(Bus::defaultModules({1}), 1);
  const link::Bytes login = link::bareQuery(1, 0x01);
  for (std::size_t i = 0; i < login.size(); ++i) {
    bus.write(std::span(login).subspan(i, 1), 1000 + static_cast<std::int64_t>(i));
    if (i + 1 < login.size()) {
      EXPECT_TRUE(test::drain(bus).empty());
    }
  }
  const auto got = test::drain(bus);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0][4], 0x81);
}

TEST(Requests, NoiseAndBackToBackRequestsAreSortedOut) {
  Bus bus(Bus::defaultModules({1, 2}), 1);
  link::Bytes stream{0x00, 0x55, 0xAA, 0x13, 0x01};
  // Five bytes of noise come first, then three requests back to back in one write.
  for (const auto& r : {link::bareQuery(1, 0x01), link::bareQuery(2, 0x06), link::buildFrame(1, 0x2D, link::Bytes{1})})
    stream.insert(stream.end(), r.begin(), r.end());
  const auto got = test::ask(bus, stream);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0][4], 0x81);
  // Byte 0 of an answer carries the module address, so the second answer comes from module 2.
  EXPECT_EQ(got[1][0], 2);
  EXPECT_EQ(got[1][4], 0x86);
  EXPECT_EQ(got[2][4], 0xAD);
}

TEST(Requests, DamagedRequestIsIgnoredAndTheNextOneAnswered) {
  Bus bus(Bus::defaultModules({1}), 1);
  link::Bytes damaged = link::bareQuery(1, 0x03);
  // Flipping one bit of the last byte breaks only the checksum.
  damaged.back() ^= 0x01;
  link::Bytes otherBoard = link::bareQuery(1, 0x03);
  otherBoard[3] = 0x02;
  // The checksum is recomputed over bytes 1 to 6, so the frame is well formed and is refused only
  // for the changed byte 3.
  otherBoard.back() = link::checksum(std::span(otherBoard).subspan(1, 6));
  EXPECT_TRUE(test::ask(bus, damaged).empty());
  EXPECT_TRUE(test::ask(bus, otherBoard).empty());
  // The parser must not stay stuck after the two refused frames.
  const auto got = test::ask(bus, link::bareQuery(1, 0x01));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0][4], 0x81);
}

TEST(Requests, PartialRequestIsForgottenAfterSilence) {
  // The start of a coefficient write promises 74 bytes; a login after a pause must not be taken
  // as the rest of it.
  Bus bus(Bus::defaultModules({1}), 1);
  const link::Bytes write = link::buildFrame(1, 0x08, link::Bytes(66, 0x10));
  const link::Bytes login = link::bareQuery(1, 0x01);
  // The first 20 bytes arrive at 1000 and the login one millisecond past the gap, which is enough
  // to discard the pending bytes.
  bus.write(std::span(write).first(20), 1000);
  bus.write(login, 1000 + Bus::kRequestGapMs + 1);
  const auto got = test::drain(bus);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0][4], 0x81);
}

TEST(Requests, RequestArrivingInQuickChunksIsKept) {
  Bus bus(Bus::defaultModules({1}), 1);
  const link::Bytes write = link::buildFrame(1, 0x08, link::Bytes(66, 0x10));
  bus.write(std::span(write).first(20), 1000);
  // A gap of exactly kRequestGapMs still joins the chunks; the other test shows that one
  // millisecond more splits them.
  bus.write(std::span(write).subspan(20), 1000 + Bus::kRequestGapMs);
  const auto got = test::drain(bus);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0][4], 0x88);
  EXPECT_EQ(got[0][7], 0);
}

} // namespace
} // namespace bms::sim
