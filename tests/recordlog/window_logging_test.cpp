#include <gtest/gtest.h>

#include "app/app_folders.h"
#include "app/app_test_support.h"
#include "app/main_window_state.h"
#include "app/record_logging.h"
#include "link/command_catalogue.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"
#include "recordlog/logging_fixture.h"
#include "recordlog/sql_helpers.h"

namespace bms::app {
namespace {

using namespace telemetry;

// The window's telemetry side with its record logs, driven by answer frames as the dispatcher would.
class WindowLoggingTest : public ::testing::Test {
protected:
  bms::test::TempDir dir;
  bms::test::FixedClock clock;
  AppFolders folders{dir.path(), dir.path()};
  link::LinkState state;
  link::StatusLine status;
  link::LogFiles files{{}, clock};
  link::InfoLog info{clock, files, status};
  ModuleTable table;
  RunStateModel runState;
  TelemetryPageModel page;
  TelemetryRouting routing{state, table, runState, clock};
  bool automaticQuery = false;
  std::unique_ptr<RecordLogging> logging;

  void SetUp() override {
    folders.create();
    routing.display = [this](const TelemetryRecord& record, TelemetrySource) { page.show(record, clock.now(), "5"); };
    logging = std::make_unique<RecordLogging>(folders, clock, status, info);
    logging->attach(routing, table, page, state, [this] { return automaticQuery; });
    logging->connectDatabase(link::PrivateProfile());
  }

  std::vector<std::string> csv(recordlog::LogTable t) {
    auto lines = bms::test::crLfLines(bms::test::readFile(folders.dataAccess() / recordlog::csvFileName(t)));
    return lines.empty() ? lines : std::vector<std::string>(lines.begin() + 1, lines.end());
  }
};

link::Bytes serialFrame(std::uint8_t address, std::string_view serial) {
  link::Bytes frame = bms::test::exampleFrame(address);
  link::Bytes data(frame.begin() + link::kResponseDataOffset, frame.end() - 1);
  data.insert(data.end(), serial.begin(), serial.end());
  data.resize(TelemetryRecord::kSize + TelemetryRecord::kSerialSize, 0);
  return link::buildResponse(address, link::cmd::kSerialTelemetryReply, 0, data);
}

TEST_F(WindowLoggingTest, EachPathWritesItsFileAndTableWithThePageTexts) {
  routing.showTelemetry(bms::test::exampleFrame(1));            // plain query: NoModule
  state.singlePoll = 1;
  routing.serialTelemetryDispatch(serialFrame(5, "SN-0005")); // single-module query: SingleModule
  state.parallelPoll = 1;
  table.polledIndex = 6;
  clock.time.second = 9;
  routing.serialTelemetryDispatch(serialFrame(7, "SN-0007")); // parallel poll: MoreModule
  ASSERT_TRUE(logging->log.flush());

  const std::string values = "52000,51800,3250,3250,3250,3250,3250,3250,3250,3250,3250,3250,3250,3250,3250,"
                             "3250,3250,3250,-1500,25,25,25,25,25,25,25,25,0,0,0,0,0,2,80,98,12,300,";
  EXPECT_EQ(csv(recordlog::LogTable::NoModule), std::vector<std::string>{"2026-12-13 09-05-07," + values});
  // The serial text is the module-number box's text the page kept, not the module's serial number.
  EXPECT_EQ(csv(recordlog::LogTable::SingleModule), std::vector<std::string>{"2026-12-13 09-05-07,5," + values});
  // The address of the answer, not the slot polled.
  EXPECT_EQ(csv(recordlog::LogTable::MoreModule), std::vector<std::string>{"2026-12-13 09-05-09,7," + values});

  auto db = bms::test::TestConnection::sqlite(folders.dataAccess() / "Data.db");
  ASSERT_TRUE(db.open()) << db.error();
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM NoModule").toInt(), 1);
  EXPECT_EQ(db.scalar("SELECT SerialNO || '/' || I FROM SingleModule").toString(), "5/-1500");
  EXPECT_EQ(db.scalar("SELECT SerialNO || '/' || PACK FROM MoreModule").toString(), "7/52000");
  EXPECT_EQ(logging->autoQuery.recordCounter(), 0u); // automatic query off
}

TEST_F(WindowLoggingTest, AutomaticQueryAddsAColumnPerDisplayedRecord) {
  automaticQuery = true;
  routing.showTelemetry(bms::test::exampleFrame(1));
  state.singlePoll = 1;
  routing.serialTelemetryDispatch(serialFrame(5, "SN-0005"));
  state.parallelPoll = 1;
  routing.serialTelemetryDispatch(serialFrame(7, "SN-0007")); // stored, not displayed: no column
  EXPECT_EQ(logging->autoQuery.recordCounter(), 2u);
  EXPECT_EQ(logging->autoQuery.grid().cell(1, 0), "2");
  EXPECT_EQ(logging->autoQuery.grid().cell(1, 28), "98");
  EXPECT_EQ(logging->autoQuery.grid().cell(2, 0), "");
}

} // namespace
} // namespace bms::app

namespace bms::app {
namespace {

// The main-window state owns the record logs: the start-up opens the database, a record that
// reaches the dispatcher is logged (at the latest when the window closes), and the automatic query
// fills the grid.
TEST(MainWindowLogging, StartUpOpensTheDatabaseAndDispatchedRecordsAreLogged) {
  bms::test::TempDir dir;
  app::test::FixedClock clock;
  app::test::RecordingPort port;
  app::test::ScriptedDialogs dialogs;
  MainWindowState window(AppFolders(dir.path(), dir.path()), clock, port, dialogs);
  window.hooks.startPollTick = [] { return 1; };
  window.startUp();
  const auto dataAccess = dir.path() / "DataAccess";
  auto& log = window.recordLogging().log;
  ASSERT_TRUE(log.flush());
  ASSERT_TRUE(log.databaseOpen()) << window.status().text();

  window.automaticQuery = true;
  window.linkStack().dispatcher.dispatch(bms::test::exampleFrame(0), window.linkState());
  window.close(); // writes what is queued before it ends

  const auto lines = bms::test::crLfLines(bms::test::readFile(dataAccess / "NoModule.csv"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].substr(0, 26), "2026-12-13 09-05-07,52000,");
  auto db = bms::test::TestConnection::sqlite(dataAccess / "Data.db");
  EXPECT_EQ(db.scalar("SELECT PACK FROM NoModule").toInt(), 52000);
  EXPECT_EQ(window.recordLogging().autoQuery.recordCounter(), 1u);
  EXPECT_EQ(window.recordLogging().autoQuery.grid().cell(0, 1), "52000");
}

} // namespace
} // namespace bms::app
