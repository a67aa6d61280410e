/*
 * Builds the text forms of a logged record: a table's name, its comma-joined column list, and a
 * LogRow whose 37 value texts come from the record's module entries through telemetry::entryText,
 * so that a CSV line and a database row hold the same texts.
 */
#include "recordlog/log_row.h"

namespace bms::recordlog {

std::string_view tableName(LogTable table) {
  switch (table) {
  case LogTable::NoModule: return "NoModule";
  case LogTable::SingleModule: return "SingleModule";
  case LogTable::MoreModule: return "MoreModule";
  }
  return {};
}

std::string joinedColumns(LogTable table, bool withRecordTime) {
  std::string text;
  auto add = [&text](std::string_view name) {
    // The comma goes before every name except the first, so the list never starts or ends with
    // one.
    if (!text.empty()) text += ',';
    text += name;
  };
  if (withRecordTime) add(log_column::kRecordTime);
  if (hasSerial(table)) add(log_column::kSerial);
  for (const auto name : log_column::kValues) add(name);
  return text;
}

std::array<std::string, 37> valueTexts(const telemetry::TelemetryRecord& record) {
  const auto entries = moduleEntries(record);
  std::array<std::string, 37> texts;
  for (std::size_t i = 0; i < entries.size(); ++i) texts[i] = telemetry::entryText(entries[i], i);
  return texts;
}

LogRow logRow(const telemetry::TelemetryRecord& record, std::string recordTime, std::string serial) {
  return LogRow{std::move(recordTime), std::move(serial), valueTexts(record)};
}

} // namespace bms::recordlog
