#pragma once
// The JSON line bmsctl poll prints for each stored record, written straight into a string: byte for
// byte what QJsonDocument writes for the same object in compact form (keys sorted, numbers as
// integers, strings escaped as Qt escapes them), at a small part of its cost. At line speed the
// document took most of the command's own time per record.

#include <cstdint>
#include <string>
#include <string_view>

#include "telemetry/telemetry_record.h"

namespace bms::cli {

// The record's values under their CSV column names, SerialNO when `withSerial`, then "address" and
// "RecordTime", as one line without its line end.
std::string recordJsonLine(const telemetry::TelemetryRecord& record, bool withSerial, int address,
                           std::string_view recordTime);

} // namespace bms::cli
