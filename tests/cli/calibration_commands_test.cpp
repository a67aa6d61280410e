// bmsctl kb, adc and calibrate on the built-in simulated bus, and decode of coefficient and
// converter-count frames.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <fstream>
#include <iterator>
#include <sstream>

#include "calibration/coefficient_block.h"
#include "run_bmsctl.h"
#include "link/frame.h"
#include "support/temp_dir.h"

namespace {

using bms::test::bmsctl;
using bms::test::Outcome;

// Parses one JSON text into an object; text that is not a JSON object gives an empty object, so
// the field checks below simply fail.
QJsonObject objectOf(const std::string& text) { return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object(); }

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Returns the paths of the folder's entries. Because of the error code, a missing folder gives an
// empty list instead of throwing, and the backup counts rely on that.
std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) files.push_back(e.path());
  return files;
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The simulated module holds neutral coefficients, so the saved file is the neutral six-point
// text.
TEST(BmsctlKb, ReadPrintsAndSavesTheCoefficients) {
  bms::test::TempDir dir;
  const auto file = dir.path() / "module.kb";
  const Outcome o = bmsctl({"kb", "read", "--port", "SIM", "--save", file.string()});
  ASSERT_EQ(o.code, 0) << o.err;
  const QJsonObject kb = objectOf(o.out);
  EXPECT_EQ(kb["layout"].toString(), "six-point");
  EXPECT_EQ(kb["voltageGains"].toArray().size(), 17);
  EXPECT_EQ(kb["chargeSecond"].toObject()["K"].toInt(), 10000);
  EXPECT_EQ(slurp(file), repeat("10000\t", 17) + repeat("10000\t0\t", 4) + repeat("10000\t", 4) + "\r\n");
}

TEST(BmsctlKb, WriteTakesABackupFirstAndRefusesAShortFile) {
  bms::test::TempDir dir;
  const auto good = dir.path() / "good.kb";
  // 29 values split by spaces and line breaks: 9990, sixteen 10000s, four gain and offset pairs,
  // and four temperature gains.
  std::ofstream(good, std::ios::binary) << "9990 " << repeat("10000\n", 16) << "9970 -10 10010 20 9980 -3 10005 4 "
                                        << repeat("10000 ", 4);
  const Outcome o = bmsctl({"kb", "write", good.string(), "--port", "SIM", "--data-dir", dir.path().string()});
  ASSERT_EQ(o.code, 0) << o.err;
  const QJsonObject written = objectOf(o.out);
  EXPECT_TRUE(written["written"].toBool());
  EXPECT_EQ(written["voltageGains"].toArray()[0].toInt(), 9990);
  EXPECT_EQ(written["chargeSecond"].toObject()["B"].toInt(), -3);
  // Before writing, the command saved the module's previous coefficients, the neutral ones, as one
  // backup under KB named for module address 1.
  const auto backups = filesIn(dir.path() / "KB");
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(written["backup"].toString().toStdString(), backups[0].string());
  EXPECT_TRUE(backups[0].filename().string().starts_with("Backup_A001_"));
  EXPECT_EQ(slurp(backups[0]), repeat("10000\t", 17) + repeat("10000\t0\t", 4) + repeat("10000\t", 4) + "\r\n");

  const auto shortFile = dir.path() / "short.kb";
  // 25 values are too few for the six-point module, so the write is refused with code 2 and no
  // second backup is made.
  std::ofstream(shortFile, std::ios::binary) << repeat("10000\t", 25) << "\r\n"; // five-point values only
  const Outcome refused = bmsctl({"kb", "write", shortFile.string(), "--port", "SIM", "--data-dir", dir.path().string()});
  EXPECT_EQ(refused.code, 2);
  EXPECT_NE(refused.err.find("nothing written"), std::string::npos) << refused.err;
  EXPECT_EQ(filesIn(dir.path() / "KB").size(), 1u);

  // A folder or a missing file is named for what it is, before the port is opened.
  const std::vector<std::pair<std::string, std::string>> notFiles = {
      {(dir.path() / "KB").string(), " is a folder, not a coefficient file"},
      {(dir.path() / "none.kb").string(), "no such file: "},
  };
  // Each path that is not a file is refused with exit code 2 and its own message.
  for (const auto& [path, reason] : notFiles) {
    const Outcome o = bmsctl({"kb", "write", path, "--port", "SIM"});
    EXPECT_EQ(o.code, 2) << path;
    EXPECT_NE(o.err.find(reason), std::string::npos) << o.err;
  }
}

