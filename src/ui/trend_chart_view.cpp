/*
 * Draws a chart of several lines over a date-time axis, where each line may be split into pieces
 * that are held as separate series, so that gaps are not joined. draw is the only way data comes
 * in: it sets the time axis, fits the value axis in fitValues, and then replaces only the lines
 * whose pieces differ from drawn_. drawn_, lines_ and more_ are all indexed by line and are kept
 * in step by setPieces. The wheel and a drag never change an axis here; they emit zoomRequested or
 * panRequested with times read through timeAt, and the owner calls draw again.
 */
#include "ui/trend_chart_view.h"

#include <QChart>
#include <QDateTimeAxis>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "trends/axis_ticks.h"

namespace bms::ui {

namespace {
// The factor is pow(0.8, notches): two notches forward give 0.64, and one notch back gives 1.25.
constexpr double kWheelStep = 0.8; // one notch of the wheel forward: 80 % of the range
} // namespace

TrendChartView::TrendChartView(const QString& title, const QString& unit, const QStringList& names,
                               const QList<QColor>& colours, QWidget* parent)
    : QChartView(new QChart, parent) {
  QChart* c = chart();
  c->setTitle(title);
  c->setMargins(QMargins(2, 2, 2, 2));
  c->setBackgroundRoundness(0);
  // The legend appears only when there are two or more lines; each line's name is its legend
  // entry.
  c->legend()->setVisible(names.size() > 1);
  c->legend()->setAlignment(Qt::AlignTop);
  axisX_ = new QDateTimeAxis(c);
  axisX_->setTickCount(7);
  axisY_ = new QValueAxis(c);
  axisY_->setTitleText(unit);
  axisY_->setLabelFormat(QStringLiteral("%d"));
  c->addAxis(axisX_, Qt::AlignBottom);
  c->addAxis(axisY_, Qt::AlignLeft);
  for (qsizetype i = 0; i < names.size(); ++i) {
    auto* line = new QLineSeries(c);
    line->setName(names[i]);
    // A line with no colour of its own in the list falls back to dark blue.
    QPen pen(colours.value(i, Qt::darkBlue));
    pen.setWidthF(1.0);
    line->setPen(pen);
    c->addSeries(line);
    line->attachAxis(axisX_);
    line->attachAxis(axisY_);
    lines_.push_back(line);
  }
  // One list of extra pieces and one drawn record for each line, so their indexes match lines_
  // from here on.
  more_.resize(lines_.size());
  drawn_.resize(lines_.size());
  setRenderHint(QPainter::Antialiasing);
  setMinimumHeight(150);
  setCursor(Qt::OpenHandCursor);
}

void TrendChartView::draw(const std::vector<Pieces>& lines, qint64 fromMs, qint64 toMs, const QString& format) {
  const QDateTime from = QDateTime::fromMSecsSinceEpoch(fromMs), to = QDateTime::fromMSecsSinceEpoch(toMs);
  // On any change of range or format, every line is emptied before the axis is set. clearLines
  // also resets drawn_, so the loop below draws those lines again.
  if (axisX_->min() != from || axisX_->max() != to || axisX_->format() != format) {
    clearLines();
    axisX_->setFormat(format);
    axisX_->setRange(from, to);
  }
  fitValues(lines);
  // Lines that the caller did not pass are drawn empty.
  static const Pieces kNone;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const Pieces& pieces = i < lines.size() ? lines[i] : kNone;
    // A line whose pieces match what is drawn is skipped, because calling replace on it would lay
    // out all its points again.
    if (pieces != drawn_[i]) setPieces(i, pieces);
  }
}

void TrendChartView::clearLines() {
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (!drawn_[i].empty()) setPieces(i, {});
}

void TrendChartView::setPieces(std::size_t index, const Pieces& pieces) {
  drawn_[index] = pieces;
  QLineSeries* first = lines_.at(index);
  // The first piece goes into the named series made in the constructor; empty Pieces empties that
  // series.
  first->replace(pieces.empty() ? QList<QPointF>() : pieces.front());
  std::vector<QLineSeries*>& more = more_[index];
  for (std::size_t k = 1; k < pieces.size(); ++k) {
    // Piece k (counting from 0) lives in more[k - 1]. A series is created only when the spare ones
    // run out, so more only grows and its series are reused by later draws.
    if (more.size() < k) {
      auto* piece = new QLineSeries(chart());
      piece->setName(first->name());
      piece->setPen(first->pen());
      chart()->addSeries(piece);
      piece->attachAxis(axisX_);
      piece->attachAxis(axisY_);
      // One legend entry per line.
      for (QLegendMarker* marker : chart()->legend()->markers(piece)) marker->setVisible(false);
      more.push_back(piece);
    }
    more[k - 1]->replace(pieces[k]);
  }
  // Spare series after the last piece in use are emptied. For example, with 3 pieces, k starts at
  // 2, so more[0] and more[1] keep pieces 1 and 2. With no pieces, k starts at 0 and every spare
  // is emptied. Series that are already empty are not touched.
  for (std::size_t k = pieces.size() > 0 ? pieces.size() - 1 : 0; k < more.size(); ++k)
    if (more[k]->count() > 0) more[k]->clear();
}

