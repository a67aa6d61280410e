/*
 * Builds the parallel settings page and offers show methods that copy the core's state onto it
 * without echoing it back as user input. Box toggles are emitted again as boxToggled with the
 * 1-based module number, and the other controls are handed out through getters for the window to
 * connect. The show methods skip unchanged values and block signals while setting. showLines keeps
 * a count per pane so that only new lines are appended.
 */
#include "ui/settings_page.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "link/message.h"
#include "telemetry/line_speed_setting.h"
#include "ui/message_text.h"
#include "ui/qt_text.h"
#include "ui/window_language.h"

namespace bms::ui {

namespace {

// "Module [n]" in the window's language.
QString moduleCaption(int n) { return shown(link::Message(BMS_TR("Module [%1]"), n)); }

QLineEdit* periodEdit(const QString& name, QWidget* parent) {
  // Each period edit starts at "1" until the core's value is shown.
  auto* edit = new QLineEdit(QStringLiteral("1"), parent);
  edit->setObjectName(name);
  edit->setFixedWidth(64);
  edit->setAlignment(Qt::AlignCenter);
  return edit;
}

QPlainTextEdit* pane(const QString& name, QWidget* parent) {
  auto* p = new QPlainTextEdit(parent);
  p->setObjectName(name);
  p->setReadOnly(true);
  p->setLineWrapMode(QPlainTextEdit::NoWrap);
  p->setFixedWidth(84);
  p->setMinimumHeight(420);
  return p;
}

// Brings `view` up to `lines`, of which it shows the first `shown`: appends what is new, or shows all
// afresh when the lines are fewer than before.
void showLines(QPlainTextEdit* view, const std::vector<std::string>& lines, std::size_t& shown) {
  if (lines.size() == shown) return;
  if (lines.size() < shown) {
    view->clear();
    shown = 0;
  }
  for (; shown < lines.size(); ++shown) view->appendPlainText(qs(lines[shown]));
  // Keeps the newest line in view after each update.
  view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
}

} // namespace

void SettingsPage::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::LanguageChange) return;
  // Captions carry the module number and are rebuilt from the message on each language change.
  for (int n = 1; n <= kBoxes; ++n) boxes_[static_cast<std::size_t>(n - 1)]->setText(moduleCaption(n));
}

