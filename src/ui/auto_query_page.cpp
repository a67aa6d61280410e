#include "ui/auto_query_page.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "app/main_window_state.h"
#include "telemetry/auto_query_grid.h"
#include "ui/main_form.h"
#include "ui/text_grid_model.h"
#include "ui/text_grid_view.h"

namespace bms::ui {

namespace {

using telemetry::AutoQueryGrid;

constexpr int kMinimumVisibleColumns = 4; // the narrowest the history gets when the window is small

} // namespace

AutoQueryPage::AutoQueryPage(MainForm& form, QWidget* content)
    : QWidget(content), grid_(form.state().recordLogging().autoQuery), titles_(grid_.titles()) {
  setObjectName(QStringLiteral("AutoQueryPage"));

  titleModel_ = new TextGridModel(titles_, this);
  titleView_ = new TextGridView(titleModel_, {AutoQueryGrid::kTitleColumnWidth}, AutoQueryGrid::kRowHeight, this);
  titleView_->setObjectName(QStringLiteral("SG_AutoQueryTitle"));

  gridModel_ = new TextGridModel(grid_.grid(), this);
  gridView_ = new QTableView(this);
  gridView_->setObjectName(QStringLiteral("SG_AutoQuery"));
  gridView_->setModel(gridModel_);
  gridView_->horizontalHeader()->hide();
  gridView_->verticalHeader()->hide();
  gridView_->setSelectionMode(QAbstractItemView::NoSelection);
  gridView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  gridView_->setFocusPolicy(Qt::NoFocus);
  gridView_->setWordWrap(false);
  gridView_->setTextElideMode(Qt::ElideNone);
  gridView_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  gridView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  gridView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Every column and row, also those the grid gains later, at the designed size.
  for (QHeaderView* header : {gridView_->horizontalHeader(), gridView_->verticalHeader()}) {
    header->setMinimumSectionSize(1);
    header->setSectionResizeMode(QHeaderView::Fixed);
  }
  gridView_->horizontalHeader()->setDefaultSectionSize(AutoQueryGrid::kColumnWidth);
  gridView_->verticalHeader()->setDefaultSectionSize(AutoQueryGrid::kRowHeight);
  gridView_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  applyGeometry();

  // The model has already been reset when the grid grows: the view takes its new width.
  connect(gridModel_, &QAbstractItemModel::modelReset, this, &AutoQueryPage::applyGeometry);

  QScrollBar* bar = gridView_->horizontalScrollBar();
  // A wider grid or a narrower window moves the right end; the view stays there while it follows.
  connect(bar, &QScrollBar::rangeChanged, this, [this](int, int maximum) {
    if (grid_.scrolledToRightEnd()) gridView_->horizontalScrollBar()->setValue(maximum);
  });
  // The user's scrolling (arrows, page clicks, dragging, the wheel): following stops away from the
  // right end and starts again there.
  connect(bar, &QScrollBar::actionTriggered, this, [this] {
    const QScrollBar* b = gridView_->horizontalScrollBar();
    grid_.setScrolledToRightEnd(b->sliderPosition() >= b->maximum());
  });
  grid_.onScrollToRightEnd = [this] { scrollToRightEnd(); };

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(titleView_, 0, Qt::AlignTop);
  row->addWidget(gridView_, 1, Qt::AlignTop);
  row->addStretch(0); // what the columns do not fill stays right of the grid
  auto* outer = new QVBoxLayout(content);
  outer->setContentsMargins(6, 6, 6, 6);
  outer->addWidget(this);
  outer->addStretch(1);

  if (grid_.scrolledToRightEnd()) scrollToRightEnd();
}

AutoQueryPage::~AutoQueryPage() { grid_.onScrollToRightEnd = nullptr; }

void AutoQueryPage::applyGeometry() {
  const int frame = 2 * gridView_->frameWidth();
  const int columns = gridModel_->columnCount();
  // As tall as the rows and the scroll bar; never wider than the columns (one more pixel: the last
  // grid line, as in the title grid beside it).
  gridView_->setFixedHeight(AutoQueryGrid::kRowHeight * gridModel_->rowCount() + frame + 1 +
                            gridView_->horizontalScrollBar()->sizeHint().height());
  gridView_->setMinimumWidth(AutoQueryGrid::kColumnWidth * kMinimumVisibleColumns + frame + 1);
  gridView_->setMaximumWidth(std::max(AutoQueryGrid::kColumnWidth * columns + frame + 1, gridView_->minimumWidth()));
}

void AutoQueryPage::scrollToRightEnd() {
  gridView_->doItemsLayout(); // the scroll range of a grid that has just grown
  QScrollBar* bar = gridView_->horizontalScrollBar();
  bar->setValue(bar->maximum());
}

} // namespace bms::ui
