#pragma once
// Start-up of the record logs' database: opens the local database and, when the [Database] section
// of the settings names a server, forwards the rows logged from now on to it on a thread of its own.

#include "link/private_profile.h"
#include "recordlog/record_log.h"

namespace bms::fleet {

void connectDatabase(recordlog::RecordLog& log, const link::PrivateProfile& settings);

} // namespace bms::fleet
