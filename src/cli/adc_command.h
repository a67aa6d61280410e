#pragma once
// bmsctl adc: a module's raw converter counts, once or periodically, with the daily ADC log; and
// the fields `decode` adds for a 0x84 answer.

#include <QJsonObject>
#include <cstdint>
#include <ostream>
#include <span>

#include "calibration/adc_reading.h"
#include "cli/arguments.h"

namespace bms::cli {

extern const char* const kAdcHelp;

int adcCommand(const Arguments& a, std::ostream& out, std::ostream& err);

// The counts under the ADC log's column names: PackVADC, CellVADC1..16, ChgCADC, DisCADC, TempADC1..8.
QJsonObject adcJson(const calibration::AdcRecord& record);
void addAdcFields(QJsonObject& o, std::span<const std::uint8_t> frame);

} // namespace bms::cli
