// The record line bmsctl poll prints is written without QJsonDocument: it must stay byte for byte
// what the document writes for the same object, whatever a module puts in its serial number.
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "cli/command_support.h"
#include "cli/record_json_line.h"

namespace bms::cli {
namespace {

std::string documentLine(const telemetry::TelemetryRecord& record, bool withSerial, int address,
                         const std::string& recordTime) {
  QJsonObject o = telemetryJson(record, withSerial);
  o["address"] = address;
  o["RecordTime"] = QString::fromStdString(recordTime);
  return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

TEST(RecordJsonLine, WritesWhatTheJsonDocumentWrites) {
  telemetry::TelemetryRecord extreme;
  extreme.packMv = -2147483647 - 1;
  extreme.batteryMv = 2147483647;
  extreme.currentMa = -123456;
  extreme.temperatures = {-40, -1, 0, 1, 85, 32767, -32768, 7};
  extreme.cellMv.fill(65535);
  extreme.alarm = 0xFFFFFFFFu; // unsigned fields stay unsigned
  extreme.others = 0x80000000u;
  extreme.totalDischarge = 4000000000u;

  const struct {
    const char* name;
    std::string serial;
    bool withSerial;
  } cases[] = {
      {"plain", "SIM-BMS-000000000001", true},
      {"empty", "", true},
      {"without serial", "ignored", false},
      {"quote and backslash", "A\"B\\C/D", true},
      {"control characters", std::string("\x01\b\f\n\r\t\x1f\x7f", 8), true},
      {"UTF-8", "电池-模块", true},
      {"not UTF-8", std::string("AB\xff\xfe\xc3", 5), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    extreme.serial = c.serial;
    telemetry::TelemetryRecord zero;
    zero.serial = c.serial;
    for (const auto* record : {&extreme, &zero})
      EXPECT_EQ(recordJsonLine(*record, c.withSerial, 64, "2026-12-14 20:31:21"),
                documentLine(*record, c.withSerial, 64, "2026-12-14 20:31:21"));
  }
}

} // namespace
} // namespace bms::cli
