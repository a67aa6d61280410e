#include "ui/run_state_page.h"

#include <QEvent>
#include <QGridLayout>
#include <QVBoxLayout>

#include "ui/battery_picture.h"
#include "ui/colour_legend.h"
#include "ui/message_text.h"
#include "ui/qt_text.h"
#include "ui/window_language.h"

namespace bms::ui {

RunStatePage::RunStatePage(telemetry::RunStateModel& model, telemetry::LinkStatistics& statistics, QWidget* parent)
    : QWidget(parent), model_(model), statistics_(statistics), alive_(std::make_shared<bool>(true)) {
  setObjectName(QStringLiteral("RunStatePanel"));
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(3);
  grid->setVerticalSpacing(3);
  for (int slot = 0; slot < telemetry::RunStateModel::kSlots; ++slot) {
    auto* picture = new BatteryPicture(slot, this);
    pictures_[static_cast<std::size_t>(slot)] = picture;
    grid->addWidget(picture, slot / kPerRow, slot % kPerRow);
    connect(picture, &BatteryPicture::clicked, this, &RunStatePage::pictureClicked);
  }
  legend_ = new ColourLegend(this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(6, 6, 6, 6);
  column->setSpacing(8);
  column->addLayout(grid);
  column->addWidget(legend_);
  column->addStretch(1);

  std::weak_ptr<bool> alive = alive_;
  model_.onSlotChanged = [this, alive, earlier = std::move(model_.onSlotChanged)](int slot) {
    if (earlier) earlier(slot);
    if (!alive.expired()) syncSlot(slot);
  };
  statistics_.onSlotChanged = [this, alive, earlier = std::move(statistics_.onSlotChanged)](int slot) {
    if (earlier) earlier(slot);
    if (!alive.expired()) syncTooltip(slot);
  };
  syncAll();
}

RunStatePage::~RunStatePage() { alive_.reset(); }

void RunStatePage::syncAll() {
  for (int slot = 0; slot < telemetry::RunStateModel::kSlots; ++slot) {
    syncSlot(slot);
    syncTooltip(slot);
  }
}

void RunStatePage::syncSlot(int slot) {
  if (slot < 0 || slot >= telemetry::RunStateModel::kSlots) return;
  picture(slot)->show(model_.slot(slot));
}

void RunStatePage::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::LanguageChange) return;
  for (int slot = 0; slot < telemetry::RunStateModel::kSlots; ++slot) syncTooltip(slot);
}

void RunStatePage::syncTooltip(int slot) {
  if (slot < 0 || slot >= telemetry::RunStateModel::kSlots) return;
  picture(slot)->setProperty(kOwnText, true);
  picture(slot)->setToolTip(shown(link::Message(BMS_TR("Module %1: %2"), slot + 1, statistics_.tooltip(slot))));
}

} // namespace bms::ui
