#pragma once
// Record times as one number: the seconds of a local date and time counted as if it were UTC, so
// that times from the clock, the database and the command line compare and subtract without a time
// zone. A change of the clock (summer time) shows as a jump, as it does in the record times.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "link/clock.h"

namespace bms::trends {

std::int64_t localSeconds(const link::DateTime& t);
link::DateTime dateTimeOf(std::int64_t seconds);

// "2026-12-13 09:05:07", the database's RecordTime.
std::string databaseTimeText(std::int64_t seconds);

// "2026-12-13 09:05:07", "2026-12-13T09:05", "2026-12-13" (midnight) and the record time form
// "2026-12-13 09-05-07"; nothing for any other text or an impossible date or time.
std::optional<std::int64_t> parseLocalTime(std::string_view text);

} // namespace bms::trends
