// The buttons of the alarm page and the recent-records dialog: what is asked, what is sent, what is
// saved, and what the erase answer says.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "link/result_code.h"
#include "device_records/alarm_file.h"
#include "records_fixture.h"

namespace bms::device_records::test {
namespace {

using link::cmd::kAlarmsReply;

// The file is opened in binary mode so the CRLF line ends reach the byte-for-byte comparison
// unchanged.
std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AlarmActions : public RecordsTest {
protected:
  // The history works on the fixture's stack, clock and prompts. Its save dialog starts in the
  // Alarm_Data folder under the temporary directory.
  AlarmHistory history{stack, clock, dir.path() / "Alarm_Data", prompts()};
};

// Answers are used up in order. The first "No" makes fetchAll return false before anything is
// written. The second "Yes" writes one frame and arms pendingCommand with 0x19, the command byte
// of that frame.
TEST_F(AlarmActions, GetAllAsksFirstAndSendsTheArmedQueryOnYes) {
  answers = {false, true};
  EXPECT_FALSE(history.fetchAll());
  EXPECT_TRUE(port.written.empty());
  EXPECT_TRUE(history.fetchAll());
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0], "Before not present data query success tips, please do not perform other queries!");
  ASSERT_EQ(port.written.size(), 1u);
  EXPECT_EQ(link::hexLine(port.written[0]), "01 00 04 01 19 55 AA 1D ");
  EXPECT_EQ(stack.state.pendingCommand, 0x19);
  // A query that has been armed is also logged in the communication pane.
  EXPECT_EQ(stack.comm.pane().lines().size(), 2u); // header and hex line of the sent frame
}

// With no session, both actions stop before asking anything. The only trace they leave is the
// status message.
TEST_F(AlarmActions, WithoutSessionNothingIsAskedOrSent) {
  stack.state.sessionOpen = false;
  EXPECT_FALSE(history.fetchAll());
  EXPECT_FALSE(history.openRecent());
  EXPECT_TRUE(questions.empty());
  EXPECT_TRUE(port.written.empty());
  EXPECT_EQ(statusMessage(), "Please login frist!");
}

TEST_F(AlarmActions, RecentRecordsDialogChecksTheNumber) {
  struct Case {
    const char* text;
    std::deque<bool> answers;
    RecentOutcome outcome;
    const char* message; // nullptr: none
    const char* sent;    // nullptr: nothing written
  };
  // "256" sends the same byte as "0", because only the low byte of 0x100 goes out. " 0 " shows
  // that spaces around the number are accepted. "257" and "-1" fall outside 0 to 256, and text
  // that does not parse as an int is refused. In both cases the refusal comes before any question,
  // so their answer lists are empty.
  const Case cases[] = {
      {"7", {true}, RecentOutcome::Sent, nullptr, "01 00 05 01 2D 55 AA 07 39 "},
      {"256", {true}, RecentOutcome::Sent, nullptr, "01 00 05 01 2D 55 AA 00 32 "},
      {" 0 ", {true}, RecentOutcome::Sent, nullptr, "01 00 05 01 2D 55 AA 00 32 "},
      {"7", {false}, RecentOutcome::StayOpen, nullptr, nullptr},
      {"257", {}, RecentOutcome::StayOpen, "Read part of the records the number range of 0 ~ 256, please reset!", nullptr},
      {"-1", {}, RecentOutcome::StayOpen, "Read part of the records the number range of 0 ~ 256, please reset!", nullptr},
      {"abc", {}, RecentOutcome::StayOpen, "\"abc\" is not a valid integer value.", nullptr},
      {"", {}, RecentOutcome::StayOpen, "\"\" is not a valid integer value.", nullptr},
      {"99999999999", {}, RecentOutcome::StayOpen, "\"99999999999\" is not a valid integer value.", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    port.written.clear();
    messages.clear();
    answers = c.answers;
    EXPECT_EQ(history.confirmRecent(c.text), c.outcome);
    if (c.message) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0], c.message);
    } else {
      EXPECT_TRUE(messages.empty());
    }
    if (c.sent) {
      ASSERT_EQ(port.written.size(), 1u);
      EXPECT_EQ(link::hexLine(port.written[0]), c.sent);
    } else {
      EXPECT_TRUE(port.written.empty());
    }
    // Each case uses up exactly its own answers. A question is asked only once the number has
    // passed its checks.
    EXPECT_TRUE(answers.empty());
  }
  // Written straight: not armed, not in the communication log.
  EXPECT_EQ(stack.state.pendingCommand, 0);
  EXPECT_TRUE(stack.comm.pane().lines().empty());
}

