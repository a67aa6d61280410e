/*
 * Shows one module slot's stored record in a modal dialog: a text grid over the detail model's
 * cells, the lamp panels and gauge, the cell voltages as bars, and the slot's link statistics, all
 * in a scroll area with a Close button below it. The constructor chains its own handlers after any
 * handler the model and the statistics already held, and both are guarded by a weak pointer to
 * alive_. sync refreshes caption, lamps, gauge and statistics; a poll of the shown slot refreshes
 * only the statistics. showEvent sizes and places the window inside the screen's available area.
 */
#include "ui/module_detail_dialog.h"

#include <QEvent>
#include <QFormLayout>
#include <QGuiApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "link/message.h"
#include "ui/battery_gauge_widget.h"
#include "ui/message_text.h"
#include "ui/cell_bars_chart.h"
#include "ui/lamp_groups.h"
#include "ui/qt_text.h"
#include "ui/text_grid_model.h"
#include "ui/text_grid_view.h"
#include "ui/window_language.h"

namespace bms::ui {

namespace {
// Row captions in the order syncStatistics fills the five labels, index 0 to 4.
constexpr std::array<const char*, 5> kStatisticNames = {BMS_TR("Requests:"), BMS_TR("Answers:"), BMS_TR("Timeouts:"), BMS_TR("Bad frames:"),
                                                        BMS_TR("Last round trip:")};
// The widest texts the value columns take: a negative 32-bit number and the record time.
constexpr const char* kWidestNumber = "-2147483648";
constexpr const char* kWidestTime = "0000-00-00 00-00-00";
} // namespace

ModuleDetailDialog::ModuleDetailDialog(telemetry::ModuleDetailModel& model, telemetry::CellBarsModel& bars,
                                       telemetry::LinkStatistics& statistics, QWidget* parent)
    : QDialog(parent), model_(model), linkStatistics_(statistics), alive_(std::make_shared<bool>(true)) {
  setObjectName(QStringLiteral("TSerialNum"));
  setProperty(kOwnText, true); // the caption names the module shown (sync)
  setModal(true);

  gridModel_ = new TextGridModel(model_.grid(), this);
  const auto& w = telemetry::ModuleDetailModel::kColumnWidths;
  grid_ = new TextGridView(gridModel_, {w.begin(), w.end()}, telemetry::ModuleDetailModel::kRowHeight, this);
  grid_->setObjectName(QStringLiteral("SG_TSBS"));
  // Column 1 holds the numbers and column 4 the record time, so each is widened to fit its widest
  // text.
  grid_->makeRoomFor(1, QString::fromLatin1(kWidestNumber));
  grid_->makeRoomFor(4, QString::fromLatin1(kWidestTime));

  lamps_ = std::make_unique<LampGroups>(this, QStringLiteral("TSBS_BatRunState"),
                                        &telemetry::ModuleDetailModel::rowLabel);

  auto* statisticsBox = new QGroupBox(QStringLiteral(BMS_TR("Link Statistics")), this);
  statisticsBox->setObjectName(QStringLiteral("LinkStatistics"));
  auto* form = new QFormLayout(statisticsBox);
  // Object names Statistic0..Statistic4 tell the labels apart.
  for (std::size_t i = 0; i < statistics_.size(); ++i) {
    statistics_[i] = new QLabel(statisticsBox);
    statistics_[i]->setObjectName(QStringLiteral("Statistic%1").arg(i));
    statistics_[i]->setTextFormat(Qt::PlainText);
    statistics_[i]->setProperty(kOwnText, true); // a round trip in the window's language
    form->addRow(QString::fromLatin1(kStatisticNames[i]), statistics_[i]);
  }

  auto* close = new QPushButton(QStringLiteral(BMS_TR("Close")), this);
  close->setObjectName(QStringLiteral("B_Close"));
  // Accepting ends the modal run of the dialog.
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("DetailScroll"));
  // The content widget follows the viewport's size, so scroll bars appear only when its size hint
  // is larger than the viewport.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget(scroll);
  content->setObjectName(QStringLiteral("DetailContent"));
  // Two columns that fit a 1024-pixel screen: the values over the cells' bars, the lamps and the
  // link statistics beside them.
  cellBars_ = new CellBarsChart(bars, content);
  cellBars_->setMinimumSize(460, 220);
  auto* left = new QVBoxLayout;
  left->addWidget(grid_, 0, Qt::AlignTop | Qt::AlignLeft);
  // The bars take all spare height; the grid keeps its own size at the top left.
  left->addWidget(cellBars_, 1);

