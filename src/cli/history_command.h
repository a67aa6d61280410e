#pragma once
// bmsctl history: the stored records of one module, read back from the record log's database under
// --data-dir, or from the shared server that DIR/ParaSeting.ini names (--server), as JSON lines or CSV.

#include <ostream>

#include "cli/arguments.h"

namespace bms::cli {

extern const char* const kHistoryHelp;

int historyCommand(const Arguments& a, std::ostream& out, std::ostream& err);

} // namespace bms::cli
