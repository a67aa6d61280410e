/*
 * Drives MainWindowState through start-up, switching between single and parallel mode, engineering
 * mode, edition selection and close, using a fixed clock, a recording port and scripted dialogs,
 * then checks the view, link state, dialogs and files that result. The fixture builds each window
 * in a temporary tree with separate application and working folders. It logs each start-up hook as
 * a named step and returns a settable id from the poll tick hook. started() runs startUp and
 * clears the step log, so later checks on steps see only what the tested action triggered. make()
 * replaces the window, which lets one test loop over fresh windows.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/main_window_state.h"
#include "app_test_support.h"
#include "link/frame.h"

namespace bms::app {
namespace {

using test::readAll;
using test::writeAll;

class WindowTest : public ::testing::Test {
protected:
  test::TempFolder root;
  std::filesystem::path app = root.path() / "app";
  std::filesystem::path work = root.path() / "work";
  test::FixedClock clock;
  test::RecordingPort port;
  test::ScriptedDialogs dialogs;
  std::unique_ptr<MainWindowState> window;
  std::vector<std::string> steps;
  std::vector<int> stoppedTicks;
  int tickId = 7;

  void SetUp() override {
    std::filesystem::create_directories(app);
    std::filesystem::create_directories(work);
    // Every test starts with a one-byte Version.dat holding zero, which startUp reads as the BMS
    // edition; tests that need another edition overwrite it first.
    writeAll(work / "Version.dat", std::string("\x00", 1));
    make();
  }

  void make() {
    // The hooks are set right after construction because startUp calls them; each make() installs
    // them again on the new window.
    window = std::make_unique<MainWindowState>(AppFolders(app, work), clock, port, dialogs);
    window->hooks.loadPollSettings = [this] { steps.push_back("poll settings"); };
    window->hooks.connectDatabase = [this] { steps.push_back("database"); };
    window->hooks.startPollTick = [this] {
      steps.push_back("tick");
      return tickId;
    };
    window->hooks.stopPollTick = [this](int id) { stoppedTicks.push_back(id); };
    // The edition number passed to the points loader goes into the step log, so tests can see
    // which edition's calibration points were loaded.
    window->edition().loadCalibrationPoints = [this](int e) { steps.push_back("points " + std::to_string(e)); };
  }

  void started() {
    window->startUp();
    steps.clear();
  }

  std::filesystem::path infoFile(const std::string& suffix) const {
    // Builds a log file path in the application's Info folder from a fixed prefix and the given
    // suffix, through utf8Path so non-ASCII suffixes become a valid path.
    return test::utf8Path(app / "Info", "2026-12-13" + suffix);
  }
};

// ---- start-up -------------------------------------------------------------------------------

TEST_F(WindowTest, StartUpReadsSettingsAndRunsItsStepsInOrder) {
  // CRLF line ends as in the file the window writes; TotalNum=2 limits the serial list to two
  // entries.
  writeAll(app / "ParaSeting.ini",
           "[CommSeting]\r\ncommset=COM7\r\nbaudrate=19200\r\n[SequenceNum]\r\nTotalNum=2\r\nNum1=AA01\r\nNum2=AA02\r\n");
  writeAll(work / "Version.dat", std::string("\x01", 1));
  // responseWait and portOpen are set beforehand so the checks below can see that startUp resets
  // both.
  window->linkState().responseWait = 1;
  window->linkState().portOpen = true;

  window->startUp();

  // The hooks must run in exactly this order: poll settings, database, calibration points for
  // edition 1 read from Version.dat, and the poll tick last.
  EXPECT_EQ(steps, (std::vector<std::string>{"poll settings", "database", "points 1", "tick"}));
  EXPECT_EQ(window->session().settings.portName, "COM7");
  EXPECT_EQ(window->session().settings.baud, 19200);
  EXPECT_FALSE(window->linkState().portOpen);
  EXPECT_EQ(port.opens, 0); // the port is not opened at start
  EXPECT_EQ(window->serialNumbers().entry(2), "AA02");
  EXPECT_EQ(window->serialNumbers().count(), 2u);
  EXPECT_EQ(window->view().activePage(), Page::HisAlarm);
  EXPECT_EQ(window->linkState().responseWait, 0);
  EXPECT_EQ(window->edition().label(), "3U");
  EXPECT_EQ(window->pollTickId, 7);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_TRUE(std::filesystem::is_directory(app / "AutoTSBS_Data"));
  EXPECT_TRUE(std::filesystem::is_directory(app / "DataAccess"));
  // The start view hides parallel-only controls and pages.
  EXPECT_FALSE(window->view().control(Control::PcAllQuery).visible);
  EXPECT_FALSE(window->view().pageVisible(Page::RunState));
}

TEST_F(WindowTest, FirstStartWithoutVersionFileRunsAsBmsAndLeavesAnEmptyFile) {
  // Without Version.dat, one message is shown, edition 0 (BMS) is used, its points are loaded
  // once, and an empty file is created in the working folder, not the application folder.
  std::filesystem::remove(work / "Version.dat");
  window->startUp();
  EXPECT_EQ(dialogs.count("No Version.dat for read！"), 1u);
  EXPECT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(window->edition().value(), 0);
  EXPECT_EQ(window->edition().label(), "BMS");
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "points 0"), 1);
  ASSERT_TRUE(std::filesystem::exists(work / "Version.dat"));
  EXPECT_EQ(std::filesystem::file_size(work / "Version.dat"), 0u);
  EXPECT_FALSE(std::filesystem::exists(app / "Version.dat")); // the working folder's, not the application's
}

// A tick id of 0 means no tick was created: startUp shows one message and close shows another
// instead of stopping a tick. Any other id is stopped exactly once on close. Either way close
// resets pollTickId to 0.
TEST_F(WindowTest, PollTickIdDecidesTheStartAndCloseMessages) {
  struct Case {
    int id;
    std::vector<std::string> messages;
    std::vector<int> stopped;
  };
  const Case cases[] = {
      {5, {}, {5}},
      {0, {"创建精确定时任务失败", "delete timer fail"}, {}},
  };
  for (const Case& c : cases) {
    dialogs.messages.clear();
    stoppedTicks.clear();
    tickId = c.id;
    make();
    window->startUp();
    EXPECT_EQ(window->pollTickId, c.id);
    window->close();
    EXPECT_EQ(dialogs.messages, c.messages) << c.id;
    EXPECT_EQ(stoppedTicks, c.stopped) << c.id;
    EXPECT_EQ(window->pollTickId, 0);
  }
}

// ---- single and parallel mode ---------------------------------------------------------------

class ModeTest : public WindowTest, public ::testing::WithParamInterface<bool> {};

// Runs once per dialog answer. Going to parallel asks nothing and keeps the session. Going back
// asks whether to disconnect; only a yes closes the session, resets the login button, applies the
// single view and clears the serial-number text. A no leaves the window as it was and returns
// false.
TEST_P(ModeTest, ParallelAndBackFollowTheAnswer) {
  const bool yes = GetParam();
  started();
  window->linkState().sessionOpen = true;
  window->session().setLoginButton(link::Session::logoutFace());

  // The expected view is a copy with the same ViewState switch applied, so this checks that the
  // window applied that switch and changed nothing else in the view.
  ViewState expected = window->view();
  expected.applyParallel();
  ASSERT_TRUE(window->toggleSingleParallel());
  EXPECT_TRUE(window->parallelMode());
  EXPECT_EQ(window->view(), expected);
  // Entering parallel mode puts the login button back to its login face even though the session
  // stays open.
  EXPECT_EQ(window->session().loginButton(), link::Session::loginFace());
  EXPECT_TRUE(window->linkState().sessionOpen); // parallel mode keeps the session
  EXPECT_EQ(dialogs.shown(), 0u);

  // A serial-number query opened a session while in parallel mode.
  window->session().setLoginButton(link::Session::logoutFace());
  window->view().setSeqNumText("SN-3");
  const ViewState before = window->view();
  expected = before;
  expected.applySingle();

  // The queued answer is used by the one question the switch back to single mode asks.
  dialogs.answers.push_back(yes);
  EXPECT_EQ(window->toggleSingleParallel(), yes);
  EXPECT_EQ(dialogs.questions, (std::vector<std::string>{"Does it disconnect other modules?"}));
  if (yes) {
    EXPECT_FALSE(window->parallelMode());
    EXPECT_FALSE(window->linkState().sessionOpen);
    EXPECT_EQ(window->session().loginButton(), link::Session::loginFace());
    EXPECT_EQ(window->view(), expected);
    EXPECT_EQ(window->view().seqNumText(), "");
  } else {
    EXPECT_TRUE(window->parallelMode());
    EXPECT_TRUE(window->linkState().sessionOpen);
    EXPECT_EQ(window->session().loginButton(), link::Session::logoutFace());
    EXPECT_EQ(window->view(), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Answer, ModeTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Yes" : "No"; });

// ---- engineering view -----------------------------------------------------------------------

TEST_F(WindowTest, PasswordTwiceReturnsToTheNormalViewWithoutAutoQuery) {
  started();
  // Two copies of the default password are queued: the first toggle turns engineering mode on and
  // the second turns it off, each asking exactly once.
  dialogs.inputs = {"qzkw", "qzkw"};

  ASSERT_TRUE(window->toggleEngineering());
  ASSERT_EQ(dialogs.inputRequests.size(), 1u);
  EXPECT_EQ(dialogs.inputRequests[0].caption, "Convertion:");
  EXPECT_EQ(dialogs.inputRequests[0].prompt, "Input Password:");
  EXPECT_EQ(dialogs.inputRequests[0].initial, "");
  EXPECT_TRUE(window->engineeringMode());
  for (Page p : {Page::Adjust, Page::Info, Page::Tadc}) EXPECT_TRUE(window->view().pageVisible(p)) << pageName(p);

  ASSERT_TRUE(window->toggleEngineering());
  EXPECT_FALSE(window->engineeringMode());
  EXPECT_TRUE(window->view().pageVisible(Page::Monitor));
  EXPECT_TRUE(window->view().pageVisible(Page::HisAlarm));
  // Leaving engineering mode keeps the Monitor and HisAlarm pages shown but does not bring back
  // AutoQuery, and it shows no message or status.
  EXPECT_FALSE(window->view().pageVisible(Page::AutoQuery));
  EXPECT_EQ(dialogs.messages.size(), 0u);
  EXPECT_FALSE(window->status().visible());
}

TEST_F(WindowTest, WrongPasswordOrCancelChangesNothingAndShowsNothing) {
  // Empty, differently cased, padded, too short and too long variants of the default password,
  // plus a cancelled dialog (nullopt), must all be refused, both when turning the mode on and when
  // turning it off.
  const std::optional<std::string> wrong[] = {"", "QZKW", "qzkw ", " qzkw", "qzk", "qzkwq", std::nullopt};
  for (bool fromEngineering : {false, true}) {
    for (const auto& typed : wrong) {
      make();
      started();
      if (fromEngineering) {
        dialogs.inputs.push_back("qzkw");
        ASSERT_TRUE(window->toggleEngineering());
      }
      const ViewState before = window->view();
      dialogs.messages.clear();
      dialogs.inputs.push_back(typed);
      EXPECT_FALSE(window->toggleEngineering()) << typed.value_or("(cancel)");
      EXPECT_EQ(window->engineeringMode(), fromEngineering);
      EXPECT_EQ(window->view(), before);
      EXPECT_TRUE(dialogs.messages.empty());
      EXPECT_FALSE(window->status().visible());
    }
  }
}

// A Password key in [Engineering] replaces the default, while an empty value or a missing key
// keeps it. Each case types the refused text first, which must not switch, then the accepted one.
TEST_F(WindowTest, PasswordComesFromTheSettingsFile) {
  struct Case {
    std::string ini;
    std::string accepted;
    std::string refused;
  };
  const Case cases[] = {
      {"[Engineering]\r\nPassword=s3cret\r\n", "s3cret", "qzkw"},
      {"[Engineering]\r\nPassword=\r\n", "qzkw", ""},
      {"[CommSeting]\r\ncommset=COM2\r\n", "qzkw", "s3cret"},
  };
  for (const Case& c : cases) {
    writeAll(app / "ParaSeting.ini", c.ini);
    make();
    started();
    dialogs.inputs = {c.refused, c.accepted};
    EXPECT_FALSE(window->toggleEngineering()) << c.ini;
    EXPECT_TRUE(window->toggleEngineering()) << c.ini;
    EXPECT_TRUE(window->engineeringMode());
  }
}

// Each of the four running states blocks both engineering and edition switches before any dialog.
// A failure status is shown, the view and edition stay as they were, Version.dat keeps its zero
// byte and no points are reloaded.
TEST_F(WindowTest, SwitchesAreRefusedWhileAnyPollingBoxIsTickedOrTheAdcRunIsOn) {
  const std::pair<const char*, std::function<void(MainWindowState&)>> runs[] = {
      {"PC_All_Query", [](MainWindowState& w) { w.polling.allQuery = true; }},
      {"TSBS_CycQuery", [](MainWindowState& w) { w.polling.cycQuery = true; }},
      {"CB_AutoQuery", [](MainWindowState& w) { w.polling.autoQuery = true; }},
      {"CB_AutoReadADC", [](MainWindowState& w) { w.calibration().adcAutomaticQuery = true; }},
  };
  for (const auto& [name, start] : runs) {
    SCOPED_TRACE(name);
    make();
    started();
    start(*window);
    const ViewState before = window->view();

    EXPECT_FALSE(window->toggleEngineering());
    EXPECT_TRUE(dialogs.inputRequests.empty()); // no password asked
    EXPECT_EQ(window->status().text(), "    Please turn off automatic query frist!");
    EXPECT_EQ(window->status().colour(), link::colour::kFailure);
    EXPECT_FALSE(window->engineeringMode());
    EXPECT_EQ(window->view(), before);

    // The status is changed first so the next check proves selectEdition wrote the refusal itself
    // rather than leaving the earlier text.
    window->status().success("other");
    EXPECT_FALSE(window->selectEdition(1));
    EXPECT_EQ(window->status().text(), "    Please turn off automatic query frist!");
    EXPECT_EQ(window->edition().label(), "BMS");
    EXPECT_EQ(readAll(work / "Version.dat"), std::string("\x00", 1));
    EXPECT_TRUE(steps.empty()); // no calibration points reloaded
  }
}

// selectEdition writes the edition as one byte to the working folder's Version.dat and reloads the
// points for that edition.
TEST_F(WindowTest, EditionMenuWritesVersionFileAndReloadsPoints) {
  started();
  ASSERT_TRUE(window->selectEdition(1));
  EXPECT_EQ(readAll(work / "Version.dat"), std::string("\x01", 1));
  EXPECT_EQ(window->edition().label(), "3U");
  EXPECT_EQ(steps, (std::vector<std::string>{"points 1"}));
}

// Engineering mode disables the single/parallel button, and both ways into parallel fail. In
// parallel mode the edition menu is hidden and engineering is refused without asking for a
// password.
TEST_F(WindowTest, EngineeringAndParallelNeverCombine) {
  started();
  dialogs.inputs = {"qzkw"};
  ASSERT_TRUE(window->toggleEngineering());
  EXPECT_FALSE(window->view().control(Control::TbSingleConvert).enabled);
  EXPECT_FALSE(window->toggleSingleParallel());
  EXPECT_FALSE(window->toParallel());
  EXPECT_FALSE(window->parallelMode());

  make();
  started();
  ASSERT_TRUE(window->toggleSingleParallel());
  EXPECT_FALSE(window->view().control(Control::MConvertEdition).visible);
  const std::size_t asked = dialogs.inputRequests.size();
  EXPECT_FALSE(window->toggleEngineering());
  EXPECT_EQ(dialogs.inputRequests.size(), asked);
  EXPECT_FALSE(window->engineeringMode());
}

// ---- close ----------------------------------------------------------------------------------

TEST_F(WindowTest, CloseAppendsTheTwoCounterLinesEvenWhenNothingWasPolled) {
  // Close always appends two lines to the external info file, the sent count and then the timeout
  // count, each after a bracketed time, even when both are zero; earlier text stays in front. The
  // status ends showing the timeout count in green.
  struct Case {
    int sent, timeouts;
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {0, 0, "", "【09:05:07】  0\r\n【09:05:07】  0\r\n"},
      {1234, 56, "earlier\r\n", "earlier\r\n【09:05:07】  1234\r\n【09:05:07】  56\r\n"},
  };
  for (const Case& c : cases) {
    make();
    started();
    const auto file = infoFile("外部信息.txt");
    std::filesystem::remove(file);
    if (!c.before.empty()) writeAll(file, c.before);
    window->counters = {c.sent, c.timeouts};
    window->close();
    EXPECT_EQ(readAll(file), c.after);
    EXPECT_EQ(window->status().text(), "    【09:05:07】  " + std::to_string(c.timeouts));
    EXPECT_EQ(window->status().colour(), link::colour::kGreen);
  }
  // Panes with nothing in them leave no file.
  EXPECT_FALSE(std::filesystem::exists(infoFile("信息.txt")));   // empty panes write nothing
  EXPECT_FALSE(std::filesystem::exists(infoFile("通信数据.txt")));
}

TEST_F(WindowTest, CloseStopsThePortAndSavesPanesAndSerialList) {
  writeAll(app / "ParaSeting.ini", "[CommSeting]\r\ncommset=COM9\r\nbaudrate=4800\r\n");
  started();
  // The port is marked open and the ADC log started so that close has both a port to stop and a
  // log to close.
  window->linkState().portOpen = true;
  window->infoLog().note("module said hello", link::colour::kBlack);
  window->commLog().add(link::bareQuery(5, 3), link::Direction::Sent);
  window->serialNumbers().set(1, "S-01");
  window->serialNumbers().set(2, "S-02");
  ASSERT_TRUE(window->calibration().adcLog.start(app / "ADC", clock.now()) == calibration::AdcLog::Opened::Created);
  ASSERT_TRUE(window->calibration().adcLog.isOpen());

  window->close();

  EXPECT_EQ(port.closes, 1);
  EXPECT_FALSE(window->linkState().portOpen);
  EXPECT_FALSE(window->calibration().adcLog.isOpen());
  EXPECT_EQ(readAll(infoFile("信息.txt")), "module said hello\r\n");
  // The comm pane is saved as a header line with time and direction, then the frame bytes in hex,
  // each followed by a space.
  EXPECT_EQ(readAll(infoFile("通信数据.txt")),
            "【2026-12-13 09:05:07】  PC ==> MCU\r\n05 00 04 01 03 55 AA 07 \r\n");

  const link::PrivateProfile ini(app / "ParaSeting.ini");
  // Two entries were set, so TotalNum is 2; every key up to Num64 is still written, with empty
  // values for unused ones.
  EXPECT_EQ(ini.value("SequenceNum", "TotalNum"), "2");
  EXPECT_EQ(ini.value("SequenceNum", "Num2"), "S-02");
  EXPECT_EQ(ini.value("SequenceNum", "Num64"), "");
  EXPECT_EQ(ini.value("CommSeting", "commset"), "COM9"); // other settings survive
}

TEST_F(WindowTest, SerialListSurvivesCloseAndNextStart) {
  started();
  // 33 entries fill two columns of 32 rows, so after the reload entry 33 must head the second
  // column, which proves close saved the full count.
  for (std::size_t n = 1; n <= 33; ++n) window->serialNumbers().set(n, "BAT" + std::to_string(1000 + n));
  window->close();

  make();
  started();
  EXPECT_EQ(window->serialNumbers().count(), 33u);
  EXPECT_EQ(window->serialNumbers().cell(1, 0), "BAT1033");
  EXPECT_EQ(window->serialNumbers().entry(1), "BAT1001");
}

// Both folders point at an ordinary file, so every folder creation and file write fails. Start,
// edition selection and close must not throw, state in memory still changes, and the file keeps
// its content.
TEST_F(WindowTest, UnwritableFoldersNeverCrashStartOrClose) {
  const auto blocked = root.path() / "blocked";
  writeAll(blocked, "a file where the folders should be");
  window = std::make_unique<MainWindowState>(AppFolders(blocked, blocked), clock, port, dialogs);
  window->hooks.startPollTick = [] { return 3; };

  ASSERT_NO_THROW(window->startUp());
  EXPECT_EQ(dialogs.count("No Version.dat for read！"), 1u);
  EXPECT_EQ(window->edition().label(), "BMS");
  ASSERT_NO_THROW(window->selectEdition(1));
  EXPECT_EQ(window->edition().label(), "3U");

  window->infoLog().note("text", link::colour::kBlack);
  window->commLog().add(link::bareQuery(1, 1), link::Direction::Sent);
  window->serialNumbers().set(1, "X");
  ASSERT_NO_THROW(window->close());
  // The close status showing 0 timeouts proves close ran past the failed writes to its last step.
  EXPECT_EQ(window->status().text(), "    【09:05:07】  0"); // the close ran to its end
  EXPECT_EQ(readAll(blocked), "a file where the folders should be");
}

} // namespace
} // namespace bms::app
