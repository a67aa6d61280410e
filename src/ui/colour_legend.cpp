/*
 * Builds the run-state colour legend: a group box holding, for each legend entry in order, a
 * plain-text label and a Lamp sample of its colour, all in one row. samples_ keeps the Lamps in
 * that same order.
 */
#include "ui/colour_legend.h"

#include <QHBoxLayout>
#include <QLabel>

#include "telemetry/run_state_legend.h"
#include "ui/lamp.h"
#include "ui/qt_text.h"

namespace bms::ui {

ColourLegend::ColourLegend(QWidget* parent) : QGroupBox(qs(telemetry::kLegendCaption), parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 4, 8, 6);
  row->setSpacing(4);
  int n = 0;
  for (const telemetry::LegendEntry& entry : telemetry::kLegendEntries) {
    auto* text = new QLabel(qs(entry.label), this);
    text->setTextFormat(Qt::PlainText);
    auto* sample = new Lamp(entry.colour, this, 18);
    // Numbering starts at 1, so the first entry's sample is LegendSample1.
    sample->setObjectName(QStringLiteral("LegendSample%1").arg(++n));
    row->addWidget(text);
    row->addWidget(sample);
    row->addSpacing(14);
    samples_.push_back(sample);
  }
  row->addStretch(1);
}

} // namespace bms::ui
