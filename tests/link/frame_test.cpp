/*
 * Checks the frame helpers against fixed wire bytes: the bare query and its checksum, the two-byte
 * big-endian length field and its place under the checksum, the checksum as the low byte of a
 * plain byte sum, the smallest response, and reading hex text back into bytes.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "link/frame.h"

using namespace bms::link;

TEST(Frame, BareQueryMatchesTheWireBytes) {
  // 0x00 + 0x04 + 0x01 + 0x03 + 0x55 + 0xAA = 0x107; the address is not summed.
  EXPECT_EQ(bareQuery(5, 0x03), (Bytes{0x05, 0x00, 0x04, 0x01, 0x03, 0x55, 0xAA, 0x07}));
  // With address 0 the last byte is still 0x07, the same as with address 5, so changing the
  // address leaves the checksum alone.
  EXPECT_EQ(bareQuery(0, 0x03).back(), 0x07);
  EXPECT_EQ(hexLine(bareQuery(5, 0x03)), "05 00 04 01 03 55 AA 07 ");
}

TEST(Frame, LengthFieldIsBigEndianAndCoveredByTheChecksum) {
  const Bytes data(432 - 4, 0x11); // 428 data bytes + status = L 433
  const Bytes frame = buildResponse(1, 0x99, 0, data);
  // The frame is the length field plus 4 bytes, 433 + 4 = 437, and 433 is 0x01B1, which is why
  // bytes 1 and 2 read 0x01 then 0xB1.
  ASSERT_EQ(frame.size(), 437u);
  EXPECT_EQ(frame[1], 0x01);
  EXPECT_EQ(frame[2], 0xB1);
  EXPECT_EQ(lengthField(frame), 433);
  EXPECT_TRUE(checksumIntact(frame));
  Bytes damaged = frame;
  damaged[1] = 0x00; // a different length no longer fits the frame
  EXPECT_FALSE(checksumIntact(damaged));
}

TEST(Frame, ChecksumIsTheLowByteOfTheSumAtEveryLengthAndAlignment) {
  std::mt19937 rng(3);
  Bytes bytes(700);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  // From offset 300 every byte is 0xFF, so the sum wraps past one byte many times and the cast to
  // uint8_t is really tested.
  std::fill(bytes.begin() + 300, bytes.end(), 0xFF); // long runs of the largest byte
  for (std::size_t from : {0u, 1u, 7u, 300u})
    for (std::size_t length = 0; from + length <= bytes.size(); ++length) {
      const auto run = std::span(bytes).subspan(from, length);
      const unsigned sum = std::accumulate(run.begin(), run.end(), 0u);
      ASSERT_EQ(checksum(run), static_cast<std::uint8_t>(sum)) << "from " << from << ", length " << length;
    }
}

TEST(Frame, StatusOnlyResponseIsNineBytes) {
  const Bytes frame = buildResponse(3, 0x81, 0);
  // The same size rule holds at the smallest length: 5 + 4 = 9 bytes.
  EXPECT_EQ(frame.size(), 9u);
  EXPECT_EQ(lengthField(frame), 5);
  EXPECT_TRUE(checksumIntact(frame));
}

TEST(Frame, ParseHexAcceptsLogTextAndRejectsJunk) {
  EXPECT_EQ(parseHex("05 00 04 01 03 55 AA 07 "), bareQuery(5, 3));
  EXPECT_EQ(parseHex("0x05,0x00 0401"), (Bytes{5, 0, 4, 1}));
  EXPECT_EQ(parseHex("aa"), (Bytes{0xAA}));
  EXPECT_FALSE(parseHex("0G"));
  EXPECT_FALSE(parseHex("123"));
  EXPECT_FALSE(parseHex("1 23"));
}
