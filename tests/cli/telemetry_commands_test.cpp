// bmsctl telemetry, poll, scan and the telemetry fields of decode, on the built-in simulated bus.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <sstream>

#include "json_lines.h"
#include "run_bmsctl.h"
#include "link/frame.h"

namespace {

using bms::test::bmsctl;
using bms::test::Outcome;
using bms::test::jsonLines;

// The 37 value fields every telemetry record must carry. With SerialNO they make up the 38 keys
// the record is checked to have, so a telemetry record holds no other key.
const char* const kValueKeys[] = {"PACK", "BATT", "V1",  "V2",  "V3",  "V4",  "V5",  "V6",  "V7",  "V8",
                                  "V9",   "V10",  "V11", "V12", "V13", "V14", "V15", "V16", "I",   "T1",
                                  "T2",   "T3",   "T4",  "T5",  "T6",  "T7",  "T8",  "Others", "Alarm",
                                  "Protection", "Fail", "Balance", "BattState", "SOC", "SOCHealth", "DiscTimes",
                                  "TotalDiscSOC"};

TEST(BmsctlTelemetry, PrintsTheRecordOfOneModuleUnderTheCsvNames) {
  // The serial number of a simulated module ends with its address, padded with zeros.
  const Outcome o = bmsctl({"--port", "SIM", "--addr", "3", "telemetry"});
  ASSERT_EQ(o.code, 0) << o.err;
  const auto lines = jsonLines(o.out);
  ASSERT_EQ(lines.size(), 1u);
  const QJsonObject& r = lines[0];
  for (const char* key : kValueKeys) EXPECT_TRUE(r.contains(key)) << key;
  EXPECT_EQ(r.size(), 38);
  EXPECT_EQ(r["SerialNO"].toString(), "SIM-BMS-000000000003");
  // Only a lower bound is checked here, not an exact value.
  EXPECT_GT(r["BATT"].toInteger(), 40000);

  // Scan finds only addresses 1 to 8 on the simulated bus, so address 40 gets no answer. The
  // failure gives code 1, leaves stdout empty and explains itself on stderr.
  const Outcome absent = bmsctl({"--port", "SIM", "--addr", "40", "telemetry"});
  EXPECT_EQ(absent.code, 1);
  EXPECT_TRUE(absent.out.empty());
  EXPECT_NE(absent.err.find("did not answer"), std::string::npos);
}

TEST(BmsctlTelemetry, PollPrintsAStoredRecordOrALostLinePerRequest) {
  // The modules are listed out of order, but each round asks them in ascending order: 2, 8, 30.
  // Two rounds of three requests give six lines. One lost module is enough to make the exit code
  // 1, even though the others answered.
  const Outcome o = bmsctl({"--port", "SIM", "poll", "--modules", "8,2,30", "--period", "0", "--count", "2"});
  EXPECT_EQ(o.code, 1) << "module 30 is lost";
  const auto lines = jsonLines(o.out);
  ASSERT_EQ(lines.size(), 6u) << o.out;
  const int order[] = {2, 8, 30, 2, 8, 30};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i]["address"].toInt(), order[i]) << i;
    if (order[i] == 30) {
      // A lost request prints exactly these two keys and nothing else.
      EXPECT_EQ(lines[i], (QJsonObject{{"address", 30}, {"lost", true}}));
    } else {
      // The expected text pads to a fixed width before a single digit, so it only holds for
      // one-digit addresses such as 2 and 8.
      EXPECT_EQ(lines[i]["SerialNO"].toString().toStdString(), "SIM-BMS-00000000000" + std::to_string(order[i]));
      EXPECT_EQ(lines[i]["RecordTime"].toString().size(), 19);
      EXPECT_TRUE(lines[i].contains("TotalDiscSOC"));
    }
  }
}

TEST(BmsctlTelemetry, PollWithAPeriodWaitsThatLongBetweenRequests) {
  // Only the number and addresses of the records are checked; the time between them is not
  // measured.
  const Outcome o = bmsctl({"--port", "SIM", "poll", "--modules", "1", "--period", "1", "--count", "2"});
  EXPECT_EQ(o.code, 0) << o.err;
  const auto lines = jsonLines(o.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["address"].toInt(), 1);
  EXPECT_EQ(lines[1]["address"].toInt(), 1);
}

TEST(BmsctlTelemetry, ScanListsTheAnsweringAddresses) {
  const Outcome o = bmsctl({"--port", "SIM", "scan", "--timeout", "20"});
  EXPECT_EQ(o.code, 0) << o.err;
  // The whole output is one compact JSON line: the answering addresses in ascending order, then
  // their count.
  EXPECT_EQ(o.out, "{\"addresses\":[1,2,3,4,5,6,7,8],\"count\":8}\n");
}

