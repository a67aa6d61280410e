#pragma once
// One chart of the trends page (Qt Charts): line series over a time axis. The mouse wheel asks to
// zoom about the time under the pointer and a drag asks to pan; the page applies both to all its
// charts at once, so they keep one time range.

#include <QChartView>
#include <QDateTime>
#include <QPoint>
#include <optional>
#include <vector>

class QDateTimeAxis;
class QLineSeries;
class QValueAxis;

namespace bms::ui {

class TrendChartView : public QChartView {
  Q_OBJECT
public:
  // One line per name, in the given colours; `unit` titles the value axis.
  TrendChartView(const QString& title, const QString& unit, const QStringList& names, const QList<QColor>& colours,
                 QWidget* parent = nullptr);

  // The first piece of line i; the pieces after a gap are series of their own.
  QLineSeries* line(int i) const { return lines_.at(static_cast<std::size_t>(i)); }
  // Pieces of one line, not joined to one another (a gap in the records between them).
  using Pieces = std::vector<QList<QPointF>>;
  // The lines (pieces by line, x in ms since the epoch) over the time range [fromMs, toMs], the
  // value axis fitted to them with a margin. Each line's shape is worked out once: the axes are set
  // while the lines are empty, as a change of either axis lays out every point drawn. A line as
  // drawn is left alone, and so is the whole chart when nothing changed: a redraw costs milliseconds.
  void draw(const std::vector<Pieces>& lines, qint64 fromMs, qint64 toMs, const QString& format);
  // How many pieces line i shows now.
  int pieceCount(int i) const;
  int lineCount() const { return static_cast<int>(lines_.size()); }
  QDateTimeAxis* timeAxis() const { return axisX_; }
  QValueAxis* valueAxis() const { return axisY_; }

  // Epoch ms of the time axis at a point of the view.
  qint64 timeAt(const QPoint& pos) const;

signals:
  void zoomRequested(double factor, qint64 anchorMs);
  void panRequested(qint64 deltaMs);

protected:
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  void setPieces(std::size_t i, const Pieces& pieces);
  // Empties every line before an axis changes, so that the change lays out no point.
  void clearLines();
  void fitValues(const std::vector<Pieces>& lines);

  std::vector<QLineSeries*> lines_;
  std::vector<Pieces> drawn_; // by line, as the series hold them
  std::vector<std::vector<QLineSeries*>> more_; // pieces after the first, by line; spare ones empty
  QDateTimeAxis* axisX_ = nullptr;
  QValueAxis* axisY_ = nullptr;
  std::optional<QPoint> dragFrom_;
};

} // namespace bms::ui
