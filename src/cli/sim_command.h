#pragma once
// bmsctl sim: a simulated bus of modules served on a pseudo-terminal, with optional fault injection
// and a journal of every answer it sent.

#include <ostream>
#include <string>

#include "cli/arguments.h"
#include "sim/faults.h"

namespace bms::cli {

extern const char* const kSimHelp;

int simCommand(const Arguments& a, std::ostream& out);

// "mixed", "split=0.3,late=0.05", "mixed,truncated=0" -> rates; throws UsageError otherwise.
sim::FaultMix parseFaultMix(const std::string& text);

} // namespace bms::cli
