/*
 * Keeps a fixed 256-entry table, indexed by response code, that records which reply lengths each
 * code accepts and the name it shows. The table is built once, on first use. Codes missing from
 * the list keep the default ResponseInfo values, apart from their own code. requestArmsPending and
 * sentRequests answer from fixed values as well.
 */
#include "link/command_catalogue.h"

#include <algorithm>
#include <array>

#include "link/message.h"

namespace bms::link {

// With Lengths, the reply must match one of the listed lengths exactly: 0x86 accepts 85 or 15, so
// a 59-byte reply is not accepted.
bool ResponseInfo::accepts(std::uint16_t length) const {
  switch (acceptance) {
  case Acceptance::AnyLength: return true;
  case Acceptance::Rejected: return false;
  case Acceptance::Lengths: return std::find(lengths.begin(), lengths.end(), length) != lengths.end();
  }
  // Reached only for a value outside the three enumerators, which counts as not accepted.
  return false;
}

namespace {

// Small builders that keep each table entry on one line; the name stays empty when none is given.
ResponseInfo lengths(std::uint8_t code, std::initializer_list<std::uint16_t> accepted, std::string_view name = {}) {
  return {code, Acceptance::Lengths, accepted, name};
}
ResponseInfo rejected(std::uint8_t code, std::string_view name = {}) { return {code, Acceptance::Rejected, {}, name}; }
ResponseInfo anyLength(std::uint8_t code) { return {code, Acceptance::AnyLength, {}, {}}; }

std::array<ResponseInfo, 256> buildTable() {
  std::array<ResponseInfo, 256> table{};
  // Every slot is given its own code first, so responseInfo(c).code equals c for all 256 codes,
  // whether listed or not.
  for (int c = 0; c < 256; ++c) table[c].code = static_cast<std::uint8_t>(c);
  const ResponseInfo entries[] = {
      lengths(0x81, {5}, BMS_TR("Login")),
      lengths(0x82, {5}, BMS_TR("Logout")),
      lengths(0x83, {101}, BMS_TR("Query SBS data")),
      lengths(0x84, {59}, BMS_TR("Query ADC")),
      rejected(0x85, BMS_TR("Query IO state")),
      lengths(0x86, {85, 15}, BMS_TR("Query version")),
      lengths(0x87, {71, 63}, BMS_TR("Query KB")),
      lengths(0x88, {5}, BMS_TR("Set KB")),
      lengths(0x89, {5}, BMS_TR("set BMS")),
      lengths(0x8A, {5}, BMS_TR("Open tube in charge")),
      lengths(0x8B, {5}, BMS_TR("Turn off tube in charge")),
      lengths(0x8C, {5}, BMS_TR("open tube in discharge")),
      lengths(0x8D, {5}, BMS_TR("Turn off tube in discharge")),
      lengths(0x8E, {21}, BMS_TR("Query reason for exit in history")),
      lengths(0x8F, {5}),
      lengths(0x90, {25}, BMS_TR("Query serial number")),
      lengths(0x91, {5}, BMS_TR("Set serial number")),
      lengths(0x92, {121}, BMS_TR("Query SBS data by serial number")),
      lengths(0x93, {5}),
      anyLength(0x94),
      lengths(0x95, {145}, BMS_TR("Query BMS")),
      lengths(0x97, {6}),
      anyLength(0x98),
      lengths(0x99, {433, 413}),
      // The erase answer carries the status byte only; accepting it lets a refused erase show as
      // failed and a successful one as succeeded instead of every erase reading "Fail for CMD ID".
      lengths(0x9A, {5}),
      lengths(0xA0, {5}),
      lengths(0xA1, {393}),
      rejected(0xA2),
      lengths(0xA3, {5}),
      lengths(0xA4, {5}),
      lengths(0xA5, {13}),
      rejected(0xA6),
      lengths(0xA7, {5}),
      lengths(0xA8, {5}),
      lengths(0xA9, {13}),
      lengths(0xAA, {6}),
      lengths(0xAB, {5}),
      lengths(0xAC, {5}),
      lengths(0xAD, {433, 413}),
      lengths(0xAE, {25}),
      lengths(0xAF, {5}),
      rejected(0xB0),
      rejected(0xB1),
      rejected(0xB2),
      lengths(0xB3, {9}),
      lengths(0xB5, {5}),
      rejected(0xB9),
      lengths(0xBA, {6}),
  };
  // Assignment by code means a duplicate code in the list would keep its last entry.
  for (const auto& e : entries) table[e.code] = e;
  return table;
}

} // namespace

const ResponseInfo& responseInfo(std::uint8_t code) {
  // A function-local static, built on the first call (the language makes that initialisation
  // thread-safe) and then returned by reference for the rest of the program.
  static const std::array<ResponseInfo, 256> table = buildTable();
  // An 8-bit index cannot go past 255, so the lookup needs no range check.
  return table[code];
}

// True for every request except cmd::kQueryRecentAlarms.
bool requestArmsPending(std::uint8_t request) { return request != cmd::kQueryRecentAlarms; }

const std::vector<std::uint8_t>& sentRequests() {
  // A fixed list, built once and returned by reference, so callers share one copy.
  static const std::vector<std::uint8_t> codes = {0x01, 0x02, 0x03, 0x04, 0x06, 0x07, 0x08, 0x19, 0x1A, 0x2D};
  return codes;
}

} // namespace bms::link
