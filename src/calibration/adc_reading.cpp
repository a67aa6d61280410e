/*
 * Turns a 0x84 reply into 27 raw counts and moves them between an AdcRecord, three text grids and
 * a daily CSV log. decodeAdc reads the frame into a record and showAdc writes that record into the
 * grids. countsFromGrids reads the grids back in the same order that adcCounts uses, which is also
 * the column order of adcLogHeader. AdcLog holds one stream: start must come before append, stop
 * or close ends the run, and a later start first closes any file still open.
 */
#include "calibration/adc_reading.h"

#include "link/frame.h"
#include "link/little_endian.h"
#include "link/message.h"
#include "link/private_profile.h"

namespace bms::calibration {

AdcRecord decodeAdc(std::span<const std::uint8_t> frame) {
  // A frame no longer than the data offset gives an empty span, so every read below falls past the
  // end and the record is all zeros.
  const std::span<const std::uint8_t> data =
      frame.size() > link::kResponseDataOffset ? frame.subspan(link::kResponseDataOffset) : std::span<const std::uint8_t>{};
  AdcRecord r;
  r.pack = link::readU16(data, 0);
  // Cell i sits at byte 2 + 2i of the data, so cell 16 (i = 15) is at byte 32. The cells end where
  // the charge count starts at 34, and the eight temperatures take bytes 38 to 53.
  for (std::size_t i = 0; i < 16; ++i) r.cells[i] = link::readU16(data, 2 + i * 2);
  r.charge = link::readU16(data, 34);
  r.discharge = link::readU16(data, 36);
  for (std::size_t i = 0; i < 8; ++i) r.temperatures[i] = link::readU16(data, 38 + i * 2);
  return r;
}

std::array<std::uint16_t, 27> adcCounts(const AdcRecord& r) {
  std::array<std::uint16_t, 27> c{};
  c[0] = r.pack;
  for (std::size_t i = 0; i < 16; ++i) c[1 + i] = r.cells[i];
  c[17] = r.charge;
  c[18] = r.discharge;
  for (std::size_t i = 0; i < 8; ++i) c[19 + i] = r.temperatures[i];
  return c;
}

// Each grid is addressed (column, row). Captions sit in rows 0 and 2 of the voltage grid, which
// leaves rows 1 and 3 for the values that showAdc and countsFromGrids use.
AdcGrids::AdcGrids() : voltage(10, 4), current(3, 2), temperature(9, 2) {
  voltage.setCell(0, 0, BMS_TR("ITEMS IN SAMPLE"));
  voltage.setCell(1, 0, BMS_TR("VOLT IN PORT"));
  voltage.setCell(0, 1, BMS_TR("VALUE IN SAMPLE"));
  voltage.setCell(0, 2, BMS_TR("ITEMS IN SAMPLE"));
  voltage.setCell(0, 3, BMS_TR("VALUE IN SAMPLE"));
  for (int i = 1; i <= 8; ++i) {
    voltage.setCaption(i + 1, 0, link::Message(BMS_TR("CELL [%1]  VOLT"), i));
    voltage.setCaption(i + 1, 2, link::Message(BMS_TR("CELL [%1]  VOLT"), i + 8));
    temperature.setCaption(i, 0, link::Message(BMS_TR("CELL [%1]  TEMP."), i));
  }
  current.setCell(0, 0, BMS_TR("ITEMS IN SAMPLE"));
  current.setCell(1, 0, BMS_TR("CHG.CURRENT"));
  current.setCell(2, 0, BMS_TR("DISCHG.CURRENT"));
  current.setCell(0, 1, BMS_TR("VALUE IN SAMPLE"));
  temperature.setCell(0, 0, BMS_TR("ITEMS IN SAMPLE"));
  temperature.setCell(0, 1, BMS_TR("VALUE IN SAMPLE"));
}

void showAdc(AdcGrids& g, const AdcRecord& r) {
  g.voltage.setCell(1, 1, std::to_string(r.pack));
  for (int i = 0; i < 8; ++i) {
    g.voltage.setCell(i + 2, 1, std::to_string(r.cells[static_cast<std::size_t>(i)]));
    // Cells 9-16 share columns 2-9 with cells 1-8 but go in row 3, so cell 9 lands under cell 1.
    g.voltage.setCell(i + 2, 3, std::to_string(r.cells[static_cast<std::size_t>(i + 8)]));
  }
  g.current.setCell(1, 1, std::to_string(r.charge));
  g.current.setCell(2, 1, std::to_string(r.discharge));
  for (int i = 0; i < 8; ++i) g.temperature.setCell(i + 1, 1, std::to_string(r.temperatures[static_cast<std::size_t>(i)]));
}

std::array<long long, 27> countsFromGrids(const AdcGrids& g) {
  // A cell that does not parse as an integer, including an empty one, counts as 0 rather than
  // stopping the read.
  auto at = [](const link::TextGrid& grid, int c, int r) { return link::wholeInteger(grid.cell(c, r)).value_or(0); };
  std::array<long long, 27> c{};
  c[0] = at(g.voltage, 1, 1);
  for (int i = 0; i < 8; ++i) {
    c[static_cast<std::size_t>(1 + i)] = at(g.voltage, i + 2, 1);
    c[static_cast<std::size_t>(9 + i)] = at(g.voltage, i + 2, 3);
  }
  c[17] = at(g.current, 1, 1);
  c[18] = at(g.current, 2, 1);
  for (int i = 0; i < 8; ++i) c[static_cast<std::size_t>(19 + i)] = at(g.temperature, i + 1, 1);
  return c;
}

std::string adcLogName(const link::DateTime& day) { return link::dateText(day) + "ADC.csv"; }

std::string adcLogHeader() {
  std::string h = "RecordTime,PackVADC,";
  for (int i = 1; i <= 16; ++i) h += "CellVADC" + std::to_string(i) + ",";
  h += "ChgCADC,DisCADC,";
  for (int i = 1; i <= 8; ++i) h += "TempADC" + std::to_string(i) + ",";
  return h;
}

std::string adcLogLine(const link::DateTime& time, const std::array<long long, 27>& counts) {
  std::string line = link::timeText(time) + ",";
  // Every count, the last one included, is followed by a comma, matching the trailing comma of the
  // header.
  for (long long c : counts) line += std::to_string(c) + ",";
  return line;
}

AdcLog::Opened AdcLog::start(const std::filesystem::path& folder, const link::DateTime& today) {
  if (out_.is_open()) out_.close();
  path_ = folder / adcLogName(today);
  std::error_code ec;
  // With the error_code overload, a failed check returns false, so the code falls through to
  // creating the file.
  if (std::filesystem::exists(path_, ec)) {
    out_.clear();
    // Appending to an existing day's file writes no second header; runs in that file are set apart
    // by the empty line that stop adds.
    out_.open(path_, std::ios::binary | std::ios::app);
    return out_.is_open() ? Opened::Appending : Opened::OpenFailed;
  }
  out_.clear();
  out_.open(path_, std::ios::binary | std::ios::trunc);
  if (!out_.is_open()) return Opened::CreateFailed;
  // The header is flushed at once, so the new file holds it even if no data line follows.
  out_ << adcLogHeader() << "\r\n";
  out_.flush();
  return Opened::Created;
}

bool AdcLog::append(const link::DateTime& time, const std::array<long long, 27>& counts) {
  if (!out_.is_open()) return false;
  out_ << adcLogLine(time, counts) << "\r\n";
  out_.flush();
  // The stream state after the flush reports whether the line reached the file.
  return static_cast<bool>(out_);
}

void AdcLog::close() {
  if (out_.is_open()) out_.close();
}

void AdcLog::stop() {
  if (!out_.is_open()) return;
  // This extra line end leaves an empty line after the run's last data line.
  out_ << "\r\n";
  out_.flush();
  out_.close();
}

} // namespace bms::calibration
