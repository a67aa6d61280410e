// The table model over a core text grid: shows its texts centred in black on white, follows changes
// and reshapes, writes edits back only when editable, and lets go of the grid when it is destroyed.

#include <gtest/gtest.h>

#include <QBrush>
#include <QHeaderView>
#include <QSignalSpy>

#include "link/text_grid.h"
#include "ui/qt_text.h"
#include "ui/text_grid_model.h"
#include "ui/text_grid_view.h"

namespace bms::ui::test {
namespace {

// The grid is built as (columns, rows), so 3 by 2 gives columnCount 3 and rowCount 2, and cells
// never set read back as empty text.
TEST(TextGridModel, ShowsTheGridCellsAsTheGridHoldsThem) {
  link::TextGrid grid(3, 2);
  grid.setCell(0, 0, "PACK");
  grid.setCell(2, 1, "mV");
  TextGridModel model(grid);
  EXPECT_EQ(model.columnCount(), 3);
  EXPECT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.index(0, 0).data().toString(), "PACK");
  EXPECT_EQ(model.index(1, 2).data().toString(), "mV"); // (row, column) in Qt, (column, row) in the grid
  // Model row 1, column 0 is grid cell (0, 1), which was never written, so its display text is
  // empty.
  EXPECT_EQ(model.index(1, 0).data().toString(), "");
  // The styling roles are answered for every cell alike; checking one cell here stands for the
  // rest.
  EXPECT_EQ(model.index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::Alignment(Qt::AlignCenter));
  EXPECT_EQ(model.index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::white));
  EXPECT_EQ(model.index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
}

// 6 columns by 19 rows, so grid cell (4, 18) is the last row, and it shows as model index (18, 4).
TEST(TextGridModel, ReportsEachChangedCellAndRebuildsOnReshape) {
  link::TextGrid grid(6, 19);
  int earlierCalls = 0;
  grid.onChange = [&](int, int) { ++earlierCalls; }; // a handler set before the model keeps running
  // The model is built after onChange is set; the earlier handler must still run, and earlierCalls
  // counts its calls.
  TextGridModel model(grid);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

  grid.setCell(4, 18, "2026-12-13 09-05-07");
  // One dataChanged per changed cell, whose first argument (the top-left index) is the cell's
  // model index.
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed[0][0].toModelIndex(), model.index(18, 4));
  EXPECT_EQ(model.index(18, 4).data().toString(), "2026-12-13 09-05-07");
  grid.setCell(4, 18, "2026-12-13 09-05-07"); // same text: the grid reports nothing
  EXPECT_EQ(changed.size(), 1);
  // The earlier handler also ran once, only for the first write, just as the model's signal did.
  EXPECT_EQ(earlierCalls, 1);

  // A reshape emits modelReset instead of per-cell changes, and the counts then follow the new 8
  // by 3 shape.
  grid.resize(8, 3);
  EXPECT_EQ(reset.size(), 1);
  EXPECT_EQ(model.columnCount(), 8);
  EXPECT_EQ(model.rowCount(), 3);
}

TEST(TextGridModel, EditsReachTheGridOnlyWhenEditable) {
  link::TextGrid grid(2, 2);
  TextGridModel model(grid);
  // A new model is read-only. Model index (0, 1) is grid cell (1, 0); it lacks ItemIsEditable, and
  // setData refuses without touching the grid.
  EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
  EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("12")));
  EXPECT_EQ(grid.cell(1, 0), "");

  model.setEditable(true);
  EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
  EXPECT_TRUE(model.setData(model.index(0, 1), QStringLiteral("12")));
  EXPECT_EQ(grid.cell(1, 0), "12");
  // Only the edit role writes: setData with DisplayRole returns false and leaves "12" in place.
  EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("13"), Qt::DisplayRole));
  EXPECT_EQ(grid.cell(1, 0), "12");
}

