#pragma once
// bmsctl forward-status: how the forwarding of a data folder's records to the database server
// stands, as JSON.

#include <ostream>

#include "cli/arguments.h"

namespace bms::cli {

extern const char* const kForwardStatusHelp;

int forwardStatusCommand(const Arguments& a, std::ostream& out, std::ostream& err);

} // namespace bms::cli
