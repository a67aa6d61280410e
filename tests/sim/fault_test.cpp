// Each injected fault changes what goes on the wire in its own visible way.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "link/receiver.h"
#include "sim/bus.h"
#include "sim_helpers.h"

namespace bms::sim {
namespace {

constexpr std::int64_t kAt = 1000;

struct FaultCase {
  const char* name;
  Faults faults;
  // Checks the deliveries of the faulty module against the clean frame.
  std::function<void(Bus& bus, const link::Bytes& clean)> check;
};

Faults with(std::function<void(Faults&)> set) {
  Faults f;
  set(f);
  return f;
}

class FaultTable : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultTable, ChangesTheAnswerToAKbQuery) {
  auto modules = Bus::defaultModules({1});
  Bus clean(modules, 1);
  modules[0].faults = GetParam().faults;
  Bus faulty(modules, 1);
  const auto reference = test::ask(clean, link::bareQuery(1, 0x07), kAt);
  ASSERT_EQ(reference.size(), 1u);
  faulty.write(link::bareQuery(1, 0x07), kAt);
  GetParam().check(faulty, reference[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Sim, FaultTable,
    ::testing::Values(
        FaultCase{"silent", with([](Faults& f) { f.silent = true; }),
                  [](Bus& bus, const link::Bytes&) {
                    EXPECT_TRUE(test::drain(bus).empty());
                    EXPECT_FALSE(bus.nextDueMs().has_value());
                  }},
        FaultCase{"bad_checksum", with([](Faults& f) { f.badChecksum = true; }),
                  [](Bus& bus, const link::Bytes& clean) {
                    const auto got = test::drain(bus);
                    ASSERT_EQ(got.size(), 1u);
                    EXPECT_FALSE(link::checksumIntact(got[0]));
                    EXPECT_TRUE(std::equal(clean.begin(), clean.end() - 1, got[0].begin(), got[0].end() - 1));
                  }},
        FaultCase{"wrong_address", with([](Faults& f) { f.wrongAddress = true; }),
                  [](Bus& bus, const link::Bytes& clean) {
                    const auto got = test::drain(bus);
                    ASSERT_EQ(got.size(), 1u);
                    EXPECT_EQ(got[0][0], 0x81);
                    EXPECT_TRUE(link::checksumIntact(got[0]));
                    EXPECT_TRUE(std::equal(clean.begin() + 1, clean.end(), got[0].begin() + 1, got[0].end()));
                  }},
        FaultCase{"status", with([](Faults& f) { f.status = 7; }),
                  [](Bus& bus, const link::Bytes& clean) {
                    const auto got = test::drain(bus);
                    ASSERT_EQ(got.size(), 1u);
                    EXPECT_EQ(got[0][7], 7);
                    EXPECT_TRUE(link::checksumIntact(got[0]));
                    EXPECT_EQ(test::dataOf(got[0]), test::dataOf(clean));
                  }},
        FaultCase{"split", with([](Faults& f) { f.splitAt = 4; }),
                  [](Bus& bus, const link::Bytes& clean) {
                    const auto first = bus.takeDue(kAt);
                    ASSERT_EQ(first.size(), 1u);
                    EXPECT_EQ(first[0].size(), 4u);
                    EXPECT_TRUE(bus.takeDue(kAt + Bus::kSplitGapMs - 1).empty());
                    const auto second = bus.takeDue(kAt + Bus::kSplitGapMs);
                    ASSERT_EQ(second.size(), 1u);
                    EXPECT_EQ(test::concat({first[0], second[0]}), clean);
                  }},
        FaultCase{"garbage", with([](Faults& f) { f.garbageBetween = 40; }),
                  [](Bus& bus, const link::Bytes& clean) {
                    const auto got = test::drain(bus);
                    ASSERT_EQ(got.size(), 1u);
                    ASSERT_EQ(got[0].size(), clean.size() + 40);
                    EXPECT_TRUE(std::equal(clean.begin(), clean.end(), got[0].begin() + 40));
                    EXPECT_EQ(std::count(got[0].begin(), got[0].begin() + 40, 0x55), 0);
                    EXPECT_EQ(std::count(got[0].begin(), got[0].begin() + 40, 0xAA), 0);
                  }},
        FaultCase{"delay", with([](Faults& f) { f.delayMs = 300; }),
                  [](Bus& bus, const link::Bytes& clean) {
                    EXPECT_EQ(bus.nextDueMs(), kAt + 300);
                    EXPECT_TRUE(bus.takeDue(kAt + 299).empty());
                    const auto got = bus.takeDue(kAt + 300);
                    ASSERT_EQ(got.size(), 1u);
                    EXPECT_EQ(got[0], clean);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Faults, SplitAndGarbageStreamsStillYieldEveryFrameToAReassemblingReceiver) {
  auto modules = Bus::defaultModules({1});
  Bus clean(modules, 2);
  modules[0].faults.splitAt = 100;
  modules[0].faults.garbageBetween = 9;
  Bus faulty(modules, 2);
  const auto expected = test::ask(clean, link::bareQuery(1, 0x19));
  faulty.write(link::bareQuery(1, 0x19), kAt);

  std::vector<link::Bytes> frames;
  link::Receiver receiver([&](std::span<const std::uint8_t> f) { frames.emplace_back(f.begin(), f.end()); });
  std::size_t events = 0;
  for (std::int64_t t = kAt; t < kAt + 500; t += 10) {
    for (const auto& delivery : faulty.takeDue(t)) {
      receiver.receive(delivery, t);
      ++events;
    }
  }
  EXPECT_EQ(events, 2 * expected.size());
  EXPECT_EQ(frames, expected);
}

TEST(Faults, ChangedAtRunTimeTakeEffectOnTheNextAnswer) {
  Bus bus(Bus::defaultModules({1}), 1);
  ASSERT_EQ(test::ask(bus, link::bareQuery(1, 0x01)).size(), 1u);
  bus.module(1)->faults().silent = true;
  EXPECT_TRUE(test::ask(bus, link::bareQuery(1, 0x01)).empty());
  bus.module(1)->faults() = Faults{};
  EXPECT_EQ(test::ask(bus, link::bareQuery(1, 0x01)).size(), 1u);
}

TEST(Texts, OnDemandTextIsAZeroTerminatedMessageFrame) {
  Bus bus(Bus::defaultModules({4}), 1);
  EXPECT_FALSE(bus.sendText(9, "nobody", kAt));
  ASSERT_TRUE(bus.sendText(4, "cell 3 high", kAt));
  const auto got = test::drain(bus);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0][0], 4);
  EXPECT_EQ(got[0][4], 0x94);
  EXPECT_EQ(got[0][7], 0);
  EXPECT_TRUE(link::checksumIntact(got[0]));
  EXPECT_EQ(test::dataOf(got[0]), (link::Bytes{'c', 'e', 'l', 'l', ' ', '3', ' ', 'h', 'i', 'g', 'h', 0}));
}

TEST(Texts, PeriodicTextsArriveOncePerPeriod) {
  auto modules = Bus::defaultModules({1, 2});
  modules[0].textPeriodMs = 1000;
  Bus bus(modules, 1);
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
  EXPECT_EQ(texts, 3u);
  bus.module(1)->faults().silent = true;
  EXPECT_TRUE(bus.takeDue(10'000).empty());
}

} // namespace
} // namespace bms::sim
