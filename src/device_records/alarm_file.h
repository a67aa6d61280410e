#pragma once
// The saved alarm records: a comma-separated text file, one header line and one line per record
// row of the grid, every field followed by a comma, lines ended by CR LF, fields not quoted.

#include <filesystem>
#include <string>

#include "link/clock.h"
#include "link/text_grid.h"

namespace bms::device_records {

enum class SaveResult { Written, CreateFailed, AppendFailed };

// "2026-12-13 09-05-07_All Alarm Records.csv".
std::string proposedFileName(const link::DateTime& now);

// One line of fields, each followed by ",", then CR LF.
std::string csvLine(const std::vector<std::string>& fields);

// Creates (or replaces) `path` with the header line, then appends rows 1 .. rows - 1 of `grid`.
SaveResult saveAlarmFile(const link::TextGrid& grid, const std::filesystem::path& path);

} // namespace bms::device_records
