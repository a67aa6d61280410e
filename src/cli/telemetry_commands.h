#pragma once
// bmsctl telemetry, poll and scan: live measurements of one module, parallel polling of a bus, and
// automatic addressing.

#include <ostream>

#include "cli/arguments.h"

namespace bms::cli {

extern const char* const kTelemetryHelp;
extern const char* const kPollHelp;
extern const char* const kScanHelp;

int telemetryCommand(const Arguments& a, std::ostream& out, std::ostream& err);
int pollCommand(const Arguments& a, std::ostream& out, std::ostream& err);
int scanCommand(const Arguments& a, std::ostream& out, std::ostream& err);

} // namespace bms::cli
