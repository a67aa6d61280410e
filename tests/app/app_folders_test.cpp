/*
 * Checks how AppFolders names and creates the application's folders, how chooseFolders picks the
 * application and working folders from what may be written, how folderWritable probes a folder,
 * and the status bar panel widths. The folder tests run in a TempFolder, so each starts from an
 * empty tree that is removed afterwards. The path test uses fixed paths and touches no disk.
 */
#include <gtest/gtest.h>

#include "app/app_folders.h"
#include "app/app_texts.h"
#include "app_test_support.h"

namespace bms::app {
namespace {

// An Info folder that already holds a file shows that create() adds only what is missing; an empty
// result from create() means no folder was left missing.
TEST(AppFolders, CreatesTheMissingSubfoldersAndLeavesExistingOnesAlone) {
  test::TempFolder root;
  const auto app = root.path() / "app";
  std::filesystem::create_directories(app / "Info");
  test::writeAll(app / "Info" / "kept.txt", "old");

  const AppFolders folders(app, root.path() / "work");
  EXPECT_TRUE(folders.create().empty());
  for (const char* name :
       {"Data", "SerialData", "Info", "BMS", "ADC", "KB", "Alarm_Data", "AutoTSBS_Data", "DataAccess"})
    EXPECT_TRUE(std::filesystem::is_directory(app / name)) << name;
  EXPECT_EQ(test::readAll(app / "Info" / "kept.txt"), "old");
  EXPECT_TRUE(folders.create().empty()); // a second start finds them all
}

TEST(AppFolders, SettingsBesideTheApplicationVersionFileInTheWorkingFolder) {
  // Nothing is created here: the getters join names onto the two roots, with settings,
  // calibration, Info and DataAccess under the application folder and Version.dat and
  // ParaRecord.dat under the working one.
  const AppFolders folders("/opt/bms", "/home/op");
  EXPECT_EQ(folders.settingsFile(), std::filesystem::path("/opt/bms/ParaSeting.ini"));
  EXPECT_EQ(folders.calibrationFile(), std::filesystem::path("/opt/bms/BMSAdjust.ini"));
  EXPECT_EQ(folders.info(), std::filesystem::path("/opt/bms/Info"));
  EXPECT_EQ(folders.dataAccess(), std::filesystem::path("/opt/bms/DataAccess"));
  EXPECT_EQ(folders.versionFile(), std::filesystem::path("/home/op/Version.dat"));
  EXPECT_EQ(folders.pollRecordFile(), std::filesystem::path("/home/op/ParaRecord.dat"));
}

TEST(AppFolders, AFolderThatCannotBeCreatedIsReportedNotThrown) {
  test::TempFolder root;
  const auto blocked = root.path() / "app";
  // A regular file at the application path makes every subfolder fail, so create() returns one
  // entry per name in folder::kAll instead of throwing.
  test::writeAll(blocked, "a file where the folder should be");
  const AppFolders folders(blocked, root.path());
  std::vector<std::string> missing;
  ASSERT_NO_THROW(missing = folders.create());
  EXPECT_EQ(missing.size(), folder::kAll.size());
}

// Installed under /usr and started from a desktop menu (current folder /), the files go to the
// user's data folder; a build folder run stays as it was; --data-dir wins.
TEST(AppFolders, ChosenByWhatTheUserMayWrite) {
  struct Case {
    const char* what;
    std::optional<std::filesystem::path> dataDir;
    bool executableWritable, currentWritable;
    std::filesystem::path application, working;
  };
  const std::filesystem::path exe = "/usr/bin", current = "/home/op/work", user = "/home/op/.local/share/bmsmon";
  const Case cases[] = {
      {"build folder", std::nullopt, true, true, exe, current},
      {"installed, started in a folder of the user's", std::nullopt, false, true, user, current},
      {"installed, started from a desktop menu", std::nullopt, false, false, user, user},
      {"--data-dir", "/srv/station", false, true, "/srv/station", current},
      {"--data-dir, current folder not writable", "/srv/station", true, false, "/srv/station", "/srv/station"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto writable = [&](const std::filesystem::path& folder) {
      // Only exe and current change from case to case; any other folder, such as the user's data
      // folder or the --data-dir path, reads as writable.
      return folder == exe ? c.executableWritable : folder == current ? c.currentWritable : true;
    };
    const FolderChoice choice = chooseFolders(c.dataDir, exe, current, user, writable);
    EXPECT_EQ(choice.folders.application(), c.application);
    EXPECT_EQ(choice.folders.working(), c.working);
    // rfind(..., 0) == 0 is a prefix test: the note must begin with the application folder, and it
    // must name the working folder somewhere.
    EXPECT_EQ(choice.note.rfind("Files in " + c.application.string() + " (", 0), 0u) << choice.note;
    EXPECT_NE(choice.note.find("Version.dat and ParaRecord.dat in " + c.working.string()), std::string::npos) << choice.note;
  }
}

TEST(AppFolders, WritableMeansANewFileCanBeMadeThere) {
  test::TempFolder root;
  // The probe file that folderWritable makes is removed again, so the folder must still be empty
  // afterwards.
  EXPECT_TRUE(folderWritable(root.path()));
  EXPECT_TRUE(std::filesystem::is_empty(root.path())) << "the probe is not left behind";
  // A missing path and a path that is a regular file both report false.
  EXPECT_FALSE(folderWritable(root.path() / "missing"));
  test::writeAll(root.path() / "file", "x");
  EXPECT_FALSE(folderWritable(root.path() / "file"));
}

TEST(AppTexts, StatusBarGivesTheThirdPanelTheRestOfTheWindow) {
  // At 1280 pixels the third panel gets 1280 − 450 − 200 = 580; the narrower windows of 700 and
  // 500 both leave it 0.
  EXPECT_EQ(statusPanels(1280).widths, (std::array<int, 3>{450, 200, 580}));
  EXPECT_EQ(statusPanels(700).widths[2], 0);
  EXPECT_EQ(statusPanels(500).widths[2], 0);
}

} // namespace
} // namespace bms::app
