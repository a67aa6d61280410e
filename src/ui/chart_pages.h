#pragma once
// The pages of charts in the window: the trends page (both views) and the bus overview (parallel
// view). They are redrawn from the poll tick a few times a second while on the screen, never from
// the receive path; a click on a row of the overview opens the module's detail dialog.

#include <QObject>
#include <cstdint>

namespace bms::app {
class Dialogs;
} // namespace bms::app

namespace bms::ui {

class BusOverviewPage;
class CellBarsChart;
class MainForm;
class TrendsPage;

class ChartPages : public QObject {
  Q_OBJECT
public:
  static constexpr std::int64_t kRedrawMs = 250;

  ChartPages(MainForm& form, app::Dialogs& dialogs);

  TrendsPage* trendsPage() const { return trends_; }
  BusOverviewPage* overviewPage() const { return overview_; }

private:
  void onTick();

  MainForm& form_;
  TrendsPage* trends_ = nullptr;
  BusOverviewPage* overview_ = nullptr;
  std::int64_t drawnAtMs_ = 0;
};

} // namespace bms::ui
