#pragma once
// One logged telemetry record as the CSV files and the database tables hold it: the record time
// text, the serial-number text (SingleModule, MoreModule) and the 37 value texts in module-record
// order. The texts are those the telemetry page and the module table show, so a CSV line and a
// database row of the same record carry the same numbers.

#include <array>
#include <string>
#include <string_view>

#include "telemetry/telemetry_record.h"

namespace bms::recordlog {

// The three logs; each is a CSV file in DataAccess and a database table of the same name.
enum class LogTable { NoModule, SingleModule, MoreModule };

inline constexpr std::array<LogTable, 3> kLogTables = {LogTable::NoModule, LogTable::SingleModule,
                                                       LogTable::MoreModule};

// "NoModule", "SingleModule", "MoreModule".
std::string_view tableName(LogTable table);
// SingleModule and MoreModule carry a SerialNO field after RecordTime; NoModule does not.
constexpr bool hasSerial(LogTable table) { return table != LogTable::NoModule; }

namespace log_column {
inline constexpr std::string_view kRecordTime = "RecordTime";
inline constexpr std::string_view kSerial = "SerialNO";
// NoModule rows of the database also keep the address the record came from (the table of the plain
// query has no SerialNO), so that a module's history can be read back; the CSV file does not.
inline constexpr std::string_view kAddress = "Address";
// Names of the 37 value fields, in module-record order.
inline constexpr std::array<std::string_view, 37> kValues = {
    "PACK", "BATT", "V1",  "V2",  "V3",     "V4",    "V5",         "V6",   "V7",      "V8",
    "V9",   "V10",  "V11", "V12", "V13",    "V14",   "V15",        "V16",  "I",       "T1",
    "T2",   "T3",   "T4",  "T5",  "T6",     "T7",    "T8",         "Others", "Alarm", "Protection",
    "Fail", "Balance", "BattState", "SOC", "SOCHealth", "DiscTimes", "TotalDiscSOC"};
} // namespace log_column

struct LogRow {
  std::string recordTime;             // "YYYY-MM-DD HH-MM-SS"
  std::string serial;                 // SerialNO text; ignored for NoModule
  std::array<std::string, 37> values; // signed or unsigned decimal by field
  std::string address{};              // NoModule: the module's address, for the database only
};

// The table's column names joined by commas: RecordTime (when asked for), SerialNO (SingleModule,
// MoreModule), then the 37 value columns.
std::string joinedColumns(LogTable table, bool withRecordTime);

// The 37 value texts of a record, as the telemetry page and the module-row texts write them.
std::array<std::string, 37> valueTexts(const telemetry::TelemetryRecord& record);

// A row for `record` with the given record time text and serial text.
LogRow logRow(const telemetry::TelemetryRecord& record, std::string recordTime, std::string serial = {});

} // namespace bms::recordlog
