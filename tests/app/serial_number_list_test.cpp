/*
 * Checks how SerialNumberList reads and writes the [SequenceNum] section: how TotalNum limits the
 * entries read, how entries map to grid cells, how long values are cut, and that store and load
 * round-trip through a PrivateProfile while other sections stay intact. profileOf and numKeys
 * build a profile from known text so each test feeds the list exactly the file it needs.
 */
#include <gtest/gtest.h>

#include "app/serial_number_list.h"
#include "app_test_support.h"

namespace bms::app {
namespace {

link::PrivateProfile profileOf(const std::string& text) {
  link::PrivateProfile p;
  p.parse(text);
  return p;
}

// Produces NumN=SNN lines for from through to inclusive; numKeys(1, 2) gives Num1=SN1 and
// Num2=SN2, each ending in CRLF.
std::string numKeys(int from, int to) {
  std::string text;
  for (int n = from; n <= to; ++n) text += "Num" + std::to_string(n) + "=SN" + std::to_string(n) + "\r\n";
  return text;
}

TEST(SerialNumberList, TotalNumDecidesHowManyEntriesAreRead) {
  struct Case {
    const char* total; // nullptr: key missing
    std::size_t expectedCount;
  };
  // TotalNum is read as an 8-bit count: 0 becomes 256, 257 wraps to 1, -1 becomes 255, and
  // anything above 64 is held to the list's 64 entries. A missing or non-numeric value gives 1.
  // Keys up to Num70 exist, so only the count limits what is read.
  const Case cases[] = {
      {nullptr, 1}, // default 1
      {"3", 3},
      {"64", 64},
      {"0", 64},   // 0 counts as 256; the list keeps 64
      {"257", 1},  // an 8-bit count wraps
      {"-1", 64},  // 255
      {"abc", 1},  // no number: the default
  };
  for (const Case& c : cases) {
    std::string text = "[SequenceNum]\r\n";
    if (c.total) text += std::string("TotalNum=") + c.total + "\r\n";
    text += numKeys(1, 70);
    SerialNumberList list;
    list.set(50, "stale");
    list.load(profileOf(text));
    EXPECT_EQ(list.count(), c.expectedCount) << (c.total ? c.total : "(missing)");
    EXPECT_EQ(list.entry(1), "SN1");
    EXPECT_EQ(list.entry(c.expectedCount), "SN" + std::to_string(c.expectedCount));
    if (c.expectedCount < SerialNumberList::kEntries) {
      EXPECT_EQ(list.entry(c.expectedCount + 1), "");
    }
  }
}

// Entry n (from 1) lands in column (n-1)/32 and row (n-1)%32, so entry 33 is column 1, row 0.
// Cells past the loaded entries or past row 31 read as empty.
TEST(SerialNumberList, EntriesFillColumnsOfThirtyTwoRows) {
  SerialNumberList list;
  list.load(profileOf("[SequenceNum]\r\nTotalNum=40\r\n" + numKeys(1, 40)));
  EXPECT_EQ(SerialNumberList::cellOf(1), (SerialNumberList::Cell{0, 0}));
  EXPECT_EQ(SerialNumberList::cellOf(3), (SerialNumberList::Cell{0, 2}));
  EXPECT_EQ(SerialNumberList::cellOf(33), (SerialNumberList::Cell{1, 0}));
  EXPECT_EQ(list.cell(0, 2), "SN3");
  EXPECT_EQ(list.cell(0, 31), "SN32");
  EXPECT_EQ(list.cell(1, 0), "SN33");
  EXPECT_EQ(list.cell(2, 0), "");
  EXPECT_EQ(list.cell(0, 32), ""); // outside the rows
}

// Values are cut to 29 bytes; a two-byte UTF-8 character whose second byte would be the 30th is
// dropped whole, leaving 28 bytes.
TEST(SerialNumberList, LongSerialNumbersAreCutToTwentyNineBytesWithoutSplittingACharacter) {
  const std::string ascii(35, 'A');
  const std::string wide = std::string(28, 'B') + "é"; // 'é' would straddle byte 29
  SerialNumberList list;
  list.load(profileOf("[SequenceNum]\r\nTotalNum=2\r\nNum1=" + ascii + "\r\nNum2=" + wide + "\r\n"));
  EXPECT_EQ(list.entry(1), std::string(29, 'A'));
  EXPECT_EQ(list.entry(2), std::string(28, 'B'));
}

// TotalNum holds the highest set index (40), not the number of entries set (3). All 64 Num keys
// are written, empty ones included, and no Num65 key exists at all.
TEST(SerialNumberList, StoreWritesAllSixtyFourKeysAndTheHighestUsedEntryAsTotal) {
  SerialNumberList list;
  list.set(1, "A-1");
  list.set(2, "B-2");
  list.set(40, "C-40");
  link::PrivateProfile profile;
  list.store(profile);
  EXPECT_EQ(profile.value("SequenceNum", "TotalNum"), "40");
  EXPECT_EQ(profile.value("SequenceNum", "Num1"), "A-1");
  EXPECT_EQ(profile.value("SequenceNum", "Num40"), "C-40");
  EXPECT_EQ(profile.value("SequenceNum", "Num3"), "");
  EXPECT_EQ(profile.value("SequenceNum", "Num64"), "");
  EXPECT_FALSE(profile.value("SequenceNum", "Num65"));
}

// 35 distinct values are written, and the read compares all 64 entries, so the empty ones past 35
// must match too.
TEST(SerialNumberList, RoundTripThroughTheSettingsFile) {
  test::TempFolder folder;
  const auto path = folder.path() / "ParaSeting.ini";
  test::writeAll(path, "[CommSeting]\r\ncommset=COM4\r\n");

  SerialNumberList written;
  for (std::size_t n = 1; n <= 35; ++n) written.set(n, "M" + std::to_string(n * 7));
  link::PrivateProfile out(path);
  written.store(out);
  ASSERT_TRUE(out.save());

  SerialNumberList read;
  read.load(link::PrivateProfile(path));
  for (std::size_t n = 1; n <= SerialNumberList::kEntries; ++n) EXPECT_EQ(read.entry(n), written.entry(n)) << n;
  EXPECT_EQ(link::PrivateProfile(path).value("CommSeting", "commset"), "COM4");
  const std::string text = test::readAll(path);
  EXPECT_NE(text.find("TotalNum=35\r\n"), std::string::npos);
}

// With entries 2 and 5 stored, TotalNum becomes 5, yet count() reports 2 after every reload. Entry
// 2 is kept in place rather than moved to 1, across three store-load cycles.
TEST(SerialNumberList, ListWithGapsSurvivesRestarts) {
  test::TempFolder folder;
  const auto path = folder.path() / "ParaSeting.ini";
  SerialNumberList list;
  list.set(2, "BAT-2");
  list.set(5, "BAT-5");
  for (int run = 0; run < 3; ++run) { // the first close, then two restarts each ending in a close
    link::PrivateProfile settings(path);
    list.store(settings);
    ASSERT_TRUE(settings.save());
    list = SerialNumberList{};
    list.load(link::PrivateProfile(path));
    EXPECT_EQ(list.entry(2), "BAT-2") << "after run " << run;
    EXPECT_EQ(list.entry(5), "BAT-5") << "after run " << run;
    EXPECT_EQ(list.count(), 2u) << "after run " << run;
  }
}

// A value containing CRLF must not add a key: after serialising and reparsing, TotalNum is still
// 1.
TEST(SerialNumberList, LineBreaksInAnEntryCannotBreakTheFile) {
  SerialNumberList list;
  list.set(1, "A\r\nTotalNum=9");
  link::PrivateProfile profile;
  list.store(profile);
  link::PrivateProfile reread;
  reread.parse(profile.serialise());
  EXPECT_EQ(reread.value("SequenceNum", "TotalNum"), "1");
}

} // namespace
} // namespace bms::app
