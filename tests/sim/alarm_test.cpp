// Alarm history transfers: totals, counts and records of each frame, recent-N, empty history, erase.

#include <gtest/gtest.h>

#include <tuple>

#include "sim/bus.h"
#include "sim_helpers.h"

namespace bms::sim {
namespace {

using test::u16At;
using Header = std::tuple<int, int, int>; // total, delivered so far, valid in this frame

// The header is three 16-bit words at data offsets 0, 2 and 4.
Header headerOf(const link::Bytes& frame) {
  const link::Bytes d = test::dataOf(frame);
  return {u16At(d, 0), u16At(d, 2), u16At(d, 4)};
}

// Records start after the 8-byte header, one after another. With long 84-byte records, slot 2
// starts at data offset 8 + 2 × 84 = 176.
link::Bytes slot(const link::Bytes& frame, std::size_t i, std::size_t recordSize) {
  const link::Bytes d = test::dataOf(frame);
  const auto begin = d.begin() + static_cast<std::ptrdiff_t>(8 + i * recordSize);
  return link::Bytes(begin, begin + static_cast<std::ptrdiff_t>(recordSize));
}

// Every alarm test builds a fresh bus, so an erase or a transfer in one test never affects
// another.
Bus busWith(int records, bool longAlarms = true) {
  auto modules = Bus::defaultModules({1});
  modules[0].alarmRecords = records;
  modules[0].longAlarms = longAlarms;
  return Bus(modules, 11);
}

// Checks that the frames carry exactly `expected` records, in order, and zeros in unused slots.
void expectRecords(const std::vector<link::Bytes>& frames, const std::vector<AlarmRecord>& expected, bool longLayout) {
  const std::size_t size = longLayout ? kLongRecordSize : kShortRecordSize;
  std::size_t next = 0;
  for (const link::Bytes& f : frames) {
    // Only the first `valid` slots of a frame hold records; the rest must be zero bytes.
    const int valid = std::get<2>(headerOf(f));
    for (std::size_t i = 0; i < kSlotsPerFrame; ++i) {
      if (static_cast<int>(i) < valid) {
        // This stops the test before it reads past `expected` when frames carry more records than
        // there are.
        ASSERT_LT(next, expected.size());
        EXPECT_EQ(slot(f, i, size), encodeRecord(expected[next++], longLayout)) << "record " << next;
      } else {
        EXPECT_EQ(slot(f, i, size), link::Bytes(size, 0)) << "unused slot " << i;
      }
    }
  }
  // Every expected record must have been seen, not just a prefix of them.
  EXPECT_EQ(next, expected.size());
}

TEST(Alarms, TwelveRecordsStreamAsThreeFrames) {
  Bus bus = busWith(12);
  const auto frames = test::ask(bus, link::bareQuery(1, 0x19));
  // The headers below show five records per frame, so twelve records go out as 5 + 5 + 2. The
  // second header word counts what has been delivered so far: 5, 10, 12.
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(headerOf(frames[0]), Header(12, 5, 5));
  EXPECT_EQ(headerOf(frames[1]), Header(12, 10, 5));
  EXPECT_EQ(headerOf(frames[2]), Header(12, 12, 2));
  // Reply code 0x99 sits at byte 4 of every frame of the transfer.
  for (const auto& f : frames) EXPECT_EQ(f[4], 0x99);
  expectRecords(frames, bus.module(1)->history().records(), true);
}

TEST(Alarms, RecentSevenAreTheNewestInOrder) {
  Bus bus = busWith(12);
  // Request 0x2D carries the count in its single payload byte.
  const auto frames = test::ask(bus, link::buildFrame(1, 0x2D, link::Bytes{7}));
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(headerOf(frames[0]), Header(7, 5, 5));
  EXPECT_EQ(headerOf(frames[1]), Header(7, 7, 2));
  for (const auto& f : frames) EXPECT_EQ(f[4], 0xAD);
  const auto& all = bus.module(1)->history().records();
  // The last seven records of the history go out oldest first, the same order they have in the
  // full history.
  expectRecords(frames, std::vector<AlarmRecord>(all.end() - 7, all.end()), true);
}

TEST(Alarms, RecentCountBeyondTheHistoryOrZeroGivesEverything) {
  // A count larger than the history (200 of 12) and a count of 0 both give all twelve records, so
  // the last frame has the full-history header.
  for (std::uint8_t n : {std::uint8_t{200}, std::uint8_t{0}}) {
    Bus bus = busWith(12);
    const auto frames = test::ask(bus, link::buildFrame(1, 0x2D, link::Bytes{n}));
    ASSERT_EQ(frames.size(), 3u) << int(n);
    EXPECT_EQ(headerOf(frames[2]), Header(12, 12, 2)) << int(n);
  }
}

TEST(Alarms, EmptyHistoryAnswersOneFrameOfZeros) {
  for (bool longLayout : {true, false}) {
    Bus bus = busWith(0, longLayout);
    const auto frames = test::ask(bus, link::bareQuery(1, 0x19));
    ASSERT_EQ(frames.size(), 1u);
    // An empty history still answers one frame at full size. The long and short lengths differ by
    // 20: five slots, each four bytes longer in the long layout (84 against 80).
    EXPECT_EQ(link::lengthField(frames[0]), longLayout ? 433 : 413);
    EXPECT_EQ(headerOf(frames[0]), Header(0, 0, 0));
    expectRecords(frames, {}, longLayout);
  }
}

TEST(Alarms, EraseEmptiesTheHistory) {
  Bus bus = busWith(12);
  const auto erased = test::ask(bus, link::bareQuery(1, 0x1A));
  ASSERT_EQ(erased.size(), 1u);
  // The erase is answered with reply code 0x9A.
  EXPECT_EQ(erased[0][4], 0x9A);
  EXPECT_TRUE(bus.module(1)->history().records().empty());
  // Asking for the history after an erase gives the empty-history frame.
  const auto frames = test::ask(bus, link::bareQuery(1, 0x19));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(headerOf(frames[0]), Header(0, 0, 0));
}

TEST(Alarms, FramesOfATransferFollowEachOtherInTime) {
  Bus bus = busWith(12);
  bus.write(link::bareQuery(1, 0x19), 1000);
  // Only the first frame is due at the write time.
  EXPECT_EQ(bus.takeDue(1000).size(), 1u);
  // The next frame becomes due one stream gap later.
  EXPECT_EQ(bus.nextDueMs(), 1000 + Bus::kStreamGapMs);
  // By two gaps after the write, both remaining frames are due together.
  EXPECT_EQ(bus.takeDue(1000 + 2 * Bus::kStreamGapMs).size(), 2u);
}

// ambientAt and cellsAt are byte offsets inside one encoded record.
struct RecordLayoutCase {
  bool longLayout;
  std::size_t size;
  std::size_t ambientAt;
  std::size_t cellsAt;
};

class RecordLayouts : public ::testing::TestWithParam<RecordLayoutCase> {};

TEST_P(RecordLayouts, FieldsSitAtTheirOffsets) {
  const auto& c = GetParam();
  AlarmRecord r;
  // start occupies bytes 0 to 7: the year as a 16-bit word, then one byte for each of the other
  // values. end follows at bytes 8 to 15, so its last value is at byte 15.
  r.start = {2013, 8, 1, 5, 9, 3, 7};
  r.end = {2013, 8, 1, 5, 9, 4, 0};
  r.state = 2;
  r.currentMilli = -1500;
  r.protection = (1U << 0) | (1U << 7);
  r.fault = 1U << 1;
  r.ambient = -4;
  r.cellMv[15] = 3321;
  const link::Bytes b = encodeRecord(r, c.longLayout);
  ASSERT_EQ(b.size(), c.size);
  EXPECT_EQ(u16At(b, 0), 2013);
  EXPECT_EQ(b[2], 8);
  EXPECT_EQ(b[4], 5);
  EXPECT_EQ(b[7], 7);
  EXPECT_EQ(b[15], 0);
  // state is a 32-bit word at 16 and the current a signed 32-bit word at 20, in milliamps here
  // (-1500).
  EXPECT_EQ(test::u32At(b, 16), 2u);
  EXPECT_EQ(test::i32At(b, 20), -1500);
  if (c.longLayout) {
    // The long layout keeps protection at 32 and fault at 36 as separate words. Bits 0 and 7 of
    // protection make 0x81.
    EXPECT_EQ(test::u32At(b, 32), 0x81u);
    EXPECT_EQ(test::u32At(b, 36), 0x2u);
  } else {
    // The short layout packs both into the word at 32, with fault shifted up 19 bits: 0x81 | (0x2
    // << 19) = 0x100081. That saves the four bytes between the two layouts.
    EXPECT_EQ(test::u32At(b, 32), 0x81u | (0x2u << 19)); // fault bits follow protection bits 0-18
  }
  // The ambient temperature is a 16-bit two's-complement value, read back here as a signed number
  // (-4).
  EXPECT_EQ(static_cast<std::int16_t>(u16At(b, c.ambientAt)), -4);
  // Cell values are 16-bit words, so cell 15 sits 15 × 2 = 30 bytes after the first cell.
  EXPECT_EQ(u16At(b, c.cellsAt + 30), 3321);
}

INSTANTIATE_TEST_SUITE_P(Sim, RecordLayouts,
                         ::testing::Values(RecordLayoutCase{true, 84, 40, 52}, RecordLayoutCase{false, 80, 36, 48}));

TEST(Alarms, GeneratedHistoryIsChronologicalAndStartsWithPowerOn) {
  // A generated history of 30 records; the test expects its first record to carry protection 15
  // and fault 15.
  const AlarmHistory h(11, 1, 30);
  ASSERT_EQ(h.records().size(), 30u);
  EXPECT_EQ(h.records()[0].protection, 15u);
  EXPECT_EQ(h.records()[0].fault, 15u);
  // Only the first six time fields are compared, as a tuple, so the order is decided by year
  // first, down to the second.
  const auto key = [](const DeviceTime& t) {
    return std::tuple(t.year, t.month, t.day, t.hour, t.minute, t.second);
  };
  for (std::size_t i = 1; i < h.records().size(); ++i) {
    // Each record starts strictly after the one before it and ends no earlier than it starts.
    EXPECT_LT(key(h.records()[i - 1].start), key(h.records()[i].start));
    EXPECT_LE(key(h.records()[i].start), key(h.records()[i].end));
  }
}

} // namespace
} // namespace bms::sim
