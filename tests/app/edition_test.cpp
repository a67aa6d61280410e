/*
 * Tests Edition, which keeps the edition in the first byte of Version.dat. load() reads that byte,
 * label() names it ("BMS" for 0, "3U" for 1, none for 2 or 255), and loadCalibrationPoints is
 * called only for the two labelled editions in these cases. select() rewrites the first byte in
 * place, keeps the rest of the file and reloads the points, but refuses while polling. Failures
 * come back as dialog messages or status text, not as exceptions, and a chosen edition stays in
 * use even when it cannot be saved.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "app/edition.h"
#include "app_test_support.h"
#include "support/bad_files.h"

namespace bms::app {
namespace {

using test::readAll;
using test::writeAll;

class EditionTest : public ::testing::Test {
protected:
  test::TempFolder folder;
  test::ScriptedDialogs dialogs;
  // file is built from folder, and edition from file and dialogs, so these members must stay in
  // this order of declaration.
  std::filesystem::path file = folder.path() / "Version.dat";
  Edition edition{file, dialogs};
  std::vector<int> loaded; // editions whose calibration points were loaded

  void SetUp() override {
    // The hook is attached after edition is built but before any test calls load(), so every call
    // is recorded.
    edition.loadCalibrationPoints = [this](int e) { loaded.push_back(e); };
  }
};

TEST_F(EditionTest, MissingFileIsCreatedEmptyReportedOnceAndReadsAsBms) {
  // A missing file is reported, then created with zero bytes and read as edition 0, whose points
  // still load.
  edition.load();
  EXPECT_EQ(dialogs.messages, (std::vector<std::string>{"No Version.dat for read！"}));
  EXPECT_EQ(edition.value(), 0);
  EXPECT_EQ(edition.label(), "BMS");
  EXPECT_EQ(loaded, (std::vector<int>{0}));
  ASSERT_TRUE(std::filesystem::is_regular_file(file));
  EXPECT_EQ(std::filesystem::file_size(file), 0u);

  edition.load(); // now present (empty): no second message
  EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(EditionTest, FirstByteDecidesLabelAndCalibrationPoints) {
  struct Case {
    std::string bytes;
    int value;
    std::optional<std::string> label;
    std::vector<int> loaded;
  };
  // Only byte 0 counts: "\x00\x01\x01" reads as 0 and "\x01\x00" as 1, while editions 2 and 255
  // get no label and load no points.
  const Case cases[] = {
      {std::string("\x01", 1), 1, "3U", {1}},
      {std::string("\x00\x01\x01", 3), 0, "BMS", {0}},
      {std::string("\x01\x00", 2), 1, "3U", {1}},
      {std::string("\x02", 1), 2, std::nullopt, {}},
      {std::string("\xFF\x01", 2), 255, std::nullopt, {}},
      {std::string(), 0, "BMS", {0}}, // empty file: nothing read, the edition stays 0
  };
  for (const Case& c : cases) {
    writeAll(file, c.bytes);
    // A fresh Edition for each case keeps values from carrying over, while the shared dialogs must
    // stay empty across all cases.
    Edition e(file, dialogs);
    std::vector<int> points;
    e.loadCalibrationPoints = [&](int v) { points.push_back(v); };
    e.load();
    EXPECT_EQ(e.value(), c.value) << testing::PrintToString(c.bytes);
    EXPECT_EQ(e.label(), c.label) << testing::PrintToString(c.bytes);
    EXPECT_EQ(points, c.loaded) << testing::PrintToString(c.bytes);
  }
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(EditionTest, VersionFileThatCannotBeReadIsReportedAndReadsAsBms) {
  // Binary content is what this file holds: its first byte counts, as above, however long it is.
  struct Expected {
    int value;
    const char* message; // nullptr: none
  };
  const std::map<std::string, Expected> expected = {
      {"folder", {0, "Version.dat cannot be used (it is a folder): the BMS edition is used."}},
      {"unreadable", {0, "Version.dat cannot be used (it cannot be opened ("}},
      {"binary garbage", {0, nullptr}},
      {"huge", {0xC7, nullptr}},
  };
  for (const ::bms::test::BadFile& bad : ::bms::test::badFiles()) {
    test::TempFolder where;
    const auto path = where.path() / "Version.dat";
    if (!bad.make(path)) continue; // running as root: every file is readable
    test::ScriptedDialogs shown;
    Edition e(path, shown);
    e.load();
    const Expected& want = expected.at(bad.kind);
    EXPECT_EQ(e.value(), want.value) << bad.kind;
    if (want.message) {
      ASSERT_EQ(shown.messages.size(), 1u) << bad.kind;
      EXPECT_EQ(shown.messages[0].rfind(want.message, 0), 0u) << shown.messages[0];
    } else {
      EXPECT_TRUE(shown.messages.empty()) << bad.kind;
    }
  }
  std::filesystem::create_directory(file);
  // write() returns false when a folder stands where the file should be.
  EXPECT_FALSE(edition.file().write(1)); // writing into a folder is skipped, not a crash
}

TEST_F(EditionTest, SelectingWritesTheFirstByteOnlyAndReloadsThePoints) {
  writeAll(file, std::string("\x01\x07\x09", 3));
  link::StatusLine status;
  ASSERT_TRUE(edition.select(0, false, status));
  // Only the first byte changes: "\x01\x07\x09" becomes "\x00\x07\x09", and the points for edition
  // 0 load again.
  EXPECT_EQ(readAll(file), std::string("\x00\x07\x09", 3));
  EXPECT_EQ(edition.label(), "BMS");
  EXPECT_EQ(loaded, (std::vector<int>{0}));

  ASSERT_TRUE(edition.select(1, false, status));
  EXPECT_EQ(readAll(file), std::string("\x01\x07\x09", 3));
  EXPECT_EQ(edition.value(), 1);
  EXPECT_EQ(edition.label(), "3U");
  EXPECT_EQ(loaded, (std::vector<int>{0, 1}));
  EXPECT_TRUE(dialogs.messages.empty());
  // A select that succeeds leaves the status line hidden.
  EXPECT_FALSE(status.visible());
}

TEST_F(EditionTest, WritingAMissingFileReportsAndCreatesIt) {
  link::StatusLine status;
  ASSERT_TRUE(edition.select(1, false, status));
  // A missing file is reported first, then created holding only the selected byte.
  EXPECT_EQ(dialogs.messages, (std::vector<std::string>{"No Version.dat for write!"}));
  EXPECT_EQ(readAll(file), std::string("\x01", 1));
}

TEST_F(EditionTest, SelectionThatCannotBeWrittenIsReportedButUsed) {
  struct Case {
    const char* name;
    std::function<std::filesystem::path(const std::filesystem::path& folder)> place;
    std::string message;
  };
  const Case cases[] = {
      {"folder in its place",
       [](const std::filesystem::path& folder) {
         // A folder with something inside sits at the file's path, so the file cannot be written.
         std::filesystem::create_directories(folder / "Version.dat" / "inside");
         return folder / "Version.dat";
       },
       "Version.dat cannot be written (it is a folder): the edition is not kept for the next start."},
      {"file where its folder should be",
       [](const std::filesystem::path& folder) {
         // A regular file named blocked occupies the parent folder's place, so the file cannot be
         // created.
         writeAll(folder / "blocked", "x");
         return folder / "blocked" / "Version.dat";
       },
       "Version.dat cannot be written (it cannot be created): the edition is not kept for the next start."},
  };
  for (const Case& c : cases) {
    test::TempFolder where;
    test::ScriptedDialogs shown;
    Edition e(c.place(where.path()), shown);
    link::StatusLine status;
    // select() still returns true: the edition is applied in memory, and only the message tells
    // the user that it was not saved.
    EXPECT_TRUE(e.select(1, false, status)) << c.name;
    ASSERT_FALSE(shown.messages.empty()) << c.name;
    EXPECT_EQ(shown.messages.back(), c.message) << c.name;
    EXPECT_EQ(e.label(), "3U") << c.name; // in use until the program closes
  }
}

TEST_F(EditionTest, SelectionIsRefusedWhilePolling) {
  writeAll(file, std::string("\x01", 1));
  edition.load();
  loaded.clear();
  link::StatusLine status;
  // While polling, select() refuses before touching the value, label, points or file; the status
  // line gives the reason in the failure colour.
  EXPECT_FALSE(edition.select(0, true, status));
  EXPECT_EQ(status.text(), "    Please turn off automatic query frist!");
  EXPECT_EQ(status.colour(), link::colour::kFailure);
  EXPECT_EQ(edition.value(), 1);
  EXPECT_EQ(edition.label(), "3U");
  EXPECT_TRUE(loaded.empty());
  EXPECT_EQ(readAll(file), std::string("\x01", 1));
}

} // namespace
} // namespace bms::app
