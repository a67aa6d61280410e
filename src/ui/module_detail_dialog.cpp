#include "ui/module_detail_dialog.h"

#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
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
  grid_->makeRoomFor(1, QString::fromLatin1(kWidestNumber));
  grid_->makeRoomFor(4, QString::fromLatin1(kWidestTime));

  lamps_ = std::make_unique<LampGroups>(this, QStringLiteral("TSBS_BatRunState"),
                                        &telemetry::ModuleDetailModel::rowLabel);

  auto* statisticsBox = new QGroupBox(QStringLiteral(BMS_TR("Link Statistics")), this);
  statisticsBox->setObjectName(QStringLiteral("LinkStatistics"));
  auto* form = new QFormLayout(statisticsBox);
  for (std::size_t i = 0; i < statistics_.size(); ++i) {
    statistics_[i] = new QLabel(statisticsBox);
    statistics_[i]->setObjectName(QStringLiteral("Statistic%1").arg(i));
    statistics_[i]->setTextFormat(Qt::PlainText);
    statistics_[i]->setProperty(kOwnText, true); // a round trip in the window's language
    form->addRow(QString::fromLatin1(kStatisticNames[i]), statistics_[i]);
  }

  auto* close = new QPushButton(QStringLiteral(BMS_TR("Close")), this);
  close->setObjectName(QStringLiteral("B_Close"));
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* right = new QVBoxLayout;
  right->addWidget(lamps_->failure());
  right->addWidget(lamps_->others());
  right->addWidget(lamps_->batteryState());
  right->addWidget(statisticsBox);
  right->addStretch(1);
  right->addWidget(close, 0, Qt::AlignRight);

  cellBars_ = new CellBarsChart(bars, this);
  cellBars_->setMinimumSize(300, 200);
  auto* middle = new QVBoxLayout;
  middle->addWidget(lamps_->alarmProtection(), 0);
  middle->addWidget(cellBars_, 1);

  auto* row = new QHBoxLayout(this);
  row->addWidget(grid_, 0, Qt::AlignTop);
  row->addLayout(middle);
  row->addLayout(right);

  std::weak_ptr<bool> alive = alive_;
  model_.onChange = [this, alive, earlier = std::move(model_.onChange)] {
    if (earlier) earlier();
    if (!alive.expired()) sync();
  };
  linkStatistics_.onSlotChanged = [this, alive, earlier = std::move(linkStatistics_.onSlotChanged)](int slot) {
    if (earlier) earlier(slot);
    if (!alive.expired() && slot == model_.slot()) syncStatistics();
  };
  sync();
}

ModuleDetailDialog::~ModuleDetailDialog() { alive_.reset(); }

void ModuleDetailDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::LanguageChange) return;
  setWindowTitle(shown(model_.caption()));
  syncStatistics();
}

void ModuleDetailDialog::sync() {
  setWindowTitle(shown(model_.caption()));
  lamps_->show(model_.lamps(), model_.gauge());
  syncStatistics();
}

void ModuleDetailDialog::syncStatistics() {
  const telemetry::SlotStatistics& s = linkStatistics_.slot(model_.slot());
  statistics_[0]->setText(QString::number(s.requests));
  statistics_[1]->setText(QString::number(s.answers));
  statistics_[2]->setText(QString::number(s.timeouts));
  statistics_[3]->setText(QString::number(s.badFrames));
  statistics_[4]->setText(s.lastRoundTripMs ? shown(link::Message(BMS_TR("%1 ms"), *s.lastRoundTripMs))
                                            : QStringLiteral("-"));
}

} // namespace bms::ui
