/*
 * Builds the four group boxes from the telemetry tables and paints them later. Each table entry
 * gets one Lamp, named by the table, stored at the same index as its entry, so show() copies
 * colour arrays element by element with no lookup. Lamps start unlit. Alarm/protection rows that
 * are not shown are left out of the grid, and their label is never made. The battery state box
 * puts a fixed-size gauge beside its lamp grid, and show() restyles the gauge from the core's
 * gauge colours.
 */
#include "ui/lamp_groups.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "link/message.h"
#include "ui/battery_gauge_widget.h"
#include "ui/lamp.h"
#include "ui/qt_text.h"

namespace bms::ui {

namespace {

using telemetry::lamp_colour::kUnlit;

// The caption is also the object name, so a box can be found by its caption.
QGroupBox* group(std::string_view caption, QWidget* parent) {
  auto* box = new QGroupBox(qs(caption), parent);
  box->setObjectName(qs(caption));
  return box;
}

Lamp* lamp(std::string_view name, QWidget* parent) {
  auto* l = new Lamp(kUnlit, parent);
  l->setObjectName(qs(name));
  return l;
}

QLabel* label(std::string_view text, QWidget* parent) {
  auto* l = new QLabel(qs(text), parent);
  // Plain text, so a label is never read as markup.
  l->setTextFormat(Qt::PlainText);
  return l;
}

// Compact spacing shared by the three lamp-and-label grids. The battery state box sets its own
// spacing.
void tightLayout(QGridLayout* grid) {
  grid->setContentsMargins(6, 4, 6, 4);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(2);
}

// N is deduced from both arrays, so lamps and colours of different lengths do not compile.
template <std::size_t N>
void paint(const std::array<Lamp*, N>& lamps, const std::array<link::Colour, N>& colours) {
  for (std::size_t i = 0; i < N; ++i) lamps[i]->setColour(colours[i]);
}

} // namespace

LampGroups::LampGroups(QWidget* parent, const QString& gaugeName, const RowLabel& rowLabel) {
  buildAlarmProtection(parent, rowLabel);
  buildFailure(parent);
  buildOthers(parent);
  buildBatteryState(parent, gaugeName);
}

void LampGroups::buildAlarmProtection(QWidget* parent, const RowLabel& rowLabel) {
  alarmProtection_ = group(telemetry::panel_caption::kAlarmProtection, parent);
  auto* grid = new QGridLayout(alarmProtection_);
  tightLayout(grid);
  grid->addWidget(label(BMS_TR("Alarm"), alarmProtection_), 0, 0, Qt::AlignCenter);
  grid->addWidget(label(BMS_TR("Prot"), alarmProtection_), 0, 2, Qt::AlignCenter);
  // Grid rows count shown rows only, starting at 1 under the header. For example, if the second of
  // three entries is hidden, the third goes into grid row 2.
  int row = 1;
  for (std::size_t i = 0; i < telemetry::kAlarmProtectionRows.size(); ++i) {
    const auto& r = telemetry::kAlarmProtectionRows[i];
    alarm_[i] = lamp(r.alarmLamp, alarmProtection_);
    protection_[i] = lamp(r.protectionLamp, alarmProtection_);
    // The hidden lamps keep the box as parent but are not added to the grid, and no label is made
    // for the row.
    if (!r.shown) {
      alarm_[i]->hide();
      protection_[i]->hide();
      continue;
    }
    grid->addWidget(alarm_[i], row, 0, Qt::AlignCenter);
    grid->addWidget(label(rowLabel(r), alarmProtection_), row, 1);
    grid->addWidget(protection_[i], row, 2, Qt::AlignCenter);
    ++row;
  }
  // Only the label column stretches, so the lamp columns keep their natural width.
  grid->setColumnStretch(1, 1);
}

void LampGroups::buildFailure(QWidget* parent) {
  failure_ = group(telemetry::panel_caption::kFailure, parent);
  auto* grid = new QGridLayout(failure_);
  tightLayout(grid);
  for (std::size_t i = 0; i < telemetry::kFailureLamps.size(); ++i) {
    const auto& f = telemetry::kFailureLamps[i];
    failureLamps_[i] = lamp(f.lamp, failure_);
    grid->addWidget(failureLamps_[i], static_cast<int>(i), 0, Qt::AlignCenter);
    grid->addWidget(label(f.label, failure_), static_cast<int>(i), 1);
  }
  grid->setColumnStretch(1, 1);
}

void LampGroups::buildOthers(QWidget* parent) {
  others_ = group(telemetry::panel_caption::kOthers, parent);
  auto* grid = new QGridLayout(others_);
  tightLayout(grid);
  for (std::size_t i = 0; i < telemetry::kOthersLamps.size(); ++i) {
    const auto& o = telemetry::kOthersLamps[i];
    othersLamps_[i] = lamp(o.lamp, others_);
    // Only entries with a hint get a tool tip.
    if (!o.hint.empty()) othersLamps_[i]->setToolTip(qs(o.hint));
    grid->addWidget(othersLamps_[i], static_cast<int>(i), 0, Qt::AlignCenter);
    grid->addWidget(label(o.label, others_), static_cast<int>(i), 1);
  }
  grid->setColumnStretch(1, 1);
}

void LampGroups::buildBatteryState(QWidget* parent, const QString& gaugeName) {
  batteryState_ = group(telemetry::panel_caption::kBatteryState, parent);
  auto* row = new QHBoxLayout(batteryState_);
  row->setContentsMargins(6, 4, 6, 6);
  // Created without a parent; the row layout adopts it when it is added below.
  auto* lamps = new QGridLayout;
  lamps->setHorizontalSpacing(6);
  lamps->setVerticalSpacing(6);
  for (std::size_t i = 0; i < telemetry::kStateLamps.size(); ++i) {
    const auto& s = telemetry::kStateLamps[i];
    stateLamps_[i] = lamp(s.lamp, batteryState_);
    lamps->addWidget(stateLamps_[i], static_cast<int>(i), 0, Qt::AlignCenter);
    lamps->addWidget(label(s.label, batteryState_), static_cast<int>(i), 1);
  }
  row->addLayout(lamps);
  gauge_ = new BatteryGaugeWidget(batteryState_);
  gauge_->setObjectName(gaugeName);
  // A fixed 46 by 100 pixels, centred beside the lamp grid.
  gauge_->setFixedSize(46, 100);
  row->addWidget(gauge_, 0, Qt::AlignCenter);
}

// Every array from the panel must match its lamp array in length, and paint() checks this at
// compile time.
void LampGroups::show(const telemetry::LampPanel& lamps, const telemetry::BatteryGauge& gauge) {
  paint(alarm_, lamps.alarm());
  paint(protection_, lamps.protection());
  paint(failureLamps_, lamps.failure());
  paint(othersLamps_, lamps.others());
  paint(stateLamps_, lamps.state());
  // The gauge's four colours are handed over in the order back, bar, progress, cap back.
  gauge_->setLook({gauge.back, gauge.bar, gauge.progress, gauge.capBack});
}

} // namespace bms::ui
