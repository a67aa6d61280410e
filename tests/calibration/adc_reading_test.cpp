/*
 * Checks the ADC reading of the calibration page. A reply carrying 27 raw counts is decoded,
 * spread over the voltage, current and temperature grids, read back from them, and logged as CSV.
 * AdcLog names its file after the day a run starts and writes the header only when it creates the
 * file. Each run ends with an empty line, so later runs of that day append to the same file. start
 * must succeed before append writes anything, and stop closes the file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "calibration/adc_reading.h"
#include "link/frame.h"
#include "support/temp_dir.h"

namespace bms::calibration {
namespace {

// Binary mode keeps the CRLF endings, so the text can be compared byte for byte.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each count goes low byte first, which gives 54 data bytes for 27 counts; the frame's length
// field then reads 59.
link::Bytes adcReply(const std::array<std::uint16_t, 27>& counts) {
  link::Bytes data;
  for (std::uint16_t c : counts) {
    data.push_back(static_cast<std::uint8_t>(c & 0xFF));
    data.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return link::buildResponse(1, 0x84, 0, data);
}

TEST(AdcReading, DecodeIntoTheGrids) {
  std::array<std::uint16_t, 27> counts{};
  for (std::size_t i = 0; i < 27; ++i) counts[i] = static_cast<std::uint16_t>(100 + i);
  // Counts of 100 + i make each slot recognisable. 0x1234 shows as 4660 and 0xFFFF as 65535, so
  // the grids print counts unsigned.
  counts[0] = 0x1234;
  counts[26] = 0xFFFF;
  const link::Bytes frame = adcReply(counts);
  ASSERT_EQ(link::lengthField(frame), 59);
  const AdcRecord r = decodeAdc(frame);
  EXPECT_EQ(adcCounts(r), counts);

  AdcGrids g;
  showAdc(g, r);
  // The pack count sits at column 1 of row 1. Cells 1–8 fill columns 2–9 of row 1, cells 9–16 fill
  // row 3, and row 2 carries labels.
  EXPECT_EQ(g.voltage.cell(1, 1), "4660");
  EXPECT_EQ(g.voltage.cell(2, 1), "101");  // cell 1
  EXPECT_EQ(g.voltage.cell(9, 1), "108");  // cell 8
  EXPECT_EQ(g.voltage.cell(2, 3), "109");  // cell 9
  EXPECT_EQ(g.voltage.cell(9, 3), "116");  // cell 16
  EXPECT_EQ(g.voltage.cell(1, 2), "");
  EXPECT_EQ(g.voltage.cell(2, 2), "CELL [9]  VOLT");
  // Slots 17 and 18 go to the current grid, and slot 26 to column 8 of the temperature grid.
  EXPECT_EQ(g.current.cell(1, 1), "117");
  EXPECT_EQ(g.current.cell(2, 1), "118");
  EXPECT_EQ(g.temperature.cell(8, 1), "65535");
  const auto back = countsFromGrids(g);
  for (std::size_t i = 0; i < 27; ++i) EXPECT_EQ(back[i], counts[i]) << i;
}

TEST(AdcReading, LogLines) {
  const std::string header = adcLogHeader();
  EXPECT_TRUE(header.starts_with("RecordTime,PackVADC,CellVADC1,CellVADC2,"));
  EXPECT_TRUE(header.ends_with("CellVADC16,ChgCADC,DisCADC,TempADC1,TempADC2,TempADC3,TempADC4,TempADC5,TempADC6,TempADC7,TempADC8,"));
  // There are 28 commas: one after RecordTime and one after each of the 27 names, so every column
  // ends with a comma.
  EXPECT_EQ(std::count(header.begin(), header.end(), ','), 28);

  std::string zeros = "07:08:09,";
  for (int i = 0; i < 27; ++i) zeros += "0,";
  // A line holds only the time of day; the date goes into the file name instead.
  EXPECT_EQ(adcLogLine({2026, 1, 2, 7, 8, 9}, {}), zeros);
  EXPECT_EQ(adcLogName({2013, 5, 7, 23, 0, 0}), "2013-05-07ADC.csv");
}

TEST(AdcReading, RunsOfOneDayShareTheFile) {
  test::TempDir dir;
  const link::DateTime start{2013, 5, 7, 23, 59, 58};
  std::array<long long, 27> counts{};
  counts[0] = 4660;
  AdcLog log;
  // The run starts at 23:59:58 on 7 May, so the file is named for that day and keeps that name
  // past midnight.
  EXPECT_EQ(log.start(dir.path(), start), AdcLog::Opened::Created);
  EXPECT_TRUE(log.append(start, counts));
  EXPECT_TRUE(log.append({2013, 5, 8, 0, 0, 1}, counts)); // after midnight: still the start day's file
  log.stop();
  EXPECT_FALSE(log.isOpen());
  EXPECT_FALSE(log.append(start, counts));
  // A second start on the same day finds the file and appends to it without a new header.
  EXPECT_EQ(log.start(dir.path(), {2013, 5, 7, 10, 0, 0}), AdcLog::Opened::Appending);
  EXPECT_TRUE(log.append({2013, 5, 7, 10, 0, 1}, counts));
  log.stop();

  const std::string tail = std::string(",4660,") + [] {
    std::string s;
    for (int i = 0; i < 26; ++i) s += "0,";
    return s;
  }() + "\r\n";
  // The file holds one header, then each run's lines, with an empty CRLF line closing each run.
  const std::string expected = adcLogHeader() + "\r\n" + "23:59:58" + tail + "00:00:01" + tail + "\r\n" + "10:00:01" +
                               tail + "\r\n";
  EXPECT_EQ(slurp(dir.path() / "2013-05-07ADC.csv"), expected);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "2013-05-08ADC.csv"));
}

TEST(AdcReading, LogThatCannotBeCreated) {
  test::TempDir dir;
  AdcLog log;
  // Starting in a folder that does not exist reports CreateFailed and leaves the log closed, so
  // append refuses.
  EXPECT_EQ(log.start(dir.path() / "missing", {2013, 5, 7, 1, 2, 3}), AdcLog::Opened::CreateFailed);
  EXPECT_FALSE(log.isOpen());
  EXPECT_FALSE(log.append({}, {}));
}

} // namespace
} // namespace bms::calibration
