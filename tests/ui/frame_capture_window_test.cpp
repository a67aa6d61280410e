// "Record frames" while polling the simulated bus, then the capture opened as the port "replay:FILE"
// in a fresh window: the same user steps bring the same records and run-state colours.

#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <fstream>
#include <map>

#include "link/capture_reader.h"
#include "telemetry/telemetry_record.h"
#include "ui/battery_gauge_widget.h"
#include "ui/comm_form.h"
#include "ui/telemetry_window_fixture.h"

namespace bms::ui::test {
namespace {

// The rows of every table of a database file but Meta, which names the database.
int databaseRows(const std::filesystem::path& file) {
  int rows = 0;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("frame_capture_test"));
    db.setDatabaseName(QString::fromStdString(file.string()));
    if (!db.open()) return -1;
    for (const QString& table : db.tables()) {
      if (table == QStringLiteral("Meta")) continue;
      QSqlQuery count(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table), db);
      if (count.next()) rows += count.value(0).toInt();
    }
  }
  QSqlDatabase::removeDatabase(QStringLiteral("frame_capture_test"));
  return rows;
}

// Every file of the record logs with its contents.
std::map<std::string, std::string> csvFiles(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".csv") files[entry.path().filename().string()] = app::test::readAll(entry.path());
  return files;
}

struct Seen {
  std::vector<GaugeLook> looks;
  std::vector<std::vector<std::int32_t>> values;
  int sent = 0;
  QString round; // the status bar's round panel while polling
};

class FrameCaptureWindowTest : public TelemetryWindowTest {
protected:
  // Opens the port, addresses the bus, polls modules 1..3 until seven requests are out and the last
  // one settled, and stops.
  Seen pollThreeModules() {
    Seen seen;
    openPort();
    toParallel();
    addressAndSelect({1, 2, 3});
    dialogs.answers = {true};
    allQuery()->click();
    EXPECT_TRUE(allQuery()->isChecked());
    EXPECT_TRUE(tickUntil([&] { return poll().sent == 7; }, 1200)) << poll().sent;
    EXPECT_TRUE(tickUntil([&] { return state().linkState().parallelPoll == 0; }));
    seen.round = find<QLabel>("StatusPanel1")->text();
    if (allQuery()->isChecked()) allQuery()->click(); // a replay stops by itself at its end
    for (int slot = 0; slot < 3; ++slot) {
      seen.looks.push_back(picture(slot)->gauge()->look());
      const auto& values = state().telemetry().table.record(slot).values;
      seen.values.emplace_back(values.begin(), values.end());
    }
    seen.sent = poll().sent;
    return seen;
  }
};

