/*
 * Puts the trends page and the bus overview page into their content widgets and redraws them from
 * the form's tick, at most once per kRedrawMs and only the page that is active. A click on an
 * overview row asks the telemetry core to show that slot's detail, and only when it accepts does
 * the detail dialog run, modally. The refresh handler keeps the trends page's parallel flag in
 * step with the window's mode.
 */
#include "ui/chart_pages.h"

#include <QVBoxLayout>

#include "app/main_window_state.h"
#include "ui/bus_overview_page.h"
#include "ui/main_form.h"
#include "ui/module_detail_dialog.h"
#include "ui/telemetry_pages.h"
#include "ui/trends_page.h"

namespace bms::ui {

namespace {

// A zero-margin layout, so the page fills its content widget.
template <typename T> T* fill(QWidget* content, T* page) {
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(page);
  return page;
}

} // namespace

ChartPages::ChartPages(MainForm& form, app::Dialogs& dialogs) : QObject(&form), form_(form) {
  setObjectName(QStringLiteral("ChartPages"));
  app::MainWindowState& state = form.state();
  trends_ = fill(form.pageContent(app::Page::Trends),
                 new TrendsPage(state.charts(), dialogs, state.folders().application()));
  overview_ = fill(form.pageContent(app::Page::BusOverview), new BusOverviewPage(state.charts().overview));

  connect(overview_, &BusOverviewPage::rowClicked, this, [this](int slot) {
    TelemetryPages* pages = form_.telemetryPages();
    // No dialog when there are no telemetry pages or showDetail refuses the slot; exec blocks
    // until the dialog closes.
    if (pages && form_.state().telemetry().showDetail(slot)) pages->detailDialog()->exec();
  });
  form.addTickHandler([this] { onTick(); });
  form.addRefreshHandler([this] {
    const bool parallel = form_.state().parallelMode();
    // setParallel is called only when the mode actually changed.
    if (trends_->parallel() != parallel) trends_->setParallel(parallel);
  });
}

void ChartPages::onTick() {
  app::MainWindowState& state = form_.state();
  const std::int64_t now = state.clock().monotonicMs();
  // Example with ticks every 100 ms: drawn at 1000, the tick at 1200 is skipped and the one at
  // 1300 draws. The stamp also advances when no chart page is active.
  if (now - drawnAtMs_ < kRedrawMs) return;
  drawnAtMs_ = now;
  const auto& active = state.view().activePage();
  if (active == app::Page::Trends) trends_->sync();
  // The overview's rows are rebuilt inside sync, and only while that page is active.
  if (active == app::Page::BusOverview) overview_->sync([&state] { state.charts().refreshOverview(); });
}

} // namespace bms::ui
