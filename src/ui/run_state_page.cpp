/*
 * Builds the run-state page and keeps it in step with the run-state model and link statistics by
 * chaining its own handlers onto their callbacks. A changed slot is only marked and handed to the
 * RepaintPacer, which later redraws the marked pictures. A statistics change only marks the
 * tooltip, which is rewritten when a ToolTip event reaches that picture. Language changes rewrite
 * the note and every tooltip.
 */
#include "ui/run_state_page.h"

#include <algorithm>

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/battery_picture.h"
#include "ui/colour_legend.h"
#include "telemetry/line_speed_setting.h"
#include "ui/repaint_pacer.h"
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
    // Slot 17 goes to row 1, column 1.
    grid->addWidget(picture, slot / kPerRow, slot % kPerRow);
    connect(picture, &BatteryPicture::clicked, this, &RunStatePage::pictureClicked);
    picture->installEventFilter(this);
  }
  legend_ = new ColourLegend(this);
  lineSpeed_ = new QCheckBox(qs(telemetry::line_speed::kCaption), this);
  lineSpeed_->setObjectName(QStringLiteral("RunStateLineSpeed"));
  lineSpeed_->setToolTip(QStringLiteral(BMS_TR("Polls the modules back to back instead of one per More Module period")));
  note_ = new QLabel(this);
  note_->setObjectName(QStringLiteral("RunStateNote"));
  note_->setProperty(kOwnText, true);
  note_->setTextFormat(Qt::PlainText);
  note_->setStyleSheet(QStringLiteral("QLabel#RunStateNote { font-weight: bold; }"));
  auto* top = new QHBoxLayout;
  top->addWidget(lineSpeed_);
  top->addSpacing(24);
  top->addWidget(note_, 1);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(6, 6, 6, 6);
  column->setSpacing(8);
  column->addLayout(top);
  column->addLayout(grid);
  column->addWidget(legend_);
  column->addStretch(1);

  pacer_ = new RepaintPacer(this, [this] { syncChanged(); });
  std::weak_ptr<bool> alive = alive_;
  // The earlier handler is kept and called first, so other listeners on the model still get the
  // change; the weak alive flag stops this handler once the page is destroyed, because the model
  // keeps it.
  model_.onSlotChanged = [this, alive, earlier = std::move(model_.onSlotChanged)](int slot) {
    if (earlier) earlier(slot);
    if (alive.expired() || slot < 0 || slot >= telemetry::RunStateModel::kSlots) return;
    changedSlots_.set(static_cast<std::size_t>(slot));
    pacer_->changed();
  };
  statistics_.onSlotChanged = [this, alive, earlier = std::move(statistics_.onSlotChanged)](int slot) {
    if (earlier) earlier(slot);
    if (alive.expired() || slot < 0 || slot >= telemetry::RunStateModel::kSlots) return;
    staleTooltips_.set(static_cast<std::size_t>(slot));
  };
  model_.onNoteChanged = [this, alive, earlier = std::move(model_.onNoteChanged)] {
    if (earlier) earlier();
    if (!alive.expired()) syncNote();
  };
  syncAll();
}

// Expires the weak copies held by the model callbacks, which outlive the page.
RunStatePage::~RunStatePage() { alive_.reset(); }

void RunStatePage::syncAll() {
  for (int slot = 0; slot < telemetry::RunStateModel::kSlots; ++slot) {
    syncSlot(slot);
    syncTooltip(slot);
  }
  syncNote();
}

void RunStatePage::syncNote() {
  note_->setText(shown(model_.note()));
  // An empty note hides the label so it takes no room in the top row.
  note_->setVisible(!model_.note().empty());
}

void RunStatePage::drawPending() { pacer_->drawPending(); }

void RunStatePage::syncChanged() {
  // The set is taken and cleared before drawing, so a slot marked while pictures are drawn waits
  // for the next round instead of being lost.
  const auto pictures = changedSlots_;
  changedSlots_.reset();
  for (int slot = 0; slot < telemetry::RunStateModel::kSlots; ++slot)
    if (pictures.test(static_cast<std::size_t>(slot))) syncSlot(slot);
}

bool RunStatePage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    // For any object that is not a picture, found is end and nothing is written.
    const auto found = std::find(pictures_.begin(), pictures_.end(), watched);
    const auto slot = static_cast<std::size_t>(found - pictures_.begin());
    if (found != pictures_.end() && staleTooltips_.test(slot)) syncTooltip(static_cast<int>(slot));
  }
  return QWidget::eventFilter(watched, event);
}

void RunStatePage::syncSlot(int slot) {
  if (slot < 0 || slot >= telemetry::RunStateModel::kSlots) return;
  picture(slot)->show(model_.slot(slot));
}

void RunStatePage::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::LanguageChange) return;
  syncNote();
  // Tooltips and the note are built with shown() and are rewritten here in the new language.
  for (int slot = 0; slot < telemetry::RunStateModel::kSlots; ++slot) syncTooltip(slot);
}

void RunStatePage::syncTooltip(int slot) {
  if (slot < 0 || slot >= telemetry::RunStateModel::kSlots) return;
  staleTooltips_.reset(static_cast<std::size_t>(slot));
  picture(slot)->setProperty(kOwnText, true);
  // Slot 0 shows as "Module 1".
  picture(slot)->setToolTip(shown(link::Message(BMS_TR("Module %1: %2"), slot + 1, statistics_.tooltip(slot))));
}

} // namespace bms::ui
