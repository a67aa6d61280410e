#pragma once
// The module detail dialog (TSerialNum): the record last stored for one module slot, laid out like
// the telemetry page (value grid SG_TSBS of 6 x 19 cells, the four lamp panels, the battery gauge),
// with the slot's link statistics beside it and its cell voltages as bars. The window fills the model and shows the dialog
// modally; the statistics follow the poll while it is open. It never grows past the screen: its
// contents scroll inside it and its Close button stays in view.

#include <QDialog>
#include <array>
#include <memory>

#include "telemetry/cell_bars.h"
#include "telemetry/link_statistics.h"
#include "telemetry/module_detail_model.h"

class QLabel;

namespace bms::ui {

class CellBarsChart;
class LampGroups;
class TextGridModel;
class TextGridView;

class ModuleDetailDialog : public QDialog {
  Q_OBJECT
public:
  ModuleDetailDialog(telemetry::ModuleDetailModel& model, telemetry::CellBarsModel& bars,
                     telemetry::LinkStatistics& statistics, QWidget* parent = nullptr);
  ~ModuleDetailDialog() override;

  TextGridView* grid() const { return grid_; }
  LampGroups& lamps() const { return *lamps_; }
  CellBarsChart* cellBars() const { return cellBars_; }
  // "Requests", "Answers", "Timeouts", "Bad frames", "Last round trip" values, in this order.
  QLabel* statistic(int row) const { return statistics_.at(static_cast<std::size_t>(row)); }

  // Copies caption, lamps, gauge and statistics from the models.
  void sync();

protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void syncStatistics();

  telemetry::ModuleDetailModel& model_;
  telemetry::LinkStatistics& linkStatistics_;
  std::shared_ptr<bool> alive_;
  TextGridModel* gridModel_ = nullptr;
  TextGridView* grid_ = nullptr;
  std::unique_ptr<LampGroups> lamps_;
  CellBarsChart* cellBars_ = nullptr;
  std::array<QLabel*, 5> statistics_{};
};

} // namespace bms::ui
