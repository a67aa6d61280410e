// bmsctl poll against the simulator on a pseudo-terminal while the line misbehaves: every valid
// answer the simulator sent must reach the JSON output, the CSV file and the database exactly once,
// whole, and nothing else may; and a port that vanishes ends the command at once.
//
// Ground truth is the simulator's journal: every answer it made, numbered (the number rides in the
// answer's Others word), with the faults it drew for it. An answer is valid when it went out whole,
// with its module's own address and a correct length, status and checksum, and in time: its first
// byte at most 60 ms after the request and its pieces at most 20 ms apart, so its last byte is on the
// line within about 160 ms, well inside the tool's time-out (400 ms without any bytes, 200 ms of
// quiet after bytes). However it is cut up and whatever noise comes before it (false 0x55 0xAA
// markers with lengths 0, 1, 65535 or ending inside the answer among it), a valid answer must be
// stored. Not valid: a bad checksum, a bogus length (0, 1, 65535), another module's address, a
// truncated answer, and a late one, which the simulator holds back until the tool's next request has
// arrived, that is, until after the tool gave up on it. Neither required nor forbidden: a masked
// answer, one whose noise holds a whole false frame with a right checksum and a command and length
// the catalogue accepts that overlaps it; the bytes cannot tell which of the two frames is real.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bmsctl_process.h"
#include "link/frame.h"
#include "link/receiver.h"
#include "support/temp_dir.h"
#include "recordlog/log_row.h"
#include "recordlog/sql_helpers.h"
#include "telemetry/telemetry_record.h"

