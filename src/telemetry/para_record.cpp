/*
 * Converts the module table to and from the 264-byte file image and moves that image through the
 * file, reporting every failure through Inform. Reads start from the table's own image, so bytes
 * that a short or unreadable file lacks keep the current values. The settings page checks both
 * period texts before touching the table, then sets flags, selected address and periods, and
 * writes the file last.
 */
#include "telemetry/para_record.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "link/file_read.h"
#include "link/little_endian.h"
#include "link/message.h"
#include "link/private_profile.h"

namespace bms::telemetry {

namespace {

// Byte offset just past the 64 four-byte flags: 256, with multiPeriod at 256 and singlePeriod at
// 260.
constexpr std::size_t kPeriodsAt = 4 * kModuleSlots;
constexpr const char* kNotSaved = BMS_TR("%1: the module selection and periods are not saved.");

void putI32(PollFileImage& image, std::size_t at, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  // Least significant byte first, so 0x01020304 is stored as 04 03 02 01; the unsigned cast keeps
  // the bits of negative values.
  for (std::size_t i = 0; i < 4; ++i) image[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
}

// Creates a missing file empty, after the message; false when it still does not exist.
bool ensureExists(const std::filesystem::path& path, std::string_view message, const Inform& inform) {
  std::error_code ec;
  // An error while checking counts as a missing file.
  if (std::filesystem::exists(path, ec)) return true;
  // Opening a binary stream creates the file empty. The message is shown whether or not that
  // worked, and the second check decides the result.
  std::ofstream(path, std::ios::binary).close();
  if (inform) inform(message);
  return std::filesystem::exists(path, ec);
}

} // namespace

link::Message para_message::notAnInteger(std::string_view text) {
  return link::Message(BMS_TR("'%1' is not a valid integer value"), std::string(text));
}

PollFileImage pollFileImage(const ModuleTable& table) {
  PollFileImage image{};
  for (std::size_t i = 0; i < kModuleSlots; ++i) putI32(image, 4 * i, table.presence[i]);
  putI32(image, kPeriodsAt, table.multiPeriod);
  putI32(image, kPeriodsAt + 4, table.singlePeriod);
  return image;
}

void applyPollFileImage(ModuleTable& table, const PollFileImage& image) {
  const std::span<const std::uint8_t> bytes(image);
  for (std::size_t i = 0; i < kModuleSlots; ++i) table.presence[i] = link::readI32(bytes, 4 * i);
  table.multiPeriod = link::readI32(bytes, kPeriodsAt);
  table.singlePeriod = link::readI32(bytes, kPeriodsAt + 4);
}

std::size_t readPollFile(const std::filesystem::path& path, std::span<std::uint8_t> buffer, std::size_t offset,
                         const Inform& inform) {
  if (!ensureExists(path, para_message::kNoFileForRead, inform)) return 0;
  // Asks for at most buffer.size() bytes from offset; a shorter result fills only the front of the
  // buffer.
  const link::FileContent part = link::readFilePart(path, offset, buffer.size());
  if (!part.read()) {
    if (inform) inform(link::Message(BMS_TR("%1: the module selection and periods are not read from it."),
                                  link::unusableFileText(path, part.reason)));
    return 0;
  }
  std::copy(part.bytes.begin(), part.bytes.end(), buffer.begin());
  return part.bytes.size();
}

bool writePollFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, std::size_t offset,
                   const Inform& inform) {
  if (!ensureExists(path, para_message::kNoFileForWrite, inform)) {
    // A file that cannot be created is reported twice: first the missing-file message, then this
    // not-saved one.
    if (inform) inform(link::Message(kNotSaved, link::unwritableFileText(path, BMS_TR("it cannot be created"))));
    return false;
  }
  if (const auto failure = link::writeFilePart(path, offset, bytes)) {
    if (inform) inform(link::Message(kNotSaved, link::unwritableFileText(path, *failure)));
    return false;
  }
  return true;
}

void readPollTable(ModuleTable& table, const std::filesystem::path& path, const Inform& inform) {
  // Starting from the table's current image means a short read leaves unread flags and periods
  // unchanged, and a failed read applies the same values back.
  PollFileImage image = pollFileImage(table);
  readPollFile(path, image, 0, inform);
  applyPollFileImage(table, image);
}

bool writePollTable(const ModuleTable& table, const std::filesystem::path& path, const Inform& inform) {
  const PollFileImage image = pollFileImage(table);
  return writePollFile(path, image, 0, inform);
}

void ParallelSettings::boxesFromTable(const ModuleTable& table) {
  // Any non-zero flag ticks a box, though present() counts only a flag of exactly 1.
  for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i] = table.presence[i] != 0;
}

void ParallelSettings::loadPollSettings(ModuleTable& table, const Inform& inform) {
  readPollTable(table, pollFile_, inform);
  boxesFromTable(table);
  multiPeriodText = std::to_string(table.multiPeriod);
  singlePeriodText = std::to_string(table.singlePeriod);
}

ParallelSettings::SaveResult ParallelSettings::save(ModuleTable& table, link::LinkState& link, const Inform& inform) {
  const auto multi = link::wholeInteger(multiPeriodText);
  const auto single = link::wholeInteger(singlePeriodText);
  // Only the first bad text is named: the multi-period text when both fail.
  if (!multi || !single) {
    if (inform) inform(para_message::notAnInteger(!multi ? multiPeriodText : singlePeriodText));
    return {};
  }
  // The range check runs only after both texts parse, e.g. '0' parses but fails here with
  // kCheckPeriod. On either failure the table and link stay untouched and applied stays false.
  const auto valid = [](long long p) { return p >= kMinPeriod && p <= kMaxPeriod; };
  if (!valid(*multi) || !valid(*single)) {
    if (inform) inform(para_message::kCheckPeriod);
    return {};
  }

  int lowest = -1;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    // Boxes are normalised to 1/0 flags, and lowest keeps the first ticked index, e.g. boxes[2]
    // and boxes[6] ticked give address and module number 3.
    table.presence[i] = boxes[i] ? 1 : 0;
    if (boxes[i] && lowest < 0) lowest = static_cast<int>(i);
  }
  SaveResult result;
  result.applied = true;
  if (lowest >= 0) {
    result.moduleNumberText = std::to_string(lowest + 1);
    link.selectedAddress = lowest + 1;
  } else {
    // Address 65 lies past every module address 1..64.
    link.selectedAddress = kModuleSlots + 1;
  }

  // The casts stay in range because valid() has held both periods within 1..120.
  table.multiPeriod = static_cast<std::int32_t>(*multi);
  table.singlePeriod = static_cast<std::int32_t>(*single);
  // applied stays true when the write fails, so the table and link keep the new settings while
  // saved reports false.
  result.saved = writePollTable(table, pollFile_, inform);
  return result;
}

std::vector<std::string> ParallelSettings::enterModuleNumberBox(ModuleTable& table, const Inform& inform) {
  // Re-reads the file first, so the list follows the file rather than unsaved boxes. A flag other
  // than 0 or 1 ticks its box but leaves the slot out of the list.
  readPollTable(table, pollFile_, inform);
  boxesFromTable(table);
  std::vector<std::string> numbers;
  for (int slot = 0; slot < kModuleSlots; ++slot)
    if (table.present(slot)) numbers.push_back(std::to_string(slot + 1));
  return numbers;
}

} // namespace bms::telemetry
