#pragma once
// The telemetry page (TS_TSBS): the value grid SG_TSBS, the four lamp panels with the battery gauge,
// the query controls of both modes, the colour legend and the cell voltages as bars. The blocks sit where the page's design
// puts them (B_Query at left 96, top 425, below the grid); the page's scroll area takes over on
// small screens. This class shows the page model; the window connects the controls.

#include <QWidget>
#include <memory>

#include "telemetry/cell_bars.h"
#include "telemetry/telemetry_page_model.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace bms::ui {

class CellBarsChart;
class ColourLegend;
class LampGroups;
class ModuleNumberBox;
class RepaintPacer;
class TextGridModel;
class TextGridView;

class TelemetryPage : public QWidget {
  Q_OBJECT
public:
  TelemetryPage(telemetry::TelemetryPageModel& model, telemetry::CellBarsModel& bars, QWidget* parent = nullptr);
  ~TelemetryPage() override;

  TextGridView* grid() const { return grid_; }
  LampGroups& lamps() const { return *lamps_; }
  ColourLegend* legend() const { return legend_; }
  CellBarsChart* cellBars() const { return cellBars_; }

  // Single mode: one query of the selected address, and its automatic query.
  QPushButton* queryButton() const { return query_; }          // B_Query
  QCheckBox* autoQuery() const { return autoQuery_; }          // CB_AutoQuery
  QLineEdit* autoQueryInterval() const { return interval_; }   // CB_AutoQueryInterval
  QGroupBox* autoQueryGroup() const { return autoGroup_; }     // TeGroupBox15
  QLabel* autoQueryLabel() const { return autoLabel_; }        // "Automatic Query:" beside the group
  // Parallel mode: queries of the module chosen by number.
  ModuleNumberBox* moduleNumber() const { return seqNum_; }    // TSBS_SeqNum
  QLabel* moduleNumberLabel() const { return seqNumLabel_; }   // TeLabel1
  QPushButton* onceQuery() const { return onceQuery_; }        // TSBS_OnceQuery
  QCheckBox* cycQuery() const { return cycQuery_; }            // TSBS_CycQuery

  // Lamps and gauge from the model (the grid follows the model by itself).
  void sync();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void buildQueryControls();
  void place();

  telemetry::TelemetryPageModel& model_;
  std::shared_ptr<bool> alive_;
  RepaintPacer* pacer_ = nullptr;
  TextGridModel* gridModel_ = nullptr;
  TextGridView* grid_ = nullptr;
  std::unique_ptr<LampGroups> lamps_;
  ColourLegend* legend_ = nullptr;
  CellBarsChart* cellBars_ = nullptr;

  QLabel* queryLabel_ = nullptr;
  QPushButton* query_ = nullptr;
  QLabel* autoLabel_ = nullptr;
  QGroupBox* autoGroup_ = nullptr;
  QCheckBox* autoQuery_ = nullptr;
  QLineEdit* interval_ = nullptr;
  QLabel* seqNumLabel_ = nullptr;
  ModuleNumberBox* seqNum_ = nullptr;
  QLabel* onceLabel_ = nullptr;
  QPushButton* onceQuery_ = nullptr;
  QLabel* cycLabel_ = nullptr;
  QCheckBox* cycQuery_ = nullptr;
};

} // namespace bms::ui