namespace bms::test {
namespace {

constexpr int kModules = 8;
// Noise before half of the answers (its false markers are what a receiver most easily trips on),
// other valid-keeping faults on a fifth to a third, and one answer in 25 spoiled. Each spoiled answer
// costs the tool a time-out (200 to 400 ms), so this rate keeps 2,000 polls under 40 s.
constexpr const char* kMix = "split=0.3,noise=0.5,delayed=0.2,bad-checksum=0.008,bogus-length=0.008,"
                             "other-address=0.008,late=0.008,truncated=0.008";

int envNumber(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

std::vector<std::string> lines(const std::string& text, const std::string& end) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (std::size_t next; (next = text.find(end, at)) != std::string::npos; at = next + end.size())
    out.push_back(text.substr(at, next - at));
  if (at < text.size()) out.push_back(text.substr(at)); // a last line without its end
  return out;
}

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct SentAnswer {
  int address = 0;
  bool valid = false;
  bool masked = false;
  std::string damage;
  std::string line;                   // the journal's line, to show
  std::array<std::string, 37> values; // as the logs write them
  link::Bytes frame, wire;            // as made, and as sent
};

// Whether the receiver on its own finds the answer in the bytes sent for it, taken in one piece:
// tells a loss in the receiver from one in the poll's handling.
bool receiverFinds(const SentAnswer& sent) {
  bool found = false;
  link::Receiver receiver([&](std::span<const std::uint8_t> f) {
    found = found || std::equal(f.begin(), f.end(), sent.frame.begin(), sent.frame.end());
  });
  receiver.receive(sent.wire, 0);
  return found;
}

// Live-measurement answers of the journal by number.
std::map<std::int64_t, SentAnswer> readJournal(const std::filesystem::path& file) {
  std::map<std::int64_t, SentAnswer> answers;
  for (const std::string& line : lines(readFile(file), "\n")) {
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
    if (o["reply"].toString() != "0x92") continue;
    const auto frame = link::parseHex(o["frame"].toString().toStdString());
    const auto wire = link::parseHex(o["wire"].toString().toStdString());
    if (!frame || !wire) continue;
    answers[o["n"].toInteger()] = {o["address"].toInt(), o["valid"].toBool(), o["masked"].toBool(),
                                   o["damage"].toString().toStdString(),
                                   line, recordlog::valueTexts(telemetry::decodeTelemetry(*frame)), *frame, *wire};
  }
  return answers;
}

// A record as one of the logs holds it: the answer number from its Others field, its address,
// and its 37 values.
struct Stored {
  std::int64_t number = -1;
  int address = -1;
  std::array<std::string, 37> values;
};

constexpr std::size_t kOthers = 27; // index of Others among the 37 values

std::vector<Stored> fromJson(const std::string& out, int& lostLines, int& otherLines) {
  std::vector<Stored> stored;
  for (const std::string& line : lines(out, "\n")) {
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
    if (o["lost"].toBool()) {
      ++lostLines;
      continue;
    }
    if (!o.contains("Others")) {
      ++otherLines;
      continue;
    }
    Stored s;
    s.address = o["address"].toInt();
    for (std::size_t i = 0; i < 37; ++i)
      s.values[i] = QString::number(o[QString::fromLatin1(recordlog::log_column::kValues[i].data())].toInteger()).toStdString();
    s.number = std::stoll(s.values[kOthers]);
    stored.push_back(s);
  }
  return stored;
}

// MoreModule.csv: the header, then one line per record: RecordTime, SerialNO (the address), the 37
// values, each field followed by a comma, lines ended by CR LF. Any other line is torn or glued.
std::vector<Stored> fromCsv(const std::string& text, int& tornLines) {
  std::vector<Stored> stored;
  const auto all = lines(text, "\r\n");
  if (text.size() >= 2 && text.substr(text.size() - 2) != "\r\n") ++tornLines; // half a line at the end
  for (std::size_t i = 1; i < all.size(); ++i) {
    std::vector<std::string> fields;
    std::stringstream in(all[i]);
    for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
    const bool whole = all[i].size() > 19 && all[i].back() == ',' && fields.size() == 39 &&
                       all[i].find_first_of("\r\n") == std::string::npos && fields[0].size() == 19;
    if (!whole) {
      ++tornLines;
      continue;
    }
    Stored s;
    s.address = std::stoi(fields[1]);
    for (std::size_t v = 0; v < 37; ++v) s.values[v] = fields[2 + v];
    s.number = std::stoll(s.values[kOthers]);
    stored.push_back(s);
  }
  return stored;
}

std::vector<Stored> fromDatabase(const std::filesystem::path& file) {
  std::vector<Stored> stored;
  TestConnection db = TestConnection::sqlite(file);
  if (!db.open()) return stored;
  const QString columns = QString::fromStdString(recordlog::joinedColumns(recordlog::LogTable::MoreModule, false));
  for (const auto& row : db.rows("SELECT " + columns + " FROM MoreModule ORDER BY rowid")) {
    Stored s;
    s.address = row[0].toInt();
    for (std::size_t v = 0; v < 37; ++v) s.values[v] = row[1 + v].toString().toStdString();
    s.number = std::stoll(s.values[kOthers]);
    stored.push_back(s);
  }
  return stored;
}

struct Tally {
  std::string lostAnswers; // their journal lines
  int lost = 0;       // valid answers not stored
  int duplicated = 0; // answers stored more than once
  int spoiled = 0;    // stored records that are not a valid answer (damaged, or unknown)
  int changed = 0;    // stored records whose values differ from the answer's
  bool inOrder = true;
};

Tally compare(const std::map<std::int64_t, SentAnswer>& journal, const std::vector<Stored>& stored) {
  Tally t;
  std::set<std::int64_t> seen;
  std::int64_t previous = 0;
  for (const Stored& s : stored) {
    if (!seen.insert(s.number).second) {
      ++t.duplicated;
      continue;
    }
    if (s.number <= previous) t.inOrder = false;
    previous = s.number;
    const auto sent = journal.find(s.number);
    if (sent == journal.end() || (!sent->second.valid && !sent->second.masked)) {
      ++t.spoiled;
      continue;
    }
    if (s.address != sent->second.address || s.values != sent->second.values) ++t.changed;
  }
  for (const auto& [number, sent] : journal) {
    if (!sent.valid || seen.count(number)) continue;
    ++t.lost;
    t.lostAnswers += sent.line + (receiverFinds(sent) ? "\n" : "\n  (the receiver alone does not find it in these bytes)\n");
  }
  return t;
}

std::string describe(const char* log, const Tally& t) {
  std::ostringstream s;
  s << log << ": lost " << t.lost << ", duplicated " << t.duplicated << ", stored from damaged answers " << t.spoiled
    << ", values changed " << t.changed << (t.inOrder ? "" : ", out of order");
  return s.str();
}

TEST(LineFaults, EveryValidAnswerIsStoredOnceInEveryLogAndNothingElse) {
  TempDir dir;
  const std::string link = (dir.path() / "bus").string();
  const std::filesystem::path journalFile = dir.path() / "journal.jsonl";
  const std::filesystem::path data = dir.path() / "data";
  // BMS_FAULT_POLLS and BMS_FAULT_MIX scale the run by hand (e.g. 10000 polls); CI runs 2,000.
  const int rounds = (envNumber("BMS_FAULT_POLLS", 2000) + kModules - 1) / kModules;
  const char* mixOverride = std::getenv("BMS_FAULT_MIX");
  const std::string mix = mixOverride != nullptr ? mixOverride : kMix;

  BmsctlProcess sim({"sim", "--modules", "1-8", "--link", link, "--serial-reply", "--no-pace", "--seed", "11",
                     "--faults", mix, "--journal", journalFile.string()});
  ASSERT_NE(sim.firstLine().find("\"port\""), std::string::npos) << sim.err();
  const auto started = std::chrono::steady_clock::now();
  const Finished poll = runBmsctl({"--port", link, "poll", "--modules", "1-8", "--period", "0", "--count",
                                   std::to_string(rounds), "--data-dir", data.string()},
                                  rounds * kModules * 500);
  const auto seconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count() / 1000.0;
  EXPECT_EQ(sim.stop(), 0) << sim.err();
  EXPECT_EQ(poll.code, 1) << "some answers are spoiled on purpose\n" << poll.err;

  const auto journal = readJournal(journalFile);
  int lostLines = 0, otherLines = 0, tornLines = 0;
  const auto json = fromJson(poll.out, lostLines, otherLines);
  const auto csv = fromCsv(readFile(data / "DataAccess" / "MoreModule.csv"), tornLines);
  const auto database = fromDatabase(data / "DataAccess" / "Data.db");

  int valid = 0, masked = 0;
  std::map<std::string, int> damaged;
  for (const auto& [number, sent] : journal) {
    if (sent.valid) ++valid;
    if (sent.masked) ++masked;
    ++damaged[sent.damage];
  }
  ASSERT_GE(static_cast<int>(journal.size()), rounds * kModules) << "one answer per request at least";
  for (const char* kind : {"bad-checksum", "bogus-length", "other-address", "late", "truncated"})
    EXPECT_GT(damaged[kind], 0) << kind << " was never drawn: the mix does not test it";

  const Tally j = compare(journal, json), c = compare(journal, csv), d = compare(journal, database);
  std::cout << "polls " << rounds * kModules << " in " << seconds << " s; answers sent " << journal.size() << ", valid "
            << valid << ", masked " << masked << "; json stored " << json.size() << " lost lines " << lostLines << "; csv " << csv.size()
            << " torn " << tornLines << "; database " << database.size() << "\n"
            << describe("json", j) << "\n" << describe("csv", c) << "\n" << describe("database", d) << "\n";

  for (const auto& [name, t] : {std::pair("json", j), std::pair("csv", c), std::pair("database", d)}) {
    EXPECT_EQ(t.lost, 0) << name << "\n" << t.lostAnswers;
    EXPECT_EQ(t.duplicated, 0) << name;
    EXPECT_EQ(t.spoiled, 0) << name;
    EXPECT_EQ(t.changed, 0) << name;
    EXPECT_TRUE(t.inOrder) << name;
  }
  EXPECT_EQ(tornLines, 0);
  EXPECT_EQ(otherLines, 0);
  EXPECT_EQ(static_cast<int>(json.size()) + lostLines, rounds * kModules) << "one outcome per request";
}

// A pulled cable: the simulator is killed while bmsctl polls it without end.
TEST(VanishedPort, PollEndsAtOnceWithOneLineAndKeepsWhatItStored) {
  TempDir dir;
  const std::string link = (dir.path() / "bus").string();
  const std::filesystem::path data = dir.path() / "data";
  BmsctlProcess sim({"sim", "--modules", "1-8", "--link", link, "--serial-reply", "--no-pace"});
  ASSERT_NE(sim.firstLine().find("\"port\""), std::string::npos) << sim.err();
  BmsctlProcess poll({"--port", link, "poll", "--modules", "1-8", "--period", "0", "--count", "1000000", "--data-dir",
                      data.string()});
  ASSERT_TRUE(poll.waitFor([](const std::string& out) { return std::count(out.begin(), out.end(), '\n') >= 50; }, 10'000))
      << poll.err();

  EXPECT_EQ(sim.stop(SIGKILL), 128 + SIGKILL);
  const auto killed = std::chrono::steady_clock::now();
  // A wide bound: it ends well within a second; spinning on, it would take hours to count out.
  EXPECT_EQ(poll.finish(10'000), 2);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killed).count();
  std::cout << "poll ended " << ms << " ms after the simulator was killed\n";

  const auto errLines = lines(poll.err(), "\n");
  ASSERT_EQ(errLines.size(), 1u) << poll.err();
  EXPECT_EQ(errLines[0].rfind("bmsctl: lost the port " + link + ": ", 0), 0u) << errLines[0];
  int lostLines = 0, otherLines = 0, tornLines = 0;
  const auto json = fromJson(poll.out(), lostLines, otherLines);
  EXPECT_EQ(lostLines, 0) << "requests after the loss are not modules that failed to answer";
  const auto csv = fromCsv(readFile(data / "DataAccess" / "MoreModule.csv"), tornLines);
  EXPECT_EQ(tornLines, 0);
  EXPECT_EQ(csv.size(), json.size());
  EXPECT_EQ(fromDatabase(data / "DataAccess" / "Data.db").size(), json.size());
}

// Whether the process has `device` open, waiting up to `ms` for it.
bool holdsOpen(pid_t pid, const std::filesystem::path& device, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
  do {
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator(fds, ec))
      if (std::filesystem::read_symlink(fd.path(), ec) == device) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

// The other commands that talk to a module end the same way when the line goes away under them;
// each would otherwise wait for an answer (exit code 1 after a second) or run on for long.
TEST(VanishedPort, EveryCommandEndsWithExitCode2AndOneLine) {
  const std::vector<std::vector<std::string>> commands = {
      {"--addr", "9", "login"},
      {"--addr", "9", "telemetry"}, // the login of every command that opens a session
      {"scan", "--timeout", "300"},
      {"--addr", "1", "adc", "--count", "1000", "--period", "1"},
  };
  for (const auto& words : commands) {
    TempDir dir;
    const std::string link = (dir.path() / "bus").string();
    BmsctlProcess sim({"sim", "--modules", "1-4", "--link", link, "--no-pace"});
    ASSERT_NE(sim.firstLine().find("\"port\""), std::string::npos) << sim.err();
    std::vector<std::string> args = {"--port", link};
    args.insert(args.end(), words.begin(), words.end());
    BmsctlProcess command(args);
    std::string name;
    for (const auto& w : words) name += w + " ";
    ASSERT_TRUE(holdsOpen(command.pid(), std::filesystem::canonical(link), 20'000)) << name << command.err();
    // Time to send its first request and start waiting for the answer.
    command.waitFor([](const std::string&) { return false; }, 100);
    sim.stop(SIGKILL);
    EXPECT_EQ(command.finish(10'000), 2) << name << command.err();
    const auto errLines = lines(command.err(), "\n");
    ASSERT_EQ(errLines.size(), 1u) << name << command.err();
    EXPECT_EQ(errLines[0].rfind("bmsctl: lost the port " + link + ": ", 0), 0u) << name << errLines[0];
  }
}

} // namespace
} // namespace bms::test
