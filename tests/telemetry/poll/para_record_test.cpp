// ParaRecord.dat and the settings page: the bytes written, missing, short and damaged files, the
// period check of "Confirm" and the module-number box.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>

#include "link/frame.h"
#include "link/link_state.h"
#include "support/bad_files.h"
#include "support/temp_dir.h"
#include "telemetry/para_record.h"

namespace bms::telemetry {
namespace {

// Reads the whole file as bytes, so a test can compare them with an expected image.
link::Bytes readBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return link::Bytes(std::istreambuf_iterator<char>(in), {});
}

// Creates or truncates the file and writes exactly the given bytes; an empty list leaves an
// existing, empty file.
void writeBytes(const std::filesystem::path& p, const link::Bytes& b) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Little-endian bytes of the two's-complement value, as the file stores flags and periods; 1000
// gives E8 03 00 00.
link::Bytes le32(std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u >> 16),
          static_cast<std::uint8_t>(u >> 24)};
}

// Each test gets its own temporary folder, and the page is bound to ParaRecord.dat inside it.
struct SettingsFixture : ::testing::Test {
  test::TempDir dir;
  std::filesystem::path file = dir.path() / "ParaRecord.dat";
  ParallelSettings page{file};
  ModuleTable table;
  link::LinkState link;
  std::vector<std::string> messages;
  // Collects every message text in order, so tests can check that none, or exactly one, was shown.
  Inform inform = [this](const bms::link::Message& m) { messages.push_back(m.text()); };
};

// Boxes 2 and 6 are modules 3 and 7. The 264-byte image is 64 four-byte flags followed by the
// multi period at 256 and the single period at 260, so slot 2's flag is at 8 and slot 6's at 24.
// The module number is the lowest ticked box plus one.
TEST_F(SettingsFixture, SavingBoxes3And7WritesTheirFlagsAndSelectsModule3) {
  // The file already exists, so no missing-file message is expected.
  writeBytes(file, {});
  page.boxes[2] = page.boxes[6] = true;
  page.multiPeriodText = "5";
  page.singlePeriodText = "120";
  const auto result = page.save(table, link, inform);

  EXPECT_TRUE(result.saved);
  EXPECT_EQ(result.moduleNumberText, "3");
  EXPECT_EQ(link.selectedAddress, 3);
  EXPECT_TRUE(messages.empty());
  const link::Bytes bytes = readBytes(file);
  ASSERT_EQ(bytes.size(), 264u);
  link::Bytes expected(264, 0);
  expected[8] = 1;
  expected[24] = 1;
  expected[256] = 5;
  expected[260] = 120;
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(table.presence[2], 1);
  EXPECT_EQ(table.presence[6], 1);
  EXPECT_EQ(table.multiPeriod, 5);
  EXPECT_EQ(table.singlePeriod, 120);
}

TEST_F(SettingsFixture, SaveThatCannotBeWrittenIsReportedAndNotClaimed) {
  const std::string notSaved = ": the module selection and periods are not saved.";
  struct Case {
    const char* name;
    std::function<std::filesystem::path(const std::filesystem::path& folder)> place;
    std::string message;
  };
  const Case cases[] = {
      {"folder in its place",
       [](const std::filesystem::path& folder) {
         // A non-empty folder stands at the file's own path, so it cannot be written over.
         std::filesystem::create_directories(folder / "ParaRecord.dat" / "inside");
         return folder / "ParaRecord.dat";
       },
       "ParaRecord.dat cannot be written (it is a folder)" + notSaved},
      {"file where its folder should be",
       [](const std::filesystem::path& folder) {
         // A regular file stands where the parent folder should be, so ParaRecord.dat cannot be
         // created under it.
         writeBytes(folder / "blocked", {1});
         return folder / "blocked" / "ParaRecord.dat";
       },
       "ParaRecord.dat cannot be written (it cannot be created)" + notSaved},
  };
  for (const Case& c : cases) {
    // A fresh folder for each case keeps one case's obstacle from reaching the next.
    test::TempDir where;
    ParallelSettings settings(c.place(where.path()));
    settings.boxes[2] = true;
    ModuleTable t;
    std::vector<std::string> shown;
    const auto result = settings.save(t, link, [&](const bms::link::Message& m) { shown.push_back(m.text()); });
    EXPECT_FALSE(result.saved) << c.name;
    EXPECT_TRUE(result.applied) << c.name; // the table polls what was chosen until the program closes
    EXPECT_EQ(t.presence[2], 1) << c.name;
    ASSERT_FALSE(shown.empty()) << c.name;
    EXPECT_EQ(shown.back(), c.message) << c.name;
  }
}

