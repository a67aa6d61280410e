#include <gtest/gtest.h>

#include <random>

#include "link/frame.h"
#include "link/receiver.h"

using namespace bms::link;

namespace {

struct Collector {
  std::vector<Bytes> frames;
  Receiver receiver{[this](std::span<const std::uint8_t> f) { frames.emplace_back(f.begin(), f.end()); }};
};

Bytes telemetry(std::uint8_t address, std::uint8_t fill) { return buildResponse(address, 0x83, 0, Bytes(96, fill)); }

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

} // namespace

TEST(Receiver, TwoFramesInOneEventInOrder) {
  Collector c;
  const Bytes a = buildResponse(1, 0x81, 0), b = telemetry(1, 0x22);
  c.receiver.receive(concat({a, b}), 0);
  ASSERT_EQ(c.frames.size(), 2u);
  EXPECT_EQ(c.frames[0], a);
  EXPECT_EQ(c.frames[1], b);
  EXPECT_EQ(c.receiver.heldBytes(), 0u);
}

TEST(Receiver, FrameSplitAtEveryPositionIsRecognisedOnce) {
  const Bytes garbage{0x12, 0x55, 0x00, 0xAA};
  const Bytes frame = telemetry(4, 0x55);
  const Bytes stream = concat({garbage, frame, garbage});
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    Collector c;
    c.receiver.receive(std::span(stream).first(cut), 10);
    c.receiver.receive(std::span(stream).subspan(cut), 20);
    ASSERT_EQ(c.frames.size(), 1u) << "cut at " << cut;
    EXPECT_EQ(c.frames[0], frame) << "cut at " << cut;
  }
}

TEST(Receiver, ByteByByteDeliveryLosesNothing) {
  const Bytes stream = concat({buildResponse(2, 0x81, 0), Bytes{0xFF, 0x55}, telemetry(2, 0xAA), buildResponse(2, 0x88, 0)});
  Collector c;
  for (std::size_t i = 0; i < stream.size(); ++i) c.receiver.receive(std::span(stream).subspan(i, 1), std::int64_t(i));
  EXPECT_EQ(c.frames.size(), 3u);
}

TEST(Receiver, BurstLongerThan3000BytesKeepsEveryFrame) {
  Bytes stream;
  for (int i = 0; i < 60; ++i) stream = concat({stream, Bytes{0x00, 0x55}, telemetry(1, std::uint8_t(i))});
  ASSERT_GT(stream.size(), 6000u);
  Collector c;
  c.receiver.receive(stream, 0);
  EXPECT_EQ(c.frames.size(), 60u);
}

TEST(Receiver, StalePartialFrameIsDroppedAfter100ms) {
  const Bytes frame = telemetry(1, 0x01);
  const auto head = std::span(frame).first(40), rest = std::span(frame).subspan(40);
  {
    Collector c;
    c.receiver.receive(head, 0);
    c.receiver.receive(rest, Receiver::kStaleAfterMs);
    EXPECT_EQ(c.frames.size(), 1u);
  }
  {
    Collector c;
    c.receiver.receive(head, 0);
    c.receiver.receive(rest, Receiver::kStaleAfterMs + 1);
    EXPECT_TRUE(c.frames.empty());
    EXPECT_LT(c.receiver.heldBytes(), frame.size());
  }
}

TEST(Receiver, BogusLengthDoesNotHideALaterFrame) {
  // A false marker claiming a 4000-byte frame, then a real frame: the real one is handed on at once.
  const Bytes bogus{0x01, 0x0F, 0x9C, 0x01, 0x83, 0x55, 0xAA, 0x00};
  const Bytes frame = buildResponse(1, 0x81, 0);
  Collector c;
  c.receiver.receive(concat({bogus, frame}), 0);
  ASSERT_EQ(c.frames.size(), 1u);
  EXPECT_EQ(c.frames[0], frame);
}

TEST(Receiver, MemoryStaysBoundedWhateverArrives) {
  std::mt19937 rng(7);
  const Bytes markers = [] {
    Bytes b;
    for (int i = 0; i < 4096; ++i) b.push_back(i % 2 ? 0xAA : 0x55);
    return b;
  }();
  const Bytes oneMarkerFrame = buildResponse(1, 0x94, 0, Bytes(4000, 0x55)); // a valid 4009-byte frame
  Collector c;
  for (int round = 0; round < 200; ++round) {
    Bytes chunk(1 + rng() % 3000);
    for (auto& b : chunk) b = static_cast<std::uint8_t>(rng());
    c.receiver.receive(chunk, round);
    c.receiver.receive(markers, round);
    ASSERT_LE(c.receiver.heldBytes(), Receiver::kMaxFrameSize + 8);
  }
  c.frames.clear();
  c.receiver.receive(oneMarkerFrame, 1000);
  EXPECT_EQ(c.frames.size(), 1u);
}
