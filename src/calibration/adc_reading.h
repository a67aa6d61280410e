#pragma once
// Raw converter counts of a module (reply 0x84: 27 u16 little-endian counts), the three grids
// that show them (SG_VADC, SG_CADC, SG_TADC) and the daily ADC log of the automatic ADC query.

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>

#include "link/clock.h"
#include "link/message.h"
#include "link/text_grid.h"

namespace bms::calibration {

struct AdcRecord {
  std::uint16_t pack = 0;
  std::array<std::uint16_t, 16> cells{};
  std::uint16_t charge = 0;
  std::uint16_t discharge = 0;
  std::array<std::uint16_t, 8> temperatures{};
  bool operator==(const AdcRecord&) const = default;
};

// The record of a 0x84 reply frame (data from byte 8); counts past the frame's end read as 0.
AdcRecord decodeAdc(std::span<const std::uint8_t> frame);
// The 27 counts in log order: pack, cells 1-16, charge, discharge, temperatures 1-8.
std::array<std::uint16_t, 27> adcCounts(const AdcRecord& record);

struct AdcGrids {
  AdcGrids(); // sizes and labels
  link::TextGrid voltage;     // SG_VADC 10 x 4: (1,1) pack, (2..9,1) cells 1-8, (2..9,3) cells 9-16
  link::TextGrid current;     // SG_CADC 3 x 2: (1,1) charge, (2,1) discharge
  link::TextGrid temperature; // SG_TADC 9 x 2: (1..8,1)
};

void showAdc(AdcGrids& grids, const AdcRecord& record);
// The 27 counts as the grids hold them (a cell that is not an integer counts 0), in log order.
std::array<long long, 27> countsFromGrids(const AdcGrids& grids);

namespace message {
inline constexpr std::string_view kAdcLogOpenFailed = BMS_TR("打开数据记录文件出错！");
inline constexpr std::string_view kAdcLogCreateFailed = BMS_TR("创建ADC记录文件出错！");
} // namespace message

// "2013-05-07ADC.csv".
std::string adcLogName(const link::DateTime& day);
// "RecordTime,PackVADC,CellVADC1,...,TempADC8," (28 fields).
std::string adcLogHeader();
// "hh:nn:ss," then the 27 counts each followed by a comma.
std::string adcLogLine(const link::DateTime& time, const std::array<long long, 27>& counts);

// The log of one automatic ADC run: open in the file of the day it started, a data line per
// decoded reply, an empty line when the run ends. Lines end in CR LF.
class AdcLog {
public:
  enum class Opened { Appending, Created, OpenFailed, CreateFailed };

  // Start of a run: appends to the day's file when it exists, else creates it with the header.
  Opened start(const std::filesystem::path& folder, const link::DateTime& today);
  bool isOpen() const { return out_.is_open(); }
  // One data line, flushed; false when the log is not open.
  bool append(const link::DateTime& time, const std::array<long long, 27>& counts);
  // End of a run: one more line end, then the file is closed.
  void stop();
  // Closes the file without the run's line end (the window closing while a run is on).
  void close();
  const std::filesystem::path& path() const { return path_; }

private:
  std::ofstream out_;
  std::filesystem::path path_;
};

} // namespace bms::calibration
