#pragma once
// The cell voltages of a record as bars (Qt Charts): the highest cell and the lowest cell in colours
// of their own, a marker above each cell that is balancing, a marker at the foot of each missing
// cell, and the spread as the chart's title. Follows a CellBarsModel.

#include <QWidget>
#include <memory>

#include "telemetry/cell_bars.h"

class QBarSet;
class QChart;
class QChartView;
class QScatterSeries;
class QValueAxis;

namespace bms::ui {

class CellBarsChart : public QWidget {
  Q_OBJECT
public:
  // The bar sets, one colour each; a cell has its value in exactly one of them.
  enum Set { Normal, Highest, Lowest };

  explicit CellBarsChart(telemetry::CellBarsModel& model, QWidget* parent = nullptr);
  ~CellBarsChart() override;

  QChart* chart() const;
  QBarSet* set(Set s) const { return sets_[s]; }
  QScatterSeries* balancing() const { return balancing_; }
  QScatterSeries* missing() const { return missing_; }
  QValueAxis* valueAxis() const { return axisY_; }

  void sync();

protected:
  void changeEvent(QEvent* event) override;

private:
  telemetry::CellBarsModel& model_;
  std::shared_ptr<bool> alive_;
  QChartView* view_ = nullptr;
  QBarSet* sets_[3] = {};
  QScatterSeries* balancing_ = nullptr;
  QScatterSeries* missing_ = nullptr;
  QValueAxis* axisY_ = nullptr;
};

} // namespace bms::ui
