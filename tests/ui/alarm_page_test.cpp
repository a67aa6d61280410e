// The alarm history page and the version group on the simulated bus, as a user drives them: fetch
// all records and the most recent ones, save them, erase the module's history, read the version.

#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <fstream>

#include "ui/alarm_page.h"
#include "ui/window_fixture.h"

namespace bms::ui::test {
namespace {

// Fixture helpers that look widgets up by object name and read the text that the history grid and
// its header show.
class AlarmPageTest : public WindowTest {
protected:
  QPushButton* push(const char* name) const { return find<QPushButton>(name); }
  // Reads a cell's display text through the view's model, taking the row first and then the
  // column.
  QString cell(const char* grid, int row, int column) const {
    const QAbstractItemModel* model = find<QTableView>(grid)->model();
    return model->data(model->index(row, column)).toString();
  }
  int rows(const char* grid) const { return find<QTableView>(grid)->model()->rowCount(); }
  QString title(int column) const {
    return find<QTableView>("SG_HisAlarm")->model()->headerData(column, Qt::Horizontal).toString();
  }
  // The tests treat every one of these five buttons being enabled again as the sign that an
  // exchange with the module has finished.
  bool allButtonsEnabled() const {
    for (const char* b : {"GetHisAlarm", "GetanyHisAlarm", "ClearLookData", "SaveHisAlarm", "ClearHisAlarm"})
      if (!push(b)->isEnabled()) return false;
    return true;
  }
};

// Splits a file at each CRLF. Reading in binary mode keeps the CR bytes, and any text after the
// last CRLF is dropped, so "a\r\nb\r\nc" gives {"a", "b"}.
std::vector<std::string> lines(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> out;
  // Each pass takes the text up to the next CRLF, then moves past its two bytes.
  for (std::size_t at = 0, end; (end = all.find("\r\n", at)) != std::string::npos; at = end + 2)
    out.push_back(all.substr(at, end - at));
  return out;
}

TEST_F(AlarmPageTest, FetchSaveAndEraseTheSimulatedHistory) {
  startWindow();
  openSimAndLogIn();
  EXPECT_EQ(title(0), "  Num  ");
  EXPECT_EQ(rows("SG_HisAlarm"), 0);
  EXPECT_EQ(push("GetHisAlarm")->text(), "Get all Records");

  // All records: the module holds twelve, sent in three frames.
  dialogs.answers = {true};
  // The single queued yes answers the page's confirmation question.
  push("GetHisAlarm")->click();
  ASSERT_EQ(dialogs.questions.size(), 1u);
  // The buttons going disabled shows that the fetch has started; the progress bar is checked
  // mid-transfer, before all twelve records have arrived.
  ASSERT_TRUE(tickUntil([&] { return !push("GetHisAlarm")->isEnabled(); }));
  EXPECT_TRUE(find<QProgressBar>("PB_HisAlarm")->isVisible());
  EXPECT_LT(find<QProgressBar>("PB_HisAlarm")->value(), 12);
  // Waits until the buttons come back on, that is, until all three frames have been handled.
  ASSERT_TRUE(tickUntil([&] { return allButtonsEnabled(); }));
  EXPECT_EQ(rows("SG_HisAlarm"), 12);
  EXPECT_EQ(find<QProgressBar>("PB_HisAlarm")->value(), 12);
  // The Num column counts from 1, so row 11 shows 12.
  EXPECT_EQ(cell("SG_HisAlarm", 11, 0), "12");
  EXPECT_EQ(cell("SG_HisAlarm", 0, 7), "PowerON ");
  EXPECT_EQ(status()->text().trimmed(), "Get Alarm Records Success!");

  // The seven most recent through the dialog.
  push("GetanyHisAlarm")->click();
  auto* dialog = find<QDialog>("TGetHisSet");
  ASSERT_TRUE(dialog->isVisible());
  find<QLineEdit>("GetHisSetNum")->setText("7");
  dialogs.answers = {true};
  push("GetHis1")->click();
  EXPECT_FALSE(dialog->isVisible());
  ASSERT_TRUE(tickUntil([&] { return allButtonsEnabled() && rows("SG_HisAlarm") == 7; }));
  // The start time of the first of the seven rows is kept so it can be matched against the saved
  // file.
  const QString seventhFromEnd = cell("SG_HisAlarm", 0, 1);
  EXPECT_EQ(cell("SG_HisAlarm", 6, 0), "7");

  // Saved: a header and seven rows, 29 fields each ended by a comma.
  const auto file = appDir / "Alarm_Data" / "recent.csv";
  dialogs.files = {file};
  push("SaveHisAlarm")->click();
  const auto saved = lines(file);
  ASSERT_EQ(saved.size(), 8u);
  EXPECT_EQ(saved[0].substr(0, 30), "  Num,  Start Time,  End Time,");
  // The header counts too: every line, title or record, carries 29 commas.
  for (const std::string& line : saved) EXPECT_EQ(std::count(line.begin(), line.end(), ','), 29) << line;
  // The prefix length covers "1," plus the cell text, so a 19-character time is compared over 21
  // characters.
  EXPECT_EQ(saved[1].substr(0, 2 + static_cast<std::size_t>(seventhFromEnd.size())), "1," + utf8(seventhFromEnd));

  // Erase: the grid is cut, the module confirms, and its history is empty afterwards.
  dialogs.answers = {true};
  push("ClearHisAlarm")->click();
  // The grid is emptied at once, before the module's reply arrives.
  EXPECT_EQ(rows("SG_HisAlarm"), 0);
  ASSERT_TRUE(tickUntil([&] { return status()->text().trimmed() == "Clear MCU Records Success!"; }));
  dialogs.answers = {true};
  push("GetHisAlarm")->click();
  ASSERT_TRUE(tickUntil([&] { return status()->text().trimmed() == "Get Alarm Records Success!"; }));
  EXPECT_EQ(rows("SG_HisAlarm"), 0);
  EXPECT_TRUE(allButtonsEnabled());
}

TEST_F(AlarmPageTest, TitlesStayInViewAboveRecordsScrolledToTheEnd) {
  startWindow();
  window->pageControl()->setCurrentWidget(find<QWidget>("TS_HisAlarm"));
  link::TextGrid& grid = window->findChild<AlarmPage*>()->history().grid();
  // Resizes to 81 rows and numbers column 0 of rows 1 to 80, enough that the view has to scroll.
  grid.resize(grid.columns(), 81);
  for (int k = 1; k <= 80; ++k) grid.setCell(0, k, std::to_string(k));

  auto* view = find<QTableView>("SG_HisAlarm");
  view->scrollToBottom();
  QApplication::processEvents();
  EXPECT_TRUE(view->horizontalHeader()->isVisible());
  EXPECT_EQ(title(0), "  Num  ");
  EXPECT_EQ(title(2), "  End TIme  ");
  EXPECT_EQ(title(28), "  Vol.16  ");
  // The last record is on screen, the first scrolled away.
  EXPECT_EQ(view->indexAt(QPoint(2, view->viewport()->height() - 2)).data().toString(), "80");
  EXPECT_NE(view->indexAt(QPoint(2, 2)).data().toString(), "1");
}

TEST_F(AlarmPageTest, VersionGroupShowsTheModulesVersion) {
  startWindow();
  openSimAndLogIn();
  EXPECT_EQ(cell("SG_SoftVersion", 0, 0), "MAIN VERSION");
  // Row 1 stays empty until the module has answered.
  EXPECT_EQ(cell("SG_SoftVersion", 1, 0), "");
  push("B_GetVer")->click();
  // Column 3 holds the date, so once it is filled the row is complete.
  ASSERT_TRUE(tickUntil([&] { return !cell("SG_SoftVersion", 1, 3).isEmpty(); }));
  EXPECT_EQ(cell("SG_SoftVersion", 1, 0), "2");
  EXPECT_EQ(cell("SG_SoftVersion", 1, 1), "1");
  EXPECT_EQ(cell("SG_SoftVersion", 1, 2), "7");
  EXPECT_EQ(cell("SG_SoftVersion", 1, 3), "2023.07.01");
  EXPECT_EQ(cell("SG_SoftVersion", 3, 0), "SIM-HW 1.2");
  EXPECT_EQ(cell("SG_SoftVersion", 3, 1), "SIM 16S LFP parallel module");
}

} // namespace
} // namespace bms::ui::test
