// Faults under a running `bmsctl poll --data-dir`: a disk that fills up and gets space again, a
// database held locked by another program, and kill -9 in the middle of logging. Every record polled
// must reach the CSV file and the database once, in order, whole; after kill -9 the database must be
// sound and no CSV line torn.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <regex>
#include <thread>

#include "support/temp_dir.h"
#include "recordlog/log_row.h"
#include "recordlog/logging_fixture.h"
#include "recordlog/sql_helpers.h"

extern char** environ;

namespace bms::recordlog {
namespace {

using Ms = std::chrono::milliseconds;

// bmsctl in a process of its own, its output in files NAME.out and NAME.err of `folder`.
class Bmsctl {
public:
  Bmsctl(const std::vector<std::string>& words, const std::filesystem::path& folder, const std::string& name = "bmsctl")
      : out_(folder / (name + ".out")), err_(folder / (name + ".err")) {
    std::vector<std::string> all = {BMSCTL_PATH};
    all.insert(all.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (auto& w : all) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, BMSCTL_PATH, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Bmsctl() {
    if (pid_ > 0 && code_ < 0) {
      ::kill(pid_, SIGTERM);
      if (wait(5'000) < 0) kill9();
    }
  }
  bool started() const { return pid_ > 0; }

  // The exit code, or -1 when it is still running after `ms`.
  int wait(int ms) {
    for (int waited = 0; code_ < 0 && waited <= ms; waited += 10) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      std::this_thread::sleep_for(Ms(10));
    }
    return code_;
  }
  void kill9() {
    ::kill(pid_, SIGKILL);
    wait(10'000);
  }
  std::string out() const { return test::readFile(out_); }
  std::string err() const { return test::readFile(err_); }

private:
  std::filesystem::path out_, err_;
  pid_t pid_ = -1;
  int code_ = -1;
};

bool waitUntil(const std::function<bool()>& done, int ms) {
  for (int waited = 0; waited <= ms; waited += 20) {
    if (done()) return true;
    std::this_thread::sleep_for(Ms(20));
  }
  return done();
}

std::size_t lineCount(const std::filesystem::path& file) {
  const std::string text = test::readFile(file);
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++n;
  return n;
}

// The size of `file` now, 0 while it does not exist.
std::uintmax_t sizeOf(const std::filesystem::path& file) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  return ec ? 0 : size;
}

// The record as the three outputs carry it: record time, address, and the 37 values.
using Record = std::vector<std::string>;

std::vector<Record> printedRecords(const std::string& out) {
  std::vector<Record> records;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
    if (o.contains("lost")) continue;
    Record r{o["RecordTime"].toString().toStdString(), std::to_string(o["address"].toInt())};
    for (const auto name : log_column::kValues)
      r.push_back(std::to_string(o[QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))].toInteger()));
    records.push_back(std::move(r));
  }
  return records;
}

// The data lines of MoreModule.csv; a line that is not whole (torn, or two glued together) fails the test.
std::vector<Record> csvRecords(const std::filesystem::path& file) {
  const std::string text = test::readFile(file);
  EXPECT_TRUE(text.empty() || text.ends_with("\r\n")) << "the file ends in the middle of a line";
  std::vector<Record> records;
  const auto lines = test::crLfLines(text);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    auto fields = test::csvFields(lines[i]);
    EXPECT_EQ(fields.size(), 39u) << "line " << i << " is not one whole record: " << lines[i];
    EXPECT_EQ(lines[i].back(), ',') << "line " << i;
    records.push_back(std::move(fields));
  }
  return records;
}

// The MoreModule rows in insertion order: the same fields but the record time, which the database
// sets itself (the first field is left empty).
std::vector<Record> databaseRecords(const std::filesystem::path& dataAccess) {
  auto db = test::TestConnection::sqlite(dataAccess / "Data.db");
  std::vector<Record> records;
  for (const auto& row : db.rows(QString("SELECT %1 FROM MoreModule ORDER BY rowid")
                                     .arg(QString::fromStdString(joinedColumns(LogTable::MoreModule, false))))) {
    Record r{""};
    for (const auto& v : row) r.push_back(v.toString().toStdString());
    records.push_back(std::move(r));
  }
  return records;
}

std::vector<Record> withoutTime(std::vector<Record> records) {
  for (auto& r : records) r[0].clear();
  return records;
}

// The first `count` records of both lists are the same; the first difference is named.
void expectSameStart(const std::vector<Record>& expected, const std::vector<Record>& got, std::size_t count) {
  ASSERT_LE(count, std::min(expected.size(), got.size()));
  const auto [e, g] = std::mismatch(expected.begin(), expected.begin() + static_cast<long>(count), got.begin());
  if (e == expected.begin() + static_cast<long>(count)) return;
  ADD_FAILURE() << "record " << (e - expected.begin()) << " differs: expected address " << (*e)[1] << " PACK " << (*e)[2]
                << ", got address " << (*g)[1] << " PACK " << (*g)[2];
}

// Every polled record once, in order, in the CSV file and in the database.
void expectAllLogged(const std::string& out, const std::filesystem::path& dataAccess) {
  const auto printed = printedRecords(out);
  ASSERT_FALSE(printed.empty());
  const auto lines = csvRecords(dataAccess / "MoreModule.csv");
  const auto rows = databaseRecords(dataAccess);
  EXPECT_EQ(lines.size(), printed.size()) << "CSV lines";
  EXPECT_EQ(rows.size(), printed.size()) << "database rows";
  expectSameStart(printed, lines, std::min(printed.size(), lines.size()));
  expectSameStart(withoutTime(printed), rows, std::min(printed.size(), rows.size()));
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
  return n;
}

// "N lines kept meanwhile were written late, M dropped" of the recovery message of `subject`.
std::string lateFigures(const std::string& err, const std::string& subject) {
  std::smatch m;
  const std::regex pattern(subject + R"( is written again: (\d+ \w+) kept meanwhile were written late, (\d+) dropped)");
  return std::regex_search(err, m, pattern) ? m[1].str() + " written late, " + m[2].str() + " dropped" : "no recovery";
}

std::vector<std::string> pollWords(const std::filesystem::path& dataDir, int rounds, const std::string& port = "SIM") {
  return {"--port", port, "--baud", "115200", "--data-dir", dataDir.string(), "poll", "--modules", "1-8", "--period", "0",
          "--count", std::to_string(rounds)};
}

// Modules 1..8 on a pseudo-terminal at 115200 baud, answering at the line's pace (about 65 records a
// second): a poll lasts long enough for a fault to come and go in the middle of it.
class PacedBus {
public:
  explicit PacedBus(const std::filesystem::path& folder)
      : link_(folder / "bus"),
        sim_({"sim", "--modules", "1-8", "--baud", "115200", "--serial-reply", "--link", link_.string()}, folder, "sim") {}
  bool ready() { return sim_.started() && waitUntil([&] { return std::filesystem::exists(link_); }, 10'000); }
  std::string port() const { return link_.string(); }

private:
  std::filesystem::path link_;
  Bmsctl sim_;
};

// A small tmpfs the test mounts over a folder of its own; skipped where mounting is not allowed.
class SmallDisk {
public:
  explicit SmallDisk(const std::filesystem::path& at) : at_(at) {
    std::filesystem::create_directories(at_);
    if (::mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=16m") == 0) mounted_ = true;
    else error_ = std::strerror(errno);
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }

  // Fills every byte left with a file of its own.
  void fill() {
    std::ofstream filler(at_ / "filler", std::ios::binary);
    const std::string block(64 * 1024, '\0');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  }
  void free() { std::filesystem::remove(at_ / "filler"); }

private:
  std::filesystem::path at_;
  bool mounted_ = false;
  std::string error_;
};

TEST(RecordFaults, AFullDiskThatGetsSpaceAgainLosesNothing) {
  test::TempDir dir;
  SmallDisk disk(dir.path() / "disk");
  if (!disk.mounted())
    GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.error() << "): the full-disk test needs root, as in CI";
  const auto dataAccess = dir.path() / "disk" / "DataAccess";
  PacedBus bus(dir.path());
  ASSERT_TRUE(bus.ready());
  Bmsctl poll(pollWords(dir.path() / "disk", 30, bus.port()), dir.path());
  ASSERT_TRUE(poll.started());

  ASSERT_TRUE(waitUntil([&] { return lineCount(dataAccess / "MoreModule.csv") > 30; }, 20'000)) << poll.err();
  disk.fill();
  const bool noticed = waitUntil([&] { return poll.err().find("Fail to open record file!") != std::string::npos; }, 10'000);
  // Records polled while the disk is full are kept meanwhile.
  const std::size_t polledAtNotice = printedRecords(poll.out()).size();
  const bool keptSome = waitUntil([&] { return printedRecords(poll.out()).size() >= polledAtNotice + 20; }, 30'000);
  disk.free();
  ASSERT_TRUE(noticed) << "the full disk was never noticed: " << poll.err();
  ASSERT_TRUE(keptSome) << "polling stood still while the disk was full: " << poll.err();

  const int code = poll.wait(120'000);
  const std::string err = poll.err();
  EXPECT_EQ(code, 0) << err;
  expectAllLogged(poll.out(), dataAccess);
  // Told once each way.
  EXPECT_EQ(occurrences(err, "Fail to open record file!"), 1u) << err;
  EXPECT_EQ(occurrences(err, "MoreModule.csv is written again"), 1u) << err;
  EXPECT_LE(occurrences(err, "Fail to write database"), 1u) << err;
  EXPECT_LE(occurrences(err, "is written again"), 2u) << err;
  std::cout << "[ figures  ] full disk: " << printedRecords(poll.out()).size() << " records polled; CSV "
            << lateFigures(err, "MoreModule.csv") << "; database " << lateFigures(err, "Database [^ ]+")
            << "; lost " << printedRecords(poll.out()).size() - csvRecords(dataAccess / "MoreModule.csv").size()
            << "\n";
}

TEST(RecordFaults, ADatabaseLockedForSecondsLosesNothing) {
  test::TempDir dir;
  const auto dataAccess = dir.path() / "DataAccess";
  PacedBus bus(dir.path());
  ASSERT_TRUE(bus.ready());
  Bmsctl poll(pollWords(dir.path(), 60, bus.port()), dir.path());
  ASSERT_TRUE(poll.started());
  ASSERT_TRUE(waitUntil([&] { return lineCount(dataAccess / "MoreModule.csv") > 30; }, 20'000)) << poll.err();

  const std::size_t linesBefore = lineCount(dataAccess / "MoreModule.csv");
  long long lockedMs = 0;
  {
    auto other = test::TestConnection("QSQLITE", [&](QSqlDatabase& db) {
      db.setDatabaseName(QString::fromStdString((dataAccess / "Data.db").string()));
      db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=5000");
    });
    ASSERT_TRUE(other.open()) << other.error();
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE")) << other.lastError;
    const auto lockedAt = std::chrono::steady_clock::now();
    // Held until the failure has been told and the CSV file has gone on meanwhile.
    EXPECT_TRUE(waitUntil(
        [&] {
          return lineCount(dataAccess / "MoreModule.csv") > linesBefore + 60 &&
                 poll.err().find("database is locked") != std::string::npos;
        },
        60'000))
        << "lines before the lock " << linesBefore << ", now " << lineCount(dataAccess / "MoreModule.csv") << "; "
        << poll.err();
    ASSERT_TRUE(other.exec("COMMIT")) << other.lastError;
    lockedMs = std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - lockedAt).count();
  }
  const int code = poll.wait(120'000);
  const std::string err = poll.err();
  EXPECT_EQ(code, 0) << err;
  expectAllLogged(poll.out(), dataAccess);
  EXPECT_EQ(occurrences(err, "Fail to write database Data.db: database is locked"), 1u) << err;
  // Rows written late keep the time of their record, not of their late insertion.
  {
    auto db = test::TestConnection::sqlite(dataAccess / "Data.db");
    const auto times = db.rows("SELECT RecordTime FROM MoreModule ORDER BY rowid");
    const auto printed = printedRecords(poll.out());
    ASSERT_EQ(times.size(), printed.size());
    qint64 largest = 0;
    for (std::size_t i = 0; i < times.size(); ++i) {
      const auto stored = QDateTime::fromString(times[i][0].toString(), "yyyy-MM-dd HH:mm:ss");
      const auto polled = QDateTime::fromString(QString::fromStdString(printed[i][0]), "yyyy-MM-dd HH-mm-ss");
      largest = std::max(largest, std::abs(stored.secsTo(polled)));
    }
    EXPECT_LE(largest, 1) << "seconds between a record and its row's RecordTime";
  }
  EXPECT_EQ(occurrences(err, "is written again"), 1u) << err;
  std::cout << "[ figures  ] database locked " << lockedMs << " ms: " << printedRecords(poll.out()).size()
            << " records polled; rows "
            << lateFigures(err, "Database [^ ]+") << "; lost "
            << printedRecords(poll.out()).size() - databaseRecords(dataAccess).size() << "\n";
}

TEST(RecordFaults, KillNineLeavesASoundDatabaseAndNoTornLine) {
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE(run);
    test::TempDir dir;
    const auto dataAccess = dir.path() / "DataAccess";
    Bmsctl poll(pollWords(dir.path(), 1'000), dir.path());
    ASSERT_TRUE(poll.started());
    // At a different point of the logging each time: once the CSV file and the database (with its
    // write-ahead log) have grown past a size that grows with the run (some hundreds of records more
    // each time).
    const std::uintmax_t grown = 100'000u * static_cast<unsigned>(run);
    const auto csv = dataAccess / "MoreModule.csv";
    const auto databaseSize = [&] { return sizeOf(dataAccess / "Data.db") + sizeOf(dataAccess / "Data.db-wal"); };
    std::uintmax_t csvSizeAtKill = 0;
    ASSERT_TRUE(waitUntil([&] { return (csvSizeAtKill = sizeOf(csv)) > grown && databaseSize() > grown; }, 60'000))
        << "CSV " << sizeOf(csv) << " bytes, database " << databaseSize() << " bytes; " << poll.err();
    poll.kill9();

    auto db = test::TestConnection::sqlite(dataAccess / "Data.db");
    EXPECT_EQ(db.scalar("PRAGMA integrity_check").toString(), "ok");
    const auto lines = withoutTime(csvRecords(csv));
    const auto rows = databaseRecords(dataAccess);
    // What was still queued in memory is gone, at most the record in flight (printed, or handed to
    // the writer just before it was printed); what reached the files stays, and it is the same
    // records in the same order.
    const std::size_t printed = printedRecords(poll.out()).size();
    EXPECT_LE(printed, lines.size() + 1) << "CSV lines lost";
    EXPECT_LE(printed, rows.size() + 1) << "database rows lost";
    EXPECT_LE(lines.size(), printed + 1);
    EXPECT_LE(rows.size(), printed + 1);
    EXPECT_GE(sizeOf(csv), csvSizeAtKill);
    EXPECT_FALSE(lines.empty());
    EXPECT_FALSE(rows.empty());
    expectSameStart(lines, rows, std::min(lines.size(), rows.size()));
  }
}

} // namespace
} // namespace bms::recordlog
