// The run-state page on the screen: 64 pictures captioned "01".."64" in four rows of sixteen, each
// following its slot in the run-state model, with the slot's link statistics as tooltip; a click on
// a picture reports its slot.

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <map>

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

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject {
public:
  // The counter filters events only and is not made the widgets' parent, so every watched widget
  // must outlive it.
  explicit PaintCounter(std::initializer_list<QWidget*> widgets) {
    for (QWidget* w : widgets) w->installEventFilter(this);
  }
  // A widget that was never painted, or never watched, counts 0.
  int operator[](const QObject* widget) const {
    const auto found = counts_.find(widget);
    return found == counts_.end() ? 0 : found->second;
  }

protected:
  // Returning false lets every paint event go on to its widget. The counter only observes.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++counts_[watched];
    return false;
  }

private:
  std::map<const QObject*, int> counts_;
};

// The voltage and current move with soc, so each call gives a record that differs from the last.
// For example soc 30 gives 53150 mV and 1530 mA.
telemetry::TelemetryRecord charging(int soc) {
  telemetry::TelemetryRecord r;
  r.packMv = 53300;
  r.batteryMv = 53120 + soc;
  r.currentMa = 1500 + soc;
  r.soc = soc;
  r.state = 1;
  return r;
}

// The model and statistics are declared before the page, so they are built before it and destroyed
// after it.
class RunStatePageTest : public testing::Test {
protected:
  telemetry::RunStateModel model;
  telemetry::LinkStatistics statistics;
  RunStatePage page{model, statistics};
};

// Titles are zero-padded to two digits and object names count from 1. slot - slot % 16 is the
// first slot of its row: slot 37 gives 32.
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
  // The legend sits below the last picture, and the whole page fits a 1366-wide screen with 40
  // pixels to spare.
  EXPECT_GT(page.legend()->y(), page.picture(63)->geometry().bottom());
  EXPECT_LE(page.sizeHint().width(), 1366 - 40);
}

// After resetForPolling the labels keep only their prefixes, "V " and "I ", with no value.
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
  // showStored fills the labels and recolour sets the gauge. The stored state colour is used for
  // both the back and the cap, the bar is lime, and the progress is the record's soc of 64.
  model.showStored(4, r);
  model.recolour(4, true, telemetry::storedStateColour(r));
  EXPECT_EQ(p->voltageLabel()->text(), "V  53120mV");
  EXPECT_EQ(p->currentLabel()->text(), "I  -1500mA");
  EXPECT_EQ(p->gauge()->look(), (GaugeLook{0x80D98D, link::colour::kLime, 64, 0x80D98D}));
  BatteryGaugeWidget* g = p->gauge();
  // The number is hidden so that the sampled back and bar pixels are not covered by text.
  g->setShowText(false);
  EXPECT_EQ(pixel(g, QPoint(g->bodyRect().center().x(), g->bodyRect().top() + 1)), rgb(0x80D98D));
  EXPECT_EQ(pixel(g, QPoint(g->barRect().center().x(), g->barRect().bottom() - 1)), rgb(link::colour::kLime));

  // Marking the slot unanswered switches all three gauge colours to the comm-lost colour with
  // progress 0. The labels still show the last record.
  model.recolour(4, false, 0);
  const link::Colour lost = telemetry::state_colour::kCommLost;
  EXPECT_EQ(p->gauge()->look(), (GaugeLook{lost, lost, 0, lost}));
  EXPECT_EQ(p->voltageLabel()->text(), "V  53120mV"); // labels keep the last stored record
  EXPECT_EQ(page.picture(5)->gauge()->look().back, link::colour::kWhite); // other slots untouched
}

