/*
 * Checks the coefficient file text both ways: values taken from CalibrationGrids are formatted,
 * written and read back, and parseKb decides which texts load under each Layout. The expected
 * texts fix the file shape: 17 voltage gains, then gain and offset pairs (two for FivePoint, four
 * for SixPoint), then four temperature gains, 25 or 29 values in all. Each value is followed by a
 * tab and the line ends in CR LF. Gains hold 16 bits and offsets 32 bits, cells that cannot be
 * saved fall back to read values, and damaged or short files are refused without throwing.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "calibration/calibration_grids.h"
#include "calibration/kb_file.h"
#include "support/bad_files.h"
#include "support/temp_dir.h"

namespace bms::calibration {
namespace {

// Reads the whole file in binary mode, so the CR LF line ends compare byte for byte with the
// expected text.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Joins n copies of s; the expected file texts are built from these long runs of repeated values.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(KbFile, EmptyCellsSaveAsNeutralSixPointFile) {
  CalibrationGrids g;
  g.temperatureGain = "";
  const std::string expected =
      repeat("10000\t", 17) + repeat("10000\t0\t", 4) + repeat("10000\t", 4) + "\r\n";
  // A default grid with an empty temperature gain saves 17 gains of 10000, four pairs of gain
  // 10000 and offset 0, and four temperature gains of 10000, each value with its own trailing tab.
  EXPECT_EQ(formatKb(valuesToWrite(g, Layout::SixPoint), Layout::SixPoint), expected);
}

TEST(KbFile, GainsKeepLowSixteenBitsOffsetsStayWhole) {
  CalibrationGrids g;
  // 70000 does not fit in 16 bits, so only its low 16 bits are kept: 70000 − 65536 = 4464, the
  // first value of the file.
  g.voltage.setCell(4, 1, "70000");
  // Column 1, row 14 is the first pair's offset; it stays -70000 in full because offsets are
  // 32-bit.
  g.fivePoint.setCell(1, 14, "-70000");
  // A negative gain also keeps its low 16 bits: -5 becomes 65536 − 5 = 65531, the first of the
  // four temperature gains, while the other three stay 10000.
  g.temperatureGain = "-5";
  const std::string text = formatKb(valuesToWrite(g, Layout::FivePoint), Layout::FivePoint);
  EXPECT_TRUE(text.starts_with("4464\t10000\t"));
  EXPECT_NE(text.find("\t10000\t-70000\t10000\t0\t65531\t10000\t10000\t10000\t\r\n"), std::string::npos) << text;
}

TEST(KbFile, CellsBeyond32BitsSaveTheirFallBacks) {
  CalibrationGrids g;
  // 5000000000 does not fit in 32 bits, so the voltage gain falls back to the read value in column
  // 3 of the same row, 9987.
  g.voltage.setCell(4, 1, "5000000000");
  g.voltage.setCell(3, 1, "9987");
  g.fivePoint.setCell(1, 14, "3000000000"); // charge B: nothing read, so 0
  // This is also out of 32-bit range, so the second pair's offset falls back to row 13 of its
  // column, -12.
  g.fivePoint.setCell(2, 14, "-3000000000");
  g.fivePoint.setCell(2, 13, "-12");
  const std::string text = formatKb(valuesToWrite(g, Layout::FivePoint), Layout::FivePoint);
  EXPECT_TRUE(text.starts_with("9987\t10000\t")) << text;
  // Both pairs keep gain 10000; the first offset is 0 and the second is -12, as the two fall-backs
  // give.
  EXPECT_NE(text.find("\t10000\t0\t10000\t-12\t10000\t"), std::string::npos) << text;
}

TEST(KbFile, SaveAndLoadRoundTrip) {
  test::TempDir dir;
  CalibrationGrids g;
  // Rows 1 to 17 get 9901 to 9917, so the last voltage gain checked after loading is 9917.
  for (int r = 1; r <= 17; ++r) g.voltage.setCell(4, r, std::to_string(9900 + r));
  g.sixPoint.setCell(1, 14, "9970");
  g.sixPoint.setCell(2, 16, "-50");
  g.sixPoint.setCell(1, 19, "-3"); // read row: the fall-back
  g.temperatureGain = "10020";
  const auto path = dir.path() / "a.kb";
  ASSERT_TRUE(writeKbFile(path, valuesToWrite(g, Layout::SixPoint), Layout::SixPoint));

  const auto values = readKbFile(path, Layout::SixPoint);
  ASSERT_TRUE(values.has_value());
  CalibrationGrids loaded;
  applyValues(loaded, *values, Layout::SixPoint);
  EXPECT_EQ(loaded.voltage.cell(4, 17), "9917");
  EXPECT_EQ(loaded.sixPoint.cell(1, 14), "9970");
  EXPECT_EQ(loaded.sixPoint.cell(2, 16), "-50");
  // Row 20 was left empty, so the saved value is the -3 from row 19, and loading puts it in row
  // 20.
  EXPECT_EQ(loaded.sixPoint.cell(1, 20), "-3");
  EXPECT_EQ(loaded.temperatureGain, "10020");
  // Beyond the cells checked one by one, the loaded grids must give the same block to write as the
  // grids that were saved.
  EXPECT_EQ(blockToWrite(loaded, Layout::SixPoint), blockToWrite(g, Layout::SixPoint));
}

struct ParseCase {
  const char* name;
  std::string text;
  Layout layout;
  bool loads;
};

TEST(KbFile, ParseCases) {
  // A five-point file: 17 gains, two gain and offset pairs, and four temperature gains, 25 values
  // in all.
  const std::string five = repeat("10000\t", 17) + "9970\t-10\t10010\t20\t" + repeat("10000\t", 4) + "\r\n";
  const std::string six = repeat("10000\t", 17) + repeat("10000\t0\t", 4) + repeat("10000\t", 4) + "\r\n";
  // Each case says whether its text loads under its layout. 25 values are too few for SixPoint's
  // 29, but a six-point file loads under FivePoint. Any run of spaces, tabs or line breaks
  // separates values. A first gain of 70000 or -70000 is outside 16 bits. 2147483648 at index 18,
  // an offset, is one past the signed 32-bit maximum, and thirty nines must also be refused. A
  // plus sign is accepted only when digits follow it.
  const ParseCase cases[] = {
      {"five-point file under five-point", five, Layout::FivePoint, true},
      {"five-point file under six-point runs out", five, Layout::SixPoint, false},
      {"six-point file under five-point", six, Layout::FivePoint, true},
      {"spaces and line breaks", repeat("10000 \n", 17) + "1\r\n2  3\n\n4 5 6 7 8", Layout::FivePoint, true},
      {"not a number", repeat("10000\t", 16) + "1x0\t" + repeat("1\t", 8), Layout::FivePoint, false},
      {"gain out of range", "70000\t" + repeat("1\t", 24), Layout::FivePoint, false},
      {"negative gain beyond 16 bits", "-70000\t" + repeat("1\t", 24), Layout::FivePoint, false},
      {"offset beyond 32 bits", repeat("1\t", 18) + "2147483648\t" + repeat("1\t", 6), Layout::FivePoint, false},
      {"offset far beyond 64 bits", repeat("1\t", 18) + std::string(30, '9') + "\t" + repeat("1\t", 6), Layout::FivePoint,
       false},
      {"leading plus", "+10000\t" + repeat("1\t", 17) + "+20\t" + repeat("1\t", 6), Layout::FivePoint, true},
      {"plus and minus", "+-1\t" + repeat("1\t", 24), Layout::FivePoint, false},
      {"a plus alone", "+\t" + repeat("1\t", 24), Layout::FivePoint, false},
      {"empty", "", Layout::FivePoint, false},
  };
  for (const auto& c : cases) EXPECT_EQ(parseKb(c.text, c.layout).has_value(), c.loads) << c.name;
  // The sign is dropped on reading: +10000 loads as 10000 at index 0, and +20 as 20 at index 18.
  const auto signedValues = parseKb("+10000\t" + repeat("1\t", 17) + "+20\t" + repeat("1\t", 6), Layout::FivePoint);
  ASSERT_TRUE(signedValues);
  EXPECT_EQ(signedValues->at(0), 10000);
  EXPECT_EQ(signedValues->at(18), 20);
}

TEST(KbFile, SixPointFileUnderFivePointAppliesItsFirstValues) {
  // After the 17 voltage gains comes a six-point tail: four pairs from 9001/-1 to 9004/-4, then
  // four temperature gains from 9100 to 9400.
  std::string text = repeat("10000\t", 17) + "9001\t-1\t9002\t-2\t9003\t-3\t9004\t-4\t" + "9100\t9200\t9300\t9400\t\r\n";
  const auto values = parseKb(text, Layout::FivePoint);
  ASSERT_TRUE(values.has_value());
  // Under FivePoint only the first 25 values are kept, so the third pair, 9003/-3, lands where the
  // temperature gains go.
  ASSERT_EQ(values->size(), 25u);
  CalibrationGrids g;
  applyValues(g, *values, Layout::FivePoint);
  EXPECT_EQ(g.fivePoint.cell(1, 12), "9001");
  EXPECT_EQ(g.fivePoint.cell(2, 14), "-2");
  EXPECT_EQ(g.temperatureGain, "9003"); // position 22
  EXPECT_EQ((*values)[22], 65533);        // "-3" read as an unsigned 16-bit gain
}

TEST(KbFile, UnreadableFileIsNotApplied) {
  test::TempDir dir;
  EXPECT_FALSE(readKbFile(dir.path() / "missing.kb", Layout::SixPoint).has_value());
  // Twenty values, fewer than the 29 that SixPoint needs.
  std::ofstream(dir.path() / "short.kb", std::ios::binary) << repeat("10000\t", 20);
  EXPECT_FALSE(readKbFile(dir.path() / "short.kb", Layout::SixPoint).has_value());
  // The parent folder does not exist, so the write reports false.
  EXPECT_FALSE(writeKbFile(dir.path() / "no-such-folder" / "x.kb", std::vector<long long>(29, 1), Layout::SixPoint));
}

TEST(KbFile, DamagedFileIsRefusedWithoutThrowing) {
  for (const test::BadFile& bad : test::badFiles()) {
    test::TempDir dir;
    const auto path = dir.path() / "coefficients.kb";
    if (!bad.make(path)) continue; // running as root: every file is readable
    EXPECT_FALSE(readKbFile(path, Layout::SixPoint).has_value()) << bad.kind;
  }
  // Values followed by more than the cap of blanks: refused, where the values alone would load.
  test::TempDir dir;
  const auto path = dir.path() / "padded.kb";
  // 29 values: the smallest SixPoint file that loads.
  std::ofstream(path, std::ios::binary) << repeat("10000\t", 29);
  EXPECT_TRUE(readKbFile(path, Layout::SixPoint).has_value());
  // Growing the file to one byte past kMaxKbFileSize is enough for it to be refused, even though
  // its values are intact.
  std::filesystem::resize_file(path, kMaxKbFileSize + 1);
  EXPECT_FALSE(readKbFile(path, Layout::SixPoint).has_value());
}

TEST(KbFile, BackupOfTheLastReadCoefficients) {
  test::TempDir dir;
  CoefficientBlock block;
  block.voltageGains[0] = 9876;
  block.discharge = {10100, -40};
  block.dischargeSecond = {10200, -41};
  const link::DateTime t{2026, 12, 13, 9, 5, 7};
  // The name puts the module number, padded to three digits after A, together with the date and
  // time fields.
  EXPECT_EQ(backupFileName(5, t), "Backup_A005_2026-12-13_09-05-07.kb");
  const auto first = writeBackup(dir.path() / "KB", 5, t, block, Layout::SixPoint);
  // The same module and time a second time: the first file is not overwritten, and the new one
  // takes a _2 suffix.
  const auto second = writeBackup(dir.path() / "KB", 5, t, block, Layout::SixPoint);
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  EXPECT_EQ(second->filename(), "Backup_A005_2026-12-13_09-05-07_2.kb");
  EXPECT_EQ(slurp(*first), slurp(*second));
  const auto values = readKbFile(*first, Layout::SixPoint);
  ASSERT_TRUE(values.has_value());
  EXPECT_EQ((*values)[0], 9876);
  // In the six-point file, indexes 19 and 20 hold the discharge pair, and index 24 holds the
  // second discharge offset.
  EXPECT_EQ((*values)[19], 10100);
  EXPECT_EQ((*values)[20], -40);
  EXPECT_EQ((*values)[24], -41);
}

// A file made from a read block holds the module's first temperature gain and 10000 for the other
// three, whatever the module keeps there: the places a Save from the grids fills the same way.
TEST(KbFile, ReadBlockKeepsOneTemperatureGainAsTheGridsSaveDoes) {
  for (const Layout layout : {Layout::SixPoint, Layout::FivePoint}) {
    CoefficientBlock block;
    block.temperatureGains = {10011, 10022, 10033, 10044, 10055, 10066, 10077, 10088};
    const std::vector<long long> values = valuesOf(block, layout);
    ASSERT_EQ(values.size(), valueCount(layout));
    // The last four values are the temperature gains: only the block's first one is written, and
    // the other three are written as 10000.
    const std::vector<long long> temperatures(values.end() - 4, values.end());
    EXPECT_EQ(temperatures, (std::vector<long long>{10011, 10000, 10000, 10000}));

    CalibrationGrids grids;
    showBlock(grids, block, layout);
    EXPECT_EQ(valuesToWrite(grids, layout), values) << "the grids' Save writes the same file";
  }
}

} // namespace
} // namespace bms::calibration
