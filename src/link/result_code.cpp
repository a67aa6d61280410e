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

} // namespace bms::link