TEST_F(AlarmActions, RecentRequestTakesTheLowByteAndTheAddress) {
  // 300 is 0x12C, so only 0x2C is sent. The address 5 leads the frame, where the other requests
  // carry 1.
  EXPECT_EQ(link::hexLine(AlarmHistory::recentRequest(5, 300)), "05 00 05 01 2D 55 AA 2C 5E ");
}

TEST_F(AlarmActions, EraseAsksThenSendsAndCutsTheGrid) {
  // Two records, plus the header row, make three rows.
  receive(recordFrame(kAlarmsReply, 2, 2, 2, sim::AlarmHistory(1, 1, 2).records(), true));
  ASSERT_EQ(history.grid().rows(), 3);
  // "No" leaves both the grid and the port untouched.
  answers = {false};
  EXPECT_FALSE(history.erase());
  EXPECT_EQ(history.grid().rows(), 3);
  EXPECT_TRUE(port.written.empty());

  // "Yes" cuts the grid back to its header row and writes the erase frame.
  answers = {true};
  EXPECT_TRUE(history.erase());
  EXPECT_EQ(questions.back(), "将清空存储器中所有历史数据，请检测是否已保存所需数据!");
  EXPECT_EQ(history.grid().rows(), 1);
  ASSERT_EQ(port.written.size(), 1u);
  EXPECT_EQ(link::hexLine(port.written[0]), "01 00 04 01 1A 55 AA 1E ");

  receive(recordFrame(kAlarmsReply, 1, 1, 1, sim::AlarmHistory(1, 1, 1).records(), true));
  ASSERT_EQ(history.grid().rows(), 2);
  // Here erase returns false. The grid is still cut, which shows the cut comes before the session
  // check.
  stack.state.sessionOpen = false; // refused by the session check, the grid is cut all the same
  answers = {true};
  EXPECT_FALSE(history.erase());
  EXPECT_EQ(history.grid().rows(), 1);
  EXPECT_EQ(statusMessage(), "Please login frist!");
}

// Each reply arrives with pendingCommand set to 0x1A, as it would be after an erase request.
// Result 0 gives the success text and colour. kOperation gives its failure text in the failure
// colour.
TEST_F(AlarmActions, EraseAnswerSaysSuccessOrFailure) {
  stack.state.pendingCommand = 0x1A;
  receive(link::buildResponse(1, link::cmd::kEraseAlarmsReply, 0));
  EXPECT_EQ(statusMessage(), "Clear MCU Records Success!");
  EXPECT_EQ(stack.status.colour(), link::colour::kSuccess);

  stack.state.pendingCommand = 0x1A;
  receive(link::buildResponse(1, link::cmd::kEraseAlarmsReply, static_cast<std::uint8_t>(link::result::kOperation)));
  EXPECT_EQ(statusMessage(), "Fail for operation");
  EXPECT_EQ(stack.status.colour(), link::colour::kFailure);
}

TEST_F(AlarmActions, ClearViewEmptiesTheRowsAndEnablesGetAll) {
  receive(recordFrame(kAlarmsReply, 9, 5, 5, sim::AlarmHistory(1, 1, 5).records(), true));
  // A finished transfer of five records leaves GetAll disabled until the view is cleared.
  ASSERT_FALSE(history.enabled(Button::GetAll));
  history.clearView();
  EXPECT_EQ(history.grid().rows(), 1);
  EXPECT_EQ(history.grid().cell(0, 0), "Num");
  EXPECT_TRUE(history.enabled(Button::GetAll));
  // Growing the grid again shows that clearView removed the old rows' text instead of only hiding
  // the rows.
  history.grid().resize(kColumns, 3); // rows that come back are empty
  EXPECT_TRUE(history.grid().cell(0, 1).empty());
}

