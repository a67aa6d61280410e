/*
 * Tests the communication and information logs: how their panes fill and roll over into dated text
 * files, how their lines are worded and coloured, and how the time texts, CRLF line ends and pane
 * line counts come out. The shared Logs fixture puts a temporary folder and a fixed clock behind
 * one LogFiles. The CommLog and InfoLog both write through that LogFiles, and the InfoLog also
 * sets the StatusLine. Every expected timestamp is the fixed clock's 2026-12-13 09:05:07.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "link/comm_log.h"
#include "link/frame.h"
#include "link/info_log.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"

using namespace bms::link;
using bms::test::FixedClock;
using bms::test::TempDir;

namespace {

// Binary mode keeps each CR and LF as written, so the assertions see the file's real line ends.
std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Members are built in declaration order, so dir and clock must come before files, and files and
// status before the logs that take them. Moving a line up would hand a log a member that is not
// yet built.
struct Logs {
  TempDir dir;
  FixedClock clock;
  LogFiles files{dir.path(), clock};
  StatusLine status;
  CommLog comm{clock, files};
  InfoLog info{clock, files, status};
  LinkState state;
  std::filesystem::path file(std::string_view suffix) const { return files.pathFor(suffix); }
};

} // namespace

TEST(CommLog, TenExchangesRollOverAfterTheEleventhFrame) {
  Logs l;
  // Each frame takes two pane lines: a timestamped direction header and its hex bytes. The
  // eleventh frame brings the pane to 22 lines and rolls it; the nine frames after it leave 18.
  for (int i = 0; i < 10; ++i) {
    l.comm.add(bareQuery(1, 0x03), Direction::Sent);
    l.comm.add(buildResponse(1, 0x81, 0), Direction::Received);
  }
  // 20 frames: rolled once at 22 lines, then 9 frames (18 lines) remain.
  EXPECT_EQ(l.comm.pane().lineCount(), 18u);
  const std::string text = readFile(l.file("Communication data.txt"));
  // The file name is the clock's date put in front of the suffix.
  EXPECT_EQ(l.file("Communication data.txt").filename().string(), "2026-12-13Communication data.txt");
  EXPECT_TRUE(text.starts_with("【2026-12-13 09:05:07】  PC ==> MCU\r\n01 00 04 01 03 55 AA 07 \r\n"));
  EXPECT_NE(text.find("】  MCU ==> PC\r\n01 00 05 01 81 55 AA 00 86 \r\n"), std::string::npos);
  // Only the 22 rolled lines reach the file, each ending in CRLF, with no blank line between
  // frames.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 22);
  EXPECT_EQ(text.find("\n\n"), std::string::npos);
  // The pane restarted with the twelfth frame, a received one.
  EXPECT_EQ(l.comm.pane().lines()[0].colour, colour::kBlack);
  EXPECT_EQ(l.comm.pane().lines()[1].colour, colour::kReceivedFrame);
  EXPECT_EQ(l.comm.pane().lines()[3].colour, colour::kSentFrame);
}

TEST(InfoLog, ExchangeLineNamesAndColours) {
  Logs l;
  struct Case {
    std::uint8_t code;
    int result;
    bool voltageSample, currentSample;
    int singlePoll, parallelPoll;
    const char* pane;
    const char* status;
  };
  // Each case sets the command code, the result and the four state flags. A nonzero result gives
  // the failure colour in both places; zero gives green in the pane and success in the status. The
  // pane text may carry a poll suffix that the status text lacks.
  const Case cases[] = {
      {0x83, 0, false, false, 0, 0, "Query SBS data...  Succeed!", "Query SBS data...  Succeed!"},
      {0x83, 0, true, true, 0, 0, "Sample V...  Succeed!", "Sample V...  Succeed!"},
      {0x83, 0, false, true, 0, 0, "Sample A...  Succeed!", "Sample A...  Succeed!"},
      {0x92, 9, false, false, 1, 0, "Query SBS data by serial numberFail for address...单模块轮询",
       "Query SBS data by serial numberFail for address"},
      {0x92, 0, false, false, 0, 1, "Query SBS data by serial number...  Succeed!......多模块轮询",
       "Query SBS data by serial number...  Succeed!"},
      {0x99, 0, false, false, 0, 0, "...  Succeed!", "...  Succeed!"},
      {0x80, 4, false, false, 0, 0, "Automatic send data []Fail for CMD ID", "Automatic send data []Fail for CMD ID"},
  };
  for (const Case& c : cases) {
    l.state.voltageSample = c.voltageSample;
    l.state.currentSample = c.currentSample;
    l.state.singlePoll = c.singlePoll;
    l.state.parallelPoll = c.parallelPoll;
    // l.state lives across cases, so every case sets all four flags.
    l.info.exchange(buildResponse(1, c.code, 0), c.result, l.state);
    const LogLine& line = l.info.pane().lines().back();
    EXPECT_EQ(line.text, std::string("【2026-12-13 09:05:07】  ") + c.pane);
    EXPECT_EQ(line.colour, c.result ? colour::kFailure : colour::kGreen);
    EXPECT_EQ(l.status.text(), std::string("    ") + c.status);
    EXPECT_EQ(l.status.colour(), c.result ? colour::kFailure : colour::kSuccess);
  }
}

TEST(InfoLog, TextMessageIsPlainTextUpToTheFirstZero) {
  Logs l;
  // The markup must come out verbatim, and the bytes after the first zero are dropped.
  const std::string markup = "<b>hot</b> & <script>";
  Bytes data(markup.begin(), markup.end());
  data.push_back(0);
  data.insert(data.end(), {'x', 'y'});
  l.info.textMessage(buildResponse(1, 0x94, 0, data));
  EXPECT_EQ(l.info.pane().lines().back().text, "【2026-12-13 09:05:07】" + markup);

  // There is no zero in these 3000 bytes, so the text stops at 1999 characters after the
  // timestamp.
  l.info.textMessage(buildResponse(1, 0x94, 0, Bytes(3000, 'a')));
  EXPECT_EQ(l.info.pane().lines().back().text.size(), std::string("【2026-12-13 09:05:07】").size() + 1999);
  l.info.textMessage(Bytes{1, 0, 5, 1, 0x94, 0x55, 0xAA, 0}); // status only: empty text
  EXPECT_EQ(l.info.pane().lines().back().text, "【2026-12-13 09:05:07】");
}

TEST(InfoLog, RollsOverPastTwentyLinesAndSavesWithCrLf) {
  Logs l;
  // The 21st line takes the pane past 20 lines, so all 21 lines go to the file, each with CRLF,
  // and the pane empties.
  for (int i = 0; i < 21; ++i) l.info.exchange(buildResponse(1, 0x81, 0), 0, l.state);
  EXPECT_TRUE(l.info.pane().empty());
  const std::string rolled = readFile(l.file("Information.txt"));
  EXPECT_EQ(std::count(rolled.begin(), rolled.end(), '\n'), 21);
  EXPECT_EQ(std::count(rolled.begin(), rolled.end(), '\r'), 21);

  // saveAndClear writes under a different suffix than the roll, and with an empty pane it creates
  // no file at all.
  l.info.saveAndClear(); // empty pane: no file
  EXPECT_FALSE(std::filesystem::exists(l.file("信息.txt")));
  l.info.textMessage(buildResponse(1, 0x94, 0, Bytes{'a', '\n', 'b', 0}));
  l.info.saveAndClear();
  // The LF inside the message is written as CRLF, and the line gets a closing CRLF.
  EXPECT_EQ(readFile(l.file("信息.txt")), "【2026-12-13 09:05:07】a\r\nb\r\n");
  EXPECT_TRUE(l.info.pane().empty());
}

TEST(LogFiles, UnwritableFolderIsSkippedAndThePaneStillClears) {
  Logs l;
  // A plain file now sits at the folder's path, so every write fails. The pane must still empty,
  // both at the roll (11 frames, 22 lines) and on saveAndClear.
  std::filesystem::remove_all(l.dir.path());
  std::ofstream(l.dir.path()) << "a file where the folder should be";
  for (int i = 0; i < 11; ++i) l.comm.add(bareQuery(1, 3), Direction::Sent);
  EXPECT_TRUE(l.comm.pane().empty());
  l.comm.add(bareQuery(1, 3), Direction::Sent);
  l.comm.saveAndClear();
  EXPECT_TRUE(l.comm.pane().empty());
  std::filesystem::remove(l.dir.path());
}

// Every log line and file name carries these texts; they read as printf's zero-padded fields would,
// the clock's usual values and the odd ones alike.
TEST(TimeTexts, ZeroPaddedFieldsLikePrintf) {
  // The cases include out-of-range and negative fields, which are neither checked nor clamped. A
  // year of -1 gives "-001" and an hour of -4 gives "-4", as %04d and %02d would.
  struct Case {
    DateTime t;
    const char* date;
    const char* time;
    const char* dateTime;
    const char* recordTime;
  };
  const Case cases[] = {
      {{2026, 12, 13, 9, 5, 7}, "2026-12-13", "09:05:07", "2026-12-13 09:05:07", "2026-12-13 09-05-07"},
      {{1999, 1, 1, 23, 59, 59}, "1999-01-01", "23:59:59", "1999-01-01 23:59:59", "1999-01-01 23-59-59"},
      {{0, 0, 0, 0, 0, 0}, "0000-00-00", "00:00:00", "0000-00-00 00:00:00", "0000-00-00 00-00-00"},
      {{12345, 100, 7, 8, 9, 60}, "12345-100-07", "08:09:60", "12345-100-07 08:09:60", "12345-100-07 08-09-60"},
      {{-1, 2, 3, -4, 5, 6}, "-001-02-03", "-4:05:06", "-001-02-03 -4:05:06", "-001-02-03 -4-05-06"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dateTime);
    EXPECT_EQ(dateText(c.t), c.date);
    EXPECT_EQ(timeText(c.t), c.time);
    EXPECT_EQ(dateTimeText(c.t), c.dateTime);
    EXPECT_EQ(recordTimeText(c.t), c.recordTime);
  }
}

TEST(LogFiles, EveryKindOfLineEndIsWrittenAsCrLf) {
  const struct {
    const char* text;
    const char* written;
  } cases[] = {
      {"", ""},
      {"one line", "one line"},
      {"a\nb", "a\r\nb"},
      {"a\r\nb\r\n", "a\r\nb\r\n"},
      {"a\rb", "a\r\nb"},
      {"\n\r\r\n\n", "\r\n\r\n\r\n\r\n"},
      {"end\r", "end\r\n"},
  };
  // Tracing "\n\r\r\n\n": the LF becomes CRLF, the lone CR becomes CRLF, the CRLF stays, and the
  // last LF becomes CRLF, giving four pairs.
  for (const auto& c : cases) EXPECT_EQ(withCrLf(c.text), c.written) << c.text;
}

// A pane counts what it shows: a text with line breaks of its own counts each of its lines.
TEST(LogPane, CountsEveryLineOfATextWithBreaks) {
  const struct {
    const char* text;
    std::size_t lines;
  } cases[] = {{"", 1}, {"one", 1}, {"a\nb", 2}, {"a\n", 2}, {"\n\n\n", 4}, {"a\r\nb\nc", 3}};
  // An empty text counts as one line, a trailing break adds an empty last line ("a\n" is 2), and
  // CRLF counts once.
  LogPane pane;
  std::size_t total = 0;
  for (const auto& c : cases) {
    pane.add(c.text, 0);
    total += c.lines;
    EXPECT_EQ(pane.lineCount(), total) << c.text;
  }
}
