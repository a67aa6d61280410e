/*
 * Table-checks validate() against built response frames, one case for each result code, then
 * checks the filter applied before login, the layout flags taken from reply lengths, the result
 * texts and the command catalogue lookups. Frames come from buildResponse with zero-filled data.
 * Where a byte is changed by hand, withChecksumFixed recomputes the trailing sum so that only the
 * intended check fails.
 */
#include <gtest/gtest.h>

#include "link/command_catalogue.h"
#include "link/frame.h"
#include "link/frame_validator.h"
#include "link/result_code.h"

using namespace bms::link;

namespace {

// Builds a reply from address with dataBytes zero bytes of data and the given status byte.
Bytes response(std::uint8_t address, std::uint8_t code, std::size_t dataBytes, std::uint8_t status = 0) {
  return buildResponse(address, code, status, Bytes(dataBytes, 0x00));
}

// Recomputes the last byte over every byte between the first and the last, matching what validate
// checks.
Bytes withChecksumFixed(Bytes frame) {
  frame.back() = checksum(std::span(frame).subspan(1, frame.size() - 2));
  return frame;
}

struct Case {
  const char* name;
  Bytes frame;
  ValidationContext context;
  int expected;
};

} // namespace

TEST(Validator, EveryResultCode) {
  // armed and idle differ only in the pending code, 0x03 against 0; both are logged in with module
  // 3 selected.
  const ValidationContext armed{3, 0x03, true};
  const ValidationContext idle{3, 0x00, true};
  Bytes boardTwo = response(3, 0x83, 96);
  // Byte 3 is set to 2 so that only the board-type check fails once the sum is fixed.
  boardTwo[3] = 0x02;
  Bytes badMarker = response(3, 0x81, 0);
  // Byte 6 is overwritten for the marker case, then the sum is fixed so that the marker check
  // alone fails.
  badMarker[6] = 0xAB;
  Bytes badSum = response(3, 0x81, 0);
  badSum.back() ^= 0xFF;
  Bytes wrongLength = response(3, 0x81, 0);
  wrongLength.push_back(0); // one byte more than L + 4

  // The last six cases show the exemptions. With nothing pending, address and length are not
  // checked, and 0x94, 0x98 and 0x9A pass at any data length. A five-byte frame too short to hold
  // a status fails as a marker error.
  const Case cases[] = {
      {"telemetry reply", response(3, 0x83, 96), armed, result::kSuccess},
      {"serial telemetry reply", response(3, 0x92, 116), armed, result::kSuccess},
      {"receive length", withChecksumFixed(wrongLength), armed, result::kReceiveLength},
      {"command length", response(3, 0x83, 95), armed, result::kCommandLength},
      {"board type", withChecksumFixed(boardTwo), armed, result::kBoardType},
      {"rejected code", response(3, 0x85, 0), armed, result::kCommandCode},
      {"request code", response(3, 0x03, 96), armed, result::kCommandCode},
      {"code past range", response(3, 0xBB, 0), armed, result::kCommandCode},
      {"unlisted code", response(3, 0x96, 0), armed, result::kCommandCode},
      {"automatic data", response(3, 0x80, 0), armed, result::kCommandCode},
      {"marker", withChecksumFixed(badMarker), armed, result::kMarker},
      {"checksum", badSum, armed, result::kChecksum},
      {"module status 7", response(3, 0x83, 96, 7), armed, result::kOperation},
      {"module status 255", response(3, 0x87, 66, 255), armed, result::kOther},
      {"module status 200", response(3, 0x87, 66, 200), armed, 200},
      {"not logged in", response(3, 0x84, 54), {3, 0x04, false}, result::kNotLoggedIn},
      {"address", response(7, 0x83, 96), armed, result::kAddress},
      {"foreign address, nothing armed", response(7, 0x83, 96), idle, result::kSuccess},
      {"wrong length, nothing armed", withChecksumFixed(wrongLength), idle, result::kSuccess},
      {"text message of any length", response(3, 0x94, 3), armed, result::kSuccess},
      {"program type of any length", response(3, 0x98, 17), armed, result::kSuccess},
      {"erase answer with status only", response(3, 0x9A, 0), armed, result::kSuccess},
      {"too short to hold a status", Bytes{3, 0x00, 0x01, 0x01, 0x94}, idle, result::kMarker},
  };
  for (const Case& c : cases) EXPECT_EQ(validate(c.frame, c.context).result, c.expected) << c.name;
}

TEST(Validator, SessionFilterBeforeLogin) {
  const ValidationContext loggedOut{1, 0x03, false};
  struct Pass {
    std::uint8_t code;
    std::size_t data;
    bool passes;
  };
  // Before login only 0x81, 0x82, 0x83, 0x94 and 0x95 pass. Each other listed code must fail as
  // kNotLoggedIn specifically, not with another result.
  const Pass table[] = {{0x81, 0, true},   {0x82, 0, true},  {0x83, 96, true}, {0x94, 4, true},
                        {0x95, 140, true}, {0x84, 54, false}, {0x87, 66, false}, {0x92, 116, false}};
  for (const Pass& p : table) {
    const int r = validate(response(1, p.code, p.data), loggedOut).result;
    EXPECT_EQ(r == result::kSuccess, p.passes) << std::hex << int(p.code);
    if (!p.passes) {
      EXPECT_EQ(r, result::kNotLoggedIn);
    }
  }
}

TEST(Validator, LayoutFlagsFollowTheReplyLength) {
  const ValidationContext armed{1, 0x07, true};
  // 0x87 sets kbLayout to 1 at 66 data bytes and to 0 at 58; any other length leaves it unset.
  // alarmLayout comes from 428 bytes (1) or 408 bytes (0) and stays unset for unrelated codes.
  EXPECT_EQ(validate(response(1, 0x87, 66), armed).kbLayout, 1);
  EXPECT_EQ(validate(response(1, 0x87, 58), armed).kbLayout, 0);
  EXPECT_FALSE(validate(response(1, 0x87, 60), armed).kbLayout.has_value());
  EXPECT_EQ(validate(response(1, 0x99, 428), armed).alarmLayout, 1);
  EXPECT_EQ(validate(response(1, 0xAD, 408), armed).alarmLayout, 0);
  EXPECT_FALSE(validate(response(1, 0x83, 96), armed).alarmLayout.has_value());
}

TEST(ResultText, TextsAsTheLogShowsThem) {
  EXPECT_EQ(resultText(0), "...  Succeed!");
  EXPECT_EQ(resultText(8), "Fail for logout");
  EXPECT_EQ(resultText(255), "Fail for others");
  // Codes without a text of their own, here 42, fall back to the default text.
  EXPECT_EQ(resultText(42), "Fail for default");
}

TEST(Catalogue, ArmsAndNames) {
  EXPECT_TRUE(requestArmsPending(0x03));
  EXPECT_FALSE(requestArmsPending(0x2D));
  EXPECT_EQ(responseInfo(0x92).logName, "Query SBS data by serial number");
  // 0x99 has an empty log name, so messages for it carry only the result text.
  EXPECT_TRUE(responseInfo(0x99).logName.empty());
  // 0x86 accepts 15 data bytes but refuses 16.
  EXPECT_TRUE(responseInfo(0x86).accepts(15));
  EXPECT_FALSE(responseInfo(0x86).accepts(16));
}
