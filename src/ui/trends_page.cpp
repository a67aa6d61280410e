/*
 * Builds the trends page: a top row with the module choice, the span buttons, Whole Span and the
 * two export buttons; a status line; and a grid of five TrendChartViews. Every user action changes
 * the shared model's range or module and then calls sync(true). sync reads the model's points for
 * the shown range, splits each series at gaps, and gives each chart its pieces, with times in
 * epoch ms. The model works in local seconds. offsetMs_, set by sync, converts in both directions,
 * so times from a wheel or drag on a chart come back as local seconds. The drawn* fields let
 * unforced calls skip a redraw.
 */
#include "ui/trends_page.h"

#include <QButtonGroup>
#include <QChart>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <fstream>

#include "app/charts_wiring.h"
#include "app/dialogs.h"
#include "link/message.h"
#include "trends/flat_runs.h"
#include "trends/local_time.h"
#include "trends/trend_gaps.h"
#include "ui/message_text.h"
#include "ui/qt_text.h"
#include "ui/trend_chart_view.h"
#include "ui/window_language.h"

namespace bms::ui {

namespace {

using trends::TrendSeries;
using trends::TrendSpan;

// One chart's title and axis unit, both untranslated, and the series it draws as its lines, in
// order.
struct ChartSpec {
  const char* title;
  const char* unit;
  std::vector<TrendSeries> series;
};

// The order sets each chart's place in the grid: charts 0 to 3 go two to a row, and chart 4 spans
// the bottom row.
const std::array<ChartSpec, TrendsPage::kCharts> kChartSpecs = {{
    {BMS_TR("Pack voltage"), BMS_TR("mV"), {TrendSeries::PackVoltage}},
    {BMS_TR("Current"), BMS_TR("mA"), {TrendSeries::Current}},
    {BMS_TR("SOC"), "%", {TrendSeries::Soc}},
    {BMS_TR("Cell voltage"), BMS_TR("mV"), {TrendSeries::HighestCell, TrendSeries::LowestCell}},
    {BMS_TR("Temperature"), "°C", {TrendSeries::HighestTemperature, TrendSeries::LowestTemperature}},
}};

// A chart with two lines takes these two colours in order; a chart with one line takes the single
// colour.
const QList<QColor> kLineColours = {QColor("#c0392b"), QColor("#2471a3")};
const QColor kSingleColour("#1e8449");

// Indexed by TrendSpan value, because the constructor casts the button index to TrendSpan.
constexpr std::array<const char*, 3> kSpanCaptions = {BMS_TR("1 h"), BMS_TR("8 h"), BMS_TR("24 h")};

// Points drawn per line at most: one for each pixel of the plot's width, the lowest and the highest
// of every two pixels. Qt Charts lays out and strokes every point again at each redraw.
int maxPoints(const TrendChartView* chart) {
  // At least 200 points, which also covers the time before layout, when the plot width is still 0.
  return std::max(200, static_cast<int>(chart->chart()->plotArea().width()));
}

// Chooses the label format from the axis width. Up to 15 minutes shows seconds, so 1 h (3600 s)
// gives HH:mm and 24 h (86400 s) gives dd HH:mm.
QString axisFormat(std::int64_t widthSeconds) {
  if (widthSeconds <= 15 * 60) return QStringLiteral("HH:mm:ss");
  if (widthSeconds <= 12 * 3600) return QStringLiteral("HH:mm");
  return QStringLiteral("dd HH:mm");
}

} // namespace

TrendsPage::TrendsPage(app::ChartsWiring& charts, app::Dialogs& dialogs, std::filesystem::path exportFolder,
                       QWidget* parent)
    : QWidget(parent), wiring_(charts), model_(charts.trends), dialogs_(dialogs),
      exportFolder_(std::move(exportFolder)) {
  setObjectName(QStringLiteral("TrendsPanel"));

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral(BMS_TR("Module:")), this));
  moduleBox_ = new QComboBox(this);
  moduleBox_->setObjectName(QStringLiteral("TrendsModule"));
  // Each item's data is its address, 1 to 64; the box's handler copies it into
  // wiring_.chosenAddress.
  for (int n = 1; n <= 64; ++n) moduleBox_->addItem(QString::number(n), n);
  moduleBox_->setMaxVisibleItems(16);
  moduleLabel_ = new QLabel(this);
  moduleLabel_->setObjectName(QStringLiteral("TrendsAddress"));
  moduleLabel_->setProperty(kOwnText, true);
  top->addWidget(moduleBox_);
  top->addWidget(moduleLabel_);
  top->addSpacing(16);

  auto* group = new QButtonGroup(this);
  for (std::size_t i = 0; i < spans_.size(); ++i) {
    auto* b = new QPushButton(QString::fromLatin1(kSpanCaptions[i]), this);
    b->setObjectName(QStringLiteral("TrendsSpan%1").arg(i));
    b->setCheckable(true);
    group->addButton(b);
    top->addWidget(b);
    spans_[i] = b;
    connect(b, &QPushButton::clicked, this, [this, i] { chooseSpan(static_cast<TrendSpan>(i)); });
  }
  // Checks the button for the model's current span, so the page opens showing the model's state.
  spans_[static_cast<std::size_t>(model_.range().span())]->setChecked(true);
  wholeSpan_ = new QPushButton(QStringLiteral(BMS_TR("Whole Span")), this);
  wholeSpan_->setObjectName(QStringLiteral("TrendsWholeSpan"));
  wholeSpan_->setToolTip(QStringLiteral(BMS_TR("Mouse wheel: zoom; drag: pan")));
  top->addWidget(wholeSpan_);
  top->addSpacing(16);
  png_ = new QPushButton(QStringLiteral(BMS_TR("Save PNG")), this);
  png_->setObjectName(QStringLiteral("TrendsSavePng"));
  csv_ = new QPushButton(QStringLiteral(BMS_TR("Save CSV")), this);
  csv_->setObjectName(QStringLiteral("TrendsSaveCsv"));
  top->addWidget(png_);
  top->addWidget(csv_);
  top->addStretch(1);

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("TrendsStatus"));
  status_->setProperty(kOwnText, true);
  status_->setTextFormat(Qt::PlainText);

  chartArea_ = new QWidget(this);
  chartArea_->setObjectName(QStringLiteral("TrendsCharts"));
  auto* grid = new QGridLayout(chartArea_);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(4);
  for (std::size_t i = 0; i < charts_.size(); ++i) {
    const ChartSpec& spec = kChartSpecs[i];
    QStringList names;
    for (TrendSeries s : spec.series) names << qs(trends::seriesName(s));
    auto* view = new TrendChartView(QString::fromLatin1(spec.title), QString::fromUtf8(spec.unit), names,
                                    spec.series.size() > 1 ? kLineColours : QList<QColor>{kSingleColour}, chartArea_);
    view->setObjectName(QStringLiteral("TrendChart%1").arg(i));
    charts_[i] = view;
    // Two a row; the last one the whole width.
    const int row = static_cast<int>(i) / 2, column = static_cast<int>(i) % 2;
    // The last chart (i = 4) sits at row 2 and spans both columns.
    grid->addWidget(view, row, column, 1, i + 1 == charts_.size() ? 2 : 1);
    connect(view, &TrendChartView::zoomRequested, this, &TrendsPage::zoom);
    connect(view, &TrendChartView::panRequested, this, &TrendsPage::pan);
  }

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(6, 6, 6, 6);
  column->addLayout(top);
  column->addWidget(status_);
  column->addWidget(chartArea_, 1);
  setMinimumSize(760, 520);

  // The address is written to the wiring before the model selects it, so trendsAddress in sync
  // already sees the new module.
  connect(moduleBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index < 0) return;
    wiring_.chosenAddress = moduleBox_->itemData(index).toInt();
    model_.select(wiring_.chosenAddress);
    sync(true);
  });
  connect(wholeSpan_, &QPushButton::clicked, this, [this] {
    model_.range().reset();
    sync(true);
  });
  connect(png_, &QPushButton::clicked, this, [this] { exportTo(true); });
  connect(csv_, &QPushButton::clicked, this, [this] { exportTo(false); });
  // Starts in single view; setParallel also does the first forced sync.
  setParallel(false);
}

