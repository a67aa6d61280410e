/*
 * Keeps the back-to-back polling switch as a profile entry written as 1 or 0; only 1 reads as on.
 */
#include "telemetry/line_speed_setting.h"

namespace bms::telemetry {

bool readLineSpeed(const link::PrivateProfile& settings) {
  return settings.readInt(line_speed::kSection, line_speed::kKey, 0) == 1;
}

void writeLineSpeed(link::PrivateProfile& settings, bool on) {
  settings.write(line_speed::kSection, line_speed::kKey, on ? "1" : "0");
}

} // namespace bms::telemetry
