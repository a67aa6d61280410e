#pragma once
// A fixed grid of text cells in the look of the tool's string grids: no headers, no scroll bars,
// the designed column widths and row height, white cells with black centred text, nothing selected.
// A column is only ever wider than designed when one of its texts would not fit at the desktop's
// font, also a text written after the start.

#include <QTableView>
#include <vector>

namespace bms::ui {

class TextGridModel;

class TextGridView : public QTableView {
  Q_OBJECT
public:
  TextGridView(TextGridModel* model, std::vector<int> columnWidths, int rowHeight, QWidget* parent = nullptr);

  // Widens `column` (never narrows it) so that `sample` fits, e.g. the longest value it will show.
  void makeRoomFor(int column, const QString& sample);

  const std::vector<int>& columnWidths() const { return widths_; }
  int rowHeightPixels() const { return rowHeight_; }

protected:
  void changeEvent(QEvent* event) override;

private:
  int needed(const QString& text) const;
  void fitTexts();
  void applyGeometry();

  std::vector<int> widths_;
  int rowHeight_;
};

} // namespace bms::ui
