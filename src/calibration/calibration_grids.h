#pragma once
// The cells of the calibration page: the voltage grid SG_VKB, the six-point current grid SG_CKB,
// the five-point current grid SG_CKB1 and the temperature-gain edit E_TempK. Cells are
// (column, row); in the current grids column 1 is charge and column 2 discharge.
//
// SG_VKB (5 x 18): row 1 pack, rows 2-17 cells 1-16; column 1 measured mV, 2 sampled mV,
//   3 gain read from the module, 4 gain to write.
// SG_CKB (3 x 21): rows 1,3..11 measured and 2,4..12 sampled current of points 1-6; 13/14 K read /
//   to write, 15/16 B, 17/18 SK, 19/20 SB.
// SG_CKB1 (3 x 15): rows 1..10 points 1-5 likewise; 11/12 K read / to write, 13/14 B.

#include <cstdint>
#include <string>
#include <vector>

#include "calibration/coefficient_block.h"
#include "link/text_grid.h"

namespace bms::calibration {

namespace row {
// Read rows of the current values in the six-point grid; the to-write row is the next one.
inline constexpr int kSixK = 13, kSixB = 15, kSixSk = 17, kSixSb = 19;
inline constexpr int kFiveK = 11, kFiveB = 13;
} // namespace row

inline constexpr int kChargeColumn = 1;
inline constexpr int kDischargeColumn = 2;

struct CalibrationGrids {
  CalibrationGrids(); // sizes and label texts
  link::TextGrid voltage;   // SG_VKB
  link::TextGrid sixPoint;  // SG_CKB
  link::TextGrid fivePoint; // SG_CKB1 (no labels)
  std::string temperatureGain = "10000"; // E_TempK

  link::TextGrid& currentGrid(Layout layout) { return layout == Layout::SixPoint ? sixPoint : fivePoint; }
  const link::TextGrid& currentGrid(Layout layout) const {
    return layout == Layout::SixPoint ? sixPoint : fivePoint;
  }
};

// A decoded 0x87 reply into the read cells: the 17 gains into SG_VKB column 3, the current values
// into the read rows of the layout's grid, the first temperature gain into E_TempK.
void showBlock(CalibrationGrids& grids, const CoefficientBlock& block, Layout layout);

// The values a write or a coefficient file takes, in file order (29 six-point, 25 five-point),
// each through its fall-back chain: the to-write cell as a decimal integer, else the read cell,
// else neutral (10000 for gains, 0 for offsets). Temperature gain 1 is E_TempK else 10000, the
// other three 10000. Values are as parsed (not yet cut to 16 bits).
std::vector<long long> valuesToWrite(const CalibrationGrids& grids, Layout layout);

// The block a write sends: valuesToWrite cut to their low 16 bits, E_TempK's value (else 10000)
// in all eight temperature slots.
CoefficientBlock blockToWrite(const CalibrationGrids& grids, Layout layout);

// Values in file order into the to-write cells (SG_VKB column 4, the to-write rows of the layout's
// grid) and temperature gain 1 into E_TempK; the other temperature gains are dropped.
void applyValues(CalibrationGrids& grids, const std::vector<long long>& values, Layout layout);

// File-order values of a block as read from a module (kb read --save, a backup of the last-read
// coefficients): temperature gain 1 as read, gains 2-4 always 10000, as valuesToWrite has them.
std::vector<long long> valuesOf(const CoefficientBlock& block, Layout layout);

// Whether file position `index` (0-based) holds an offset rather than a gain.
bool isOffsetPosition(std::size_t index, Layout layout);
// Number of values in a file of the layout: 29 or 25.
std::size_t valueCount(Layout layout);

// Context menus.
void loadDefaultVoltageGains(CalibrationGrids& grids);           // "10000" into SG_VKB column 4
void copyReadVoltageGains(CalibrationGrids& grids);              // column 3 into column 4
void loadDefaultCurrentValues(CalibrationGrids& grids, Layout layout); // to-write rows: 10000 / 0
void copyReadCurrentValues(CalibrationGrids& grids, Layout layout);    // read rows into to-write rows

} // namespace bms::calibration
