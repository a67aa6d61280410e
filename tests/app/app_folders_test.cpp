#include <gtest/gtest.h>

#include "app/app_folders.h"
#include "app/app_texts.h"
#include "app_test_support.h"

namespace bms::app {
namespace {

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
  test::writeAll(blocked, "a file where the folder should be");
  const AppFolders folders(blocked, root.path());
  std::vector<std::string> missing;
  ASSERT_NO_THROW(missing = folders.create());
  EXPECT_EQ(missing.size(), folder::kAll.size());
}

TEST(AppTexts, StatusBarGivesTheThirdPanelTheRestOfTheWindow) {
  EXPECT_EQ(statusPanels(1280).widths, (std::array<int, 3>{450, 200, 580}));
  EXPECT_EQ(statusPanels(700).widths[2], 0);
  EXPECT_EQ(statusPanels(500).widths[2], 0);
}

} // namespace
} // namespace bms::app
