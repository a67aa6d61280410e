#pragma once
// Current calibration on SG_CKB (six-point layout) and SG_CKB1 (five-point layout): samples taken
// from telemetry records, the fit of K and B (and SK, SB) from the reference points, and the
// reference points kept in BMSAdjust.ini.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calibration/calibration_grids.h"
#include "calibration/current_fit.h"
#include "link/message.h"
#include "link/private_profile.h"
#include "link/status_line.h"
#include "telemetry/telemetry_record.h"

namespace bms::calibration {

namespace message {
inline constexpr std::string_view kChargeFitted = BMS_TR("Succeed to calacute KB of current in charge!");
inline constexpr std::string_view kChargeFailed = BMS_TR("Fail to calacute KB of current in charge!");
inline constexpr std::string_view kDischargeFitted = BMS_TR("Succeed to calacute KB of current in discharge!");
inline constexpr std::string_view kDischargeFailed = BMS_TR("Fail to calacute KB of current in discharge!");
} // namespace message

// The current sample: the point counter advances (1..6 six-point, 1..5 five-point, wrapping; one
// counter for both layouts) and the record's current goes as signed text into row 2 × counter,
// column 2 when negative, else column 1. A layout flag other than 0 or 1 writes nothing and leaves
// the counter. Returns the row written, or 0.
int takeCurrentSample(CalibrationGrids& grids, int& pointCounter, int layoutFlag,
                      const telemetry::TelemetryRecord& record);

// The used points of one column (1 charge, 2 discharge): for each point i, x from row 2i and y
// from row 2i − 1 as decimal integers (0 when not one); a point is used when both are non-zero.
std::vector<Point> collectPoints(const link::TextGrid& grid, int column, Layout layout);

// What one direction's fit gave: nothing when it failed.
struct DirectionResult {
  std::optional<Line> main;   // K, B
  std::optional<Line> second; // SK, SB (six-point layout, two points or more)
};

struct CurrentFitResult {
  DirectionResult charge;
  DirectionResult discharge;
};

// The largest deviations of a direction's fit for display beside its values, in mA with one
// decimal: "max. deviation 12.3 mA" (five-point), "max. deviation K/B 12.3 mA, SK/SB 0.4 mA"
// (six-point with a second line); empty when the fit failed.
link::Message deviationText(const DirectionResult& result); // empty without a result

// B_CalcCKB: fits both directions of the layout's grid and writes the to-write rows (K × 10000 and
// B truncated toward zero; the discharge offsets negated first; six-point also SK and SB when
// stage 1 was computed). A failed direction changes no cell. Shows the charge message, then the
// discharge message, on the status line. A layout flag other than 0 or 1 does nothing.
CurrentFitResult computeCurrentCoefficients(CalibrationGrids& grids, int layoutFlag, link::StatusLine& status);

// Editions of Version.dat.
inline constexpr int kEdition3U = 1;
inline constexpr int kEditionBms = 0;

// Window set-up: points 7-11 of section 3UCurrentAdjust into the measured rows of SG_CKB1.
void loadFivePointReferences(CalibrationGrids& grids, const link::PrivateProfile& settings);
// The edition's reference points: 3U: SG_CKB from 3UCurrentAdjust points 1-6 and SG_CKB1 from its
// points 7-11 (default 10); BMS: SG_CKB from BMSCurrentAdjust points 1-6 (default 5). Charge keys
// go to column 1, DisCharge keys to column 2. Other editions change nothing.
void loadReferencePoints(CalibrationGrids& grids, const link::PrivateProfile& settings, int edition);

} // namespace bms::calibration
