/*
 * A table view with no scrollbars or headers, fixed to exactly the size of its columns and rows.
 * Column widths start from the given list, missing ones at 64 px, and only ever grow. They grow to
 * fit every cell on construction and reset, each changed cell, each language change and each
 * sample passed to makeRoomFor(). applyGeometry() writes the widths and the row height into the
 * view and fixes its size from their sum.
 */
#include "ui/text_grid_view.h"

#include <QEvent>
#include <QHeaderView>
#include <algorithm>

#include "ui/text_grid_model.h"

namespace bms::ui {

namespace {
constexpr int kCellPadding = 6; // both sides together
}

TextGridView::TextGridView(TextGridModel* model, std::vector<int> columnWidths, int rowHeight, QWidget* parent)
    : QTableView(parent), widths_(std::move(columnWidths)), rowHeight_(rowHeight) {
  setModel(model);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Selection, focus and edit triggers follow whether the model is editable at construction.
  setSelectionMode(model->editable() ? QAbstractItemView::SingleSelection : QAbstractItemView::NoSelection);
  setFocusPolicy(model->editable() ? Qt::StrongFocus : Qt::NoFocus);
  setEditTriggers(model->editable() ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                          QAbstractItemView::AnyKeyPressed
                                    : QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  setTextElideMode(Qt::ElideNone);
  verticalHeader()->setMinimumSectionSize(1);
  horizontalHeader()->setMinimumSectionSize(1);
  // Columns beyond the given list default to 64 px. Widths past the model's column count are
  // dropped.
  widths_.resize(static_cast<std::size_t>(std::max(model->columnCount(), 0)), 64);
  fitTexts();
  applyGeometry();
  // A text written later (a version, a module's name) widens its column as one present at the start.
  connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
    bool widened = false;
    for (int c = std::max(from.column(), 0); c <= to.column() && c < static_cast<int>(widths_.size()); ++c)
      for (int r = from.row(); r <= to.row(); ++r) {
        int& width = widths_[static_cast<std::size_t>(c)];
        const int wanted = needed(this->model()->index(r, c).data().toString());
        if (wanted > width) {
          width = wanted;
          widened = true;
        }
      }
    if (widened) applyGeometry();
  });
  // A reset may change the column count, so the widths are resized and every cell is fitted again.
  connect(model, &QAbstractItemModel::modelReset, this, [this] {
    widths_.resize(static_cast<std::size_t>(std::max(this->model()->columnCount(), 0)), 64);
    fitTexts();
    applyGeometry();
  });
}

// Example: a text 50 px wide needs a 56 px column.
int TextGridView::needed(const QString& text) const { return fontMetrics().horizontalAdvance(text) + kCellPadding; }

void TextGridView::fitTexts() {
  for (int c = 0; c < model()->columnCount(); ++c)
    for (int r = 0; r < model()->rowCount(); ++r) {
      int& width = widths_[static_cast<std::size_t>(c)];
      width = std::max(width, needed(model()->index(r, c).data().toString()));
    }
}

void TextGridView::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  // Only a language change refits. The cells then show different texts.
  if (event->type() != QEvent::LanguageChange) return;
  // The cells show their texts in the new language: room for the longer ones.
  fitTexts();
  applyGeometry();
  viewport()->update();
}

void TextGridView::makeRoomFor(int column, const QString& sample) {
  // A column outside the current widths is ignored.
  if (column < 0 || column >= static_cast<int>(widths_.size())) return;
  int& width = widths_[static_cast<std::size_t>(column)];
  width = std::max(width, needed(sample));
  applyGeometry();
}

void TextGridView::applyGeometry() {
  int total = 0;
  for (std::size_t c = 0; c < widths_.size(); ++c) {
    setColumnWidth(static_cast<int>(c), widths_[c]);
    total += widths_[c];
  }
  for (int r = 0; r < model()->rowCount(); ++r) setRowHeight(r, rowHeight_);
  // Example: widths 100 and 80 with a 1 px frame give a fixed width of 180 + 2 + 1 = 183.
  const int frame = 2 * frameWidth();
  // One extra pixel per direction: the last grid line.
  setFixedSize(total + frame + 1, rowHeight_ * model()->rowCount() + frame + 1);
}

} // namespace bms::ui
