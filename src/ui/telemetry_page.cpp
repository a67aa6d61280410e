/*
 * Builds the telemetry page's widgets at fixed positions and keeps its lamps in step with the page
 * model. The constructor creates the value grid over the model's text grid, the lamp groups, the
 * legend, the cell bars and both rows of query controls. It then calls place() once to set every
 * geometry and the page's minimum size. Model changes reach the page through a handler chained
 * onto the model's onChange, which passes them to a repaint pacer whose callback is sync(). The
 * labels beside three query controls follow those controls' visibility through an event filter.
 */
#include "ui/telemetry_page.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "app/view_state.h"
#include "link/message.h"
#include "ui/cell_bars_chart.h"
#include "ui/colour_legend.h"
#include "ui/lamp_groups.h"
#include "ui/module_number_box.h"
#include "ui/repaint_pacer.h"
#include "ui/text_grid_model.h"
#include "ui/text_grid_view.h"

namespace bms::ui {

namespace {

constexpr int kMargin = 8;
constexpr int kGap = 8;
constexpr int kCellBarsHeight = 230;
constexpr int kCellBarsMinWidth = 480;
constexpr const char* kExecute = BMS_TR("执行");
// The longest text a 32-bit int prints; it is used only to size the grid's left value column.
constexpr const char* kWidestNumber = "-2147483648";
// A date-time of the widest shape; it is used only to size the grid's right value column.
constexpr const char* kWidestTime = "0000-00-00 00-00-00";

QLabel* caption(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  // Plain text, so a caption is never read as rich text. adjustSize gives the label its text's
  // size before place() reads width() or sizeHint().
  l->setTextFormat(Qt::PlainText);
  l->adjustSize();
  return l;
}

// Places `w` at its preferred size.
void put(QWidget* w, int x, int y) { w->setGeometry(x, y, w->sizeHint().width(), w->sizeHint().height()); }

// A label whose text ends `gap` pixels left of `right`, centred on the row of a control at `top`.
void putBefore(QLabel* label, int right, int top, int controlHeight, int gap = 4) {
  // Example: right 100, gap 4, label 60×16, control height 24 at top 50 gives x 36 and y 54. A
  // label too wide to fit is clamped to the page margin, not pushed past it.
  const QSize s = label->sizeHint();
  label->setGeometry(std::max(kMargin, right - gap - s.width()), top + (controlHeight - s.height()) / 2, s.width(),
                     s.height());
}

} // namespace

// The order matters. The grid reserves its widest samples and lamps, legend, bars and query
// controls all exist before place() reads their sizes.
TelemetryPage::TelemetryPage(telemetry::TelemetryPageModel& model, telemetry::CellBarsModel& bars, QWidget* parent)
    : QWidget(parent), model_(model), alive_(std::make_shared<bool>(true)) {
  setObjectName(QStringLiteral("TelemetryPanel"));
  gridModel_ = new TextGridModel(model_.grid(), this);
  const auto& w = telemetry::TelemetryPageModel::kColumnWidths;
  grid_ = new TextGridView(gridModel_, {w.begin(), w.end()}, telemetry::TelemetryPageModel::kRowHeight, this);
  grid_->setObjectName(QStringLiteral("SG_TSBS"));
  // Reserving room for the widest samples before place() means a value of that width arriving
  // later does not widen the grid beyond the point place() measured when it put the lamp panels to
  // its right.
  grid_->makeRoomFor(telemetry::TelemetryPageModel::kLeftValueColumn, QString::fromLatin1(kWidestNumber));
  grid_->makeRoomFor(telemetry::TelemetryPageModel::kRightValueColumn, QString::fromLatin1(kWidestTime));

  // Each alarm-protection row is shown by its own label.
  lamps_ = std::make_unique<LampGroups>(this, QStringLiteral("TSBS_BatRunState"),
                                        [](const telemetry::AlarmProtectionRow& row) { return row.label; });
  legend_ = new ColourLegend(this);
  legend_->setObjectName(QStringLiteral("TelemetryLegend"));
  cellBars_ = new CellBarsChart(bars, this);
  buildQueryControls();
  place();

  // A weak copy of the flag lets the chained handler tell whether the page still exists. The model
  // holds the handler and can outlive the page.
  std::weak_ptr<bool> alive = alive_;
  pacer_ = new RepaintPacer(this, [this] { sync(); });
  // The handler that was already set keeps running, and runs first. The page only adds a pacer
  // notification after it.
  model_.onChange = [this, alive, earlier = std::move(model_.onChange)] {
    if (earlier) earlier();
    if (!alive.expired()) pacer_->changed();
  };
  // The first sync shows the lamps and gauge before the model reports any change.
  sync();
}

// Resetting the flag expires the handler's weak copy, so later model changes skip the pacer of a
// destroyed page.
TelemetryPage::~TelemetryPage() { alive_.reset(); }

// Builds both query rows. The single-mode row has a button and an automatic-query group, and the
// parallel-mode row has a module number box, a once button and a cyclic box. Nothing here decides
// which row is visible.
void TelemetryPage::buildQueryControls() {
  const QString execute = QString::fromUtf8(kExecute);

  queryLabel_ = caption(QStringLiteral(BMS_TR("Query Once:")), this);
  query_ = new QPushButton(execute, this);
  query_->setObjectName(QStringLiteral("B_Query"));

  autoLabel_ = caption(QStringLiteral(BMS_TR("Automatic Query:")), this);
  autoGroup_ = new QGroupBox(this);
  autoGroup_->setObjectName(QStringLiteral("TeGroupBox15"));
  autoQuery_ = new QCheckBox(execute, autoGroup_);
  autoQuery_->setObjectName(QStringLiteral("CB_AutoQuery"));
  interval_ = new QLineEdit(QStringLiteral("1"), autoGroup_);
  interval_->setObjectName(QStringLiteral("CB_AutoQueryInterval"));
  interval_->setFixedWidth(48);
  interval_->setAlignment(Qt::AlignCenter);
  // The group lays out its own children. place() only reads the group's resulting size hint.
  auto* row = new QHBoxLayout(autoGroup_);
  row->setContentsMargins(8, 4, 8, 4);
  row->addWidget(autoQuery_);
  row->addSpacing(12);
  row->addWidget(caption(QStringLiteral(BMS_TR("Period Setting:")), autoGroup_));
  row->addWidget(interval_);
  row->addWidget(caption(QStringLiteral(BMS_TR("【S】")), autoGroup_));

  seqNumLabel_ = caption(QStringLiteral(BMS_TR("Serial Number:")), this);
  seqNumLabel_->setObjectName(QStringLiteral("TeLabel1"));
  seqNum_ = new ModuleNumberBox(this);
  seqNum_->setObjectName(QStringLiteral("TSBS_SeqNum"));
  seqNum_->setFixedWidth(72);
  onceLabel_ = caption(QStringLiteral(BMS_TR("Query Once:")), this);
  onceQuery_ = new QPushButton(execute, this);
  onceQuery_->setObjectName(QStringLiteral("TSBS_OnceQuery"));
  cycLabel_ = caption(QStringLiteral(BMS_TR("Automatic Query:")), this);
  cycQuery_ = new QCheckBox(execute, this);
  cycQuery_->setObjectName(QStringLiteral("TSBS_CycQuery"));

  // A label beside a control comes and goes with it.
  const std::pair<QWidget*, QLabel*> followers[] = {{query_, queryLabel_}, {onceQuery_, onceLabel_}, {cycQuery_, cycLabel_}};
  // The filter reports only later show and hide events. The label's visibility is copied now from
  // isHidden(), which holds the control's own hidden flag even before the page is shown.
  for (const auto& [leader, label] : followers) {
    leader->installEventFilter(this);
    label->setVisible(!leader->isHidden());
  }
}

// One pass of absolute layout. The grid sits at the margin. The lamp panels go to its right: alarm
// protection, then failure above others in one column, then battery state. Below them come the two
// query rows, the legend and the cell bars.
void TelemetryPage::place() {
  grid_->move(kMargin, kMargin);
  const int top = 2;
  int x = grid_->geometry().right() + 1 + kGap;
  put(lamps_->alarmProtection(), x, top);
  x = lamps_->alarmProtection()->geometry().right() + 1 + kGap;
  put(lamps_->failure(), x, top);
  // Failure and others share one column width, the wider of the two. Example: failure 150 and
  // others 180 give both 180, and battery state then starts 188 px to the right of the column's
  // left edge.
  const int columnWidth = std::max(lamps_->failure()->width(), lamps_->others()->sizeHint().width());
  lamps_->failure()->resize(columnWidth, lamps_->failure()->height());
  lamps_->others()->setGeometry(x, lamps_->failure()->geometry().bottom() + 1 + kGap, columnWidth,
                                lamps_->others()->sizeHint().height());
  x += columnWidth + kGap;
  put(lamps_->batteryState(), x, top);

  // The query row below the grid; B_Query where the design puts it.
  const app::Position at = app::kQueryButtonPosition;
  const int h = query_->sizeHint().height();
  query_->setGeometry(at.left, at.top, std::max(query_->sizeHint().width(), 72), h);
  putBefore(queryLabel_, at.left, at.top, h);
  // There are three gaps (24 px) after the button. Example: qx 200 and a label 90 wide give a
  // right edge of 294, so putBefore starts the label at 200. qx then moves to 302, where the group
  // begins.
  int qx = query_->geometry().right() + 1 + 3 * kGap;
  autoLabel_->adjustSize();
  putBefore(autoLabel_, qx + autoLabel_->width() + 4, at.top, h);
  qx += autoLabel_->width() + 4 + kGap;
  const QSize group = autoGroup_->sizeHint();
  // The group is centred vertically on the button row's height h.
  autoGroup_->setGeometry(qx, at.top + (h - group.height()) / 2, group.width(), group.height());

  // The parallel row in the same place.
  int px = kMargin + seqNumLabel_->sizeHint().width() + 4;
  putBefore(seqNumLabel_, px, at.top, h);
  seqNum_->setGeometry(px, at.top, seqNum_->width(), h);
  // Each following control begins 24 px past the previous one, plus its label's width and 4 px, so
  // its label fills that space.
  px = seqNum_->geometry().right() + 1 + 3 * kGap + onceLabel_->sizeHint().width() + 4;
  putBefore(onceLabel_, px, at.top, h);
  onceQuery_->setGeometry(px, at.top, std::max(onceQuery_->sizeHint().width(), 72), h);
  px = onceQuery_->geometry().right() + 1 + 3 * kGap + cycLabel_->sizeHint().width() + 4;
  putBefore(cycLabel_, px, at.top, h);
  put(cycQuery_, px, at.top + (h - cycQuery_->sizeHint().height()) / 2);

  // The legend goes 16 px below whichever is lower: the query row or the grid and lamp panels.
  // Failure is left out of the list because others sits below it in the same column.
  int bottom = at.top + std::max(h, group.height());
  for (QWidget* w : {static_cast<QWidget*>(grid_), static_cast<QWidget*>(lamps_->alarmProtection()),
                     static_cast<QWidget*>(lamps_->others()), static_cast<QWidget*>(lamps_->batteryState())})
    bottom = std::max(bottom, w->geometry().bottom());
  const QSize legend = legend_->sizeHint();
  legend_->setGeometry(kMargin, bottom + 2 * kGap, legend.width(), legend.height());

  // The cell bars below the lamp panels, from the alarm panel (or, where it reaches that far, the
  // legend) to the battery state.
  int lampsBottom = 0;
  for (QWidget* w : {lamps_->alarmProtection(), lamps_->others(), lamps_->batteryState()})
    lampsBottom = std::max(lampsBottom, w->geometry().bottom());
  // The bars start at the alarm panel's left edge, or just right of the legend if the legend
  // reaches further. They run to battery state's right edge, but are never narrower than 480 px.
  const int barsLeft = std::max(lamps_->alarmProtection()->geometry().left(), legend_->geometry().right() + 1 + kGap);
  const int barsWidth = std::max(kCellBarsMinWidth, lamps_->batteryState()->geometry().right() - barsLeft);
  cellBars_->setGeometry(barsLeft, lampsBottom + kGap, barsWidth, kCellBarsHeight);

  // Direct children only: widgets inside the auto-query group count through the group itself. The
  // minimum size covers everything placed plus the margin.
  int right = 0;
  for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    right = std::max(right, w->geometry().right());
  setMinimumSize(right + kMargin, std::max(legend_->geometry().bottom(), cellBars_->geometry().bottom()) + kMargin);
}

// Only lamps and gauge are copied here. The grid follows the model through its own table model.
void TelemetryPage::sync() { lamps_->show(model_.lamps(), model_.gauge()); }

bool TelemetryPage::eventFilter(QObject* watched, QEvent* event) {
  // ShowToParent and HideToParent follow a control's explicit show() or hide(), so a label tracks
  // its control even while the whole page is hidden.
  if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
    QLabel* follower = watched == query_ ? queryLabel_ : watched == onceQuery_ ? onceLabel_ : watched == cycQuery_ ? cycLabel_ : nullptr;
    if (follower) follower->setVisible(event->type() == QEvent::ShowToParent);
  }
  // The event is never consumed. It always continues to the control after the label is updated.
  return QWidget::eventFilter(watched, event);
}

} // namespace bms::ui