void TrendsPage::setParallel(bool parallel) {
  parallel_ = parallel;
  moduleBox_->setVisible(parallel);
  moduleLabel_->setVisible(!parallel);
  // The box is moved to the wiring's address under a QSignalBlocker, so its change handler does
  // not run select and sync a second time. An address missing from the box gives -1 from findData,
  // which is clamped to the first item.
  if (parallel && moduleBox_->currentData().toInt() != wiring_.chosenAddress) {
    const QSignalBlocker quiet(moduleBox_);
    moduleBox_->setCurrentIndex(std::max(0, moduleBox_->findData(wiring_.chosenAddress)));
  }
  sync(true);
}

void TrendsPage::chooseSpan(TrendSpan span) {
  model_.range().setSpan(span);
  sync(true);
}

qint64 TrendsPage::epochMs(std::int64_t localSeconds) const { return localSeconds * 1000 + offsetMs_; }

// Reverses epochMs; integer division drops the milliseconds below a second, rounding toward zero.
std::int64_t TrendsPage::localSecondsOf(qint64 epochMs) const { return (epochMs - offsetMs_) / 1000; }

void TrendsPage::zoom(double factor, qint64 anchorMs) {
  const std::int64_t now = wiring_.now();
  // The anchor comes back to local seconds through the offset of the range that is drawn now.
  model_.range().zoom(factor, localSecondsOf(anchorMs), now);
  sync(true);
}