TEST(BmsctlTelemetry, DecodeAddsTheMeasurementsOfTelemetryAnswers) {
  // The data is read little-endian. Bytes 0 and 1 give 0x1000 = 4096. Bytes 40 to 43 give
  // 0xFFFFFA24, which is -1500 as a signed 32-bit value. Byte 66 holds bits 16 to 23 of the word
  // starting at byte 64, so 0x01 there is 65536.
  bms::link::Bytes data(96, 0);
  data[0] = 0x00; // pack voltage 4096
  data[1] = 0x10;
  data[40] = 0x24; // current -1500
  data[41] = 0xFA;
  data[42] = data[43] = 0xFF;
  data[66] = 0x01; // alarm bit 16
  data[8] = data[9] = 0xFF; // cell 1: 65535
  // The same 96 bytes, followed by a 20-byte serial field holding "AB-77" and zero padding. The
  // decoded serial stops at the padding.
  bms::link::Bytes serialData = data;
  for (char c : std::string("AB-77")) serialData.push_back(static_cast<std::uint8_t>(c));
  serialData.resize(116, 0);

  struct Case {
    bms::link::Bytes frame;
    bool serial;
  };
  const Case cases[] = {
      {bms::link::buildResponse(1, 0x83, 0, data), false},
      {bms::link::buildResponse(1, 0x92, 0, serialData), true},
  };
  for (const Case& c : cases) {
    const Outcome o = bmsctl({"decode", bms::link::hexLine(c.frame)});
    ASSERT_EQ(o.code, 0) << o.err;
    const QJsonObject r = jsonLines(o.out).at(0);
    EXPECT_EQ(r["result"].toInt(), 0);
    EXPECT_EQ(r["PACK"].toInteger(), 4096);
    EXPECT_EQ(r["I"].toInteger(), -1500);
    EXPECT_EQ(r["V1"].toInteger(), 65535);
    EXPECT_EQ(r["Alarm"].toInteger(), 65536);
    EXPECT_EQ(r.contains("SerialNO"), c.serial);
    if (c.serial) {
      EXPECT_EQ(r["SerialNO"].toString(), "AB-77");
    }
  }
  // A frame that fails validation is not decoded.
  bms::link::Bytes damaged = bms::link::buildResponse(1, 0x83, 0, data);
  // Flipping every bit of the last byte makes validation fail. Decode then prints no PACK field,
  // whatever its exit code.
  damaged.back() ^= 0xFF;
  EXPECT_EQ(bmsctl({"decode", bms::link::hexLine(damaged)}).out.find("PACK"), std::string::npos);
}

TEST(BmsctlTelemetry, NewCommandsHaveHelpAndRefuseBadOptions) {
  // Each command answers --help with code 0 and its usage line on stdout.
  for (const char* command : {"telemetry", "poll", "scan", "forward-status"}) {
    const Outcome o = bmsctl({command, "--help"});
    EXPECT_EQ(o.code, 0);
    EXPECT_NE(o.out.find(std::string("usage: bmsctl ") + command), std::string::npos) << command;
  }
  // In order, each of these is refused: a missing module list, address 0, address 65, a period
  // above 120, a count or duration of 0, a negative drain, forward-status without a data folder or
  // with one that does not exist, poll without --port, a scan timeout of 0, and telemetry with
  // neither port nor address.
  const std::vector<std::vector<std::string>> mistakes = {
      {"--port", "SIM", "poll"},
      {"--port", "SIM", "poll", "--modules", "0-2"},
      {"--port", "SIM", "poll", "--modules", "65"},
      {"--port", "SIM", "poll", "--modules", "1", "--period", "121"},
      {"--port", "SIM", "poll", "--modules", "1", "--count", "0"},
      {"--port", "SIM", "poll", "--modules", "1", "--duration", "0"},
      {"--port", "SIM", "poll", "--modules", "1", "--drain", "-1"},
      {"forward-status"},
      {"forward-status", "--data-dir", "/nonexistent/folder"},
      {"poll", "--modules", "1"},
      {"--port", "SIM", "scan", "--timeout", "0"},
      {"telemetry"},
  };
  // Every usage mistake ends the same way: code 2, nothing on stdout and exactly one line on
  // stderr.
  for (const auto& words : mistakes) {
    const Outcome o = bmsctl(words);
    EXPECT_EQ(o.code, 2) << o.err;
    EXPECT_TRUE(o.out.empty());
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  }
}

} // namespace
