/*
 * Draws the cell voltages of a CellBarsModel as a stacked bar chart of three bar sets, with two
 * scatter series for markers. The constructor builds the chart once, giving each set one zero bar
 * per cell, and chains into the model's onChange so each change calls sync; sync only replaces
 * values, marker points, the value-axis range and the title. Each cell carries its voltage in one
 * set and zero in the others, so stacking shows one bar per cell coloured by its role. alive_ lets
 * the chained callback tell whether the chart still exists.
 */
#include "ui/cell_bars_chart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLegendMarker>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

#include "ui/message_text.h"
#include "ui/qt_text.h"
#include "ui/window_language.h"

namespace bms::ui {

namespace {

// Indexed by Set: Normal, Highest, Lowest.
constexpr const char* kColours[] = {"#7fa7c9", "#e4572e", "#2a6f97"};
constexpr const char* kNames[] = {BMS_TR("Cell"), BMS_TR("Highest"), BMS_TR("Lowest")};
const QColor kBalancingColour("#f2a541");
const QColor kMissingColour("#8a8a8a");

} // namespace

CellBarsChart::CellBarsChart(telemetry::CellBarsModel& model, QWidget* parent)
    : QWidget(parent), model_(model), alive_(std::make_shared<bool>(true)) {
  setObjectName(QStringLiteral("CellBars"));
  auto* chart = new QChart;
  chart->setProperty(kOwnText, true); // the title follows the record (sync)
  chart->setMargins(QMargins(2, 2, 2, 2));
  chart->setBackgroundRoundness(0);
  chart->legend()->setAlignment(Qt::AlignBottom);
  QFont title = chart->titleFont();
  title.setBold(true);
  chart->setTitleFont(title);
  // Smaller than the window's font, so that whole entries and all sixteen numbers fit.
  QFont small = chart->legend()->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  chart->legend()->setFont(small);

  auto* bars = new QStackedBarSeries(chart);
  for (int s = Normal; s <= Lowest; ++s) {
    sets_[s] = new QBarSet(QString::fromLatin1(kNames[s]), bars);
    sets_[s]->setColor(QColor(QString::fromLatin1(kColours[s])));
    sets_[s]->setBorderColor(sets_[s]->color().darker(130));
    // Each set starts with one zero per cell, so sync can replace values by cell index.
    for (std::size_t c = 0; c < telemetry::kCells; ++c) sets_[s]->append(0);
    bars->append(sets_[s]);
  }
  bars->setBarWidth(0.7);
  chart->addSeries(bars);

  auto marker = [chart](const QString& name, QScatterSeries::MarkerShape shape, const QColor& colour) {
    auto* series = new QScatterSeries(chart);
    series->setName(name);
    series->setMarkerShape(shape);
    series->setMarkerSize(9);
    series->setColor(colour);
    series->setBorderColor(colour.darker(140));
    chart->addSeries(series);
    return series;
  };
  balancing_ = marker(QStringLiteral(BMS_TR("Balancing")), QScatterSeries::MarkerShapeTriangle, kBalancingColour);
  missing_ = marker(QStringLiteral(BMS_TR("Missing")), QScatterSeries::MarkerShapeRotatedRectangle, kMissingColour);

  auto* axisX = new QBarCategoryAxis(chart);
  for (std::size_t c = 1; c <= telemetry::kCells; ++c) axisX->append(QString::number(c));
  axisX->setLabelsFont(small);
  axisY_ = new QValueAxis(chart);
  axisY_->setLabelFormat(QStringLiteral("%d"));
  axisY_->setTitleText(QStringLiteral(BMS_TR("mV")));
  chart->addAxis(axisX, Qt::AlignBottom);
  chart->addAxis(axisY_, Qt::AlignLeft);
  // Both axes go to every series, scatter series included, so markers are placed by cell index and
  // millivolts like the bars.
  for (QAbstractSeries* series : chart->series()) {
    series->attachAxis(axisX);
    series->attachAxis(axisY_);
  }

  view_ = new QChartView(chart, this);
  view_->setRenderHint(QPainter::Antialiasing);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);

  std::weak_ptr<bool> alive = alive_;
  // Keeps whatever onChange the model already had and calls it first, so this chart adds a
  // listener rather than replacing one.
  model_.onChange = [this, alive, earlier = std::move(model_.onChange)] {
    if (earlier) earlier();
    if (!alive.expired()) sync();
  };
  sync();
}

// Resetting alive_ expires the callback's weak copy, so a model change after the chart is gone
// skips sync; the callback itself stays in the model.
CellBarsChart::~CellBarsChart() { alive_.reset(); }

void CellBarsChart::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Re-syncs on a language change so the title is shown again in the new language.
  if (event->type() == QEvent::LanguageChange) sync();
}

QChart* CellBarsChart::chart() const { return view_->chart(); }

void CellBarsChart::sync() {
  const telemetry::CellBars& b = model_.bars();
  // The bars stand on a floor below the lowest cell, so that millivolts between cells show.
  const int low = b.lowestMv.value_or(3000), high = b.highestMv.value_or(3600);
  const int margin = std::max(20, (high - low) / 2);
  const int floor = std::max(0, (low - 2 * margin) / 10 * 10);
  const int top = (high + margin + 9) / 10 * 10;

  QList<QPointF> balancing, missing;
  for (std::size_t c = 0; c < telemetry::kCells; ++c) {
    const telemetry::CellBar& bar = b.bars[c];
    const int index = static_cast<int>(c);
    const Set set = bar.highest ? Highest : bar.lowest ? Lowest : Normal;
    // A missing cell gets zero in all three sets, so only its marker shows.
    for (int s = Normal; s <= Lowest; ++s) sets_[s]->replace(index, !bar.missing && s == set ? bar.mv : 0);
    // Missing markers sit 4% of the range above the floor and are left out while the model is
    // empty.
    if (bar.missing && !model_.empty()) missing.append(QPointF(index, floor + (top - floor) * 0.04));
    // The balancing triangle sits 5% of the range above the top of its bar.
    if (bar.balancing) balancing.append(QPointF(index, bar.mv + (top - floor) * 0.05));
  }
  balancing_->replace(balancing);
  missing_->replace(missing);
  axisY_->setRange(floor, top);
  axisY_->applyNiceNumbers();
  // An empty model shows the plain caption; otherwise the spread text becomes the title.
  chart()->setTitle(shown(model_.empty() ? link::Message(BMS_TR("Cell voltages")) : telemetry::spreadText(b)));
}

} // namespace bms::ui
