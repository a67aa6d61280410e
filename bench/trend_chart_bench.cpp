// What a redraw of one trend chart costs with its span full: two lines of N points (an hour of a
// module thinned for a chart 650 pixels wide: 1300 at two points a pixel of the whole view, 600 at
// one a pixel of the plot), the span moved on a second and a point added, then the chart painted
// (offscreen platform). Qt Charts works out the shape of every line again at each
// change of its points or of either axis.
//
// BM_TrendChartLinesThenAxes: the lines (pen 1.5 pixels wide, drawn by the general stroker) take
// their points, then the time and value axes their new ranges (each axis change lays out the lines
// again), as the trends page did before.
// BM_TrendChartAxesThenLines: TrendChartView::draw(), which sets the axes while the lines are empty,
// with the view's own pen.
// BM_TrendChartNewPointFixedAxes: TrendChartView::draw() with both axes as drawn and a new point at
// the end of each line, as for young data inside its fitted axis or a short span that stays put.

#include <QApplication>
#include <QChart>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QValueAxis>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ui/trend_chart_view.h"
#include "offscreen_application.h"

using namespace bms;

namespace {

constexpr qint64 kStartMs = 1'800'000'000'000;

// Two lines over the hour ending `second` seconds after the start, a point every 2.77 s; the value
// range widens a little every minute, so that the value axis changes now and then as it does live.
std::vector<ui::TrendChartView::Pieces> hourOfLines(int second, int points) {
  std::vector<ui::TrendChartView::Pieces> lines(2);
  const qint64 endMs = kStartMs + second * 1000LL;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    QList<QPointF>& piece = lines[l].emplace_back();
    piece.reserve(points);
    for (int i = 0; i < points; ++i) {
      const qint64 t = endMs - 3'600'000 + static_cast<qint64>(i) * 3'600'000 / points;
      piece.append(QPointF(static_cast<qreal>(t), 3300 + 40 * static_cast<int>(l) + (i * 7 + second) % 60 + second / 60));
    }
  }
  return lines;
}

std::unique_ptr<ui::TrendChartView> chart() {
  auto view = std::make_unique<ui::TrendChartView>(QStringLiteral("Cell voltage"), QStringLiteral("mV"),
                                                   QStringList{QStringLiteral("Highest"), QStringLiteral("Lowest")},
                                                   QList<QColor>{Qt::red, Qt::blue});
  view->resize(650, 260);
  view->show();
  return view;
}

void BM_TrendChartLinesThenAxes(benchmark::State& state) {
  QApplication& app = offscreenApplication();
  const auto owned = chart();
  ui::TrendChartView& view = *owned;
  for (int l = 0; l < view.lineCount(); ++l) {
    QPen pen = view.line(l)->pen();
    pen.setWidthF(1.5);
    view.line(l)->setPen(pen);
  }
  int second = 0;
  for (auto _ : state) {
    ++second;
    const auto lines = hourOfLines(second, static_cast<int>(state.range(0)));
    double low = 1e9, high = -1e9;
    for (int l = 0; l < view.lineCount(); ++l) {
      view.line(l)->replace(lines[static_cast<std::size_t>(l)].front());
      for (const QPointF& p : view.line(l)->points()) {
        low = std::min(low, p.y());
        high = std::max(high, p.y());
      }
    }
    view.timeAxis()->setRange(QDateTime::fromMSecsSinceEpoch(kStartMs + second * 1000LL - 3'600'000),
                              QDateTime::fromMSecsSinceEpoch(kStartMs + second * 1000LL));
    const double min = std::floor((low - 10) / 20) * 20, max = std::ceil((high + 10) / 20) * 20;
    if (view.valueAxis()->min() != min || view.valueAxis()->max() != max) view.valueAxis()->setRange(min, max);
    view.viewport()->repaint();
    app.processEvents();
  }
}
BENCHMARK(BM_TrendChartLinesThenAxes)->Arg(1300)->Arg(600)->Unit(benchmark::kMicrosecond);

void BM_TrendChartAxesThenLines(benchmark::State& state) {
  QApplication& app = offscreenApplication();
  const auto owned = chart();
  ui::TrendChartView& view = *owned;
  int second = 0;
  for (auto _ : state) {
    ++second;
    view.draw(hourOfLines(second, static_cast<int>(state.range(0))), kStartMs + second * 1000LL - 3'600'000, kStartMs + second * 1000LL,
              QStringLiteral("HH:mm"));
    view.viewport()->repaint();
    app.processEvents();
  }
}
BENCHMARK(BM_TrendChartAxesThenLines)->Arg(1300)->Arg(600)->Unit(benchmark::kMicrosecond);

void BM_TrendChartNewPointFixedAxes(benchmark::State& state) {
  QApplication& app = offscreenApplication();
  const auto owned = chart();
  ui::TrendChartView& view = *owned;
  const auto points = static_cast<int>(state.range(0));
  std::vector<ui::TrendChartView::Pieces> lines = hourOfLines(0, points);
  view.draw(lines, kStartMs - 3'600'000, kStartMs + 60'000, QStringLiteral("HH:mm"));
  int second = 0;
  for (auto _ : state) {
    ++second;
    // The newest point moves within the values drawn, so that the value axis stays as it is.
    for (std::size_t l = 0; l < lines.size(); ++l)
      lines[l].front().last().setY(3300 + 40 * static_cast<int>(l) + second % 50);
    view.draw(lines, kStartMs - 3'600'000, kStartMs + 60'000, QStringLiteral("HH:mm"));
    view.viewport()->repaint();
    app.processEvents();
  }
}
BENCHMARK(BM_TrendChartNewPointFixedAxes)->Arg(1300)->Arg(600)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
