// The telemetry page on the screen: the grid shows the model's texts, the lamps and the battery
// gauge paint the model's colours, the blocks sit where the design puts them and the legend lists
// its seven colours.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "telemetry/cell_bars.h"
#include "telemetry/run_state_legend.h"
#include "telemetry/telemetry_page_model.h"
#include "ui/battery_gauge_widget.h"
#include "ui/colour_legend.h"
#include "ui/lamp.h"
#include "ui/lamp_groups.h"
#include "ui/module_number_box.h"
#include "ui/telemetry_page.h"
#include "ui/text_grid_view.h"
#include "ui/widget_pixels.h"

namespace bms::ui::test {
namespace {

// One fixed stamp handed to every show, so the record-time cell can be compared with literal text.
const link::DateTime kNow{2026, 12, 13, 9, 5, 7};

// The model and the bars are declared before the page, so under member initialisation order they
// are built before the page that is constructed from them.
class TelemetryPageTest : public testing::Test {
protected:
  // Finds a lamp by object name; a missing one records a failure and returns a fixed sentinel
  // colour, so the test carries on instead of dereferencing null.
  link::Colour lamp(const char* name) {
    const Lamp* l = page.findChild<Lamp*>(QString::fromLatin1(name));
    EXPECT_NE(l, nullptr) << name;
    return l ? l->colour() : 0xDEADBEEF;
  }
  // Column comes first here, while the model index takes the row first.
  QString cell(int column, int row) { return page.grid()->model()->index(row, column).data().toString(); }

