// The module detail dialog: caption, grid, lamps and gauge from the detail model, and the slot's
// link statistics, which follow the poll while the dialog is open.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBarCategoryAxis>
#include <QChart>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "telemetry/link_statistics.h"
#include "telemetry/module_detail_model.h"
#include "ui/battery_gauge_widget.h"
#include "ui/cell_bars_chart.h"
#include "ui/lamp.h"
#include "ui/lamp_groups.h"
#include "telemetry/cell_bars.h"
#include "ui/module_detail_dialog.h"
#include "ui/text_grid_view.h"

namespace bms::ui::test {
namespace {

std::array<std::int32_t, 37> entries() {
  std::array<std::int32_t, 37> e{};
  e[0] = 53300;
  e[1] = 53120;
  e[18] = -1500;
  e[19] = 25;
  e[28] = static_cast<std::int32_t>(0x80000000u); // alarm word with bit 31
  e[32] = 1;
  e[33] = 64;
  return e;
}

class ModuleDetailDialogTest : public testing::Test {
protected:
  QString cell(int column, int row) { return dialog.grid()->model()->index(row, column).data().toString(); }

  telemetry::ModuleDetailModel model;
  telemetry::LinkStatistics statistics;
  telemetry::CellBarsModel bars;
  ModuleDetailDialog dialog{model, bars, statistics};
};

TEST_F(ModuleDetailDialogTest, StartsWithTheDesignedGridAndCaption) {
  EXPECT_EQ(dialog.objectName(), "TSerialNum");
  EXPECT_EQ(dialog.windowTitle(), "Serial Number");
  EXPECT_EQ(cell(3, 11), "FAIL        STATE");
  EXPECT_EQ(cell(2, 18), "mA");
  for (int r = 0; r < 19; ++r) EXPECT_EQ(dialog.grid()->rowHeight(r), 25);
  const auto& designed = telemetry::ModuleDetailModel::kColumnWidths;
  for (int c = 0; c < 6; ++c) EXPECT_GE(dialog.grid()->columnWidth(c), designed[static_cast<std::size_t>(c)]);
  bool reverseRow = false;
  for (QLabel* l : dialog.findChildren<QLabel*>()) reverseRow = reverseRow || l->text() == "Connection Reverse";
  EXPECT_TRUE(reverseRow);
  EXPECT_EQ(dialog.lamps().gauge()->look(), (GaugeLook{link::colour::kWhite, link::colour::kLime, 0,
                                                       link::colour::kSystem3DLight}));
}

TEST_F(ModuleDetailDialogTest, ShowsTheStoredRecordOfTheSlot) {
  model.show(32, entries(), "2026-12-13 09-05-07", "SN-0033");
  EXPECT_EQ(dialog.windowTitle(), "Module [33]   Serial Number:  SN-0033");
  EXPECT_EQ(cell(1, 1), "53120");
  EXPECT_EQ(cell(1, 18), "-1500");
  EXPECT_EQ(cell(4, 9), "-2147483648"); // signed here, unlike the telemetry page
  EXPECT_EQ(cell(4, 18), "2026-12-13 09-05-07");
  const Lamp* charge = dialog.findChild<Lamp*>(QStringLiteral("S_ChgStatus"));
  ASSERT_NE(charge, nullptr);
  EXPECT_EQ(charge->colour(), 0x80D98Du);
  EXPECT_EQ(dialog.lamps().gauge()->look(), (GaugeLook{0xFFD0FF, link::colour::kLime, 64, 0xFFD0FF})); // alarm wins
  EXPECT_LE(dialog.sizeHint().width(), 1366);
  EXPECT_LE(dialog.sizeHint().height(), 768 - 40);
}

// On any screen the dialog stays inside the free area and its Close button in view; what does not
// fit scrolls inside it. Its cell chart shows the sixteen cell numbers whole.
TEST_F(ModuleDetailDialogTest, FitsTheScreenWithItsCloseButtonInView) {
  model.show(32, entries(), "2026-12-13 09-05-07", "SN-0033");
  dialog.show();
  QApplication::processEvents();
  const QRect area = dialog.screen()->availableGeometry();
  EXPECT_LE(dialog.width(), area.width());
  EXPECT_LE(dialog.height(), area.height());
  auto* close = dialog.findChild<QPushButton*>(QStringLiteral("B_Close"));
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(close->isVisible());
  EXPECT_TRUE(dialog.rect().contains(QRect(close->mapTo(&dialog, QPoint(0, 0)), close->size())));
  close->click();
  EXPECT_FALSE(dialog.isVisible());

  // A 1024x768 screen less a title bar: the widest part of the contents fits without scrolling sideways.
  auto* content = dialog.findChild<QWidget*>(QStringLiteral("DetailContent"));
  ASSERT_NE(content, nullptr);
  EXPECT_LE(content->sizeHint().width(), 1024 - 60);
  QStringList numbers;
  for (QAbstractAxis* axis : dialog.cellBars()->chart()->axes(Qt::Horizontal))
    if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis)) numbers = categories->categories();
  EXPECT_EQ(numbers.size(), 16);
  EXPECT_EQ(numbers.value(15), QStringLiteral("16"));
}

TEST_F(ModuleDetailDialogTest, StatisticsOfTheShownSlotFollowThePoll) {
  model.show(5, entries(), "t", "");
  auto values = [&] {
    QStringList out;
    for (int i = 0; i < 5; ++i) out << dialog.statistic(i)->text();
    return out;
  };
  EXPECT_EQ(values(), QStringList({"0", "0", "0", "0", "-"}));
  statistics.requestSent(5, 100);
  statistics.answerStored(5, 142);
  statistics.requestSent(5, 200);
  statistics.timedOut(5);
  statistics.badFrame(5);
  EXPECT_EQ(values(), QStringList({"2", "1", "1", "1", "42 ms"}));
  statistics.requestSent(6, 300); // another slot: not shown
  statistics.timedOut(6);
  EXPECT_EQ(values(), QStringList({"2", "1", "1", "1", "42 ms"}));
  model.show(6, entries(), "t", "");
  EXPECT_EQ(values(), QStringList({"1", "0", "1", "0", "-"}));
}

} // namespace
} // namespace bms::ui::test