// The file starts as all 0xFF. With no box ticked, all 64 flags are cleared and the selected
// address becomes 65, one past the last module.
TEST_F(SettingsFixture, SavingWithNoBoxSelectsAddress65AndEmptiesTheModuleNumber) {
  writeBytes(file, link::Bytes(264, 0xFF));
  const auto result = page.save(table, link, inform);
  EXPECT_TRUE(result.saved);
  EXPECT_EQ(result.moduleNumberText, "");
  EXPECT_EQ(link.selectedAddress, 65);
  const PollFileImage image = pollFileImage(table);
  // The saved bytes match the table's image exactly, so every old 0xFF byte was overwritten.
  EXPECT_EQ(readBytes(file), link::Bytes(image.begin(), image.end()));
  EXPECT_EQ(std::count(table.presence.begin(), table.presence.end(), 0), 64);
}

// Numbers outside 1..120 give the period message, while text that is not an integer gives a
// message quoting it. Padding with spaces, as in " 7 ", is accepted.
TEST_F(SettingsFixture, PeriodsMustBeWholeNumbersFrom1To120) {
  struct Case {
    const char* multi;
    const char* single;
    const char* message; // nullptr: saved
  };
  const Case cases[] = {
      {"0", "5", "Please check period setting!"},
      {"5", "0", "Please check period setting!"},
      {"121", "1", "Please check period setting!"},
      {"1", "121", "Please check period setting!"},
      {"-3", "1", "Please check period setting!"},
      {"2.5", "1", "'2.5' is not a valid integer value"},
      {"1", "", "'' is not a valid integer value"},
      {"120", "120", nullptr},
      {"1", " 7 ", nullptr},
  };
  for (const Case& c : cases) {
    // Removing the file makes the exists check prove that a rejected save wrote nothing. It also
    // means an accepted save reports the missing file and still writes all 264 bytes.
    std::filesystem::remove(file);
    messages.clear();
    ParallelSettings settings(file);
    ModuleTable t;
    settings.boxes[0] = true;
    settings.multiPeriodText = c.multi;
    settings.singlePeriodText = c.single;
    const auto result = settings.save(t, link, inform);
    EXPECT_EQ(result.saved, c.message == nullptr) << c.multi << " / " << c.single;
    if (c.message) {
      EXPECT_EQ(messages, std::vector<std::string>{c.message});
      EXPECT_FALSE(std::filesystem::exists(file)) << "nothing stored";
      // A rejected save leaves the table untouched.
      EXPECT_EQ(t.presence[0], 0);
    } else {
      EXPECT_EQ(messages, std::vector<std::string>{"No paraRecord.dat for write!"});
      EXPECT_EQ(readBytes(file).size(), 264u);
    }
  }
}

// A missing file is created empty and reported once. The table keeps its values, and the page is
// filled from the table: box 9 ticked and period text "4".
TEST_F(SettingsFixture, MissingFileIsCreatedEmptyWithItsMessageAndLeavesTheTable) {
  table.presence[9] = 1;
  table.multiPeriod = 4;
  page.loadPollSettings(table, inform);
  EXPECT_EQ(messages, std::vector<std::string>{"No paraRecord.dat for read！"});
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(std::filesystem::file_size(file), 0u);
  EXPECT_EQ(table.presence[9], 1);
  EXPECT_EQ(table.multiPeriod, 4);
  EXPECT_TRUE(page.boxes[9]);
  EXPECT_EQ(page.multiPeriodText, "4");
}

// These 14 bytes are laid over the table's image. Slots 0..2 are replaced, slot 3 gets its two low
// bytes set to zero, and everything from slot 4 on, the periods included, stays as it was.
TEST_F(SettingsFixture, ShortFileFillsOnlyWhatItHolds) {
  // Slots 0..2 and half of slot 3's flag.
  link::Bytes bytes;
  for (std::int32_t v : {1, 0, 1}) {
    const auto b = le32(v);
    bytes.insert(bytes.end(), b.begin(), b.end());
  }
  bytes.push_back(0);
  bytes.push_back(0);
  writeBytes(file, bytes);
  table.presence.fill(1);
  // A value with every byte set makes the half-replaced slot visible as 0x01010000.
  table.presence[3] = 0x01010101;
  table.multiPeriod = 7;

  page.loadPollSettings(table, inform);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(table.presence[0], 1);
  EXPECT_EQ(table.presence[1], 0);
  EXPECT_EQ(table.presence[2], 1);
  EXPECT_EQ(table.presence[3], 0x01010000); // the two bytes read replace the low half only
  EXPECT_EQ(table.presence[4], 1);
  EXPECT_EQ(table.multiPeriod, 7);
  EXPECT_EQ(page.multiPeriodText, "7");
}

