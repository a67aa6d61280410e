// The page TS_AutoQuery in the window on the simulated bus: each record of the automatic query adds
// a column to SG_AutoQuery with the values the telemetry page shows, the grid grows by 15 columns at
// the 16th record, and the view keeps the newest column in sight unless the user scrolls away.

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <vector>

#include "ui/auto_query_page.h"
#include "ui/telemetry_page.h"
#include "ui/telemetry_pages.h"
#include "ui/text_grid_view.h"
#include "ui/window_fixture.h"

namespace bms::ui::test {
namespace {

class AutoQueryPageTest : public WindowTest {
protected:
  TelemetryPage& telemetryPage() { return *window->telemetryPages()->telemetryPage(); }
  QString telemetryCell(int column, int row) {
    return telemetryPage().grid()->model()->index(row, column).data().toString();
  }
  QTableView* grid() { return find<QTableView>("SG_AutoQuery"); }
  QString cell(int column, int row) { return grid()->model()->index(row, column).data().toString(); }
  QScrollBar* bar() { return grid()->horizontalScrollBar(); }
  std::uint32_t records() { return state().recordLogging().autoQuery.recordCounter(); }

  // What SG_AutoQuery must show for the record on the telemetry page: the pack and battery voltage,
  // 16 cells and the current (page column 1), 8 temperatures (column 4) and the capacity retention.
  std::vector<QString> expectedColumn(int n) {
    std::vector<QString> column{QString::number(n)};
    for (int row = 0; row <= 18; ++row) column.push_back(telemetryCell(1, row));
    for (int row = 0; row <= 7; ++row) column.push_back(telemetryCell(4, row));
    column.push_back(telemetryCell(4, 15));
    return column;
  }
  std::vector<QString> shownColumn(int column) {
    std::vector<QString> shown;
    for (int row = 0; row < grid()->model()->rowCount(); ++row) shown.push_back(cell(column, row));
    return shown;
  }

  // One tick of Timer1 and the answer on the bus: one more record.
  void nextRecord() {
    const std::uint32_t before = records();
    window->telemetryPages()->automaticQuery().tick("100");
    ASSERT_TRUE(tickUntil([&] { return records() == before + 1; })) << "record " << before + 1;
    QApplication::processEvents(); // the view lays out its new columns
  }

  // Whether column `column` of the view lies wholly inside its viewport.
  bool inSight(int column) {
    const QRect cellRect = grid()->visualRect(grid()->model()->index(0, column));
    return cellRect.left() >= 0 && cellRect.right() < grid()->viewport()->width();
  }
};

TEST_F(AutoQueryPageTest, AutomaticQueryAddsColumnsAndFollowsTheRightEnd) {
  startWindow();
  window->resize(800, 600); // narrower than 15 columns: the history scrolls from the first record on
  EXPECT_TRUE(window->databaseTimer().isActive());
  EXPECT_EQ(window->databaseTimer().interval(), 1000);
  openSimAndLogIn();
  window->pageControl()->setCurrentWidget(find<QWidget>("TS_AutoQuery"));
  QApplication::processEvents();

  auto* titles = find<TextGridView>("SG_AutoQueryTitle");
  EXPECT_EQ(titles->model()->index(0, 0).data().toString(), "SEQUENCE NUMBER");
  EXPECT_EQ(titles->model()->index(28, 0).data().toString(), "SOC");
  EXPECT_GE(titles->columnWidth(0), 126); // wider only when a title would not fit the font
  EXPECT_EQ(titles->geometry().top(), grid()->geometry().top());
  EXPECT_EQ(titles->geometry().right() + 1, grid()->geometry().left());
  ASSERT_EQ(grid()->model()->rowCount(), 29);
  ASSERT_EQ(grid()->model()->columnCount(), 15);
  EXPECT_TRUE(grid()->horizontalScrollBar()->isVisible());
  EXPECT_TRUE(cell(0, 0).isEmpty());

  // A long period: Timer1 stays out of the way while the test ticks it.
  telemetryPage().autoQueryInterval()->setText("100");
  telemetryPage().autoQuery()->click();
  ASSERT_TRUE(telemetryPage().autoQuery()->isChecked());

  std::vector<std::vector<QString>> expected;
  for (int n = 1; n <= 3; ++n) {
    nextRecord();
    expected.push_back(expectedColumn(n));
    EXPECT_EQ(shownColumn(n - 1), expected.back()) << "record " << n;
  }
  EXPECT_TRUE(cell(3, 0).isEmpty());
  EXPECT_GT(bar()->maximum(), 0);
  EXPECT_EQ(bar()->value(), bar()->maximum());
  EXPECT_TRUE(inSight(14)); // the grid's last column
  EXPECT_FALSE(inSight(0));
  EXPECT_TRUE(state().recordLogging().autoQuery.scrolledToRightEnd());

  // The user scrolls back to the start: the core hears it, and the next record brings the view back.
  bar()->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(bar()->value(), 0);
  EXPECT_FALSE(state().recordLogging().autoQuery.scrolledToRightEnd());
  EXPECT_TRUE(inSight(0));
  EXPECT_FALSE(inSight(14));
  nextRecord();
  expected.push_back(expectedColumn(4));
  EXPECT_EQ(bar()->value(), bar()->maximum());
  EXPECT_TRUE(inSight(14));
  EXPECT_TRUE(state().recordLogging().autoQuery.scrolledToRightEnd());

  // The 16th record widens the grid to 30 columns of the same size, still at its right end.
  for (int n = 5; n <= 16; ++n) {
    nextRecord();
    expected.push_back(expectedColumn(n));
  }
  ASSERT_EQ(grid()->model()->columnCount(), 30);
  EXPECT_EQ(grid()->columnWidth(29), 65);
  EXPECT_EQ(grid()->rowHeight(28), 19);
  EXPECT_EQ(bar()->value(), bar()->maximum());
  EXPECT_TRUE(inSight(29));
  EXPECT_NEAR(grid()->visualRect(grid()->model()->index(0, 29)).right() + 1, grid()->viewport()->width(), 1);
  for (int n = 1; n <= 16; ++n) EXPECT_EQ(shownColumn(n - 1), expected[static_cast<std::size_t>(n - 1)]) << n;
  EXPECT_TRUE(cell(16, 0).isEmpty());

  // Stopped and started again: the numbering goes on.
  telemetryPage().autoQuery()->click();
  telemetryPage().autoQuery()->click();
  nextRecord();
  EXPECT_EQ(cell(16, 0), "17");
}

} // namespace
} // namespace bms::ui::test
