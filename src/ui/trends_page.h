#pragma once
// The trends page (TS_Trends): one module's pack voltage, current, SOC, highest and lowest cell and
// highest and lowest temperature over the last hour, 8 hours or 24 hours, in five charts that share
// one time range. The mouse wheel zooms and a drag pans every chart at once; "Whole Span" undoes
// both. The shown range can be saved as a PNG picture or as a CSV file. Single view: the module at
// the selected address; parallel view: the module chosen in the page's box.

#include <QWidget>
#include <array>
#include <cstdint>
#include <filesystem>

#include "trends/trends_model.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace bms::app {
class ChartsWiring;
class Dialogs;
} // namespace bms::app

namespace bms::ui {

class TrendChartView;

class TrendsPage : public QWidget {
  Q_OBJECT
public:
  static constexpr int kCharts = 5;

  TrendsPage(app::ChartsWiring& charts, app::Dialogs& dialogs, std::filesystem::path exportFolder,
             QWidget* parent = nullptr);

  TrendChartView* chart(int i) const { return charts_.at(static_cast<std::size_t>(i)); }
  QComboBox* moduleBox() const { return moduleBox_; }
  QLabel* moduleLabel() const { return moduleLabel_; }
  QPushButton* spanButton(trends::TrendSpan span) const { return spans_.at(static_cast<std::size_t>(span)); }
  QPushButton* wholeSpanButton() const { return wholeSpan_; }
  QPushButton* pngButton() const { return png_; }
  QPushButton* csvButton() const { return csv_; }
  QLabel* status() const { return status_; }

  // The module choice of the view: a box of the 64 modules in parallel, the selected address in single.
  void setParallel(bool parallel);
  bool parallel() const { return parallel_; }
  // Redraws the charts when the module's points or the shown range changed since the last time
  // (always with `force`), and the status line. While the range follows the clock and has moved on
  // by less than a pixel, the charts keep the range drawn: newer points show once it moved a pixel.
  void sync(bool force = false);

  // The shown range of the shown module, all its points, as CSV; false when the file cannot be written.
  bool saveCsv(const std::filesystem::path& file);
  // The five charts as one picture; false when it cannot be written.
  bool savePng(const std::filesystem::path& file);

protected:
  void changeEvent(QEvent* event) override;

private:
  void chooseSpan(trends::TrendSpan span);
  void zoom(double factor, qint64 anchorMs);
  void pan(qint64 deltaMs);
  void exportTo(bool png);
  // Epoch milliseconds of local seconds, by the local time's offset at `near`.
  qint64 epochMs(std::int64_t localSeconds) const;
  std::int64_t localSecondsOf(qint64 epochMs) const;
  void syncStatus(std::size_t points);

  app::ChartsWiring& wiring_;
  trends::TrendsModel& model_;
  app::Dialogs& dialogs_;
  std::filesystem::path exportFolder_;
  std::array<TrendChartView*, kCharts> charts_{};
  QWidget* chartArea_ = nullptr;
  QComboBox* moduleBox_ = nullptr;
  QLabel* moduleLabel_ = nullptr;
  std::array<QPushButton*, 3> spans_{};
  QPushButton* wholeSpan_ = nullptr;
  QPushButton* png_ = nullptr;
  QPushButton* csv_ = nullptr;
  QLabel* status_ = nullptr;
  bool parallel_ = false;

  // Whether the time axis `axis` with points up to `until` is the one drawn moved on by less than a
  // pixel of the charts, and its points by less than a pixel's time.
  bool underAPixelOn(trends::TimeRange axis, std::int64_t until) const;
  // Seconds of the time axis `axis` a pixel of the (narrower) charts holds; 0 before they are laid out.
  double secondsAPixel(trends::TimeRange axis) const;

  std::uint64_t drawnRevision_ = 0;
  trends::TimeRange drawnSpan_{};  // the range shown when last drawn
  trends::TimeRange drawnAxis_{};  // the time axis drawn
  std::int64_t drawnUntil_ = 0;    // the newest time whose points are drawn
  qint64 offsetMs_ = 0;     // epoch ms minus local seconds × 1000 at the drawn range
  qint64 panRemainder_ = 0; // ms of dragging not yet a whole second
};

} // namespace bms::ui
