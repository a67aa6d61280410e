/*
 * Holds the alarm history page's state: the record grid with its header row, the enabled flags of
 * the five buttons and the progress of a record transfer. The button actions check the session and
 * ask through Prompts before sending. The constructor routes both record replies to onRecordFrame,
 * which fills grid rows and ends the transfer once the delivered count reaches the total. tick
 * gives a transfer up after kStallMs without a frame. State changes end in onStateChange.
 */
#include "device_records/alarm_history.h"

#include <algorithm>
#include <charconv>

#include "link/command_catalogue.h"
#include "device_records/alarm_file.h"
#include "device_records/alarm_record.h"
#include "link/message.h"

namespace bms::device_records {

namespace alarm_text {
link::Message stalled(int delivered, int total) {
  return link::Message(BMS_TR("%1 of %2 alarm records arrived; the transfer stopped."), delivered, total);
}
link::Message notANumber(std::string_view text) {
  return link::Message(BMS_TR("\"%1\" is not a valid integer value."), std::string(text));
}
} // namespace alarm_text

namespace {

// Indexed by Button's values, so this order must follow the enum's order.
constexpr std::array<std::string_view, kButtonCount> kNames = {"GetHisAlarm", "GetanyHisAlarm", "ClearLookData",
                                                               "SaveHisAlarm", "ClearHisAlarm"};
constexpr std::array<std::string_view, kButtonCount> kCaptions = {BMS_TR("Get all Records"), BMS_TR("Get Recent Records"),
                                                                  BMS_TR("Clear Records "), BMS_TR("Save all Records"),
                                                                  BMS_TR("Clear MCU Records")};

// A decimal integer with an optional sign, blanks around it allowed.
std::optional<int> decimal(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // A single leading plus is dropped because from_chars takes only a minus sign: " +5 " gives 5.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // An empty text, text left after the digits or a value outside int gives nothing: "5x" and ""
  // both fail.
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

} // namespace

std::string_view buttonName(Button b) { return kNames[static_cast<std::size_t>(b)]; }
std::string_view buttonCaption(Button b) { return kCaptions[static_cast<std::size_t>(b)]; }

AlarmHistory::AlarmHistory(link::LinkStack& link, const link::Clock& clock, std::filesystem::path alarmFolder,
                           Prompts prompts)
    : link_(link), clock_(clock), alarmFolder_(std::move(alarmFolder)), prompts_(std::move(prompts)),
      grid_(kColumns, 1) {
  // The grid starts with its header row only.
  const auto headers = gridHeaders();
  for (int c = 0; c < kColumns; ++c) grid_.setCell(c, 0, std::string(headers[static_cast<std::size_t>(c)]));
  // Both record replies share one decoder.
  auto decoder = [this](std::span<const std::uint8_t> frame) { onRecordFrame(frame); };
  link_.dispatcher.on(link::cmd::kAlarmsReply, decoder);
  link_.dispatcher.on(link::cmd::kRecentAlarmsReply, decoder);
  link_.dispatcher.on(link::cmd::kEraseAlarmsReply,
                      [this](std::span<const std::uint8_t>) { link_.status.success(alarm_text::kEraseDone); });
}

bool AlarmHistory::fetchAll() {
  if (!link_.session.guardSession()) return false;
  // An unset askYesNo counts as No, so nothing is sent.
  if (!prompts_.askYesNo || !prompts_.askYesNo(alarm_text::kFetchQuestion)) return false;
  return link_.session.sendBareQuery(link::cmd::kQueryAlarms);
}

bool AlarmHistory::openRecent() { return link_.session.guardSession(); }

RecentOutcome AlarmHistory::confirmRecent(std::string_view text) {
  const auto n = decimal(text);
  if (!n) {
    if (prompts_.inform) prompts_.inform(alarm_text::notANumber(text));
    return RecentOutcome::StayOpen;
  }
  // 0 and 256 both pass this check and both leave as byte 0 in the request.
  if (*n > kMaxRecent || *n < 0) {
    if (prompts_.inform) prompts_.inform(alarm_text::kRangeMessage);
    return RecentOutcome::StayOpen;
  }
  if (!prompts_.askYesNo || !prompts_.askYesNo(alarm_text::kFetchQuestion)) return RecentOutcome::StayOpen;
  // Written as it is: the recent-records request neither arms the pending code nor enters the log.
  link_.session.writeUnlogged(recentRequest(static_cast<std::uint8_t>(link_.state.selectedAddress), *n));
  return RecentOutcome::Sent;
}

link::Bytes AlarmHistory::recentRequest(std::uint8_t address, int count) {
  // Only the low byte goes on the wire: 300 would give 44, but confirmRecent has already limited
  // the count to 0..256.
  const std::uint8_t n = static_cast<std::uint8_t>(count & 0xFF);
  return link::buildFrame(address, link::cmd::kQueryRecentAlarms, std::span<const std::uint8_t>(&n, 1));
}

void AlarmHistory::headerOnly() {
  grid_.resize(kColumns, 1);
}

void AlarmHistory::clearView() {
  // Blanks every cell from row 1 down before the resize, so the header row stays.
  for (int row = 1; row < grid_.rows(); ++row)
    for (int c = 0; c < kColumns; ++c) grid_.setCell(c, row, {});
  headerOnly();
  // Only Get all Records is switched on here; the other buttons keep their flags.
  enabled_[static_cast<std::size_t>(Button::GetAll)] = true;
  changed();
}

std::optional<std::filesystem::path> AlarmHistory::save() {
  if (!prompts_.chooseSaveFile) return std::nullopt;
  const auto path = prompts_.chooseSaveFile(alarm_text::kSaveTitle, alarm_text::kSaveFilter,
                                            alarmFolder_ / proposedFileName(clock_.now()));
  if (!path) return std::nullopt;
  switch (saveAlarmFile(grid_, *path)) {
  case SaveResult::Written: return path;
  case SaveResult::CreateFailed:
    if (prompts_.inform) prompts_.inform(alarm_text::kCreateFail);
    break;
  case SaveResult::AppendFailed:
    if (prompts_.inform) prompts_.inform(alarm_text::kOpenFail);
    break;
  }
  return std::nullopt;
}

bool AlarmHistory::erase() {
  if (!prompts_.askYesNo || !prompts_.askYesNo(alarm_text::kEraseQuestion)) return false;
  // The grid is cut to its header whether or not the request was sent.
  const bool sent = link_.session.sendBareQuery(link::cmd::kEraseAlarms);
  headerOnly();
  changed();
  return sent;
}

void AlarmHistory::setAll(bool on) { enabled_.fill(on); }

void AlarmHistory::tick() {
  // Only a running transfer can stall. With the last frame at 12000 ms and now at 17000 ms, 5000
  // ms have passed, which reaches kStallMs, so the transfer is given up.
  if (!running_ || clock_.monotonicMs() - lastFrameMs_ < kStallMs) return;
  running_ = false;
  setAll(true);
  link_.status.failure(alarm_text::stalled(delivered_, total_));
  changed();
}

void AlarmHistory::onRecordFrame(std::span<const std::uint8_t> frame) {
  // The frame is decoded in the layout the receiver last recorded; layout 1 selects the other
  // form.
  const RecordFrame f = decodeRecordFrame(frame, link_.state.alarmLayout == 1);
  // All buttons are off while frames arrive; completion or a stall turns them back on.
  setAll(false);
  total_ = f.total;
  // The shown delivered count is clamped to the total: 7 of 5 is shown as 5 of 5.
  delivered_ = std::min<int>(f.delivered, f.total);
  lastFrameMs_ = clock_.monotonicMs();
  // Each frame resizes the grid to total + 1 rows, the header row included.
  grid_.resize(kColumns, f.total + 1);
  // The records of this frame end at the delivered count; a count cut to the slots the frame holds
  // numbers them as if the frame had claimed that many.
  const int first = int{f.delivered} - static_cast<int>(f.records.size()) + 1;
  for (std::size_t i = 0; i < f.records.size(); ++i) {
    const int k = first + static_cast<int>(i);
    if (k < 1 || k > f.total) continue;
    const auto texts = rowTexts(k, f.records[i]);
    for (int c = 0; c < kColumns; ++c) grid_.setCell(c, k, texts[static_cast<std::size_t>(c)]);
  }
  // Completion uses the unclamped delivered count, so a frame that claims more than the total also
  // ends the transfer.
  if (f.delivered >= f.total) {
    running_ = false;
    complete_ = true;
    setAll(true);
    link_.status.success(alarm_text::kTransferDone);
  } else {
    running_ = true;
    complete_ = false;
  }
  changed();
}

} // namespace bms::device_records
