// The version answer in its long and short forms, the build date, and texts without a zero byte.

#include <gtest/gtest.h>

#include "records_fixture.h"
#include "sim/version_info.h"

namespace bms::device_records::test {
namespace {

class VersionTest : public RecordsTest {
protected:
  // Built after the base, so stack already exists when the query takes it.
  VersionQuery version{stack};

  link::Bytes answer(const sim::VersionInfo& info, bool longForm) {
    return link::buildResponse(1, link::cmd::kVersionReply, 0, info.encode(longForm));
  }
  // Reads row r across every column; cell takes the column first, then the row.
  std::vector<std::string> row(int r) const {
    std::vector<std::string> out;
    for (int c = 0; c < VersionQuery::kColumns; ++c) out.push_back(version.grid().cell(c, r));
    return out;
  }
  using Row = std::vector<std::string>;
};

TEST_F(VersionTest, LabelsAreSetAtStart) {
  EXPECT_EQ(row(0), (Row{"MAIN VERSION", "HYP-VERSION", "EDIT VERSION", "EDIT TIME"}));
  EXPECT_EQ(row(2), (Row{"HARDWARE VERSION", "FUNCTION VERSION", "", ""}));
}

TEST_F(VersionTest, ButtonSendsTheArmedQuery) {
  EXPECT_TRUE(version.request());
  ASSERT_EQ(port.written.size(), 1u);
  // Sending the query also leaves its command code, 0x06, pending.
  EXPECT_EQ(link::hexLine(port.written[0]), "01 00 04 01 06 55 AA 0A ");
  EXPECT_EQ(stack.state.pendingCommand, 0x06);
}

TEST_F(VersionTest, LongFormFillsBothRows) {
  sim::VersionInfo info;
  info.main = 3, info.sub = 12, info.revision = 65535, info.year = 2017, info.month = 7, info.day = 1;
  info.hardware = "HW-01";
  info.function = "16S LFP";
  // Sets the pending command to 0x06, as request() leaves it, so the frame arrives as the answer
  // to that query.
  stack.state.pendingCommand = 0x06;
  const link::Bytes frame = answer(info, true);
  // The long form's length field is 85; the short form's, checked below, is 15.
  ASSERT_EQ(link::lengthField(frame), 85);
  receive(frame);
  EXPECT_EQ(row(1), (Row{"3", "12", "65535", "2017.07.01"}));
  EXPECT_EQ(row(3), (Row{"HW-01", "16S LFP", "", ""}));
}

TEST_F(VersionTest, ShortFormEmptiesTheTextRow) {
  sim::VersionInfo info;
  stack.state.pendingCommand = 0x06;
  // Fills row 3 from a long answer first, so the short answer's clearing of it can be seen.
  receive(answer(info, true));
  ASSERT_FALSE(version.grid().cell(0, 3).empty());
  info.month = 12, info.day = 25, info.year = 2023;
  const link::Bytes frame = answer(info, false);
  ASSERT_EQ(link::lengthField(frame), 15);
  stack.state.pendingCommand = 0x06;
  receive(frame);
  // A default VersionInfo gives 2, 1 and 7 for the three numbers; only the date was set.
  EXPECT_EQ(row(1), (Row{"2", "1", "7", "2023.12.25"}));
  EXPECT_EQ(row(3), (Row{"", "", "", ""}));
}

TEST(VersionDate, MonthAndDayHaveTwoDigits) {
  EXPECT_EQ(buildDateText(2017, 7, 1), "2017.07.01");
  EXPECT_EQ(buildDateText(2017, 12, 25), "2017.12.25");
  // Nothing is range-checked: the year is not padded, 0 becomes 00 and 255 keeps three digits.
  EXPECT_EQ(buildDateText(5, 0, 255), "5.00.255");
}

TEST_F(VersionTest, TextsWithoutAZeroByteEndWithTheirField) {
  sim::VersionInfo info;
  info.hardware = std::string(30, 'H');
  info.function = std::string(40, 'F');
  const link::Bytes frame = answer(info, true);
  const VersionReport r = decodeVersion(frame);
  EXPECT_EQ(r.hardware, std::string(30, 'H'));
  EXPECT_EQ(r.function, std::string(40, 'F'));

  // A frame that ends inside the function text: the text stops there, the checksum is not read.
  link::Bytes cut(frame.begin(), frame.begin() + 8 + 10 + 30 + 4);
  cut.push_back(0xEE); // checksum byte
  EXPECT_EQ(decodeVersion(cut).function, "FFFF");
  // A two-byte frame holds no hardware text, and decoding yields an empty string.
  EXPECT_EQ(decodeVersion(link::Bytes{1, 0}).hardware, "");
}

TEST(VersionText, BytesAboveAsciiAreKeptAsCharacters) {
  const std::vector<std::uint8_t> bytes = {'A', 0xE9, 'B', 0, 'C'};
  // 0xE9 becomes the character U+00E9, two bytes in UTF-8; reading stops at the zero byte, so 'C'
  // is not included.
  EXPECT_EQ(fieldText(bytes, 0, 5), "A\xC3\xA9" "B");
  EXPECT_EQ(fieldText(bytes, 4, 5), "C");
  // A start past the end of the bytes gives an empty text.
  EXPECT_EQ(fieldText(bytes, 9, 5), "");
}

} // namespace
} // namespace bms::device_records::test
