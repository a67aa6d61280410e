#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <stdexcept>

#include "link/frame.h"
#include "link/receiver.h"

using namespace bms::link;

namespace {

struct Collector {
  std::vector<Bytes> frames;
  Receiver receiver{[this](std::span<const std::uint8_t> f) { frames.emplace_back(f.begin(), f.end()); }};
};

// Records frames and, while the first one is being handled, calls back into the receiver.
struct ReentrantCollector {
  std::function<void(Receiver&)> duringFirstFrame;
  std::vector<Bytes> frames;
  int depth = 0;
  bool reentered = false;
  Receiver receiver{[this](std::span<const std::uint8_t> f) {
    reentered = reentered || depth > 0;
    ++depth;
    const Bytes copy(f.begin(), f.end());
    if (frames.empty() && duringFirstFrame) duringFirstFrame(receiver);
    // The frame handed in must still be intact after the callbacks.
    EXPECT_TRUE(std::equal(f.begin(), f.end(), copy.begin(), copy.end()));
    frames.push_back(copy);
    --depth;
  }};
};

Bytes telemetry(std::uint8_t address, std::uint8_t fill) { return buildResponse(address, 0x83, 0, Bytes(96, fill)); }

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Delivers the stream cut at every position, and byte by byte; each time exactly `expected` comes out.
void expectAtEveryCut(const Bytes& stream, const std::vector<Bytes>& expected, const std::string& name) {
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    Collector c;
    c.receiver.receive(std::span(stream).first(cut), 10);
    c.receiver.receive(std::span(stream).subspan(cut), 20);
    ASSERT_EQ(c.frames, expected) << name << ", cut at " << cut;
  }
  Collector c;
  for (std::size_t i = 0; i < stream.size(); ++i) c.receiver.receive(std::span(stream).subspan(i, 1), std::int64_t(i));
  EXPECT_EQ(c.frames, expected) << name << ", byte by byte";
}

// Line noise holding a false marker: command 0x83 with a length the catalogue does not accept
// (30), whose checksum passes by chance. Its span of 34 bytes covers `inner`, placed at offset 12.
Bytes falseFrameCovering(const Bytes& inner) {
  Bytes stream{0x01, 0x00, 30, 0x01, 0x83, 0x55, 0xAA, 0x00, 0x10, 0x20, 0x30, 0x40};
  stream.insert(stream.end(), inner.begin(), inner.end());
  while (stream.size() < 40) stream.push_back(0x5A);
  const std::size_t total = 34;
  const unsigned rest = checksum(std::span(stream).subspan(1, total - 2)) - stream[7];
  stream[7] = static_cast<std::uint8_t>(stream[total - 1] - rest); // makes the checksum pass
  EXPECT_TRUE(checksumIntact(std::span(stream).first(total)));
  return stream;
}