SettingsPage::SettingsPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SettingsPanel"));

  auto* modules = new QGroupBox(QStringLiteral(BMS_TR("Battery Module Option:")), this);
  modules->setObjectName(QStringLiteral("ModuleOption"));
  auto* grid = new QGridLayout(modules);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(6);
  for (int n = 1; n <= kBoxes; ++n) {
    auto* box = new QCheckBox(moduleCaption(n), modules);
    box->setProperty(kOwnText, true); // changeEvent translates it
    box->setObjectName(QStringLiteral("Bat_Cell%1").arg(n));
    // Ten to a row: module 11 starts row 1 at column 0, and the 64 boxes fill seven rows.
    grid->addWidget(box, (n - 1) / kPerRow, (n - 1) % kPerRow);
    boxes_[static_cast<std::size_t>(n - 1)] = box;
    // n is captured by value, so each box reports its own module number.
    connect(box, &QCheckBox::toggled, this, [this, n](bool ticked) { emit boxToggled(n, ticked); });
  }

  auto* periods = new QGroupBox(QStringLiteral(BMS_TR("Module Period Setting:")), this);
  periods->setObjectName(QStringLiteral("PeriodSetting"));
  multiPeriod_ = periodEdit(QStringLiteral("PS_Cyc"), periods);
  singlePeriod_ = periodEdit(QStringLiteral("TSBS_Cyc"), periods);
  confirm_ = new QPushButton(QStringLiteral(BMS_TR("Confirm")), periods);
  confirm_->setObjectName(QStringLiteral("TeButton1"));
  lineSpeed_ = new QCheckBox(qs(telemetry::line_speed::kCaption), periods);
  lineSpeed_->setObjectName(QStringLiteral("LineSpeed"));
  lineSpeed_->setToolTip(QStringLiteral(BMS_TR("Polls the modules back to back instead of one per More Module period")));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral(BMS_TR(" More Module:")), multiPeriod_);
  form->addRow(QStringLiteral(BMS_TR("Single Module:")), singlePeriod_);
  form->addRow(lineSpeed_);
  auto* periodRow = new QHBoxLayout(periods);
  periodRow->addLayout(form);
  periodRow->addSpacing(16);
  periodRow->addWidget(confirm_, 0, Qt::AlignVCenter);
  periodRow->addStretch(1);

  auto* addressing = new QGroupBox(QStringLiteral(BMS_TR("Automatic Addressing")), this);
  addressing->setObjectName(QStringLiteral("AddressingGroup"));
  autoAddress_ = new QPushButton(QStringLiteral(BMS_TR("Auto GetAddress")), addressing);
  autoAddress_->setObjectName(QStringLiteral("TeButton3"));
  autoAddress_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  progress_ = new QProgressBar(addressing);
  progress_->setObjectName(QStringLiteral("AddressingProgress"));
  // The bar runs from 0 to 64 and reads like "12 / 64".
  progress_->setRange(0, kBoxes);
  progress_->setFormat(QStringLiteral("%v / %m"));
  progress_->setMinimumWidth(220);
  // Hidden until showProgress reports a run.
  progress_->hide();
  auto* addressRow = new QHBoxLayout(addressing);
  addressRow->addWidget(autoAddress_);
  addressRow->addWidget(progress_, 1);
  addressRow->addStretch(0);

  auto* below = new QHBoxLayout;
  below->addWidget(periods);
  below->addWidget(addressing, 1);

  auto* left = new QVBoxLayout;
  left->addWidget(modules);
  left->addLayout(below);
  left->addStretch(1);

  send_ = pane(QStringLiteral("M_send"), this);
  receive_ = pane(QStringLiteral("M_Receive"), this);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 8, 8, 8);
  row->addLayout(left);
  row->addWidget(send_);
  row->addWidget(receive_);
  row->addStretch(1);
}

void SettingsPage::showBoxes(const std::array<bool, kBoxes>& ticked) {
  for (std::size_t i = 0; i < boxes_.size(); ++i) {
    // Unchanged boxes are left alone; changed ones are set under a signal blocker, so no
    // boxToggled is emitted for them.
    if (boxes_[i]->isChecked() == ticked[i]) continue;
    const QSignalBlocker quiet(boxes_[i]);
    boxes_[i]->setChecked(ticked[i]);
  }
}

void SettingsPage::showPeriods(const std::string& multi, const std::string& single) {
  // The pairs hold pointers, so the strings are not copied.
  for (auto [edit, text] : {std::pair{multiPeriod_, &multi}, std::pair{singlePeriod_, &single}}) {
    // A focused edit is skipped so a value being typed is not overwritten, and an edit already
    // holding the text is not touched.
    if (edit->hasFocus() || edit->text() == qs(*text)) continue;
    const QSignalBlocker quiet(edit);
    edit->setText(qs(*text));
  }
}

void SettingsPage::showLineSpeed(bool ticked) {
  // Blocking toggled keeps the core's value from being reported back as the user's choice.
  if (lineSpeed_->isChecked() == ticked) return;
  const QSignalBlocker quiet(lineSpeed_);
  lineSpeed_->setChecked(ticked);
}

void SettingsPage::showPanes(const std::vector<std::string>& sent, const std::vector<std::string>& received) {
  // Each pane keeps its own shown count, so the two lists grow independently.
  showLines(send_, sent, sendShown_);
  showLines(receive_, received, receiveShown_);
}

void SettingsPage::showProgress(bool running, int settled) {
  // settled is set even while the bar is hidden, so it is current when the next run shows it.
  progress_->setVisible(running);
  progress_->setValue(settled);
}

} // namespace bms::ui
