#pragma once
// bmsctl calibrate voltage: reads the coefficients, takes a voltage sample, computes the gains from
// the measured voltages as the calibration page does, and writes them only when asked.

#include <ostream>

#include "cli/arguments.h"

namespace bms::cli {

extern const char* const kCalibrateHelp;

int calibrateCommand(const Arguments& a, std::ostream& out, std::ostream& err);

} // namespace bms::cli
