#pragma once
// bmsctl server-init: an administrator sets up (or upgrades) the database server for the stations:
// tables, indexes, the view, the roles bms_station and bms_reader and row-level security.

#include <ostream>

#include "cli/arguments.h"

namespace bms::cli {

extern const char* const kServerInitHelp;

int serverInitCommand(const Arguments& a, std::ostream& out, std::ostream& err);

} // namespace bms::cli
