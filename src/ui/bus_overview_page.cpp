/*
 * Shows the bus overview as a table that sorts on a header click and reports the module of a
 * clicked row. OverviewTableModel keeps each row as displayed text with a worst mark, plus the
 * row's slot. reload rebuilds these rows from the overview and signals only the cells that
 * changed, or resets the model when the row count changes. A mouse press on the table holds the
 * overview's order and records the slot under the cursor, so the click still names that module
 * even if a refresh has reordered the rows. sync and a language change both end in reload.
 */
#include "ui/bus_overview_page.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QMouseEvent>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>
#include <array>
#include <vector>

#include "ui/message_text.h"
#include "ui/qt_text.h"
#include "ui/window_language.h"

namespace bms::ui {

namespace {
// The background of a cell the overview marks worst in its column.
const QColor kWorst("#f4b6b6");
} // namespace

// The overview's rows for the table view; sorting goes back to the overview. The cells are kept as
// shown: a refresh tells the view only the cells whose text or mark changed, so that at line speed
// the view repaints and measures what changed, not all the rows four times a second.
class OverviewTableModel : public QAbstractTableModel {
public:
  OverviewTableModel(telemetry::BusOverview& overview, QObject* parent)
      : QAbstractTableModel(parent), overview_(overview) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(cells_.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(telemetry::kOverviewColumns);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    // An index outside the kept rows or columns yields an empty QVariant.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const Cell& cell = cells_[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(index.column())];
    switch (role) {
    case Qt::DisplayRole: return cell.text;
    case Qt::BackgroundRole: return cell.worst ? QVariant(kWorst) : QVariant();
    case Qt::TextAlignmentRole: return QVariant(Qt::AlignCenter);
    // The module slot shown in this row, which stays correct whatever the sort order.
    case Qt::UserRole: return slotOf_[static_cast<std::size_t>(index.row())];
    default: return {};
    }
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return tx(telemetry::overviewHeader(static_cast<telemetry::OverviewColumn>(section)));
  }
  // An out-of-range column is ignored. The overview re-sorts itself, and the shown rows are
  // rebuilt in its new order between the two layout signals.
  void sort(int column, Qt::SortOrder order) override {
    if (column < 0 || column >= columnCount()) return;
    emit layoutAboutToBeChanged();
    overview_.sortBy(static_cast<telemetry::OverviewColumn>(column), order == Qt::AscendingOrder);
    cells_ = shownRows(slotOf_);
    emit layoutChanged();
  }
  // The view keeps its scroll position unless the rows came or went.
  void reload() {
    std::vector<int> slotOf;
    std::vector<Row> fresh = shownRows(slotOf);
    // A different row count resets the whole model, and the view loses its scroll position only in
    // this case.
    if (fresh.size() != cells_.size()) {
      beginResetModel();
      cells_ = std::move(fresh);
      slotOf_ = std::move(slotOf);
      endResetModel();
      return;
    }
    // Replaced even when the count is unchanged, because the same row positions may now hold other
    // slots.
    slotOf_ = std::move(slotOf);
    for (std::size_t row = 0; row < fresh.size(); ++row) {
      // first and last bound the row's changed columns. If columns 2 and 5 differ, one signal
      // covers 2 to 5, and a row with no change sends none.
      int first = -1, last = -1;
      for (std::size_t column = 0; column < telemetry::kOverviewColumns; ++column) {
        if (fresh[row][column] == cells_[row][column]) continue;
        if (first < 0) first = static_cast<int>(column);
        last = static_cast<int>(column);
      }
      if (first < 0) continue;
      cells_[row] = std::move(fresh[row]);
      emit dataChanged(index(static_cast<int>(row), first), index(static_cast<int>(row), last));
    }
  }

private:
  struct Cell {
    QString text;
    bool worst = false;
    // Both the text and the mark must match for a cell to count as unchanged.
    bool operator==(const Cell& other) const { return worst == other.worst && text == other.text; }
  };
  using Row = std::array<Cell, telemetry::kOverviewColumns>;

