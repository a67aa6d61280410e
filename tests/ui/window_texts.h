#pragma once
// Every text a user can read in a window: labels, buttons, group titles, tab captions, tool tips,
// menu entries (context menus too), list entries, the header and cells of tables, the titles and
// legends of charts, the titles of windows. Log views are left out: they show the contents of the
// log files.

#include <QAbstractBarSeries>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QBarSet>
#include <QChart>
#include <QLegend>
#include <QChartView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QValueAxis>
#include <string>
#include <vector>

namespace bms::ui::test {

struct ShownText {
  QString where; // object name of the widget or action
  QString text;
};

inline std::vector<ShownText> shownTexts(QWidget* window) {
  std::vector<ShownText> out;
  auto add = [&out](const QObject* object, const QString& text) {
    if (!text.trimmed().isEmpty()) out.push_back({object->objectName(), text});
  };
  auto addAction = [&](const QAction* action) {
    if (action->isVisible() && !action->isSeparator()) add(action, action->text());
  };
  QList<QWidget*> widgets = window->findChildren<QWidget*>();
  widgets.prepend(window);
  for (QWidget* w : widgets) {
    const bool menu = qobject_cast<QMenu*>(w) != nullptr;
    if (!menu && !w->isVisibleTo(window) && w != window) continue;
    if (menu) {
      for (const QAction* a : w->actions()) addAction(a);
      continue;
    }
    add(w, w->toolTip());
    if (w->isWindow()) add(w, w->windowTitle());
    if (auto* label = qobject_cast<QLabel*>(w)) add(w, label->text());
    else if (auto* button = qobject_cast<QAbstractButton*>(w)) add(w, button->text());
    else if (auto* group = qobject_cast<QGroupBox*>(w)) add(w, group->title());
    else if (auto* bar = qobject_cast<QMenuBar*>(w))
      for (const QAction* a : bar->actions()) addAction(a);
    else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
      for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isTabVisible(i)) add(tabs->widget(i), tabs->tabText(i));
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      for (int i = 0; i < combo->count(); ++i) add(w, combo->itemText(i));
    } else if (auto* chart = qobject_cast<QChartView*>(w)) {
      add(w, chart->chart()->title());
      for (const QAbstractAxis* axis : chart->chart()->axes()) add(w, axis->titleText());
      if (chart->chart()->legend()->isVisible())
        for (const QAbstractSeries* series : chart->chart()->series()) {
          add(w, series->name());
          if (auto* bars = qobject_cast<const QAbstractBarSeries*>(series))
            for (const QBarSet* set : bars->barSets()) add(w, set->label());
        }
    } else if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
      const QAbstractItemModel* model = view->model();
      for (int c = 0; c < model->columnCount(); ++c) add(w, model->headerData(c, Qt::Horizontal).toString());
      for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c) add(w, model->index(r, c).data().toString());
    }
  }
  return out;
}

} // namespace bms::ui::test
