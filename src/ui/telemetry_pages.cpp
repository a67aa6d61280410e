/*
 * Builds the telemetry, run-state and settings pages into the main form's tabs, plus the module
 * detail dialog, and binds their controls to the core. User handlers call the telemetry wiring or
 * the automatic query, then ask the form to refresh. sync() copies the core's state back onto the
 * check boxes, texts and settings page, with signals blocked and a syncing_ flag set so the copy
 * does not re-enter the handlers. Timer1 drives the automatic query at the core's interval. The
 * built-in simulated bus is switched to answer as a parallel bus whenever the window's mode
 * changes.
 */
#include "ui/telemetry_pages.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/main_window_state.h"
#include "ui/main_form.h"
#include "ui/module_detail_dialog.h"
#include "ui/module_number_box.h"
#include "ui/period_key_filter.h"
#include "ui/qt_text.h"
#include "ui/run_state_page.h"
#include "ui/settings_page.h"
#include "ui/telemetry_page.h"

namespace bms::ui {

namespace {

using app::Control;
using app::Page;

// Puts `page` into the scrolling content widget of a tab.
template <typename T> T* fill(QWidget* content, T* page) {
  // Aligning left and top and adding a trailing stretch keeps the page at its own size in the
  // corner rather than spread over the tab's content.
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(page, 0, Qt::AlignLeft | Qt::AlignTop);
  layout->addStretch(1);
  return page;
}

void setChecked(QCheckBox* box, bool checked) {
  // Skipping an unchanged box and blocking signals while setting it keeps a copy from core to
  // widget from firing toggled, which would call the core again.
  if (box->isChecked() == checked) return;
  const QSignalBlocker quiet(box);
  box->setChecked(checked);
}

} // namespace

// Members are initialised in declaration order. state_ comes from the form and wiring_ from
// state_, and both must be set before automaticQuery_ and the pages use them.
TelemetryPages::TelemetryPages(MainForm& form, app::Dialogs& dialogs)
    : QObject(&form), form_(form), state_(form.state()), wiring_(state_.telemetry()), automaticQuery_(state_) {
  setObjectName(QStringLiteral("TelemetryPages"));
  keyFilter_ = new PeriodKeyFilter(dialogs, this);
  telemetry_ = fill(form.pageContent(Page::Tsbs), new TelemetryPage(wiring_.page, wiring_.pageBars));
  runState_ = fill(form.pageContent(Page::RunState), new RunStatePage(wiring_.runState, wiring_.statistics));
  settings_ = fill(form.pageContent(Page::PraSet), new SettingsPage);
  detail_ = new ModuleDetailDialog(wiring_.detail, wiring_.detailBars, wiring_.statistics, &form);

  timer1_.setObjectName(QStringLiteral("Timer1"));
  // The timer is connected but not started. onAutoQuery() starts it.
  connect(&timer1_, &QTimer::timeout, this, &TelemetryPages::onTimer1);
  connect(runState_, &RunStatePage::pictureClicked, this, &TelemetryPages::onPictureClicked);
  bindQueryControls();
  bindSettings();

  // The scheduler and addressing select addresses from the tick; the address box follows.
  addressBox_ = form.findChild<QComboBox*>(QStringLiteral("CB_ModuleAddr"));
  form.addTickHandler([this] {
    // The form refreshes only when a valid address differs from the box. Example: address 3, eight
    // entries, box at 1 refreshes. An address of -1 or 8 is ignored.
    const int address = state_.linkState().selectedAddress;
    if (addressBox_ && address >= 0 && address < addressBox_->count() && addressBox_->currentIndex() != address)
      form_.refreshAtTick();
  });

  // Addressing ticks boxes and lists its progress while the window goes on.
  wiring_.addressing.onProgress = [this, earlier = std::move(wiring_.addressing.onProgress)] {
    if (earlier) earlier();
    syncSettings();
  };
}

// Registers each query control with the form under its control id, then connects the user
// handlers. The period key filter watches the interval text.
void TelemetryPages::bindQueryControls() {
  TelemetryPage* p = telemetry_;
  form_.bindControl(Control::BQuery, p->queryButton());
  form_.bindControl(Control::CbAutoQuery, p->autoQuery());
  form_.bindControl(Control::CbAutoQueryInterval, p->autoQueryInterval());
  form_.bindControl(Control::AutoQueryLabels, p->autoQueryLabel());
  form_.bindControl(Control::TeGroupBox15, p->autoQueryGroup());
  form_.bindControl(Control::TsbsSeqNum, p->moduleNumber());
  form_.bindControl(Control::TeLabel1, p->moduleNumberLabel());
  form_.bindControl(Control::TsbsOnceQuery, p->onceQuery());
  form_.bindControl(Control::TsbsCycQuery, p->cycQuery());
  keyFilter_->watch(p->autoQueryInterval());

  // The all-query box lives on the form and may be missing. sync() skips it then.
  allQuery_ = form_.findChild<QCheckBox*>(QStringLiteral("PC_All_Query"));
  if (allQuery_) connect(allQuery_, &QCheckBox::toggled, this, &TelemetryPages::onAllQuery);
  connect(p->cycQuery(), &QCheckBox::toggled, this, &TelemetryPages::onCycQuery);
  connect(p->autoQuery(), &QCheckBox::toggled, this, &TelemetryPages::onAutoQuery);
  // The once button queries through the wiring, while the single-mode button queries through the
  // automatic query. Both refresh the form afterwards.
  connect(p->onceQuery(), &QPushButton::clicked, this, [this] {
    wiring_.queryOnce();
    form_.refresh();
  });
  connect(p->queryButton(), &QPushButton::clicked, this, [this] {
    automaticQuery_.queryOnce();
    form_.refresh();
  });
  // Entering the box refreshes the list of module numbers that the wiring holds.
  connect(p->moduleNumber(), &ModuleNumberBox::entered, this, [this] {
    wiring_.enterModuleNumberBox();
    QStringList numbers;
    for (const std::string& n : wiring_.moduleNumbers) numbers << qs(n);
    telemetry_->moduleNumber()->setNumbers(numbers);
    syncSettings();
  });
  connect(p->moduleNumber(), &QComboBox::editTextChanged, this, [this](const QString& text) {
    // sync() sets the box's text itself; the flag stops that copy from being written back into the
    // view state as if typed.
    if (!syncing_) state_.view().setSeqNumText(utf8(text));
  });
}

void TelemetryPages::bindSettings() {
  SettingsPage* s = settings_;
  keyFilter_->watch(s->multiPeriod());
  keyFilter_->watch(s->singlePeriod());
  // n counts from 1: box 1 is boxes[0]. Numbers outside 1..kBoxes are ignored.
  connect(s, &SettingsPage::boxToggled, this, [this](int n, bool ticked) {
    if (n >= 1 && n <= SettingsPage::kBoxes) wiring_.settings.boxes[static_cast<std::size_t>(n - 1)] = ticked;
  });
  connect(s->multiPeriod(), &QLineEdit::textChanged, this,
          [this](const QString& text) { wiring_.settings.multiPeriodText = utf8(text); });
  connect(s->singlePeriod(), &QLineEdit::textChanged, this,
          [this](const QString& text) { wiring_.settings.singlePeriodText = utf8(text); });
  // Both line-speed boxes share one handler. syncSettings() ticks the run-state box to match the
  // core afterwards.
  const auto lineSpeed = [this](bool ticked) {
    wiring_.setLineSpeed(ticked);
    form_.refresh();
  };
  connect(s->lineSpeed(), &QCheckBox::toggled, this, lineSpeed);
  connect(runState_->lineSpeed(), &QCheckBox::toggled, this, lineSpeed);
  connect(s->confirm(), &QPushButton::clicked, this, [this] {
    wiring_.saveSettings();
    form_.refresh();
  });
  connect(s->autoAddress(), &QPushButton::clicked, this, [this] {
    wiring_.startAutoAddressing();
    form_.refresh();
  });
}

void TelemetryPages::onAllQuery(bool ticked) {
  syncSimulator(); // the simulated modules answer as a parallel bus before the first request
  // The simulator is switched before the polling mode changes, so its first answer already has the
  // new form.
  wiring_.setParallelPolling(ticked);
  form_.refresh(true);
}

void TelemetryPages::onCycQuery(bool ticked) {
  wiring_.setCyclicQuery(ticked);
  form_.refresh();
}

void TelemetryPages::onAutoQuery(bool ticked) {
  // The interval is passed as raw text. The core decides whether the timer runs and at what
  // interval, and the QTimer only follows it.
  automaticQuery_.setTicked(ticked, utf8(telemetry_->autoQueryInterval()->text()));
  if (automaticQuery_.timerRunning()) timer1_.start(automaticQuery_.intervalMs());
  else timer1_.stop();
  form_.refresh();
}

void TelemetryPages::onTimer1() {
  // The interval text is read again on every tick, so an edited period takes effect from the next
  // tick on.
  automaticQuery_.tick(utf8(telemetry_->autoQueryInterval()->text()));
  if (!automaticQuery_.timerRunning()) {
    timer1_.stop();
    return;
  }
  // QTimer restarts when its interval is set while running. The comparison avoids restarting on
  // every tick with an unchanged interval.
  if (timer1_.interval() != automaticQuery_.intervalMs()) timer1_.setInterval(automaticQuery_.intervalMs());
}

void TelemetryPages::onPictureClicked(int slot) {
  // The dialog opens modally only when the wiring accepts the slot.
  if (wiring_.showDetail(slot)) detail_->exec();
}

void TelemetryPages::syncSettings() {
  settings_->showBoxes(wiring_.settings.boxes);
  settings_->showPeriods(wiring_.settings.multiPeriodText, wiring_.settings.singlePeriodText);
  settings_->showLineSpeed(wiring_.settings.lineSpeed);
  setChecked(runState_->lineSpeed(), wiring_.settings.lineSpeed);
  const telemetry::AutoAddressing& a = wiring_.addressing;
  settings_->showPanes(a.sendLines(), a.receiveLines());
  settings_->showProgress(a.running(), a.progress());
  // The auto-address button stays disabled while addressing runs, so it cannot be started a second
  // time.
  settings_->autoAddress()->setEnabled(!a.running());
}

// Modules on a parallel bus answer the live-measurement query with their serial number (0x92);
// a module on its own answers with the plain record (0x83). The built-in simulated bus follows the
// window's mode, so that both pages can be tried on it.
void TelemetryPages::syncSimulator() {
  const bool parallel = state_.parallelMode();
  // Modules are touched only when the mode changes. Since the flag starts false, nothing happens
  // until parallel mode is first seen.
  if (parallel == simulatorParallel_) return;
  simulatorParallel_ = parallel;
  sim::Bus& bus = form_.portBackend().simulatorBus();
  for (std::uint8_t address : bus.addresses())
    if (sim::Module* m = bus.module(address)) m->setSerialReply(parallel);
}

void TelemetryPages::sync() {
  // The flag covers the whole copy, including the module number text set below.
  syncing_ = true;
  const app::PollingBoxes& polling = state_.polling;
  if (allQuery_) setChecked(allQuery_, polling.allQuery);
  setChecked(telemetry_->cycQuery(), polling.cycQuery);
  setChecked(telemetry_->autoQuery(), polling.autoQuery);
  ModuleNumberBox* number = telemetry_->moduleNumber();
  // The text is set only when it differs, so an unchanged box keeps its cursor and edit state.
  if (const QString text = qs(state_.view().seqNumText()); number->currentText() != text) number->setEditText(text);
  settings_->singlePeriod()->setEnabled(wiring_.controls.singlePeriodEnabled);
  syncSettings();
  syncSimulator();
  syncing_ = false;
}

} // namespace bms::ui
