#pragma once
// Records, folders and file helpers shared by the logging tests.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "link/frame.h"
#include "telemetry/telemetry_record.h"

namespace bms::test {

// The 0x83 answer for the example record: pack 52000 mV, battery 51800 mV, every cell 3250 mV,
// current -1500 mA, every temperature 25, all five words 0, state 2, SOC 80, retention 98,
// 12 discharges and 300 AH.
inline link::Bytes exampleFrame(std::uint8_t address = 1) {
  link::Bytes data;
  auto put = [&data](std::uint32_t v, int width) {
    for (int i = 0; i < width; ++i) data.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  put(52000, 4);
  put(51800, 4);
  for (int i = 0; i < 16; ++i) put(3250, 2);
  put(static_cast<std::uint32_t>(-1500), 4);
  for (int i = 0; i < 8; ++i) put(25, 2);
  for (int i = 0; i < 5; ++i) put(0, 4);
  put(2, 2);
  put(80, 2);
  put(98, 4);
  put(12, 4);
  put(300, 4);
  return link::buildResponse(address, 0x83, 0, data);
}

inline telemetry::TelemetryRecord exampleRecord() { return telemetry::decodeTelemetry(exampleFrame()); }

// The example with the fields that show sign handling: a cell at 0xFFFF, a word with bit 31 set,
// a negative temperature and a negative pack voltage.
inline telemetry::TelemetryRecord extremeRecord() {
  auto r = exampleRecord();
  r.packMv = -7;
  r.cellMv[15] = 0xFFFF;
  r.temperatures[7] = -40;
  r.protection = 0x80000001u;
  r.retention = 4294967295u;
  return r;
}

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Lines of a CR LF file, without their line ends (a line lacking CR is kept whole, CR included).
inline std::vector<std::string> crLfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines.push_back(text.substr(from, at - from));
  if (from < text.size()) lines.push_back(text.substr(from));
  return lines;
}

// Fields of a CSV line that ends every field with a comma.
inline std::vector<std::string> csvFields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t from = 0;
  for (std::size_t at; (at = line.find(',', from)) != std::string::npos; from = at + 1)
    fields.push_back(line.substr(from, at - from));
  return fields;
}

} // namespace bms::test