TEST(BmsctlCalibrate, VoltageGainsFromTheSample) {
  bms::test::TempDir dir;
  // 17 measured values: the pack, 15 cells at 3300, and 0 for the last cell.
  const std::string measured = "52000," + repeat("3300,", 14) + "3300,0";
  const Outcome o = bmsctl({"calibrate", "voltage", "--measured", measured, "--port", "SIM", "--data-dir",
                            dir.path().string(), "--write"});
  ASSERT_EQ(o.code, 0) << o.err;
  const QJsonObject result = objectOf(o.out);
  const QJsonArray sampled = result["sampled"].toArray();
  const QJsonArray gains = result["gains"].toArray();
  ASSERT_EQ(gains.size(), 17);
  // Each gain is measured × 10000 / sampled, computed here in 64 bits.
  EXPECT_EQ(gains[0].toInt(), 52000LL * 10000 / sampled[0].toInt());
  EXPECT_EQ(gains[5].toInt(), 3300LL * 10000 / sampled[5].toInt());
  EXPECT_EQ(gains[16].toInt(), 10000); // measured 0 keeps the neutral gain
  EXPECT_TRUE(result["written"].toBool());
  // --write stored the gains and left exactly one backup.
  EXPECT_EQ(filesIn(dir.path() / "KB").size(), 1u);

  // Without --write nothing is written, and the output has no written field.
  const Outcome dryRun = bmsctl({"calibrate", "voltage", "--measured", measured, "--port", "SIM"});
  ASSERT_EQ(dryRun.code, 0) << dryRun.err;
  EXPECT_FALSE(objectOf(dryRun.out).contains("written"));

  const Outcome tooFew = bmsctl({"calibrate", "voltage", "--measured", "3300,3300", "--port", "SIM"});
  EXPECT_EQ(tooFew.code, 2);
  EXPECT_NE(tooFew.err.find("17 voltages"), std::string::npos);
}

TEST(BmsctlAdc, CountsAndTheDailyLog) {
  bms::test::TempDir dir;
  const Outcome o = bmsctl({"adc", "--port", "SIM", "--count", "2", "--period", "0", "--log", "--data-dir",
                            dir.path().string()});
  // Two readings with no pause between them, each printed as one JSON line and also appended to a
  // CSV log under ADC.
  ASSERT_EQ(o.code, 0) << o.err;
  std::istringstream lines(o.out);
  std::string line;
  std::vector<QJsonObject> rows;
  while (std::getline(lines, line))
    if (!line.empty()) rows.push_back(objectOf(line));
  ASSERT_EQ(rows.size(), 2u);
  // Each row has 28 fields, TempADC8 among them.
  EXPECT_EQ(rows[0].size(), 28);
  EXPECT_TRUE(rows[0].contains("TempADC8"));

  const auto logs = filesIn(dir.path() / "ADC");
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_TRUE(logs[0].filename().string().ends_with("ADC.csv"));
  const std::string text = slurp(logs[0]);
  EXPECT_TRUE(text.starts_with("RecordTime,PackVADC,CellVADC1,"));
  // Rows end in a comma and CR LF, and the run closes with an empty CR LF line.
  EXPECT_TRUE(text.ends_with(",\r\n\r\n"));
  const std::string pack = "," + std::to_string(rows[0]["PackVADC"].toInt()) + ",";
  EXPECT_NE(text.find(pack), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4); // header, two lines, the run's empty line
}

TEST(BmsctlDecode, CoefficientAndConverterFrames) {
  bms::calibration::CoefficientBlock block;
  block.voltageGains[3] = 10123;
  block.discharge = {9900, -44};
  // A FivePoint block wrapped in a response from address 1; decode reports five-point for this
  // payload and leaves out the second charge pair.
  const auto five = bms::link::buildResponse(
      1, 0x87, 0, bms::calibration::encodeBlock(block, bms::calibration::Layout::FivePoint));
  const Outcome o = bmsctl({"decode", bms::link::hexLine(five)});
  ASSERT_EQ(o.code, 0) << o.err;
  const QJsonObject kb = objectOf(o.out);
  EXPECT_EQ(kb["result"].toInt(), 0);
  EXPECT_EQ(kb["layout"].toString(), "five-point");
  EXPECT_EQ(kb["voltageGains"].toArray()[3].toInt(), 10123);
  EXPECT_EQ(kb["discharge"].toObject()["B"].toInt(), -44);
  EXPECT_FALSE(kb.contains("chargeSecond"));

  // 54 bytes of converter counts. The first two bytes, 0x34 and 0x12, read as 0x1234 = 4660, low
  // byte first, and the last two give TempADC8 = 65535.
  bms::link::Bytes counts(54, 0);
  counts[0] = 0x34;
  counts[1] = 0x12;
  counts[52] = 0xFF;
  counts[53] = 0xFF;
  const Outcome adc = bmsctl({"decode", bms::link::hexLine(bms::link::buildResponse(1, 0x84, 0, counts))});
  ASSERT_EQ(adc.code, 0) << adc.err;
  const QJsonObject fields = objectOf(adc.out);
  EXPECT_EQ(fields["PackVADC"].toInt(), 4660);
  EXPECT_EQ(fields["TempADC8"].toInt(), 65535);
  EXPECT_EQ(fields["CellVADC1"].toInt(), 0);
}

} // namespace
