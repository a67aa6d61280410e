/*
 * Builds the ADC page from three read-only grids over the calibration state's ADC grids, their
 * context menus and the query controls, and keeps those controls in step with the core. A single
 * query or each Timer2 tick calls the calibration wiring; ticking the automatic box asks the
 * wiring to start with the typed period, then starts Timer2 and locks window controls, saving
 * their enabled states for unticking to give back. sync runs on every form tick and refresh.
 */
#include "ui/adc_page.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "link/message.h"
#include "ui/main_form.h"
#include "ui/period_key_filter.h"
#include "ui/qt_text.h"
#include "ui/text_grid_model.h"
#include "ui/text_grid_view.h"

namespace bms::ui {

namespace {

// Grid sizes in pixels; the first, label column is a little wider.
constexpr int kRowHeight = 30;
constexpr int kColumnWidth = 100;
constexpr int kLabelColumnWidth = 115;

} // namespace

AdcPage::AdcPage(MainForm& form, app::Dialogs& dialogs, QWidget* content)
    : QWidget(content), form_(form), state_(form.state()) {
  setObjectName(QStringLiteral("AdcPage"));
  calibration::AdcGrids& grids = state_.calibration().adc;
  voltage_ = addGrid(grids.voltage, "SG_VADC");
  current_ = addGrid(grids.current, "SG_CADC");
  temperature_ = addGrid(grids.temperature, "SG_TADC");

  // SG_VADC's two entries concern parameter grids that this tool does not show: they do nothing.
  auto* voltageMenu = new QMenu(voltage_);
  voltageMenu->setObjectName(QStringLiteral("PM_VADC"));
  voltageMenu->addAction(QStringLiteral(BMS_TR("导入BMS初始参数    ")))->setObjectName(QStringLiteral("PM_VADC_Import"));
  voltageMenu->addAction(QStringLiteral(BMS_TR("清除所有BMS参数    ")))->setObjectName(QStringLiteral("PM_VADC_Clear"));
  // The menu pops up where the view's viewport was clicked, mapped to screen coordinates.
  connect(voltage_, &QWidget::customContextMenuRequested, voltageMenu,
          [this, voltageMenu](const QPoint& at) { voltageMenu->popup(voltage_->viewport()->mapToGlobal(at)); });
  // SG_CADC and SG_TADC carry the communication log's menu.
  for (TextGridView* view : {current_, temperature_}) {
    auto* menu = new QMenu(view);
    menu->setObjectName(view->objectName() + QStringLiteral("_Menu"));
    QAction* save = menu->addAction(QStringLiteral(BMS_TR("保存并清空    ")));
    save->setObjectName(view->objectName() + QStringLiteral("_SaveCommData"));
    // The form is refreshed after saving so the pages show the emptied log.
    connect(save, &QAction::triggered, this, [this] {
      state_.commLog().saveAndClear();
      form_.refresh();
    });
    connect(view, &QWidget::customContextMenuRequested, menu,
            [view, menu](const QPoint& at) { menu->popup(view->viewport()->mapToGlobal(at)); });
  }

  query_ = new QPushButton(QStringLiteral(BMS_TR("Query ADC")), this);
  query_->setObjectName(QStringLiteral("B_ReadADC"));
  automatic_ = new QCheckBox(QStringLiteral(BMS_TR("Query By Automatic")), this);
  automatic_->setObjectName(QStringLiteral("CB_AutoReadADC"));
  auto* periodLabel = new QLabel(QStringLiteral(BMS_TR("Period Setting:")), this);
  periodLabel->setObjectName(QStringLiteral("L_AutoReadADCInterval"));
  // The period starts at 1, in seconds as the label beside the box says.
  interval_ = new QLineEdit(QStringLiteral("1"), this);
  interval_->setObjectName(QStringLiteral("CB_AutoReadADCInterval"));
  interval_->setFixedWidth(60);
  auto* keyFilter = new PeriodKeyFilter(dialogs, this);
  keyFilter->watch(interval_);

  timer2_.setObjectName(QStringLiteral("Timer2"));
  connect(&timer2_, &QTimer::timeout, this, [this] { state_.calibration().adcTick(); });
  connect(query_, &QPushButton::clicked, this, [this] {
    state_.calibration().queryAdc();
    form_.refresh();
  });
  connect(automatic_, &QCheckBox::toggled, this, &AdcPage::onAutomatic);

  auto* controls = new QHBoxLayout;
  controls->addWidget(query_);
  controls->addSpacing(24);
  controls->addWidget(automatic_);
  controls->addSpacing(12);
  controls->addWidget(periodLabel);
  controls->addWidget(interval_);
  controls->addWidget(new QLabel(QStringLiteral(BMS_TR("s")), this));
  controls->addStretch(1);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(16);
  column->addWidget(voltage_);
  column->addWidget(current_);
  column->addWidget(temperature_);
  column->addLayout(controls);
  column->addStretch(1);

  auto* outer = new QVBoxLayout(content);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(this, 0, Qt::AlignLeft | Qt::AlignTop);
  outer->addStretch(1);

  // Both the form's tick and its refresh resync the page, and it syncs once now so it starts in
  // step.
  form.addTickHandler([this] { sync(); });
  form.addRefreshHandler([this] { sync(); });
  sync();
}

TextGridView* AdcPage::addGrid(link::TextGrid& grid, const char* name) {
  auto* model = new TextGridModel(grid, this); // read-only
  // One width per column of the grid; a grid with no columns gets none.
  std::vector<int> widths(static_cast<std::size_t>(grid.columns()), kColumnWidth);
  if (!widths.empty()) widths.front() = kLabelColumnWidth;
  auto* view = new TextGridView(model, std::move(widths), kRowHeight, this);
  view->setObjectName(QString::fromLatin1(name));
  // Needed for customContextMenuRequested, which the menus above hook into.
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  return view;
}

void AdcPage::onAutomatic(bool ticked) {
  app::CalibrationWiring& wiring = state_.calibration();
  if (ticked) {
    // The wiring reads the typed period and gives no interval when it rejects it.
    const auto intervalMs = wiring.startAdcAutomaticQuery(utf8(interval_->text()));
    if (!intervalMs) {
      // The signal is blocked so that unticking here does not run the stop branch of this handler.
      const QSignalBlocker quiet(automatic_);
      automatic_->setChecked(false);
    } else {
      timer2_.start(*intervalMs);
      lockWindow(true);
    }
  } else {
    timer2_.stop();
    // The timer is always stopped, but the controls are only given back if the wiring had a query
    // running.
    if (wiring.adcAutomaticQuery) {
      wiring.stopAdcAutomaticQuery();
      lockWindow(false);
    }
  }
  form_.refresh(); // syncs this page and the calibration page
}

void AdcPage::lockWindow(bool locked) {
  using app::Control;
  // The flags are taken in a fixed order, so unlocked_ lines up with them index by index, with the
  // Exit button's state last.
  std::vector<bool*> flags;
  for (Control c : {Control::TbSingleConvert, Control::BQuery, Control::CbAutoQuery, Control::CbAutoQueryInterval,
                    Control::TbLog, Control::TbLoad, Control::TbSave})
    flags.push_back(&state_.view().control(c).enabled);
  flags.push_back(&state_.telemetry().controls.comSwitchEnabled);
  auto* exit = form_.findChild<QToolButton*>(QStringLiteral("TB_Exit"));

  if (locked) {
    unlocked_.clear();
    for (bool* flag : flags) {
      unlocked_.push_back(*flag);
      *flag = false;
    }
    // A missing Exit button is saved as disabled.
    unlocked_.push_back(exit && exit->isEnabled());
    if (exit) exit->setEnabled(false);
    return;
  }
  // A size other than one per flag plus Exit means no lock was taken, and nothing is changed.
  if (unlocked_.size() != flags.size() + 1) return; // never locked
  for (std::size_t i = 0; i < flags.size(); ++i) *flags[i] = unlocked_[i];
  if (exit) exit->setEnabled(unlocked_.back());
  unlocked_.clear();
}

void AdcPage::sync() {
  const bool adcRunning = state_.calibration().adcAutomaticQuery;
  if (automatic_->isChecked() != adcRunning) {
    // Blocked so that mirroring the core does not start or stop the query through onAutomatic.
    const QSignalBlocker quiet(automatic_);
    automatic_->setChecked(adcRunning);
  }
  // The automatic query of the telemetry page and the ADC query do not run together.
  const bool otherQuery = state_.automaticQuery;
  query_->setEnabled(!adcRunning && !otherQuery);
  interval_->setEnabled(!adcRunning && !otherQuery);
  // The box stays usable while its own query runs, so that query can be unticked.
  automatic_->setEnabled(!otherQuery);
}

} // namespace bms::ui