void TrendsPage::pan(qint64 deltaMs) {
  // Drag movements add up, and only whole seconds go to the model. For example, 700 ms then 500 ms
  // make 1200 ms: the page pans 1 s and keeps 200 ms. -1500 ms pans -1 s and keeps -500 ms.
  panRemainder_ += deltaMs;
  const qint64 seconds = panRemainder_ / 1000;
  if (seconds == 0) return;
  panRemainder_ -= seconds * 1000;
  model_.range().pan(seconds, wiring_.now());
  sync(true);
}

void TrendsPage::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) sync(true); // the address and status lines
}

void TrendsPage::sync(bool force) {
  const int module = wiring_.trendsAddress(parallel_);
  moduleLabel_->setText(shown(link::Message(BMS_TR("address %1 (the selected address)"), module)));
  for (std::size_t i = 0; i < spans_.size(); ++i)
    spans_[i]->setChecked(static_cast<std::size_t>(model_.range().span()) == i);
  wholeSpan_->setEnabled(model_.range().zoomed());

  const std::int64_t now = wiring_.now();
  const trends::TimeRange span = model_.range().shown(now);
  // A call that is not forced, with the same revision and the same span, returns before anything
  // is read.
  const bool sameData = !force && model_.revision() == drawnRevision_;
  if (sameData && span == drawnSpan_) return;
  drawnSpan_ = span;
  drawnRevision_ = model_.revision();
  std::vector<trends::TrendPoint> points = model_.points(span);
  const std::size_t inSpan = points.size();
  // The whole span, not zoomed, fits the data it has rather than showing it empty on the left.
  const bool whole = !model_.range().zoomed() && model_.range().following();
  trends::TimeRange range = whole && !points.empty() ? trends::fitToData(span, points.front().time) : span;
  std::int64_t until = span.to;
  // The under-a-pixel check applies only to calls that are not forced; forced calls always redraw
  // from the new range.
  if (!force && underAPixelOn(range, until)) {
    // Under a pixel on, a redraw would show nothing new: the drawn range stays, and a chart whose
    // lines in it did not change (newer points fall outside it) is not drawn again.
    if (sameData) return;
    range = drawnAxis_;
    until = drawnUntil_;
    points = model_.points({range.from, until});
  } else if (model_.range().following() && secondsAPixel(range) > 1) {
    // Records of the second now may still come; drawn with the next pixel's move, they do not
    // bring a redraw of their own.
    until = span.to - 1;
    // The range starts at the span's start or at its first point: the points read for the span are
    // the range's, less the newest second, cut off rather than read again.
    while (!points.empty() && points.back().time > until) points.pop_back();
  }
  // Recorded before drawing, so the next unforced call measures its movement from this axis and
  // this newest time.
  drawnAxis_ = range;
  drawnUntil_ = until;
  const std::vector<trends::TimeRange> gaps = trends::gaps(points, trends::gapSeconds(points));

  // The local time's offset from UTC at the range's end (a jump of the clock inside is not drawn).
  const link::DateTime end = trends::dateTimeOf(range.to);
  const QDateTime local(QDate(end.year, end.month, end.day), QTime(end.hour, end.minute, end.second));
  // Set before the chart loop because epochMs uses it for every point and for both axis ends. zoom
  // and pan read it back through localSecondsOf until the next draw.
  offsetMs_ = local.toMSecsSinceEpoch() - range.to * 1000;

  for (std::size_t i = 0; i < charts_.size(); ++i) {
    TrendChartView* view = charts_[i];
    // The limit comes from each chart's own plot width, so the full-width chart may get more
    // points than a half-width one.
    const std::size_t limit = static_cast<std::size_t>(maxPoints(view));
    std::vector<TrendChartView::Pieces> lines;
    for (TrendSeries series : kChartSpecs[i].series) {
      TrendChartView::Pieces& pieces = lines.emplace_back();
      // Each series becomes one piece for each gap-free cut of its points, so lines are never
      // joined across a gap.
      for (const auto& cut : trends::splitAtGaps(trends::seriesPoints(points, series, range, limit), gaps)) {
        const std::vector<trends::SeriesPoint> piece = trends::withoutFlatRunInsides(cut);
        QList<QPointF>& line = pieces.emplace_back();
        line.reserve(static_cast<qsizetype>(piece.size()));
        for (const trends::SeriesPoint& p : piece) line.append(QPointF(static_cast<qreal>(epochMs(p.time)), p.value));
      }
    }
    // The axis format follows the range's width in seconds, not in milliseconds.
    view->draw(lines, epochMs(range.from), epochMs(range.to), axisFormat(range.to - range.from));
  }
  // The status counts the points read for the whole span, before any trimming of the newest second
  // or reuse of the drawn range.
  syncStatus(inSpan);
}

