#pragma once
// bmsctl alarms and erase-alarms: a module's alarm history fetched, printed, saved or erased; and
// the fields `decode` adds for a record frame (0x99, 0xAD).

#include <QJsonObject>
#include <cstdint>
#include <ostream>
#include <span>

#include "cli/arguments.h"

namespace bms::cli {

extern const char* const kAlarmsHelp;
extern const char* const kEraseAlarmsHelp;

int alarmsCommand(const Arguments& a, std::ostream& out, std::ostream& err);
int eraseAlarmsCommand(const Arguments& a, std::ostream& out, std::ostream& err);

// total, delivered, count, layout ("long" for length 433, "short" for 413) and the records as grid
// rows keyed by the grid's header texts.
void addRecordFrameFields(QJsonObject& o, std::span<const std::uint8_t> frame);

} // namespace bms::cli
