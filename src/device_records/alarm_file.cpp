/*
 * Writes the alarm grid to a CSV file in two passes. The header line goes in through a truncating
 * stream, which is closed before the rows are appended through a second stream. A failure in the
 * first pass gives CreateFailed, one in the second gives AppendFailed.
 */
#include "device_records/alarm_file.h"

#include <fstream>

#include "device_records/alarm_record.h"

namespace bms::device_records {

std::string proposedFileName(const link::DateTime& now) {
  return link::recordTimeText(now) + "_All Alarm Records.csv";
}

// Every field, including the last, is followed by a comma; an empty list gives just CR LF.
std::string csvLine(const std::vector<std::string>& fields) {
  std::string line;
  for (const std::string& f : fields) {
    line += f;
    line += ',';
  }
  line += "\r\n";
  return line;
}

SaveResult saveAlarmFile(const link::TextGrid& grid, const std::filesystem::path& path) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return SaveResult::CreateFailed;
    const auto headers = fileHeaders();
    out << csvLine(std::vector<std::string>(headers.begin(), headers.end()));
    if (!out) return SaveResult::CreateFailed;
  }
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) return SaveResult::AppendFailed;
  std::vector<std::string> fields(kColumns);
  // Grid row 0 holds the grid's own header and is skipped; the file's header line comes from
  // fileHeaders instead.
  for (int row = 1; row < grid.rows(); ++row) {
    for (int column = 0; column < kColumns; ++column) fields[static_cast<std::size_t>(column)] = grid.cell(column, row);
    out << csvLine(fields);
  }
  out.flush();
  return out ? SaveResult::Written : SaveResult::AppendFailed;
}

} // namespace bms::device_records
