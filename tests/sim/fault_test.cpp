// Each injected fault changes what goes on the wire in its own visible way.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "link/command_catalogue.h"
#include "link/receiver.h"
#include "sim/bus.h"
#include "sim_helpers.h"

namespace bms::sim {
namespace {

// One request time shared by every fault case and by the timing checks inside them.
constexpr std::int64_t kAt = 1000;

struct FaultCase {
  const char* name;
  Faults faults;
  // Checks the deliveries of the faulty module against the clean frame.
  std::function<void(Bus& bus, const link::Bytes& clean)> check;
};

// Builds a Faults by letting a lambda set just the field a case is about.
Faults with(std::function<void(Faults&)> set) {
  Faults f;
  set(f);
  return f;
}

class FaultTable : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultTable, ChangesTheAnswerToAKbQuery) {
  auto modules = Bus::defaultModules({1});
  // The clean bus is built before the faults are set, from the same config otherwise. Its answer
  // is the reference frame the faulty answer is compared with.
  Bus clean(modules, 1);
  modules[0].faults = GetParam().faults;
  Bus faulty(modules, 1);
  const auto reference = test::ask(clean, link::bareQuery(1, 0x07), kAt);
  ASSERT_EQ(reference.size(), 1u);
  // The faulty bus is only written to, never drained here. Each check takes the deliveries itself,
  // because split and delay depend on when they are taken.
  faulty.write(link::bareQuery(1, 0x07), kAt);
  GetParam().check(faulty, reference[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Sim, FaultTable,
    ::testing::Values(
        FaultCase{"silent", with([](Faults& f) { f.silent = true; }),
                  [](Bus& bus, const link::Bytes&) {
                    EXPECT_TRUE(test::drain(bus).empty());
                    // A silent module schedules nothing, so the bus has no next due time.
                    EXPECT_FALSE(bus.nextDueMs().has_value());
                  }},
        FaultCase{"bad_checksum", with([](Faults& f) { f.badChecksum = true; }),
                  [](Bus& bus, const link::Bytes& clean) {
                    const auto got = test::drain(bus);
                    ASSERT_EQ(got.size(), 1u);
                    EXPECT_FALSE(link::checksumIntact(got[0]));
                    // Every byte but the last matches the clean frame: only the trailing checksum
                    // byte is changed.
                    EXPECT_TRUE(std::equal(clean.begin(), clean.end() - 1, got[0].begin(), got[0].end() - 1));
                  }},
        FaultCase{"wrong_address", with([](Faults& f) { f.wrongAddress = true; }),
                  [](Bus& bus, const link::Bytes& clean) {
                    const auto got = test::drain(bus);
                    ASSERT_EQ(got.size(), 1u);
                    EXPECT_EQ(got[0][0], 0x81);
                    // Only byte 0 differs from the clean frame, yet the checksum still holds, so
                    // the checksum does not cover the address byte.
                    EXPECT_TRUE(link::checksumIntact(got[0]));
                    EXPECT_TRUE(std::equal(clean.begin() + 1, clean.end(), got[0].begin() + 1, got[0].end()));
                  }},
        FaultCase{"status", with([](Faults& f) { f.status = 7; }),
                  [](Bus& bus, const link::Bytes& clean) {
                    const auto got = test::drain(bus);
                    ASSERT_EQ(got.size(), 1u);
                    EXPECT_EQ(got[0][7], 7);
                    // The checksum is recomputed over the new status byte, and the data stays the
                    // same.
                    EXPECT_TRUE(link::checksumIntact(got[0]));
                    EXPECT_EQ(test::dataOf(got[0]), test::dataOf(clean));
                  }},
        FaultCase{"split", with([](Faults& f) { f.splitAt = 4; }),
                  [](Bus& bus, const link::Bytes& clean) {
                    const auto first = bus.takeDue(kAt);
                    ASSERT_EQ(first.size(), 1u);
                    EXPECT_EQ(first[0].size(), 4u);
                    // The rest is held for exactly kSplitGapMs: one millisecond before that gap,
                    // nothing is due.
                    EXPECT_TRUE(bus.takeDue(kAt + Bus::kSplitGapMs - 1).empty());
                    const auto second = bus.takeDue(kAt + Bus::kSplitGapMs);
                    ASSERT_EQ(second.size(), 1u);
                    // Joined together, the two pieces give back the clean frame byte for byte.
                    EXPECT_EQ(test::concat({first[0], second[0]}), clean);
                  }},
        FaultCase{"garbage", with([](Faults& f) { f.garbageBetween = 40; }),
                  [](Bus& bus, const link::Bytes& clean) {
                    const auto got = test::drain(bus);
                    ASSERT_EQ(got.size(), 1u);
                    ASSERT_EQ(got[0].size(), clean.size() + 40);
                    EXPECT_TRUE(std::equal(clean.begin(), clean.end(), got[0].begin() + 40));
                    // The 40 garbage bytes contain neither marker byte, so they cannot begin a
                    // false frame.
                    EXPECT_EQ(std::count(got[0].begin(), got[0].begin() + 40, 0x55), 0);
                    EXPECT_EQ(std::count(got[0].begin(), got[0].begin() + 40, 0xAA), 0);
                  }},
        FaultCase{"delay", with([](Faults& f) { f.delayMs = 300; }),
                  [](Bus& bus, const link::Bytes& clean) {
                    EXPECT_EQ(bus.nextDueMs(), kAt + 300);
                    // The answer is due exactly 300 ms after the request, not a millisecond
                    // earlier.
                    EXPECT_TRUE(bus.takeDue(kAt + 299).empty());
                    const auto got = bus.takeDue(kAt + 300);
                    ASSERT_EQ(got.size(), 1u);
                    EXPECT_EQ(got[0], clean);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Faults, SplitAndGarbageStreamsStillYieldEveryFrameToAReassemblingReceiver) {
  auto modules = Bus::defaultModules({1});
  Bus clean(modules, 2);
  // Every alarm frame here is longer than 100 bytes, so each is cut in two, with 9 bytes of
  // garbage added as well.
  modules[0].faults.splitAt = 100;
  modules[0].faults.garbageBetween = 9;
  Bus faulty(modules, 2);
  const auto expected = test::ask(clean, link::bareQuery(1, 0x19));
  faulty.write(link::bareQuery(1, 0x19), kAt);

  std::vector<link::Bytes> frames;
  link::Receiver receiver([&](std::span<const std::uint8_t> f) { frames.emplace_back(f.begin(), f.end()); });
  std::size_t events = 0;
  // Polling every 10 ms for 500 ms, each delivery is handed to the receiver with the time it was
  // taken.
  for (std::int64_t t = kAt; t < kAt + 500; t += 10) {
    for (const auto& delivery : faulty.takeDue(t)) {
      receiver.receive(delivery, t);
      ++events;
    }
  }
  // Each of the three frames arrives as two deliveries.
  EXPECT_EQ(events, 2 * expected.size());
  // The receiver skips the garbage and rejoins the pieces into exactly the clean frames.
  EXPECT_EQ(frames, expected);
}

TEST(Faults, ChangedAtRunTimeTakeEffectOnTheNextAnswer) {
  Bus bus(Bus::defaultModules({1}), 1);
  ASSERT_EQ(test::ask(bus, link::bareQuery(1, 0x01)).size(), 1u);
  // faults() gives write access to the live settings, so the next answer already follows the
  // change.
  bus.module(1)->faults().silent = true;
  EXPECT_TRUE(test::ask(bus, link::bareQuery(1, 0x01)).empty());
  bus.module(1)->faults() = Faults{};
  EXPECT_EQ(test::ask(bus, link::bareQuery(1, 0x01)).size(), 1u);
}

TEST(Texts, OnDemandTextIsAZeroTerminatedMessageFrame) {
  Bus bus(Bus::defaultModules({4}), 1);
  // Address 9 is not on the bus: sendText reports false and queues nothing.
  EXPECT_FALSE(bus.sendText(9, "nobody", kAt));
  ASSERT_TRUE(bus.sendText(4, "cell 3 high", kAt));
  const auto got = test::drain(bus);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0][0], 4);
  EXPECT_EQ(got[0][4], 0x94);
  EXPECT_EQ(got[0][7], 0);
  EXPECT_TRUE(link::checksumIntact(got[0]));
  // The data is the text followed by a single zero byte.
  EXPECT_EQ(test::dataOf(got[0]), (link::Bytes{'c', 'e', 'l', 'l', ' ', '3', ' ', 'h', 'i', 'g', 'h', 0}));
}

TEST(Texts, PeriodicTextsArriveOncePerPeriod) {
  auto modules = Bus::defaultModules({1, 2});
  modules[0].textPeriodMs = 1000;
  Bus bus(modules, 1);
  // Periodic texts do not start at time 0; the first one is due one period in.
  EXPECT_TRUE(bus.takeDue(0).empty());
  EXPECT_EQ(bus.nextDueMs(), 1000);
  std::size_t texts = 0;
  for (std::int64_t t = 0; t <= 3500; t += 100) {
    for (const auto& d : bus.takeDue(t)) {
      EXPECT_EQ(d[0], 1);
      EXPECT_EQ(d[4], 0x94);
      ++texts;
    }
  }
  // Between 0 and 3500 ms, module 1 sends at 1000, 2000 and 3000. Module 2 has no period and sends
  // nothing.
  EXPECT_EQ(texts, 3u);
  bus.module(1)->faults().silent = true;
  // A silent module also stops its periodic texts.
  EXPECT_TRUE(bus.takeDue(10'000).empty());
}


// --- Faults drawn per answer ---

struct Drawn {
  std::vector<Bus::SentAnswer> sent;   // what the journal learned
  std::vector<link::Bytes> deliveries; // what went out, in order
};

// Live-measurement queries to modules 2, 3, 4, 2, ... of a bus of modules 1..4 under the mix;
// everything that becomes due is taken.
Drawn drawAnswers(const FaultMix& mix, int requests) {
  auto modules = Bus::defaultModules({1, 2, 3, 4});
  // With serialReply set on all modules, every answer has the same reply code and size.
  for (ModuleConfig& m : modules) m.serialReply = true;
  Bus bus(modules, 3);
  bus.setFaultMix(mix);
  // stampAnswers numbers each answer into its data, as the stamp test below reads back.
  bus.stampAnswers = true;
  Drawn d;
  bus.journal = [&](const Bus::SentAnswer& s) { d.sent.push_back(s); };
  for (int i = 0; i < requests; ++i) {
    // 2 + i % 3 cycles through addresses 2, 3 and 4. Everything due is drained after each write,
    // so deliveries stay in request order.
    bus.write(link::bareQuery(static_cast<std::uint8_t>(2 + i % 3), 0x03), kAt);
    for (auto& delivery : test::drain(bus)) d.deliveries.push_back(std::move(delivery));
  }
  return d;
}

struct DamageCase {
  const char* name;
  // A pointer to one rate in FaultMix, so a single test can set each kind of damage in turn.
  double FaultMix::*rate;
  // Checks what was sent for one answer against the frame as the module made it.
  std::function<void(const link::Bytes& wire, const link::Bytes& frame)> check;
};

class DamageTable : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamageTable, SpoilsEveryAnswerItIsDrawnFor) {
  FaultMix mix;
  // A rate of 1 draws that damage for every answer.
  mix.*(GetParam().rate) = 1;
  const Drawn d = drawAnswers(mix, 30);
  ASSERT_EQ(d.sent.size(), 30u);
  for (const auto& s : d.sent) {
    EXPECT_FALSE(s.valid);
    // The journal names the damage it drew, and that name must be the case's name.
    EXPECT_EQ(damageName(s.plan.damage), GetParam().name);
    GetParam().check(s.wire, s.frame);
  }
  link::Bytes joined, wires;
  for (const auto& delivery : d.deliveries) joined.insert(joined.end(), delivery.begin(), delivery.end());
  for (const auto& s : d.sent) wires.insert(wires.end(), s.wire.begin(), s.wire.end());
  // Joining the deliveries must give exactly what the journal recorded as sent, in the same order.
  EXPECT_EQ(joined, wires) << "the journal shows what went out";
}

// Both frames must be the same length; they may differ only at the positions listed. {1, 2}, for
// example, allows only the length field to differ.
bool sameExcept(const link::Bytes& a, const link::Bytes& b, std::initializer_list<std::size_t> skip) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && std::find(skip.begin(), skip.end(), i) == skip.end()) return false;
  return true;
}

INSTANTIATE_TEST_SUITE_P(
    Sim, DamageTable,
    ::testing::Values(
        DamageCase{"bad-checksum", &FaultMix::badChecksum,
                   [](const link::Bytes& wire, const link::Bytes& frame) {
                     EXPECT_FALSE(link::checksumIntact(wire));
                     EXPECT_TRUE(sameExcept(wire, frame, {frame.size() - 1}));
                   }},
        DamageCase{"bogus-length", &FaultMix::bogusLength,
                   [](const link::Bytes& wire, const link::Bytes& frame) {
                     const auto length = link::lengthField(wire);
                     // A bogus length is one of three values: 0, 1 or 0xFFFF.
                     EXPECT_TRUE(length == 0 || length == 1 || length == 0xFFFF) << length;
                     EXPECT_TRUE(sameExcept(wire, frame, {1, 2}));
                   }},
        DamageCase{"other-address", &FaultMix::otherAddress,
                   [](const link::Bytes& wire, const link::Bytes& frame) {
                     EXPECT_NE(wire[0], frame[0]);
                     // The false address belongs to another module of this bus, so a receiver
                     // cannot dismiss it as unknown. The checksum stays intact because byte 0 is
                     // outside it.
                     EXPECT_TRUE(wire[0] >= 1 && wire[0] <= 4) << int(wire[0]) << " is a module of the bus";
                     EXPECT_TRUE(link::checksumIntact(wire));
                     EXPECT_TRUE(sameExcept(wire, frame, {0}));
                   }},
        DamageCase{"truncated", &FaultMix::truncated,
                   [](const link::Bytes& wire, const link::Bytes& frame) {
                     EXPECT_FALSE(wire.empty());
                     EXPECT_LT(wire.size(), frame.size());
                     // A truncated answer is a non-empty, strict prefix of the real frame.
                     EXPECT_TRUE(std::equal(wire.begin(), wire.end(), frame.begin()));
                   }}),
    [](const auto& info) {
      std::string name = info.param.name;
      // Test parameter names may not contain '-', so the damage name is rewritten with '_'.
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

TEST(FaultMix, SplitNoiseAndDelayKeepAnswersWholeAndInTime) {
  FaultMix mix;
  // All three effects are drawn for every answer at once.
  mix.split = mix.noise = mix.delayed = 1;
  auto modules = Bus::defaultModules({1, 2});
  for (ModuleConfig& m : modules) m.serialReply = true;
  Bus bus(modules, 5);
  bus.setFaultMix(mix);
  std::vector<Bus::SentAnswer> sent;
  bus.journal = [&](const Bus::SentAnswer& s) { sent.push_back(s); };
  std::map<std::string, int> falseLengths; // of the false frame starts in the noise
  for (int i = 0; i < 200; ++i) {
    // Requests are 1000 ms apart, enough for each answer to arrive in full before the next
    // request.
    const std::int64_t at = kAt + i * 1000;
    bus.write(link::bareQuery(1, 0x03), at);
    // The journal entry is already there when write returns, so the plan can be checked before
    // anything is taken.
    const Bus::SentAnswer& s = sent.back();
    ASSERT_TRUE(s.valid);
    ASSERT_GE(s.plan.pieces, 2);
    // The frame comes whole after its noise.
    ASSERT_EQ(s.wire.size(), s.plan.noiseBytes + s.frame.size());
    EXPECT_TRUE(std::equal(s.frame.begin(), s.frame.end(), s.wire.end() - static_cast<std::ptrdiff_t>(s.frame.size())));
    // A false start is looked for wherever the marker pair lies wholly inside the noise. Five
    // header bytes come before the markers, so scanning starts at 5 and the length is read from 5
    // bytes before the marker.
    for (std::size_t m = 5; m + 1 < s.plan.noiseBytes; ++m) {
      if (s.wire[m] != 0x55 || s.wire[m + 1] != 0xAA) continue;
      const auto length = link::lengthField(std::span(s.wire).subspan(m - 5));
      // False lengths are sorted into 0, 1, 65535, or any other value, counted as "short".
      falseLengths[length <= 1 || length == 0xFFFF ? std::to_string(length) : "short"]++;
    }
    // In pieces, the last of them within the delay and the gaps allowed.
    link::Bytes joined;
    int pieces = 0;
    std::int64_t last = at;
    // Polling every millisecond up to the longest possible delay plus the most pieces times the
    // longest gap catches every piece.
    for (std::int64_t t = at; t <= at + FaultMix::kMaxDelayMs + FaultMix::kMaxPieces * FaultMix::kMaxPieceGapMs; ++t) {
      for (const auto& piece : bus.takeDue(t)) {
        joined.insert(joined.end(), piece.begin(), piece.end());
        ++pieces;
        last = t;
      }
    }
    EXPECT_EQ(joined, s.wire);
    EXPECT_EQ(pieces, s.plan.pieces);
    // The last piece arrives within the drawn delay plus one full gap for each piece after the
    // first.
    EXPECT_LE(last - at, s.plan.delayMs + (s.plan.pieces - 1) * FaultMix::kMaxPieceGapMs);
    EXPECT_GE(s.plan.delayMs, 1);
  }
  // Over 200 answers, every kind of false length must turn up at least once.
  for (const char* kind : {"0", "1", "65535", "short"}) EXPECT_GT(falseLengths[kind], 0) << kind;
}

TEST(FaultMix, LateAnswerComesAfterTheNextRequestAndBeforeItsAnswer) {
  FaultMix mix;
  mix.late = 1;
  Bus bus(Bus::defaultModules({1, 2}), 1);
  bus.setFaultMix(mix);
  bus.write(link::bareQuery(1, 0x01), kAt);
  // The late answer is still held 500 ms after its request.
  EXPECT_TRUE(bus.takeDue(kAt + 500).empty());
  // Only the first answer is late. The mix is cleared, so the next answer goes out on time.
  bus.setFaultMix({});
  bus.write(link::bareQuery(2, 0x01), kAt + 600);
  const auto got = bus.takeDue(kAt + 600);
  // The next request releases the held answer, and it is delivered before that request's own
  // answer.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], link::buildResponse(1, 0x81, 0));
  EXPECT_EQ(got[1], link::buildResponse(2, 0x81, 0));

  // Without a next request it goes out all the same, at last.
  bus.setFaultMix(mix);
  bus.write(link::bareQuery(2, 0x02), kAt + 2000);
  // With no next request, the held answer goes out exactly kLateHoldMs after its request.
  EXPECT_TRUE(bus.takeDue(kAt + 2000 + Bus::kLateHoldMs - 1).empty());
  EXPECT_EQ(bus.takeDue(kAt + 2000 + Bus::kLateHoldMs).size(), 1u);
}

TEST(FaultMix, StampedAnswersCarryTheirNumberInTheOthersWord) {
  // An empty mix leaves every answer clean, so each delivery is the frame the journal recorded.
  const Drawn d = drawAnswers({}, 3);
  ASSERT_EQ(d.deliveries.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(d.sent[i].number, i + 1);
    EXPECT_TRUE(d.sent[i].valid);
    EXPECT_EQ(d.deliveries[i], d.sent[i].frame);
    EXPECT_TRUE(link::checksumIntact(d.deliveries[i]));
    // The answer's number, counted from 1, is the 32-bit word at data offset 60.
    EXPECT_EQ(test::u32At(d.deliveries[i], link::kResponseDataOffset + 60), i + 1);
  }
}

// Noise "AD hi lo 01 CODE 55 AA x" before an answer, x chosen so that the false frame's checksum comes
// out right where it ends: `length` + 4 bytes from its start.
link::Bytes falseFrameBefore(const link::Bytes& answer, std::uint8_t code, std::uint16_t length) {
  // The false frame starts with address 0x64 (shown as "AD" in the comment above). The byte at 7
  // holds 0 until x is known.
  link::Bytes wire = {0x64, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length & 0xFF),
                      link::kBoardType, code, link::kMarker1, link::kMarker2, 0};
  wire.insert(wire.end(), answer.begin(), answer.end());
  // end is where a frame with this length field would finish. If that lies beyond the wire, or is
  // too short to hold a checksum after byte 7, the wire is returned with x left at 0.
  const std::size_t end = std::size_t{length} + 4;
  if (end > wire.size() || end < 9) return wire;
  const std::uint8_t others = link::checksum(std::span(wire).subspan(1, end - 2));
  wire[7] = static_cast<std::uint8_t>(wire[end - 1] - others);
  return wire;
}

TEST(FaultMix, AnAnswerIsMaskedOnlyByAWholeAcceptedFalseFrameReachingIntoIt) {
  Bus bus(Bus::defaultModules({1}), 1);
  const link::Bytes answer = test::ask(bus, link::bareQuery(1, 0x07)).at(0);
  // A reply code and a length the catalogue accepts, ending inside the answer.
  std::optional<std::pair<std::uint8_t, std::uint16_t>> accepted;
  // This finds the first reply code, then the smallest length from 6, that the catalogue accepts
  // and whose false frame ends inside the answer: at most 8 bytes of false header plus the
  // answer's size.
  for (int code = 0x81; code <= 0xFF && !accepted; ++code)
    for (std::uint16_t length = 6; std::size_t{length} + 4 <= 8 + answer.size() && !accepted; ++length)
      if (link::responseInfo(static_cast<std::uint8_t>(code)).accepts(length)) accepted.emplace(code, length);
  ASSERT_TRUE(accepted.has_value());
  const auto [code, length] = *accepted;

  const link::Bytes masking = falseFrameBefore(answer, code, length);
  ASSERT_TRUE(link::checksumIntact(std::span(masking).first(std::size_t{length} + 4)));
  // The answer starts at offset 8, right after the false header, and a whole accepted false frame
  // reaches into it.
  EXPECT_TRUE(maskedByNoise(masking, 8));

  link::Bytes wrongSum = masking;
  // Flipping one bit of x breaks the false frame's checksum, so it no longer masks the answer.
  wrongSum[7] ^= 1;
  EXPECT_FALSE(maskedByNoise(wrongSum, 8));
  link::Bytes rejected = falseFrameBefore(answer, 0x03, length); // a request code: never accepted
  // A false frame with a request code is never accepted, so it cannot mask the answer either.
  EXPECT_FALSE(maskedByNoise(rejected, 8));
  // The same false frame whole before the answer does not overlap it.
  link::Bytes before = {0x64, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length & 0xFF),
                        link::kBoardType, code, link::kMarker1, link::kMarker2};
  // The false frame is padded with 0x11 to its length plus 3 bytes, and the checksum appended
  // makes length plus 4, ending just before the answer.
  before.resize(std::size_t{length} + 3, 0x11);
  before.push_back(link::checksum(std::span(before).subspan(1)));
  ASSERT_TRUE(link::checksumIntact(before));
  const std::size_t answerAt = before.size();
  before.insert(before.end(), answer.begin(), answer.end());
  // A false frame that ends before the answer starts does not reach into it, so it does not mask
  // it.
  EXPECT_FALSE(maskedByNoise(before, answerAt));
}

} // namespace
} // namespace bms::sim
