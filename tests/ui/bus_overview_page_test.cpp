// The bus overview page under the mouse: while a button is down on the table no record moves a row,
// so the click opens the module the row showed when it was pressed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "telemetry/bus_overview.h"
#include "telemetry/display/record_bytes.h"
#include "ui/bus_overview_page.h"

namespace bms::ui::test {
namespace {

class BusOverviewPageTest : public testing::Test {
protected:
  telemetry::ModuleTable table;
  telemetry::RunStateModel runState;
  link::LinkState link;
  telemetry::BusOverview overview;
  BusOverviewPage page{overview};

  void store(int slot, std::uint16_t soc) {
    bms::test::RecordBytes r;
    r.u16(bms::test::offset::kSoc, soc);
    table.presence[static_cast<std::size_t>(slot)] = 1;
    table.polledIndex = slot;
    link.parallelPoll = 1;
    ASSERT_TRUE(table.store(r.serialFrame("SN", static_cast<std::uint8_t>(slot + 1)), link, runState, {}));
  }
  void sync(std::int64_t ms) {
    page.sync([&] { overview.refresh(table, runState, ms); });
  }
  QPoint rowCentre(int row) const {
    const QTableView* view = page.table();
    return view->visualRect(view->model()->index(row, 2)).center();
  }
};

TEST_F(BusOverviewPageTest, TheClickedRowStaysTheModulePressedWhileTheRecordsReSortThem) {
  page.resize(800, 400);
  page.show();
  store(0, 80);
  store(1, 30);
  overview.sortBy(telemetry::OverviewColumn::Soc, true);
  sync(1000);
  ASSERT_EQ(page.table()->model()->index(0, 0).data().toString(), QStringLiteral("02"));

  QSignalSpy clicked(&page, &BusOverviewPage::rowClicked);
  QWidget* viewport = page.table()->viewport();
  QTest::mousePress(viewport, Qt::LeftButton, {}, rowCentre(0));
  // Records while the button is down, long past the next sort: module 2 is now the fullest.
  store(1, 99);
  sync(5000);
  EXPECT_EQ(page.table()->model()->index(0, 0).data().toString(), QStringLiteral("02")) << "held";
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, rowCentre(0));
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(clicked.front().front().toInt(), 1) << "module 2, the row pressed";

  sync(5001);
  EXPECT_EQ(page.table()->model()->index(0, 0).data().toString(), QStringLiteral("01")) << "sorted once released";
}

// A new record tells the view only the cells it changed: at line speed the table repaints what
// changed, not every row four times a second.
TEST_F(BusOverviewPageTest, ARecordTellsTheViewOnlyTheCellsItChanged) {
  store(0, 80);
  store(1, 30);
  store(2, 60);
  sync(1000);
  QAbstractItemModel* model = page.table()->model();
  ASSERT_EQ(model->rowCount(), 3);
  QSignalSpy changed(model, &QAbstractItemModel::dataChanged);

  sync(1000);
  EXPECT_EQ(changed.count(), 0) << "nothing new";

  store(2, 70); // module 2 stays the emptiest
  sync(1000);
  ASSERT_EQ(changed.count(), 1);
  const auto from = changed.front()[0].value<QModelIndex>(), to = changed.front()[1].value<QModelIndex>();
  const int soc = static_cast<int>(telemetry::OverviewColumn::Soc);
  EXPECT_EQ(from, model->index(2, soc));
  EXPECT_EQ(to, model->index(2, soc));
  EXPECT_EQ(model->index(2, soc).data().toString(), QStringLiteral("70"));
}

} // namespace
} // namespace bms::ui::test
