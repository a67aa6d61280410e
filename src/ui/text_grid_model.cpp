/*
 * Presents a core text grid as a Qt table model. The constructor chains the model onto the grid's
 * change and reshape callbacks, turning them into cell, header or reset signals. A shared flag,
 * cut in the destructor, stops those callbacks from reaching a destroyed model. With a title row,
 * every grid row index is shifted by one between grid and model through gridRow(). Cell text is
 * shown translated, while edits work on the grid's raw text.
 */
#include "ui/text_grid_model.h"

#include <QBrush>
#include <algorithm>

#include "ui/message_text.h"
#include "ui/qt_text.h"
#include "ui/window_language.h"

namespace bms::ui {

TextGridModel::TextGridModel(link::TextGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid), alive_(std::make_shared<bool>(true)) {
  std::weak_ptr<bool> alive = alive_;
  grid_.onChange = [this, alive, earlier = std::move(grid_.onChange)](int column, int row) {
    if (earlier) earlier(column, row);
    if (alive.expired()) return;
    // Grid coordinates come in. With a title row, grid row 0 is the header, and grid row 3 becomes
    // model row 2.
    if (titleRow_ && row == 0) {
      emit headerDataChanged(Qt::Horizontal, column, column);
      return;
    }
    const QModelIndex at = index(titleRow_ ? row - 1 : row, column);
    emit dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
  };
  grid_.onReshape = [this, alive, earlier = std::move(grid_.onReshape)] {
    if (earlier) earlier();
    if (alive.expired()) return;
    // A reshape can change both row and column counts, so views rebuild entirely.
    beginResetModel();
    endResetModel();
  };
}

TextGridModel::~TextGridModel() { alive_.reset(); }

void TextGridModel::setTitleRow(bool titleRow) {
  if (titleRow == titleRow_) return;
  // Toggling the title row changes the row count and the header, so views must reset.
  beginResetModel();
  titleRow_ = titleRow;
  endResetModel();
}

int TextGridModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // The clamp keeps an empty grid with a title row at 0 rows, not -1.
  return titleRow_ ? std::max(grid_.rows() - 1, 0) : grid_.rows();
}

int TextGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : grid_.columns(); }

QString TextGridModel::shownCell(int column, int row) const {
  if (const link::Message* caption = grid_.caption(column, row)) return shown(*caption);
  return tx(grid_.cell(column, row));
}

QVariant TextGridModel::data(const QModelIndex& index, int role) const {
  // Indexes the grid does not contain give no data.
  if (!index.isValid() || !grid_.contains(index.column(), gridRow(index.row()))) return {};
  switch (role) {
  // Shown in the window's language; an edit starts from, and writes back, the grid's own text.
  case Qt::DisplayRole: return shownCell(index.column(), gridRow(index.row()));
  case Qt::EditRole: return qs(grid_.cell(index.column(), gridRow(index.row())));
  case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
  case Qt::BackgroundRole: return QBrush(Qt::white);
  case Qt::ForegroundRole: return QBrush(Qt::black);
  default: return {};
  }
}

bool TextGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!editable_ || role != Qt::EditRole || !index.isValid()) return false;
  return grid_.setCell(index.column(), gridRow(index.row()), utf8(value.toString()));
}

QVariant TextGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (!titleRow_ || orientation != Qt::Horizontal || !grid_.contains(section, 0))
    return QAbstractTableModel::headerData(section, orientation, role);
  switch (role) {
  // The spaces pad the header text on both sides.
  case Qt::DisplayRole: return QStringLiteral("  %1  ").arg(shownCell(section, 0));
  case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
  default: return {};
  }
}

Qt::ItemFlags TextGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled;
  if (editable_) f |= Qt::ItemIsEditable | Qt::ItemIsSelectable;
  return f;
}

} // namespace bms::ui
