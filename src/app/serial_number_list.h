#pragma once
// The module serial numbers of parallel mode, kept in ParaSeting.ini, section SequenceNum:
// TotalNum and Num1 .. NumN. Loaded at start, written back at close. Entry n sits in column
// (n - 1) / 32, row (n - 1) % 32 of the list's grid.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "link/private_profile.h"

namespace bms::app {

class SerialNumberList {
public:
  static constexpr std::size_t kEntries = 64;
  static constexpr std::size_t kRows = 32;
  static constexpr std::size_t kMaxChars = 29; // longest serial number taken from the file, in bytes
  static constexpr std::string_view kSection = "SequenceNum";
  static constexpr std::string_view kTotalKey = "TotalNum";
  static constexpr std::string_view kEntryKey = "Num"; // followed by 1 .. 64

  struct Cell {
    std::size_t column = 0;
    std::size_t row = 0;
    bool operator==(const Cell&) const = default;
  };
  static constexpr Cell cellOf(std::size_t n) { return {(n - 1) / kRows, (n - 1) % kRows}; }

  // Entry n, 1-based; an entry outside 1 .. 64 reads as empty and is not stored.
  const std::string& entry(std::size_t n) const;
  void set(std::size_t n, std::string text);
  // The grid view of the same entries; cells outside the 64 entries read as empty.
  const std::string& cell(std::size_t column, std::size_t row) const;

  // Number of non-empty entries.
  std::size_t count() const;
  // The highest non-empty entry (0 when all are empty): what TotalNum is written as, so that a
  // list with gaps reads back whole.
  std::size_t highestUsed() const;
  void clear();

  // Replaces the list with the file's: N = TotalNum (default 1) taken as an 8-bit count, 0 meaning
  // 256; entries 1 .. N from "Num" + n (default empty), cut to 29 bytes at a character boundary.
  // Keys past entry 64 are not read.
  void load(const link::PrivateProfile& profile);
  // Writes Num1 .. Num64 (empty entries as empty values) and TotalNum = highestUsed().
  void store(link::PrivateProfile& profile) const;

  // TotalNum as the loader counts it.
  static std::size_t totalFromFile(long long totalNum);

private:
  std::array<std::string, kEntries> entries_;
};

} // namespace bms::app
