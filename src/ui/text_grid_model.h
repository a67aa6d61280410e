#pragma once
// A table model over one of the core's text grids. Cells show the grid's texts on a white
// background in black, centred; the model follows every change and reshape of the grid. When it is
// editable, an edit writes the text back into the grid. With a title row, the grid's row 0 is the
// model's horizontal header (shown padded with spaces, fixed above the rows while they scroll) and
// grid row r + 1 is model row r.

#include <QAbstractTableModel>
#include <memory>

#include "link/text_grid.h"

namespace bms::ui {

class TextGridModel : public QAbstractTableModel {
  Q_OBJECT
public:
  // The grid outlives the model or not: a grid that changes after the model is gone calls nothing
  // of it. Handlers the grid already has keep running, before the model's.
  explicit TextGridModel(link::TextGrid& grid, QObject* parent = nullptr);
  ~TextGridModel() override;

  void setEditable(bool editable) { editable_ = editable; }
  bool editable() const { return editable_; }
  void setTitleRow(bool titleRow);
  bool titleRow() const { return titleRow_; }
  link::TextGrid& grid() { return grid_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
  link::TextGrid& grid_;
  std::shared_ptr<bool> alive_;
  int gridRow(int modelRow) const { return titleRow_ ? modelRow + 1 : modelRow; }
  // The cell in the window's language: a caption as its message, a plain text as looked up.
  QString shownCell(int column, int row) const;

  bool editable_ = false;
  bool titleRow_ = false;
};

} // namespace bms::ui