  telemetry::TelemetryPageModel model;
  telemetry::CellBarsModel bars;
  TelemetryPage page{model, bars};
};

// Before any show, column 0 and column 3 already hold their labels while the value cells are
// empty, every lamp is unlit and the gauge is white with zero progress.
TEST_F(TelemetryPageTest, BeforeTheFirstRecordLampsAreSilverAndTheGaugeWhite) {
  EXPECT_EQ(cell(0, 0), "  PACK     VOLT");
  EXPECT_EQ(cell(3, 18), "RECORD  TIME");
  EXPECT_EQ(cell(1, 0), "");
  for (const char* name : {"S_Alarm1", "S_Protect20", "S_Fail9", "S_Heater", "S_IdleStatus"})
    EXPECT_EQ(lamp(name), telemetry::lamp_colour::kUnlit) << name;
  const GaugeLook look = page.lamps().gauge()->look();
  EXPECT_EQ(look, (GaugeLook{link::colour::kWhite, link::colour::kLime, 0, link::colour::kSystem3DLight}));
  EXPECT_EQ(page.lamps().gauge()->objectName(), "TSBS_BatRunState");
}

// After a record, clear lamps such as S_Protect1 and S_Alarm18 expect 0x80FF00 rather than the
// kUnlit of the previous test; state 1 lights S_ChgStatus in the legend's charge colour, and the
// idle lamp stays grey.
TEST_F(TelemetryPageTest, ARecordFillsGridLampsAndGauge) {
  telemetry::TelemetryRecord r;
  r.packMv = 4096;
  r.currentMa = -1500;
  r.protection = 0x00010000; // S_Protect17 only
  r.alarm = 0x00010000 | 0x2; // bit 16 lights nothing in the alarm column; bit 1 lights S_Alarm2
  r.state = 1;
  r.soc = 57;
  r.others = 0x1;
  model.show(r, kNow, "3");

  EXPECT_EQ(cell(1, 0), "4096");
  EXPECT_EQ(cell(1, 18), "-1500");
  EXPECT_EQ(cell(4, 18), "2026-12-13 09-05-07");
  EXPECT_EQ(lamp("S_Protect17"), 0x6A6AFFu);
  EXPECT_EQ(lamp("S_Protect1"), 0x80FF00u);
  EXPECT_EQ(lamp("S_Alarm18"), 0x80FF00u);
  EXPECT_EQ(lamp("S_Alarm2"), 0xFFD0FFu);
  EXPECT_EQ(lamp("S_ChgStatus"), 0x80D98Du);
  EXPECT_EQ(lamp("S_IdleStatus"), 0xC0C0C0u);
  EXPECT_EQ(lamp("S_Heater"), 0x80FF00u);
  EXPECT_EQ(lamp("S_ChgFullT"), 0xF1D2B4u);
  // Protection wins over the alarm and the charge state.
  EXPECT_EQ(page.lamps().gauge()->look(), (GaugeLook{0x6A6AFF, link::colour::kLime, 57, 0x6A6AFF}));

  // Resetting the whole record clears the protection and alarm words too, so only the state
  // decides the gauge and S_ChgStatus goes back to grey.
  r = {};
  r.state = 3; // no lamp for it: the gauge white, the cap the light 3D colour
  model.show(r, kNow, "3");
  EXPECT_EQ(page.lamps().gauge()->look(), (GaugeLook{link::colour::kWhite, link::colour::kLime, 0,
                                                     link::colour::kSystem3DLight}));
  EXPECT_EQ(lamp("S_ChgStatus"), 0xC0C0C0u);
}

// The lamps of rows the page does not show are created but hidden, so a lookup by name still finds
// them; every group title is searched across all group boxes.
TEST_F(TelemetryPageTest, LampsOfRowsNotShownExistButAreHidden) {
  for (const char* name : {"S_Alarm4", "S_Protect4", "S_Alarm14", "S_Protect14"}) {
    const Lamp* l = page.findChild<Lamp*>(QString::fromLatin1(name));
    ASSERT_NE(l, nullptr) << name;
    EXPECT_TRUE(l->isHidden()) << name;
  }
  const QStringList groups = {"Alarm/Prot State", "Fail State", "Others", "Battery State"};
  for (const QString& title : groups) {
    bool found = false;
    for (const QGroupBox* g : page.findChildren<QGroupBox*>()) found = found || g->title() == title;
    EXPECT_TRUE(found) << title.toStdString();
  }
  const Lamp* calibrated = page.findChild<Lamp*>(QStringLiteral("S_Adjusted_V"));
  ASSERT_NE(calibrated, nullptr);
  EXPECT_EQ(calibrated->toolTip(), QStringLiteral("未校准红灯亮，已校准灭"));
}

// The query button and the module-number box share the line at y 425, and the grid must end above
// it.
TEST_F(TelemetryPageTest, BlocksSitWhereTheDesignPutsThemAndFitTheScreenWidth) {
  EXPECT_EQ(page.queryButton()->pos(), QPoint(96, 425));
  EXPECT_EQ(page.moduleNumber()->y(), 425);
  const QRect grid = page.grid()->geometry();
  EXPECT_LT(grid.bottom(), 425);
  const auto& designed = telemetry::TelemetryPageModel::kColumnWidths;
  // Each of the six columns must be at least its designed width and wide enough, in the grid's own
  // font, for the text of every one of the 19 rows.
  for (int c = 0; c < 6; ++c) {
    EXPECT_GE(page.grid()->columnWidth(c), designed[static_cast<std::size_t>(c)]) << c;
    for (int r = 0; r < 19; ++r)
      EXPECT_LE(page.grid()->fontMetrics().horizontalAdvance(cell(c, r)), page.grid()->columnWidth(c)) << c << "," << r;
  }
  for (int r = 0; r < 19; ++r) EXPECT_EQ(page.grid()->rowHeight(r), 20);
  // Nothing overlaps the grid, and the whole page fits a 1366 pixel wide screen.
  for (QGroupBox* g : {page.lamps().alarmProtection(), page.lamps().failure(), page.lamps().others(),
                       page.lamps().batteryState(), static_cast<QGroupBox*>(page.legend())})
    EXPECT_FALSE(g->geometry().intersects(grid)) << g->title().toStdString();
  EXPECT_GT(page.legend()->y(), 425);
  EXPECT_LE(page.minimumWidth(), 1366 - 40);
}

// Labels are read in child order and must match the legend entries one for one; each sample is
// checked at its centre pixel, so colour i belongs to label i.
TEST_F(TelemetryPageTest, LegendListsTheSevenColoursInOrder) {
  ColourLegend* legend = page.legend();
  EXPECT_EQ(legend->title(), "Meaning Of Color For Runing State Of Battery:");
  ASSERT_EQ(legend->samples().size(), telemetry::kLegendEntries.size());
  QStringList labels;
  for (QLabel* l : legend->findChildren<QLabel*>()) labels << l->text();
  const QStringList expected = {"Charge:", "Discharge:", "     Full:", "     Idle:", " Alarm:", "       Prot/Fail:",
                                " Comm Fail:"};
  EXPECT_EQ(labels, expected);
  const link::Colour colours[] = {0x80D98D, 0xFFFF53, 0x80FF00, 0xF1D2B4, 0xFFD0FF, 0x6A6AFF, 0xB0ACB9};
  for (std::size_t i = 0; i < 7; ++i) {
    Lamp* sample = legend->samples()[i];
    EXPECT_EQ(pixel(sample, QPoint(sample->width() / 2, sample->height() / 2)), rgb(colours[i])) << i;
  }
}

// labelBeside picks, among the page's direct child labels, the one ending nearest to the left of
// the control whose vertical centre lies within 8 pixels of the control's. The page is shown so
// that geometry is laid out. Hiding a control must hide its label, which is not checked for the
// module-number box; showing the control again must bring the label back in every case. The query
// button and the one-shot query box share the "Query Once:" label.
TEST_F(TelemetryPageTest, LabelsComeAndGoWithTheirControls) {
  page.show();
  auto labelBeside = [&](QWidget* control) {
    QLabel* nearest = nullptr;
    for (QLabel* l : page.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
      if (l->geometry().right() < control->x() && std::abs(l->geometry().center().y() - control->geometry().center().y()) < 8 &&
          (!nearest || l->geometry().right() > nearest->geometry().right()))
        nearest = l;
    return nearest;
  };
  struct Case {
    QWidget* control;
    const char* label;
  };
  const Case cases[] = {{page.queryButton(), "Query Once:"}, {page.onceQuery(), "Query Once:"},
                        {page.cycQuery(), "Automatic Query:"}, {page.moduleNumber(), "Serial Number:"}};
  for (const Case& c : cases) {
    QLabel* label = labelBeside(c.control);
    ASSERT_NE(label, nullptr) << c.label;
    EXPECT_EQ(label->text(), c.label);
    c.control->hide();
    if (c.control != page.moduleNumber()) {
      EXPECT_TRUE(label->isHidden()) << c.label;
    }
    c.control->show();
    EXPECT_FALSE(label->isHidden()) << c.label;
  }
}

} // namespace
} // namespace bms::ui::test
