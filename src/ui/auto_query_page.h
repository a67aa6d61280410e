#pragma once
// The page TS_AutoQuery: the row titles SG_AutoQueryTitle (one column of 126 px) beside the history
// SG_AutoQuery (29 rows of 19 px, columns of 65 px, a horizontal scroll bar), which gains a column
// for every record shown while the automatic query runs. The view follows the core: each added
// column scrolls it to the right end, and when the user scrolls elsewhere the core is told so.

#include <QWidget>

#include "link/text_grid.h"

class QTableView;

namespace bms::telemetry {
class AutoQueryGrid;
}

namespace bms::ui {

class MainForm;
class TextGridModel;
class TextGridView;

class AutoQueryPage : public QWidget {
  Q_OBJECT
public:
  // Builds itself into `content` (the page's content widget) over the window's automatic-query grid.
  AutoQueryPage(MainForm& form, QWidget* content);
  ~AutoQueryPage() override;

  TextGridView* titleView() const { return titleView_; }
  QTableView* gridView() const { return gridView_; }

  // Shows the last column: the scroll bar at its maximum.
  void scrollToRightEnd();

private:
  void applyGeometry();

  telemetry::AutoQueryGrid& grid_;
  link::TextGrid titles_; // the core writes its titles once; the page shows them
  TextGridModel* titleModel_ = nullptr;
  TextGridModel* gridModel_ = nullptr;
  TextGridView* titleView_ = nullptr;
  QTableView* gridView_ = nullptr;
};

} // namespace bms::ui
