#pragma once
// An hour of one module's records in the record log, one a second, as an earlier run would have
// left them: the trends page then opens on a full span. Shared by the picture programs.

#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "link/clock.h"
#include "recordlog/database_log.h"
#include "recordlog/log_row.h"
#include "sim/telemetry_model.h"
#include "telemetry/telemetry_record.h"
#include "trends/local_time.h"

namespace bms::ui::picture {

// Rows of table NoModule for `address`, one a second over the hour ending `endAgo` seconds ago.
inline bool seedHour(const std::filesystem::path& dataAccess, const link::Clock& clock, int address = 1,
                     std::int64_t endAgo = 60) {
  std::error_code made;
  std::filesystem::create_directories(dataAccess, made);
  recordlog::DatabaseLog log(dataAccess);
  const sim::TelemetryModel model(7, 1);
  const std::int64_t end = trends::localSeconds(clock.now()) - endAgo;
  std::vector<recordlog::DatabaseRow> rows;
  for (std::int64_t t = end - 3600; t < end; ++t) {
    const sim::Telemetry s = model.at(t * 1000);
    link::Bytes frame(8, 0);
    const link::Bytes data = sim::encodeTelemetry(s);
    frame.insert(frame.end(), data.begin(), data.end());
    recordlog::LogRow row = recordlog::logRow(telemetry::decodeTelemetry(frame), {});
    row.address = std::to_string(address);
    rows.push_back({recordlog::LogTable::NoModule, row, false, trends::databaseTimeText(t)});
  }
  const std::string error = log.insert(rows);
  if (!error.empty()) std::fprintf(stderr, "seeding the record log: %s\n", error.c_str());
  return error.empty();
}

} // namespace bms::ui::picture