TEST_F(AlarmActions, SavedFileByteForByte) {
  // Traced into the expected line: state 1 prints as STATUS_CHG, -1500 as -1.5, 53123 as 53.123
  // and 2500 as 2.5. Protection bits 0 and 7 give the two PROTECT texts followed by a space. The
  // third time field (1) is not printed.
  sim::AlarmRecord a;
  a.start = {2013, 8, 1, 5, 9, 3, 7};
  a.end = {2013, 8, 1, 5, 10, 0, 0};
  a.state = 1;
  a.currentMilli = -1500;
  a.voltageMilli = 53123;
  a.capacityMilli = 2500;
  a.protection = 1U << 0 | 1U << 7;
  a.ambient = -5;
  a.temperatures = {1, 2, 3, 4};
  for (std::size_t i = 0; i < 16; ++i) a.cellMv[i] = static_cast<std::uint16_t>(3300 + i);
  // Protection and fault both zero give the ShutDown mark in the alarm column. Every number prints
  // as 0 and the state as STATUS_IDLE.
  sim::AlarmRecord b; // all zero: a shutdown mark
  b.start = {2020, 12, 0, 31, 23, 59, 59};
  b.end = b.start;
  receive(recordFrame(kAlarmsReply, 2, 2, 2, {a, b}, true));

  std::filesystem::create_directories(dir.path() / "Alarm_Data");
  chosenFile = dir.path() / "Alarm_Data" / "saved.csv";
  // This clock time sets the proposed file name, which has two-digit fields.
  clock.time = {2026, 3, 4, 5, 6, 7};
  ASSERT_EQ(history.save(), chosenFile);
  ASSERT_EQ(saveDialogs.size(), 1u);
  EXPECT_EQ(saveDialogs[0].title, "Save Records To");
  EXPECT_EQ(saveDialogs[0].filter, "Alarm Records(*.csv)|*.csv");
  EXPECT_EQ(saveDialogs[0].proposed, dir.path() / "Alarm_Data" / "2026-03-04 05-06-07_All Alarm Records.csv");

  // Every line, header included, ends with a comma followed by CRLF.
  const std::string expected =
      "  Num,  Start Time,  End Time,  MOode,Current,Voltage,Capacity,Alarm,Ambient Temp,"
      "Batt Temp.1,Batt Temp.2,Batt Temp.3,Batt Temp.4,Vol.1,Vol.2,Vol.3,Vol.4,Vol.5,Vol.6,Vol.7,Vol.8,"
      "Vol.9,Vol.10,Vol.11,Vol.12,Vol.13,Vol.14,Vol.15,Vol.16,\r\n"
      "1,2013-8-5 9:3:7 ,2013-8-5 10:0:0 ,STATUS_CHG,-1.5,53.123,2.5,PROTECT_PACK_OVPROTECT_DIS_OC ,-5,1,2,3,4,"
      "3300,3301,3302,3303,3304,3305,3306,3307,3308,3309,3310,3311,3312,3313,3314,3315,\r\n"
      "2,2020-12-31 23:59:59 ,2020-12-31 23:59:59 ,STATUS_IDLE,0,0,0,ShutDown ,0,0,0,0,0,"
      "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,\r\n";
  EXPECT_EQ(readAll(*chosenFile), expected);

  // Saving again over the same file replaces it (the save dialog has asked).
  history.clearView();
  // After clearView only the header remains. Saving again replaces the file's content with that
  // single line rather than appending to it.
  ASSERT_EQ(history.save(), chosenFile);
  EXPECT_EQ(readAll(*chosenFile), expected.substr(0, expected.find("\r\n") + 2));
}

TEST_F(AlarmActions, CancelledOrFailedSavesWriteNothing) {
  // A cancelled dialog returns an empty result and shows no message.
  chosenFile.reset();
  EXPECT_FALSE(history.save());
  EXPECT_TRUE(messages.empty());
  // The folder is not created, so opening the file fails. One message is shown and no file
  // appears.
  chosenFile = dir.path() / "missing folder" / "x.csv";
  EXPECT_FALSE(history.save());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Creat Alarm Records File Fail！");
  EXPECT_FALSE(std::filesystem::exists(*chosenFile));
}

TEST(AlarmFile, ProposedNameUsesTwoDigitFields) {
  EXPECT_EQ(proposedFileName({2026, 1, 2, 3, 4, 5}), "2026-01-02 03-04-05_All Alarm Records.csv");
  // Every field gets a trailing comma, including the last and empty ones, and the line ends with
  // CRLF.
  EXPECT_EQ(csvLine({"a", "", "b c"}), "a,,b c,\r\n");
}

} // namespace
} // namespace bms::device_records::test
