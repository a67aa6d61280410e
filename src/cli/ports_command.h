#pragma once
// bmsctl ports: the serial ports of this computer as JSON lines, to choose the --port from.

#include <ostream>

#include "cli/arguments.h"

namespace bms::cli {

extern const char* const kPortsHelp;

int portsCommand(const Arguments& a, std::ostream& out);

} // namespace bms::cli
