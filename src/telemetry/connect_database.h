#pragma once
// Start-up of the record logs' database: opens the local database and, when the [Database] section
// of the settings names a server, forwards the rows logged from now on to it on a thread of its own.

#include "link/private_profile.h"
#include "telemetry/record_log.h"

namespace bms::telemetry {

void connectDatabase(RecordLog& log, const link::PrivateProfile& settings);

} // namespace bms::telemetry