TEST_F(FrameCaptureWindowTest, ARecordedPollReplaysToTheSameRunStateColours) {
  const std::filesystem::path file = dir.path() / "site.capture";
  startWindow();
  window->portBackend().simulatorBus().module(3)->faults().silent = true;
  dialogs.files.push_back(file);
  action("M_RecordFrames")->trigger();
  ASSERT_TRUE(action("M_RecordFrames")->isChecked());
  EXPECT_TRUE(text("RE_Info").contains(QString::fromStdString("Recording frames to " + file.string())));
  // Recording is in view: the item offers to stop it, a panel names the file and its size.
  EXPECT_EQ(action("M_RecordFrames")->text(), QStringLiteral("Stop recording(&R)"));
  EXPECT_TRUE(find<QLabel>("RecordPanel")->isVisible());
  EXPECT_EQ(find<QLabel>("RecordPanel")->text(), QStringLiteral("REC site.capture, 1 kB"));
  const Seen onSite = pollThreeModules();
  // Three modules a second each, module 3 silent; the title says the round as well.
  EXPECT_EQ(onSite.round, QStringLiteral("Round 3.0 s, 2 of 3 answered"));
  EXPECT_NE(find<QLabel>("RecordPanel")->text(), QStringLiteral("REC site.capture, 1 kB")) << "it grows";
  action("M_RecordFrames")->trigger();
  EXPECT_FALSE(action("M_RecordFrames")->isChecked());
  EXPECT_EQ(action("M_RecordFrames")->text(), QStringLiteral("Record frames(&R)"));
  EXPECT_FALSE(find<QLabel>("RecordPanel")->isVisible());
  EXPECT_TRUE(status()->text().contains(QStringLiteral("Frame capture stopped: site.capture ("))) << status()->text().toStdString();
  EXPECT_FALSE(window->portBackend().capturing());
  ASSERT_EQ(onSite.looks[2].back, telemetry::state_colour::kCommLost) << "module 3 is silent";
  ASSERT_NE(onSite.looks[1].back, telemetry::state_colour::kCommLost);

  const auto read = link::readCapture(file);
  ASSERT_TRUE(std::holds_alternative<link::Capture>(read)) << std::get<std::string>(read);
  EXPECT_EQ(std::get<link::Capture>(read).header.port, "SIM");
  EXPECT_EQ(std::get<link::Capture>(read).header.baud, 115200);

  // A new window on the capture, chosen in the port dialog with "Replay...".
  window.reset();
  const std::filesystem::path dataAccess = appDir / "DataAccess";
  const auto liveFiles = csvFiles(dataAccess);
  const int liveRows = databaseRows(dataAccess / "Data.db");
  ASSERT_TRUE(liveFiles.contains("MoreModule.csv"));
  ASSERT_GT(liveRows, 0);
  startWindow();
  dialogs.files.push_back(file);
  auto* form = window->findChild<CommForm*>();
  ASSERT_NE(form, nullptr);
  form->replayButton()->click();
  EXPECT_EQ(form->portBox()->currentText().toStdString(), "replay:" + file.string());
  form->confirmButton()->click();
  ASSERT_TRUE(state().linkState().portOpen) << (dialogs.messages.empty() ? "" : dialogs.messages.back());
  button("TB_COMSwitch")->click(); // closed again: the steps below open it as on site
  ASSERT_FALSE(state().linkState().portOpen);

  EXPECT_FALSE(find<QLabel>("ReplayBanner")->isVisible());
  const QString banner = QStringLiteral("Replay of site.capture, recorded ");
  button("TB_COMSwitch")->click();
  EXPECT_TRUE(window->windowTitle().startsWith(banner)) << window->windowTitle().toStdString();
  EXPECT_TRUE(find<QLabel>("ReplayBanner")->isVisible());
  EXPECT_TRUE(find<QLabel>("ReplayBanner")->text().endsWith(QStringLiteral(": not logged")));
  button("TB_COMSwitch")->click();
  const Seen replayed = pollThreeModules();
  EXPECT_EQ(replayed.looks, onSite.looks);
  EXPECT_EQ(replayed.values, onSite.values);
  EXPECT_EQ(replayed.sent, onSite.sent);
  EXPECT_GE(window->portBackend().replay().writes(), static_cast<std::size_t>(onSite.sent));

  // At its end the replay stops polling and says so, and no module is taken for lost.
  ASSERT_TRUE(tickUntil([&] { return window->portBackend().replay().delivered(); }, 1000));
  tickUntil([] { return false; }, 300);
  EXPECT_FALSE(allQuery()->isChecked());
  EXPECT_TRUE(status()->text().contains(QStringLiteral("End of replay of site.capture"))) << status()->text().toStdString();
  EXPECT_NE(picture(0)->gauge()->look().back, telemetry::state_colour::kCommLost);
  EXPECT_TRUE(text("RE_Info").contains(banner));

  window.reset(); // the record logs write what they hold
  EXPECT_EQ(csvFiles(dataAccess), liveFiles) << "a replay writes no CSV row";
  EXPECT_EQ(databaseRows(dataAccess / "Data.db"), liveRows) << "nor a database row";
}

TEST_F(FrameCaptureWindowTest, ACaptureThatCannotBeWrittenStopsWithAMessageAndPollingGoesOn) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  startWindow();
  const std::filesystem::path file = dir.path() / "site.capture";
  std::filesystem::create_symlink("/dev/full", file.string() + ".1");
  link::PrivateProfile settings(appDir / "ParaSeting.ini");
  settings.write("Capture", "RotateKB", "1");
  settings.save();
  dialogs.files.push_back(file);
  action("M_RecordFrames")->trigger();
  ASSERT_TRUE(action("M_RecordFrames")->isChecked());

  const Seen seen = pollThreeModules();
  EXPECT_EQ(seen.sent, 7);
  EXPECT_FALSE(action("M_RecordFrames")->isChecked());
  const std::string expected = "Frame capture stopped: cannot write " + file.string() + ".1 (";
  const auto startingWith = [&](const std::string& prefix) {
    return std::count_if(messages().begin(), messages().end(), [&](const std::string& m) { return m.rfind(prefix, 0) == 0; });
  };
  EXPECT_EQ(startingWith(expected), 1);
  EXPECT_NE(seen.looks[0].back, link::colour::kWhite) << "module 1 was polled";

  // A file that cannot be created: nothing starts, the item stays unticked.
  dialogs.files.push_back(dir.path() / "no" / "such" / "folder");
  action("M_RecordFrames")->trigger();
  EXPECT_FALSE(action("M_RecordFrames")->isChecked());
  EXPECT_EQ(startingWith("Frame capture not started: "), 1);
  EXPECT_EQ(startingWith("Frame capture stopped"), 1);
}

} // namespace
} // namespace bms::ui::test
