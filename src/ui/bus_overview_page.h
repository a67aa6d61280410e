#pragma once
// The bus overview page (TS_BusOverview) of the parallel view: a table of the present module slots
// with the SOC, pack voltage, current, cell spread, highest temperature, state and age of each one's
// last record. A click on a column's header sorts by it (again: the other way); the worst value of
// each column is painted; a click on a row reports its slot (the window opens the module's detail
// as a click on its run-state picture does). While a mouse button is down on the table, no row
// moves, so the module clicked is the one pointed at.

#include <QWidget>
#include <functional>

#include "telemetry/bus_overview.h"

class QTableView;

namespace bms::ui {

class OverviewTableModel;

class BusOverviewPage : public QWidget {
  Q_OBJECT
public:
  explicit BusOverviewPage(telemetry::BusOverview& overview, QWidget* parent = nullptr);

  QTableView* table() const { return table_; }

  // Runs `refresh` (which rebuilds the overview's rows) and shows the rows it leaves.
  void sync(const std::function<void()>& refresh);

  bool eventFilter(QObject* watched, QEvent* event) override;

protected:
  void changeEvent(QEvent* event) override;

signals:
  void rowClicked(int slot);

private:
  telemetry::BusOverview& overview_;
  OverviewTableModel* model_ = nullptr;
  QTableView* table_ = nullptr;
  int pressedSlot_ = -1; // the module of the row the mouse button went down on
};

} // namespace bms::ui
