// The chart pages in the window on the simulated bus: a parallel poll adds a point to the chosen
// module's trends for each record and lists the polled slots in the overview; the automatic query's
// records come back from the record log after a restart; the wheel zooms and a drag pans all charts;
// the shown range goes out as CSV.

#include <QApplication>
#include <QChart>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QWheelEvent>
#include <QImage>
#include <QLineEdit>
#include <QValueAxis>
#include <cmath>

#include "app/charts_wiring.h"
#include "recordlog/logging_fixture.h"
#include "link/system_clock.h"
#include "trends/local_time.h"
#include "ui/chart_pages.h"
#include "ui/bus_overview_page.h"
#include "ui/telemetry_window_fixture.h"
#include "ui/trend_chart_view.h"
#include "ui/trends_page.h"

namespace bms::ui::test {
namespace {

class ChartPagesTest : public TelemetryWindowTest {
protected:
  ChartPages& charts() { return *window->findChild<ChartPages*>(QStringLiteral("ChartPages")); }
  TrendsPage& trends() { return *charts().trendsPage(); }
  QLineSeries* packLine() { return trends().chart(0)->line(0); }
  std::vector<double> packValues() {
    std::vector<double> values;
    for (const QPointF& p : packLine()->points()) values.push_back(p.y());
    return values;
  }
  void showPage(const char* name) {
    window->pageControl()->setCurrentWidget(find<QWidget>(name));
    QApplication::processEvents();
  }
  // The record time moves on a second.
  void nextSecond() {
    clock.time.second += 1;
    if (clock.time.second == 60) {
      clock.time.second = 0;
      clock.time.minute += 1;
    }
  }
  // Ticks (in real time as well, for the history loader's thread) until `done`.
  bool tickAndWait(const std::function<bool()>& done, int ms = 5000) {
    return waitUntil(
        [&] {
          clock.ms += 10;
          window->pollTick();
          return done();
        },
        ms);
  }
};

TEST_F(ChartPagesTest, ParallelPollAddsAPointToTheChosenModulesTrendsForEachRecord) {
  startWindow();
  openPort();
  toParallel();
  addressAndSelect({1, 2});
  showPage("TS_Trends");
  trends().moduleBox()->setCurrentIndex(trends().moduleBox()->findData(2));
  dialogs.answers = {true};
  allQuery()->click();
  showPage("TS_Trends"); // the query shows the run-state page

  const app::ChartsWiring& wiring = state().charts();
  for (std::size_t n = 1; n <= 4; ++n) {
    ASSERT_TRUE(tickUntil([&] { return wiring.trends.ring(2) && wiring.trends.ring(2)->size() == n; }, 400)) << n;
    const std::int32_t pack = state().telemetry().table.record(1).values[0];
    // Drawn at the next redraw, not from the receive path.
    ASSERT_TRUE(tickUntil([&] { return packLine()->count() == static_cast<qsizetype>(n); },
                          2 * ChartPages::kRedrawMs / 10))
        << n;
    EXPECT_EQ(packLine()->points().back().y(), pack);
    // The newest point near the right end: the axis ends at the next round 5 s.
    const QDateTime axisEnd = trends().chart(0)->timeAxis()->max();
    const qint64 beforeEnd = axisEnd.toMSecsSinceEpoch() - static_cast<qint64>(packLine()->points().back().x());
    EXPECT_GE(beforeEnd, 0) << n;
    EXPECT_LT(beforeEnd, 5000) << n;
    EXPECT_EQ(axisEnd.time().second() % 5, 0) << axisEnd.toString().toStdString();
    nextSecond();
  }
  // The first view fits the data it has: the least width of a minute, not an hour of empty chart.
  const TrendChartView* pack = trends().chart(0);
  EXPECT_EQ(pack->timeAxis()->min().msecsTo(pack->timeAxis()->max()), 60'000);
  EXPECT_EQ(pack->valueAxis()->titleText(), QStringLiteral("mV"));
  EXPECT_EQ(trends().chart(4)->valueAxis()->titleText(), QStringLiteral("°C"));
  EXPECT_EQ(trends().chart(3)->line(0)->count(), 4); // highest cell
  EXPECT_EQ(trends().chart(4)->line(1)->count(), 4); // lowest temperature
  EXPECT_NE(trends().status()->text().indexOf("Module 2: 4 points"), -1) << trends().status()->text().toStdString();
  // Each value axis holds its lines and ticks at round numbers: 1, 2 or 5 times a power of ten apart.
  for (int c = 0; c < TrendsPage::kCharts; ++c) {
    const TrendChartView* chart = trends().chart(c);
    const QValueAxis* axis = chart->valueAxis();
    ASSERT_GE(axis->tickCount(), 2) << c;
    const double step = (axis->max() - axis->min()) / (axis->tickCount() - 1);
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
    EXPECT_TRUE(std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 || std::abs(mantissa - 5) < 1e-9)
        << c << ": step " << step;
    EXPECT_EQ(std::fmod(axis->min(), step), 0.0) << c << ": from " << axis->min();
    for (int l = 0; l < chart->lineCount(); ++l)
      for (const QPointF& p : chart->line(l)->points()) {
        EXPECT_GE(p.y(), axis->min()) << c;
        EXPECT_LE(p.y(), axis->max()) << c;
      }
  }

  // A record after a minute without any is not joined to those before.
  clock.time.minute += 1;
  ASSERT_TRUE(tickUntil([&] { return wiring.trends.ring(2)->size() == 5; }, 400));
  ASSERT_TRUE(tickUntil([&] { return trends().chart(0)->pieceCount(0) == 2; }, 2 * ChartPages::kRedrawMs / 10));
  EXPECT_EQ(packLine()->count(), 4);
  EXPECT_EQ(trends().chart(4)->pieceCount(1), 2);

  showPage("TS_BusOverview");
  QTableView* table = charts().overviewPage()->table();
  ASSERT_TRUE(tickUntil([&] { return table->model()->rowCount() == 2; }, 50));
  QStringList modules;
  for (int r = 0; r < 2; ++r) modules << table->model()->index(r, 0).data().toString();
  modules.sort();
  EXPECT_EQ(modules, (QStringList{"01", "02"}));
}

// The record log stamps its rows with the computer's time; so must the window's clock here, while the
// test still moves the ticks.
class WallTimeClock : public link::Clock {
public:
  explicit WallTimeClock(const bms::test::FixedClock& ticks) : ticks_(ticks) {}
  link::DateTime now() const override { return link::SystemClock().now(); }
  std::int64_t monotonicMs() const override { return ticks_.ms; }

private:
  const bms::test::FixedClock& ticks_;
};

TEST_F(ChartPagesTest, AutomaticQueryRecordsComeBackFromTheRecordLogAfterARestart) {
  WallTimeClock wallTime(clock);
  windowClock = &wallTime;
  startWindow();
  openSimAndLogIn();
  const int address = state().linkState().selectedAddress;
  TelemetryPage& telemetry = *window->telemetryPages()->telemetryPage();
  telemetry.autoQueryInterval()->setText("100"); // Timer1 stays out of the way while the test ticks it
  telemetry.autoQuery()->click();
  std::vector<trends::TrendPoint> logged;
  for (int n = 1; n <= 5; ++n) {
    const auto before = state().recordLogging().autoQuery.recordCounter();
    window->telemetryPages()->automaticQuery().tick("100");
    ASSERT_TRUE(tickUntil([&] { return state().recordLogging().autoQuery.recordCounter() == before + 1; })) << n;
    logged.push_back(state().charts().trends.ring(address)->newest());
  }
  window->close(); // the record log writes what it holds
  window.reset();

  startWindow();
  find<QComboBox>("CB_ModuleAddr")->setCurrentIndex(1);
  ASSERT_EQ(state().linkState().selectedAddress, address);
  showPage("TS_Trends");
  ASSERT_TRUE(tickAndWait([&] {
    return trends().status()->text().indexOf("5 from the record log") != -1 && packLine()->count() > 0;
  })) << trends().status()->text().toStdString();

  // The points are the records' (records of one second may come back in another order; the points
  // inside a run of equal values are not drawn, the line being the same without them).
  std::vector<std::string> expected;
  std::vector<double> packs;
  for (const trends::TrendPoint& p : logged) {
    expected.push_back(trends::databaseTimeText(p.time) + "," + std::to_string(p.packMv));
    packs.push_back(p.packMv);
  }
  std::vector<double> drawn = packValues();
  for (auto* values : {&drawn, &packs}) {
    std::sort(values->begin(), values->end());
    values->erase(std::unique(values->begin(), values->end()), values->end());
  }
  EXPECT_EQ(drawn, packs);

  // The shown range as CSV: a header and the five records, oldest first, with their record times.
  const auto csvFile = dir.path() / "trends.csv";
  ASSERT_TRUE(trends().saveCsv(csvFile));
  const std::string csv = bms::test::readFile(csvFile);
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = csv.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(csv.substr(at, end - at));
  ASSERT_EQ(lines.size(), 1 + logged.size()) << csv;
  EXPECT_EQ(lines[0].rfind("RecordTime,PACK,", 0), 0u) << lines[0];
  std::vector<std::string> written;
  for (std::size_t i = 1; i < lines.size(); ++i) written.push_back(lines[i].substr(0, lines[i].find(',', 20)));
  EXPECT_TRUE(std::is_sorted(written.begin(), written.end(), [](const std::string& a, const std::string& b) {
    return a.substr(0, 19) < b.substr(0, 19);
  }));
  std::sort(written.begin(), written.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(written, expected);

  const auto pngFile = dir.path() / "trends.png";
  ASSERT_TRUE(trends().savePng(pngFile));
  EXPECT_FALSE(QImage(qsPath(pngFile)).isNull());
}

// Following over an hour, a second moves the axis by less than a pixel: the charts keep the range
// drawn until the span moved a pixel or more. A point inside it is drawn at the next redraw; one
// newer than its end waits for that move (it would land on the last pixel column anyway).
TEST_F(ChartPagesTest, TheFollowedSpanIsRedrawnOnceItMovedAPixel) {
  startWindow();
  showPage("TS_Trends");
  const auto axisEnd = [this] { return trends().chart(0)->timeAxis()->max().toMSecsSinceEpoch(); };
  const auto redrawn = [this] { tickUntil([] { return false; }, 2 * ChartPages::kRedrawMs / 10); };
  redrawn();
  const qint64 drawnEnd = axisEnd();
  const double secondsAPixel = 3600.0 / trends().chart(0)->chart()->plotArea().width();
  ASSERT_GT(secondsAPixel, 2.0) << "the chart is too wide for two seconds to be under a pixel";

  app::ChartsWiring& wiring = state().charts();
  const auto add = [&](std::int64_t time, std::int32_t packMv) {
    trends::TrendPoint point;
    point.time = time;
    point.packMv = packMv;
    wiring.trends.add(state().linkState().selectedAddress, point);
  };
  // Points from near the span's start: the axis is the span, not fitted to the data.
  add(wiring.now() - 3590, 52'000);
  redrawn();
  ASSERT_EQ(trends().chart(0)->timeAxis()->min().msecsTo(trends().chart(0)->timeAxis()->max()), 3'600'000);
  EXPECT_EQ(axisEnd(), drawnEnd);
  ASSERT_EQ(packLine()->count(), 1) << "a point inside the drawn range is drawn at once";

  nextSecond();
  QSignalSpy replaced(packLine(), &QXYSeries::pointsReplaced);
  add(wiring.now(), 52'100); // newer than the range drawn
  redrawn();
  EXPECT_EQ(axisEnd(), drawnEnd) << "a second is under a pixel";
  EXPECT_EQ(packLine()->count(), 1) << "the newer point waits";
  EXPECT_EQ(replaced.count(), 0) << "nothing to draw, the line is left alone";
  EXPECT_NE(trends().status()->text().indexOf("2 points"), -1) << trends().status()->text().toStdString();

  const int pixelOn = static_cast<int>(std::ceil(secondsAPixel));
  for (int s = 1; s < pixelOn; ++s) nextSecond();
  redrawn();
  EXPECT_EQ(axisEnd(), drawnEnd + 1000 * pixelOn) << "moved a pixel";
  ASSERT_EQ(packLine()->count(), 2) << "the newer point shows";
  EXPECT_EQ(packLine()->points().back().y(), 52'100);
}

// An hour of a module polled at line speed holds thousands of points: each line is drawn from the
// lowest and the highest of every two pixels of the plot, the spike among them kept.
TEST_F(ChartPagesTest, AFullSpanIsDrawnWithAPointAPixelOfThePlotAndKeepsItsSpikes) {
  startWindow();
  showPage("TS_Trends");
  app::ChartsWiring& wiring = state().charts();
  const std::int64_t now = wiring.now();
  constexpr int kPoints = 3000;
  for (int i = 0; i < kPoints; ++i) {
    trends::TrendPoint point;
    point.time = now - 3599 + i * 3599 / kPoints;
    point.packMv = i == kPoints / 2 ? 60'000 : 52'000 + i % 7;
    wiring.trends.add(state().linkState().selectedAddress, point);
  }
  tickUntil([] { return false; }, 2 * ChartPages::kRedrawMs / 10);
  // The plot is narrower than its view (the axes' labels take the rest).
  const qreal plotWidth = trends().chart(0)->chart()->plotArea().width();
  ASSERT_GT(plotWidth, 200);
  EXPECT_LE(packLine()->count(), trends().chart(0)->width());
  EXPECT_GE(packLine()->count(), static_cast<qsizetype>(plotWidth / 2));
  const auto values = packValues();
  EXPECT_EQ(*std::max_element(values.begin(), values.end()), 60'000);
}

TEST_F(ChartPagesTest, WheelZoomsAndDragPansEveryChartTogether) {
  startWindow();
  showPage("TS_Trends");
  tickUntil([] { return false; }, 30);
  auto axisRange = [this](int chart) {
    const QDateTimeAxis* axis = trends().chart(chart)->timeAxis();
    return std::pair(axis->min().toMSecsSinceEpoch(), axis->max().toMSecsSinceEpoch());
  };
  const auto whole = axisRange(0);
  EXPECT_EQ(whole.second - whole.first, 3600 * 1000);
  EXPECT_FALSE(trends().wholeSpanButton()->isEnabled());

  TrendChartView* view = trends().chart(1);
  const QPoint middle = view->rect().center();
  QWheelEvent wheel(middle, view->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(view->viewport(), &wheel);
  const auto zoomed = axisRange(0);
  EXPECT_LT(zoomed.second - zoomed.first, whole.second - whole.first);
  EXPECT_EQ(axisRange(4), zoomed); // every chart, not just the one under the wheel
  EXPECT_TRUE(trends().wholeSpanButton()->isEnabled());

  // Dragging to the right brings earlier times into view.
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, middle);
  QTest::mouseMove(view->viewport(), middle + QPoint(80, 0));
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, middle + QPoint(80, 0));
  const auto panned = axisRange(0);
  EXPECT_LT(panned.second, zoomed.second);
  EXPECT_EQ(panned.second - panned.first, zoomed.second - zoomed.first);
  EXPECT_EQ(axisRange(2), panned);

  trends().wholeSpanButton()->click();
  EXPECT_EQ(axisRange(0), whole);
}

} // namespace
} // namespace bms::ui::test