// With a title row, grid row 0 feeds the horizontal header, padded by two spaces on each side, and
// grid row r shows as model row r - 1. A grid 3 rows high therefore gives 2 model rows.
TEST(TextGridModel, WithATitleRowGridRowZeroIsThePaddedHeaderAndTheRecordsMoveUp) {
  link::TextGrid grid(2, 3);
  grid.setCell(0, 0, "Num");
  grid.setCell(0, 1, "1");
  TextGridModel model(grid);
  model.setEditable(true);
  model.setTitleRow(true);
  QSignalSpy header(&model, &QAbstractItemModel::headerDataChanged);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  EXPECT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "  Num  ");
  EXPECT_EQ(model.index(0, 0).data().toString(), "1");

  // A write into grid row 0 emits headerDataChanged rather than dataChanged.
  grid.setCell(1, 0, "Start Time");
  EXPECT_EQ(header.size(), 1);
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "  Start Time  ");
  grid.setCell(1, 2, "2013-8-5 9:3:7 ");
  ASSERT_EQ(changed.size(), 1);
  // Grid cell (1, 2) lies in grid row 2, which becomes model row 1, column 1.
  EXPECT_EQ(changed[0][0].toModelIndex(), model.index(1, 1));
  EXPECT_TRUE(model.setData(model.index(1, 0), QStringLiteral("2")));
  // An edit at model row 1, column 0 lands in grid row 2, column 0.
  EXPECT_EQ(grid.cell(0, 2), "2");

  grid.resize(2, 1);
  // A grid one row high holds only the title, which leaves zero model rows.
  EXPECT_EQ(model.rowCount(), 0);
}

// After the model is destroyed, writes and resizes must still work on the grid. The earlier
// handler counts only the one setCell, because a resize is not a cell change.
TEST(TextGridModel, AGridThatOutlivesItsModelStaysUsable) {
  link::TextGrid grid(2, 2);
  int earlierCalls = 0;
  grid.onChange = [&](int, int) { ++earlierCalls; };
  { TextGridModel model(grid); }
  EXPECT_TRUE(grid.setCell(0, 0, "after"));
  grid.resize(3, 3);
  EXPECT_EQ(earlierCalls, 1);
  EXPECT_EQ(grid.cell(0, 0), "after");
}

TEST(TextGridView, KeepsTheDesignedGeometryAndWidensOnlyForTextsThatWouldNotFit) {
  link::TextGrid grid(3, 4);
  grid.setCell(0, 0, "a");
  grid.setCell(1, 0, QString(60, QLatin1Char('W')).toStdString());
  TextGridModel model(grid);
  // The designed widths are 40, 30 and 50 for the three columns, and every row is 20 high.
  TextGridView view(&model, {40, 30, 50}, 20);
  EXPECT_EQ(view.columnWidth(0), 40);
  EXPECT_EQ(view.columnWidth(2), 50);
  // Column 1 holds 60 W characters, far beyond its 30, so it is widened past the text's advance.
  // "a" and the empty column keep their widths.
  EXPECT_GT(view.columnWidth(1), view.fontMetrics().horizontalAdvance(QString(60, QLatin1Char('W'))));
  for (int r = 0; r < 4; ++r) EXPECT_EQ(view.rowHeight(r), 20);
  EXPECT_TRUE(view.horizontalHeader()->isHidden());
  EXPECT_TRUE(view.verticalHeader()->isHidden());
  // Both headers are hidden, so the four rows of 20 alone set the lower bound on the view's
  // height.
  EXPECT_GE(view.height(), 4 * 20);

  view.makeRoomFor(2, QStringLiteral("x")); // fits already: unchanged
  EXPECT_EQ(view.columnWidth(2), 50);
  const int before = view.width();
  view.makeRoomFor(0, QString(30, QLatin1Char('M')));
  EXPECT_GT(view.columnWidth(0), 40);
  // The view grows by exactly the extra width given to the column, so the other columns keep their
  // widths.
  EXPECT_EQ(view.width() - before, view.columnWidth(0) - 40);

  // A text written later widens its column too; a short one changes nothing.
  grid.setCell(2, 3, "ok");
  // "ok" fits in 50, so the change the grid reports leaves the width alone.
  EXPECT_EQ(view.columnWidth(2), 50);
  const QString name = QStringLiteral("SIM 16S LFP parallel module");
  grid.setCell(2, 3, utf8(name));
  // The longer text arrives through the grid's change report and widens column 2 without any call
  // to makeRoomFor.
  EXPECT_GT(view.columnWidth(2), view.fontMetrics().horizontalAdvance(name));
}

} // namespace
} // namespace bms::ui::test