// A telemetry answer whose data hold a false frame (command 0x83, length 20, checksum passing).
Bytes telemetryHoldingFalseFrame() {
  Bytes data(96, 0x11);
  const Bytes inner{0x07, 0x00, 20, 0x01, 0x83, 0x55, 0xAA};
  std::copy(inner.begin(), inner.end(), data.begin() + 10);
  data[10 + 23] = checksum(std::span(data).subspan(11, 22));
  EXPECT_TRUE(checksumIntact(std::span(data).subspan(10, 24)));
  return buildResponse(1, 0x83, 0, data);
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

TEST(Receiver, PartialFrameIsDroppedOnlyByAnExpiry) {
  // The rest of a frame is never judged by when it is read: a reader held up between two reads
  // gets it late although it arrived in time. Only expire(), called when the port was found
  // empty, drops a partial frame, and only once it has had no new bytes for longer than the limit.
  const Bytes frame = telemetry(1, 0x01);
  const auto head = std::span(frame).first(40), rest = std::span(frame).subspan(40);
  struct Case {
    const char* name;
    std::optional<std::int64_t> expireAt;
    std::int64_t restAt;
    bool found;
  };
  const Case cases[] = {
      {"rest just in time", std::nullopt, Receiver::kStaleAfterMs, true},
      {"rest read late by a stalled reader", std::nullopt, 1000, true},
      {"expiry not yet due, rest read late", Receiver::kStaleAfterMs, 1000, true},
      {"expired, then the rest", Receiver::kStaleAfterMs + 1, Receiver::kStaleAfterMs + 2, false},
  };
  for (const Case& k : cases) {
    Collector c;
    c.receiver.receive(head, 0);
    if (k.expireAt) c.receiver.expire(*k.expireAt);
    c.receiver.receive(rest, k.restAt);
    EXPECT_EQ(c.frames.size(), k.found ? 1u : 0u) << k.name;
    if (!k.found) {
      EXPECT_LT(c.receiver.heldBytes(), frame.size()) << k.name;
    }
  }
}

TEST(Receiver, TruncatedFrameCompletedByLateBytesDoesNotSwallowTheNextAnswer) {
  // A module's answer cut short, never expired, then after a pause the next answer: the cut one
  // joined with the start of the next passes its checksum here (a data byte is chosen for it), and
  // its command and length are accepted. It must not swallow the answer that starts inside it.
  const Bytes answer = telemetry(2, 0x44);
  Bytes cut = telemetry(1, 0x10);
  cut.resize(40);
  const std::size_t total = answer.size(); // the cut frame claims as many bytes as a whole one
  Bytes joined = concat({cut, answer});
  const unsigned sum = checksum(std::span(joined).subspan(1, total - 2));
  joined[20] = static_cast<std::uint8_t>(joined[20] + joined[total - 1] - sum);
  ASSERT_TRUE(checksumIntact(std::span(joined).first(total)));
  const auto late = std::span(joined).subspan(cut.size());
  for (std::size_t at = 1; at < late.size(); ++at) {
    Collector c;
    c.receiver.receive(std::span(joined).first(cut.size()), 0);
    c.receiver.receive(late.first(at), 1000);
    c.receiver.receive(late.subspan(at), 1001);
    ASSERT_EQ(c.frames, std::vector<Bytes>{answer}) << "late bytes cut at " << at;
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

TEST(Receiver, FalseMarkerPassingItsChecksumDoesNotSwallowARealFrame) {
  const Bytes login = buildResponse(1, 0x81, 0), answer = telemetry(1, 0x66);
  const Bytes holding = telemetryHoldingFalseFrame();
  const Bytes unlisted = buildResponse(1, 0x83, 0, Bytes(25, 0x00)); // L = 30: not a length 0x83 has
  const Bytes rejected = buildResponse(1, 0x85, 0, Bytes(4, 0x00));   // a code the catalogue rejects
  struct Case {
    const char* name;
    Bytes stream;
    std::vector<Bytes> expected;
  };
  const Case cases[] = {
      {"short answer inside the false frame", falseFrameCovering(login), {login}},
      {"long answer starting inside it", falseFrameCovering(answer), {answer}},
      {"false frame inside an answer", telemetryHoldingFalseFrame(), {holding}},
      {"false frame inside an answer, then another", concat({holding, login}), {holding, login}},
      {"unlisted length on its own", unlisted, {unlisted}},
      {"rejected code on its own, then an answer", concat({rejected, login}), {rejected, login}},
  };
  for (const Case& c : cases) expectAtEveryCut(c.stream, c.expected, c.name);
}

TEST(Receiver, EveryFrameOfNoisyStreamIsFoundAtAnyEventSize) {
  // Answers between garbage and false markers with random lengths, as on a noisy line.
  std::mt19937 rng(11);
  Bytes stream;
  std::vector<Bytes> sent;
  const auto add = [&](const Bytes& bytes) { stream.insert(stream.end(), bytes.begin(), bytes.end()); };
  while (stream.size() < 300000) {
    switch (rng() % 4) {
    case 0: {
      Bytes data(96);
      for (auto& b : data) b = static_cast<std::uint8_t>(rng());
      sent.push_back(buildResponse(1, 0x83, 0, data));
      add(sent.back());
      break;
    }
    case 1:
      sent.push_back(buildResponse(1, 0x81, 0));
      add(sent.back());
      break;
    case 2:
      for (int i = 0, n = int(rng() % 64); i < n; ++i) stream.push_back(static_cast<std::uint8_t>(rng()));
      break;
    default: add({0x01, std::uint8_t(rng()), std::uint8_t(rng()), 0x01, 0x83, 0x55, 0xAA, 0x55, 0xAA});
    }
  }
  const auto receiveInEventsOf = [&](std::size_t eventSize) {
    std::vector<Bytes> got;
    Receiver receiver([&](std::span<const std::uint8_t> f) { got.emplace_back(f.begin(), f.end()); });
    for (std::size_t pos = 0; pos < stream.size(); pos += eventSize)
      receiver.receive(std::span(stream).subspan(pos, std::min(eventSize, stream.size() - pos)), 0);
    return got;
  };
  const std::vector<Bytes> inOneEvent = receiveInEventsOf(stream.size());
  for (std::size_t eventSize : {1u, 7u, 64u, 107u, 1000u, 4096u}) {
    const std::vector<Bytes> got = receiveInEventsOf(eventSize);
    // Every answer, in order; false frames that pass their checksum by chance may come in between.
    std::size_t found = 0;
    for (const Bytes& f : got)
      if (found < sent.size() && f == sent[found]) ++found;
    EXPECT_EQ(found, sent.size()) << "events of " << eventSize << " bytes";
    // No answer here overlaps another, so without pauses how the bytes were cut into events
    // changes nothing, false frames included. (Where two frames that pass overlap, the one whole
    // first wins, and that does depend on the cut.)
    EXPECT_TRUE(got == inOneEvent) << "events of " << eventSize << " bytes";
  }
}

TEST(Receiver, HandlerMayCallBackIntoTheReceiver) {
  const Bytes a = buildResponse(1, 0x81, 0), b = telemetry(1, 0x22), c = telemetry(2, 0x33), d = telemetry(3, 0x44);
  const Bytes e = telemetry(4, 0x55);
  const auto dHead = std::span(d).first(40), dTail = std::span(d).subspan(40);
  const auto cHead = std::span(c).first(50), cTail = std::span(c).subspan(50);
  struct Case {
    const char* name;
    std::function<void(Receiver&)> duringFirstFrame; // the first event is a, b and the head of d, at 0 ms
    std::vector<Bytes> expected;
  };
  const Case cases[] = {
      {"bytes arriving meanwhile are scanned after it",
       [&](Receiver& r) { r.receive(concat({Bytes(dTail.begin(), dTail.end()), c}), 5); },
       {a, b, d, c}},
      {"an expiry meanwhile drops the partial frame after it",
       [&](Receiver& r) {
         r.expire(1000);
         r.receive(dTail, 1001); // too late for the head
       },
       {a, b}},
      {"a nested loop of events and ticks keeps their order",
       [&](Receiver& r) {
         r.receive(dTail, 5);
         r.expire(50);
         r.receive(cHead, 60);
         r.expire(500); // the head of c is stale by now
         r.receive(cTail, 600);
         r.receive(e, 610);
       },
       {a, b, d, e}},
      {"a reset meanwhile drops what came before it",
       [&](Receiver& r) {
         r.receive(c, 1);
         r.reset();
         r.receive(e, 2);
       },
       {a, e}},
  };
  for (const Case& k : cases) {
    ReentrantCollector rc;
    rc.duringFirstFrame = k.duringFirstFrame;
    rc.receiver.receive(concat({a, b, Bytes(dHead.begin(), dHead.end())}), 0);
    EXPECT_EQ(rc.frames, k.expected) << k.name;
    EXPECT_FALSE(rc.reentered) << k.name;
    EXPECT_LE(rc.receiver.heldBytes(), 6u) << k.name;
  }
}

TEST(Receiver, FrameWhoseHandlerThrowsIsNotHandedOnAgain) {
  const Bytes a = buildResponse(1, 0x81, 0), b = telemetry(1, 0x22), d = telemetry(3, 0x44);
  std::vector<Bytes> frames;
  Receiver receiver([&](std::span<const std::uint8_t> f) {
    frames.emplace_back(f.begin(), f.end());
    if (frames.size() == 1) throw std::runtime_error("handler failed");
  });
  EXPECT_THROW(receiver.receive(concat({a, b, Bytes(d.begin(), d.begin() + 40)}), 0), std::runtime_error);
  receiver.receive(std::span(d).subspan(40), 5);
  EXPECT_EQ(frames, (std::vector<Bytes>{a, b, d}));
}

// A reader that sleeps until the receiver's count of missing bytes has come (as the serial port does
// on a pseudo-terminal) gets every answer the moment its last byte is in, never later, and never
// after reading ahead into the next one.
TEST(Receiver, ReaderWaitingForBytesToWholeGetsEachAnswerAtItsLastByte) {
  const Bytes shortAnswer = buildResponse(3, 0x81, 0);
  const Bytes longAnswer = telemetry(3, 0x42);
  const Bytes garbage{0x12, 0x00, 0xAA, 0x55};
  const std::vector<std::pair<std::string, Bytes>> streams = {
      {"answers back to back", concat({longAnswer, shortAnswer, longAnswer})},
      {"garbage between answers", concat({garbage, longAnswer, garbage, shortAnswer})},
      {"answer of the largest kind", buildResponse(9, 0x86, 0, Bytes(2000, 0x33))},
  };
  for (const auto& [name, stream] : streams) {
    SCOPED_TRACE(name);
    std::vector<std::size_t> ends; // where each frame ends in the stream, as found by the scanner
    {
      Collector all;
      all.receiver.receive(stream, 0);
      std::size_t at = 0;
      for (const Bytes& f : all.frames) {
        at = static_cast<std::size_t>(std::search(stream.begin() + at, stream.end(), f.begin(), f.end()) - stream.begin()) + f.size();
        ends.push_back(at);
      }
      ASSERT_FALSE(ends.empty());
    }
    Collector c;
    std::size_t delivered = 0;
    std::vector<std::size_t> seenAt;
    while (delivered < stream.size()) {
      const std::size_t want = c.receiver.bytesToWhole();
      ASSERT_GE(want, 1u);
      const std::size_t take = std::min(want, stream.size() - delivered);
      const std::size_t before = c.frames.size();
      c.receiver.receive(std::span(stream).subspan(delivered, take), std::int64_t(delivered));
      delivered += take;
      for (std::size_t i = before; i < c.frames.size(); ++i) seenAt.push_back(delivered);
    }
    EXPECT_EQ(seenAt, ends);
  }
}
