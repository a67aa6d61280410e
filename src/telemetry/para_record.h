#pragma once
// The parallel query settings: ParaRecord.dat (the module table's 64 presence flags and two periods
// as 66 little-endian 32-bit integers, 264 bytes) and the settings page that edits them: 64 module
// boxes, the two period edits and "Confirm".

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/link_state.h"
#include "link/message.h"
#include "telemetry/module_table.h"

namespace bms::telemetry {

namespace para_message {
inline constexpr std::string_view kNoFileForRead = BMS_TR("No paraRecord.dat for read！");
inline constexpr std::string_view kNoFileForWrite = BMS_TR("No paraRecord.dat for write!");
inline constexpr std::string_view kCheckPeriod = BMS_TR("Please check period setting!");
// A period text that is not a whole number: "'2.5' is not a valid integer value".
link::Message notAnInteger(std::string_view text);
} // namespace para_message

// A message box with an OK button.
using Inform = std::function<void(const link::Message& message)>;

inline constexpr std::size_t kPollFileSize = 264;
using PollFileImage = std::array<std::uint8_t, kPollFileSize>;

inline constexpr std::int32_t kMinPeriod = 1;
inline constexpr std::int32_t kMaxPeriod = 120;

// The table's flags and periods as the file holds them, and back.
PollFileImage pollFileImage(const ModuleTable& table);
void applyPollFileImage(ModuleTable& table, const PollFileImage& image);

// Reads up to buffer.size() bytes at `offset`. A missing file is created empty after the message
// "No paraRecord.dat for read！"; one that is a folder or cannot be read is reported and left alone.
// Returns the bytes read; the rest of the buffer keeps its contents.
std::size_t readPollFile(const std::filesystem::path& path, std::span<std::uint8_t> buffer, std::size_t offset,
                         const Inform& inform);
// Writes the bytes at `offset`, creating a missing file after "No paraRecord.dat for write!".
// A file that cannot be written is reported, and the result is false.
bool writePollFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, std::size_t offset,
                   const Inform& inform);

// The whole table from the file: what a short file lacks keeps the table's values.
void readPollTable(ModuleTable& table, const std::filesystem::path& path, const Inform& inform);
bool writePollTable(const ModuleTable& table, const std::filesystem::path& path, const Inform& inform);

// The settings page (TS_PraSet).
class ParallelSettings {
public:
  static constexpr int kBoxes = kModuleSlots;

  explicit ParallelSettings(std::filesystem::path pollFile) : pollFile_(std::move(pollFile)) {}

  std::array<bool, kBoxes> boxes{};   // Bat_Cell1 .. Bat_Cell64: box n is slot n - 1
  std::string multiPeriodText = "1";  // PS_Cyc
  std::string singlePeriodText = "1"; // TSBS_Cyc
  bool lineSpeed = false;             // "As fast as the line allows" (kept in ParaSeting.ini, not here)

  // Start-up: the file into the table, the boxes of non-zero flags ticked, the periods as texts.
  void loadPollSettings(ModuleTable& table, const Inform& inform);

  struct SaveResult {
    bool applied = false; // the periods passed their check and the table took the settings
    bool saved = false;   // and ParaRecord.dat holds them
    std::string moduleNumberText; // the new text of TSBS_SeqNum (empty when no box is ticked)
  };
  // "Confirm": periods must be whole numbers 1..120; then presence flags from the boxes, the
  // lowest ticked module selected (address 65 and an empty module number when none is ticked),
  // periods into the table, the table into the file (a failed write is reported).
  SaveResult save(ModuleTable& table, link::LinkState& link, const Inform& inform);

  // Entering TSBS_SeqNum: the file into the table, the boxes set from the flags; returns the
  // module numbers of the present slots in ascending order (the box's new list).
  std::vector<std::string> enterModuleNumberBox(ModuleTable& table, const Inform& inform);

  const std::filesystem::path& pollFile() const { return pollFile_; }

private:
  void boxesFromTable(const ModuleTable& table);

  std::filesystem::path pollFile_;
};

} // namespace bms::telemetry
