/*
 * Returns the version string that the build supplies as BMS_PROGRAM_VERSION.
 */
#include "link/program_version.h"

namespace bms::link {

const char* programVersion() { return BMS_PROGRAM_VERSION; }

} // namespace bms::link
