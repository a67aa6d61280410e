// Start-up and close of the main window's state with one of its settings or data files damaged:
// nothing throws, the user is told about the file, and the window runs on the defaults.

#include <gtest/gtest.h>

#include <memory>

#include "app/main_window_state.h"
#include "app_test_support.h"
#include "calibration/calibration_grids.h"
#include "support/bad_files.h"

namespace bms::app {
namespace {

TEST(DamagedFiles, StartUpAndCloseRunOnTheDefaultsAndNameTheFile) {
  struct Target {
    const char* name;
    bool inWorkingFolder;
    bool binaryByNature; // garbage or length is no problem: a prefix of fixed layout is read
  };
  const Target targets[] = {
      {"ParaSeting.ini", false, false},
      {"BMSAdjust.ini", false, false},
      {"ParaRecord.dat", true, true},
      {"Version.dat", true, true},
  };
  for (const Target& target : targets) {
    for (const ::bms::test::BadFile& bad : ::bms::test::badFiles()) {
      const std::string what = std::string(target.name) + " " + bad.kind;
      test::TempFolder root;
      const auto app = root.path() / "app", work = root.path() / "work";
      std::filesystem::create_directories(app);
      std::filesystem::create_directories(work);
      test::writeAll(work / "Version.dat", std::string("\x00", 1));
      test::writeAll(work / "ParaRecord.dat", "");
      const auto path = (target.inWorkingFolder ? work : app) / target.name;
      std::filesystem::remove(path);
      if (!bad.make(path)) continue; // running as root: every file is readable

      test::FixedClock clock;
      test::RecordingPort port;
      test::ScriptedDialogs dialogs;
      auto window = std::make_unique<MainWindowState>(AppFolders(app, work), clock, port, dialogs);
      window->hooks.startPollTick = [] { return 1; };
      ASSERT_NO_THROW(window->startUp()) << what;

      std::vector<std::string> told = dialogs.messages;
      told.push_back(window->status().text());
      const bool named = std::any_of(told.begin(), told.end(), [&](const std::string& m) {
        return m.find(std::string(target.name) + " cannot be used") != std::string::npos;
      });
      const bool problem = bad.kind == std::string("folder") || bad.kind == std::string("unreadable");
      EXPECT_EQ(named, problem || !target.binaryByNature) << what;
      if (target.name == std::string("BMSAdjust.ini")) {
        // The status line is written over soon; the information log keeps what was wrong.
        const auto& lines = window->infoLog().pane().lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const auto& l) {
          return l.text.find("BMSAdjust.ini cannot be used") != std::string::npos;
        })) << what;
      }

      EXPECT_EQ(window->session().settings.portName, "COM1") << what;
      if (window->edition().value() == 0) { // the huge Version.dat starts with 0xC7: no edition, no points
        EXPECT_EQ(window->calibration().grids.sixPoint.cell(calibration::kChargeColumn, 1), "5") << what;
      }
      ASSERT_NO_THROW(window->close()) << what;
    }
  }
}

} // namespace
} // namespace bms::app
