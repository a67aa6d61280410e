/*
 * Moves calibration coefficients between a CoefficientBlock, the text cells of the calibration
 * page and the flat file-order value list. showBlock puts read values into the read cells. A write
 * or a file takes its values from valuesToWrite, where each to-write cell falls back first to the
 * cell read from the module and then to a neutral value. currentSlots fixes the order and cells of
 * the current values, so valuesToWrite, applyValues and the context-menu helpers all agree on file
 * order. valuesOf lays out a read block in that same order.
 */
#include "calibration/calibration_grids.h"

#include <array>
#include <optional>

#include "link/message.h"
#include "link/private_profile.h"

namespace bms::calibration {

namespace {

// A cell as the 32-bit integer a write takes; a text beyond 32 bits is not one.
std::optional<long long> integer(const std::string& text) { return link::integer32(text); }

// The read row is the one above the to-write row. For the six-point charge K, writeRow 14 tries
// cell (1,14), then (1,13), and only then the neutral value.
long long withFallBack(const link::TextGrid& grid, int column, int writeRow, long long neutral) {
  if (const auto v = integer(grid.cell(column, writeRow))) return *v;
  if (const auto v = integer(grid.cell(column, writeRow - 1))) return *v;
  return neutral;
}

// Read rows of the current values in file order (charge K, charge B, discharge K, discharge B,
// then for six-point charge SK, SB, discharge SK, SB) with their columns.
struct CurrentSlot {
  int column;
  int readRow;
  // Marks a B or SB value, whose neutral is 0 rather than the neutral gain.
  bool offset;
};
std::vector<CurrentSlot> currentSlots(Layout layout) {
  if (layout == Layout::FivePoint)
    return {{1, row::kFiveK, false}, {1, row::kFiveB, true}, {2, row::kFiveK, false}, {2, row::kFiveB, true}};
  // The first four entries match the five-point order, so indices 17-20 of a value list mean
  // charge K, B and discharge K, B in both layouts.
  return {{1, row::kSixK, false}, {1, row::kSixB, true},  {2, row::kSixK, false},  {2, row::kSixB, true},
          {1, row::kSixSk, false}, {1, row::kSixSb, true}, {2, row::kSixSk, false}, {2, row::kSixSb, true}};
}

long long temperatureGain(const CalibrationGrids& grids) {
  return integer(grids.temperatureGain).value_or(kNeutralGain);
}

// The cast to unsigned keeps the two's-complement bits, so -5 becomes 65531 and 70000 becomes
// 4464.
std::uint16_t low16(long long v) { return static_cast<std::uint16_t>(static_cast<unsigned long long>(v) & 0xFFFF); }

void setNumber(link::TextGrid& grid, int column, int r, long long value) {
  grid.setCell(column, r, std::to_string(value));
}

} // namespace

// Sizes are columns by rows: 5 x 18, 3 x 21 and 3 x 15.
CalibrationGrids::CalibrationGrids() : voltage(5, 18), sixPoint(3, 21), fivePoint(3, 15) {
  const std::array<const char*, 5> voltageHeader = {BMS_TR("TYPE"), BMS_TR("VALUE IN FACT"), BMS_TR("VALUE IN SAMPLE"), BMS_TR("SEND VALUE OF K"),
                                                    BMS_TR("LOAD VALUE OF K")};
  for (int c = 0; c < 5; ++c) voltage.setCell(c, 0, voltageHeader[static_cast<std::size_t>(c)]);
  voltage.setCell(0, 1, BMS_TR("PACK  VOLT"));
  for (int cell = 1; cell <= 16; ++cell) voltage.setCaption(0, cell + 1, link::Message(BMS_TR("CELL [%1]"), cell));

  sixPoint.setCell(0, 0, BMS_TR("TYPE"));
  sixPoint.setCell(1, 0, BMS_TR("CHG.CURRENT"));
  sixPoint.setCell(2, 0, BMS_TR("DISCHG.CURRENT"));
  for (int p = 1; p <= 6; ++p) {
    // Points 1 and 2 are the small-current points. Point p gets its measured caption in row 2p − 1
    // and its sampled caption in row 2p, so point 6 fills rows 11 and 12.
    const bool small = p <= 2;
    sixPoint.setCaption(0, 2 * p - 1,
                        link::Message(small ? BMS_TR("Small CURRENT [%1] IN FACT") : BMS_TR("CURRENT [%1] IN FACT"), p));
    sixPoint.setCaption(0, 2 * p,
                        link::Message(small ? BMS_TR("Small CURRENT [%1] IN SAMPLE") : BMS_TR("CURRENT [%1] IN SAMPLE"), p));
  }
  const std::array<const char*, 8> sendAndLoad = {BMS_TR("SEND VALUE OF K"),  BMS_TR("LOAD VALUE OF K"),
                                                  BMS_TR("SEND VALUE OF B"),  BMS_TR("LOAD VALUE OF B"),
                                                  BMS_TR("SEND VALUE OF SK"), BMS_TR("LOAD VALUE OF SK"),
                                                  BMS_TR("SEND VALUE OF SB"), BMS_TR("LOAD VALUE OF SB")};
  // Labels go in rows 13-20, the read and to-write rows of K, B, SK and SB.
  for (int i = 0; i < 8; ++i) sixPoint.setCell(0, 13 + i, sendAndLoad[static_cast<std::size_t>(i)]);
}

void showBlock(CalibrationGrids& grids, const CoefficientBlock& block, Layout layout) {
  for (int r = 1; r <= 17; ++r)
    setNumber(grids.voltage, 3, r, block.voltageGains[static_cast<std::size_t>(r - 1)]);
  link::TextGrid& grid = grids.currentGrid(layout);
  const int k = layout == Layout::SixPoint ? row::kSixK : row::kFiveK;
  const int b = layout == Layout::SixPoint ? row::kSixB : row::kFiveB;
  setNumber(grid, 1, k, block.charge.gain);
  setNumber(grid, 1, b, block.charge.offset);
  setNumber(grid, 2, k, block.discharge.gain);
  setNumber(grid, 2, b, block.discharge.offset);
  // The five-point grid has no rows for the second pairs, so they are shown only in the six-point
  // layout.
  if (layout == Layout::SixPoint) {
    setNumber(grid, 1, row::kSixSk, block.chargeSecond.gain);
    setNumber(grid, 1, row::kSixSb, block.chargeSecond.offset);
    setNumber(grid, 2, row::kSixSk, block.dischargeSecond.gain);
    setNumber(grid, 2, row::kSixSb, block.dischargeSecond.offset);
  }
  // Only the first of the eight temperature gains is shown.
  grids.temperatureGain = std::to_string(block.temperatureGains[0]);
}

// This is 17 voltage gains plus 4 temperature gains, with 8 current values in six-point and 4 in
// five-point.
std::size_t valueCount(Layout layout) { return layout == Layout::SixPoint ? 29 : 25; }

bool isOffsetPosition(std::size_t index, Layout layout) {
  // The first 17 positions are voltage gains and the last four are temperature gains. Between
  // them, offsets take the odd places: in six-point, index 18 (charge B) and index 24 (discharge
  // SB) are offsets, while 25 is not.
  if (index < 17 || index >= valueCount(layout) - 4) return false;
  return (index - 17) % 2 == 1;
}

std::vector<long long> valuesToWrite(const CalibrationGrids& grids, Layout layout) {
  std::vector<long long> values;
  values.reserve(valueCount(layout));
  // Voltage gains: column 4, else column 3 (same row), else neutral.
  values.resize(17);
  for (int r = 1; r <= 17; ++r) {
    long long v = kNeutralGain;
    if (const auto w = integer(grids.voltage.cell(4, r))) v = *w;
    else if (const auto rd = integer(grids.voltage.cell(3, r))) v = *rd;
    values[static_cast<std::size_t>(r - 1)] = v;
  }
  const link::TextGrid& grid = grids.currentGrid(layout);
  for (const CurrentSlot& s : currentSlots(layout))
    values.push_back(withFallBack(grid, s.column, s.readRow + 1, s.offset ? 0 : kNeutralGain));
  values.push_back(temperatureGain(grids));
  // The last three places always take the neutral gain, whatever the grids hold.
  for (int i = 0; i < 3; ++i) values.push_back(kNeutralGain);
  return values;
}

CoefficientBlock blockToWrite(const CalibrationGrids& grids, Layout layout) {
  const std::vector<long long> v = valuesToWrite(grids, layout);
  CoefficientBlock block;
  for (std::size_t i = 0; i < 17; ++i) block.voltageGains[i] = low16(v[i]);
  // The offset goes through its low 16 bits into a signed 16-bit value, so -5 becomes 0xFFFB and
  // is stored as -5.
  auto pair = [&](std::size_t at) { return CurrentCoefficients{low16(v[at]), static_cast<std::int16_t>(low16(v[at + 1]))}; };
  block.charge = pair(17);
  block.discharge = pair(19);
  // In five-point, the second pairs keep their default gain of 10000 and offset of 0.
  if (layout == Layout::SixPoint) {
    block.chargeSecond = pair(21);
    block.dischargeSecond = pair(23);
  }
  // The temperature gain is read from the grids again rather than taken from the value list, and
  // the same value goes into all eight slots.
  block.temperatureGains.fill(low16(temperatureGain(grids)));
  return block;
}

void applyValues(CalibrationGrids& grids, const std::vector<long long>& values, Layout layout) {
  // A short list changes nothing, and values past the layout's count are ignored.
  if (values.size() < valueCount(layout)) return;
  for (int r = 1; r <= 17; ++r) setNumber(grids.voltage, 4, r, values[static_cast<std::size_t>(r - 1)]);
  link::TextGrid& grid = grids.currentGrid(layout);
  std::size_t at = 17;
  for (const CurrentSlot& s : currentSlots(layout)) setNumber(grid, s.column, s.readRow + 1, values[at++]);
  // After the current slots, at is 25 in six-point or 21 in five-point, the place of the first
  // temperature gain; the three values after it are not used.
  grids.temperatureGain = std::to_string(values[at]);
}

std::vector<long long> valuesOf(const CoefficientBlock& block, Layout layout) {
  std::vector<long long> values(block.voltageGains.begin(), block.voltageGains.end());
  auto pair = [&](const CurrentCoefficients& c) {
    values.push_back(c.gain);
    values.push_back(c.offset);
  };
  pair(block.charge);
  pair(block.discharge);
  if (layout == Layout::SixPoint) {
    pair(block.chargeSecond);
    pair(block.dischargeSecond);
  }
  // A coefficient file keeps one temperature gain; the other three places always hold the neutral
  // gain, as the window's Save writes them.
  values.push_back(block.temperatureGains[0]);
  for (int i = 0; i < 3; ++i) values.push_back(kNeutralGain);
  return values;
}

void loadDefaultVoltageGains(CalibrationGrids& grids) {
  for (int r = 1; r <= 17; ++r) grids.voltage.setCell(4, r, "10000");
}

void copyReadVoltageGains(CalibrationGrids& grids) {
  // The text is copied as it stands. An empty or non-integer read cell therefore leaves the
  // to-write cell to fall back to the neutral value in valuesToWrite.
  for (int r = 1; r <= 17; ++r) grids.voltage.setCell(4, r, grids.voltage.cell(3, r));
}

void loadDefaultCurrentValues(CalibrationGrids& grids, Layout layout) {
  link::TextGrid& grid = grids.currentGrid(layout);
  // Offsets get "0" and gains get "10000", matching the neutral values that withFallBack uses.
  for (const CurrentSlot& s : currentSlots(layout)) grid.setCell(s.column, s.readRow + 1, s.offset ? "0" : "10000");
}

void copyReadCurrentValues(CalibrationGrids& grids, Layout layout) {
  link::TextGrid& grid = grids.currentGrid(layout);
  for (const CurrentSlot& s : currentSlots(layout)) grid.setCell(s.column, s.readRow + 1, grid.cell(s.column, s.readRow));
}

} // namespace bms::calibration
