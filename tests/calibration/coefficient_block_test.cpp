/*
 * Checks how the calibration grids become a coefficient block and a write frame, and how a read
 * reply becomes a block and grid text again. For each value, blockToWrite takes the to-write cell,
 * else the read cell, else a default, and keeps the low 16 bits. encodeBlock and writeFrame lay
 * the block out little-endian behind a header, and decodeReply and showBlock go the other way. The
 * layout flag chooses between the six-point block of 66 bytes and the five-point block of 58,
 * which has no second current stage.
 */
#include <gtest/gtest.h>

#include "calibration/calibration_grids.h"
#include "calibration/coefficient_block.h"
#include "link/frame.h"

namespace bms::calibration {
namespace {

// Reads the little-endian 16-bit value starting at byte at.
std::uint16_t u16At(const link::Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }

// Voltage gains to write sit in column 4, rows 1–17. In the six-point grid, rows 14 and 16 hold
// the first stage's gain and offset to write, and rows 18 and 20 the second stage's. Column 1 is
// charge and column 2 discharge.
TEST(CoefficientBlock, SixPointWriteFrameByteForByte) {
  CalibrationGrids g;
  for (int r = 1; r <= 17; ++r) g.voltage.setCell(4, r, std::to_string(10000 + r));
  g.sixPoint.setCell(1, 14, "9970");
  g.sixPoint.setCell(1, 16, "-10");
  g.sixPoint.setCell(2, 14, "10020");
  g.sixPoint.setCell(2, 16, "50");
  g.sixPoint.setCell(1, 18, "9990");
  g.sixPoint.setCell(1, 20, "-3");
  g.sixPoint.setCell(2, 18, "10005");
  g.sixPoint.setCell(2, 20, "7");
  g.temperatureGain = "9876";
  const link::Bytes frame = writeFrame(5, blockToWrite(g, Layout::SixPoint), Layout::SixPoint);

  // The frame is 7 header bytes, the 66-byte block and one checksum byte.
  ASSERT_EQ(frame.size(), 74u);
  const link::Bytes header = {0x05, 0x00, 70, 0x01, 0x08, 0x55, 0xAA};
  EXPECT_TRUE(std::equal(header.begin(), header.end(), frame.begin()));
  for (std::size_t i = 0; i < 17; ++i) EXPECT_EQ(u16At(frame, 7 + 2 * i), 10001 + i) << i;
  // Negative offsets go out as 16-bit two's complement: −10 becomes 0xFFF6 and −3 becomes 0xFFFD.
  const std::vector<std::uint16_t> current = {9970, 0xFFF6, 10020, 50, 9990, 0xFFFD, 10005, 7};
  for (std::size_t i = 0; i < current.size(); ++i) EXPECT_EQ(u16At(frame, 7 + 34 + 2 * i), current[i]) << i;
  // The single temperature gain text fills all 8 temperature slots.
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(u16At(frame, 7 + 50 + 2 * i), 9876) << i;
  // The checksum is the byte sum, modulo 256, of everything after the address byte.
  std::uint8_t sum = 0;
  for (std::size_t i = 1; i < 73; ++i) sum = static_cast<std::uint8_t>(sum + frame[i]);
  EXPECT_EQ(frame[73], sum);
}

TEST(CoefficientBlock, FivePointWriteFrameByteForByte) {
  CalibrationGrids g;
  g.fivePoint.setCell(1, 12, "9970");
  g.fivePoint.setCell(1, 14, "-10");
  g.fivePoint.setCell(2, 11, "10001"); // read row only: the fall-back
  g.fivePoint.setCell(2, 13, "12");
  // Five-point rows 11–14 hold the read gain, the gain to write, the read offset and the offset to
  // write. Empty voltage cells fall back to 10000.
  const link::Bytes frame = writeFrame(3, blockToWrite(g, Layout::FivePoint), Layout::FivePoint);

  ASSERT_EQ(frame.size(), 66u);
  EXPECT_EQ(frame[0], 3);
  EXPECT_EQ(link::lengthField(frame), 62);
  EXPECT_EQ(frame[4], 0x08);
  for (std::size_t i = 0; i < 17; ++i) EXPECT_EQ(u16At(frame, 7 + 2 * i), 10000) << i;
  // The five-point current part holds only charge, then discharge, so the temperature gains follow
  // at byte 49.
  EXPECT_EQ(u16At(frame, 41), 9970);
  EXPECT_EQ(u16At(frame, 43), 0xFFF6);
  EXPECT_EQ(u16At(frame, 45), 10001);
  EXPECT_EQ(u16At(frame, 47), 12);
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(u16At(frame, 49 + 2 * i), 10000) << i;
  EXPECT_TRUE(link::checksumIntact(frame));
}

TEST(CoefficientBlock, DecodeShowsTheReadCellsOfEachLayout) {
  for (const Layout layout : {Layout::SixPoint, Layout::FivePoint}) {
    CoefficientBlock block;
    for (std::size_t i = 0; i < 17; ++i) block.voltageGains[i] = static_cast<std::uint16_t>(9000 + i);
    block.charge = {9500, -120};
    block.discharge = {10500, 33};
    block.chargeSecond = {9800, -7};
    block.dischargeSecond = {10200, 8};
    block.temperatureGains.fill(10010);
    // A five-point block carries no second stage, so those fields are zeroed for the round trip to
    // compare equal.
    if (layout == Layout::FivePoint) block.chargeSecond = block.dischargeSecond = {};
    const link::Bytes reply = link::buildResponse(1, 0x87, 0, encodeBlock(block, layout));
    // The length field is the block size plus 5: 66 gives 71 and 58 gives 63.
    ASSERT_EQ(link::lengthField(reply), layout == Layout::SixPoint ? 71 : 63);
    EXPECT_EQ(decodeReply(reply, layout), block);

    CalibrationGrids g;
    showBlock(g, decodeReply(reply, layout), layout);
    // Read values appear in column 3 of the voltage grid and in the read rows of the current grid.
    // These are rows 13, 15, 17 and 19 for six-point, and rows 11 and 13 for five-point.
    EXPECT_EQ(g.voltage.cell(3, 1), "9000");
    EXPECT_EQ(g.voltage.cell(3, 17), "9016");
    const link::TextGrid& grid = g.currentGrid(layout);
    const int k = layout == Layout::SixPoint ? 13 : 11;
    EXPECT_EQ(grid.cell(1, k), "9500");
    EXPECT_EQ(grid.cell(1, k + 2), "-120");
    EXPECT_EQ(grid.cell(2, k), "10500");
    EXPECT_EQ(grid.cell(2, k + 2), "33");
    if (layout == Layout::SixPoint) {
      EXPECT_EQ(grid.cell(1, 19), "-7");
      EXPECT_EQ(grid.cell(2, 17), "10200");
    }
    EXPECT_EQ(g.temperatureGain, "10010");
  }
}

struct FallBackCase {
  const char* toWrite;
  const char* read;
  std::uint16_t sent;
};

// A to-write text counts when it parses as a 32-bit integer, with surrounding spaces allowed.
// Otherwise the read text is used, and failing that 10000. The result keeps its low 16 bits, so
// 70000 − 65536 = 4464 and 2147483647 gives 0xFFFF.
TEST(CoefficientBlock, VoltageGainFallBackChain) {
  const FallBackCase cases[] = {
      {"", "9987", 9987}, {"", "", 10000}, {"abc", "9987", 9987}, {"abc", "x", 10000},
      {"70000", "", 4464}, {"10100", "9987", 10100}, {" 9999 ", "", 9999},
      // Beyond 32 bits a text is not an integer: the chain goes on instead of wrapping.
      {"5000000000", "9987", 9987}, {"5000000000", "", 10000}, {"2147483647", "", 0xFFFF},
      {"-2147483649", "", 10000}, {"99999999999999999999", "9987", 9987},
  };
  for (const auto& c : cases) {
    CalibrationGrids g;
    g.voltage.setCell(4, 5, c.toWrite);
    g.voltage.setCell(3, 5, c.read);
    EXPECT_EQ(blockToWrite(g, Layout::SixPoint).voltageGains[4], c.sent) << c.toWrite << " / " << c.read;
  }
}

TEST(CoefficientBlock, CurrentFallBackChainAndTemperatureGain) {
  CalibrationGrids g;
  // When neither cell holds a number, gains default to 10000 and offsets to 0. A temperature gain
  // of −5 is sent as 0xFFFB.
  g.sixPoint.setCell(2, 15, "-25");  // discharge B read only
  g.sixPoint.setCell(1, 18, "oops"); // charge SK: not a number, nothing read
  g.temperatureGain = "-5";
  const CoefficientBlock b = blockToWrite(g, Layout::SixPoint);
  EXPECT_EQ(b.charge, (CurrentCoefficients{10000, 0}));
  EXPECT_EQ(b.discharge.offset, -25);
  EXPECT_EQ(b.chargeSecond.gain, 10000);
  for (std::uint16_t t : b.temperatureGains) EXPECT_EQ(t, 0xFFFB);
}

TEST(CoefficientBlock, OffsetsAndTemperatureGainBeyond32BitsFallBack) {
  CalibrationGrids g;
  g.fivePoint.setCell(1, 14, "3000000000"); // charge B to write: not an integer
  g.fivePoint.setCell(1, 13, "-40");        // its read value is sent instead
  g.fivePoint.setCell(2, 14, "3000000000"); // nothing read: 0
  // 4294967301 is past 32 bits, so the temperature gain falls back to 10000 instead of wrapping to
  // 5.
  g.temperatureGain = "4294967301";
  const CoefficientBlock b = blockToWrite(g, Layout::FivePoint);
  EXPECT_EQ(b.charge.offset, -40);
  EXPECT_EQ(b.discharge.offset, 0);
  for (std::uint16_t t : b.temperatureGains) EXPECT_EQ(t, 10000);
}

TEST(CoefficientBlock, LayoutFlag) {
  // Only 1 and 0 are layout flags; any other value has no layout.
  EXPECT_EQ(layoutOf(1), Layout::SixPoint);
  EXPECT_EQ(layoutOf(0), Layout::FivePoint);
  EXPECT_FALSE(layoutOf(2).has_value());
  EXPECT_EQ(blockSize(Layout::SixPoint), 66u);
  EXPECT_EQ(encodeBlock(CoefficientBlock{}, Layout::FivePoint).size(), 58u);
}

TEST(CoefficientBlock, ContextMenus) {
  CalibrationGrids g;
  g.voltage.setCell(3, 2, "9950");
  // Only read cells that hold text are copied, so row 3 stays empty.
  copyReadVoltageGains(g);
  EXPECT_EQ(g.voltage.cell(4, 2), "9950");
  EXPECT_EQ(g.voltage.cell(4, 3), "");
  loadDefaultVoltageGains(g);
  EXPECT_EQ(g.voltage.cell(4, 2), "10000");

  g.sixPoint.setCell(1, 19, "-4");
  // For six-point, the read second-stage offset in row 19 is copied to row 20.
  copyReadCurrentValues(g, Layout::SixPoint);
  EXPECT_EQ(g.sixPoint.cell(1, 20), "-4");
  // The defaults set the gains to write to 10000 and the offsets to 0 in both columns. The
  // five-point call fills rows 12 and 14.
  loadDefaultCurrentValues(g, Layout::SixPoint);
  const CoefficientBlock b = blockToWrite(g, Layout::SixPoint);
  EXPECT_EQ(b.charge, (CurrentCoefficients{10000, 0}));
  EXPECT_EQ(b.chargeSecond, (CurrentCoefficients{10000, 0}));
  EXPECT_EQ(g.sixPoint.cell(2, 18), "10000");
  EXPECT_EQ(g.sixPoint.cell(2, 20), "0");
  loadDefaultCurrentValues(g, Layout::FivePoint);
  EXPECT_EQ(g.fivePoint.cell(1, 12), "10000");
  EXPECT_EQ(g.fivePoint.cell(2, 14), "0");
}

} // namespace
} // namespace bms::calibration
