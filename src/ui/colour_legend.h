#pragma once
// The colour legend of the run-state page and the telemetry page: a group captioned "Meaning Of
// Color For Runing State Of Battery:" with one label and round colour sample per entry, in a row.

#include <QGroupBox>
#include <vector>

namespace bms::ui {

class Lamp;

class ColourLegend : public QGroupBox {
  Q_OBJECT
public:
  explicit ColourLegend(QWidget* parent = nullptr);

  // The samples in the order of the entries.
  const std::vector<Lamp*>& samples() const { return samples_; }

private:
  std::vector<Lamp*> samples_;
};

} // namespace bms::ui
