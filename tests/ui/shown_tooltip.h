#pragma once
// The tooltip a widget shows when the pointer rests on it: the tooltip event goes to the widget
// first, as it does on a hover, so a text written only then is current.

#include <QApplication>
#include <QHelpEvent>
#include <QWidget>

namespace bms::ui::test {

inline QString shownTooltip(QWidget* widget) {
  const QPoint centre = widget->rect().center();
  QHelpEvent hover(QEvent::ToolTip, centre, widget->mapToGlobal(centre));
  QApplication::sendEvent(widget, &hover);
  return widget->toolTip();
}

} // namespace bms::ui::test