// Waiting for exposure, then a first drawPending and processEvents, flushes the paints of showing
// the page before any counting starts.
TEST_F(RunStatePageTest, NewValuesRepaintTheirWidgetsAloneNotThePictureUnderThem) {
  page.resize(page.sizeHint());
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  model.resetForPolling();
  page.drawPending();
  QCoreApplication::processEvents();
  BatteryPicture* p = page.picture(6);
  PaintCounter paints{&page, p, p->gauge(), p->voltageLabel(), p->currentLabel()};
  for (int soc : {30, 31, 75}) {
    SCOPED_TRACE(soc);
    const int gaugePaints = paints[p->gauge()];
    model.showStored(6, charging(soc));
    model.recolour(6, true, telemetry::storedStateColour(charging(soc)));
    page.drawPending();
    // This waits up to 5000 ms for the gauge to paint again for this value. Each of the three
    // values must also repaint both labels, which gives the at-least-3 counts below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return paints[p->gauge()] > gaugePaints; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(p->gauge()->look().progress, soc);
  }
  EXPECT_GE(paints[p->voltageLabel()], 3);
  EXPECT_GE(paints[p->currentLabel()], 3);
  EXPECT_EQ(paints[p], 0) << "the group box's frame and title were painted again";
  EXPECT_EQ(paints[&page], 0) << "the page under the picture was painted again";
}

// Retaining the size when hidden keeps the layout unchanged while the gauge is hidden. The two
// grabs therefore line up, and the second shows what the picture itself paints under the gauge.
TEST_F(RunStatePageTest, BesideItsCapTheGaugeShowsThePictureUnderIt) {
  page.resize(page.sizeHint());
  page.show();
  BatteryPicture* p = page.picture(20);
  BatteryGaugeWidget* g = p->gauge();
  QSizePolicy keepPlace = g->sizePolicy();
  keepPlace.setRetainSizeWhenHidden(true);
  g->setSizePolicy(keepPlace);
  QPalette orange = p->palette();
  orange.setColor(QPalette::Window, QColor(200, 120, 40));
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"as built", [] {}},
      {"another window colour", [&] { p->setPalette(orange); }},
      {"disabled", [&] { p->setEnabled(false); }},
      {"a wider picture, the gauge moved", [&] { p->setFixedWidth(BatteryPicture::kWidth + 20); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    QCoreApplication::processEvents();
    const QImage drawn = p->grab().toImage();
    g->hide(); // what the picture paints there itself
    const QImage under = p->grab().toImage();
    g->show();
    ASSERT_EQ(drawn.size(), under.size());
    // capRect is in gauge coordinates and is moved into the picture's coordinates by the gauge's
    // position.
    const QRect cap = g->capRect().translated(g->pos());
    int compared = 0;
    for (int y = cap.top(); y <= cap.bottom(); ++y)
      for (int x = g->x(); x <= g->geometry().right(); ++x) {
        // Only the pixels beside the cap are compared: every row of the cap's height across the
        // gauge's full width, leaving out the cap itself.
        if (cap.contains(x, y)) continue;
        ++compared;
        ASSERT_EQ(QColor(drawn.pixel(x, y)), QColor(under.pixel(x, y))) << x << "," << y;
      }
    // More than two pixels per cap row must have been compared, so the check cannot pass on an
    // empty or single-column strip.
    EXPECT_GT(compared, 2 * cap.height());
  }
}

// Two requests are sent. One is answered 35 ms later (1035 - 1000), and the other times out and
// also counts a bad frame.
TEST_F(RunStatePageTest, TooltipCarriesTheSlotsLinkStatistics) {
  statistics.requestSent(2, 1000);
  statistics.answerStored(2, 1035);
  statistics.requestSent(2, 2000);
  statistics.timedOut(2);
  statistics.badFrame(2);
  const QString tip = shownTooltip(page.picture(2));
  // The tooltip numbers modules from 1, so slot 2 shows "Module 3".
  EXPECT_TRUE(tip.startsWith("Module 3: ")) << tip.toStdString();
  EXPECT_TRUE(tip.contains(QString::fromStdString(statistics.tooltip(2).text()))) << tip.toStdString();
  EXPECT_TRUE(tip.contains("requests 2, answers 1, timeouts 1, bad frames 1, last 35 ms")) << tip.toStdString();
  // A slot with no traffic still shows its statistics, at zero.
  EXPECT_TRUE(shownTooltip(page.picture(3)).contains("requests 0")) << shownTooltip(page.picture(3)).toStdString();
}

// takeFirst empties the spy each time, so exactly one emission per click must carry that slot.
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
  // A right click reports nothing.
  QTest::mouseClick(page.picture(9), Qt::RightButton);
  EXPECT_TRUE(clicked.isEmpty());
}

} // namespace
} // namespace bms::ui::test
