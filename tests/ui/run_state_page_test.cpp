// The run-state page on the screen: 64 pictures captioned "01".."64" in four rows of sixteen, each
// following its slot in the run-state model, with the slot's link statistics as tooltip; a click on
// a picture reports its slot.

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "telemetry/link_statistics.h"
#include "telemetry/run_state_model.h"
#include "ui/battery_gauge_widget.h"
#include "ui/battery_picture.h"
#include "ui/colour_legend.h"
#include "ui/run_state_page.h"
#include "ui/widget_pixels.h"
#include "ui/shown_tooltip.h"

namespace bms::ui::test {
namespace {

class RunStatePageTest : public testing::Test {
protected:
  telemetry::RunStateModel model;
  telemetry::LinkStatistics statistics;
  RunStatePage page{model, statistics};
};

TEST_F(RunStatePageTest, SixtyFourPicturesInFourRowsOfSixteen) {
  page.resize(page.sizeHint());
  page.show();
  for (int slot = 0; slot < 64; ++slot) {
    BatteryPicture* p = page.picture(slot);
    EXPECT_EQ(p->title(), QStringLiteral("%1").arg(slot + 1, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(p->gauge()->objectName(), QStringLiteral("Bat_RunState%1").arg(slot + 1));
    EXPECT_EQ(p->voltageLabel()->objectName(), QStringLiteral("Batt_Vol%1").arg(slot + 1));
    const BatteryPicture* first = page.picture(slot - slot % 16);
    EXPECT_EQ(p->y(), first->y()) << slot; // same row as the first of its sixteen
    if (slot % 16) {
      EXPECT_GT(p->x(), page.picture(slot - 1)->x()) << slot;
    }
    if (slot >= 16) {
      EXPECT_GT(p->y(), page.picture(slot - 16)->y()) << slot;
    }
  }
  EXPECT_GT(page.legend()->y(), page.picture(63)->geometry().bottom());
  EXPECT_LE(page.sizeHint().width(), 1366 - 40);
}

TEST_F(RunStatePageTest, PicturesFollowTheModel) {
  model.resetForPolling();
  BatteryPicture* p = page.picture(4);
  EXPECT_EQ(p->voltageLabel()->text(), "V ");
  EXPECT_EQ(p->currentLabel()->text(), "I ");

  model.markPolled(4);
  EXPECT_EQ(p->gauge()->look().back, link::colour::kYellow);
  EXPECT_EQ(p->gauge()->look().bar, link::colour::kYellow);

  telemetry::TelemetryRecord r;
  r.packMv = 53300;
  r.batteryMv = 53120;
  r.currentMa = -1500;
  r.soc = 64;
  r.state = 1;
  model.showStored(4, r);
  model.recolour(4, true, telemetry::storedStateColour(r));
  EXPECT_EQ(p->voltageLabel()->text(), "V  53120mV");
  EXPECT_EQ(p->currentLabel()->text(), "I  -1500mA");
  EXPECT_EQ(p->gauge()->look(), (GaugeLook{0x80D98D, link::colour::kLime, 64, 0x80D98D}));
  BatteryGaugeWidget* g = p->gauge();
  g->setShowText(false);
  EXPECT_EQ(pixel(g, QPoint(g->bodyRect().center().x(), g->bodyRect().top() + 1)), rgb(0x80D98D));
  EXPECT_EQ(pixel(g, QPoint(g->barRect().center().x(), g->barRect().bottom() - 1)), rgb(link::colour::kLime));

  model.recolour(4, false, 0);
  const link::Colour lost = telemetry::state_colour::kCommLost;
  EXPECT_EQ(p->gauge()->look(), (GaugeLook{lost, lost, 0, lost}));
  EXPECT_EQ(p->voltageLabel()->text(), "V  53120mV"); // labels keep the last stored record
  EXPECT_EQ(page.picture(5)->gauge()->look().back, link::colour::kWhite); // other slots untouched
}

TEST_F(RunStatePageTest, TooltipCarriesTheSlotsLinkStatistics) {
  statistics.requestSent(2, 1000);
  statistics.answerStored(2, 1035);
  statistics.requestSent(2, 2000);
  statistics.timedOut(2);
  statistics.badFrame(2);
  const QString tip = shownTooltip(page.picture(2));
  EXPECT_TRUE(tip.startsWith("Module 3: ")) << tip.toStdString();
  EXPECT_TRUE(tip.contains(QString::fromStdString(statistics.tooltip(2).text()))) << tip.toStdString();
  EXPECT_TRUE(tip.contains("requests 2, answers 1, timeouts 1, bad frames 1, last 35 ms")) << tip.toStdString();
  EXPECT_TRUE(shownTooltip(page.picture(3)).contains("requests 0")) << shownTooltip(page.picture(3)).toStdString();
}

TEST_F(RunStatePageTest, AClickReportsItsSlot) {
  page.resize(page.sizeHint());
  page.show();
  QSignalSpy clicked(&page, &RunStatePage::pictureClicked);
  for (int slot : {0, 17, 63}) {
    BatteryPicture* p = page.picture(slot);
    // On the gauge, which passes the click on to its picture.
    QTest::mouseClick(p->gauge(), Qt::LeftButton, {}, p->gauge()->rect().center());
    ASSERT_EQ(clicked.size(), 1) << slot;
    EXPECT_EQ(clicked.takeFirst()[0].toInt(), slot);
  }
  QTest::mouseClick(page.picture(9), Qt::RightButton);
  EXPECT_TRUE(clicked.isEmpty());
}

} // namespace
} // namespace bms::ui::test
