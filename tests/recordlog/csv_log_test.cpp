/*
 * Checks CsvLog, which appends lines to one CSV file for each LogTable in a folder. The tests
 * cover the exact bytes written (CRLF line ends, a comma after every value), creating a file with
 * its header, appending to files left by other programs, failure outcomes and messages, writes cut
 * short by a file size limit, files removed or replaced while the log keeps them open, and several
 * writers racing on a fresh folder. CsvLogTest gives each test its own temporary folder and a log
 * on it. add() formats one record with csvLine and returns only the outcome.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <sstream>
#include <thread>

#include "support/temp_dir.h"
#include "recordlog/csv_log.h"
#include "recordlog/logging_fixture.h"

namespace bms::recordlog {
namespace {

using test::exampleRecord;
using test::readFile;

// Record time text used in every line, so expected files can be written out in full.
constexpr const char* kTime = "2026-12-13 09-05-07";

const std::string kNoModuleHeader =
    "RecordTime,PACK,BATT,V1,V2,V3,V4,V5,V6,V7,V8,V9,V10,V11,V12,V13,V14,V15,V16,I,T1,T2,T3,T4,T5,T6,T7,T8,"
    "Others,Alarm,Protection,Fail,Balance,BattState,SOC,SOCHealth,DiscTimes,TotalDiscSOC,\r\n";
const std::string kSerialHeader =
    "RecordTime,SerialNO,PACK,BATT,V1,V2,V3,V4,V5,V6,V7,V8,V9,V10,V11,V12,V13,V14,V15,V16,I,T1,T2,T3,T4,T5,T6,T7,"
    "T8,Others,Alarm,Protection,Fail,Balance,BattState,SOC,SOCHealth,DiscTimes,TotalDiscSOC,\r\n";
// The example record's values, each followed by a comma.
const std::string kExampleValues = "52000,51800,3250,3250,3250,3250,3250,3250,3250,3250,3250,3250,3250,3250,3250,"
                                   "3250,3250,3250,-1500,25,25,25,25,25,25,25,25,0,0,0,0,0,2,80,98,12,300,";

class CsvLogTest : public ::testing::Test {
protected:
  test::TempDir dir;
  CsvLog log{dir.path()};

  // append takes a list of lines and returns an outcome with an error text; add passes a single
  // line.
  CsvLog::Outcome add(LogTable table, const LogRow& row) { return log.append(table, {csvLine(table, row)}).outcome; }
};

TEST_F(CsvLogTest, NoModuleFileOfTheExampleRecordByteForByte) {
  // The first record creates the file with the header and is written after it; the second follows.
  EXPECT_EQ(add(LogTable::NoModule, logRow(exampleRecord(), kTime)), CsvLog::Outcome::Created);
  // The same record one second later, so the two lines differ only in their time.
  EXPECT_EQ(add(LogTable::NoModule, logRow(exampleRecord(), "2026-12-13 09-05-08")), CsvLog::Outcome::Appended);

  // Header and data lines each end with CRLF, and the header's field names each carry a trailing
  // comma as the values do.
  const std::string expected = kNoModuleHeader + "2026-12-13 09-05-07," + kExampleValues + "\r\n" +
                               "2026-12-13 09-05-08," + kExampleValues + "\r\n";
  EXPECT_EQ(readFile(dir.path() / "NoModule.csv"), expected);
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
    add(c.table, logRow(exampleRecord(), kTime, c.serial));
    EXPECT_EQ(readFile(dir.path() / c.file), c.expected);
  }
}

TEST_F(CsvLogTest, MoreModuleLineCarriesTheAddressAsSerialNumber) {
  add(LogTable::MoreModule, logRow(exampleRecord(), kTime, "7"));
  add(LogTable::MoreModule, logRow(exampleRecord(), kTime, "63"));
  const auto lines = test::crLfLines(readFile(log.path(LogTable::MoreModule)));
  // The header plus two lines; each holds 39 fields: time, serial number and the 37 values.
  ASSERT_EQ(lines.size(), 3u);
  const std::string serials[] = {"SerialNO", "7", "63"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto fields = test::csvFields(lines[i]);
    ASSERT_EQ(fields.size(), 39u) << lines[i];
    EXPECT_EQ(lines[i].back(), ',');
    EXPECT_EQ(fields[1], serials[i]);
  }
}

TEST_F(CsvLogTest, SignedAndUnsignedFieldsAsThePageShowsThem) {
  add(LogTable::NoModule, logRow(test::extremeRecord(), kTime));
  const auto lines = test::crLfLines(readFile(log.path(LogTable::NoModule)));
  ASSERT_EQ(lines.size(), 2u);
  const auto fields = test::csvFields(lines[1]);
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

TEST_F(CsvLogTest, ExistingFileGetsOnlyTheDataLines) {
  struct Case {
    const char* name;
    std::string before;
    std::string kept; // what of `before` the file starts with afterwards
  };
  const std::string line = std::string(kTime) + ",3," + kExampleValues;
  const Case cases[] = {
      {"ends with a line end", "kept\r\n", "kept\r\n"},
      {"ends in the middle of a line", "kept\r\n2026-12-13 09-0", "kept\r\n2026-12-13 09-0\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir folder;
    CsvLog fresh(folder.path());
    test::writeFile(folder.path() / "SingleModule.csv", c.before);
    const auto result = fresh.append(LogTable::SingleModule, {line, line});
    EXPECT_EQ(result.outcome, CsvLog::Outcome::Appended) << result.error;
    EXPECT_EQ(readFile(folder.path() / "SingleModule.csv"), c.kept + line + "\r\n" + line + "\r\n");
  }
  // An empty file (left by another program) is a file without its header yet.
  test::TempDir folder;
  test::writeFile(folder.path() / "SingleModule.csv", "");
  // An empty file counts as new: the outcome is Created and the header is written before the line.
  EXPECT_EQ(CsvLog(folder.path()).append(LogTable::SingleModule, {line}).outcome, CsvLog::Outcome::Created);
  EXPECT_EQ(readFile(folder.path() / "SingleModule.csv"), kSerialHeader + line + "\r\n");
}

TEST(CsvLogFailure, OutcomeAndMessageAndNoFile) {
  struct Case {
    const char* name;
    void (*prepare)(const std::filesystem::path& root);
    CsvLog::Outcome outcome;
    std::string_view message;
  };
  // A missing folder, or a plain file in its place, fails as BuildFailed; a folder at the CSV
  // file's name fails as OpenFailed. Each result carries an error text and leaves no regular file
  // behind.
  const Case cases[] = {
      {"missing folder", [](const std::filesystem::path&) {}, CsvLog::Outcome::BuildFailed, csv_message::kBuildFailed},
      {"folder is a file", [](const std::filesystem::path& root) { test::writeFile(root / "DataAccess", "x"); },
       CsvLog::Outcome::BuildFailed, csv_message::kBuildFailed},
      {"file cannot be opened",
       [](const std::filesystem::path& root) { std::filesystem::create_directories(root / "DataAccess" / "NoModule.csv"); },
       CsvLog::Outcome::OpenFailed, csv_message::kOpenFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir root;
    c.prepare(root.path());
    CsvLog log(root.path() / "DataAccess");
    const auto result = log.append(LogTable::NoModule, {csvLine(LogTable::NoModule, logRow(exampleRecord(), kTime))});
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(CsvLog::message(result.outcome), c.message);
    EXPECT_FALSE(std::filesystem::is_regular_file(log.path(LogTable::NoModule)));
  }
}

// The process's file size limit stops a write part way, as a full disk does (EFBIG instead of ENOSPC).
class FileSizeLimit {
public:
  // SIGXFSZ is ignored first, so going over the limit fails the write call instead of ending the
  // test process. active_ records whether the lower soft limit took effect.
  explicit FileSizeLimit(rlim_t bytes) {
    previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  // Puts back the old limit and the old signal handler when the guard leaves scope.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousSignal_);
  }
  bool active() const { return active_; }

private:
  // Limit in force before construction, restored by the destructor.
  rlimit previous_{};
  void (*previousSignal_)(int) = nullptr;
  bool active_ = false;
};

TEST_F(CsvLogTest, AWriteCutShortLeavesTheFileAsItWasAndTheNextLineStartsOnItsOwn) {
  const std::string first = csvLine(LogTable::MoreModule, logRow(exampleRecord(), kTime, "1"));
  const std::string second = csvLine(LogTable::MoreModule, logRow(exampleRecord(), kTime, "2"));
  const std::string third = csvLine(LogTable::MoreModule, logRow(exampleRecord(), kTime, "3"));
  ASSERT_TRUE(log.append(LogTable::MoreModule, {first}).ok());
  const std::string before = readFile(log.path(LogTable::MoreModule));
  {
    // Room for half of the next line: the bytes that fit reach the disk, then the write fails.
    FileSizeLimit limit(before.size() + second.size() / 2);
    ASSERT_TRUE(limit.active());
    const auto result = log.append(LogTable::MoreModule, {second, third});
    // A write cut short reports OpenFailed with an error text.
    EXPECT_EQ(result.outcome, CsvLog::Outcome::OpenFailed);
    EXPECT_FALSE(result.error.empty());
  }
  // The part of the line that reached the disk does not remain: the file reads exactly as before
  // the failed append.
  EXPECT_EQ(readFile(log.path(LogTable::MoreModule)), before);

  // Without the limit both lines follow the earlier ones directly, with no stray bytes between.
  ASSERT_TRUE(log.append(LogTable::MoreModule, {second, third}).ok());
  EXPECT_EQ(readFile(log.path(LogTable::MoreModule)), before + second + "\r\n" + third + "\r\n");
}

TEST(CsvLogFailure, ANewFileThatCannotBeWrittenWholeIsNotLeftBehind) {
  test::TempDir dir;
  CsvLog log(dir.path());
  {
    FileSizeLimit limit(100); // less than the header
    ASSERT_TRUE(limit.active());
    // With a limit below the header size, a new file fails as BuildFailed rather than OpenFailed.
    EXPECT_EQ(log.append(LogTable::NoModule, {"x,"}).outcome, CsvLog::Outcome::BuildFailed);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "neither the file nor a draft of it is left";
}

// The log keeps its file open between lines: a file that another program removes, moves away or
// replaces meanwhile gets no more lines; they go to whatever is at the name then.
TEST(CsvLogReplacedFile, LinesGoToTheFileAtTheNameNeverToOneMovedAway) {
  const std::string first = csvLine(LogTable::MoreModule, logRow(exampleRecord(), kTime, "1")) + "\r\n";
  const std::string second = csvLine(LogTable::MoreModule, logRow(exampleRecord(), kTime, "2")) + "\r\n";
  struct Case {
    const char* name;
    void (*change)(const std::filesystem::path& file);
    CsvLog::Outcome outcome;
    std::string atName; // the file at the name afterwards
    std::string opened; // the file that was open
  };
  const Case cases[] = {
      {"removed", [](const std::filesystem::path& file) { std::filesystem::remove(file); }, CsvLog::Outcome::Created,
       kSerialHeader + second, kSerialHeader + first},
      {"moved away",
       [](const std::filesystem::path& file) { std::filesystem::rename(file, file.parent_path() / "kept.csv"); },
       CsvLog::Outcome::Created, kSerialHeader + second, kSerialHeader + first},
      {"replaced by a file ending in the middle of a line",
       [](const std::filesystem::path& file) {
         test::writeFile(file.parent_path() / "other", "other,");
         std::filesystem::rename(file.parent_path() / "other", file);
       },
       CsvLog::Outcome::Appended, "other,\r\n" + second, kSerialHeader + first},
      {"emptied in place", [](const std::filesystem::path& file) { std::filesystem::resize_file(file, 0); },
       CsvLog::Outcome::Created, kSerialHeader + second, kSerialHeader + second},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    CsvLog log(dir.path());
    const auto file = log.path(LogTable::MoreModule);
    // The first line goes in without its CRLF, since append adds one; first and second keep theirs
    // so file contents can be compared.
    ASSERT_EQ(log.append(LogTable::MoreModule, {first.substr(0, first.size() - 2)}).outcome, CsvLog::Outcome::Created);
    ASSERT_EQ(log.append(LogTable::MoreModule, {}).outcome, CsvLog::Outcome::Appended); // now it is open
    std::filesystem::create_hard_link(file, dir.path() / "opened"); // to see the open file whatever its name
    c.change(file);
    const auto result = log.append(LogTable::MoreModule, {second.substr(0, second.size() - 2)});
    EXPECT_EQ(result.outcome, c.outcome) << result.error;
    // Removed, moved or emptied: a fresh file with its header is made at the name. Replaced: the
    // other file gets a line end, then the line. The hard link shows that the file held open
    // received nothing more, except when it was emptied in place, because then it is still the
    // file at the name.
    EXPECT_EQ(readFile(file), c.atName);
    EXPECT_EQ(readFile(dir.path() / "opened"), c.opened);
  }

  // A folder at the name: the lines fail as for any file that cannot be opened, until it goes.
  test::TempDir dir;
  CsvLog log(dir.path());
  const auto file = log.path(LogTable::NoModule);
  ASSERT_TRUE(log.append(LogTable::NoModule, {"a,"}).ok());
  ASSERT_TRUE(log.append(LogTable::NoModule, {"b,"}).ok());
  std::filesystem::rename(file, dir.path() / "kept.csv");
  std::filesystem::create_directory(file);
  // A folder at the name fails as OpenFailed with an error that says it is not a file. Once the
  // folder is removed, the next append creates a fresh file, and the moved file keeps its two
  // lines.
  const auto blocked = log.append(LogTable::NoModule, {"c,"});
  EXPECT_EQ(blocked.outcome, CsvLog::Outcome::OpenFailed);
  EXPECT_NE(blocked.error.find("is not a file"), std::string::npos) << blocked.error;
  std::filesystem::remove(file);
  EXPECT_EQ(log.append(LogTable::NoModule, {"c,"}).outcome, CsvLog::Outcome::Created);
  EXPECT_EQ(readFile(file), kNoModuleHeader + "c,\r\n");
  EXPECT_EQ(readFile(dir.path() / "kept.csv"), kNoModuleHeader + "a,\r\nb,\r\n");
}

// Writers of their own on one fresh folder (a service and a manual run, each with its CsvLog),
// started together: the file is created once, with its header as the first line, and every line of
// every writer follows it whole.
TEST(CsvLogSharedFolder, TwoWritersCreateTheFileOnceWithItsHeaderFirst) {
  // Many short rounds give the creation race repeated chances to show up; each round has three
  // writers of twenty lines each.
  constexpr int kRounds = 150, kWriters = 3, kLines = 20;
  for (int round = 0; round < kRounds; ++round) {
    test::TempDir dir;
    std::atomic<int> ready{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
      // Each thread builds its own CsvLog and spins until all three exist, so their first appends
      // start together.
      writers.emplace_back([&, w] {
        CsvLog log(dir.path());
        ++ready;
        while (ready < kWriters) std::this_thread::yield();
        for (int i = 0; i < kLines; ++i)
          log.append(LogTable::MoreModule, {csvLine(LogTable::MoreModule, logRow(exampleRecord(), kTime, std::to_string(w)))});
      });
    }
    for (auto& t : writers) t.join();

    std::istringstream lines(readFile(dir.path() / "MoreModule.csv"));
    std::string line;
    ASSERT_TRUE(std::getline(lines, line, '\n'));
    // The first line, read up to LF, must equal the whole header, so exactly one writer wrote it
    // and no data line came before it.
    ASSERT_EQ(line + "\n", kSerialHeader) << "round " << round;
    int data = 0;
    while (std::getline(lines, line, '\n')) {
      // Every later line starts with the record time, so no line was split or interleaved with
      // another writer's bytes.
      EXPECT_EQ(line.rfind(std::string(kTime) + ",", 0), 0u) << "round " << round << ": " << line;
      ++data;
    }
    ASSERT_EQ(data, kWriters * kLines) << "round " << round;
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1)
        << "no draft left behind";
  }
}

} // namespace
} // namespace bms::recordlog