bool TrendsPage::underAPixelOn(trends::TimeRange axis, std::int64_t until) const {
  // Following, the span moves on every second; over an hour a second is a sixth of a pixel, and a
  // redraw for it costs as much as one for a new point. A fitted axis stays put between its steps
  // while points come: they wait for a pixel's time too.
  const std::int64_t moved = axis.to - drawnAxis_.to;
  const std::int64_t newer = until - drawnUntil_;
  const double pixel = secondsAPixel(drawnAxis_);
  // Returns false, forcing a redraw, before layout (pixel 0), when the axis width changed (zoom or
  // span), or when the axis or its points went back in time. For example, on a 1 h axis at 6 s a
  // pixel, a move of 4 s is skipped and a move of 6 s redraws.
  if (pixel <= 0 || axis.to - axis.from != drawnAxis_.to - drawnAxis_.from || moved < 0 || newer < 0) return false;
  return static_cast<double>(std::max(moved, newer)) < pixel;
}

double TrendsPage::secondsAPixel(trends::TimeRange axis) const {
  // Chart 0 is a half-width chart, so a pixel here holds at least as much time as one of the
  // full-width chart.
  const double pixels = charts_[0]->chart()->plotArea().width();
  if (axis.to <= axis.from || pixels < 1) return 0;
  return static_cast<double>(axis.to - axis.from) / pixels;
}

void TrendsPage::syncStatus(std::size_t points) {
  QString text = shown(link::Message(BMS_TR("Module %1: %2 points shown"), wiring_.trendsAddress(parallel_), points));
  switch (model_.historyState()) {
  case trends::HistoryState::None: break;
  case trends::HistoryState::Loading: text += shown(BMS_TR("; reading the record log...")); break;
  case trends::HistoryState::Loaded:
    text += shown(link::Message(BMS_TR("; %1 from the record log (read in %2 ms)"), model_.historySize(),
                                wiring_.lastHistoryReadMs()));
    break;
  case trends::HistoryState::Failed:
    text += shown(BMS_TR("; the record log could not be read: ")) + qs(model_.historyError());
    break;
  }
  // The range also counts as zoomed when it has stopped following the clock.
  if (model_.range().zoomed() || !model_.range().following()) text += shown(BMS_TR("; zoomed"));
  status_->setText(text);
}

bool TrendsPage::saveCsv(const std::filesystem::path& file) {
  // The CSV reads every point of the shown range again, not the reduced points that the charts
  // draw.
  const std::string text = trends::trendsCsv(model_.points(model_.range().shown(wiring_.now())));
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  // The stream's state after close reports whether opening, writing or closing failed.
  return static_cast<bool>(out);
}

// grab renders the chart area at its current size, so the picture holds all five charts as they
// appear on screen.
bool TrendsPage::savePng(const std::filesystem::path& file) { return chartArea_->grab().save(qsPath(file), "PNG"); }

void TrendsPage::exportTo(bool png) {
  const auto file = png ? dialogs_.chooseSaveFile(BMS_TR("Save the trends as a picture"), BMS_TR("PNG picture|*.png"), exportFolder_)
                        : dialogs_.chooseSaveFile(BMS_TR("Save the trends as CSV"), BMS_TR("CSV file|*.csv"), exportFolder_);
  // No file chosen means nothing is written and no message is shown.
  if (!file) return;
  if (!(png ? savePng(*file) : saveCsv(*file))) dialogs_.inform(link::Message(BMS_TR("Fail to write %1!"), file->string()));
}

} // namespace bms::ui
