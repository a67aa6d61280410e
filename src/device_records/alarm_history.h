#pragma once
// The alarm history page without its widgets: the record grid, the five buttons' enabled states,
// the running transfer, and the actions behind the buttons and the recent-records dialog.
//
// Choices of this tool where the module's behaviour leaves room:
// - A record frame claiming more than five records, or more than the frame holds, is read as if it
//   had claimed the records it holds (numbered so that the last one is the delivered count); a
//   record whose number would fall outside 1..total is not written. The
//   transfer still ends on the first frame whose delivered count reaches the total.
// - A transfer that stops early (no record frame for kStallMs) is given up: the five buttons are
//   enabled again and the status line says how many of how many records arrived.
// - The erase answer is accepted with its status byte only; success is said on the status line,
//   a refusal shows the module's result text there as for any other failed exchange.
// - Saving writes the file the save dialog returns; the dialog asks before replacing a file.
// - The recent-records dialog refuses negative numbers with the range message, like numbers
//   above 256.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "link/clock.h"
#include "link/frame.h"
#include "link/link_stack.h"
#include "link/message.h"
#include "link/text_grid.h"

namespace bms::device_records {

namespace alarm_text {
inline constexpr std::string_view kFetchQuestion =
    BMS_TR("Before not present data query success tips, please do not perform other queries!");
inline constexpr std::string_view kRangeMessage = BMS_TR("Read part of the records the number range of 0 ~ 256, please reset!");
inline constexpr std::string_view kEraseQuestion = BMS_TR("将清空存储器中所有历史数据，请检测是否已保存所需数据!");
inline constexpr std::string_view kTransferDone = BMS_TR("Get Alarm Records Success!");
inline constexpr std::string_view kEraseDone = BMS_TR("Clear MCU Records Success!");
inline constexpr std::string_view kCreateFail = BMS_TR("Creat Alarm Records File Fail！");
inline constexpr std::string_view kOpenFail = BMS_TR("Open Alarm Records File Fail!");
inline constexpr std::string_view kSaveTitle = BMS_TR("Save Records To");
inline constexpr std::string_view kSaveFilter = BMS_TR("Alarm Records(*.csv)|*.csv");
inline constexpr std::string_view kPageCaption = BMS_TR(" History Alarm ");
inline constexpr std::string_view kDialogCaption = BMS_TR("Get Recent Records");
// "7 of 12 alarm records arrived; the transfer stopped."
link::Message stalled(int delivered, int total);
// "\"abc\" is not a valid integer value."
link::Message notANumber(std::string_view text);
} // namespace alarm_text

// The questions and file choice the page needs from the user. Unset members answer No / cancel.
struct Prompts {
  std::function<bool(const link::Message& question)> askYesNo;
  std::function<void(const link::Message& message)> inform;
  std::function<std::optional<std::filesystem::path>(const link::Message& title, const link::Message& filter,
                                                     const std::filesystem::path& proposed)>
      chooseSaveFile;
};

enum class Button { GetAll, GetRecent, ClearView, Save, Erase };
inline constexpr std::size_t kButtonCount = 5;
std::string_view buttonName(Button b);    // "GetHisAlarm"
std::string_view buttonCaption(Button b); // "Get all Records"

enum class RecentOutcome { Sent, StayOpen };

class AlarmHistory {
public:
  static constexpr std::int64_t kStallMs = 5000;
  static constexpr int kMaxRecent = 256;

  // Registers the decoders of 0x99, 0xAD and 0x9A with the stack's dispatcher. Saved files are
  // proposed in `alarmFolder`.
  AlarmHistory(link::LinkStack& link, const link::Clock& clock, std::filesystem::path alarmFolder,
               Prompts prompts = {});
  AlarmHistory(const AlarmHistory&) = delete;
  AlarmHistory& operator=(const AlarmHistory&) = delete;

  const link::TextGrid& grid() const { return grid_; }
  link::TextGrid& grid() { return grid_; }
  bool enabled(Button b) const { return enabled_[static_cast<std::size_t>(b)]; }
  bool transferRunning() const { return running_; }
  int delivered() const { return delivered_; } // records of the running or last transfer so far
  int total() const { return total_; }
  bool complete() const { return complete_; }  // the last transfer reached its total

  // "Get all Records": session check, the question, 0x19 on Yes.
  bool fetchAll();
  // "Get Recent Records": session check; true when the dialog may open.
  bool openRecent();
  // The dialog's "Ensure" with the text of its number box.
  RecentOutcome confirmRecent(std::string_view text);
  // The 9-byte 0x2D request for the `count` most recent records (low 8 bits; 0 means 256).
  static link::Bytes recentRequest(std::uint8_t address, int count);
  // "Clear Records ": empties the grid to its header row and enables "Get all Records".
  void clearView();
  // "Save all Records": returns the file written, nothing when cancelled or failed.
  std::optional<std::filesystem::path> save();
  // "Clear MCU Records": the question, 0x1A on Yes, and the grid cut to its header row.
  bool erase();

  // Called by the shell's timer: gives up a transfer that has stalled.
  void tick();

  // Decoder of one 0x99 / 0xAD frame, in the layout the receiver last recorded.
  void onRecordFrame(std::span<const std::uint8_t> frame);

  std::function<void()> onStateChange; // buttons, progress

private:
  void setAll(bool on);
  void changed() {
    if (onStateChange) onStateChange();
  }
  void headerOnly();

  link::LinkStack& link_;
  const link::Clock& clock_;
  std::filesystem::path alarmFolder_;
  Prompts prompts_;
  link::TextGrid grid_;
  std::array<bool, kButtonCount> enabled_{true, true, true, true, true};
  bool running_ = false;
  bool complete_ = false;
  int delivered_ = 0;
  int total_ = 0;
  std::int64_t lastFrameMs_ = 0;
};

} // namespace bms::device_records