  // The overview's rows as shown (in the window's language), and the slot of each.
  std::vector<Row> shownRows(std::vector<int>& slotOf) const {
    const auto& rows = overview_.rows();
    std::vector<Row> out(rows.size());
    slotOf.resize(rows.size());
    for (std::size_t row = 0; row < rows.size(); ++row) {
      slotOf[row] = rows[row].slot;
      for (std::size_t column = 0; column < telemetry::kOverviewColumns; ++column) {
        const auto c = static_cast<telemetry::OverviewColumn>(column);
        // shown puts the overview's text into the window's language.
        out[row][column] = {shown(overview_.text(row, c)), overview_.worst(row, c)};
      }
    }
    return out;
  }

  telemetry::BusOverview& overview_;
  std::vector<Row> cells_;
  std::vector<int> slotOf_;
};

BusOverviewPage::BusOverviewPage(telemetry::BusOverview& overview, QWidget* parent)
    : QWidget(parent), overview_(overview) {
  setObjectName(QStringLiteral("BusOverviewPanel"));
  model_ = new OverviewTableModel(overview_, this);
  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("SG_BusOverview"));
  table_->setModel(model_);
  // A click on a header sorts by that column, a second click the other way.
  QHeaderView* header = table_->horizontalHeader();
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  // The indicator starts at the overview's own sort column and direction.
  header->setSortIndicator(static_cast<int>(overview_.sortColumn()),
                           overview_.ascending() ? Qt::AscendingOrder : Qt::DescendingOrder);
  connect(header, &QHeaderView::sectionClicked, this, [this, header](int column) {
    const bool again = column == static_cast<int>(overview_.sortColumn());
    // A second click on the current ascending column sorts it descending, and a click on another
    // column always starts ascending.
    const bool ascending = again ? !overview_.ascending() : true;
    model_->sort(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    // Set by hand because the header only shows the indicator and does not sort.
    header->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
  });
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(22);
  // Every column shares the width, and none drops below the 70 px minimum set below.
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  // Serial numbers are read whole: 20 characters.
  table_->horizontalHeader()->setSectionResizeMode(static_cast<int>(telemetry::OverviewColumn::Serial),
                                                   QHeaderView::ResizeToContents);
  table_->horizontalHeader()->setMinimumSectionSize(70);
  table_->setCursor(Qt::PointingHandCursor);
  // The filter sees the press on the viewport before the table reports the click.
  table_->viewport()->installEventFilter(this);
  connect(table_, &QTableView::clicked, this, [this](const QModelIndex& index) {
    if (!index.isValid()) return;
    // Prefers the slot taken at the press, before any reorder. It falls back to the clicked
    // index's own slot.
    const int slot = pressedSlot_ >= 0 ? pressedSlot_ : model_->data(index, Qt::UserRole).toInt();
    // Cleared so that a later click without a recorded press reads the index.
    pressedSlot_ = -1;
    emit rowClicked(slot);
  });

  auto* hint = new QLabel(
      QStringLiteral(BMS_TR("The modules of the bus with their last records; the worst of each column is marked. "
                            "Click a header to sort, a row to see the module's record.")),
      this);
  hint->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(hint);
  layout->addWidget(table_, 1);
  setMinimumSize(640, 360);
}

bool BusOverviewPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      // The order is held from the press until the release.
      overview_.holdOrder(true);
      const QModelIndex index = table_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
      // A press outside any row records -1.
      pressedSlot_ = index.isValid() ? model_->data(index, Qt::UserRole).toInt() : -1;
    } else if (event->type() == QEvent::MouseButtonRelease) {
      // No refresh comes between this and the table's click, which names pressedSlot_.
      overview_.holdOrder(false);
    }
  }
  // Events are only observed and always passed on.
  return QWidget::eventFilter(watched, event);
}

void BusOverviewPage::sync(const std::function<void()>& refresh) {
  // An empty refresh is skipped, and the model is reloaded either way.
  if (refresh) refresh();
  model_->reload();
}

void BusOverviewPage::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The reload rebuilds every text in the new language.
  if (event->type() == QEvent::LanguageChange) model_->reload(); // the texts in the new language
}

} // namespace bms::ui
