/*
 * Maps result codes to the tool's fixed texts. resultText() gives the bare text, and
 * resultMessage() gives a marked template with the given name as part %1, so the window can
 * translate both. Any code not listed gets the default text.
 */
#include "link/result_code.h"

namespace bms::link {

std::string_view resultText(int code) {
  switch (code) {
  case result::kSuccess: return "...  Succeed!";
  case result::kReceiveLength: return "Fail for recive length";
  case result::kCommandLength: return "Fail for CMD length";
  case result::kBoardType: return "Fail for board type";
  case result::kCommandCode: return "Fail for CMD ID";
  case result::kMarker: return "Fail for handle";
  case result::kChecksum: return "Fail for check sum";
  case result::kOperation: return "Fail for operation";
  case result::kNotLoggedIn: return "Fail for logout";
  case result::kAddress: return "Fail for address";
  case result::kOther: return "Fail for others";
  default: return "Fail for default";
  }
}

Message resultMessage(int code, Message name) {
  // The lambda keeps every case a literal inside BMS_TR, so lupdate finds each template. No blank
  // follows %1, so any separator must be part of the name.
  const char* templ = [code] {
    switch (code) {
    case result::kSuccess: return BMS_TR("%1...  Succeed!");
    case result::kReceiveLength: return BMS_TR("%1Fail for recive length");
    case result::kCommandLength: return BMS_TR("%1Fail for CMD length");
    case result::kBoardType: return BMS_TR("%1Fail for board type");
    case result::kCommandCode: return BMS_TR("%1Fail for CMD ID");
    case result::kMarker: return BMS_TR("%1Fail for handle");
    case result::kChecksum: return BMS_TR("%1Fail for check sum");
    case result::kOperation: return BMS_TR("%1Fail for operation");
    case result::kNotLoggedIn: return BMS_TR("%1Fail for logout");
    case result::kAddress: return BMS_TR("%1Fail for address");
    case result::kOther: return BMS_TR("%1Fail for others");
    default: return BMS_TR("%1Fail for default");
    }
  }();
  // The name becomes part 1: a name whose text is "Read: " gives "Read: Fail for check sum" from
  // text().
  return Message(templ, std::move(name));
}

} // namespace bms::link
