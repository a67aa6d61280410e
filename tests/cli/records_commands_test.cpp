// bmsctl alarms, erase-alarms and version on the built-in simulated bus, and decode of version and
// record frames.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <fstream>
#include <iterator>
#include <sstream>

#include "run_bmsctl.h"
#include "link/frame.h"
#include "sim/alarm_history.h"
#include "support/temp_dir.h"

namespace {

using bms::test::bmsctl;
using bms::test::Outcome;

QJsonArray rowsOf(const Outcome& o) { return QJsonDocument::fromJson(QByteArray::fromStdString(o.out)).array(); }
QJsonObject objectOf(const Outcome& o) { return QJsonDocument::fromJson(QByteArray::fromStdString(o.out)).object(); }

// The simulated module holds 12 records; each row has 29 keys, named exactly as the grid headers
// are spelled, odd spellings and trailing spaces included.
TEST(BmsctlAlarms, AllAndRecentRecordsAsRowsKeyedByTheGridHeaders) {
  const Outcome all = bmsctl({"alarms", "--port", "SIM"});
  ASSERT_EQ(all.code, 0) << all.err;
  const QJsonArray rows = rowsOf(all);
  ASSERT_EQ(rows.size(), 12); // the simulated module's history
  const QJsonObject first = rows[0].toObject();
  EXPECT_EQ(first.size(), 29);
  EXPECT_EQ(first["Num"].toString(), "1");
  EXPECT_EQ(first["Alarm"].toString(), "PowerON ");
  EXPECT_TRUE(first.contains("End TIme"));
  EXPECT_TRUE(first.contains("Vol.16"));

  // Asking for the last 7 of 12 records gives rows numbered again from 1, matching rows 5 to 11 of
  // the full list (12 - 7 = 5).
  const Outcome recent = bmsctl({"alarms", "--port", "SIM", "--recent", "7"});
  ASSERT_EQ(recent.code, 0) << recent.err;
  const QJsonArray last = rowsOf(recent);
  ASSERT_EQ(last.size(), 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(last[i].toObject()["Num"].toString(), QString::number(i + 1));
    EXPECT_EQ(last[i].toObject()["Start Time"], rows[5 + i].toObject()["Start Time"]);
  }
}

// The saved file has a header line and then one line per record, written with CRLF line endings.
TEST(BmsctlAlarms, SaveWritesTheWindowsFile) {
  bms::test::TempDir dir;
  const auto file = dir.path() / "alarms.csv";
  const Outcome o = bmsctl({"alarms", "--port", "SIM", "--recent", "2", "--save", file.string()});
  ASSERT_EQ(o.code, 0) << o.err;
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const QJsonArray rows = rowsOf(o);
  ASSERT_EQ(rows.size(), 2);
  // Each line ends with a comma before CRLF, so the second record's line starts right after
  // ",\r\n" with its number and start time.
  const std::string secondRow = ",\r\n2," + rows[1].toObject()["Start Time"].toString().toStdString() + ",";
  EXPECT_EQ(text.rfind("  Num,  Start Time,  End Time,  MOode,Current,", 0), 0u);
  EXPECT_NE(text.find(secondRow), std::string::npos);
  // Three newlines means the header plus the two requested rows. Every one of the 29 fields on
  // each line is followed by a comma, so 3 lines give 87 commas and the file ends in ",\r\n".
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
  EXPECT_EQ(std::count(text.begin(), text.end(), ','), 3 * 29);
  EXPECT_EQ(text.substr(text.size() - 3), ",\r\n");
}

TEST(BmsctlAlarms, RecentNumbersOutsideTheRangeAreRefused) {
  // 257 is above the range 0 to 256 and -3 is below it, so both get the range message. "seven"
  // fails earlier, as a number that does not parse. Nothing may reach stdout in either case.
  for (const char* n : {"257", "-3", "seven"}) {
    const Outcome o = bmsctl({"alarms", "--port", "SIM", "--recent", n});
    EXPECT_EQ(o.code, 2) << n;
    EXPECT_TRUE(o.out.empty());
    EXPECT_NE(o.err.find(std::string(n) == "seven" ? "not a valid integer" : "0 ~ 256"), std::string::npos) << o.err;
  }
}

// Without --yes the command refuses with exit code 2 and names the flag it needs.
TEST(BmsctlEraseAlarms, NeedsYesAndReportsTheModulesAnswer) {
  const Outcome refused = bmsctl({"erase-alarms", "--port", "SIM"});
  EXPECT_EQ(refused.code, 2);
  EXPECT_NE(refused.err.find("--yes"), std::string::npos);
  const Outcome erased = bmsctl({"erase-alarms", "--port", "SIM", "--yes"});
  EXPECT_EQ(erased.code, 0) << erased.err;
  EXPECT_EQ(erased.out, "{\"erased\":true}\n");
}

TEST(BmsctlVersion, PrintsTheVersionGridTexts) {
  const Outcome o = bmsctl({"version", "--port", "SIM"});
  ASSERT_EQ(o.code, 0) << o.err;
  const QJsonObject v = objectOf(o);
  EXPECT_EQ(v["MAIN VERSION"].toString(), "2");
  EXPECT_EQ(v["HYP-VERSION"].toString(), "1");
  EXPECT_EQ(v["EDIT VERSION"].toString(), "7");
  EXPECT_EQ(v["EDIT TIME"].toString(), "2023.07.01");
  EXPECT_EQ(v["HARDWARE VERSION"].toString(), "SIM-HW 1.2");
}

TEST(BmsctlDecode, VersionAndRecordFrames) {
  // A version frame without the hardware text still decodes with result 0; it simply leaves out
  // the "HARDWARE VERSION" key.
  const Outcome shortVersion = bmsctl({"decode", "01 00 0F 01 86 55 AA 00 02 00 01 00 07 00 E1 07 07 01 8F"});
  ASSERT_EQ(shortVersion.code, 0);
  const QJsonObject v = objectOf(shortVersion);
  EXPECT_EQ(v["result"].toInt(), 0) << shortVersion.out;
  EXPECT_EQ(v["EDIT TIME"].toString(), "2017.07.01");
  EXPECT_FALSE(v.contains("HARDWARE VERSION"));

  // The same two records are built in both the long and the short layout. They are wrapped in a
  // response frame with buildResponse, written as hex and decoded again, so the reported length
  // and layout show which layout was sent.
  const bms::sim::AlarmHistory flash(3, 1, 7);
  for (bool longLayout : {true, false}) {
    const auto data = flash.transfer(7, longLayout)[1]; // records 6 and 7
    const std::string hex = bms::link::hexLine(bms::link::buildResponse(1, 0xAD, 0, data));
    const QJsonObject o = objectOf(bmsctl({"decode", hex}));
    EXPECT_EQ(o["length"].toInt(), longLayout ? 433 : 413);
    EXPECT_EQ(o["layout"].toString(), longLayout ? "long" : "short");
    EXPECT_EQ(o["total"].toInt(), 7);
    EXPECT_EQ(o["delivered"].toInt(), 7);
    const QJsonArray records = o["records"].toArray();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[1].toObject()["Num"].toString(), "7");
    // Record "7" is index 6 in the zero-based records() list.
    EXPECT_EQ(records[1].toObject()["Vol.1"].toString(), QString::number(flash.records()[6].cellMv[0]));
  }
}

} // namespace
