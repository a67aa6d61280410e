#include "link/frame_validator.h"

#include "link/command_catalogue.h"
#include "link/frame.h"
#include "link/result_code.h"

namespace bms::link {

namespace {

// Bytes past the end of the frame read as zero, like the zero-filled receive copy.
std::uint8_t at(std::span<const std::uint8_t> frame, std::size_t i) { return i < frame.size() ? frame[i] : 0; }

bool passesBeforeLogin(std::uint8_t code) {
  return code == cmd::kLoginReply || code == cmd::kLogoutReply || code == cmd::kTelemetryReply ||
         code == cmd::kTextMessage || code == cmd::kProtectionReply;
}

} // namespace

Validation validate(std::span<const std::uint8_t> frame, const ValidationContext& context) {
  Validation v;
  const std::size_t m = frame.size();
  const bool relaxed = context.pendingCommand == 0;

  // A frame too short to hold a status byte reads status 0 and goes on to the remaining checks,
  // which reject it; it is never passed as a success without them.
  const std::uint8_t status = at(frame, 7);
  if (status != 0) {
    v.result = status;
    return v;
  }
  if (at(frame, 0) != context.selectedAddress && !relaxed) {
    v.result = result::kAddress;
    return v;
  }
  const std::uint16_t length = static_cast<std::uint16_t>((at(frame, 1) << 8) | at(frame, 2));
  if ((m < 9 || m != std::size_t{length} + 4) && !relaxed) {
    v.result = result::kReceiveLength;
    return v;
  }
  if (at(frame, 3) != kBoardType) {
    v.result = result::kBoardType;
    return v;
  }
  const std::uint8_t code = at(frame, 4);
  if (!context.sessionOpen && !passesBeforeLogin(code)) {
    v.result = result::kNotLoggedIn;
    return v;
  }
  if (code < cmd::kLoginReply || code > cmd::kLastReply) {
    v.result = result::kCommandCode;
    return v;
  }
  const ResponseInfo& info = responseInfo(code);
  if (info.acceptance == Acceptance::Rejected) {
    v.result = result::kCommandCode;
    return v;
  }
  if (!info.accepts(length)) {
    v.result = result::kCommandLength;
    return v;
  }
  if (code == cmd::kKbReply) v.kbLayout = length == len::kKbLong ? 1 : 0;
  if (code == cmd::kAlarmsReply || code == cmd::kRecentAlarmsReply) v.alarmLayout = length == len::kAlarmsLong ? 1 : 0;

  if (at(frame, 5) != kMarker1 || at(frame, 6) != kMarker2) {
    v.result = result::kMarker;
    return v;
  }
  // The m - 2 bytes from byte 1 against the last byte.
  if (m < 2 || checksum(frame.subspan(1, m - 2)) != frame[m - 1]) {
    v.result = result::kChecksum;
    return v;
  }
  v.result = result::kSuccess;
  return v;
}

} // namespace bms::link
