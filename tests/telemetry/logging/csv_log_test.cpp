/*
 * Tests CsvLog, which appends rows built by logRow to one of three CSV files in a folder. The
 * first row written to a missing file creates it with its header (Outcome::Created). Rows written
 * to a file that exists already are added with no header (Outcome::Appended). The serial-number
 * column is present only in the SingleModule and MoreModule files. Failures leave no file, and on
 * each attempt they return BuildFailed or OpenFailed and show a message on the StatusLine in the
 * failure colour.
 */
#include <gtest/gtest.h>

#include "link/colour.h"
#include "support/temp_dir.h"
#include "telemetry/csv_log.h"
#include "telemetry/logging/logging_fixture.h"

namespace bms::telemetry {
namespace {

using test::exampleRecord;
using test::readFile;

constexpr const char* kTime = "2026-12-13 09-05-07";

// 38 column names, each followed by a comma, so the line ends with a comma before its CRLF.
const std::string kNoModuleHeader =
    "RecordTime,PACK,BATT,V1,V2,V3,V4,V5,V6,V7,V8,V9,V10,V11,V12,V13,V14,V15,V16,I,T1,T2,T3,T4,T5,T6,T7,T8,"
    "Others,Alarm,Protection,Fail,Balance,BattState,SOC,SOCHealth,DiscTimes,TotalDiscSOC,\r\n";
// The same names with SerialNO second, which makes 39.
const std::string kSerialHeader =
    "RecordTime,SerialNO,PACK,BATT,V1,V2,V3,V4,V5,V6,V7,V8,V9,V10,V11,V12,V13,V14,V15,V16,I,T1,T2,T3,T4,T5,T6,T7,"
    "T8,Others,Alarm,Protection,Fail,Balance,BattState,SOC,SOCHealth,DiscTimes,TotalDiscSOC,\r\n";
// The example record's values, each followed by a comma.
const std::string kExampleValues = "52000,51800,3250,3250,3250,3250,3250,3250,3250,3250,3250,3250,3250,3250,3250,"
                                   "3250,3250,3250,-1500,25,25,25,25,25,25,25,25,0,0,0,0,0,2,80,98,12,300,";

class CsvLogTest : public ::testing::Test {
protected:
  test::TempDir dir;
  link::StatusLine status;
  // Each test gets an empty temporary folder, and CsvLog writes its files directly in it.
  CsvLog log{dir.path(), status};
};

TEST_F(CsvLogTest, NoModuleFileOfTheExampleRecordByteForByte) {
  // The first record creates the file with the header and is written after it; the second follows.
  EXPECT_EQ(log.append(LogTable::NoModule, logRow(exampleRecord(), kTime)), CsvLog::Outcome::Created);
  EXPECT_EQ(log.append(LogTable::NoModule, logRow(exampleRecord(), "2026-12-13 09-05-08")),
            CsvLog::Outcome::Appended);

  const std::string expected = kNoModuleHeader + "2026-12-13 09-05-07," + kExampleValues + "\r\n" +
                               "2026-12-13 09-05-08," + kExampleValues + "\r\n";
  EXPECT_EQ(readFile(dir.path() / "NoModule.csv"), expected);
  // The status line stays hidden when writing succeeds.
  EXPECT_FALSE(status.visible()) << status.text();
}

TEST_F(CsvLogTest, EachFileHasItsHeaderAndSerialField) {
  struct Case {
    LogTable table;
    const char* file;
    std::string serial;
    std::string expected;
  };
  const Case cases[] = {
      {LogTable::NoModule, "NoModule.csv", "ignored", kNoModuleHeader + kTime + "," + kExampleValues + "\r\n"},
      {LogTable::SingleModule, "SingleModule.csv", "12", kSerialHeader + kTime + ",12," + kExampleValues + "\r\n"},
      {LogTable::MoreModule, "MoreModule.csv", "7", kSerialHeader + kTime + ",7," + kExampleValues + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    log.append(c.table, logRow(exampleRecord(), kTime, c.serial));
    EXPECT_EQ(readFile(dir.path() / c.file), c.expected);
  }
}

TEST_F(CsvLogTest, MoreModuleLineCarriesTheAddressAsSerialNumber) {
  log.append(LogTable::MoreModule, logRow(exampleRecord(), kTime, "7"));
  log.append(LogTable::MoreModule, logRow(exampleRecord(), kTime, "63"));
  // One header line plus the two data lines.
  const auto lines = test::crLfLines(readFile(log.path(LogTable::MoreModule)));
  ASSERT_EQ(lines.size(), 3u);
  const std::string serials[] = {"SerialNO", "7", "63"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto fields = test::csvFields(lines[i]);
    // Each line has one field for each of the 39 header names, and the comma that ends it adds no
    // field.
    ASSERT_EQ(fields.size(), 39u) << lines[i];
    EXPECT_EQ(lines[i].back(), ',');
    EXPECT_EQ(fields[1], serials[i]);
  }
}

TEST_F(CsvLogTest, SignedAndUnsignedFieldsAsThePageShowsThem) {
  log.append(LogTable::NoModule, logRow(test::extremeRecord(), kTime));
  const auto lines = test::crLfLines(readFile(log.path(LogTable::NoModule)));
  ASSERT_EQ(lines.size(), 2u);
  const auto fields = test::csvFields(lines[1]);
  // Following the header, field 1 is PACK, 17 and 18 are V15 and V16, 19 is I, 27 is T8, 30 is
  // Protection and 35 is SOCHealth. The signed fields keep their minus signs, and V16 and the
  // 32-bit words print unsigned.
  ASSERT_EQ(fields.size(), 38u);
  struct Case {
    std::size_t field;
    const char* text;
  };
  // Field 0 is the record time; value entry i is field i + 1.
  for (const Case c : {Case{1, "-7"}, Case{17, "3250"}, Case{18, "65535"}, Case{19, "-1500"}, Case{27, "-40"},
                       Case{30, "2147483649"}, Case{35, "4294967295"}}) {
    EXPECT_EQ(fields[c.field], c.text) << "field " << c.field;
  }
}

TEST_F(CsvLogTest, ExistingFileGetsOnlyTheDataLine) {
  // The file exists beforehand with other content. The log must keep that content and add its data
  // line without a header.
  test::writeFile(dir.path() / "SingleModule.csv", "kept\r\n");
  EXPECT_EQ(log.append(LogTable::SingleModule, logRow(exampleRecord(), kTime, "3")), CsvLog::Outcome::Appended);
  EXPECT_EQ(readFile(dir.path() / "SingleModule.csv"), std::string("kept\r\n") + kTime + ",3," + kExampleValues + "\r\n");
}

TEST(CsvLogFailure, MessageOnTheStatusLineAndNoFile) {
  struct Case {
    const char* name;
    void (*prepare)(const std::filesystem::path& root);
    std::filesystem::path folder; // below the root
    CsvLog::Outcome outcome;
    std::string_view message;
  };
  // The first two cases cannot create the file's folder and give BuildFailed. In the third,
  // NoModule.csv is a directory, so it cannot be opened as a file and gives OpenFailed.
  const Case cases[] = {
      {"missing folder", [](const std::filesystem::path&) {}, "DataAccess", CsvLog::Outcome::BuildFailed,
       csv_message::kBuildFailed},
      {"folder is a file", [](const std::filesystem::path& root) { test::writeFile(root / "DataAccess", "x"); },
       "DataAccess", CsvLog::Outcome::BuildFailed, csv_message::kBuildFailed},
      {"file cannot be opened",
       [](const std::filesystem::path& root) { std::filesystem::create_directories(root / "DataAccess" / "NoModule.csv"); },
       "DataAccess", CsvLog::Outcome::OpenFailed, csv_message::kOpenFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir root;
    c.prepare(root.path());
    link::StatusLine status;
    CsvLog log(root.path() / c.folder, status);
    for (int i = 0; i < 2; ++i) { // every record reports again
      // The status is reset before each append, so the second pass checks a new report rather than
      // the first one left over.
      status = link::StatusLine();
      EXPECT_EQ(log.append(LogTable::NoModule, logRow(exampleRecord(), kTime)), c.outcome);
      // The message is shown after four leading spaces.
      EXPECT_EQ(status.text(), "    " + std::string(c.message));
      EXPECT_EQ(status.colour(), link::colour::kFailure);
    }
    // No regular file may be left at the log's path after a failure.
    EXPECT_FALSE(std::filesystem::is_regular_file(log.path(LogTable::NoModule)));
  }
}

} // namespace
} // namespace bms::telemetry