int TrendChartView::pieceCount(int i) const {
  // Only series that hold points are counted, so empty spare series do not add to the count.
  int count = lines_.at(static_cast<std::size_t>(i))->count() > 0 ? 1 : 0;
  for (const QLineSeries* piece : more_.at(static_cast<std::size_t>(i))) count += piece->count() > 0 ? 1 : 0;
  return count;
}

void TrendChartView::fitValues(const std::vector<Pieces>& lines) {
  bool any = false;
  double low = 0, high = 0;
  for (const Pieces& pieces : lines)
    for (const QList<QPointF>& piece : pieces)
      for (const QPointF& p : piece) {
        // The first point sets both bounds; each later point can only widen them.
        low = any ? std::min(low, p.y()) : p.y();
        high = any ? std::max(high, p.y()) : p.y();
        any = true;
      }
  // The margin is 8 % of the spread, but at least 1. Values from 100 to 200 ask for 92 to 208
  // before rounding, and a flat line at 50 asks for 49 to 51.
  const double margin = std::max(1.0, (high - low) * 0.08);
  // With no points at all, the axis takes a default AxisTicks.
  const trends::AxisTicks ticks = any ? trends::roundTicks(low - margin, high + margin) : trends::AxisTicks{};
  // Set again, even to the same, the axis lays out and repaints its chart.
  const bool rangeChanges = axisY_->min() != ticks.min || axisY_->max() != ticks.max;
  const bool ticksChange = axisY_->tickCount() != ticks.count();
  if (!rangeChanges && !ticksChange) return;
  // The lines are emptied before either axis setter runs, and draw then fills them again because
  // drawn_ has been cleared.
  clearLines();
  if (rangeChanges) axisY_->setRange(ticks.min, ticks.max);
  if (ticksChange) axisY_->setTickCount(ticks.count());
}

qint64 TrendChartView::timeAt(const QPoint& pos) const {
  // The point is mapped through the first series' axes, which every series shares.
  const QPointF value = chart()->mapToValue(mapToScene(pos), lines_.empty() ? nullptr : lines_.front());
  return static_cast<qint64>(value.x());
}

void TrendChartView::wheelEvent(QWheelEvent* event) {
  // The angle is counted so that 120 is one notch. Smaller movements divide to 0 and are ignored,
  // so the event can go on to the parent.
  const int notches = event->angleDelta().y() / 120;
  if (notches == 0) {
    event->ignore();
    return;
  }
  // A forward notch gives a factor below 1, which asks to zoom in about the time under the
  // pointer.
  emit zoomRequested(std::pow(kWheelStep, notches), timeAt(event->position().toPoint()));
  event->accept();
}

void TrendChartView::mousePressEvent(QMouseEvent* event) {
  // Only the left button starts a drag; other buttons get the base behaviour.
  if (event->button() != Qt::LeftButton) return QChartView::mousePressEvent(event);
  dragFrom_ = event->position().toPoint();
  setCursor(Qt::ClosedHandCursor);
  event->accept();
}

void TrendChartView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragFrom_) return QChartView::mouseMoveEvent(event);
  const QPoint now = event->position().toPoint();
  // Dragging to the right brings earlier times into view.
  const qint64 delta = timeAt(*dragFrom_) - timeAt(now);
  // dragFrom_ moves only when the time actually changed, so movements too small to change the
  // millisecond value add up instead of being lost.
  if (delta != 0) {
    dragFrom_ = now;
    emit panRequested(delta);
  }
  event->accept();
}

void TrendChartView::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragFrom_) return QChartView::mouseReleaseEvent(event);
  // Clearing the drag start ends the drag; later moves go to the base class until the next left
  // press.
  dragFrom_.reset();
  setCursor(Qt::OpenHandCursor);
  event->accept();
}

} // namespace bms::ui