  auto* pairTop = new QHBoxLayout;
  pairTop->addWidget(lamps_->failure(), 0, Qt::AlignTop);
  pairTop->addWidget(lamps_->others(), 0, Qt::AlignTop);
  auto* pairBottom = new QHBoxLayout;
  pairBottom->addWidget(lamps_->batteryState(), 0, Qt::AlignTop);
  pairBottom->addWidget(statisticsBox, 0, Qt::AlignTop);
  auto* right = new QVBoxLayout;
  right->addWidget(lamps_->alarmProtection());
  right->addLayout(pairTop);
  right->addLayout(pairBottom);
  // The stretch keeps the panels packed at the top when the dialog is taller than they need.
  right->addStretch(1);

  auto* row = new QHBoxLayout(content);
  // Spare width goes to the grid and bars column; the panels keep their own width.
  row->addLayout(left, 1);
  row->addLayout(right);
  scroll->setWidget(content);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(6, 6, 6, 6);
  column->addWidget(scroll, 1);
  column->addWidget(close, 0, Qt::AlignRight);

  // The handlers stay in the models after the dialog is gone; once the destructor resets alive_,
  // this pointer expires and they no longer touch the dialog.
  std::weak_ptr<bool> alive = alive_;
  // The earlier handler runs first and is always called, so other listeners keep working whether
  // or not the dialog is alive.
  model_.onChange = [this, alive, earlier = std::move(model_.onChange)] {
    if (earlier) earlier();
    if (!alive.expired()) sync();
  };
  // The slot is read at each call, so after the model moves to another slot only that slot's
  // changes are followed.
  linkStatistics_.onSlotChanged = [this, alive, earlier = std::move(linkStatistics_.onSlotChanged)](int slot) {
    if (earlier) earlier(slot);
    if (!alive.expired() && slot == model_.slot()) syncStatistics();
  };
  // Fills the dialog from the present state before any change arrives.
  sync();
}

// Expires the handlers' weak pointers first, before any member is destroyed.
ModuleDetailDialog::~ModuleDetailDialog() { alive_.reset(); }

void ModuleDetailDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::LanguageChange) return;
  // Caption and round-trip text go through shown(), so they are rebuilt in the new language; the
  // counts are plain numbers.
  setWindowTitle(shown(model_.caption()));
  syncStatistics();
}

void ModuleDetailDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // As large as the contents want, within the screen's free area less room for the frame.
  const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!shown) return;
  const QRect area = shown->availableGeometry();
  constexpr int kFrameWidth = 16, kFrameHeight = 40;
  auto* scroll = findChild<QScrollArea*>(QStringLiteral("DetailScroll"));
  const QSize content = scroll && scroll->widget() ? scroll->widget()->sizeHint() : sizeHint();
  // Example: content 900x700 with 6-pixel margins gives wanted 932x772; on a 1024x728 area fitted
  // is min(932,1008) by min(772,688), that is 932x688.
  const int chrome = layout() ? layout()->contentsMargins().top() + layout()->contentsMargins().bottom() + 48 : 60;
  const QSize wanted(content.width() + 32, content.height() + chrome);
  const QSize fitted(std::min(wanted.width(), area.width() - kFrameWidth),
                     std::min(wanted.height(), area.height() - kFrameHeight));
  // The cap keeps later resizing within the available area as well.
  setMaximumSize(area.width() - kFrameWidth, area.height() - kFrameHeight);
  resize(fitted);
  // Inside the free area, title bar included.
  QRect frame(pos(), fitted + QSize(kFrameWidth, kFrameHeight));
  if (!area.contains(frame)) {
    // fitted is at most the area less the frame, so the frame fits and each clamp's upper bound is
    // never below its lower bound; the +1 puts the frame's right or bottom edge on the area's last
    // pixel.
    frame.moveLeft(std::clamp(frame.left(), area.left(), area.right() - frame.width() + 1));
    frame.moveTop(std::clamp(frame.top(), area.top(), area.bottom() - frame.height() + 1));
    move(frame.topLeft());
  }
}

void ModuleDetailDialog::sync() {
  setWindowTitle(shown(model_.caption()));
  lamps_->show(model_.lamps(), model_.gauge());
  syncStatistics();
}

void ModuleDetailDialog::syncStatistics() {
  // The statistics of the slot the model shows now.
  const telemetry::SlotStatistics& s = linkStatistics_.slot(model_.slot());
  statistics_[0]->setText(QString::number(s.requests));
  statistics_[1]->setText(QString::number(s.answers));
  statistics_[2]->setText(QString::number(s.timeouts));
  statistics_[3]->setText(QString::number(s.badFrames));
  // "-" until the slot has a measured round trip.
  statistics_[4]->setText(s.lastRoundTripMs ? shown(link::Message(BMS_TR("%1 ms"), *s.lastRoundTripMs))
                                            : QStringLiteral("-"));
}

} // namespace bms::ui