// Any non-zero flag ticks its box, but only a flag of exactly 1 makes the slot present. The module
// number box therefore lists only "12", slot 11 plus one. The out-of-range period is kept
// unchecked, and the extra 265th byte is ignored.
TEST_F(SettingsFixture, DamagedFlagsTickTheBoxButOnlyOnePolls) {
  link::Bytes bytes(264, 0);
  bytes[4 * 4] = 2;              // slot 4: 2
  // Byte 35 is the high byte of slot 8 in little-endian order, so the flag becomes negative.
  bytes[4 * 8 + 3] = 0x80;       // slot 8: negative
  bytes[4 * 11] = 1;             // slot 11: 1
  const auto multi = le32(1000); // out of range, kept as read
  std::copy(multi.begin(), multi.end(), bytes.begin() + 256);
  bytes.push_back(0xEE); // a longer file: the rest is not read
  writeBytes(file, bytes);

  const auto numbers = page.enterModuleNumberBox(table, inform);
  EXPECT_EQ(numbers, std::vector<std::string>{"12"});
  EXPECT_TRUE(page.boxes[4]);
  EXPECT_TRUE(page.boxes[8]);
  EXPECT_TRUE(page.boxes[11]);
  EXPECT_FALSE(page.boxes[5]);
  EXPECT_FALSE(table.present(4));
  EXPECT_TRUE(table.present(11));
  EXPECT_EQ(table.multiPeriod, 1000);
  EXPECT_EQ(table.singlePeriod, 0);
}

TEST_F(SettingsFixture, FileThatCannotBeReadIsReportedAndLeavesTheTable) {
  // Garbage is read as flags and periods like any content (DamagedFlagsTickTheBoxButOnlyOnePolls);
  // of a huge file only the first 264 bytes are read.
  const std::map<std::string, std::string> messages = {
      {"folder", "ParaRecord.dat cannot be used (it is a folder): the module selection and periods are not read from it."},
      {"unreadable", "ParaRecord.dat cannot be used (it cannot be opened ("}};
  for (const test::BadFile& bad : test::badFiles()) {
    test::TempDir folder;
    const auto path = folder.path() / "ParaRecord.dat";
    if (!bad.make(path)) continue; // running as root: every file is readable
    ModuleTable t;
    t.presence[5] = 1;
    t.multiPeriod = 9;
    std::vector<std::string> shown;
    readPollTable(t, path, [&](const bms::link::Message& m) { shown.push_back(m.text()); });
    if (messages.count(bad.kind)) {
      ASSERT_EQ(shown.size(), 1u) << bad.kind;
      // This is a prefix match, because the unreadable message goes on with the system's error
      // text after "opened (".
      EXPECT_EQ(shown[0].rfind(messages.at(bad.kind), 0), 0u) << shown[0];
      EXPECT_EQ(t.presence[5], 1) << bad.kind;
      EXPECT_EQ(t.multiPeriod, 9) << bad.kind;
    } else {
      EXPECT_TRUE(shown.empty()) << bad.kind;
      // start holds the file's first kPollFileSize bytes, with zeros where the file is shorter.
      // Kinds without a message must load exactly this as the table's image.
      link::Bytes start(kPollFileSize);
      std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(start.data()), kPollFileSize);
      EXPECT_EQ(pollFileImage(t), [&] {
        PollFileImage image{};
        std::copy(start.begin(), start.end(), image.begin());
        return image;
      }()) << bad.kind;
    }
  }
}

// Writing and then reading back gives the same flags and periods. The file did not exist
// beforehand, so the write reports its missing-file message but still returns true.
TEST_F(SettingsFixture, TableRoundTripsThroughTheFile) {
  table.presence[0] = 1;
  table.presence[63] = 1;
  table.multiPeriod = 30;
  table.singlePeriod = 2;
  ASSERT_TRUE(writePollTable(table, file, inform));
  ModuleTable back;
  readPollTable(back, file, inform);
  EXPECT_EQ(back.presence, table.presence);
  EXPECT_EQ(back.multiPeriod, 30);
  EXPECT_EQ(back.singlePeriod, 2);
  EXPECT_EQ(messages, std::vector<std::string>{"No paraRecord.dat for write!"});
}

} // namespace
} // namespace bms::telemetry
